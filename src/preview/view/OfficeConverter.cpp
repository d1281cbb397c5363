#include "OfficeConverter.h"

#include "core/Errors.h"
#include "core/files/OwnerOnly.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>

OfficeConverter::OfficeConverter(QObject *parent) : QObject(parent)
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { finish(false); });
}

OfficeConverter::~OfficeConverter()
{
    cancel();
}

QString OfficeConverter::findProgram()
{
    QString program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    return program;
}

bool OfficeConverter::start(const QString &document, const QString &outFolder, const QString &profileFolder)
{
    cancel();
    const QString program = m_program.isEmpty() ? findProgram() : m_program;
    if (program.isEmpty())
        return false;
    try {
        MakeOwnerFolders(outFolder);
    } catch (const IoError &) {
        return false;
    }
    m_expectedPdf = QDir(outFolder).filePath(QFileInfo(document).completeBaseName() + QStringLiteral(".pdf"));
    QFile::remove(m_expectedPdf);

    m_process = new QProcess(this);
    m_process->setProgram(program);
    // The converted pages and the office profile hold the item's content: the user's alone.
    m_process->setChildProcessModifier([] { ::umask(077); });
    // Arguments go to the program as they are, never through a shell; the document's path is absolute,
    // so it cannot be taken for an option.
    m_process->setArguments({QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profileFolder).toString(),
                             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                             QStringLiteral("--outdir"), outFolder, QFileInfo(document).absoluteFilePath()});
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        finish(status == QProcess::NormalExit && code == 0 && QFileInfo(m_expectedPdf).size() > 0);
    });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    m_timer->start(m_timeoutMs);
    m_process->start();
    return true;
}

void OfficeConverter::cancel()
{
    m_timer->stop();
    if (!m_process)
        return;
    QProcess *process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(2000);
    }
    process->deleteLater();
}

void OfficeConverter::finish(bool ok)
{
    if (!m_process)
        return;
    cancel();
    if (ok)
        emit converted(m_expectedPdf);
    else
        emit failed();
}
