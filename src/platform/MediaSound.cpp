/*
 * Plays one sound file and waits for it. playToEnd checks the file and the default output device,
 * builds a player on the stack, and runs a local event loop until the player reports the end,
 * invalid media, an error or a stop, or until the kMaxWaitMs timer fires.
 */
#include "MediaSound.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

void MediaSound::playToEnd(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;

    QEventLoop loop;
    bool finished = false;
    // All the end conditions share this lambda. The finished flag lets the code after play() skip
    // exec() when the end was already signalled.
    const auto finish = [&loop, &finished] {
        finished = true;
        loop.quit();
    };
    QMediaPlayer player;
    QAudioOutput output(device);
    player.setAudioOutput(&output);
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop, [finish](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
            finish();
    });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop, finish);
    QObject::connect(&player, &QMediaPlayer::playbackStateChanged, &loop, [finish](QMediaPlayer::PlaybackState s) {
        if (s == QMediaPlayer::StoppedState)
            finish();
    });
    // A sound that never reports its end must not block the program for good.
    QTimer::singleShot(kMaxWaitMs, &loop, finish);

    player.setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    // A source the player rejects straight away returns here without playing. The player and
    // output are destroyed with the stack frame.
    if (player.error() != QMediaPlayer::NoError)
        return;
    player.play();
    // The end may already have been reported (a file the backend rejects at once).
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Stops playback when the timer, not the media, ended the wait.
    player.stop();
}
