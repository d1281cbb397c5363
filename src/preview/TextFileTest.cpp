#include "TextFileTest.h"

#include "core/Errors.h"

#include <QFile>
#include <QStringDecoder>

namespace {
constexpr qint64 kTextTestBytes = 1000;
constexpr char kLowestTextByte = 9; // TAB

// The bytes at the end of a cut-off text that begin a character without finishing it.
qsizetype partialCharacterBytes(const QByteArray &bytes, QStringConverter::Encoding encoding)
{
    const qsizetype size = bytes.size();
    switch (encoding) {
    case QStringConverter::Utf8: {
        // Back to the last byte that starts a sequence; keep it only when the sequence is complete.
        for (qsizetype back = 1; back <= qMin<qsizetype>(4, size); ++back) {
            const auto byte = static_cast<unsigned char>(bytes[size - back]);
            if ((byte & 0xC0) == 0x80)
                continue;
            const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            return length > back ? back : 0;
        }
        return 0;
    }
    case QStringConverter::Utf16LE:
    case QStringConverter::Utf16BE: {
        qsizetype partial = size % 2;
        if (size - partial >= 2) {
            const qsizetype last = size - partial - 2;
            const auto high = static_cast<unsigned char>(bytes[encoding == QStringConverter::Utf16LE ? last + 1 : last]);
            if (high >= 0xD8 && high <= 0xDB) // the first half of a surrogate pair
                partial += 2;
        }
        return partial;
    }
    case QStringConverter::Utf32LE:
    case QStringConverter::Utf32BE:
        return size % 4;
    default:
        return 0;
    }
}

void openForReading(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Cannot open \"%1\": %2").arg(file.fileName(), file.errorString()));
}
}

bool IsTextFile(const QString &path)
{
    QFile file(path);
    openForReading(file);
    const QByteArray head = file.read(kTextTestBytes);
    for (const char byte : head) {
        if (static_cast<unsigned char>(byte) < kLowestTextByte)
            return false;
    }
    return true;
}

QString ReadTextFile(const QString &path, qint64 maxBytes, bool *cut)
{
    QFile file(path);
    openForReading(file);
    QByteArray bytes = maxBytes >= 0 ? file.read(maxBytes) : file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw IoError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    const bool more = maxBytes >= 0 && !file.read(1).isEmpty();
    if (cut)
        *cut = more;
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    const QStringConverter::Encoding encoding = marked.value_or(QStringConverter::Utf8);
    if (more)
        bytes.chop(partialCharacterBytes(bytes, encoding));
    // Stateless: a sequence cut off at the end counts as an error instead of waiting for more bytes.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QString::fromLatin1(bytes);
    return text;
}
