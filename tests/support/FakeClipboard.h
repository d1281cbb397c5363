#pragma once
#include "platform/Clipboard.h"

#include <QList>
#include <QMap>
#include <QMimeData>
#include <QSet>

#include <functional>
#include <memory>

// An in-memory clipboard: formats in the order they were set, formats that never arrive, and a log of reads.
class FakeClipboard final : public IClipboard
{
public:
    QList<QString> order;
    QMap<QString, QByteArray> content;
    QSet<QString> unreadable; // offered, but the data never arrives
    QSet<QString> tooLarge;   // offered, but dropped for exceeding kMaxFormatBytes
    QStringList reads;
    std::unique_ptr<QMimeData> written;
    int writes = 0;
    // The owner of the content (ClipboardContent::owner) and whether it fails to answer in time.
    quint64 owner = 0;
    bool ownerSilent = false;
    // Reads are held until deliver() (a slow owner); otherwise they end before read() returns.
    bool holdReads = false;
    int readsStarted = 0;
    QList<ClipboardReadRequest> requests;

    void clear()
    {
        order.clear();
        content.clear();
        unreadable.clear();
        tooLarge.clear();
    }
    // Replaces the content with the given formats and announces the change.
    void set(const QList<QPair<QString, QByteArray>> &formats)
    {
        clear();
        for (const auto &f : formats) {
            order << f.first;
            content.insert(f.first, f.second);
        }
        emit changed();
    }
    void setText(const QByteArray &utf8) { set({{QStringLiteral("text/plain"), utf8}}); }

    QStringList formats() override { return order; }
    std::optional<QByteArray> data(const QString &mime, int) override
    {
        reads << mime;
        if (!content.contains(mime) || unreadable.contains(mime) || tooLarge.contains(mime))
            return std::nullopt;
        return content.value(mime);
    }
    bool skippedForSize(const QString &mime) const override { return tooLarge.contains(mime); }
    void read(const ClipboardReadRequest &request, std::function<void(ClipboardContent)> done) override
    {
        ++readsStarted;
        requests << request;
        if (holdReads) {
            m_held.push_back([this, request, done = std::move(done)] { answer(request, done); });
            return;
        }
        answer(request, done);
    }
    // Ends the oldest held read with the content on offer now.
    void deliver()
    {
        if (m_held.empty())
            return;
        auto next = std::move(m_held.front());
        m_held.erase(m_held.begin());
        next();
    }
    size_t heldReads() const { return m_held.size(); }
    // Like the X11 clipboard: the written formats are on offer at once and the change is announced
    // synchronously (the watcher's pass over it is queued in the program).
    void setMimeData(QMimeData *data) override
    {
        written.reset(data);
        ++writes;
        clear();
        for (const QString &mime : data->formats()) {
            order << mime;
            content.insert(mime, data->data(mime));
        }
        emit changed();
    }

private:
    void answer(const ClipboardReadRequest &request, const std::function<void(ClipboardContent)> &done)
    {
        if (request.skipOwners.contains(owner)) {
            ClipboardContent skipped;
            skipped.owner = owner;
            skipped.ownerSkipped = true;
            done(std::move(skipped));
        } else if (ownerSilent) {
            ClipboardContent silent;
            silent.owner = owner;
            silent.timedOut = true;
            done(std::move(silent));
        } else {
            IClipboard::read(request, [this, &done](ClipboardContent content) {
                content.owner = owner;
                done(std::move(content));
            });
        }
    }
    std::vector<std::function<void()>> m_held;
};

