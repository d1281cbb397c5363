#pragma once
#include <QApplication>
#include <QString>

#include <functional>

// An error that escaped an event handler: the exception's class, its text as thrown, where it was
// delivered (the receiver's class and the event type) and the stack at the catch.
struct EscapedError
{
    QString type;
    QString text;
    QString where;
    QString trace;
};

// The application object that catches, at one place, every exception an event handler lets escape: the
// event counts as not handled, the program goes on with its loop, and the error goes to the handler set
// here (on the GUI thread). Constructing it also installs the fatal-signal handler.
class ReportingApplication final : public QApplication
{
    Q_OBJECT
public:
    ReportingApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Until set (or after reset with nullptr) escaped errors only go to the log.
    void setErrorHandler(std::function<void(const EscapedError &)> handler) { m_handler = std::move(handler); }

private:
    void report(EscapedError error);

    std::function<void(const EscapedError &)> m_handler;
};
