#include "core/files/Scrambler.h"

#include <algorithm>

namespace {
inline uint16_t nextState(uint16_t state, uint8_t plain, ScramblerKey key)
{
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
        const uint8_t plain = source[i] ^ static_cast<uint8_t>(state >> 8);
        target[i] = plain;
        state = nextState(state, plain, key);
    }
    return true;
}

QByteArray Scrambled(const QByteArray &plain, ScramblerKey key)
{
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

namespace {
// Scrambling knows every plain byte beforehand, and only the low byte L of the state feeds forward:
// L' = (m * (p + L) + a) mod 256, m and a being the low bytes of the multiplier and addend. That is linear
// in L: after k bytes of a segment, L = m^k * L_start + D_k, where D runs the same recurrence from 0. So
// the buffer is cut into segments; a first pass runs their D chains side by side, the true start state
// of each segment follows from the previous one, and a second pass scrambles all segments side by side.
// Independent chains keep the processor busy where one chain waits on every multiplication.
constexpr int kChains = 4;
constexpr qsizetype kMinParallelBytes = qsizetype(1) << 15;

// The marks still to be served, and where their states go.
struct Marks
{
    const qsizetype *at;
    size_t count;
    uint16_t *states;
    size_t next = 0; // the first mark not yet served
};

// Scrambles [begin, end) of p serially (or only follows the state, when Write is false); serves the
// marks that lie before end.
template <bool Write>
uint16_t scrambleSerial(uint8_t *p, qsizetype begin, qsizetype end, uint16_t state, ScramblerKey key, Marks &marks)
{
    for (;;) {
        const qsizetype stop = marks.next < marks.count && marks.at[marks.next] < end ? marks.at[marks.next] : end;
        for (qsizetype i = begin; i < stop; ++i) {
            const uint8_t plain = p[i];
            if constexpr (Write)
                p[i] = plain ^ static_cast<uint8_t>(state >> 8);
            state = nextState(state, plain, key);
        }
        if (stop == end)
            return state;
        marks.states[marks.next++] = state;
        begin = stop;
    }
}

template <bool Write>
uint16_t scrambleSegmented(uint8_t *p, qsizetype n, uint16_t start, ScramblerKey key, Marks &marks)
{
    const uint8_t m = static_cast<uint8_t>(key.multiplier), a = static_cast<uint8_t>(key.addend);
    uint8_t power[64]; // m^k; an odd m has m^64 = 1 modulo 256
    power[0] = 1;
    for (int k = 1; k < 64; ++k)
        power[k] = static_cast<uint8_t>(power[k - 1] * m);
    const qsizetype seg = (n / kChains) & ~qsizetype(63); // the last segment also takes the rest

    // D after all but the last byte of every segment that has a successor.
    uint8_t d[kChains] = {};
    for (qsizetype k = 0; k + 1 < seg; ++k) {
#pragma GCC unroll 4
        for (int j = 0; j < kChains - 1; ++j)
            d[j] = static_cast<uint8_t>(m * static_cast<uint8_t>(d[j] + p[j * seg + k]) + a);
    }
    uint16_t state[kChains];
    state[0] = start;
    for (int j = 0; j + 1 < kChains; ++j) {
        const qsizetype last = j * seg + seg - 1;
        const uint8_t lowAtLast = static_cast<uint8_t>(power[(seg - 1) & 63] * static_cast<uint8_t>(state[j]) + d[j]);
        state[j + 1] = nextState(static_cast<uint16_t>(lowAtLast), p[last], key);
    }

    // Each chain serves the marks of its own segment: the lockstep runs up to the nearest mark of any
    // chain, records what falls there, and goes on.
    size_t next[kChains];
    qsizetype nextK[kChains];
    auto findNext = [&](int j) {
        const qsizetype end = (j + 1) * seg;
        nextK[j] = next[j] < marks.count && marks.at[next[j]] < end ? marks.at[next[j]] - j * seg : seg;
    };
    for (int j = 0; j < kChains; ++j) {
        next[j] = size_t(std::lower_bound(marks.at + marks.next, marks.at + marks.count, j * seg) - marks.at);
        findNext(j);
    }
    for (qsizetype k = 0;;) {
        for (int j = 0; j < kChains; ++j) {
            while (nextK[j] == k && k < seg) {
                marks.states[next[j]++] = state[j];
                findNext(j);
            }
        }
        qsizetype stop = seg;
        for (int j = 0; j < kChains; ++j)
            stop = std::min(stop, nextK[j]);
        if (k == stop)
            break;
        for (; k < stop; ++k) {
#pragma GCC unroll 4
            for (int j = 0; j < kChains; ++j) {
                uint8_t &q = p[j * seg + k];
                const uint8_t plain = q;
                if constexpr (Write)
                    q = plain ^ static_cast<uint8_t>(state[j] >> 8);
                state[j] = nextState(state[j], plain, key);
            }
        }
    }
    marks.next = size_t(std::lower_bound(marks.at + marks.next, marks.at + marks.count, kChains * seg) - marks.at);
    return scrambleSerial<Write>(p, kChains * seg, n, state[kChains - 1], key, marks);
}
} // namespace

namespace {
template <bool Write>
uint16_t scrambleRange(uint8_t *p, qsizetype n, uint16_t state, ScramblerKey key, const qsizetype *marks, size_t markCount,
                       uint16_t *statesAtMarks)
{
    Marks todo{marks, markCount, statesAtMarks};
    if (n >= kMinParallelBytes && (key.multiplier & 1))
        state = scrambleSegmented<Write>(p, n, state, key, todo);
    else
        state = scrambleSerial<Write>(p, 0, n, state, key, todo);
    // Marks at the very end get the final state.
    while (todo.next < todo.count)
        todo.states[todo.next++] = state;
    return state;
}
} // namespace

uint16_t ScrambleRangeInPlace(uint8_t *p, qsizetype n, uint16_t state, ScramblerKey key, const qsizetype *marks,
                              size_t markCount, uint16_t *statesAtMarks)
{
    return scrambleRange<true>(p, n, state, key, marks, markCount, statesAtMarks);
}

uint16_t ScramblerStatesAt(const uint8_t *plain, qsizetype n, uint16_t state, ScramblerKey key, const qsizetype *marks,
                           size_t markCount, uint16_t *statesAtMarks)
{
    // Only read: the state follows the plain bytes alone.
    return scrambleRange<false>(const_cast<uint8_t *>(plain), n, state, key, marks, markCount, statesAtMarks);
}

void ScrambleInPlace(QByteArray &bytes, ScramblerKey key)
{
    ScrambleRangeInPlace(reinterpret_cast<uint8_t *>(bytes.data()), bytes.size(), key.start, key);
}

namespace {
uint16_t unscrambleSerial(uint8_t *p, qsizetype begin, qsizetype end, uint16_t state, ScramblerKey key)
{
    for (qsizetype i = begin; i < end; ++i) {
        const uint8_t plain = p[i] ^ static_cast<uint8_t>(state >> 8);
        p[i] = plain;
        state = nextState(state, plain, key);
    }
    return state;
}

// Bytes [begin, end) were unscrambled from a guessed start state; redoes them from the actual one until the
// two runs reach the same state (from there on they agree), and returns the actual state at end.
uint16_t correctFromActualStart(uint8_t *p, qsizetype begin, qsizetype end, uint16_t guessed, uint16_t actual,
                                uint16_t guessedAtEnd, ScramblerKey key)
{
    for (qsizetype i = begin; i < end; ++i) {
        if (guessed == actual)
            return guessedAtEnd;
        const uint8_t wrong = p[i];
        const uint8_t plain = wrong ^ static_cast<uint8_t>(guessed >> 8) ^ static_cast<uint8_t>(actual >> 8);
        p[i] = plain;
        guessed = nextState(guessed, wrong, key);
        actual = nextState(actual, plain, key);
    }
    return actual;
}

// Unscrambling needs the plain bytes before a position to know its state, so a segment's start state is
// known only once the segment before it is done. But the state remembers little of the past: two runs from
// different states over the same bytes soon reach the same state (after about a kilobyte of real data) and
// agree from there on. So every segment after the first is unscrambled from a guessed state, all segments
// side by side; then each is corrected from its actual start state until its run meets the guessed one.
// Data on which runs never meet is corrected to its end: still exact, only slower.
uint16_t unscrambleSegmented(uint8_t *p, qsizetype n, ScramblerKey key)
{
    const qsizetype seg = n / kChains; // the last segment also takes the rest
    uint16_t state[kChains];
    for (uint16_t &s : state)
        s = key.start; // the actual start of the first segment, a guess for the others
    for (qsizetype k = 0; k < seg; ++k) {
#pragma GCC unroll 4
        for (int j = 0; j < kChains; ++j) {
            uint8_t &q = p[j * seg + k];
            const uint8_t plain = q ^ static_cast<uint8_t>(state[j] >> 8);
            q = plain;
            state[j] = nextState(state[j], plain, key);
        }
    }
    state[kChains - 1] = unscrambleSerial(p, kChains * seg, n, state[kChains - 1], key);
    uint16_t actual = state[0];
    for (int j = 1; j < kChains; ++j) {
        const qsizetype end = j + 1 < kChains ? (j + 1) * seg : n;
        actual = correctFromActualStart(p, j * seg, end, key.start, actual, state[j], key);
    }
    return actual;
}
} // namespace

void UnscrambleInPlace(QByteArray &bytes, ScramblerKey key)
{
    UnscrambleRangeInPlace(reinterpret_cast<uint8_t *>(bytes.data()), bytes.size(), key.start, key);
}

uint16_t UnscrambleRangeInPlace(uint8_t *p, qsizetype n, uint16_t state, ScramblerKey key)
{
    key.start = state;
    if (n >= kMinParallelBytes)
        return unscrambleSegmented(p, n, key);
    return unscrambleSerial(p, 0, n, key.start, key);
}
