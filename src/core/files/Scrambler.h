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

// Scrambles n bytes at p in place, continuing from state (key.start at the beginning of a file), and
// returns the state after them. The state only ever depends on the bytes before it, so a writer that keeps
// the state at some offsets can later rescramble just from one of them to the end. marks are ascending
// offsets in [0, n]; statesAtMarks[i] receives the state before the byte at marks[i].
uint16_t ScrambleRangeInPlace(uint8_t *p, qsizetype n, uint16_t state, ScramblerKey key = DataFileKey(),
                              const qsizetype *marks = nullptr, size_t markCount = 0, uint16_t *statesAtMarks = nullptr);
// Unscrambles n bytes at p in place, continuing from state, and returns the state after them: a part of a
// file read alone, from the state kept for its start.
uint16_t UnscrambleRangeInPlace(uint8_t *p, qsizetype n, uint16_t state, ScramblerKey key = DataFileKey());
// The states ScrambleRangeInPlace would record at marks over the same plain bytes, without changing them:
// where a reader that unscrambled a whole file may later start unscrambling one part of it.
uint16_t ScramblerStatesAt(const uint8_t *plain, qsizetype n, uint16_t state, ScramblerKey key, const qsizetype *marks,
                           size_t markCount, uint16_t *statesAtMarks);
