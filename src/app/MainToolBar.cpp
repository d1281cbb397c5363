/*
 * The static command table sets how every button looks: equip finds a button's row by its object
 * name and gives it a size, checkability, icon, shortcut and hint, and a button with no matching
 * row is left as it is. The constructor lays out the band's own buttons in gap-separated groups,
 * and the item commands' buttons and the filter box are inserted later next to widgets already
 * there. retranslate rewrites each table button's hint and the comments link whenever the language
 * changes.
 */
#include "MainToolBar.h"

#include "OwnIcons.h"

#include "commands/CommandShortcuts.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"
#include "errors/SupportAddress.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPair>
#include <QToolButton>

namespace {
// Every button in the table gets this fixed size; the band's height of 41 leaves 3 pixels above
// and below the 35-pixel button.
constexpr int kButtonWidth = 31;
constexpr int kButtonHeight = 35;
constexpr int kGroupGap = 8;
}

// The toolbar's commands and their shortcuts, in the band's order.
const QList<MainToolBar::Command> &MainToolBar::commands()
{
    // A null keys field sends equip to itemCommandKey, so those four buttons share the key the
    // item menu shows.
    static const QList<Command> table{
        {"m_settingsButton", "Settings", "preferences-system", "settings", "Ctrl+,", false},
        {"m_deleteButton", "Delete Selected", "edit-delete", "delete", nullptr, false},
        {"m_copyButton", "Copy To Clipboard", "edit-copy", "copy", nullptr, false},
        {"m_editOpenButton", "Open/Edit Content", "document-edit", "open-edit", nullptr, true},
        {"m_addTextItemButton", "Add Text Item", "insert-text", "add-text", "Ctrl+N", true},
        {"m_addImageButton", "Add Image Item (Screen capture)", "camera-photo", "add-image", "Ctrl+Shift+N", false},
        {"m_saveAsButton", "Save Item As...", "document-save-as", "save-as", nullptr, false},
        {"m_calendarButton", "Show/Hide calendar", "x-office-calendar", "calendar", "Ctrl+K", true},
        {"m_cardsButton", "Cards Layout", "view-grid", "cards", "Ctrl+L", true},
        {"m_saveLayoutButton", "Save Data Layout", "document-save", "save-layout", "Ctrl+Shift+S", false},
    };
    return table;
}

namespace {
// The item commands' buttons answer to the main key of the commands' own table, which the item menu shows.
QKeySequence itemCommandKey(const QString &button)
{
    static const QList<QPair<QLatin1String, ItemCommand>> buttons{
        {QLatin1String("m_deleteButton"), ItemCommand::DeleteSelected},
        {QLatin1String("m_copyButton"), ItemCommand::CopyToClipboard},
        {QLatin1String("m_editOpenButton"), ItemCommand::OpenEditContent},
        {QLatin1String("m_saveAsButton"), ItemCommand::SaveAs},
    };
    // Example: "m_deleteButton" maps to DeleteSelected and gets the first key CommandShortcuts
    // lists for it. A name missing here, or a command with no keys, gets an empty sequence, and
    // its hint then shows no shortcut.
    for (const auto &[name, command] : buttons)
        if (button == name)
            return CommandShortcuts(command).value(0);
    return {};
}

const MainToolBar::Command *commandOf(const QString &button)
{
    // This is a linear search by object name. The pointer points into the static table, so it
    // stays valid; null means the button is not a table command.
    for (const MainToolBar::Command &command : MainToolBar::commands())
        if (button == QLatin1String(command.button))
            return &command;
    return nullptr;
}
}

