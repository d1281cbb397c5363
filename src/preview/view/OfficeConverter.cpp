#include "OfficeConverter.h"

#include "core/Errors.h"
#include "core/files/AtomicFile.h"
#include "core/files/OwnerOnly.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

namespace {
// A port nothing listens on: every request through the "proxy" fails at once, without leaving the machine.
const QString kClosedProxy = QStringLiteral("http://127.0.0.1:9");

// The profile's settings that matter here, written before every start (LibreOffice rewrites the file when
// it ends): no linked pictures or other content from documents outside trusted locations, no macros.
const QByteArray kProfileSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetProxyType" oor:op="fuse"><value>2</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPProxyName" oor:op="fuse"><value>127.0.0.1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPProxyPort" oor:op="fuse"><value>9</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPSProxyName" oor:op="fuse"><value>127.0.0.1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPSProxyPort" oor:op="fuse"><value>9</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetNoProxy" oor:op="fuse"><value></value></prop></item>
</oor:items>
)";

QProcessEnvironment offlineEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                             "FTP_PROXY", "ALL_PROXY"})
        environment.insert(QString::fromLatin1(name), kClosedProxy);
    for (const char *name : {"no_proxy", "NO_PROXY"})
        environment.insert(QString::fromLatin1(name), QString());
    return environment;
}
}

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
    try {
        const QString settingsFolder = profileFolder + QStringLiteral("user/");
        MakeOwnerFolders(settingsFolder);
        WriteFileAtomically(settingsFolder + QStringLiteral("registrymodifications.xcu"), kProfileSettings);
    } catch (const IoError &) {
        // Without its settings the profile could fetch linked content: no conversion then.
        return false;
    }

    m_process = new QProcess(this);
    m_process->setProgram(program);
    // The converted pages and the office profile hold the item's content: the user's alone.
    m_process->setChildProcessModifier([] { ::umask(077); });
    // Arguments go to the program as they are, never through a shell; the document's path is absolute,
    // so it cannot be taken for an option.
    m_process->setArguments({QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profileFolder).toString(),
                             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                             QStringLiteral("--outdir"), outFolder, QFileInfo(document).absoluteFilePath()});
    m_process->setProcessEnvironment(offlineEnvironment());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    // The launcher starts the office program as its child: a session of their own lets cancel() end both.
    m_process->setChildProcessModifier([] { ::setsid(); });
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

qint64 OfficeConverter::processGroup() const
{
    return m_process ? m_process->processId() : 0;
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
        // The launcher and the office program it started share the group; killed now, reaped when the
        // launcher's end is reported (the process object's destructor waits for that at the latest).
        const qint64 group = process->processId();
        if (group > 0)
            ::kill(pid_t(-group), SIGKILL);
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
    } else {
        process->deleteLater();
    }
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
