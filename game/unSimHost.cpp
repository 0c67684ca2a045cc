#include "game/unSimHost.h"

#include <algorithm>
#include <limits>

TSimTimer::TSimTimer(TSimClock &clock, std::string name, int interval)
    : TTimer(interval), FClock(clock), FName(std::move(name))
{
    FClock.Register(this);
}

void TSimTimer::Arm(int interval)
{
    FArmed = true;
    FDue = FClock.Now() + interval;
    FSeq = FClock.NextSeq();
}

void TSimTimer::Disarm()
{
    FArmed = false;
}

void TSimTimer::Tick()
{
    // Re-arm before firing, as a periodic timer does; the handler may stop or restart it.
    FDue += Interval();
    FSeq = FClock.NextSeq();
    Fire();
}

void TSimClock::At(std::int64_t time, std::function<void()> action)
{
    FActions.push_back({time, ++FSeq, std::move(action)});
}

std::int64_t TSimClock::NextTime() const
{
    std::int64_t time = std::numeric_limits<std::int64_t>::max();
    for (const TAction &a : FActions)
        time = std::min(time, a.time);
    for (const TSimTimer *t : FTimers)
        if (t->Armed())
            time = std::min(time, t->Due());
    return time;
}

bool TSimClock::Step()
{
    const std::int64_t time = NextTime();
    if (time == std::numeric_limits<std::int64_t>::max())
        return false;
    FNow = std::max(FNow, time);

    auto first = std::min_element(FActions.begin(), FActions.end(), [](const TAction &a, const TAction &b) {
        return a.time != b.time ? a.time < b.time : a.seq < b.seq;
    });
    if (first != FActions.end() && first->time <= FNow) {
        auto run = std::move(first->action);
        FActions.erase(first);
        run();
        return true;
    }
    // One tick at a time: a tick may stop or re-arm any timer, so choose again after it.
    TSimTimer *due = nullptr;
    for (TSimTimer *t : FTimers)
        if (t->Armed() && t->Due() <= FNow && (!due || t->ArmSeq() < due->ArmSeq()))
            due = t;
    if (due)
        due->Tick();
    return true;
}

void TSimClock::RunUntil(std::int64_t time)
{
    while (NextTime() <= time)
        Step();
    FNow = std::max(FNow, time);
}

TSimHost::TSimHost()
    : FGameTimer(Clock, "GameTimer", FirstTurnPeriod),
      FScrollTimer(Clock, "ScrollTimer", ScrollPeriod),
      FDeleteTimer(Clock, "DeleteTimer", DeletePeriod)
{
}

void TSimHost::Log(const char *op)
{
    if (Recording)
        Records.push_back({Clock.Now(), op});
    if (OnEvent)
        OnEvent(op);
}

void TSimHost::FinishGame()
{
    ++FinishedGames;
    Log("FinishGame");
    if (OnFinishGame)
        OnFinishGame();
}

void TSimHost::ProcessEvents()
{
    // A waiting Next only calls this while a timer it waits for is armed, so a
    // step always finds something to run.
    Clock.Step();
    if (OnEvent)
        OnEvent("ProcessEvents");
}

std::vector<std::int64_t> TSimHost::TimesOf(const std::string &op) const
{
    std::vector<std::int64_t> times;
    for (const TRecord &r : Records)
        if (r.op == op)
            times.push_back(r.time);
    return times;
}
