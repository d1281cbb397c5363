/*
 * Reads the CLIPBOARD selection asynchronously on a private xcb connection and a hidden window,
 * driving each read as a Job through socket and timer callbacks. read() records the owner and asks
 * for TARGETS; that answer goes through formatArrived to offeredFormats, the request's choose
 * callback fills a queue, and askNext converts the queued formats one at a time. Each conversion
 * lands in a property of the hidden window, read whole by readProperty or in pieces through
 * PropertyNotify events when the owner uses INCR. Every wait restarts the single-shot timer, and
 * finish() hands the content to done and drops the Job, so only one read is in flight.
 */
#include "X11SelectionReader.h"

#include "XcbUtil.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <algorithm>
#include <cstring>

using xcbutil::Reply;

namespace {
// All text targets are reported under this one format name, whichever target supplies the bytes.
const QString kTextMime = QStringLiteral("text/plain");
// Properties read in pieces of this many 32-bit units (4 MB).
constexpr uint32_t kPieceUnits = 1u << 20;
// Several properties in turn: an owner still busy with an abandoned transfer writes into one that the
// next few reads do not use.
constexpr int kPropertyCount = 8;

// Targets that are no data formats, or text forms that the text format stands for.
bool isProtocolTarget(const QString &name)
{
    static const QStringList names = {QStringLiteral("TARGETS"),          QStringLiteral("MULTIPLE"),
                                      QStringLiteral("TIMESTAMP"),        QStringLiteral("SAVE_TARGETS"),
                                      QStringLiteral("DELETE"),           QStringLiteral("INSERT_SELECTION"),
                                      QStringLiteral("INSERT_PROPERTY"),  QStringLiteral("INCR"),
                                      QStringLiteral("ATOM"),             QStringLiteral("ATOM_PAIR"),
                                      QStringLiteral("COMPOUND_TEXT")};
    // An empty name, cached when an atom's name could not be read, counts as protocol and so never
    // shows up as a format.
    return name.isEmpty() || names.contains(name);
}

// The preference of a target as the source of the plain text (lower is better), or -1.
int textRank(const QString &name)
{
    if (name == QLatin1String("UTF8_STRING") || name.compare(QLatin1String("text/plain;charset=utf-8"), Qt::CaseInsensitive) == 0)
        return 0;
    if (name == QLatin1String("text/plain"))
        return 1;
    if (name == QLatin1String("STRING"))
        return 2;
    if (name == QLatin1String("TEXT"))
        return 3;
    return -1;
}
}

struct X11SelectionReader::Job
{
    ClipboardReadRequest request;
    std::function<void(ClipboardContent)> done;
    ClipboardContent content;
    QHash<QString, xcb_atom_t> targetOf; // format -> the target converted for it
    bool latin1Text = false;             // the text comes from STRING
    QStringList queue;                   // formats still to read
    QString current;                     // the format being read; empty while the list is asked for
    bool listing = true;
    xcb_atom_t target = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    bool incr = false;
    QByteArray buffer;
};

X11SelectionReader::X11SelectionReader(QObject *parent) : QObject(parent)
{
    // Single-shot: each wait for the owner restarts it, and when it expires the whole read ends.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &X11SelectionReader::timedOut);
    // A connection of its own keeps selection events and the blocking property replies off Qt's
    // connection.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        // Without a connection the reader stays usable: read() then finishes at once with empty
        // content.
        return;
    }
    m_connection = c;
    const xcb_setup_t *setup = xcb_get_setup(c);
    // The bits a client varies within its own resource ids; masking them off an owner's window id
    // leaves the owning client's base.
    m_clientMask = setup->resource_id_mask;
    m_window = xcb_generate_id(c);
    // Property-change events are what announce each new piece of an INCR transfer on this window.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, xcbutil::rootWindow(c), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    m_clipboard = atom("CLIPBOARD");
    m_targets = atom("TARGETS");
    m_incr = atom("INCR");
    for (int i = 0; i < kPropertyCount; ++i)
        m_properties.push_back(atom(QByteArray("HOARDLY_SELECTION_" + QByteArray::number(i)).constData()));
    xcb_flush(c);
    // Wakes processEvents when the socket has data; events libxcb has already buffered do not wake
    // it.
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11SelectionReader::processEvents);
}

