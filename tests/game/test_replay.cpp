// SPDX-License-Identifier: GPL-3.0-or-later
// Replays: games recorded on timers that tick in any order replay event by
// event on the simulated host; the text refuses what is no replay, and the
// player every event that cannot happen, each with its line.
#include "game/unSimReplay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace game;

namespace {

// The window's timers as a test drives them: each ticks only when told, so
// the test picks any interleaving, jitter and all.
struct ManualHost : TSimHost {
    ManualHost() { Recording = false; }
    TManualTimer clock{FirstTurnPeriod}, fall{ScrollPeriod}, removal{DeletePeriod};
    TTimer &GameTimer() override { return clock; }
    TTimer &ScrollTimer() override { return fall; }
    TTimer &DeleteTimer() override { return removal; }
};

// What decides the rest of a game, and what the window shows of it.
struct Snapshot {
    TBoard board;
    std::array<TColor, 6> next;
    // The generator's state is compared along with the visible state, so a replay that draws one
    // number too many or too few differs at that event, even while the board still looks the same.
    std::uint64_t draws;
    int score, level, turns, progress, deleteTicks;
    bool moveDone, flashPhase, removalWhite, paused, nextRunning;
    // The defaulted comparison covers the fields one by one, so a field added here is compared at
    // once, but only means something when Take fills it too.
    friend bool operator==(const Snapshot &, const Snapshot &) = default;
};

Snapshot Take(TGame &g)
{
    // Marks last only until the removal: stale ones that New leaves are no state.
    TBoard board = g.Board;
    // The marks are cleared on the copy, so the running game keeps its own. While the removal
    // timer is enabled they are left in and must match in the replay.
    if (!g.Host().DeleteTimer().Enabled())
        for (TCell &c : board.Cells)
            c.DeleteMark = false;
    // The values follow the order in which Snapshot declares its fields. Neighbours of one type,
    // such as Score and Level, would compile when swapped, so a new field goes to the same place
    // in both lists.
    return {
        board,      g.NextColors, g.DrawState(),      g.Score,    g.Level,        g.Turns, g.Progress(), g.DeleteTicks,
        g.MoveDone, g.FlashPhase, g.RemovalFlashOn(), g.Paused(), g.NextRunning()};
}

// Passes the game's reports on to the recorder and counts the events it keeps.
struct Tap : TGameObserver {
    explicit Tap(TReplayRecorder &r) : recorder(r) {}
    void GameStarted() override
    {
        // The recorder must hear of the new game first, because the count is then taken from its
        // replay. The count restarts at 0, or at 1 for a game begun while paused, and does not
        // carry on from the previous game.
        recorder.GameStarted();
        events = EventCount(recorder.Replay()); // a game begun while paused begins with its pause
    }
    void GameLoaded() override { recorder.GameLoaded(); }
    void GameEnded() override { recorder.GameEnded(); }
    void GameEvent(const TGameEvent &e) override
    {
        // The recorder gets the event before its state is read. An event that takes it over its
        // limits has thereby already ended the recording and is not counted, which keeps the count
        // in step with what the replay holds.
        recorder.GameEvent(e);
        events += recorder.State() == TRecordState::Recording ? 1 : 0;
    }
    TReplayRecorder &recorder;
    std::uint64_t events = 0;
};

// The top cube of the first column at least height high.
std::optional<TCellRef> TallColumn(const TBoard &b, int height)
{
    // Columns are searched by rising x, then rising z, and the first match wins, so on an
    // unchanged board two calls give the same column. The cube returned sits at the real height of
    // the column, which may be more than was asked for.
    for (int x = 1; x <= BoardSize; ++x)
        for (int z = 1; z <= BoardSize; ++z)
            if (const int h = ColumnHeight(b, x, z); h >= height)
                return TCellRef{x, h, z};
    return std::nullopt;
}

// The scan order is fixed as in TallColumn. One column can be left out, which gives a second cube
// apart from the first. The default 0, 0 leaves out none, since columns count from 1.
std::optional<TCellRef> TopCube(const TBoard &b, int skipX = 0, int skipZ = 0)
{
    for (int x = 1; x <= BoardSize; ++x)
        for (int z = 1; z <= BoardSize; ++z)
            if (const int h = ColumnHeight(b, x, z); h && (x != skipX || z != skipZ))
                return TCellRef{x, h, z};
    return std::nullopt;
}

// A game with its moves and blink as the window wires them, recorded, with the
// state after each event the recorder keeps.
struct Table {
    // The members are built in the order they are declared, and each of them uses only earlier
    // ones: the moves need the game, the view and the blink, and the tap needs the recorder. The
    // game then points at this table's own tap, so a table must stay where it was built and not be
    // copied.
    explicit Table(TReplayLimits limits = {}) : recorder(game, blink, limits) { game.Observer = &tap; }
    ManualHost host;
    TGame game{host};
    TNoMoveView view;
    TManualTimer blink{FlashPeriod};
    TMoves moves{game, view, blink};
    TReplayRecorder recorder;
    Tap tap{recorder};
    Snapshot start{};
    std::vector<Snapshot> snapshots;

