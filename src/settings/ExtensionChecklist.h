#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

// The file extensions the shell watcher may react to, each checked or not, sorted without regard to letter
// case. Kept in two settings: "ExtensionsList", the comma text of all entries, and "SelectedExtensions",
// the checked ones as ";" followed by one record "length:entry" per entry (empty when none is checked).
class ExtensionChecklist
{
public:
    // The 41 built-in entries, all checked.
    ExtensionChecklist();

    static QStringList builtInExtensions();

    // As the dialog opens: an empty list value keeps the built-in list (and ignores the selection);
    // otherwise its entries, unchecked, then a non-empty selection checks exactly the entries it names.
    void load(const QString &extensionsList, const QString &selectedExtensions);

    QString extensionsListValue() const;
    QString selectedExtensionsValue() const;

    // The typed text as an entry: "." in front when missing, lower case.
    static QString normalised(const QString &typed);
    // Adds the typed extension, checked; false (and nothing changes) when it is listed already or empty.
    bool add(const QString &typed);
    void setAllChecked(bool checked);

    int count() const { return int(m_entries.size()); }
    const QString &entry(int index) const { return m_entries.at(index); }
    bool isChecked(int index) const { return m_checked.at(index); }
    void setChecked(int index, bool checked) { m_checked[index] = checked; }
    int indexOf(const QString &entry) const;

    // The entries a "SelectedExtensions" value names, in its order; a damaged record ends the reading.
    static QStringList parseSelected(const QString &value);
    static QString encodeSelected(const QStringList &checkedEntries);

private:
    // Inserts at the sorted position; returns the index.
    int insertSorted(const QString &entry, bool checked);

    QStringList m_entries;
    QVector<bool> m_checked;
};
