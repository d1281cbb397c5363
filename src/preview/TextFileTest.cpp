#include "TextFileTest.h"

#include "core/Errors.h"

#include <QFile>
#include <QStringDecoder>

namespace {
constexpr qint64 kTextTestBytes = 1000;
constexpr char kLowestTextByte = 9; // TAB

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

QString ReadTextFile(const QString &path)
{
    QFile file(path);
    openForReading(file);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw IoError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    // Stateless: a sequence cut off at the end counts as an error instead of waiting for more bytes.
    QStringDecoder decoder(marked.value_or(QStringConverter::Utf8), QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return QString::fromLatin1(bytes);
    return text;
}
