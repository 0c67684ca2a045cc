// SPDX-License-Identifier: GPL-3.0-or-later
// Replays: a game from its New as the model saw it (its number and mode, then
// every timer tick it acted on and every move and command that changed it, in
// their order), its text form (docs/replay.md), the recorder that writes it
// down and the player that feeds it to a game again.
//
// Wall time is not kept. In the window the timers tick with jitter and may
// interleave otherwise than on a simulated clock; what decides the game is the
// order in which ticks and actions reach the model, and a replay keeps exactly
// that, so feeding it to a fresh game gives the same game event by event.
#pragma once

#include "game/unMove.h"
#include "game/unObserver.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// What a replay may hold. A recording that outgrows them is dropped; a text
// beyond them is refused. The defaults hold weeks of play (a tick costs a few
// bytes at most, a run of one kind of tick one token) while keeping a hostile
// file's reading and playing to seconds and tens of megabytes.
struct TReplayLimits {
    std::size_t maxBytes = std::size_t(8) << 20;
    // Also the most runs and actions: a recording writes at most one per line,
    // each in less than 12 bytes, so that its text stays well within maxBytes.
    std::size_t maxLines = 500000;
    std::uint64_t maxEvents = 10000000; // ticks and actions together
};

// One entry of the events: an action, or count ticks of one timer in a row.
struct TReplayEntry {
    TGameEvent event;
    std::uint32_t count = 1;
    std::uint32_t line = 0; // the line of the text it was read from; 0 when recorded

    friend bool operator==(const TReplayEntry &a, const TReplayEntry &b)
    {
        return a.event == b.event && a.count == b.count;
    }
};

struct TReplay {
    std::string version = "0"; // the game's version that recorded it
    std::uint32_t number = 0;
    bool relaxed = false;
    // How the game before left what New does not reset: the blink of a cube
    // picked there still runs, the phase it (and the removal flash) stands in,
    // and its turn's move was made, so this game's first turn has none.
    bool blink = false;
    bool phase = false;
    bool moved = false;
    // The game as the recording left it.
    int score = 0;
    int level = 1;
    int turns = 0;
    bool ended = false;       // lost at the last event
    std::uint64_t digest = 0; // GameDigest after the last event (before a loss empties the board)
    std::vector<TReplayEntry> entries;

    friend bool operator==(const TReplay &, const TReplay &) = default;
};

// Ticks and actions of all entries.
std::uint64_t EventCount(const TReplay &replay);

// A fingerprint of a game: every cell (occupied, picked, colour, which an
// empty cell keeps from its last cube), the preview and where the draws stand.
// Two games with it equal have, but for a chance of 2^-64, had the same
// course: a moved cube leaves its colours elsewhere, a drop draws elsewhere.
std::uint64_t GameDigest(const TGame &game);

// A text that is no replay, or a replay that cannot be played: the line it
// stands on (0 when it is about the whole text) and the reason.
class TReplayError : public std::runtime_error {
public:
    TReplayError(std::uint32_t line, const std::string &reason);
    std::uint32_t Line() const { return FLine; }
    const std::string &Reason() const { return FReason; }

private:
    std::uint32_t FLine;
    std::string FReason;
};

constexpr std::string_view ReplayMagic = "trilliqube-replay";
constexpr int ReplayFormat = 1;

// The text of a replay: LF line endings, one line per action with the ticks
// before it.
std::string FormatReplay(const TReplay &replay);
// Reads a replay's text; throws TReplayError with the line at the first fault.
TReplay ParseReplay(std::string_view text, const TReplayLimits &limits = {});

// A view of the moves that shows nothing: a game played without a window
// (a replay checked headless, the soak player).
struct TNoMoveView final : TMoveView {
    void SetCubeVisible(const TCellRef &, bool) override {}
    void ArrowChanged() override {}
    void ShowMessage(int) override {}
};

// A timer for the host of a replayed game: it never ticks by itself (the
// player ticks the game), and Tick() fires it where a test or tool wants to.
class TManualTimer : public TTimer {
public:
    explicit TManualTimer(int interval) : TTimer(interval) {}
    bool Armed() const { return FArmed; }
    void Tick() { Fire(); }

protected:
    void Arm(int first, int /*interval*/) override { FArmed = true, FFirst = first; }
    int Remaining() const override { return FFirst; }
    void Disarm() override { FArmed = false; }

private:
    bool FArmed = false;
    int FFirst = 0;
};

// Why the recorder has no replay of the current game.
enum class TRecordState {
    None,      // no game began since the recorder was made
    Recording, // the game since its New, so far
    Ended,     // the game since its New up to its loss
    Opened,    // a saved game: it did not begin with New
    InTurn,    // New came while the game before still ended a turn, which goes on in this one
    TooLong,   // beyond the limits
};

