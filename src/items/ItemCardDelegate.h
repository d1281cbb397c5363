#pragma once
#include <QFont>
#include <QStyledItemDelegate>

class QListView;

// The card view's cards, one per item, stacked in one column as wide as the view (at least 326 pixels):
// the kind icon, then the caption, "Copied From", "App Name", the favorite and protected marks,
// "Size (KB)" and the group, each on a row of its own with its caption in bold; rows without a value
// are left out. All cards have one height, so a long list is laid out without measuring each item.
class ItemCardDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ItemCardDelegate(QListView *view);

    static constexpr int MinimumWidth = 326;
    static constexpr int Border = 2;
    static constexpr int Indent = 3;

    // Row captions, translated by the list.
    void setCaptions(const QString &copiedFrom, const QString &appName, const QString &size);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int lineHeight() const;

    QListView *m_view;
    QFont m_font;
    QFont m_bold;
    QString m_copiedFrom = QStringLiteral("Copied From");
    QString m_appName = QStringLiteral("App Name");
    QString m_size = QStringLiteral("Size (KB)");
};
