#include "X11Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QtDebug>

#include <algorithm>

X11Clipboard::X11Clipboard(QObject *parent) : IClipboard(parent), m_clipboard(QGuiApplication::clipboard())
{
    connect(m_clipboard, &QClipboard::dataChanged, this, &X11Clipboard::contentChanged);
}

void X11Clipboard::contentChanged()
{
    m_ownerUnresponsive = false;
    m_tooLarge.clear();
    emit changed();
}

bool X11Clipboard::stalled(const QElapsedTimer &timer, int timeoutMs)
{
    if (timer.elapsed() < std::min(kStallMs, timeoutMs))
        return false;
    m_ownerUnresponsive = true;
    qWarning("Clipboard: the owner did not deliver the content in time; skipping it");
    return true;
}

QStringList X11Clipboard::formats()
{
    if (m_ownerUnresponsive)
        return {};
    QElapsedTimer timer;
    timer.start();
    const QMimeData *mime = m_clipboard->mimeData(QClipboard::Clipboard);
    const QStringList list = mime ? mime->formats() : QStringList();
    if (list.isEmpty() && stalled(timer, kDefaultTimeoutMs))
        return {};
    return list;
}

std::optional<QByteArray> X11Clipboard::data(const QString &mime, int timeoutMs)
{
    if (m_ownerUnresponsive)
        return std::nullopt;
    QElapsedTimer timer;
    timer.start();
    const QMimeData *content = m_clipboard->mimeData(QClipboard::Clipboard);
    if (!content || !content->hasFormat(mime)) {
        stalled(timer, timeoutMs);
        return std::nullopt;
    }
    QByteArray bytes = content->data(mime);
    if (bytes.isEmpty() && stalled(timer, timeoutMs))
        return std::nullopt;
    if (bytes.size() > kMaxFormatBytes) {
        qWarning("Clipboard: format %s skipped, %lld bytes exceed the limit of %lld", qPrintable(mime),
                 qint64(bytes.size()), qint64(kMaxFormatBytes));
        m_tooLarge.insert(mime);
        return std::nullopt;
    }
    return bytes;
}

bool X11Clipboard::skippedForSize(const QString &mime) const
{
    return m_tooLarge.contains(mime);
}

void X11Clipboard::setMimeData(QMimeData *data)
{
    m_clipboard->setMimeData(data, QClipboard::Clipboard);
}

void X11Clipboard::read(const ClipboardReadRequest &request, std::function<void(ClipboardContent)> done)
{
    if (m_clipboard->ownsClipboard() || !m_reader.isValid()) {
        IClipboard::read(request, std::move(done));
        return;
    }
    m_reader.read(request, std::move(done));
}
