/*
 * Plays sounds through MediaSound and checks that each call returns within 15 seconds for a
 * missing file, a file that is not audio, a short valid WAV and a directory. silentWav builds the
 * valid file byte by byte.
 */
#include "platform/MediaSound.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// A valid PCM WAV file of the given length of silence (8 kHz, 8 bit, mono).
QByteArray silentWav(int milliseconds)
{
    // At 8000 one-byte samples a second there are 8 per millisecond, so 200 ms gives 1600 bytes.
    const quint32 samples = quint32(8 * milliseconds);
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char *>(&v), 4); };
    const auto u16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char *>(&v), 2); };
    wav += "RIFF";
    // The RIFF size counts what follows it: "WAVE", the 24-byte fmt chunk, the 8-byte data header
    // and the samples, hence 36 plus the sample count.
    u32(36 + samples);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    wav += "data";
    u32(samples);
    // 0x80 is the midpoint of unsigned 8-bit PCM, so every sample is silence.
    wav += QByteArray(int(samples), char(0x80));
    return wav;
}
}

// Whatever the machine offers (an audio device or none), playing returns, and soon.
TEST(MediaSound, ReturnsForMissingBrokenAndShortSounds)
{
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("broken.wav"));
    const QString shortSound = dir.filePath(QStringLiteral("short.wav"));
    for (const auto &[path, bytes] : {std::pair{broken, QByteArray("not a sound at all")},
                                      std::pair{shortSound, silentWav(200)}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    MediaSound sound;
    for (const QString &path : {dir.filePath(QStringLiteral("missing.wav")), broken, shortSound, dir.path()}) {
        QElapsedTimer timer;
        timer.start();
        sound.playToEnd(path);
        EXPECT_LT(timer.elapsed(), 15000) << path.toStdString();
    }
}
