#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

// The alert-window manager (the prompts' alerts): small frameless pop-ups with a caption and
// a text, stacked upwards from the bottom-right corner of the screen. They appear without animation at
// 200/255 opacity, never take the focus, ignore mouse clicks (a right click does not close them; only their
// close button does) and vanish after their display time.
class AlertWindowManager final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultDisplayMs = 999999999;
    static constexpr int kOpacity = 200; // of 255
    static constexpr int kMargin = 8;

    explicit AlertWindowManager(QObject *parent = nullptr);
    ~AlertWindowManager() override;

    // Shows one alert, painted at once (the caller may be about to block). Returns the pop-up.
    QWidget *show(const QString &caption, const QString &text, int displayMs = kDefaultDisplayMs);
    void closeAll();
    // Long work: the newest alert shows progress on a line below its text and gains a button captioned
    // cancelCaption (once). Nothing happens when no alert is open.
    void showProgress(const QString &progress, const QString &cancelCaption);
    // Whether that button was clicked since the last show().
    bool cancelled() const { return m_cancelled; }
    // The alerts on screen, oldest first.
    QList<QWidget *> windows() const;

private:
    void remove(QWidget *window);
    void arrange();

    std::vector<QPointer<QWidget>> m_windows;
    bool m_cancelled = false;
};