// Watches a game (as its Observer, from construction to destruction) and
// records each game from its New. flash is the blink timer of the game's TMoves.
class TReplayRecorder final : public TGameObserver {
public:
    TReplayRecorder(TGame &game, const TTimer &flash, TReplayLimits limits = {});
    ~TReplayRecorder() override;
    TReplayRecorder(const TReplayRecorder &) = delete;
    TReplayRecorder &operator=(const TReplayRecorder &) = delete;

    TRecordState State() const { return FState; }
    bool HasReplay() const { return FState == TRecordState::Recording || FState == TRecordState::Ended; }
    // The recording: while it runs, with the game's score, level and turns as
    // they stand; once ended, as the loss left them. Empty without a replay.
    TReplay Replay() const;

    // Written into every replay: the program's version.
    std::string Version;
    // Called at the loss of a recorded game, before the host's hand-off.
    std::function<void(const TReplay &)> OnEnded;

    void GameStarted() override;
    void GameLoaded() override;
    void GameEnded() override;
    void GameEvent(const TGameEvent &event) override;

private:
    void Stop(TRecordState state);

    TGame &FGame;
    const TTimer &FFlash;
    TGameObserver *FPrevious;
    TReplayLimits FLimits;
    TRecordState FState = TRecordState::None;
    TReplay FReplay;
    std::uint64_t FEvents = 0;
};

// Feeds a replay to a game, one event (a tick or an action) per Step. The
// game, its TMoves and the blink timer are the player's while it lives: made
// for it, on a host whose timers do not tick by themselves (TManualTimer, or a
// TSimHost whose clock is not run), since the player ticks the game. The
// player begins the game at once (mode, New with the number, and what the
// game before left), so that the board stands before the first step.
class TReplayPlayer final : public TGameObserver {
public:
    TReplayPlayer(const TReplay &replay, TGame &game, TMoves &moves, TTimer &flash);
    ~TReplayPlayer() override;
    TReplayPlayer(const TReplayPlayer &) = delete;
    TReplayPlayer &operator=(const TReplayPlayer &) = delete;

    // Plays the next event. False when none was played: every event has
    // been, or the event cannot happen in the game as it stands (Failed).
    bool Step();
    // Steps to the end; false when an event failed.
    bool Run();

    bool AtEnd() const { return FEntry >= FReplay.entries.size(); }
    bool Failed() const { return FError.has_value(); }
    // The reason and line of the event that could not happen.
    const std::optional<TReplayError> &Error() const { return FError; }
    std::uint64_t Played() const { return FPlayed; }
    std::uint64_t Total() const { return FTotal; }
    // The event that Step plays next.
    std::optional<TGameEvent> Upcoming() const;
    bool Lost() const { return FEnded; }

    // After the last event: how the game differs from the end the replay
    // states (score, level, turns, lost or not, digest); empty when it matches.
    std::string Mismatch() const;

    // A clock for a viewer's pace: the ticks come at their timers' intervals,
    // each action at the time of the event before it (actions keep no time).
    // Time() is when the last event played, NextTime() when the next one is due.
    std::int64_t Time() const { return FNow; }
    std::int64_t NextTime() const;

    void GameStarted() override {}
    void GameLoaded() override {}
    void GameEnded() override;
    void GameEvent(const TGameEvent &event) override;

private:
    // What the model's timers were at the last look, and when each ticks next.
    struct TPace {
        bool enabled = false;
        bool paused = false;
        int interval = 0;
        std::int64_t due = 0;
        std::int64_t left = 0; // while paused
    };
    // Why the event cannot happen now; empty when it can.
    std::string Refusal(const TGameEvent &event) const;
    void Play(const TGameEvent &event);
    TTimer &TimerOf(TGameEventKind tick) const;
    void Fail(const std::string &reason);
    // The timers as the last event left them: a timer started or changed
    // counts from now, as TTimer restarts it.
    void Watch();

    TReplay FReplay;
    TGame &FGame;
    TMoves &FMoves;
    TTimer &FFlash;
    TGameObserver *FPrevious;
    std::size_t FEntry = 0;
    std::uint32_t FRepeat = 0; // ticks of the current entry played
    std::uint64_t FPlayed = 0;
    std::uint64_t FTotal = 0;
    bool FEnded = false;
    std::uint64_t FEndDigest = 0;  // at the loss, before the board is emptied
    std::vector<TGameEvent> FTold; // what the model told during one step
    std::optional<TReplayError> FError;
    std::int64_t FNow = 0;
    TPace FPace[4];
};

} // namespace game
