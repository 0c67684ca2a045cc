// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/unSimHost.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <stdexcept>

namespace game {

// Runs timers and scripted actions in simulated milliseconds; the time moves only in Step and
// RunUntil. Each timer registers its address in the state it shares with the clock, and Step picks
// the next due action or timer from that state. One counter, seq, numbers both actions and armings
// and so settles the order at equal times. TSimHost puts three timers on one clock and passes its
// operations through Log, while RunWhile drives that clock until a condition no longer holds.
TSimTimer::TSimTimer(TSimClock &clock, std::string name, int interval)
    : TTimer(interval), FClock(clock.FState), FName(std::move(name))
{
    FClock->timers.push_back(this);
}

TSimTimer::~TSimTimer()
{
    // The clock keeps raw pointers, so the address must leave the list before the timer is gone.
    std::erase(FClock->timers, this);
}

void TSimTimer::Arm(int first, int /*interval*/)
{
    FArmed = true;
    // Due times are absolute: armed at 1000 with first 300, the timer is due at 1300, and
    // Remaining at 1100 gives 200.
    FDue = FClock->now + first;
    FSeq = ++FClock->seq;
}

int TSimTimer::Remaining() const
{
    return static_cast<int>(FDue - FClock->now);
}

void TSimTimer::Disarm()
{
    FArmed = false;
}

void TSimTimer::Tick()
{
    // Re-arm before firing, as a periodic timer does; the handler may stop or restart it.
    FDue += Interval();
    // A new number puts this timer behind the others that are due at the same time.
    FSeq = ++FClock->seq;
    // Fire comes last: an interval added after it would push back the due time a handler had just
    // set by restarting the timer.
    Fire();
}

TSimClock::TSimClock() : FState(std::make_shared<TState>()) {}

void TSimClock::At(std::int64_t time, std::function<void()> action)
{
    FState->actions.push_back({time, ++FState->seq, std::move(action)});
}

std::int64_t TSimClock::TState::NextTime() const
{
    std::int64_t time = std::numeric_limits<std::int64_t>::max();
    for (const TAction &a : actions)
        time = std::min(time, a.time);
    for (const TSimTimer *t : timers)
        if (t->Armed())
            time = std::min(time, t->Due());
    return time;
}

bool TSimClock::Step()
{
    // Held for the step: an action may destroy the clock it runs on.
    const std::shared_ptr<TState> state = FState;
    const std::int64_t time = state->NextTime();
    if (time == std::numeric_limits<std::int64_t>::max())
        return false;
    // An action may be given a time already past. With now at 500, one set for 200 runs at 500 and
    // the clock does not go back.
    state->now = std::max(state->now, time);

    auto &actions = state->actions;
    auto first = std::min_element(actions.begin(), actions.end(), [](const TAction &a, const TAction &b) {
        return a.time != b.time ? a.time < b.time : a.seq < b.seq;
    });
    if (first != actions.end() && first->time <= state->now) {
        // The action is moved out and erased before it runs, because it may call At, which can
        // reallocate the vector and invalidate first.
        auto run = std::move(first->action);
        actions.erase(first);
        run();
        return true;
    }
    // One tick at a time: a tick may stop or re-arm any timer, so choose again after it.
    TSimTimer *due = nullptr;
    for (TSimTimer *t : state->timers)
        if (t->Armed() && t->Due() <= state->now && (!due || t->ArmSeq() < due->ArmSeq()))
            due = t;
    // The tick waits until the loop is over, since its handler may create or destroy timers and so
    // change the list.
    if (due)
        due->Tick();
    return true;
}

void TSimClock::RunUntil(std::int64_t time)
{
    // NextTime is asked again on each pass, so work added by an action or tick still runs if it
    // falls within the limit. A 300 ms timer armed at 0 ticks at 300, 600 and 900 in
    // RunUntil(1000).
    while (FState->NextTime() <= time)
        Step();
    FState->now = std::max(FState->now, time);
}

// Clock is declared ahead of the timers and so is built first, which their registration needs.
TSimHost::TSimHost()
    : FGameTimer(Clock, "GameTimer", FirstTurnPeriod),
      FScrollTimer(Clock, "ScrollTimer", ScrollPeriod),
      FDeleteTimer(Clock, "DeleteTimer", DeletePeriod)
{
}

const char *HostEventName(THostEvent event)
{
    switch (event) {
    case THostEvent::ShowBoard:
        return "ShowBoard";
    case THostEvent::ShowDeleteFlash:
        return "ShowDeleteFlash";
    case THostEvent::HideTargetArrow:
        return "HideTargetArrow";
    case THostEvent::ShowScore:
        return "ShowScore";
    case THostEvent::ShowLevel:
        return "ShowLevel";
    case THostEvent::ShowProgress:
        return "ShowProgress";
    case THostEvent::EnableNext:
        return "EnableNext";
    case THostEvent::DisableNext:
        return "DisableNext";
    case THostEvent::EnableUndo:
        return "EnableUndo";
    case THostEvent::DisableUndo:
        return "DisableUndo";
    case THostEvent::ResetView:
        return "ResetView";
    case THostEvent::ShowNextDrop:
        return "ShowNextDrop";
    case THostEvent::FinishGame:
        return "FinishGame";
    case THostEvent::Step:
        return "Step";
    }
    return "?";
}

std::ostream &operator<<(std::ostream &out, THostEvent event) { return out << HostEventName(event); }

void TSimHost::Log(THostEvent event)
{
    // Recording silences only the record; OnEvent is called either way and finds the new entry
    // already stored.
    if (Recording)
        Records.push_back({Clock.Now(), event});
    if (OnEvent)
        OnEvent(event);
}

void TSimHost::FinishGame()
{
    ++FinishedGames;
    Log(THostEvent::FinishGame);
    if (OnFinishGame)
        OnFinishGame();
}

void TSimHost::RunWhile(const std::function<bool()> &condition)
{
    while (condition()) {
        if (!Clock.Step())
            throw std::logic_error("waiting for a timer that never ticks");
        // This goes past Log, so waiting adds no Step entries to Records.
        if (OnEvent)
            OnEvent(THostEvent::Step);
    }
}

std::vector<std::int64_t> TSimHost::TimesOf(THostEvent event) const
{
    std::vector<std::int64_t> times;
    for (const TRecord &r : Records)
        if (r.event == event)
            times.push_back(r.time);
    return times;
}

} // namespace game
