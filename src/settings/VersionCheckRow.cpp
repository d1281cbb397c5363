/*
 * Builds a row holding a check button and a hidden status label, and runs the injected check when
 * the button is clicked. The connected callback is asked first. The check then gets a done
 * callback that re-enables the button, hides the label and emits updaterStarted when the updater
 * began.
 */
#include "VersionCheckRow.h"

#include "core/SharedState.h"
#include "core/settings/Translation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

VersionCheckRow::VersionCheckRow(SharedState &state, Check check, std::function<bool()> connected, QWidget *parent)
    : QWidget(parent), m_state(state), m_check(std::move(check)), m_connected(std::move(connected))
{
    setObjectName(QStringLiteral("m_versionCheckRow"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_checkVersionButton = new QPushButton(QStringLiteral("Check Version"), this);
    m_checkVersionButton->setObjectName(QStringLiteral("m_checkVersionButton"));
    m_waitLabel = new QLabel(QStringLiteral("Please wait..."), this);
    m_waitLabel->setObjectName(QStringLiteral("m_waitLabel"));
    m_waitLabel->hide();
    layout->addWidget(m_checkVersionButton);
    layout->addWidget(m_waitLabel);
    layout->addStretch();
    connect(m_checkVersionButton, &QPushButton::clicked, this, &VersionCheckRow::checkClicked);
}

void VersionCheckRow::checkClicked()
{
    // An empty connected function counts as connected. Only a function that returns false stops
    // here, and the button stays enabled so the user can try again.
    if (m_connected && !m_connected()) {
        m_waitLabel->setText(Translate(m_state, QStringLiteral("You are not connected to the internet")));
        m_waitLabel->show();
        return;
    }
    m_checkVersionButton->setEnabled(false);
    m_waitLabel->setText(Translate(m_state, QStringLiteral("Please wait...")));
    m_waitLabel->show();
    // The check may answer after this row is destroyed; the QPointer is null then and the callback
    // does nothing.
    QPointer<VersionCheckRow> self(this);
    m_check([self](bool started) {
        if (!self)
            return;
        self->m_checkVersionButton->setEnabled(true);
        self->m_waitLabel->hide();
        if (started)
            emit self->updaterStarted();
    });
}