    void New(std::uint32_t number)
    {
        game.New(number);
        start = Take(game);
        // A game begun while paused already has one event, its pause, and the state after that
        // event is the start state itself. So one copy of the start goes in for it, and none for
        // an unpaused game. From here on snapshots[i] is the state after event i.
        snapshots.assign(tap.events, start);
    }
    // Does one thing, as the window would, and notes the state after it when it was an event.
    void Do(const std::function<void()> &action)
    {
        // Whether something happened is read from the tap's count, so an action that was refused
        // or not recorded adds no snapshot. One action adds at most one snapshot even if it caused
        // two events, so whatever must be compared event by event goes through Do one event at a
        // time.
        const std::uint64_t before = tap.events;
        action();
        if (tap.events != before)
            snapshots.push_back(Take(game));
    }
    bool Tick(TManualTimer &t)
    {
        // A timer that is not armed is left alone and reported as false. Settle ends its loop on
        // that answer, and Jitter simply spends a step on it.
        if (!t.Armed())
            return false;
        Do([&] { t.Tick(); });
        return true;
    }
    void Pause(bool on)
    {
        // The blink timer belongs to the table and not to the host, so it is paused beside the
        // game. Both changes stand in one Do, so the snapshot is taken when the two agree again.
        Do([&] {
            game.SetPaused(on);
            blink.SetPaused(on);
        });
    }
    bool Lost() const { return host.FinishedGames > 0; }
    // Ticks the removal and the fall until the turn has ended and nothing falls.
    void Settle()
    {
        // A pause is lifted first, as an event of its own, because the ticks below need running
        // timers. The game is therefore never paused after Settle, and a test that wants a pause
        // must set it afterwards.
        if (game.Paused())
            Pause(false);
        // The removal is tried first and the fall only when no removal tick was possible. The turn
        // clock and the blink are not ticked here, so the loop brings the present turn to rest
        // without the clock starting another.
        while (Tick(host.removal) || Tick(host.fall)) {
        }
    }
    void Turn()
    {
        // Next is only accepted once the previous turn has ended, so callers settle the game
        // before their first Turn. Each Turn settles again at its end, which lets them be called
        // in a row until the game is lost.
        Do([&] { game.Next(); });
        Settle();
    }
    void Pick(const TCellRef &c)
    {
        Do([&] { moves.Press(c); });
    }
    void Drop(int tx, int tz)
    {
        // The target is set directly in place of steering to it key by key. Setting it is no
        // event, so it stays outside Do, and only the press that follows can add a snapshot.
        moves.TargetX = tx;
        moves.TargetZ = tz;
        moves.Arrow = TArrowState::Free;
        Do([&] { moves.Press(std::nullopt); });
    }
};

// A random interleaving of ticks and the player's moves and commands, each
// only where the window offers it, until the game is lost or steps run out.
void Jitter(Table &t, TRandom &rng, int steps)
{
    TManualTimer *timers[] = {&t.host.clock, &t.host.fall, &t.host.removal, &t.blink};
    for (int i = 0; i < steps && !t.Lost(); ++i) {
        // One draw splits the steps: 70 in 100 tick a timer, 8 pick, 8 steer and drop, 7 ask for
        // the next turn, 4 undo and 3 switch the pause. The choices come from the passed generator
        // alone, so a seed that fails can be run again just as it was.
        const auto r = rng.Below(100);
        if (r < 70) {
            t.Tick(*timers[rng.Below(4)]);
        } else if (r < 78) {
            // A top cube mostly; any cell sometimes, which the game refuses.
            const TCellRef any{static_cast<int>(rng.Below(6)) + 1, static_cast<int>(rng.Below(6)) + 1,
                               static_cast<int>(rng.Below(6)) + 1};
            // Leaving out the random cell's column varies the pick: TopCube gives the first
            // occupied column, or the next one when the random cell lies in that first column. Of
            // the 8 values that lead here, 70 to 75 take this cube, while 76 and 77 take the
            // random cell, as does an empty board.
            const auto top = TopCube(t.game.Board, any.X, any.Z);
            t.Pick(r < 76 && top ? *top : any);
        } else if (r < 86) {
            // Between 0 and 3 key steps come before the press, so the drop sometimes goes to the
            // target as it stood. Each step has its own Do, in case it is an event by itself.
            for (auto k = rng.Below(4); k > 0; --k)
                t.Do([&] { SteerByKey(t.moves, static_cast<TArrowKey>(rng.Below(4)), 0); });
            t.Do([&] { t.moves.Press(std::nullopt); });
        } else if (r < 93) {
            if (t.host.NextEnabled)
                t.Do([&] { t.game.Next(); });
        } else if (r < 97) {
            if (t.host.UndoEnabled)
                t.Do([&] { t.game.Undo(); });
        } else {
            t.Pause(!t.game.Paused());
        }
    }
}

// A fresh game on the simulated host, as the checker has it.
struct Replayed {
    explicit Replayed(const TReplay &replay) : played(replay) {}
    TSimReplay played;
    // The two references lead into played, which must be declared before them. A copy of a
    // Replayed would still refer to the game and player of the one it was copied from.
    TGame &game = played.Game;
    TReplayPlayer &player = played.Player;
};

// The recording goes through its text form, is read back and played one event at a time on a fresh
// game, with the state compared after each event. The first difference thus names the event that
// caused it, where comparing only the ends would not. A failed ASSERT leaves this function only,
// and the calling test goes on.
void ExpectReplaysEventByEvent(const Table &t)
{
    const TReplay recorded = t.recorder.Replay();
    const TReplay replay = ParseReplay(FormatReplay(recorded));
    ASSERT_EQ(replay, recorded) << "the text keeps everything";
    Replayed r(replay);
    Snapshot start = t.start;
    start.paused = false; // a game begun while paused replays its pause as its first event
    ASSERT_TRUE(Take(r.game) == start);
    // Total counts single events and not entries, so a run of five ticks counts as 5. The sizes
    // must agree before the loop, which uses one index for both and stops at the number of
    // snapshots.
    ASSERT_EQ(r.player.Total(), t.snapshots.size());
    for (std::size_t i = 0; i < t.snapshots.size(); ++i) {
        // The message is built only when the step fails, so Error() is not read while there is
        // none. The end cannot be the cause of a failure here, because the totals were found equal
        // above.
        ASSERT_TRUE(r.player.Step()) << "event " << i << ": " << r.player.Error()->what();
        ASSERT_TRUE(Take(r.game) == t.snapshots[i]) << "event " << i << " of " << t.snapshots.size();
    }
    EXPECT_TRUE(r.player.AtEnd());
    EXPECT_FALSE(r.player.Step());
    EXPECT_EQ(r.player.Mismatch(), "");
    EXPECT_EQ(r.player.Lost(), t.Lost());
}

} // namespace

