#pragma once
#include <QString>

// Plays notification sounds.
class ISound
{
public:
    virtual ~ISound() = default;
    // Plays the file to its end and returns then (the caller waits). A missing file, an unreadable one or
    // a machine without audio output plays nothing and reports nothing.
    virtual void playToEnd(const QString &path) = 0;
};
