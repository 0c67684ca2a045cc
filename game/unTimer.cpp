#include "game/unTimer.h"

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

void TTimer::Rearm()
{
    if (FEnabled && FInterval > 0)
        Arm(FInterval);
    else
        Disarm();
}
