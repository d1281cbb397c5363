#include "core/settings/SettingsFile.h"

#include "core/files/AtomicFile.h"
#include "core/Errors.h"
#include "core/files/FileHelpers.h"
#include "core/files/Scrambler.h"
#include "core/settings/SettingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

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

QString DecodeEightBitText(const QByteArray &bytes)
{
    // The system's 8-bit code page here is UTF-8, and what every editor writes; bytes that are not valid
    // UTF-8 come from an older tool and are taken as Latin-1. Valid UTF-8 rarely arises by chance from
    // Latin-1 text: it needs an accented capital followed by a symbol from the upper half.
    const bool utf8Mark = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArrayView body = utf8Mark ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(body);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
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
        text = DecodeEightBitText(bytes);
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

bool IsSettingsText(const QByteArray &plain)
{
    // Even an empty store is saved with its byte-order mark: an empty file was cut off.
    if (plain.isEmpty())
        return false;
    if (plain.startsWith("\xFF\xFE") && plain.size() % 2 != 0)
        return false;
    bool inSection = false;
    for (const QString &raw : DecodeTextLines(plain)) {
        for (QChar c : raw) {
            if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
                return false;
        }
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            inSection = true;
        else if (!inSection)
            return false;
    }
    return true;
}

QString LoadSettingsOrSetAside(SettingsStore &store, const QString &settingsFolder, const QDateTime &now)
{
    const QString path = SettingsFilePath(settingsFolder);
    if (!QFileInfo::exists(path)) {
        store.loadFromLines({});
        return QString();
    }
    QString tag;
    try {
        const QByteArray plain = Unscrambled(ReadWholeFile(path));
        if (IsSettingsText(plain)) {
            store.loadFromLines(DecodeTextLines(plain));
            return QString();
        }
        tag = QStringLiteral("corrupt");
    } catch (const IoError &) {
        tag = QStringLiteral("unreadable");
    }
    // Every setting takes its default now; the next save must not replace what the user may recover.
    store.loadFromLines({});
    const QString aside = AsideFileName(path, tag, now);
    MoveAside(path, aside);
    return aside;
}

void SaveSettings(const QString &settingsFolder, const SettingsStore &store)
{
    SaveScrambledStrings(store.toLines(), SettingsFilePath(settingsFolder));
}
