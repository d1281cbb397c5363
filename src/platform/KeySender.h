#pragma once
#include <memory>

// Synthesised key strokes, delivered to whatever window has the keyboard focus.
class IKeySender
{
public:
    virtual ~IKeySender() = default;
    // Ctrl down, V down, V up, Ctrl up. False when the display cannot synthesise keys.
    virtual bool sendPaste() = 0;
};

// The implementation for the running display; null when the platform has none (e.g. offscreen).
std::unique_ptr<IKeySender> CreateKeySender();
