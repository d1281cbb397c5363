#pragma once
#include <QObject>

class QSocketNotifier;

// Turns the termination signal (SIGTERM, sent e.g. when the desktop session ends) into a Qt signal on the
// GUI thread. One instance at a time; the default handling comes back when it is destroyed.
class TerminationNotifier final : public QObject
{
    Q_OBJECT
public:
    explicit TerminationNotifier(QObject *parent = nullptr);
    ~TerminationNotifier() override;

signals:
    void terminationRequested();

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};
