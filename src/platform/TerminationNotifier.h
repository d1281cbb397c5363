#pragma once
#include <QObject>

class QSocketNotifier;

// Turns the termination signal (SIGTERM, sent e.g. when the desktop session ends) into a Qt signal on the
// GUI thread. Only the first live instance receives it (later ones stay silent); the default handling
// comes back when that instance is destroyed.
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
