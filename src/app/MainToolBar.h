#pragma once
#include <QFrame>
#include <QKeySequence>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QToolButton;
struct SharedState;

// The main window's toolbar band: the command buttons on the left, each with its own icon (the desktop
// theme's where it has one) and a keyboard shortcut named in its hint, then the filter box and the
// "Active" switch and the "Comments and questions" link on the right. The item commands' buttons (Delete, Open/Edit, Save As) are made by their
// controller and placed here.
class MainToolBar final : public QFrame
{
    Q_OBJECT
public:
    static constexpr int Height = 41;

    // One command of the band: the button's object name, its hint (the English text, translated when
    // shown), the desktop theme's icon name, the own icon's name and the shortcut.
    struct Command
    {
        const char *button;
        const char *hint;
        const char *themeIcon;
        const char *ownIcon;
        const char *keys; // in QKeySequence's portable form; null: the item commands' own key
        bool toggle;
    };
    // Every command in the band's order.
    static const QList<Command> &commands();

    explicit MainToolBar(QWidget *parent = nullptr);

    // Puts the item commands' buttons in their places: Delete before Copy, Open/Edit before Add Text Item,
    // Save As after Add Image Item.
    void placeCommandButtons(QToolButton *deleteButton, QToolButton *editOpenButton, QToolButton *saveAsButton);
    // The filter box goes left of the "Active" switch.
    void placeFilterBox(QWidget *filterBox);
    // The hints in the language in force, each followed by its shortcut: "Delete Selected (Del)".
    void retranslate(const SharedState &state);

    QToolButton *settingsButton() const { return m_settingsButton; }
    QToolButton *copyButton() const { return m_copyButton; }
    QToolButton *addTextItemButton() const { return m_addTextItemButton; }
    QToolButton *addImageButton() const { return m_addImageButton; }
    QToolButton *calendarButton() const { return m_calendarButton; }
    QToolButton *cardsButton() const { return m_cardsButton; }
    QToolButton *saveLayoutButton() const { return m_saveLayoutButton; }
    QCheckBox *activeCheck() const { return m_activeCheck; }
    QLabel *commentsLink() const { return m_commentsLink; }

signals:
    // The "Comments and questions" link was clicked.
    void commentsRequested();

private:
    QToolButton *addButton(const char *name);
    // Icon, shortcut and hint of a button from its command.
    void equip(QToolButton *button);
    void setHint(QToolButton *button, const QString &hint);

    QHBoxLayout *m_layout = nullptr;
    QLabel *m_commentsLink = nullptr;
    QToolButton *m_settingsButton = nullptr;
    QToolButton *m_copyButton = nullptr;
    QToolButton *m_addTextItemButton = nullptr;
    QToolButton *m_addImageButton = nullptr;
    QToolButton *m_calendarButton = nullptr;
    QToolButton *m_cardsButton = nullptr;
    QToolButton *m_saveLayoutButton = nullptr;
    QCheckBox *m_activeCheck = nullptr;
};
