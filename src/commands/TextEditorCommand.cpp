/*
 * Works out a command line that opens a text file in an editor, trying each source in turn until
 * one gives a non-empty list. First comes the desktop's default application for "text/plain", read
 * from its desktop entry's Exec value. Next, $VISUAL and then $EDITOR are run inside the first
 * terminal found. After that comes the first installed windowed editor, and last a terminal editor
 * inside a terminal. DesktopEntryExec pulls the Exec key out of the [Desktop Entry] group, and
 * DesktopEntryArguments splits it into words and puts the file path in place of the file field
 * codes. Every program name is resolved through the launcher's findProgram, and any source that
 * cannot resolve a program or a terminal gives up with an empty list.
 */
#include "TextEditorCommand.h"

#include "platform/DesktopLauncher.h"

#include <QFile>
#include <QProcess>

namespace {
// Terminals that take a program and its arguments after "-e" as separate arguments.
const char *const kTerminals[] = {"x-terminal-emulator", "xterm", "uxterm", "konsole"};
// Tried in this order; the first name that findProgram finds is used, with the file as its only
// argument.
const char *const kWindowEditors[] = {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "pluma",
                                      "xed", "featherpad", "leafpad", "geany", "xedit"};
// These run inside a terminal from kTerminals; when no terminal is found, the whole command ends
// up empty.
const char *const kTerminalEditors[] = {"editor", "nano", "vim", "vi"};

// Undoes the desktop-entry string escapes \s \n \t \r and \\. Any other backslash pair is kept as
// both characters, and a lone backslash at the end is kept: "a\sb\x" gives "a b\x".
QString unescapeString(const QString &value)
{
    QString out;
    for (int i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value[++i];
        if (n == QLatin1Char('s'))
            out += QLatin1Char(' ');
        else if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (n == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else {
            out += c;
            out += n;
        }
    }
    return out;
}

// quoted keeps a word with any double-quoted part from being read as a standalone field code: a
// bare %i adds no argument, while a quoted "%i" adds an empty one.
struct Word
{
    QString text;
    bool quoted = false;
};

// Splits an Exec value into words: blanks separate, double quotes group, and inside quotes a backslash
// escapes one of " ` $ \. Returns false on an unterminated quote.
bool splitExec(const QString &exec, QList<Word> &words)
{
    Word current;
    bool inWord = false;
    bool inQuotes = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (inQuotes) {
            // Inside quotes a backslash takes whatever character follows literally, not only the
            // four listed; a backslash as the last character is kept as is.
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
                current.text += exec[++i];
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                current.text += c;
            }
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            // Runs of blanks produce no empty words. A bare "" still yields one empty word,
            // because the opening quote sets inWord. Example: a "b c" d gives a, b c and d.
            if (inWord)
                words << current;
            current = Word();
            inWord = false;
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            inWord = true;
            current.quoted = true;
        } else {
            current.text += c;
            inWord = true;
        }
    }
    if (inQuotes)
        return false;
    if (inWord)
        words << current;
    return true;
}

QString firstFound(IDesktopLauncher &launcher, const char *const *names, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const QString path = launcher.findProgram(QLatin1String(names[i]));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

// Builds "terminal -e editor... path". It is empty when none of kTerminals is installed, which
// makes the caller move on to its next source.
QStringList inTerminal(IDesktopLauncher &launcher, const QStringList &editor, const QString &path)
{
    const QString terminal = firstFound(launcher, kTerminals, std::size(kTerminals));
    if (terminal.isEmpty())
        return {};
    return QStringList{terminal, QStringLiteral("-e")} + editor + QStringList{path};
}

QStringList fromDefaultApplication(IDesktopLauncher &launcher, const QString &path)
{
    const QString id = launcher.defaultApplication(QStringLiteral("text/plain"));
    const QString entry = launcher.desktopEntryPath(id);
    // No desktop entry for the default application means this source gives nothing.
    if (entry.isEmpty())
        return {};
    QFile file(entry);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments = DesktopEntryArguments(DesktopEntryExec(QString::fromUtf8(file.readAll())), path);
    if (arguments.isEmpty())
        return {};
    // The first argument is resolved through findProgram so that a bare name becomes a full path;
    // if it cannot be found, this source is dropped.
    const QString program = launcher.findProgram(arguments.first());
    if (program.isEmpty())
        return {};
    arguments.first() = program;
    return arguments;
}

QStringList fromEnvironment(IDesktopLauncher &launcher, const QString &path)
{
    for (const char *variable : {"VISUAL", "EDITOR"}) {
        // Each value is split like a shell command, so "nano -w" gives a program and its option.
        // An unset or empty variable, or a program that cannot be found, moves on to the next
        // variable.
        QStringList editor = QProcess::splitCommand(launcher.environment(variable));
        if (editor.isEmpty())
            continue;
        const QString program = launcher.findProgram(editor.first());
        if (program.isEmpty())
            continue;
        editor.first() = program;
        // These editors always run inside a terminal; without one, this variable yields nothing
        // and the next one is tried.
        const QStringList command = inTerminal(launcher, editor, path);
        if (!command.isEmpty())
            return command;
    }
    return {};
}
}

