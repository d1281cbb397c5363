#pragma once
#include <QWidget>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoWidget;

// A small player for media files: the picture (for video), play/pause, a position slider and the volume.
// Nothing plays until the user presses play.
class MediaPlayerView final : public QWidget
{
    Q_OBJECT
public:
    explicit MediaPlayerView(QWidget *parent = nullptr);

    void setFile(const QString &path);
    // Stops playing and lets the file go.
    void clear();
    QMediaPlayer *player() const { return m_player; }

private:
    void togglePlaying();
    void showState();

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    QVideoWidget *m_video = nullptr;
    QToolButton *m_playButton = nullptr;
    QSlider *m_positionSlider = nullptr;
    QSlider *m_volumeSlider = nullptr;
    QLabel *m_errorLabel = nullptr;
};
