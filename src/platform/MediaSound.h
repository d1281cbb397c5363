#pragma once
#include "Sound.h"

// Plays through QtMultimedia, waiting in a local event loop that ignores user input, at most kMaxWaitMs.
class MediaSound final : public ISound
{
public:
    static constexpr int kMaxWaitMs = 60000;
    void playToEnd(const QString &path) override;
};
