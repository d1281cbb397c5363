/*
 * Decides what closing the main window does, from the close-for-update flag, the stored settings
 * and a question asked once, and saves the keep-running answer. sessionEnding sets the same flag
 * as an update, so a later close asks nothing.
 */
#include "WindowLifecycle.h"

#include "TrayController.h"

#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"

WindowLifecycle::WindowLifecycle(SharedState &state, std::function<bool()> trayAvailable)
    : m_state(state), m_trayAvailable(trayAvailable ? std::move(trayAvailable) : std::function<bool()>(&TrayController::available))
{
}

WindowLifecycle::CloseAction WindowLifecycle::closeRequested(CloseSource source) const
{
    // During an update or a session end, or with no settings loaded, the window closes at once
    // without any question.
    if (m_state.fCloseForUpdate || !m_state.settings)
        return CloseAction::Close;
    const SettingsStore &store = *m_state.settings;
    if (source == CloseSource::WindowManager) {
        // Closing the window used to end capture without a word; the first time, the person chooses.
        if (!store.hasKey(QLatin1String(Keys::MinimizeX.section), QLatin1String(Keys::MinimizeX.key)) && m_trayAvailable()) {
            // Asked only while MinimizeX was never stored and a notification area exists; No falls
            // through to the exit confirmation below.
            switch (askKeepRunning()) {
            case KeepRunning::Yes:
                return CloseAction::Minimise;
            case KeepRunning::Cancelled:
                return CloseAction::Stay;
            case KeepRunning::No:
                break;
            }
        } else if (Read(store, Keys::MinimizeX)) {
            return CloseAction::Minimise;
        }
    }
    // Reached by every other close source, after a No above, or with MinimizeX off.
    if (!Read(store, Keys::ConfirmExit))
        return CloseAction::Close;
    using Button = IPrompts::Button;
    const Button answer = m_state.prompts->ask(
        Translate(m_state, QStringLiteral("Are you sure you want to exit")) + QLatin1Char('?'), {Button::Yes, Button::No});
    return answer == Button::Yes ? CloseAction::Close : CloseAction::Stay;
}

WindowLifecycle::KeepRunning WindowLifecycle::askKeepRunning() const
{
    using Button = IPrompts::Button;
    const Button answer = m_state.prompts->ask(
        Translate(m_state, QStringLiteral("Keep Hoardly running in the notification area when its window is closed"))
            + QLatin1Char('?'),
        {Button::Yes, Button::No, Button::Cancel});
    // Cancel stores nothing, so the same question comes again at the next close.
    if (answer == Button::Cancel)
        return KeepRunning::Cancelled;
    const bool keep = answer == Button::Yes;
    // The answer is written to the store before saving, so it holds for this run even when the
    // save fails.
    Write(m_state.store(), Keys::MinimizeX, keep);
    try {
        SaveSettings(m_state.folders.settings, m_state.store());
    } catch (const IoError &e) {
        // The answer holds for this run all the same.
        m_state.prompts->showMessage(e.message());
    }
    return keep ? KeepRunning::Yes : KeepRunning::No;
}

void WindowLifecycle::sessionEnding()
{
    m_state.fCloseForUpdate = true;
}
