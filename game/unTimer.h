// SPDX-License-Identifier: GPL-3.0-or-later
// A timer with the semantics the turn cycle relies on:
// - enabling a running timer, disabling a stopped one, or setting the interval it
//   already has changes nothing;
// - any real change (enabling, or a new interval while enabled) restarts the
//   count, so the next tick comes one full interval later;
// - an enabled timer ticks every interval until disabled; interval 0 never ticks;
// - a paused timer does not tick and keeps the time that was left to its next
//   tick; resumed, it ticks once that time has passed, then every interval.
//   A real change while paused counts a full interval from the resume.
// Concrete timers (a QTimer in the window, a simulated clock in tests) only
// implement Arm/Disarm; the bookkeeping lives here so that both behave alike.
#pragma once

#include <functional>
#include <memory>

namespace game {

class TTimer {
public:
    virtual ~TTimer() = default;

    bool Enabled() const { return FEnabled; }
    int Interval() const { return FInterval; }

    void SetEnabled(bool on);
    void SetInterval(int ms);
    void Start() { SetEnabled(true); }
    void Stop() { SetEnabled(false); }
    void SetPaused(bool on);
    bool Paused() const { return FPaused; }

    std::function<void()> OnTimer;

    // Ties OnTimer to an owner's life token: once the owner (and its token) is
    // gone, a tick does nothing, so owner and timer may die in either order.
    template <class F>
    void Connect(const std::shared_ptr<void> &life, F handler)
    {
        OnTimer = [alive = std::weak_ptr<void>(life), handler] {
            if (!alive.expired())
                handler();
        };
    }

protected:
    explicit TTimer(int interval) : FInterval(interval) {}
    // Start counting: the next tick first ms from now, then every interval (both > 0).
    virtual void Arm(int first, int interval) = 0;
    // Time left to the next tick of an armed timer, in ms.
    virtual int Remaining() const = 0;
    // Stop counting; no tick may arrive until the next Arm.
    virtual void Disarm() = 0;
    // The concrete timer calls this on every tick.
    void Fire()
    {
        if (FEnabled && !FPaused && FInterval > 0 && OnTimer)
            OnTimer();
    }

private:
    void Rearm();

    bool FEnabled = false;
    bool FPaused = false;
    int FInterval;
    int FLeft = 0; // while paused: time to the next tick once resumed
};

} // namespace game
