/*
 * A small tool window that asks for one date and time, starting at a proposed moment. ask builds
 * it, runs it modally and returns the edited value only on OK. Now and Today reset the edit from
 * the shared state's clock.
 */
#include "reminders/ReminderDialog.h"

#include "core/SharedState.h"
#include "core/settings/Translation.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>

namespace {
template <typename W>
W *named(W *widget, const char *name)
{
    // Sets the object name and returns the widget with its own type, so creating and naming fit on
    // one line.
    widget->setObjectName(QLatin1String(name));
    return widget;
}
}

ReminderDialog::ReminderDialog(const SharedState &state, const QDateTime &when, QWidget *parent)
    : QDialog(parent, Qt::Tool), m_now(state.now)
{
    setObjectName(QStringLiteral("reminderDialog"));
    const auto tr = [&state](const char *text) { return Translate(state, QString::fromLatin1(text)); };
    setWindowTitle(tr("Reminder"));

    m_whenLabel = named(new QLabel(tr("When:"), this), "m_whenLabel");
    m_whenEdit = named(new QDateTimeEdit(when, this), "m_whenEdit");
    m_whenEdit->setCalendarPopup(true);
    // The locale's short date plus a fixed 24-hour time with seconds, so the moment's seconds stay
    // visible and editable.
    m_whenEdit->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat) + QStringLiteral(" HH:mm:ss"));
    // The label's mnemonic moves focus to the edit.
    m_whenLabel->setBuddy(m_whenEdit);
    m_nowButton = named(new QPushButton(tr("Now"), this), "m_nowButton");
    m_todayButton = named(new QPushButton(tr("Today"), this), "m_todayButton");
    m_okButton = named(new QPushButton(tr("OK"), this), "m_okButton");
    m_cancelButton = named(new QPushButton(tr("Cancel"), this), "m_cancelButton");
    // Enter in the edit accepts the dialog.
    m_okButton->setDefault(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_whenLabel, 0, 0);
    grid->addWidget(m_whenEdit, 0, 1, 1, 2);
    grid->addWidget(m_nowButton, 1, 1);
    grid->addWidget(m_todayButton, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    grid->addLayout(buttons, 2, 0, 1, 3);

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_nowButton, &QPushButton::clicked, this, &ReminderDialog::setNow);
    connect(m_todayButton, &QPushButton::clicked, this, &ReminderDialog::setToday);

    // The dialog is sized first so rect() holds the final size when centring; with no primary
    // screen, it keeps its default position.
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

QDateTime ReminderDialog::when() const
{
    return m_whenEdit->dateTime();
}

void ReminderDialog::setNow()
{
    // Replaces both date and time.
    m_whenEdit->setDateTime(m_now());
}

// Today keeps the chosen time of day: only the date moves.
void ReminderDialog::setToday()
{
    m_whenEdit->setDate(m_now().date());
}

std::optional<QDateTime> ReminderDialog::ask(const SharedState &state, const QDateTime &proposed, QWidget *parent)
{
    ReminderDialog dialog(state, proposed, parent);
    // Any result but Accepted, including closing the window, gives no moment.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.when();
}
