#pragma once
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QPropertyAnimation;
class QTabWidget;
class QToolButton;
struct QuickAccessEntry;
class QuickAccessListsWatch;
struct SharedState;

// The sidebar: a small borderless, always-on-top tool window (no taskbar entry) docked at the right screen
// edge, of which only a 30 x 27 tab at its top-left shows until its button slides it open. Three tabs list
// the favourites, the last used and the most used items; a double-click copies an item back (as quick
// access) without pasting it anywhere.
class SideBar final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 265;
    static constexpr int Height = 320;
    static constexpr int TabWidth = 30;
    static constexpr int TabHeight = 27;
    static constexpr int ClosedShowing = 20; // pixels left on screen when closed
    static constexpr int SlideMs = 250;

    explicit SideBar(SharedState &state, QWidget *parent = nullptr);
    ~SideBar() override;

    // Refills the three lists from the repository. Runs by itself soon after every change of the items.
    void fillLists();
    // Slides open when closed, closed when open.
    void toggleOpen();
    bool isOpen() const { return m_open; }
    // Where the left edge goes when closed / open, on the screen the window is on.
    int closedLeft() const;
    int openLeft() const;

    QListWidget *favoritesList() const { return m_favoritesList; }
    QListWidget *lastUsedList() const { return m_lastUsedList; }
    QListWidget *mostUsedList() const { return m_mostUsedList; }
    QToolButton *openCloseButton() const { return m_openCloseButton; }

private:
    QListWidget *addList(const QString &objectName, const QString &title);
    void fill(QListWidget *list, const QList<QuickAccessEntry> &entries);
    void copyBack(QListWidgetItem *item);
    QRect screenArea() const;

    SharedState &m_state;
    QuickAccessListsWatch *m_lists = nullptr;
    QToolButton *m_openCloseButton = nullptr;
    QTabWidget *m_pages = nullptr;
    QListWidget *m_favoritesList = nullptr;
    QListWidget *m_lastUsedList = nullptr;
    QListWidget *m_mostUsedList = nullptr;
    QPropertyAnimation *m_slide = nullptr;
    bool m_open = false;
};
