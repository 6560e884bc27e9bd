/*
 * Opens its own connection to the X server, sends the window a WM_PROTOCOLS client message
 * carrying _NET_WM_PING and the window's id, and reads events until a client message on the root
 * window returns that same ping and id. Time is counted from just before the send on a steady
 * clock.
 */
#include "tests/x11/Ping.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>

int PingMs(const std::string& window, int limit) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return -1;
    const Window root = DefaultRootWindow(display);
    // Base 0 accepts decimal ids as well as 0x-prefixed ones.
    const Window target = std::stoul(window, nullptr, 0);
    // The answer goes to the root window for whoever listens to its structure.
    XSelectInput(display, root, StructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = 1;
    event.xclient.data.l[2] = static_cast<long>(target);
    const auto start = std::chrono::steady_clock::now();
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
    int took = -1;
    for (;;) {
        const int elapsed = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - start)
                                                 .count());
        // With nothing queued, the wait ends once the limit has passed; otherwise poll sleeps
        // until the socket is readable or the remaining time plus one millisecond is up, and the
        // loop measures again.
        if (XPending(display) == 0) {
            if (elapsed > limit) break;
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            ::poll(&fd, 1, limit - elapsed + 1);
            continue;
        }
        XEvent reply;
        XNextEvent(display, &reply);
        // Any other event, including unrelated client messages, is read and dropped.
        if (reply.type == ClientMessage && reply.xclient.window == root &&
            static_cast<Atom>(reply.xclient.data.l[0]) == ping &&
            static_cast<Window>(reply.xclient.data.l[2]) == target) {
            took = elapsed;
            break;
        }
    }
    XCloseDisplay(display);
    return took;
}

