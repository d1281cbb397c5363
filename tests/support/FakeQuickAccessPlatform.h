#pragma once
#include "platform/ForegroundWindow.h"
#include "platform/GlobalHotKey.h"
#include "platform/KeySender.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// The desktop side of quick access as a script: a hot key that is granted or refused, a window in front,
// and a log of what was done to them in order ("grab", "release", "restore <id>", "paste").
struct QuickAccessLog
{
    QStringList events;
};

class FakeGlobalHotKey final : public IGlobalHotKey
{
public:
    explicit FakeGlobalHotKey(QuickAccessLog &log) : m_log(log) {}
    bool refuse = false; // another program holds every combination
    bool held = false;
    int key = 0;
    Qt::KeyboardModifiers modifiers;

    bool registerHotKey(int k, Qt::KeyboardModifiers m) override
    {
        unregisterHotKey();
        m_log.events << QStringLiteral("grab");
        if (refuse)
            return false;
        held = true;
        key = k;
        modifiers = m;
        return true;
    }
    void unregisterHotKey() override
    {
        if (held)
            m_log.events << QStringLiteral("release");
        held = false;
    }
    void press() { emit activated(); }

private:
    QuickAccessLog &m_log;
};

class FakeKeySender final : public IKeySender
{
public:
    explicit FakeKeySender(QuickAccessLog &log) : m_log(log) {}
    bool works = true;
    bool sendPaste() override
    {
        if (works)
            m_log.events << QStringLiteral("paste");
        return works;
    }

private:
    QuickAccessLog &m_log;
};

class FakeForegroundWindow final : public IForegroundWindow
{
public:
    explicit FakeForegroundWindow(QuickAccessLog &log) : m_log(log) {}
    quintptr window = 0x400001; // the window in front now
    quintptr current() override { return window; }
    bool restore(quintptr w) override
    {
        m_log.events << QStringLiteral("restore %1").arg(w);
        window = w;
        return w != 0;
    }

private:
    QuickAccessLog &m_log;
};
