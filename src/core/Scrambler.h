#pragma once
#include <QByteArray>
#include <cstddef>
#include <cstdint>

// Keyed byte scrambler of the program's ".stm" data files. It hides the content from casual reading; it
// is not encryption. Both directions feed the plain byte back into the state, so they are exact inverses.
struct ScramblerKey
{
    uint16_t multiplier;
    uint16_t addend;
    uint16_t start;
};

// The one key shared by the settings, repository and layout files. Changing it makes every existing file
// unreadable, so it never changes.
ScramblerKey DataFileKey();

// Both return false and leave target untouched when the lengths differ.
bool ScrambleBytes(const uint8_t *source, size_t sourceLength, uint8_t *target, ScramblerKey key, size_t targetLength);
bool UnscrambleBytes(const uint8_t *source, size_t sourceLength, uint8_t *target, ScramblerKey key, size_t targetLength);

QByteArray Scrambled(const QByteArray &plain, ScramblerKey key = DataFileKey());
QByteArray Unscrambled(const QByteArray &scrambled, ScramblerKey key = DataFileKey());

// The same transformations done in the buffer itself, without a second buffer of the file's size. Each
// position is read before it is written, so the result equals the two-buffer form.
void ScrambleInPlace(QByteArray &bytes, ScramblerKey key = DataFileKey());
void UnscrambleInPlace(QByteArray &bytes, ScramblerKey key = DataFileKey());
