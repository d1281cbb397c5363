#pragma once

// Whether the clipboard holds the program's own write (copy back), which the clipboard watcher does not
// store again. Only a CopyFromWithinGuard marks it; the watcher ends the mark when the pass that saw the
// write is done (or the content was secret), so that a stale mark never swallows the person's next copy.
class OwnClipboardWrite
{
public:
    bool pending() const { return m_pending; }
    void watcherPassDone() { m_pending = false; }

private:
    friend class CopyFromWithinGuard;
    bool m_pending = false;
};

// Set around the program's own clipboard write: create it just before the write and call written() right
// after the write succeeded.
//
// The watcher handles the resulting change in a queued pass, after this guard has ended: a write that took
// place therefore leaves the mark to the watcher. A write that did not happen (an error, or nothing to
// write) restores the mark as it was when the guard ends.
class CopyFromWithinGuard
{
public:
    explicit CopyFromWithinGuard(OwnClipboardWrite &mark) : m_mark(mark), m_previous(mark.m_pending)
    {
        m_mark.m_pending = true;
    }
    ~CopyFromWithinGuard()
    {
        if (!m_written)
            m_mark.m_pending = m_previous;
    }
    void written() { m_written = true; }

    CopyFromWithinGuard(const CopyFromWithinGuard &) = delete;
    CopyFromWithinGuard &operator=(const CopyFromWithinGuard &) = delete;

private:
    OwnClipboardWrite &m_mark;
    bool m_previous;
    bool m_written = false;
};
