/*
 * Keeps two parallel lists, the entry texts and their check marks, which always have the same
 * length and are sorted without regard to letter case. Every insertion goes through insertSorted,
 * so both lists grow at the same index. The constructor seeds the built-in entries, checked. load
 * replaces them from the two stored settings, and extensionsListValue and selectedExtensionsValue
 * write them back. encodeSelected and parseSelected are the two directions of the selection
 * format.
 */
#include "ExtensionChecklist.h"

#include "core/text/CommaText.h"

ExtensionChecklist::ExtensionChecklist()
{
    for (const QString &e : builtInExtensions())
        insertSorted(e, true);
}

QStringList ExtensionChecklist::builtInExtensions()
{
    return {QStringLiteral(".3ds"),  QStringLiteral(".asm"),  QStringLiteral(".asp"),   QStringLiteral(".aspx"),
            QStringLiteral(".bas"),  QStringLiteral(".bmp"),  QStringLiteral(".c"),     QStringLiteral(".cls"),
            QStringLiteral(".cpp"),  QStringLiteral(".css"),  QStringLiteral(".dfm"),   QStringLiteral(".doc"),
            QStringLiteral(".docx"), QStringLiteral(".dwf"),  QStringLiteral(".dwg"),   QStringLiteral(".dwt"),
            QStringLiteral(".dxf"),  QStringLiteral(".frm"),  QStringLiteral(".gif"),   QStringLiteral(".htm"),
            QStringLiteral(".html"), QStringLiteral(".ini"),  QStringLiteral(".jpeg"),  QStringLiteral(".jpg"),
            QStringLiteral(".js"),   QStringLiteral(".jsp"),  QStringLiteral(".pas"),   QStringLiteral(".php"),
            QStringLiteral(".pl"),   QStringLiteral(".png"),  QStringLiteral(".ppt"),   QStringLiteral(".pptx"),
            QStringLiteral(".py"),   QStringLiteral(".rb"),   QStringLiteral(".shtm"),  QStringLiteral(".shtml"),
            QStringLiteral(".txt"),  QStringLiteral(".wmf"),  QStringLiteral(".xls"),   QStringLiteral(".xlsx"),
            QStringLiteral(".xml")};
}

int ExtensionChecklist::indexOf(const QString &entry) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).compare(entry, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int ExtensionChecklist::insertSorted(const QString &entry, bool checked)
{
    int at = 0;
    // Skips every entry that sorts before or equal to the new one, so the new one goes after its
    // equals. For example, ".Doc" in [".c", ".doc", ".gif"] compares 0 with ".doc", stops before
    // ".gif" and lands at index 2.
    while (at < m_entries.size() && m_entries.at(at).compare(entry, Qt::CaseInsensitive) <= 0)
        ++at;
    m_entries.insert(at, entry);
    m_checked.insert(at, checked);
    return at;
}

void ExtensionChecklist::load(const QString &extensionsList, const QString &selectedExtensions)
{
    // An empty list value leaves the current entries and their marks untouched and skips the
    // selection as well.
    if (extensionsList.isEmpty())
        return;
    m_entries.clear();
    m_checked.clear();
    for (const QString &e : FromCommaText(extensionsList))
        if (indexOf(e) < 0)
            insertSorted(e, false);
    // With an empty selection every loaded entry stays unchecked.
    if (selectedExtensions.isEmpty())
        return;
    const QStringList selected = parseSelected(selectedExtensions);
    for (int i = 0; i < m_entries.size(); ++i)
        m_checked[i] = selected.contains(m_entries.at(i));
}

QString ExtensionChecklist::extensionsListValue() const
{
    return ToCommaText(m_entries);
}

QString ExtensionChecklist::selectedExtensionsValue() const
{
    QStringList checked;
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_checked.at(i))
            checked << m_entries.at(i);
    return encodeSelected(checked);
}

QString ExtensionChecklist::encodeSelected(const QStringList &checkedEntries)
{
    if (checkedEntries.isEmpty())
        return QString();
    // For example, [".c", ".html"] becomes ";2:.c5:.html". The length prefix lets an entry itself
    // contain ':' or ';'.
    QString value = QStringLiteral(";");
    for (const QString &e : checkedEntries)
        value += QString::number(e.size()) + QLatin1Char(':') + e;
    return value;
}

QStringList ExtensionChecklist::parseSelected(const QString &value)
{
    QStringList entries;
    // Any text before the first ';' is ignored.
    int at = value.indexOf(QLatin1Char(';'));
    if (at < 0)
        return entries;
    ++at;
    while (at < value.size()) {
        const int colon = value.indexOf(QLatin1Char(':'), at);
        if (colon < 0)
            break;
        bool ok = false;
        const int length = value.mid(at, colon - at).toInt(&ok);
        // Reading stops at a length that is not a number, is negative or runs past the end, and
        // the entries read so far are kept. For example, ";2:.c9:.x" yields only [".c"].
        if (!ok || length < 0 || colon + 1 + length > value.size())
            break;
        entries << value.mid(colon + 1, length);
        at = colon + 1 + length;
    }
    return entries;
}

QString ExtensionChecklist::normalised(const QString &typed)
{
    // For example, "TXT" becomes ".txt" and ".Md" becomes ".md".
    QString entry = typed.toLower();
    if (!entry.startsWith(QLatin1Char('.')))
        entry.prepend(QLatin1Char('.'));
    return entry;
}

bool ExtensionChecklist::add(const QString &typed)
{
    if (typed.isEmpty())
        return false;
    const QString entry = normalised(typed);
    // The duplicate test ignores case, so ".TXT" is refused when ".txt" is listed.
    if (indexOf(entry) >= 0)
        return false;
    insertSorted(entry, true);
    return true;
}

void ExtensionChecklist::setAllChecked(bool checked)
{
    // The entries stay as they are; only their marks change.
    m_checked.fill(checked);
}