TEST(Replay, GamesOnJitteryTimersReplayEventByEventOnTheSimulatedHost)
{
    // These count which situations the sixteen games really met. They are checked at the end, so a
    // change to the seeds or to the mix in Jitter cannot quietly leave a situation untested.
    int lost = 0, blinking = 0, moved = 0, paused = 0, relaxed = 0;
    for (std::uint32_t seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        Table t;
        TRandom rng(SplitMix64(seed));
        // Seeds 4, 8, 12 and 16 play relaxed. The mode is set before New, so that the whole
        // recorded game runs under one mode.
        t.game.RelaxedNext = seed % 4 == 0;
        t.New(seed);
        if (seed % 2 == 0) {
            // Half the games begin where another one stopped: a cube picked
            // or a move made before New, the game paused.
            Jitter(t, rng, 200);
            // The random play may stop paused or in the middle of a turn. Settling it first gives
            // the pick or the move below a turn at rest to work on.
            t.Settle();
            if (seed % 4 == 2)
                t.Pick(*TopCube(t.game.Board));
            else if (!t.game.MoveDone) {
                t.Pick(*TopCube(t.game.Board));
                t.Drop(1, 1);
            }
            // Among the even seeds, 2, 8, 10 and 16 pause here and the other four do not. Settle
            // has already lifted any earlier pause, so for those four this changes nothing.
            t.Pause(seed % 8 < 4);
            t.New(seed + 1000);
        }
        Jitter(t, rng, 3000);
        // Seeds 3, 6, 9, 12 and 15 are played on without moves until they are lost, so that
        // finished games are among those replayed and not just games cut off while running.
        if (seed % 3 == 0) {
            t.Settle();
            while (!t.Lost())
                t.Turn();
        }
        ASSERT_EQ(t.recorder.State(), t.Lost() ? TRecordState::Ended : TRecordState::Recording);
        ExpectReplaysEventByEvent(t);
        const TReplay replay = t.recorder.Replay();
        lost += replay.ended;
        blinking += replay.blink;
        moved += replay.moved;
        paused += !replay.entries.empty() && replay.entries[0].event.kind == TGameEventKind::Pause;
        relaxed += replay.relaxed;
    }
    // The games cover what they are here for.
    EXPECT_GE(lost, 2);
    EXPECT_GE(blinking, 1);
    EXPECT_EQ(moved, 0) << "New starts with a clean turn: no game begins with its move used up";
    EXPECT_GE(paused, 1);
    EXPECT_GE(relaxed, 2);
}

