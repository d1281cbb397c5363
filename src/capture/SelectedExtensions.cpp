/*
 * Reads and writes the length-prefixed extension list of the "SelectedExtensions" setting and
 * gives the set in use and the key a file name is matched by. FormatExtensionList writes what
 * ParseExtensionList reads back, for non-empty entries.
 */
#include "SelectedExtensions.h"

#include "core/settings/SettingsKeys.h"

const QString DefaultSelectedExtensions = QStringLiteral(
    ";4:.3ds4:.asm4:.asp5:.aspx4:.bas4:.bmp2:.c4:.cls4:.cpp4:.css4:.dfm4:.doc5:.docx4:.dwf4:.dwg4:.dwt4:.dxf4:.frm"
    "4:.gif4:.htm5:.html4:.ini5:.jpeg4:.jpg3:.js4:.jsp4:.pas4:.php3:.pl4:.png4:.ppt5:.pptx3:.py3:.rb5:.shtm6:.shtml"
    "4:.txt4:.wmf4:.xls5:.xlsx4:.xml");

QStringList ParseExtensionList(const QString &value)
{
    QStringList extensions;
    if (!value.startsWith(QLatin1Char(';')))
        return extensions;
    qsizetype pos = 1;
    while (pos < value.size()) {
        const qsizetype colon = value.indexOf(QLatin1Char(':'), pos);
        // No digits before the colon, or more than six, ends the list; ";" alone gives an empty
        // list.
        if (colon <= pos || colon - pos > 6)
            break;
        bool ok = false;
        const int length = value.mid(pos, colon - pos).toInt(&ok);
        // Only plain digits: "+4" or " 4" is no length.
        if (!ok || length <= 0 || !value.at(pos).isDigit() || colon + 1 + length > value.size())
            break;
        extensions << value.mid(colon + 1, length);
        // Example: ";4:.txt3:.js" has its colon at 2 and length 4, reads ".txt" and moves to 7,
        // then reads ".js".
        pos = colon + 1 + length;
    }
    return extensions;
}

QString FormatExtensionList(const QStringList &extensions)
{
    QString value = QStringLiteral(";");
    for (const QString &extension : extensions)
        value += QString::number(extension.size()) + QLatin1Char(':') + extension;
    return value;
}

QSet<QString> SelectedExtensionSet(const SettingsStore &store)
{
    QString value = Read(store, Keys::SelectedExtensions);
    if (value.isEmpty())
        value = DefaultSelectedExtensions;
    const QStringList list = ParseExtensionList(value);
    // Duplicate entries collapse into one set member.
    return QSet<QString>(list.cbegin(), list.cend());
}

QString ExtensionKey(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return QString();
    return fileName.mid(dot).toLower();
}
