/*
 * Wraps a QMediaPlayer in a widget: the player sends its picture to a video widget and its sound
 * to an audio output. Its duration, position, playback-state and error signals drive the position
 * slider, the play button's icon and the error label. User input flows back the other way: the
 * button toggles play and pause, dragging the position handle seeks, and the volume slider sets
 * the output level. setFile only sets a source, so playback starts from the button.
 */
#include "MediaPlayerView.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

MediaPlayerView::MediaPlayerView(QWidget *parent) : QWidget(parent)
{
    m_player = new QMediaPlayer(this);
    m_audio = new QAudioOutput(this);
    m_player->setAudioOutput(m_audio);
    m_video = new QVideoWidget(this);
    m_player->setVideoOutput(m_video);

    m_playButton = new QToolButton(this);
    m_playButton->setObjectName(QStringLiteral("m_playButton"));
    m_positionSlider = new QSlider(Qt::Horizontal, this);
    m_positionSlider->setObjectName(QStringLiteral("m_positionSlider"));
    m_volumeSlider = new QSlider(Qt::Horizontal, this);
    m_volumeSlider->setObjectName(QStringLiteral("m_volumeSlider"));
    m_volumeSlider->setRange(0, 100);
    m_volumeSlider->setValue(80);
    m_volumeSlider->setMaximumWidth(100);
    m_volumeSlider->setToolTip(QStringLiteral("Volume"));
    // The valueChanged connection that maps 0–100 onto 0.0–1.0 is made further down, so
    // setValue(80) above reaches no one and the output's level is set here to match.
    m_audio->setVolume(0.8f);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("m_errorLabel"));
    m_errorLabel->setWordWrap(true);
    // Stays hidden until errorOccurred brings a non-empty text; setFile hides it again for the
    // next file.
    m_errorLabel->hide();

    auto *controls = new QHBoxLayout;
    controls->addWidget(m_playButton);
    controls->addWidget(m_positionSlider, 1);
    controls->addWidget(m_volumeSlider);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(m_video, 1);
    column->addWidget(m_errorLabel);
    column->addLayout(controls);

    connect(m_playButton, &QToolButton::clicked, this, &MediaPlayerView::togglePlaying);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &MediaPlayerView::showState);
    // Durations and positions are qint64 milliseconds but a slider holds an int, so both are
    // clamped: a duration of 3,000,000,000 ms gives a range of 0 to 2,147,483,647.
    connect(m_player, &QMediaPlayer::durationChanged, this,
            [this](qint64 ms) { m_positionSlider->setRange(0, int(qMin<qint64>(ms, INT_MAX))); });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        // While the user holds the handle, playback updates are skipped so it does not jump back
        // under the mouse; seeking uses sliderMoved, not valueChanged, so these setValue calls
        // never seek.
        if (!m_positionSlider->isSliderDown())
            m_positionSlider->setValue(int(qMin<qint64>(ms, INT_MAX)));
    });
    connect(m_positionSlider, &QSlider::sliderMoved, m_player, [this](int ms) { m_player->setPosition(ms); });
    connect(m_volumeSlider, &QSlider::valueChanged, m_audio, [this](int value) { m_audio->setVolume(float(value) / 100.0f); });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        m_errorLabel->setText(text);
        m_errorLabel->setVisible(!text.isEmpty());
    });
    // Sets the first icon and tool tip, since playbackStateChanged fires only on a change.
    showState();
}

void MediaPlayerView::setFile(const QString &path)
{
    m_errorLabel->hide();
    // The handle goes back at once; the range follows when the new source reports its duration.
    m_positionSlider->setValue(0);
    m_player->setSource(QUrl::fromLocalFile(path));
}

void MediaPlayerView::clear()
{
    m_player->stop();
    // An empty URL makes the player release the file.
    m_player->setSource(QUrl());
}

void MediaPlayerView::togglePlaying()
{
    // Any other state (paused or stopped) starts playing.
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
    else
        m_player->play();
}

void MediaPlayerView::showState()
{
    const bool playing = m_player->playbackState() == QMediaPlayer::PlayingState;
    m_playButton->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_playButton->setToolTip(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
}
