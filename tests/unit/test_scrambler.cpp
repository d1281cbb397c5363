#include "core/files/Scrambler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

TEST(Scrambler, RoundTripsEveryByteValueAndLongZeroRuns)
{
    QByteArray plain;
    for (int i = 0; i < 256; ++i)
        plain.append(char(i));
    plain.append(QByteArray(5000, '\0'));
    std::mt19937 rng(7);
    for (int i = 0; i < 5000; ++i)
        plain.append(char(rng() & 0xFF));
    const QByteArray scrambled = Scrambled(plain);
    ASSERT_EQ(scrambled.size(), plain.size());
    EXPECT_NE(scrambled, plain);
    EXPECT_EQ(Unscrambled(scrambled), plain);
}

TEST(Scrambler, EmptySourceGivesEmptyTarget)
{
    uint8_t target = 0xAA;
    EXPECT_TRUE(ScrambleBytes(nullptr, 0, &target, DataFileKey(), 0));
    EXPECT_EQ(target, 0xAA);
}

TEST(Scrambler, FirstByteIsPlainXorHighByteOfStart)
{
    const QByteArray scrambled = Scrambled(QByteArray("A"));
    EXPECT_EQ(uint8_t(scrambled[0]), uint8_t('A' ^ (DataFileKey().start >> 8)));
}

TEST(Scrambler, ChangingOneByteNeverChangesEarlierBytes)
{
    QByteArray a(64, 'x');
    QByteArray b = a;
    b[20] = 'y';
    const QByteArray sa = Scrambled(a), sb = Scrambled(b);
    EXPECT_EQ(sa.left(20), sb.left(20));
    EXPECT_NE(sa[20], sb[20]);
    EXPECT_NE(sa.mid(21), sb.mid(21));
}

TEST(Scrambler, LengthMismatchReturnsFalseAndLeavesTarget)
{
    const uint8_t source[3] = {1, 2, 3};
    uint8_t target[4] = {9, 9, 9, 9};
    EXPECT_FALSE(ScrambleBytes(source, 3, target, DataFileKey(), 4));
    EXPECT_FALSE(UnscrambleBytes(source, 3, target, DataFileKey(), 2));
    for (uint8_t t : target)
        EXPECT_EQ(t, 9);
}

TEST(Scrambler, InPlaceFormsEqualTheTwoBufferForms)
{
    std::mt19937 rng(11);
    const ScramblerKey keys[] = {DataFileKey(), {3, 7, 0xFFFF}, {256, 1, 0}, {0x1235, 0xFFFF, 0x0100}};
    for (const ScramblerKey key : keys) {
        // Sizes around the point where long buffers are cut into segments, and odd remainders.
        for (qsizetype size : {0, 1, 63, 4096, 32767, 32768, 32769, 40000, 100003, 1 << 20}) {
            QByteArray plain(size, Qt::Uninitialized);
            for (char &c : plain)
                c = char(rng() & (size % 2 ? 0xFF : 0x03)); // also long runs of few values
            QByteArray inPlace = plain;
            ScrambleInPlace(inPlace, key);
            ASSERT_EQ(inPlace, Scrambled(plain, key)) << size << " key " << key.multiplier;
            UnscrambleInPlace(inPlace, key);
            ASSERT_EQ(inPlace, plain) << size;
        }
    }
}

// Long buffers are unscrambled in segments from guessed states and corrected where the runs differ; the
// result must be exact on data where runs meet late or never (one repeated byte), with every kind of key.
TEST(Scrambler, UnscramblingInSegmentsIsExactWhereRunsNeverMeet)
{
    const ScramblerKey keys[] = {DataFileKey(), {3, 7, 0xFFFF}, {256, 1, 0}, {2, 0, 0x8000}};
    for (const ScramblerKey key : keys) {
        for (const char fill : {'\0', '\xFF', 'x'}) {
            for (qsizetype size : {32768, 65539, 1 << 20}) {
                const QByteArray plain(size, fill);
                QByteArray bytes = Scrambled(plain, key);
                UnscrambleInPlace(bytes, key);
                ASSERT_EQ(bytes, plain) << size << " fill " << int(fill) << " key " << key.multiplier;
            }
        }
    }
}

// A writer keeps the states at some offsets and later rescrambles only from one of them to the end: the
// states must be the serial ones, and scrambling in pieces must give the bytes of scrambling at once.
TEST(Scrambler, RangesContinueFromKeptStatesAtMarks)
{
    std::mt19937 rng(5);
    const ScramblerKey keys[] = {DataFileKey(), {0x1235, 0xFFFF, 0x0100}, {256, 1, 0}};
    for (const ScramblerKey key : keys) {
        for (qsizetype size : {0, 1, 300, 32768, 40000, 100003, 1 << 20}) {
            QByteArray plain(size, Qt::Uninitialized);
            for (char &c : plain)
                c = char(rng() & 0xFF);
            // Marks at record-like steps, some repeated, some at segment borders, and at both ends.
            std::vector<qsizetype> marks = {0};
            for (qsizetype at = 0; at < size;) {
                at = std::min(size, at + qsizetype(rng() % 700));
                marks.push_back(at);
            }
            for (qsizetype quarter = 1; quarter < 4; ++quarter)
                marks.push_back((size / 4 & ~qsizetype(63)) * quarter);
            marks.push_back(size);
            std::sort(marks.begin(), marks.end());

            std::vector<uint16_t> expected;
            uint16_t state = key.start;
            size_t next = 0;
            for (qsizetype i = 0; i <= size; ++i) {
                while (next < marks.size() && marks[next] == i) {
                    expected.push_back(state);
                    ++next;
                }
                if (i < size)
                    state = static_cast<uint16_t>(static_cast<uint8_t>(uint8_t(plain[i]) + (state & 0xFF)) * key.multiplier + key.addend);
            }

            QByteArray whole = plain;
            std::vector<uint16_t> states(marks.size(), 0xDEAD);
            const uint16_t end = ScrambleRangeInPlace(reinterpret_cast<uint8_t *>(whole.data()), size, key.start, key,
                                                      marks.data(), marks.size(), states.data());
            ASSERT_EQ(whole, Scrambled(plain, key)) << size;
            ASSERT_EQ(states, expected) << size << " key " << key.multiplier;
            EXPECT_EQ(end, expected.back());

            // Rescrambling from a kept state in the middle changes nothing.
            const size_t from = marks.size() / 2;
            QByteArray again = whole.left(marks[from]) + plain.mid(marks[from]);
            ScrambleRangeInPlace(reinterpret_cast<uint8_t *>(again.data()) + marks[from], size - marks[from], states[from], key);
            ASSERT_EQ(again, whole) << size;
        }
    }
}
