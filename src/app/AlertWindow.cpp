/*
 * Builds and positions the alert pop-ups. show() creates a frameless tool window through
 * makePopup, records it in m_windows as a QPointer and closes it with a single-shot timer. Each
 * pop-up deletes itself when closed, and its destroyed signal calls remove(), which drops it and
 * restacks the rest with arrange(). showProgress() acts only on the newest live pop-up;
 * m_cancelled is cleared by every show() and set by that pop-up's cancel button.
 */
#include "AlertWindow.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kWidth = 320;

QWidget *makePopup(const QString &caption, const QString &text)
{
    // The Tool and no-focus flags, together with WA_ShowWithoutActivating below, keep the pop-up
    // from taking focus from the window in front.
    auto *popup = new QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                          | Qt::WindowDoesNotAcceptFocus);
    popup->setObjectName(QStringLiteral("alertWindow"));
    popup->setAttribute(Qt::WA_ShowWithoutActivating);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::Box);
    // kOpacity 200 gives a window opacity of 200/255, about 0.78.
    popup->setWindowOpacity(AlertWindowManager::kOpacity / 255.0);
    popup->setWindowTitle(caption);
    popup->setFixedWidth(kWidth);

    auto *captionLabel = new QLabel(caption, popup);
    captionLabel->setObjectName(QStringLiteral("caption"));
    QFont bold = captionLabel->font();
    bold.setBold(true);
    captionLabel->setFont(bold);
    auto *close = new QToolButton(popup);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    QObject::connect(close, &QToolButton::clicked, popup, &QWidget::close);
    auto *textLabel = new QLabel(text, popup);
    textLabel->setObjectName(QStringLiteral("text"));
    // The original text is kept as a property so that showProgress rebuilds the label from it each
    // time instead of piling up progress lines.
    textLabel->setProperty("baseText", text);
    textLabel->setWordWrap(true);

    auto *top = new QHBoxLayout;
    top->addWidget(captionLabel, 1);
    top->addWidget(close);
    auto *layout = new QVBoxLayout(popup);
    layout->addLayout(top);
    layout->addWidget(textLabel);
    return popup;
}
}

AlertWindowManager::AlertWindowManager(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("m_alerts"));
}

AlertWindowManager::~AlertWindowManager()
{
    closeAll();
}

QWidget *AlertWindowManager::show(const QString &caption, const QString &text, int displayMs)
{
    m_cancelled = false;
    QWidget *popup = makePopup(caption, text);
    m_windows.emplace_back(popup);
    connect(popup, &QObject::destroyed, this, [this, popup] { remove(popup); });
    // The timer's context is the pop-up, so a pop-up closed earlier cancels it. A negative
    // displayMs is clamped to 0, which closes the pop-up on the next event-loop pass.
    QTimer::singleShot(std::max(0, displayMs), popup, &QWidget::close);
    // The size is fixed before arrange(), which reads each window's height.
    popup->adjustSize();
    arrange();
    popup->show();
    popup->repaint();
    return popup;
}

void AlertWindowManager::closeAll()
{
    // Iterates over a copy, so changes to m_windows while windows close do not disturb the loop.
    const auto windows = m_windows;
    for (const QPointer<QWidget> &w : windows)
        if (w)
            w->close();
    m_windows.clear();
}

void AlertWindowManager::showProgress(const QString &progress, const QString &cancelCaption)
{
    QWidget *popup = nullptr;
    for (const QPointer<QWidget> &w : m_windows)
        if (w)
            popup = w.data();
    if (!popup)
        return;
    auto *label = popup->findChild<QLabel *>(QStringLiteral("text"));
    label->setText(label->property("baseText").toString() + QLatin1Char('\n') + progress);
    // The button is added only on the first call; later calls just replace the progress line.
    if (!popup->findChild<QPushButton *>(QStringLiteral("btnCancel"))) {
        auto *cancel = new QPushButton(cancelCaption, popup);
        cancel->setObjectName(QStringLiteral("btnCancel"));
        cancel->setFocusPolicy(Qt::NoFocus); // the alert never takes the focus
        connect(cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
        static_cast<QVBoxLayout *>(popup->layout())->addWidget(cancel, 0, Qt::AlignRight);
        popup->adjustSize();
        arrange();
    }
    popup->repaint();
}

QList<QWidget *> AlertWindowManager::windows() const
{
    QList<QWidget *> list;
    for (const QPointer<QWidget> &w : m_windows)
        if (w)
            list << w.data();
    return list;
}

void AlertWindowManager::remove(QWidget *window)
{
    // Null pointers, left by pop-ups already deleted, are dropped along with the window given.
    m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(),
                                   [window](const QPointer<QWidget> &w) { return !w || w.data() == window; }),
                    m_windows.end());
    arrange();
}

void AlertWindowManager::arrange()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // QRect's bottom() and right() are inclusive, hence the +1 in move(). With an area spanning
    // 0..1919 by 0..1079, the first pop-up of height 100 gets x 1592 and y 972, covering rows
    // 972..1071, and the next one stacks above row 963.
    int bottom = area.bottom() - kMargin;
    for (const QPointer<QWidget> &w : m_windows) {
        if (!w)
            continue;
        const QSize size = w->size();
        w->move(area.right() - kMargin - size.width() + 1, bottom - size.height() + 1);
        bottom -= size.height() + kMargin;
    }
}
