#pragma once
#include <QString>
#include <QVector>
#include <QWidget>

class ItemListProxy;
class QTreeView;

// The footer under the table view: each summary below its column, following the columns as they are
// moved, sized, hidden and scrolled. The values are the proxy's, over the items the filter lets through.
class ItemListFooter final : public QWidget
{
    Q_OBJECT
public:
    struct Summary
    {
        int column;
        enum class Kind { Count, Sum } kind;
        QString format; // SummaryFormat
    };

    ItemListFooter(QTreeView *grid, ItemListProxy *proxy, QWidget *parent = nullptr);

    void setSummaries(const QVector<Summary> &summaries);
    const QVector<Summary> &summaries() const { return m_summaries; }
    // The text shown under a column; empty when it has no summary.
    QString textOf(int column) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTreeView *m_grid;
    ItemListProxy *m_proxy;
    QVector<Summary> m_summaries;
};
