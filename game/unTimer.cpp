// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/unTimer.h"

namespace game {

// Turns changes of the enabled state, the interval and the pause into Arm and Disarm calls on the
// concrete timer. SetEnabled and SetInterval restart the count through Rearm, while SetPaused
// keeps the time left in FLeft.
void TTimer::SetEnabled(bool on)
{
    if (on == FEnabled)
        return;
    FEnabled = on;
    Rearm();
}

void TTimer::SetInterval(int ms)
{
    if (ms < 0)
        ms = 0;
    if (ms == FInterval)
        return;
    FInterval = ms;
    if (FEnabled)
        Rearm();
}

void TTimer::SetPaused(bool on)
{
    if (on == FPaused)
        return;
    FPaused = on;
    if (!FEnabled || FInterval <= 0)
        return;
    if (on) {
        FLeft = Remaining();
        Disarm();
    } else {
        // With interval 500 and 200 left, ticks come after 200, then every 500. Arm needs a
        // positive first, so 0 left becomes a full interval.
        Arm(FLeft > 0 ? FLeft : FInterval, FInterval);
    }
}

void TTimer::Rearm()
{
    if (FPaused) {
        FLeft = FInterval; // the full count starts at the resume
        Disarm();
    } else if (FEnabled && FInterval > 0) {
        Arm(FInterval, FInterval);
    } else {
        Disarm();
    }
}

} // namespace game
