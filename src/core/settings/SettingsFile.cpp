#include "core/settings/SettingsFile.h"

#include "core/files/AtomicFile.h"
#include "core/files/Scrambler.h"
#include "core/settings/SettingsStore.h"

#include <QFile>
#include <QRegularExpression>

QByteArray EncodeUtf16Lines(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QLatin1String("\r\n");
    }
    QByteArray bytes("\xFF\xFE", 2);
    bytes.reserve(2 + text.size() * 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        bytes.append(char(u & 0xFF));
        bytes.append(char(u >> 8));
    }
    return bytes;
}

QStringList DecodeTextLines(const QByteArray &bytes)
{
    QString text;
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE) {
        const qsizetype units = (bytes.size() - 2) / 2;
        text.resize(units);
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + 2);
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(char16_t(p[2 * i] | (p[2 * i + 1] << 8)));
    } else {
        text = QString::fromLatin1(bytes);
    }
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    // A text ending with a line break has no further line after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void LoadScrambledStrings(QStringList &list, const QString &path)
{
    if (!QFile::exists(path))
        return;
    list = DecodeTextLines(Unscrambled(ReadWholeFile(path)));
}

void SaveScrambledStrings(const QStringList &list, const QString &path)
{
    WriteFileAtomically(path, Scrambled(EncodeUtf16Lines(list)));
}

QString SettingsFilePath(const QString &settingsFolder)
{
    return settingsFolder + QStringLiteral("HoardlySettings.stm");
}

void LoadSettings(SettingsStore &store, const QString &settingsFolder)
{
    QStringList lines;
    LoadScrambledStrings(lines, SettingsFilePath(settingsFolder));
    store.loadFromLines(lines);
}

void SaveSettings(const QString &settingsFolder, const SettingsStore &store)
{
    SaveScrambledStrings(store.toLines(), SettingsFilePath(settingsFolder));
}
