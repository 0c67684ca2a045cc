// SPDX-License-Identifier: GPL-3.0-or-later
// Pings a top-level window as a window manager does (_NET_WM_PING), from a
// thread with an X connection of its own, so that only the window's main
// thread can answer: an answer proves that thread gets to its events.
#pragma once

#include <atomic>
#include <thread>

class WindowPinger {
public:
    // Pings the window again as soon as each answer is in; a ping with no
    // answer within deadlineSeconds counts as missed and ends the pinging.
    WindowPinger(unsigned long window, double deadlineSeconds);
    ~WindowPinger();
    WindowPinger(const WindowPinger &) = delete;
    WindowPinger &operator=(const WindowPinger &) = delete;

    int Answered() const { return FAnswered; }
    bool Missed() const { return FMissed; }
    bool Failed() const { return FFailed; } // no X connection

private:
    void Run(unsigned long window, double deadlineSeconds);

    std::atomic<int> FAnswered{0};
    std::atomic<bool> FMissed{false}, FFailed{false}, FStop{false};
    std::thread FThread;
};
