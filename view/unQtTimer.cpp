#include "view/unQtTimer.h"

TQtTimer::TQtTimer(int interval) : TTimer(interval)
{
    // The animations count ticks: a coarse timer would stretch their pace.
    FTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Fire(); });
}

void TQtTimer::Arm(int interval)
{
    FTimer.start(interval);
}

void TQtTimer::Disarm()
{
    FTimer.stop();
}
