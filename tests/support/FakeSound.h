#pragma once
#include "platform/Sound.h"

#include <QStringList>

#include <functional>

// Records what would have been played; onPlay runs while "playing" (as if events ran meanwhile).
class FakeSound final : public ISound
{
public:
    QStringList played;
    std::function<void()> onPlay;

    void playToEnd(const QString &path) override
    {
        played << path;
        if (onPlay)
            onPlay();
    }
};
