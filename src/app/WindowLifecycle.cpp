#include "WindowLifecycle.h"

#include "core/SharedState.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"

WindowLifecycle::CloseAction WindowLifecycle::closeRequested(CloseSource source) const
{
    if (m_state.fCloseForUpdate || !m_state.settings)
        return CloseAction::Close;
    const SettingsStore &store = *m_state.settings;
    if (source == CloseSource::WindowManager && Read(store, Keys::MinimizeX))
        return CloseAction::Minimise;
    if (!Read(store, Keys::ConfirmExit))
        return CloseAction::Close;
    using Button = IPrompts::Button;
    const Button answer = m_state.prompts->ask(
        Translate(m_state, QStringLiteral("Are you sure you want to exit")) + QLatin1Char('?'), {Button::Yes, Button::No});
    return answer == Button::Yes ? CloseAction::Close : CloseAction::Stay;
}

void WindowLifecycle::sessionEnding()
{
    m_state.fCloseForUpdate = true;
}
