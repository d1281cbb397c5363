/*
 * Builds and handles the text of bug reports. It collects the program, platform and Qt versions
 * with the item count, strips private details from error messages, and assembles the report. It
 * also finds, reads and removes the crash report file waiting in the settings folder.
 */
#include "BugReport.h"

#include "FatalSignals.h"
#include "StackWalk.h"
#include "core/Version.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <algorithm>

namespace {

// Caps how much of a crash report file is read, 256 KiB.
constexpr qint64 kMaxReportBytes = 256 * 1024;
// A scrubbed message longer than 200 characters is cut to 200 plus the ellipsis.
constexpr int kMaxErrorText = 200;
// Each removed piece of text is replaced by this one ellipsis, so the report shows where something
// was cut.
const QString kCut = QStringLiteral("…");

} // namespace

ProgramState CurrentProgramState(int itemCount)
{
    return {QStringLiteral(HOARDLY_VERSION),
            QSysInfo::prettyProductName() + QStringLiteral(", kernel ") + QSysInfo::kernelVersion() +
                QStringLiteral(", ") + QSysInfo::currentCpuArchitecture(),
            QString::fromLatin1(qVersion()), itemCount};
}

QByteArray ReportHeader(const ProgramState &state)
{
    return QStringLiteral("Hoardly bug report\nVersion: %1\nPlatform: %2\nQt: %3\n")
        .arg(state.version, state.platform, state.qtVersion)
        .toUtf8();
}

QString ScrubErrorText(const QString &text, const QStringList &privateTexts)
{
    QString result = text;
    // Longest first, so that a text holding a shorter one goes whole.
    QStringList known = privateTexts;
    // Example: with "/home/ann" and "/home/ann/x", replacing the shorter one first would leave
    // "…/x" behind.
    std::sort(known.begin(), known.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &secret : known) {
        // Blank texts are skipped so that whitespace-only entries cannot turn ordinary spaces into
        // cuts.
        if (!secret.trimmed().isEmpty())
            result.replace(secret, kCut);
    }
    // Applied in order: the rest after a colon, then quoted text (an unclosed quote runs to the
    // end), then any token holding a slash, backslash or "@". For example, "Cannot open:
    // /home/x/file" becomes "Cannot open…".
    static const QList<QRegularExpression> patterns = {
        // Whatever follows a colon is, in messages of this program and its libraries, the thing concerned.
        QRegularExpression(QStringLiteral(R"(:\s.*)"), QRegularExpression::DotMatchesEverythingOption),
        QRegularExpression(QStringLiteral(R"("[^"]*"?|'[^']*'?|“[^”]*”?|«[^»]*»?)")),
        QRegularExpression(QStringLiteral(R"(\S*[/\\@]\S*)")),
        QRegularExpression(QStringLiteral(R"(\S*://\S*)")),
    };
    for (const auto &pattern : patterns)
        result.replace(pattern, kCut);
    // simplified collapses the gaps left by the cuts into single spaces before the length cap is
    // applied.
    result = result.simplified();
    if (result.size() > kMaxErrorText)
        result = result.left(kMaxErrorText) + kCut;
    return result;
}

QString ErrorReport(const ProgramState &state, const QString &errorType, const QString &errorText,
                    const QString &where, const QString &trace)
{
    QString report = QString::fromUtf8(ReportHeader(state));
    report += QStringLiteral("Items: %1\n").arg(state.itemCount);
    // The ": " separator appears only when there is error text, so an empty text gives "Error:
    // <type>".
    report += QStringLiteral("Error: %1%2\n").arg(errorType, errorText.isEmpty() ? QString() : QStringLiteral(": ") + errorText);
    if (!where.isEmpty())
        report += QStringLiteral("In: %1\n").arg(where);
    report += QStringLiteral("Stack trace:\n") + trace;
    return report;
}

QString CrashReportPath(const QString &settingsFolder)
{
    QString folder = settingsFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QString::fromLatin1(kCrashReportFileName);
}

bool CrashReportWaiting(const QString &settingsFolder)
{
    // Without the empty check, CrashReportPath("") would give a path at the filesystem root.
    return !settingsFolder.isEmpty() && QFileInfo::exists(CrashReportPath(settingsFolder));
}

std::optional<QString> ReadCrashReport(const QString &settingsFolder)
{
    const QFileInfo info(CrashReportPath(settingsFolder));
    // A symbolic link or a non-file at the report path is treated as no report.
    if (info.isSymLink() || !info.isFile())
        return std::nullopt;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = QString::fromUtf8(file.read(kMaxReportBytes));
    // Multiline mode lets ^ and $ match one line of the report; only the first "Time: @<seconds>"
    // line is rewritten, as ISO 8601 text in UTC.
    static const QRegularExpression time(QStringLiteral(R"(^Time: @(-?\d+)$)"), QRegularExpression::MultilineOption);
    if (const auto m = time.match(text); m.hasMatch()) {
        const QDateTime when = QDateTime::fromSecsSinceEpoch(m.captured(1).toLongLong(), Qt::UTC);
        text.replace(m.capturedStart(), m.capturedLength(), QStringLiteral("Time: ") + when.toString(Qt::ISODate));
    }
    return ReadableTrace(text);
}

void RemoveCrashReport(const QString &settingsFolder)
{
    QFile::remove(CrashReportPath(settingsFolder));
}
