#pragma once
#include "sharing/mail/MailSendJob.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class IMailSender;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
struct SharedState;

// The small mail composer the preview shows for an e-mail address: "From:" (from the settings, read
// only), "To:", "Subject:", "Attach:" (one file, chosen with the ellipsis button), "Message:" and "Send".
// Without the e-mail settings (or TLS) "Send" is disabled and the link "Email settings are missing" opens
// the settings on their e-mail page. Sending runs on a worker thread; the job belongs to jobOwner, so the
// result is reported even when the preview has moved on and this composer is gone.
class EmailComposer final : public QWidget
{
    Q_OBJECT
public:
    EmailComposer(SharedState &state, const QString &address, bool enabled, std::shared_ptr<IMailSender> sender,
                  QObject *jobOwner, QWidget *parent = nullptr);
    ~EmailComposer() override;

    // Shows the sender from the settings; Send is possible exactly when enabled and TLS is available.
    void UpdateSendState(bool enabled);
    bool sendEnabled() const { return m_enabled; }
    bool sending() const { return m_job != nullptr; }

    // What the ellipsis button asks for; the file dialog by default (tests script it). Empty: cancelled.
    std::function<QString()> chooseAttachment;
    // Opens the settings dialog on its e-mail page and returns when it is closed.
    std::function<void()> openEmailSettings;

    void sendClicked();
    void browseAttachment();
    void settingsLinkClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sendFinished(const SendResult &result);
    void followState();

    SharedState &m_state;
    std::shared_ptr<IMailSender> m_sender;
    QPointer<QObject> m_jobOwner;
    QPointer<MailSendJob> m_job;
    bool m_enabled = false;

    QLineEdit *m_fromEdit = nullptr;
    QLineEdit *m_toEdit = nullptr;
    QLineEdit *m_subjectEdit = nullptr;
    QLineEdit *m_attachmentEdit = nullptr;
    QToolButton *m_attachmentButton = nullptr;
    QPlainTextEdit *m_messageEdit = nullptr;
    QPushButton *m_sendButton = nullptr;
    QLabel *m_noEmailLabel = nullptr;
};