MainToolBar::MainToolBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("m_toolbar"));
    setFixedHeight(Height);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(8, 3, 12, 3);

    // Groups apart by a gap; the item commands' buttons join later (placeCommandButtons).
    m_settingsButton = addButton("m_settingsButton");
    m_layout->addSpacing(kGroupGap);
    m_copyButton = addButton("m_copyButton");
    m_layout->addSpacing(kGroupGap);
    m_addTextItemButton = addButton("m_addTextItemButton");
    m_addImageButton = addButton("m_addImageButton");
    m_layout->addSpacing(kGroupGap);
    m_calendarButton = addButton("m_calendarButton");
    m_cardsButton = addButton("m_cardsButton");
    m_saveLayoutButton = addButton("m_saveLayoutButton");
    // The stretch pushes the Active switch and the link to the right end; the filter box is later
    // inserted just left of the switch.
    m_layout->addStretch();
    m_activeCheck = new QCheckBox(QStringLiteral("Active"), this);
    m_activeCheck->setObjectName(QStringLiteral("m_activeCheck"));
    // The switch starts checked until showStartSettings sets the stored state.
    m_activeCheck->setChecked(true);
    m_layout->addWidget(m_activeCheck);
    m_layout->addSpacing(kGroupGap);
    m_commentsLink = new QLabel(this);
    m_commentsLink->setObjectName(QStringLiteral("m_commentsLink"));
    m_commentsLink->setTextFormat(Qt::RichText);
    m_commentsLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The click is handled by the program (a mail program may be missing), never opened by the label itself.
    m_commentsLink->setOpenExternalLinks(false);
    // It takes what width is left and never widens the window.
    m_commentsLink->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_commentsLink->setMinimumWidth(0);
    // The link's argument is dropped; any activated link in the label only emits
    // commentsRequested.
    connect(m_commentsLink, &QLabel::linkActivated, this, &MainToolBar::commentsRequested);
    m_layout->addWidget(m_commentsLink);
}

QToolButton *MainToolBar::addButton(const char *name)
{
    auto *button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    equip(button);
    m_layout->addWidget(button);
    return button;
}

void MainToolBar::equip(QToolButton *button)
{
    const Command *command = commandOf(button->objectName());
    if (!command)
        return;
    button->setFixedSize(kButtonWidth, kButtonHeight);
    button->setAutoRaise(true);
    button->setCheckable(command->toggle);
    button->setIcon(OwnIcons::themed(QLatin1String(command->themeIcon), QLatin1String(command->ownIcon)));
    // A table key is parsed from its portable text; otherwise the button takes the item command's
    // key, which may be empty.
    button->setShortcut(command->keys ? QKeySequence(QLatin1String(command->keys)) : itemCommandKey(button->objectName()));
    setHint(button, QLatin1String(command->hint));
}

void MainToolBar::setHint(QToolButton *button, const QString &hint)
{
    const QString keys = button->shortcut().toString(QKeySequence::NativeText);
    // Example: "Delete Selected" with shortcut Del gives "Delete Selected (Del)"; with no shortcut
    // the hint stands alone. NativeText writes the key the way the platform shows it.
    button->setToolTip(keys.isEmpty() ? hint : hint + QStringLiteral(" (") + keys + QLatin1Char(')'));
}

void MainToolBar::placeCommandButtons(QToolButton *deleteButton, QToolButton *editOpenButton, QToolButton *saveAsButton)
{
    // Each anchor's index is looked up at insert time, so earlier inserts cannot shift a later
    // button out of place: Delete lands just before Copy, Open/Edit just before Add Text Item, and
    // Save As just after Add Image Item.
    m_layout->insertWidget(m_layout->indexOf(m_copyButton), deleteButton);
    m_layout->insertWidget(m_layout->indexOf(m_addTextItemButton), editOpenButton);
    m_layout->insertWidget(m_layout->indexOf(m_addImageButton) + 1, saveAsButton);
    // Equipping by object name gives these controller-made buttons the same size, icon, shortcut
    // and hint as the band's own, as long as their names match table rows.
    for (QToolButton *button : {deleteButton, editOpenButton, saveAsButton})
        equip(button);
}

void MainToolBar::placeFilterBox(QWidget *filterBox)
{
    // The spacing is inserted at the switch's new index, so the gap falls between the filter box
    // and the Active switch.
    m_layout->insertWidget(m_layout->indexOf(m_activeCheck), filterBox);
    m_layout->insertSpacing(m_layout->indexOf(m_activeCheck), kGroupGap);
}

void MainToolBar::retranslate(const SharedState &state)
{
    // Only direct children are searched: the band's buttons and the inserted item buttons, which
    // the layout made children of the band. Tool buttons inside the filter box are not reached.
    for (QToolButton *button : findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        if (const Command *command = commandOf(button->objectName()))
            setHint(button, Translate(state, QLatin1String(command->hint)));
    // This dereferences state.settings, so the settings must be loaded before the call.
    const QString caption = Translate(state, QStringLiteral("Comments and questions:")) + QLatin1Char(' ') + SupportAddress(*state.settings);
    // The caption is HTML-escaped so a translation or address cannot break the rich text; the
    // link's target is always "support".
    m_commentsLink->setText(QStringLiteral("<a href=\"support\">") + caption.toHtmlEscaped() + QStringLiteral("</a>"));
}
