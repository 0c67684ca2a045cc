// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/view/window_ping.h"

#include <X11/Xlib.h>
#include <sys/select.h>

#include <chrono>

// The thread starts while the object is being constructed. This is sound only because FThread is
// declared after the atomics that Run uses; keep it the last member.
WindowPinger::WindowPinger(unsigned long window, double deadlineSeconds)
    : FThread([this, window, deadlineSeconds] { Run(window, deadlineSeconds); })
{
}

WindowPinger::~WindowPinger()
{
    // Run looks at the flag at least about every 50 ms while it waits, so the join is short.
    // Destroying a thread that is still joinable would end the program.
    FStop = true;
    FThread.join();
}

void WindowPinger::Run(unsigned long window, double deadlineSeconds)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        FFailed = true;
        return;
    }
    // The answer goes to the root window, to whoever takes its structure events.
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    using TClock = std::chrono::steady_clock;
    // The serial travels in the ping and must come back in the answer, so a late answer to an
    // earlier ping is not taken for this one.
    for (long serial = 1; !FStop; ++serial) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(ping);
        e.xclient.data.l[1] = serial;
        e.xclient.data.l[2] = static_cast<long>(window);
        XSendEvent(display, window, False, NoEventMask, &e);
        XFlush(display);
        const auto deadline = TClock::now() + std::chrono::duration<double>(deadlineSeconds);
        bool answered = false;
        while (!answered && !FStop) {
            while (!answered && XPending(display)) {
                XEvent r;
                XNextEvent(display, &r);
                answered = r.type == ClientMessage && r.xclient.message_type == protocols &&
                           static_cast<Atom>(r.xclient.data.l[0]) == ping && r.xclient.data.l[1] == serial;
            }
            if (answered)
                break;
            // Checked after the queue is drained, so an answer that has already arrived counts
            // even past the deadline.
            if (TClock::now() > deadline) {
                FMissed = true;
                FStop = true;
                break;
            }
            // Wake on the next event from the server, or look at the clock
            // and the stop flag again after a while.
            const int fd = ConnectionNumber(display);
            fd_set set;
            FD_ZERO(&set);
            FD_SET(fd, &set);
            timeval slice{0, 50000};
            select(fd + 1, &set, nullptr, nullptr, &slice);
        }
        // A ping cut short by the destructor counts neither as answered nor as missed.
        if (answered)
            ++FAnswered;
    }
    XCloseDisplay(display);
}
