#pragma once
#include <QGroupBox>

class QListWidget;
struct SharedState;

// "Last copied:" beside the item list: the kind icon and caption of the item a capture took last, as the
// item table keeps it (ItemTable::lastCopied), or nothing.
class LastCopiedBox final : public QGroupBox
{
    Q_OBJECT
public:
    LastCopiedBox(SharedState &state, QWidget *parent = nullptr);

    QListWidget *list() const { return m_lastCopiedList; }

private:
    void showLastCopied();

    SharedState &m_state;
    QListWidget *m_lastCopiedList = nullptr;
};
