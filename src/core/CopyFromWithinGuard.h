#pragma once
#include "core/SharedState.h"

// Marks a clipboard write as the program's own (CopyFromWithin), so that the clipboard watcher does not
// store it again. Set it just before the write and call written() right after the write succeeded.
//
// The watcher handles the resulting change in a queued pass, after this guard has ended: a write that took
// place therefore leaves the mark to the watcher, which clears it when that pass is done. A write that did
// not happen (an error, or nothing to write) restores the mark as it was when the guard ends, so that a
// stale mark never swallows the user's next copy.
class CopyFromWithinGuard
{
public:
    explicit CopyFromWithinGuard(SharedState &state) : m_state(state), m_previous(state.CopyFromWithin)
    {
        m_state.CopyFromWithin = true;
    }
    ~CopyFromWithinGuard()
    {
        if (!m_written)
            m_state.CopyFromWithin = m_previous;
    }
    void written() { m_written = true; }

    CopyFromWithinGuard(const CopyFromWithinGuard &) = delete;
    CopyFromWithinGuard &operator=(const CopyFromWithinGuard &) = delete;

private:
    SharedState &m_state;
    bool m_previous;
    bool m_written = false;
};
