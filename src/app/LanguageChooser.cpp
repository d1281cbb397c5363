/*
 * A status-bar combo box that rebuilds its entries from the settings folder each time it is shown
 * or opened. Refills run with signals blocked, so rebuilding never counts as a choice. A text the
 * user activates goes to LanguageChoice, and only an applied language emits languageApplied, which
 * AddLanguageChooser connects to the callback it is given.
 */
#include "LanguageChooser.h"

#include "core/SharedState.h"
#include "core/settings/SettingsKeys.h"
#include "settings/LanguageChoice.h"

#include <QSignalBlocker>
#include <QStatusBar>

LanguageChooser::LanguageChooser(SharedState &state, QWidget *parent) : QComboBox(parent), m_state(state)
{
    setObjectName(QStringLiteral("m_languageChooser"));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    fill();
    connect(this, &QComboBox::textActivated, this, &LanguageChooser::choose);
}

void LanguageChooser::fill()
{
    // The blocker keeps clear() and setCurrentIndex from emitting the box's change signals while
    // it is refilled.
    const QSignalBlocker quiet(this);
    clear();
    // Without settings the box stays empty, and choose ignores anything activated.
    if (!m_state.settings)
        return;
    const QStringList entries = LanguageChoice::Entries(m_state.folders.settings);
    addItems(entries);
    setCurrentIndex(LanguageChoice::ChosenIndex(entries, Read(m_state.store(), Keys::Language)));
}

void LanguageChooser::showPopup()
{
    fill();
    QComboBox::showPopup();
}

void LanguageChooser::showEvent(QShowEvent *event)
{
    // The settings are loaded after the window was made; the window shows the chooser once they are.
    fill();
    QComboBox::showEvent(event);
}

void LanguageChooser::choose(const QString &text)
{
    if (!m_state.settings)
        return;
    switch (LanguageChoice::Choose(m_state, text)) {
    case LanguageChoice::Outcome::Applied:
        emit languageApplied();
        break;
    case LanguageChoice::Outcome::FileMissing:
        // The chosen file was not there, so refilling drops the stale entry and shows the language
        // in force again.
        fill();
        break;
    case LanguageChoice::Outcome::Nothing:
    // Neither outcome emits anything; the windows keep their current texts.
    case LanguageChoice::Outcome::Restart:
        break;
    }
}

LanguageChooser *AddLanguageChooser(QStatusBar *statusBar, SharedState &state, std::function<void()> applyLanguage)
{
    auto *chooser = new LanguageChooser(state, statusBar);
    statusBar->addPermanentWidget(chooser);
    QObject::connect(chooser, &LanguageChooser::languageApplied, statusBar, std::move(applyLanguage));
    return chooser;
}
