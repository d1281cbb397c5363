#pragma once
#include <QDateTime>

#include <functional>

// The clocks the reminders run on. Tests set both; the program uses the system's.
struct ReminderClock
{
    // Local wall-clock time: reminder moments are compared with it.
    std::function<QDateTime()> now;
    // Milliseconds of a clock that never jumps and stands still while the machine sleeps (the timers'
    // clock). A gap between the two clocks' progress means the wall clock was set or the machine slept.
    std::function<qint64()> monotonicMs;

    static ReminderClock system();
};
