/*
 * Shows a small mail form and sends what it holds through a MailSendJob. The constructor builds
 * the widgets in a grid and wires Send, the ellipsis button and the settings link. UpdateSendState
 * and followState keep the button and the link in step with m_enabled and with the running job in
 * m_job. sendClicked hands the fields to PrepareMail and starts a job. Two connections on the
 * job's finished signal then report the outcome and clear m_job.
 */
#include "EmailComposer.h"

#include "sharing/mail/MailSendJob.h"
#include "sharing/mail/SendMail.h"

#include "core/SharedState.h"
#include "core/settings/Translation.h"

#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {
// Gives the widget an object name, so findChild can look it up, and hands the widget back so it
// can be assigned in one line.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
}

EmailComposer::EmailComposer(SharedState &state, const QString &address, bool enabled,
                             std::shared_ptr<IMailSender> sender, QObject *jobOwner, QWidget *parent)
    : QWidget(parent), m_state(state), m_sender(std::move(sender)), m_jobOwner(jobOwner)
{
    // The default chooser is a file dialog titled with the translated "Attach:" without its colon;
    // a cancelled dialog returns an empty string, which browseAttachment ignores.
    chooseAttachment = [this] {
        return QFileDialog::getOpenFileName(this, Translate(m_state, QStringLiteral("Attach:")).remove(QLatin1Char(':')));
    };
    auto label = [this](const char *text) { return new QLabel(Translate(m_state, QString::fromUtf8(text)), this); };

    m_fromEdit = named(new QLineEdit(this), "m_fromEdit");
    m_fromEdit->setReadOnly(true);
    m_toEdit = named(new QLineEdit(address, this), "m_toEdit");
    m_subjectEdit = named(new QLineEdit(this), "m_subjectEdit");
    m_attachmentEdit = named(new QLineEdit(this), "m_attachmentEdit");
    m_attachmentEdit->setReadOnly(true);
    // The filter sees the mouse events of the read-only box, so a click there opens the chooser
    // too (see eventFilter).
    m_attachmentEdit->installEventFilter(this);
    m_attachmentButton = named(new QToolButton(this), "m_attachmentButton");
    m_attachmentButton->setText(QStringLiteral("..."));
    m_messageEdit = named(new QPlainTextEdit(this), "m_messageEdit");
    m_messageEdit->setTabChangesFocus(true);
    m_sendButton = named(new QPushButton(Translate(m_state, QStringLiteral("Send")), this), "m_sendButton");
    m_sendButton->setAutoDefault(false);
    m_noEmailLabel = named(new QLabel(this), "m_noEmailLabel");
    m_noEmailLabel->setTextFormat(Qt::RichText);
    // Only linkActivated matters, not the href: it goes to settingsLinkClicked whatever the link
    // says. The translated text is HTML-escaped because the label renders rich text.
    m_noEmailLabel->setText(QStringLiteral("<a href=\"settings\">%1</a>")
                                .arg(Translate(m_state, QStringLiteral("Email settings are missing")).toHtmlEscaped()));
    m_noEmailLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_noEmailLabel->hide();

    auto *grid = new QGridLayout(this);
    grid->addWidget(label("From:"), 0, 0);
    grid->addWidget(m_fromEdit, 0, 1, 1, 2);
    grid->addWidget(label("To:"), 1, 0);
    grid->addWidget(m_toEdit, 1, 1, 1, 2);
    grid->addWidget(label("Subject:"), 2, 0);
    grid->addWidget(m_subjectEdit, 2, 1, 1, 2);
    grid->addWidget(label("Attach:"), 3, 0);
    grid->addWidget(m_attachmentEdit, 3, 1);
    grid->addWidget(m_attachmentButton, 3, 2);
    grid->addWidget(label("Message:"), 4, 0, Qt::AlignTop);
    grid->addWidget(m_messageEdit, 4, 1, 1, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_noEmailLabel);
    bottom->addStretch(1);
    bottom->addWidget(m_sendButton);
    grid->addLayout(bottom, 5, 0, 1, 3);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);

    // The composer appears while the user walks the item list: it does not take the focus, but the subject
    // is where it goes first when the user comes in.
    setFocusProxy(m_subjectEdit);
    setTabOrder(m_toEdit, m_subjectEdit);
    setTabOrder(m_subjectEdit, m_attachmentButton);
    setTabOrder(m_attachmentButton, m_messageEdit);
    setTabOrder(m_messageEdit, m_sendButton);

    connect(m_sendButton, &QPushButton::clicked, this, &EmailComposer::sendClicked);
    connect(m_attachmentButton, &QToolButton::clicked, this, &EmailComposer::browseAttachment);
    connect(m_noEmailLabel, &QLabel::linkActivated, this, &EmailComposer::settingsLinkClicked);
    UpdateSendState(enabled);
}