QString DesktopEntryExec(const QString &entryText)
{
    bool inMainGroup = false;
    for (const QString &rawLine : entryText.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header switches state, so only keys under [Desktop Entry] count; an Exec
            // line in an action group is skipped.
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const int equals = line.indexOf(QLatin1Char('='));
        // equals > 0 skips lines that start with "="; the first matching Exec line wins. Trimming
        // after the split on "\n" also removes a trailing "\r".
        if (equals > 0 && line.left(equals).trimmed() == QLatin1String("Exec"))
            return unescapeString(line.mid(equals + 1).trimmed());
    }
    return QString();
}

QStringList DesktopEntryArguments(const QString &exec, const QString &path)
{
    QList<Word> words;
    if (!splitExec(exec, words) || words.isEmpty())
        return {};
    QStringList arguments;
    bool fileGiven = false;
    for (const Word &word : words) {
        // A field code that stands alone is one argument (or none); inside a longer word it is replaced.
        const QString &w = word.text;
        // The code is read with toLatin1, so a non-Latin-1 character after "%" matches no code.
        if (!word.quoted && w.size() == 2 && w[0] == QLatin1Char('%')) {
            const char code = w[1].toLatin1();
            if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
                arguments << path;
                fileGiven = true;
            } else if (code == '%') {
                arguments << QStringLiteral("%");
            }
            // Any other standalone code, such as %i or %c, adds no argument at all.
            continue;
        }
        QString expanded;
        for (int i = 0; i < w.size(); ++i) {
            // A "%" at the end of a word is kept. Inside a word, codes other than the file codes
            // and "%%" are dropped together with their letter: "x%iy" gives "xy".
            if (w[i] != QLatin1Char('%') || i + 1 == w.size()) {
                expanded += w[i];
                continue;
            }
            const char code = w[++i].toLatin1();
            if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
                expanded += path;
                fileGiven = true;
            } else if (code == '%') {
                expanded += QLatin1Char('%');
            }
        }
        arguments << expanded;
    }
    // An empty program name, for example from Exec=%i, makes the whole entry unusable.
    if (arguments.isEmpty() || arguments.first().isEmpty())
        return {};
    // Example: the Exec value "ed --new" with path "/t/a.txt" gives ed, --new and /t/a.txt, while
    // "ed %F" gives ed and /t/a.txt.
    if (!fileGiven)
        arguments << path;
    return arguments;
}

QStringList TextEditorCommand(IDesktopLauncher &launcher, const QString &path)
{
    QStringList command = fromDefaultApplication(launcher, path);
    if (command.isEmpty())
        command = fromEnvironment(launcher, path);
    if (command.isEmpty()) {
        const QString editor = firstFound(launcher, kWindowEditors, std::size(kWindowEditors));
        if (!editor.isEmpty())
            command = QStringList{editor, path};
    }
    if (command.isEmpty()) {
        const QString editor = firstFound(launcher, kTerminalEditors, std::size(kTerminalEditors));
        if (!editor.isEmpty())
            command = inTerminal(launcher, {editor}, path);
    }
    return command;
}
