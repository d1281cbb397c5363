/*
 * Counts time-outs per owner and, once kTimeoutsBeforeIgnoring is reached, trades the count for a
 * deadline kIgnoreSeconds ahead; answered restarts the count.
 */
#include "UnresponsiveOwners.h"

bool UnresponsiveOwners::timedOut(quint64 owner, const QDateTime &now)
{
    if (owner == 0)
        return false; // an owner that cannot be told apart from others is never ignored
    if (++m_timeouts[owner] < kTimeoutsBeforeIgnoring)
        return false;
    m_timeouts.remove(owner);
    m_ignoredUntil.insert(owner, now.addSecs(kIgnoreSeconds));
    return true;
}

void UnresponsiveOwners::answered(quint64 owner)
{
    m_timeouts.remove(owner);
}

QSet<quint64> UnresponsiveOwners::ignored(const QDateTime &now)
{
    QSet<quint64> owners;
    for (auto it = m_ignoredUntil.begin(); it != m_ignoredUntil.end();) {
        // Expired deadlines are dropped here, so an owner whose deadline equals now is asked
        // again.
        if (it.value() <= now) {
            it = m_ignoredUntil.erase(it);
        } else {
            owners.insert(it.key());
            ++it;
        }
    }
    return owners;
}