TEST(Replay, PlayersClockKeepsTheTimersPaceOfAGameLeftToTheTurnClock)
{
    // Ticks alone, on the simulated clock: the player's clock must give each
    // the time it came at (actions keep no time, so none are made).
    TSimHost host;
    host.Recording = false;
    TGame game{host};
    TNoMoveView view;
    TSimTimer blink{host.Clock, "FlashTimer", FlashPeriod};
    TMoves moves{game, view, blink};
    TReplayRecorder recorder{game, blink};
    struct Times : Tap {
        using Tap::Tap;
        void GameEvent(const TGameEvent &e) override
        {
            Tap::GameEvent(e);
            at.push_back(clock->Now());
        }
        const TSimClock *clock = nullptr;
        std::vector<std::int64_t> at;
    } times{recorder};
    // The clock must be set before New, because an event may already be reported while the game
    // starts and the handler reads the clock on each one.
    times.clock = &host.Clock;
    game.Observer = &times;
    game.New(77);
    host.RunWhile([&] { return host.FinishedGames == 0; });

    Replayed r(recorder.Replay());
    ASSERT_EQ(r.player.Total(), times.at.size());
    for (std::size_t i = 0; i < times.at.size(); ++i) {
        // The time is checked on both sides of the step: the player must announce the coming
        // event's time beforehand and stand at exactly that time afterwards.
        ASSERT_EQ(r.player.NextTime(), times.at[i]) << "event " << i;
        ASSERT_TRUE(r.player.Step());
        ASSERT_EQ(r.player.Time(), times.at[i]) << "event " << i;
    }
    // This also keeps the test from passing on a recording with no events, where the loop above
    // would compare nothing.
    EXPECT_GT(r.player.Time(), 100000) << "a game of several turns";
}

TEST(Replay, RecorderKeepsOnlyGamesThatItsNewBegan)
{
    Table t;
    EXPECT_EQ(t.recorder.State(), TRecordState::None);
    EXPECT_EQ(t.recorder.Replay(), TReplay{});

    t.New(3);
    t.Settle();
    t.Do([&] { t.game.Next(); }); // its drop still falls
    t.New(4);
    EXPECT_EQ(t.recorder.State(), TRecordState::InTurn) << "game 3's turn goes on in game 4";
    EXPECT_FALSE(t.recorder.HasReplay());
    EXPECT_EQ(t.recorder.Replay(), TReplay{});

    // Settling ends the turn that game 3 left open. Game 5 then begins on a clean turn and is
    // recorded from its start, unlike game 4.
    t.Settle();
    t.New(5);
    t.Settle();
    const TReplay running = t.recorder.Replay();
    EXPECT_EQ(running.number, 5u);
    EXPECT_FALSE(running.ended);
    EXPECT_EQ(running.turns, 0);

    t.game.StartLoadedGame(); // as Open does after reading the file
    EXPECT_EQ(t.recorder.State(), TRecordState::Opened);
    EXPECT_FALSE(t.recorder.HasReplay());
}

