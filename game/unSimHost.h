// SPDX-License-Identifier: GPL-3.0-or-later
// A host without a window: a simulated clock that runs timer ticks and scripted
// actions in time order, and a record of every host operation with its time.
// Whole games play on it in microseconds; tests, the soak player and the
// benchmarks use it.
#pragma once

#include "game/unAlgo.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace game {

class TSimTimer;

// What a host is told: one event per operation of TGameHost (the switches of
// Next and Undo one each way), and the clock's steps while RunWhile waits.
enum class THostEvent {
    ShowBoard,
    ShowDeleteFlash,
    HideTargetArrow,
    ShowScore,
    ShowLevel,
    ShowProgress,
    EnableNext,
    DisableNext,
    EnableUndo,
    DisableUndo,
    ResetView,
    ShowNextDrop,
    FinishGame,
    Step,
};
const char *HostEventName(THostEvent event);
// Test failures and the soak player's reports name the event.
std::ostream &operator<<(std::ostream &out, THostEvent event);

class TSimClock {
public:
    TSimClock();
    std::int64_t Now() const { return FState->now; }
    // A one-shot action at an absolute simulated time (ms), run in time order
    // with the timer ticks (at equal times: actions first, in the order given).
    void At(std::int64_t time, std::function<void()> action);
    // Runs everything due at the earliest pending time; false if nothing is pending.
    bool Step();
    // Runs everything due up to and including time, then sets the clock to it.
    void RunUntil(std::int64_t time);

private:
    friend class TSimTimer;
    struct TAction {
        std::int64_t time;
        std::int64_t seq;
        std::function<void()> action;
    };
    // Shared with the clock's timers, so that a clock and its timers may be
    // destroyed in either order: a timer unregisters itself when it goes and
    // keeps the state it counts on alive until then.
    struct TState {
        std::int64_t now = 0;
        std::int64_t seq = 0;
        std::vector<TSimTimer *> timers;
        std::vector<TAction> actions;
        std::int64_t NextTime() const; // earliest pending tick or action; max() if none
    };
    std::shared_ptr<TState> FState;
};

class TSimTimer : public TTimer {
public:
    TSimTimer(TSimClock &clock, std::string name, int interval);
    ~TSimTimer() override;
    TSimTimer(const TSimTimer &) = delete;
    TSimTimer &operator=(const TSimTimer &) = delete;
    const std::string &Name() const { return FName; }
    bool Armed() const { return FArmed; }
    std::int64_t Due() const { return FDue; }
    std::int64_t ArmSeq() const { return FSeq; }
    void Tick(); // called by the clock when due

protected:
    void Arm(int first, int interval) override;
    int Remaining() const override;
    void Disarm() override;

private:
    std::shared_ptr<TSimClock::TState> FClock;
    std::string FName;
    bool FArmed = false;
    std::int64_t FDue = 0;
    std::int64_t FSeq = 0;
};

class TSimHost : public TGameHost {
public:
    TSimHost();

    struct TRecord {
        std::int64_t time;
        THostEvent event;
    };

    void ShowBoard() override { Log(THostEvent::ShowBoard); }
    void ShowDeleteFlash() override { Log(THostEvent::ShowDeleteFlash); }
    void HideTargetArrow() override { Log(THostEvent::HideTargetArrow); }
    void ShowScore() override { Log(THostEvent::ShowScore); }
    void ShowLevel() override { Log(THostEvent::ShowLevel); }
    void ShowProgress() override { Log(THostEvent::ShowProgress); }
    void EnableNext(bool on) override
    {
        NextEnabled = on;
        Log(on ? THostEvent::EnableNext : THostEvent::DisableNext);
    }
    void EnableUndo(bool on) override
    {
        UndoEnabled = on;
        Log(on ? THostEvent::EnableUndo : THostEvent::DisableUndo);
    }
    void ResetView() override { Log(THostEvent::ResetView); }
    void ShowNextDrop() override { Log(THostEvent::ShowNextDrop); }
    void FinishGame() override;

    TTimer &GameTimer() override { return FGameTimer; }
    TTimer &ScrollTimer() override { return FScrollTimer; }
    TTimer &DeleteTimer() override { return FDeleteTimer; }

    TSimClock Clock;
    std::vector<TRecord> Records;
    bool Recording = true;
    bool NextEnabled = false;
    bool UndoEnabled = false;
    int FinishedGames = 0;
    // Scripted game-over hand-off (for example a name entry); runs inside FinishGame.
    std::function<void()> OnFinishGame;
    // Called after every operation and every clock step; used by invariant checkers.
    std::function<void(THostEvent event)> OnEvent;

    // Steps the clock as long as the condition holds (for example while a Next
    // waits for its animations). Throws std::logic_error when the condition
    // still holds but nothing is pending, as when a turn waits on an enabled
    // timer of period 0: such a wait would never end.
    void RunWhile(const std::function<bool()> &condition);

    // Times of the records of event.
    std::vector<std::int64_t> TimesOf(THostEvent event) const;

private:
    void Log(THostEvent event);

    TSimTimer FGameTimer;
    TSimTimer FScrollTimer;
    TSimTimer FDeleteTimer;
};

} // namespace game
