#pragma once
#include <QDateTime>
#include <QHash>
#include <QSet>

// Clipboard owners that did not answer in time. A program that keeps taking the clipboard and never
// delivers would otherwise cost a time-out at every change; after kTimeoutsBeforeIgnoring time-outs in a
// row its contents are not asked for at all for kIgnoreSeconds. Owners are the opaque ids of
// ClipboardContent::owner.
class UnresponsiveOwners
{
public:
    static constexpr int kTimeoutsBeforeIgnoring = 2;
    static constexpr int kIgnoreSeconds = 120;

    // Counts a time-out of owner; true when it makes the owner ignored from now on.
    bool timedOut(quint64 owner, const QDateTime &now);
    // The owner answered: its count starts again.
    void answered(quint64 owner);
    // The owners ignored at now.
    QSet<quint64> ignored(const QDateTime &now);

private:
    QHash<quint64, int> m_timeouts;
    QHash<quint64, QDateTime> m_ignoredUntil;
};
