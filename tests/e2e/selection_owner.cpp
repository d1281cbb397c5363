// Test helper: owns the CLIPBOARD through plain xcb and serves one text in ways a hostile or hung program
// would. Prints "ready" once it owns the clipboard.
//
//   --size N        the text is N bytes ("x", a line break every 80); longer than one piece it goes in
//                   pieces (INCR) of --piece bytes (default 65536)
//   --text TEXT     the text itself (default: "owner text")
//   --announce N    the size announced at the start of a transfer in pieces (default: the true size; a
//                   careless owner announces less)
//   --slow MS       answers every request only MS milliseconds after it came (still taking the clipboard
//                   back meanwhile)
//   --retake MS     takes the clipboard again every MS milliseconds, through a new window each time, and
//                   keeps going when another client takes it; otherwise it exits then
//   --report PATH   writes the number of text bytes handed over so far to PATH after every piece
#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <algorithm>
#include <vector>

namespace {
// The connection and root window shared by the helpers below. main sets both once, before any
// helper is called.
xcb_connection_t *c;
xcb_window_t root;

// Interns the named atom and creates it if it is missing. Gives NONE when no reply comes.
xcb_atom_t atom(const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// One transfer in pieces: the requestor's window and property, the target type repeated in each
// piece, the text bytes sent so far, and whether the closing empty piece went out.
struct Transfer
{
    xcb_window_t requestor;
    xcb_atom_t property;
    xcb_atom_t type;
    size_t offset;
    bool done;
};

std::string text;
size_t piece = 65536;
std::string reportPath;
// Running total of text bytes written into requestor properties over all requests.
size_t delivered = 0;

void report()
{
    if (reportPath.empty())
        return;
    // Rewritten whole each time, so the file holds only the latest count.
    if (FILE *f = std::fopen(reportPath.c_str(), "w")) {
        std::fprintf(f, "%zu\n", delivered);
        std::fclose(f);
    }
}

void notify(const xcb_selection_request_event_t &req, xcb_atom_t property)
{
    // The reply goes straight to the requestor; a property of NONE tells it the target was
    // refused.
    xcb_selection_notify_event_t ev{};
    ev.response_type = XCB_SELECTION_NOTIFY;
    ev.time = req.time;
    ev.requestor = req.requestor;
    ev.selection = req.selection;
    ev.target = req.target;
    ev.property = property;
    xcb_send_event(c, 0, req.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ev));
}

// A fresh 1x1 window that is never mapped becomes the owner. The flush makes the ownership reach
// the server before the caller goes on.
xcb_window_t newOwnerWindow(xcb_atom_t clipboard)
{
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(c, w, clipboard, XCB_CURRENT_TIME);
    xcb_flush(c);
    return w;
}
}