EmailComposer::~EmailComposer() = default;

void EmailComposer::UpdateSendState(bool enabled)
{
    m_fromEdit->setText(ComposerFromText(m_state));
    // TLS is required on top of the caller's flag: with enabled true but no TLS, Send stays
    // disabled and the settings link is shown.
    m_enabled = enabled && SslAvailable();
    followState();
}

void EmailComposer::followState()
{
    // A running job disables Send even when everything is set up; the link depends on m_enabled
    // alone.
    m_sendButton->setEnabled(m_enabled && !m_job);
    m_noEmailLabel->setVisible(!m_enabled);
}

void EmailComposer::browseAttachment()
{
    // When no chooser is set, this counts as a cancel; an empty path keeps the attachment chosen
    // before.
    const QString path = chooseAttachment ? chooseAttachment() : QString();
    if (!path.isEmpty())
        m_attachmentEdit->setText(path);
}

void EmailComposer::settingsLinkClicked()
{
    // The settings dialog may rebuild the preview, which frees this composer.
    QPointer<EmailComposer> self(this);
    if (openEmailSettings)
        openEmailSettings();
    if (self)
        UpdateSendState(EmailSettingsPresent(m_state));
}

void EmailComposer::sendClicked()
{
    // sendClicked is public, so it can be called while the button is disabled; this guard stops a
    // second send or a send without settings.
    if (m_job || !m_enabled)
        return;
    ComposerFields fields{m_toEdit->text(), m_subjectEdit->text(), m_messageEdit->toPlainText(), m_attachmentEdit->text()};
    std::optional<PreparedMail> prepared = PrepareMail(m_state, fields);
    // PrepareMail may rewrite to (";" becomes ","). The new text is written back even when
    // preparing fails, but only when it changed.
    if (fields.to != m_toEdit->text())
        m_toEdit->setText(fields.to);
    if (!prepared)
        return;
    // When jobOwner is set and still alive, it owns the job, so the job outlives this composer;
    // otherwise the job is deleted with the composer.
    auto *job = new MailSendJob(m_sender, std::move(prepared->server), std::move(prepared->mail),
                                m_jobOwner ? m_jobOwner.data() : this);
    m_job = job;
    // The report captures state and job rather than this and uses the job as its context, so it
    // still runs after the composer is gone; the job then frees itself.
    SharedState *state = &m_state;
    connect(job, &MailSendJob::finished, job, [state, job](const SendResult &result) {
        job->deleteLater();
        ReportSendResult(*state, result);
    });
    // This is connected after the report, so it runs second; with this as context, Qt drops it
    // when the composer is deleted.
    connect(job, &MailSendJob::finished, this, &EmailComposer::sendFinished);
    m_state.prompts->setStatusText(SendingText(m_state));
    followState();
    job->start();
}

void EmailComposer::sendFinished(const SendResult &)
{
    m_job = nullptr;
    followState();
}

bool EmailComposer::eventFilter(QObject *watched, QEvent *event)
{
    // A click into the attachment box chooses a file, as its button does.
    if (watched == m_attachmentEdit && event->type() == QEvent::MouseButtonRelease)
        browseAttachment();
    return QWidget::eventFilter(watched, event);
}