TEST(Replay, RecorderHandsOverTheLostGameOnceAndKeepsItUntilTheNextNew)
{
    Table t;
    std::vector<TReplay> handed;
    t.recorder.OnEnded = [&](const TReplay &r) { handed.push_back(r); };
    t.New(21);
    t.Settle();
    while (!t.Lost())
        t.Turn();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_TRUE(handed[0].ended);
    EXPECT_EQ(handed[0].turns, t.game.Turns);
    EXPECT_EQ(handed[0].score, t.game.Score);
    EXPECT_GT(handed[0].score, 0);

    // After the loss nothing more is kept: the board is empty, the game over.
    t.Tick(t.host.fall);
    t.Pause(true);
    // The recorder is no longer recording, so the tick and the pause above added neither events
    // nor snapshots. That is why the comparison below still finds as many snapshots as the replay
    // has events.
    EXPECT_EQ(t.recorder.Replay(), handed[0]);
    ExpectReplaysEventByEvent(t);

    t.New(22);
    EXPECT_EQ(t.recorder.State(), TRecordState::Recording);
    EXPECT_EQ(EventCount(t.recorder.Replay()), 1u) << "game 22 begins paused";
}

TEST(Replay, WhatTheRecorderKeepsWithinItsLimitsReadsBackUnderThem)
{
    // At most 3 entries (14 lines besides them) and 40 events.
    const TReplayLimits limits{1 << 20, 17, 40};
    Table t(limits);
    t.New(8);
    std::size_t kept = 0;
    // Each step ticks where it can and otherwise asks for the next turn, until the recorder gives
    // up. As long as there is a replay, its text must be readable under the very limits it was
    // recorded with. The size is noted only then, so what remains is the last one that fitted, 3.
    while (t.recorder.HasReplay()) {
        if (!t.Tick(t.host.removal) && !t.Tick(t.host.fall))
            t.Do([&] { t.game.Next(); });
        if (t.recorder.HasReplay()) {
            kept = t.recorder.Replay().entries.size();
            EXPECT_NO_THROW(ParseReplay(FormatReplay(t.recorder.Replay()), limits));
        }
    }
    EXPECT_EQ(kept, 3u);
    EXPECT_EQ(t.recorder.State(), TRecordState::TooLong);
    EXPECT_EQ(t.recorder.Replay(), TReplay{});

    // Here the lines leave plenty of room. Ticks of one kind form a single run, so the number of
    // entries hardly grows, and it is the limit of 40 events that the 41st tick breaks.
    Table ticks({1 << 20, 1000, 40});
    ticks.game.RelaxedNext = true; // the turn clock ticks on without ending turns
    ticks.New(8);
    for (int i = 0; i < 41; ++i)
        ticks.Tick(ticks.host.clock);
    EXPECT_EQ(ticks.recorder.State(), TRecordState::TooLong) << "41 ticks in one run";
}

