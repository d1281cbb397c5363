#pragma once
#include "platform/Clipboard.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <xcb/xcb.h>

#include <memory>
#include <optional>

class QSocketNotifier;

// Reads the CLIPBOARD selection over a connection of its own, driven by the event loop: asking the owner
// for a format never waits in the calling thread, however slowly the owner answers. Follows the selection
// conventions of X11: the list of targets first, then one conversion per format into a property of our own
// window, long contents in pieces (INCR). A content that grows past kMaxFormatBytes is abandoned at once,
// without reading the rest. Each answer of the owner must come within the request's time-out, or the read
// ends (ClipboardContent::timedOut).
class X11SelectionReader final : public QObject
{
    Q_OBJECT
public:
    explicit X11SelectionReader(QObject *parent = nullptr);
    ~X11SelectionReader() override;

    // False when no connection to the display could be made; read() then reports an empty clipboard.
    bool isValid() const { return m_connection != nullptr; }
    void read(const ClipboardReadRequest &request, std::function<void(ClipboardContent)> done);

private:
    struct Job;

    void processEvents();
    void timedOut();
    void askNext();
    void convert(xcb_atom_t target);
    void selectionNotified(const xcb_selection_notify_event_t &event);
    void propertyNotified(const xcb_property_notify_event_t &event);
    // Reads the property whole or, when it announces a long content, starts the piecewise transfer.
    void readProperty();
    void readIncrPiece();
    void formatArrived(QByteArray bytes);
    void formatFailed();
    void tooLarge();
    void finish();

    xcb_atom_t atom(const char *name);
    QString atomName(xcb_atom_t atom);
    QStringList offeredFormats(const QByteArray &targets);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_clipboard = XCB_ATOM_NONE;
    xcb_atom_t m_targets = XCB_ATOM_NONE;
    xcb_atom_t m_incr = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> m_properties; // used in turn, so that a late piece of an abandoned transfer
                                          // never lands in the next one
    size_t m_nextProperty = 0;
    quint32 m_clientMask = 0;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_timer;
    QHash<xcb_atom_t, QString> m_atomNames;
    std::unique_ptr<Job> m_job;
};
