// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/unQtTimer.h"

#include <algorithm>

using game::TTimer;

namespace view {

TQtTimer::TQtTimer(int interval) : TTimer(interval)
{
    // The animations count ticks: a coarse timer would stretch their pace.
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, [this] {
        // After a resume the first tick came early; from now on the full interval.
        if (FTimer.interval() != FInterval)
            FTimer.setInterval(FInterval);
        Fire();
    });
}

void TQtTimer::Arm(int first, int interval)
{
    FInterval = interval;
    FTimer.start(first);
}

int TQtTimer::Remaining() const
{
    return std::max(1, FTimer.remainingTime());
}

void TQtTimer::Disarm()
{
    FTimer.stop();
}

} // namespace view