// An event that cannot happen where it stands, after a recorded beginning.
TEST(Replay, PlayerRefusesEventsThatCannotHappenWithTheirLine)
{
    using K = TGameEventKind;
    // Plays turns without moves until the board has what a case needs. A game lost on the way is a
    // failure, since the case would then be refused for the loss and not for its own reason.
    const auto until = [](Table &t, const std::function<bool()> &done) {
        t.Settle();
        while (!done() && !t.Lost())
            t.Turn();
        ASSERT_FALSE(t.Lost());
    };
    struct Case {
        const char *what;
        std::function<void(Table &)> before;
        std::function<TGameEvent(Table &)> event;
        std::string reason;
    };
    // Makes the event for cases that need only a kind. The kind is captured by value because the
    // returned function is called long after this one has ended.
    const auto plain = [](K kind) { return [kind](Table &) { return TGameEvent{kind}; }; };
    const Case cases[] = {
        {"removal at the start", [](Table &) {}, plain(K::RemovalTick), "a removal tick while that timer is stopped"},
        {"blink with nothing picked", [](Table &) {}, plain(K::BlinkTick), "a blink tick while that timer is stopped"},
        {"undo with nothing to undo", [](Table &) {}, plain(K::Undo), "'undo' that the game refused"},
        {"resume unpaused", [](Table &) {}, plain(K::Resume), "'resume' that changes nothing"},
        {"clear with nothing blinking", [](Table &) {}, plain(K::Clear), "'clear' with no blink to stop"},
        {"drop with nothing picked", [](Table &) {},
         [](Table &) {
             return TGameEvent{K::Drop, 1, 0, 1};
         },
         "'drop' with no cube picked up"},
        {"next when paused", [](Table &t) { t.Pause(true); }, plain(K::Next), "'next' while the game is paused"},
        {"clock when paused", [](Table &t) { t.Pause(true); }, plain(K::TurnClockTick),
         "a tick of the turn clock while the game is paused"},
        {"next in a turn's end", [](Table &t) { t.Do([&] { t.game.Next(); }); }, plain(K::Next),
         "'next' while the turn is still ending"},
        {"pick of an empty cell", [](Table &) {},
         [](Table &) {
             return TGameEvent{K::Pick, 1, 1, 1};
         },
         "'pick' of an empty cell"},
        {"pick of a covered cube", [&](Table &t) { until(t, [&] { return TallColumn(t.game.Board, 2).has_value(); }); },
         [](Table &t) {
             // The column is at least two high, so its cube at height 1 has another on top of it.
             const TCellRef c = *TallColumn(t.game.Board, 2);
             return TGameEvent{K::Pick, std::uint8_t(c.X), 1, std::uint8_t(c.Z)};
         },
         "'pick' of a covered cube"},
        {"second pick",
         [](Table &t) {
             t.Settle();
             t.Pick(*TopCube(t.game.Board));
         },
         [](Table &t) {
             // The first call finds again the cube that was picked, and the second leaves its
             // column out. The new pick names an uncovered cube, so only the one already held
             // stands in its way.
             const TCellRef first = *TopCube(t.game.Board);
             const TCellRef c = *TopCube(t.game.Board, first.X, first.Z);
             return TGameEvent{K::Pick, std::uint8_t(c.X), std::uint8_t(c.Y), std::uint8_t(c.Z)};
         },
         "'pick' while a cube is picked up"},
        {"pick after the move",
         [](Table &t) {
             t.Settle();
             t.Pick(*TopCube(t.game.Board));
             t.Drop(6, 6);
         },
         [](Table &t) {
             const TCellRef c = *TopCube(t.game.Board);
             return TGameEvent{K::Pick, std::uint8_t(c.X), std::uint8_t(c.Y), std::uint8_t(c.Z)};
         },
         "'pick' after this turn's move"},
        {"drop into a full column",
         [&](Table &t) {
             until(t, [&] { return TallColumn(t.game.Board, BoardSize).has_value(); });
             const TCellRef full = *TallColumn(t.game.Board, BoardSize);
             // The cube to be moved comes from another column than the full one, so the full
             // column stays full and is found again when the event is made.
             t.Pick(*TopCube(t.game.Board, full.X, full.Z));
         },
         [](Table &t) {
             const TCellRef full = *TallColumn(t.game.Board, BoardSize);
             return TGameEvent{K::Drop, std::uint8_t(full.X), 0, std::uint8_t(full.Z)};
         },
         "'drop' into a full column"},
        {"next after the loss",
         [](Table &t) {
             t.Settle();
             while (!t.Lost())
                 t.Turn();
         },
         plain(K::Next), "'next' after the game was lost"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Table t;
        t.New(2024);
        c.before(t);
        TReplay replay = t.recorder.Replay();
        // The impossible event goes behind the genuine recording as a single entry with a count of
        // 1. It then passes through the text, because the player can name a line only for events
        // that were read from one.
        replay.entries.push_back({c.event(t), 1, 0});
        const std::string text = FormatReplay(replay);
        Replayed r(ParseReplay(text));
        EXPECT_FALSE(r.player.Run());
        ASSERT_TRUE(r.player.Failed());
        EXPECT_EQ(r.player.Error()->Reason(), c.reason);
        const auto lines = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n'));
        EXPECT_EQ(r.player.Error()->Line(), lines - 1) << "the line before 'end'";
        EXPECT_EQ(r.player.Played(), r.player.Total() - 1) << "everything before it played";
    }
}

namespace {

const std::string Small = "trilliqube-replay 1\n"
                          "version 1.0.0\n"
                          "number 42\n"
                          "mode normal\n"
                          "blink off\n"
                          "phase 0\n"
                          "moved no\n"
                          "score 0\n"
                          "level 1\n"
                          "turns 1\n"
                          "ended no\n"
                          "digest fc4be8758989f293\n"
                          "events 7\n"
                          "f5 c next\n"
                          "end\n";

std::string Edited(std::string text, const std::string &from, const std::string &to)
{
    // Only the first occurrence is replaced. A piece that is not found fails the test, since the
    // case would otherwise try the unedited text. The text is then returned as it is, because
    // replacing at npos would throw.
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

} // namespace

TEST(Replay, PlayerStepsOneTickOrActionAtATimeAndComparesTheEnd)
{
    Replayed r(ParseReplay(Small));
    EXPECT_EQ(r.player.Total(), 7u);
    const std::vector<TGameEventKind> order = {
        TGameEventKind::FallTick, TGameEventKind::FallTick,      TGameEventKind::FallTick, TGameEventKind::FallTick,
        TGameEventKind::FallTick, TGameEventKind::TurnClockTick, TGameEventKind::Next};
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_TRUE(r.player.Upcoming().has_value());
        EXPECT_EQ(r.player.Upcoming()->kind, order[i]) << i;
        EXPECT_EQ(r.player.Played(), i);
        ASSERT_TRUE(r.player.Step());
    }
    EXPECT_EQ(r.game.Progress(), 100) << "Next refilled the gauge";
    EXPECT_TRUE(r.game.NextRunning()) << "the drop falls";
    EXPECT_TRUE(r.player.AtEnd());
    EXPECT_FALSE(r.player.Upcoming().has_value());
    EXPECT_FALSE(r.player.Step());
    EXPECT_FALSE(r.player.Failed());
    EXPECT_EQ(r.player.Mismatch(), "");

    // A wrong result in the header is no playing error: Run still succeeds, and Mismatch lists
    // each value that differs from the recorded one.
    Replayed other(ParseReplay(Edited(Edited(Small, "score 0", "score 5"), "ended no", "ended yes")));
    EXPECT_TRUE(other.player.Run());
    EXPECT_EQ(other.player.Mismatch(), "score 0 (recorded 5), the game still runs (recorded: lost)");
    Replayed moved(ParseReplay(Edited(Small, "digest fc4be8758989f293", "digest fc4be8758989f294")));
    EXPECT_TRUE(moved.player.Run());
    EXPECT_EQ(moved.player.Mismatch(), "digest fc4be8758989f293 (recorded fc4be8758989f294)");
}

TEST(Replay, TextThatIsNoReplayIsRefusedWithItsLine)
{
    struct Case {
        std::string text;
        std::uint32_t line;
        std::string reason;
    };
    const Case cases[] = {
        {"", 0, "empty: no replay"},
        {"\x89PNG\r\n\x1a\n", 1, "not a replay: the first line is not 'trilliqube-replay 1'"},
        {Edited(Small, "replay 1", "replay 2"), 1, "replay format '2' is not known: this game reads format 1"},
        {Edited(Small, "score 0\n", ""), 12, "no 'score' before the events"},
        {Edited(Small, "mode normal\n", "mode normal\nmode relaxed\n"), 5, "'mode' given twice"},
        {Edited(Small, "blink off", "colour red"), 5, "unknown key 'colour'"},
        {Edited(Small, "number 42", "number 4294967296"), 3, "'number' needs a number from 0 to 4294967295"},
        {Edited(Small, "number 42", "number -1"), 3, "'number' needs a number from 0 to 4294967295"},
        {Edited(Small, "level 1", "level 0"), 9, "'level' needs a number from 1 to 2147483647"},
        {Edited(Small, "mode normal", "mode fast"), 4, "'mode' is 'relaxed' or 'normal'"},
        {Edited(Small, "digest fc4be8758989f293", "digest 12"), 12, "'digest' needs 16 hexadecimal digits"},
        {Edited(Small, "version 1.0.0", "version"), 2, "'version' needs up to 64 printable characters"},
        {Edited(Small, "f5 c next", "f5 c next pick 7 1 1"), 14, "'pick' needs 3 numbers from 1 to 6"},
        {Edited(Small, "f5 c next", "f5 c next drop 1"), 14, "'drop' needs 2 numbers from 1 to 6"},
        {Edited(Small, "f5", "f0"), 14, "the count of 'f0' is not from 1 to 10000000"},
        {Edited(Small, "f5", "f99999999999"), 14, "the count of 'f99999999999' is not from 1 to 10000000"},
        {Edited(Small, "next", "jump"), 14, "unknown event 'jump'"},
        {Edited(Small, "events 7", "events 8"), 15, "8 events announced, 7 given"},
        {Edited(Small, "end\n", ""), 14, "the text ends before its 'end' line: it is cut short"},
        {Edited(Small, "events 7\n", ""), 13, "unknown key 'f5'"},
        {Small + "c\n", 16, "text after the 'end' line"},
        {Edited(Small, "next\nend", "next end"), 14, "'end' stands alone on its line"},
        {Edited(Small, "c next", std::string("c\0next", 6)), 14, "a control character"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The exception is caught by hand because its reason and its line are both compared. The
        // failure after the call is reached only when the text was accepted.
        try {
            ParseReplay(c.text);
            ADD_FAILURE() << "read";
        } catch (const TReplayError &e) {
            EXPECT_EQ(e.Reason(), c.reason);
            EXPECT_EQ(e.Line(), c.line);
        }
    }

    // Cut anywhere, the text is refused; only its last line ending may go.
    for (std::size_t cut = 0; cut + 1 < Small.size(); ++cut)
        EXPECT_THROW(ParseReplay(Small.substr(0, cut)), TReplayError) << cut;
    // The loop above stops at two characters short of the full text, which cuts into the word
    // 'end'. One character short, only the final line feed is gone, and that must read the same as
    // the whole.
    EXPECT_EQ(ParseReplay(Small.substr(0, Small.size() - 1)), ParseReplay(Small));

    std::string crlf;
    for (char ch : Small)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_EQ(ParseReplay(crlf), ParseReplay(Small)) << "CR LF endings read as LF";
}

TEST(Replay, LimitsBoundWhatIsRead)
{
    struct Case {
        TReplayLimits limits;
        std::uint32_t line;
        std::string reason;
    };
    const Case cases[] = {
        {{Small.size() - 1, 1000, 1000}, 0, "larger than " + std::to_string(Small.size() - 1) + " bytes"},
        {{1 << 20, 14, 1000}, 15, "more than 14 lines"},
        {{1 << 20, 1000, 6}, 13, "'events' needs a number from 0 to 6"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        try {
            ParseReplay(Small, c.limits);
            ADD_FAILURE() << "read";
        } catch (const TReplayError &e) {
            EXPECT_EQ(e.Reason(), c.reason);
            EXPECT_EQ(e.Line(), c.line);
        }
    }
    // A count beyond the events a recording may hold, announced or not.
    try {
        // The announced 6 is within the limit, so the header passes. The runs then add up to 3 + 2
        // + 1 + 1 = 7, which must be refused from the counting alone.
        ParseReplay(Edited(Edited(Small, "events 7", "events 6"), "f5", "f3 f2"), {1 << 20, 1000, 6});
        ADD_FAILURE();
    } catch (const TReplayError &e) {
        EXPECT_EQ(e.Reason(), "more than 6 events");
    }
    try {
        // Fifteen separate f, the c and the next make 17 runs on a single line. The text has just
        // 15 lines, so the line limit of 16 must also hold for the runs.
        ParseReplay(Edited(Edited(Small, "events 7", "events 17"), "f5", "f f f f f f f f f f f f f f f"),
                    {1 << 20, 16, 1000});
        ADD_FAILURE();
    } catch (const TReplayError &e) {
        EXPECT_EQ(e.Reason(), "more than 16 runs of ticks and actions");
    }
}

TEST(Replay, TheDocumentedExampleReplaysAsItStates)
{
    // If the file cannot be opened, the text stays empty and the search for the example fails the
    // test.
    std::ifstream in(std::string(TRQ_SOURCE_DIR) + "/docs/replay.md");
    std::stringstream doc;
    doc << in.rdbuf();
    const std::string text = doc.str();
    const auto from = text.find("```\ntrilliqube-replay");
    ASSERT_NE(from, std::string::npos);
    // The 4 skips the opening fence, three backquotes and a line feed. Without it the search would
    // find the opening fence again, and the example would not be cut out. The same 4 is taken off
    // the length below.
    const auto to = text.find("```", from + 4);
    const TReplay replay = ParseReplay(text.substr(from + 4, to - from - 4));
    Replayed r(replay);
    EXPECT_TRUE(r.player.Run()) << r.player.Error()->what();
    EXPECT_EQ(r.player.Mismatch(), "");
}