X11SelectionReader::~X11SelectionReader()
{
    delete m_notifier;
    if (m_connection)
        xcb_disconnect(m_connection);
}

xcb_atom_t X11SelectionReader::atom(const char *name)
{
    return xcbutil::atom(m_connection, name);
}

QString X11SelectionReader::atomName(xcb_atom_t atom)
{
    const auto it = m_atomNames.constFind(atom);
    if (it != m_atomNames.cend())
        return *it;
    Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr));
    const QString name = reply ? QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()))
                               : QString();
    // Failures are cached too, as an empty name, so a bad atom is asked about only once.
    m_atomNames.insert(atom, name);
    return name;
}

void X11SelectionReader::read(const ClipboardReadRequest &request, std::function<void(ClipboardContent)> done)
{
    // A new read ends the one in flight, whose callback receives whatever it has collected so far.
    if (m_job)
        finish();
    m_job = std::make_unique<Job>();
    m_job->request = request;
    m_job->done = std::move(done);
    // Without a usable connection, done is called at once with the empty content.
    if (!m_connection || xcb_connection_has_error(m_connection)) {
        finish();
        return;
    }
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE) {
        finish();
        return;
    }
    // One program may own the clipboard through a new window each time: its client part names it.
    m_job->content.owner = quint64(owner->owner & ~m_clientMask) + 1;
    if (request.skipOwners.contains(m_job->content.owner)) {
        m_job->content.ownerSkipped = true;
        finish();
        return;
    }
    // The job starts in listing mode, so the first answer is taken as the list of targets.
    convert(m_targets);
    // Replies above may have read events into the connection's queue, past the notifier.
    QMetaObject::invokeMethod(this, &X11SelectionReader::processEvents, Qt::QueuedConnection);
}

void X11SelectionReader::convert(xcb_atom_t target)
{
    Job &job = *m_job;
    job.target = target;
    // Round robin over the eight properties: the ninth conversion (index 8 % 8 = 0) reuses the
    // first.
    job.property = m_properties[m_nextProperty++ % m_properties.size()];
    job.incr = false;
    job.buffer.clear();
    // A value left from an earlier transfer is cleared so that it cannot be taken for this answer.
    xcb_delete_property(m_connection, m_window, job.property);
    xcb_convert_selection(m_connection, m_window, m_clipboard, target, job.property, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    // A time-out of zero or less is clamped to 1 ms.
    m_timer.start(std::max(1, job.request.timeoutMs));
}

void X11SelectionReader::processEvents()
{
    if (!m_connection)
        return;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // Takes ownership of the event so that it is freed when this iteration ends.
        const Reply<xcb_generic_event_t> owned(event);
        // The high bit marks events sent by another client, as SelectionNotify from an owner is;
        // masking it lets those through.
        switch (event->response_type & ~0x80) {
        case XCB_SELECTION_NOTIFY:
            selectionNotified(*reinterpret_cast<const xcb_selection_notify_event_t *>(event));
            break;
        case XCB_PROPERTY_NOTIFY:
            propertyNotified(*reinterpret_cast<const xcb_property_notify_event_t *>(event));
            break;
        default:
            break;
        }
    }
    // The dead socket's notifier is dropped so it stops waking this; later reads finish at once
    // through the check in read().
    if (xcb_connection_has_error(m_connection)) {
        qWarning("Clipboard: the connection to the display was lost; the clipboard is no longer read");
        delete m_notifier;
        m_notifier = nullptr;
        if (m_job)
            finish();
    }
}

void X11SelectionReader::selectionNotified(const xcb_selection_notify_event_t &event)
{
    // Answers for another target or property, or arriving during an INCR transfer, belong to an
    // abandoned request and are ignored.
    if (!m_job || m_job->incr || event.requestor != m_window || event.selection != m_clipboard || event.target != m_job->target
        || (event.property != XCB_ATOM_NONE && event.property != m_job->property))
        return;
    m_timer.stop();
    if (event.property == XCB_ATOM_NONE)
        formatFailed(); // the owner refused this format
    else
        readProperty();
}