int main(int argc, char **argv)
{
    text = "owner text";
    int slowMs = 0;
    long long announced = -1;
    int retakeMs = 0;
    // Options come as name/value pairs; an unknown name is skipped along with its value, and a
    // trailing name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--size") {
            const size_t n = std::strtoull(argv[i + 1], nullptr, 10);
            text.assign(n, 'x');
            // With --size 200, the breaks fall at 80 and 161, so each line holds 80 x's before its
            // line break.
            for (size_t k = 80; k < n; k += 81)
                text[k] = '\n';
        } else if (arg == "--text") {
            text = argv[i + 1];
        } else if (arg == "--piece") {
            piece = std::strtoull(argv[i + 1], nullptr, 10);
        } else if (arg == "--announce") {
            announced = std::atoll(argv[i + 1]);
        } else if (arg == "--slow") {
            slowMs = std::atoi(argv[i + 1]);
        } else if (arg == "--retake") {
            retakeMs = std::atoi(argv[i + 1]);
        } else if (arg == "--report") {
            reportPath = argv[i + 1];
        }
    }
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    const xcb_atom_t targets = atom("TARGETS");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_atom_t plain = atom("text/plain;charset=utf-8");
    const xcb_atom_t incr = atom("INCR");
    // Ownership is flushed before "ready" is printed, so a test waiting for that line finds the
    // clipboard owned.
    xcb_window_t owner = newOwnerWindow(clipboard);
    report();
    std::puts("ready");
    std::fflush(stdout);

    std::vector<Transfer> transfers;
    struct Deferred
    {
        std::chrono::steady_clock::time_point due;
        xcb_selection_request_event_t req;
    };
    std::vector<Deferred> deferred;
    // Answers one request. TARGETS lists three atoms. A text target gets the whole text in one
    // property when it fits a piece, or else an INCR header. Any other target is refused.
    const auto answer = [&](const xcb_selection_request_event_t &req) {
        // Following ICCCM, a requestor that names no property gets the target atom used as the
        // property.
        const xcb_atom_t property = req.property == XCB_ATOM_NONE ? req.target : req.property;
        if (req.target == targets) {
            const xcb_atom_t list[] = {targets, utf8, plain};
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, req.requestor, property, XCB_ATOM_ATOM, 32, 3, list);
            notify(req, property);
        } else if (req.target == utf8 || req.target == plain) {
            if (text.size() <= piece) {
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, req.requestor, property, req.target, 8,
                                    uint32_t(text.size()), text.data());
                delivered += text.size();
                report();
            } else {
                const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                // Listening for property changes on the requestor's window is how each deletion,
                // the signal for the next piece, reaches this loop.
                xcb_change_window_attributes(c, req.requestor, XCB_CW_EVENT_MASK, &events);
                // The header carries --announce when one was given, so it can state less than the
                // text that follows.
                const uint32_t size = uint32_t(announced >= 0 ? announced : (long long)text.size());
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, req.requestor, property, incr, 32, 1, &size);
                // No piece is sent yet; the first goes out when the requestor deletes the INCR
                // property after reading it.
                transfers.push_back({req.requestor, property, req.target, 0, false});
            }
            notify(req, property);
        } else {
            notify(req, XCB_ATOM_NONE);
        }
        xcb_flush(c);
    };
    auto nextRetake = std::chrono::steady_clock::now() + std::chrono::milliseconds(retakeMs);
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        // Drains every queued event before sleeping; selection requests are only queued here and
        // answered once due.
        while (xcb_generic_event_t *event = xcb_poll_for_event(c)) {
            // The top bit marks events sent by another client; masking it treats them like any
            // other.
            const int type = event->response_type & ~0x80;
            if (type == XCB_SELECTION_REQUEST) {
                const auto req = *reinterpret_cast<xcb_selection_request_event_t *>(event);
                // Every request waits slowMs, which is zero without --slow, so answers always go
                // through the deferred list.
                deferred.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(slowMs), req});
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto *ev = reinterpret_cast<xcb_property_notify_event_t *>(event);
                for (Transfer &t : transfers) {
                    // A piece goes out only when the requestor deletes the property it just read;
                    // new values and other windows are ignored.
                    if (t.done || t.requestor != ev->window || t.property != ev->atom || ev->state != XCB_PROPERTY_DELETE)
                        continue;
                    // Example: 150000 bytes in 65536-byte pieces go out as 65536, 65536, 18928 and
                    // then 0; the empty piece marks the transfer done.
                    const size_t n = std::min(piece, text.size() - t.offset);
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8, uint32_t(n),
                                        text.data() + t.offset);
                    t.offset += n;
                    delivered += n;
                    t.done = n == 0;
                    report();
                    xcb_flush(c);
                    // One deletion serves at most one transfer.
                    break;
                }
            } else if (type == XCB_SELECTION_CLEAR && retakeMs == 0) {
                std::free(event);
                xcb_disconnect(c);
                return 0;
            }
            std::free(event);
        }
        if (xcb_connection_has_error(c))
            return 1;
        // -1 makes poll block until input. Each deadline adds 1 ms because the milliseconds are
        // truncated, and otherwise poll could wake just before the deadline.
        int wait = -1;
        const auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < deferred.size();) {
            if (deferred[i].due <= now) {
                answer(deferred[i].req);
                // The erase moves the next entry to index i, so i is not advanced.
                deferred.erase(deferred.begin() + long(i));
            } else {
                const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(deferred[i].due - now).count()) + 1;
                wait = wait < 0 ? left : std::min(wait, left);
                ++i;
            }
        }
        if (retakeMs > 0) {
            if (now >= nextRetake) {
                // The old window goes and a new one takes ownership, so every retake comes from a
                // different owner window.
                xcb_destroy_window(c, owner);
                owner = newOwnerWindow(clipboard);
                nextRetake = now + std::chrono::milliseconds(retakeMs);
            }
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(nextRetake - now).count()) + 1;
            wait = wait < 0 ? left : std::min(wait, left);
        }
        // Wakes on input from the connection or at the nearest deadline.
        poll(&fd, 1, wait);
    }
}
