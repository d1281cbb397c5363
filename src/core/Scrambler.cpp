/*
 * Scrambles bytes by XOR with the high byte of a 16-bit state. After each byte, that byte's plain
 * value updates the state, so scrambling and unscrambling follow the same sequence of states. The
 * QByteArray wrappers make an output of equal size, so the length check in the byte functions
 * always passes there.
 */
#include "Scrambler.h"

namespace {
inline uint16_t nextState(uint16_t state, uint8_t plain, ScramblerKey key)
{
    // The plain byte plus the state's low byte wraps at 8 bits, for example 0xF0 + 0x34 = 0x124,
    // which becomes 0x24. The product then wraps at 16 bits.
    const uint8_t sum = static_cast<uint8_t>(plain + (state & 0xFF));
    return static_cast<uint16_t>(sum * key.multiplier + key.addend);
}
}

ScramblerKey DataFileKey()
{
    return ScramblerKey{40503, 13849, 0x7E31};
}

bool ScrambleBytes(const uint8_t *source, size_t sourceLength, uint8_t *target, ScramblerKey key, size_t targetLength)
{
    if (sourceLength != targetLength)
        return false;
    uint16_t state = key.start;
    for (size_t i = 0; i < sourceLength; ++i) {
        const uint8_t plain = source[i];
        target[i] = plain ^ static_cast<uint8_t>(state >> 8);
        state = nextState(state, plain, key);
    }
    return true;
}

bool UnscrambleBytes(const uint8_t *source, size_t sourceLength, uint8_t *target, ScramblerKey key, size_t targetLength)
{
    if (sourceLength != targetLength)
        return false;
    uint16_t state = key.start;
    for (size_t i = 0; i < sourceLength; ++i) {
        // The plain byte is recovered first, because the next state depends on it and not on the
        // scrambled byte.
        const uint8_t plain = source[i] ^ static_cast<uint8_t>(state >> 8);
        target[i] = plain;
        state = nextState(state, plain, key);
    }
    return true;
}

QByteArray Scrambled(const QByteArray &plain, ScramblerKey key)
{
    // The buffer is left uninitialized because every position is written in the loop.
    QByteArray out(plain.size(), Qt::Uninitialized);
    ScrambleBytes(reinterpret_cast<const uint8_t *>(plain.constData()), size_t(plain.size()),
                  reinterpret_cast<uint8_t *>(out.data()), key, size_t(out.size()));
    return out;
}

QByteArray Unscrambled(const QByteArray &scrambled, ScramblerKey key)
{
    QByteArray out(scrambled.size(), Qt::Uninitialized);
    UnscrambleBytes(reinterpret_cast<const uint8_t *>(scrambled.constData()), size_t(scrambled.size()),
                    reinterpret_cast<uint8_t *>(out.data()), key, size_t(out.size()));
    return out;
}