void X11SelectionReader::readProperty()
{
    Job &job = *m_job;
    const qsizetype limit = IClipboard::kMaxFormatBytes;
    QByteArray bytes;
    for (;;) {
        // Offsets count 32-bit units: after one full 4 MB piece (4194304 bytes) the next read
        // starts at unit 1048576.
        const uint32_t offset = uint32_t(bytes.size() / 4);
        // The delete flag is off here, so the property stays until every piece has been read.
        Reply<xcb_get_property_reply_t> piece(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_window, job.property, XCB_GET_PROPERTY_TYPE_ANY, offset, kPieceUnits),
            nullptr));
        if (!piece) {
            formatFailed();
            return;
        }
        // INCR is only recognised on the first piece; later pieces of a plain property are data.
        if (bytes.isEmpty() && piece->type == m_incr) {
            // A long content comes in pieces: deleting the property asks for the next one. Its value is a
            // lower bound of the whole size.
            const quint64 announced = xcb_get_property_value_length(piece.get()) >= 4
                                          ? *static_cast<const uint32_t *>(xcb_get_property_value(piece.get()))
                                          : 0;
            // An announced size over the limit is refused before any piece is asked for.
            if (announced > quint64(limit)) {
                tooLarge();
                return;
            }
            // Room for what is announced, taken once: growing piece by piece would copy a long content
            // several times over. Pages not yet written cost no memory.
            job.buffer.reserve(qsizetype(announced));
            job.incr = true;
            xcb_delete_property(m_connection, m_window, job.property);
            xcb_flush(m_connection);
            m_timer.start(std::max(1, job.request.timeoutMs));
            return;
        }
        const int length = xcb_get_property_value_length(piece.get());
        // The whole size is known from the first piece: a content too large is not read any further.
        if (qint64(bytes.size()) + length + qint64(piece->bytes_after) > limit) {
            xcb_delete_property(m_connection, m_window, job.property);
            tooLarge();
            return;
        }
        bytes.append(static_cast<const char *>(xcb_get_property_value(piece.get())), length);
        // An empty piece also ends the loop, so a property reporting bytes after but yielding none
        // cannot spin forever.
        if (piece->bytes_after == 0 || length == 0)
            break;
    }
    // Deleting the property tells the owner that the transfer is complete.
    xcb_delete_property(m_connection, m_window, job.property);
    xcb_flush(m_connection);
    formatArrived(std::move(bytes));
}

void X11SelectionReader::propertyNotified(const xcb_property_notify_event_t &event)
{
    // Only new values count; the deletions this reader makes itself also raise PropertyNotify and
    // are filtered out.
    if (!m_job || !m_job->incr || event.window != m_window || event.atom != m_job->property
        || event.state != XCB_PROPERTY_NEW_VALUE)
        return;
    readIncrPiece();
}

void X11SelectionReader::readIncrPiece()
{
    Job &job = *m_job;
    const qsizetype room = IClipboard::kMaxFormatBytes - job.buffer.size();
    // One unit more than fits: a piece that does not fit is recognised without reading it whole.
    const uint32_t units = uint32_t(std::min<qint64>(room / 4 + 1, kPieceUnits));
    Reply<xcb_get_property_reply_t> piece(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 1, m_window, job.property, XCB_GET_PROPERTY_TYPE_ANY, 0, units), nullptr));
    if (!piece) {
        m_timer.stop();
        formatFailed();
        return;
    }
    const int length = xcb_get_property_value_length(piece.get());
    // An empty piece is the owner's end-of-transfer mark; the buffer then holds the whole content.
    if (length == 0 && piece->bytes_after == 0) {
        m_timer.stop();
        formatArrived(std::move(job.buffer));
        return;
    }
    // Bytes left after the read mean the piece is larger than the remaining room.
    if (piece->bytes_after > 0 || job.buffer.size() + length > IClipboard::kMaxFormatBytes) {
        // The rest is never asked for: the owner gives up on its own.
        m_timer.stop();
        tooLarge();
        return;
    }
    job.buffer.append(static_cast<const char *>(xcb_get_property_value(piece.get())), length);
    xcb_flush(m_connection); // the deletion asks for the next piece
    m_timer.start(std::max(1, job.request.timeoutMs));
}

