// A helper of measure_hostile_owner.py: measures how fast a window's event loop answers. Sends the window
// a _NET_WM_PING every --every milliseconds for --seconds seconds (one at a time: the next goes out once
// the last was answered or the interval passed, whichever is later) and prints one line per ping: the
// time of sending since the start and the time to the answer, both in milliseconds ("lost" when none came
// before the end). Qt answers the ping on its GUI thread, so the answer time is what the user feels of a
// stalled window.
//
//   window_ping WINDOW_ID [--every MS] [--seconds S]
#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

double msSince(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_ping WINDOW_ID [--every MS] [--seconds S]\n");
        return 2;
    }
    const xcb_window_t window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    int everyMs = 100;
    double seconds = 60;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--every")
            everyMs = std::atoi(argv[i + 1]);
        else if (arg == "--seconds")
            seconds = std::atof(argv[i + 1]);
    }
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) {
        std::fprintf(stderr, "window_ping: no display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // The answer is sent to the root window for clients that watch its children's changes; watching
    // them is open to any number of clients (unlike redirecting them, which the window manager holds).
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(c, "_NET_WM_PING");

    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    uint32_t serial = 0;
    Clock::time_point sent{};
    bool waiting = false;
    Clock::time_point nextSend = start;
    const int fd = xcb_get_file_descriptor(c);
    while (Clock::now() < end) {
        const Clock::time_point now = Clock::now();
        if (!waiting && now >= nextSend) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = protocols;
            event.data.data32[0] = ping;
            event.data.data32[1] = XCB_CURRENT_TIME;
            event.data.data32[2] = window;
            event.data.data32[3] = ++serial; // tells the answers apart
            xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
            xcb_flush(c);
            sent = now;
            waiting = true;
            nextSend = now + std::chrono::milliseconds(everyMs);
        }
        pollfd p{fd, POLLIN, 0};
        const Clock::time_point wakeAt = waiting ? end : std::min(end, nextSend);
        poll(&p, 1, std::max(1, int(msSince(Clock::now(), wakeAt))));
        while (xcb_generic_event_t *e = xcb_poll_for_event(c)) {
            if ((e->response_type & ~0x80) == XCB_CLIENT_MESSAGE) {
                const auto *m = reinterpret_cast<const xcb_client_message_event_t *>(e);
                if (waiting && m->type == protocols && m->data.data32[0] == ping && m->data.data32[3] == serial) {
                    const Clock::time_point answered = Clock::now();
                    std::printf("%.1f %.1f\n", msSince(start, sent), msSince(sent, answered));
                    std::fflush(stdout);
                    waiting = false;
                }
            }
            std::free(e);
        }
        if (xcb_connection_has_error(c)) {
            std::fprintf(stderr, "window_ping: the connection to the display was lost\n");
            return 1;
        }
    }
    if (waiting)
        std::printf("%.1f lost\n", msSince(start, sent));
    xcb_disconnect(c);
    return 0;
}
