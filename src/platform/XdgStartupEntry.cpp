/*
 * Reads and writes the autostart desktop entry. enable writes a fixed "[Desktop Entry]" text
 * through QSaveFile, with the Exec value from execValue, which quotes the path for the Exec rules
 * and then applies the string escapes. startsExecutable reads the file back, refuses Hidden=true,
 * and undoes both layers with unescapeString and splitExec to compare the single argument with the
 * wanted path. disable deletes the file. The folder is the constructor's value, or, when that is
 * empty, the one the environment gives at each call.
 */
#include "XdgStartupEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace {
const QString kFileName = QStringLiteral("hoardly.desktop");

// Escapes of the desktop entry format for string values (applied to the whole value, after quoting).
QString escapeString(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    // A leading blank would be trimmed away by readers.
    if (out.startsWith(QLatin1Char(' ')))
        out.replace(0, 1, QLatin1String("\\s"));
    return out;
}

QString unescapeString(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A lone trailing backslash is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(++i);
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        // An unknown escape keeps both characters, so "\x" stays "\x".
        default: out += QLatin1Char('\\'); out += next; break;
        }
    }
    return out;
}

// The Exec value as arguments: blanks separate them outside double quotes; inside quotes a backslash
// escapes '"', '`', '$' and '\'.
bool splitExec(const QString &exec, QStringList *arguments)
{
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        // "%%" is a literal "%" inside quotes and out; a field code ("%U", ...) is no plain program.
        if (c == QLatin1Char('%')) {
            if (i + 1 < exec.size() && exec.at(i + 1) == QLatin1Char('%'))
                current += exec.at(++i);
            else
                return false;
            // The literal '%' also starts an argument, so a bare "%%" yields the single argument
            // "%".
            inArgument = true;
            continue;
        }
        if (quoted) {
            // Inside quotes only these four characters can be escaped. Any other backslash is kept
            // literally, so "\a" gives a backslash followed by a.
            if (c == QLatin1Char('\\') && i + 1 < exec.size()
                && QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                current += exec.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        // Runs of blanks are collapsed, because inArgument keeps an empty argument from being
        // appended between them. An empty pair of quotes still yields an empty argument, because
        // the opening quote sets inArgument.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArgument)
                arguments->append(current);
            current.clear();
            inArgument = false;
            continue;
        }
        inArgument = true;
        if (c == QLatin1Char('"'))
            quoted = true;
        else
            current += c;
    }
    // An unclosed quote makes the whole value unusable.
    if (quoted)
        return false;
    if (inArgument)
        arguments->append(current);
    return true;
}

QString configHomeFromEnvironment()
{
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG base directory rules ignore a relative path here.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.config");
}

// Key=value lines of the "[Desktop Entry]" group.
QString entryValue(const QStringList &lines, const QString &key)
{
    bool inGroup = false;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup)
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        // The first matching key in the group wins, and eq > 0 rejects lines that start with '='.
        // Lines of other groups, and lines before any group header, are ignored.
        if (eq > 0 && line.left(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}
} // namespace

XdgStartupEntry::XdgStartupEntry(QString configHome) : m_configHome(std::move(configHome)) {}

QString XdgStartupEntry::entryPath() const
{
    // With no folder given, the environment is read on every call, so a changed XDG_CONFIG_HOME is
    // seen.
    const QString home = m_configHome.isEmpty() ? configHomeFromEnvironment() : m_configHome;
    return home + QStringLiteral("/autostart/") + kFileName;
}

QString XdgStartupEntry::execValue(const QString &executablePath)
{
    // For example, /opt/a$b%c becomes "/opt/a\$b%%c" in quotes: a backslash goes before the dollar
    // and the percent is doubled. escapeString then doubles that backslash for the file.
    QString quoted = QStringLiteral("\"");
    for (const QChar c : executablePath) {
        if (QStringLiteral("\"`$\\").contains(c))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    return escapeString(quoted);
}

QString XdgStartupEntry::programOfExec(const QString &execValue)
{
    QStringList arguments;
    // The layers are undone in the reverse order of execValue. A field code, an unclosed quote, no
    // argument or more than one argument all give an empty result.
    if (!splitExec(unescapeString(execValue), &arguments) || arguments.size() != 1)
        return QString();
    return arguments.first();
}

bool XdgStartupEntry::startsExecutable(const QString &executablePath) const
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // An entry marked Hidden=true counts as switched off.
    if (entryValue(lines, QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    // An empty path never matches, even though a broken Exec value also yields an empty program.
    return !executablePath.isEmpty() && programOfExec(entryValue(lines, QStringLiteral("Exec"))) == executablePath;
}

QString XdgStartupEntry::enable(const QString &executablePath)
{
    const QString path = entryPath();
    const QString folder = QFileInfo(path).absolutePath();
    const auto failed = [&folder](const QString &reason) {
        return QStringLiteral("Failed. Check that Hoardly may write to \"%1\" (%2)").arg(folder, reason);
    };
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("the folder cannot be created"));
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Hoardly\n"
                                        "Comment=Clipboard manager\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execValue(executablePath));
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any old entry whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    file.write(text.toUtf8());
    // A failed write is reported here by commit(), which then discards the temporary file.
    if (!file.commit())
        return failed(file.errorString());
    return QString();
}

QString XdgStartupEntry::disable()
{
    const QString path = entryPath();
    QFile file(path);
    // A missing file counts as success, and remove() is tried only when the file exists.
    if (!file.exists() || file.remove())
        return QString();
    return QStringLiteral("Failed. Check that Hoardly may remove \"%1\" (%2)").arg(path, file.errorString());
}

std::unique_ptr<IStartupEntry> CreateStartupEntry()
{
    return std::make_unique<XdgStartupEntry>();
}