QStringList X11SelectionReader::offeredFormats(const QByteArray &targets)
{
    Job &job = *m_job;
    // Trailing bytes short of a whole atom are dropped; the copy avoids reading atoms straight
    // from a possibly unaligned buffer.
    const qsizetype count = targets.size() / qsizetype(sizeof(xcb_atom_t));
    std::vector<xcb_atom_t> atoms(static_cast<size_t>(count));
    std::memcpy(atoms.data(), targets.constData(), size_t(count) * sizeof(xcb_atom_t));
    // The names not known yet, asked for all at once.
    std::vector<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> asked;
    // All requests go out before any reply is awaited, so naming many targets costs about one
    // round trip.
    for (xcb_atom_t a : atoms)
        if (a != XCB_ATOM_NONE && !m_atomNames.contains(a))
            asked.emplace_back(a, xcb_get_atom_name(m_connection, a));
    for (const auto &[a, cookie] : asked) {
        Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(m_connection, cookie, nullptr));
        m_atomNames.insert(a, reply ? QString::fromLatin1(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()))
                                    : QString());
    }
    QStringList formats;
    int bestText = -1;
    for (xcb_atom_t a : atoms) {
        const QString name = atomName(a);
        const int rank = textRank(name);
        if (rank >= 0) {
            if (!formats.contains(kTextMime))
                formats << kTextMime;
            // Example: a list offering STRING (rank 2) and then UTF8_STRING (rank 0) ends with
            // UTF8_STRING as the text target.
            if (bestText < 0 || rank < bestText) {
                bestText = rank;
                job.targetOf.insert(kTextMime, a);
                // Only a STRING source needs re-encoding; the other text ranks are already UTF-8
                // or taken as is.
                job.latin1Text = name == QLatin1String("STRING");
            }
        } else if (!isProtocolTarget(name) && !formats.contains(name)) {
            formats << name;
            job.targetOf.insert(name, a);
        }
    }
    return formats;
}

void X11SelectionReader::formatArrived(QByteArray bytes)
{
    Job &job = *m_job;
    if (job.listing) {
        job.listing = false;
        job.content.formats = offeredFormats(bytes);
        // Formats that choose returns but were not offered, and repeats, are dropped; the queue
        // keeps choose's order.
        if (job.request.choose)
            for (const QString &mime : job.request.choose(job.content.formats))
                if (job.targetOf.contains(mime) && !job.queue.contains(mime))
                    job.queue << mime;
        askNext();
        return;
    }
    // STRING carries Latin-1, so its bytes are turned into UTF-8 before being stored as text.
    if (job.current == kTextMime && job.latin1Text)
        bytes = QString::fromLatin1(bytes).toUtf8();
    job.content.data.insert(job.current, std::move(bytes));
    askNext();
}

void X11SelectionReader::tooLarge()
{
    Job &job = *m_job;
    job.buffer.clear();
    job.content.tooLarge.insert(job.current);
    qWarning("Clipboard: format %s skipped, it exceeds the limit of %lld bytes", qPrintable(job.current),
             qint64(IClipboard::kMaxFormatBytes));
    askNext();
}

void X11SelectionReader::formatFailed()
{
    // Without the list of targets no format can be asked for, so the read ends with only the owner
    // known.
    if (m_job->listing)
        finish(); // no list of formats: nothing can be read
    else
        askNext();
}

void X11SelectionReader::askNext()
{
    Job &job = *m_job;
    if (job.queue.isEmpty()) {
        finish();
        return;
    }
    // Every queued format was checked against targetOf when queued, so the lookup below always
    // finds a target.
    job.current = job.queue.takeFirst();
    convert(job.targetOf.value(job.current));
}

void X11SelectionReader::timedOut()
{
    if (!m_job)
        return;
    qWarning("Clipboard: the owner did not answer within %d ms; the content is skipped", m_job->request.timeoutMs);
    // The flag reaches the callback along with whatever formats were already read.
    m_job->content.timedOut = true;
    finish();
}

void X11SelectionReader::finish()
{
    m_timer.stop();
    // m_job is cleared before the callback so that done may start a new read() without finishing
    // this job a second time.
    const std::unique_ptr<Job> job = std::move(m_job);
    if (job->done)
        job->done(std::move(job->content));
}
