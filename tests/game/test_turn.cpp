// SPDX-License-Identifier: GPL-3.0-or-later
// The turn cycle on the simulated clock: every time below is in simulated ms.
#include "game/unAlgo.h"
#include "game/unMove.h"
#include "game/unSimHost.h"
#include "tests/support/boards.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace game;

namespace {

// Sets only Occupied and Color, so a cube can be placed in mid-air or completing a line: nothing
// reacts until a turn ends.
void Put(TBoard &b, int x, int y, int z, TColor c)
{
    b(x, y, z).Occupied = true;
    b(x, y, z).Color = c;
}

// A column of three red under a blue, beside two blue on the floor: the red
// line's removal lets the blue fall into a line of its own, a second wave.
void PutTwoWaves(TBoard &b)
{
    Put(b, 1, 1, 1, clRed);
    Put(b, 1, 2, 1, clRed);
    Put(b, 1, 3, 1, clRed);
    // Once the three red are gone the blue falls from y 4 to y 1, three cells, and completes the
    // row x 1 to 3 with the two blue on the floor.
    Put(b, 1, 4, 1, clBlue);
    Put(b, 2, 1, 1, clBlue);
    Put(b, 3, 1, 1, clBlue);
}

class Turn : public ::testing::Test {
protected:
    // A fixed seed makes the random drops repeat from run to run; the tests still avoid relying on
    // where a cube lands.
    Turn() { game.Seed(1234); }
    // A game in progress at level 1 with an empty board, as after New with nothing dropped.
    void StartEmpty()
    {
        game.ResetBoard();
        // Dropping the events recorded so far lets a test compare exact event times and counts
        // from here on. The clock itself is not set back.
        host.Records.clear();
    }
    // Next's later steps run from the timers' ticks: let the clock run until it has ended.
    void RunTurn()
    {
        // When the turn waits on a timer that will not tick, RunWhile throws std::logic_error, so
        // a stuck turn fails the test instead of hanging it.
        host.RunWhile([&] { return game.NextRunning(); });
    }
    void NextToEnd()
    {
        game.Next();
        RunTurn();
    }
    TSimHost host;
    // Has to stay declared after host: it is built with a reference to host, and the reverse order
    // of destruction lets the game go first.
    TGame game{host};
};

} // namespace

TEST_F(Turn, NewDropsSixCubesThatFallOneCellPerFiftyMs)
{
    game.New();
    EXPECT_EQ(game.Level, 1);
    EXPECT_EQ(game.Board.OccupiedCount(), 6);
    EXPECT_TRUE(host.NextEnabled);
    EXPECT_FALSE(host.UndoEnabled);
    // The turn's clock is cut into ten ticks, so a first turn of 100 s needs an interval of 10000
    // ms.
    EXPECT_EQ(host.GameTimer().Interval(), 10000);
    EXPECT_TRUE(host.ScrollTimer().Enabled());
    EXPECT_EQ(host.TimesOf(THostEvent::ShowBoard), std::vector<std::int64_t>{0}) << "the drop is not shown by New";

    // Well past the landing, so a scroll timer that failed to stop would show up as extra
    // ShowBoard times.
    host.Clock.RunUntil(1000);
    // Five cells of fall, then one tick that finds nothing to move and stops the timer.
    EXPECT_EQ(host.TimesOf(THostEvent::ShowBoard), (std::vector<std::int64_t>{0, 50, 100, 150, 200, 250, 300}));
    EXPECT_FALSE(host.ScrollTimer().Enabled());
    EXPECT_TRUE(trqtest::Settled(game.Board));
    EXPECT_EQ(game.Board.OccupiedCount(), 6);
}

TEST_F(Turn, NewEnablesTheCommandsBeforeItEmptiesTheBoard)
{
    StartEmpty();
    game.Score = 9;
    Put(game.Board, 2, 1, 2, clRed);
    host.UndoEnabled = true;
    // -1 stands for "event not seen", which no real count or score can equal.
    int occupiedAtEnableNext = -1, occupiedAtEnableUndo = -1, scoreAtEnableNext = -1;
    // The handler runs while New is still at work, so it catches the state between two of its
    // steps; after New returns that order could no longer be seen.
    host.OnEvent = [&](THostEvent op) {
        if (op == THostEvent::EnableNext)
            occupiedAtEnableNext = game.Board.OccupiedCount(), scoreAtEnableNext = game.Score;
        if (op == THostEvent::DisableUndo)
            occupiedAtEnableUndo = game.Board.OccupiedCount();
    };
    game.New();
    EXPECT_EQ(scoreAtEnableNext, 0) << "the counters are reset first";
    EXPECT_EQ(occupiedAtEnableNext, 1) << "the board is reset after the commands";
    EXPECT_EQ(occupiedAtEnableUndo, 1);
    // Stops the test here when there are too few records, before the lines below index into them.
    ASSERT_GE(host.Records.size(), 3u);
    EXPECT_EQ(host.Records[0].event, THostEvent::EnableNext);
    EXPECT_EQ(host.Records[1].event, THostEvent::DisableUndo);
    EXPECT_EQ(host.Records[2].event, THostEvent::ShowBoard);
}

TEST_F(Turn, FirstTurnLastsHundredSecondsLaterOnesFollowTurnPeriod)
{
    game.New();
    host.Clock.RunUntil(99999);
    EXPECT_EQ(game.Turns, 0);
    // Progress loses 10 with each tick: nine ticks have passed at 99999 ms, so 100 - 90 = 10 is
    // left.
    EXPECT_EQ(game.Progress(), 10);
    host.Clock.RunUntil(100000);
    // The tenth tick only starts Next. Its fall runs on later ticks, and the new interval is
    // checked once that has ended.
    RunTurn();
    EXPECT_EQ(game.Turns, 1);
    ASSERT_EQ(host.TimesOf(THostEvent::HideTargetArrow), (std::vector<std::int64_t>{0, 100000}))
        << "New's clean turn, then Next";
    EXPECT_EQ(host.GameTimer().Interval(), 9000);
    EXPECT_EQ(game.Progress(), 100);

    // The next turn's clock starts when the first Next has finished.
    const std::int64_t end = host.TimesOf(THostEvent::EnableNext).back();
    // Ten ticks of 9000 ms make 90000 ms; one millisecond earlier the turn must still be open.
    host.Clock.RunUntil(end + 90000 - 1);
    EXPECT_EQ(game.Turns, 1);
    host.Clock.RunUntil(end + 90000);
    // No RunTurn is needed before this check, because the count goes up within the tick itself and
    // not when the turn's work has ended.
    EXPECT_EQ(game.Turns, 2);
}

TEST_F(Turn, LineIsFlashedFourTimesRemovedAtTwoAndAHalfSecondsAndScored)
{
    StartEmpty();
    Put(game.Board, 1, 1, 1, clRed);
    Put(game.Board, 2, 1, 1, clRed);
    Put(game.Board, 3, 1, 1, clRed);
    Put(game.Board, 3, 2, 1, clBlue); // falls after the removal

    std::vector<bool> phases;
    host.OnEvent = [&](THostEvent op) {
        if (op == THostEvent::ShowDeleteFlash)
            phases.push_back(game.FlashPhase);
    };
    NextToEnd();

    EXPECT_EQ(host.TimesOf(THostEvent::ShowDeleteFlash), (std::vector<std::int64_t>{500, 1000, 1500, 2000}));
    EXPECT_EQ(phases, (std::vector<bool>{true, false, true, false})) << "each flash tick toggles the phase";
    // Three cubes removed at level 1 give 3 * 1 points.
    EXPECT_EQ(game.Score, 3);
    EXPECT_EQ(game.Board.OccupiedCount(), 1) << "a turn that removed lines drops no new cubes";
    EXPECT_TRUE(game.Board(3, 1, 1).Occupied);
    EXPECT_EQ(game.Board(3, 1, 1).Color, clBlue);
    EXPECT_EQ(game.DeleteTicks, 0);
    // Removal at 2500, the fall of one cell at 2550 and the stop at 2600.
    EXPECT_EQ(host.Clock.Now(), 2600);
    EXPECT_TRUE(host.NextEnabled);
    EXPECT_TRUE(host.GameTimer().Enabled());
    EXPECT_EQ(host.GameTimer().Interval(), 9000);
}

TEST_F(Turn, FallThatCompletesALineIsASecondWaveAtTheSameLevel)
{
    StartEmpty();
    game.Turns = 29; // this Next is the 30th
    PutTwoWaves(game.Board);

    NextToEnd();

    // The level goes up only after the last wave. Were it raised between the waves, the second
    // would score 3 * 2 and the total would be 9.
    EXPECT_EQ(game.Score, 6) << "two waves of three, both at level 1";
    // The score is shown when a wave is found, before it flashes. Removal comes at 2500, the three
    // cells of fall at 2550, 2600 and 2650, and the tick at 2700 finds nothing to move and looks
    // for lines again.
    EXPECT_EQ(host.TimesOf(THostEvent::ShowScore), (std::vector<std::int64_t>{0, 2700}));
    EXPECT_EQ(game.Board.OccupiedCount(), 0);
    EXPECT_EQ(game.Turns, 30);
    EXPECT_EQ(game.Level, 2);
    EXPECT_EQ(host.GameTimer().Interval(), 8100);
}

TEST_F(Turn, LevelAndTurnPeriodChangeAfterEveryThirtiethTurn)
{
    struct Case {
        int turnsBefore;
        int level, period;
    };
    // The level is turns / 30 + 1 in whole numbers, with the turn just ended counted: 29 before
    // gives 30 / 30 + 1 = 2, while 58 before gives 59 / 30 + 1 = 2. Each level takes a tenth off
    // the period: 9000, 8100, 7290, and at level 11 9000 * 0.9^10, about 3138.
    const Case cases[] = {{0, 1, 9000}, {28, 1, 9000}, {29, 2, 8100}, {58, 2, 8100}, {59, 3, 7290}, {299, 11, 3138}};
    for (const Case &c : cases) {
        // Needed on each pass, since a turn without lines has just dropped new cubes that could
        // otherwise build up to a line or a full board.
        StartEmpty();
        game.Turns = c.turnsBefore;
        game.Level = 7; // whatever the level was, it follows from the turns
        NextToEnd();
        EXPECT_EQ(game.Level, c.level) << "Next number " << c.turnsBefore + 1;
        EXPECT_EQ(host.GameTimer().Interval(), c.period) << "Next number " << c.turnsBefore + 1;
    }
}

TEST_F(Turn, CrossingLinesScoreFiveTimesLevel)
{
    StartEmpty();
    game.Level = 3;
    // Fits level 3 before and after the turn: 70 / 30 + 1 and 71 / 30 + 1 are both 3.
    game.Turns = 70;
    Put(game.Board, 1, 1, 1, clLime);
    Put(game.Board, 2, 1, 1, clLime);
    Put(game.Board, 3, 1, 1, clLime);
    Put(game.Board, 2, 1, 2, clLime);
    Put(game.Board, 2, 1, 3, clLime);
    NextToEnd();
    // The cube at (2, 1, 1) belongs to both lines but counts once: five cubes at level 3 give 15,
    // where two separate lines of three would give 18.
    EXPECT_EQ(game.Score, 15);
}

TEST_F(Turn, NextDuringNewsFallDropsAtOnceAndWaitsForTheLanding)
{
    game.New();
    // New's cubes are in mid-fall at 100 ms, having last to land at 250, so Next starts while the
    // scroll timer is still running.
    host.Clock.At(100, [&] { game.Next(); });
    host.Clock.RunUntil(100);
    // RunUntil returns with Next begun but waiting for the fall; this carries it to its end.
    RunTurn();
    EXPECT_EQ(game.Turns, 1);
    EXPECT_TRUE(trqtest::Settled(game.Board));
    EXPECT_FALSE(host.ScrollTimer().Enabled());
    // Twelve cubes, less whatever lines the random colours made (each scored 1 at level 1).
    EXPECT_EQ(game.Board.OccupiedCount(), 12 - game.Score);
}

TEST_F(Turn, LevelNinetyFourTurnClockNeverTicks)
{
    StartEmpty();
    // The Next below makes 2790 turns, and 2790 / 30 + 1 = 94.
    game.Turns = 93 * 30 - 1;
    NextToEnd();
    EXPECT_EQ(game.Level, 94);
    EXPECT_TRUE(host.GameTimer().Enabled());
    // The period would be 9000 * 0.9^93, just under 0.5 ms, and comes out as 0. A timer with
    // interval 0 counts as enabled but does not tick, so the turn has no time limit.
    EXPECT_EQ(host.GameTimer().Interval(), 0);
    host.Clock.RunUntil(host.Clock.Now() + 10'000'000);
    EXPECT_EQ(game.Turns, 93 * 30) << "only Next ends a turn from level 94 on";
}

TEST_F(Turn, WaitOnATimerThatNeverTicksFailsInsteadOfSpinning)
{
    StartEmpty();
    // With interval 0 the scroll timer never moves the dropped cubes, so the turn cannot end. Next
    // itself returns normally; the error comes from the wait for it.
    host.ScrollTimer().SetInterval(0);
    game.Next();
    EXPECT_THROW(RunTurn(), std::logic_error);
}

TEST_F(Turn, UndoRestoresTheCopyAndNewForgetsTheTurnBeforeIt)
{
    StartEmpty();
    Put(game.Board, 4, 1, 4, clNavy);
    // Sets the copy by hand in place of a pick-up; the lines after it then change the board as a
    // move would.
    game.UndoBoard = game.Board;
    game.Board(4, 1, 4).Occupied = false;
    Put(game.Board, 1, 1, 1, clNavy);
    game.MoveDone = true;

    game.Undo();
    EXPECT_EQ(game.Board, game.UndoBoard);
    // Undo gives the move back along with the board.
    EXPECT_FALSE(game.MoveDone);
    EXPECT_EQ(host.TimesOf(THostEvent::HideTargetArrow).size(), 1u);

    // A move used up and a cube picked in the last game's last turn.
    game.MoveDone = true;
    game.Board(1, 1, 1).Selected = true;
    host.UndoEnabled = true;
    game.New();
    EXPECT_FALSE(game.MoveDone) << "the new game's first turn has its move";
    EXPECT_FALSE(host.UndoEnabled);
    EXPECT_EQ(host.TimesOf(THostEvent::HideTargetArrow).size(), 2u);
    // Taken after New and before Undo with no clock running in between, so any difference
    // afterwards can only come from Undo.
    const TBoard fresh = game.Board;
    game.Undo();
    EXPECT_EQ(game.Board, fresh) << "no copy of the game before";
}

TEST_F(Turn, UndoAfterNewNeverBringsBackTheGameBefore)
{
    game.New(5);
    // Lets the first game's cubes land, so the copy taken next is a settled board with cubes on
    // it, clearly unlike the next game's.
    host.RunWhile([&] { return host.ScrollTimer().Enabled(); });
    game.TakeUndoCopy(); // a pick-up in game 5
    game.New(6);
    const TBoard fresh = game.Board;
    game.Undo();
    EXPECT_EQ(game.Board, fresh);
}

TEST_F(Turn, GameOverHandsOffOverTheFullBoardThenEmptiesIt)
{
    StartEmpty();
    game.Score = 77;
    game.Level = 2;
    game.Turns = 40;
    // A full board without lines leaves Next nothing to remove and no room to drop into, which is
    // what ends the game.
    trqtest::FillWithoutLines(game.Board);
    // StartEmpty does not start the turn clock; it runs here so that finding it stopped later
    // proves that the game's end stopped it.
    host.GameTimer().Start();
    bool checked = false;
    // Runs in the middle of Next, at the hand-off: the board must still be full here, with no cell
    // selected or marked, and is emptied only afterwards.
    host.OnFinishGame = [&] {
        checked = true;
        EXPECT_EQ(game.Board.OccupiedCount(), CellCount);
        for (const TCell &c : game.Board.Cells)
            EXPECT_FALSE(c.Selected || c.DeleteMark);
        EXPECT_EQ(game.Turns, 41);
        EXPECT_FALSE(host.GameTimer().Enabled());
        EXPECT_FALSE(host.NextEnabled);
    };

    NextToEnd();

    EXPECT_TRUE(checked);
    EXPECT_EQ(host.FinishedGames, 1);
    EXPECT_EQ(game.Board.OccupiedCount(), 0);
    // Holds only if emptying clears Occupied and leaves Color as it was. 15 % 13 is 2, so the
    // third palette entry is expected.
    EXPECT_EQ(game.Board(1, 1, 1).Color, Palette[15 % 13]) << "colours stay on the emptied cells";
    EXPECT_EQ(game.Score, 77);
    EXPECT_EQ(game.Level, 2) << "the level is not recomputed";
    EXPECT_FALSE(host.NextEnabled);
    EXPECT_FALSE(host.UndoEnabled);
    EXPECT_FALSE(host.GameTimer().Enabled());
    EXPECT_FALSE(host.ScrollTimer().Enabled());
    EXPECT_EQ(game.Progress(), 100);
}

TEST_F(Turn, NewAndNextStartedInsideAWaitingNextRunToTheEndFirst)
{
    game.New();
    std::int64_t innerDone = -1;
    host.Clock.At(100, [&] { game.Next(); });
    // At 120 the outer Next from 100 is still waiting for its fall, so both calls here are nested
    // in the clock's step that serves that wait.
    host.Clock.At(120, [&] {
        game.New();
        game.Next();
        innerDone = host.Clock.Now();
    });
    host.Clock.RunUntil(100);
    RunTurn();

    // innerDone stays -1 if the callback never ran, and the checks below would then mean little.
    ASSERT_GE(innerDone, 120);
    // The outer Next counts at its start, New sets the count back to 0 and the inner Next makes it
    // 1; the outer one must not count again when it resumes.
    EXPECT_EQ(game.Turns, 1) << "New reset the count; only the inner Next counted";
    EXPECT_TRUE(trqtest::Settled(game.Board));
    EXPECT_TRUE(host.NextEnabled);
    EXPECT_TRUE(host.GameTimer().Enabled());
    EXPECT_EQ(host.GameTimer().Interval(), 9000);
    // New's, the inner Next's and, last, the outer Next's own end.
    EXPECT_EQ(host.TimesOf(THostEvent::EnableNext).size(), 4u);
    EXPECT_EQ(host.Records.back().event, THostEvent::EnableNext);
}

TEST_F(Turn, ShutdownEndsAWaitingNextWithoutItsRemainingSteps)
{
    game.New();
    host.Clock.At(100, [&] { game.Next(); });
    host.Clock.At(150, [&] { game.Shutdown(); });
    host.Clock.RunUntil(100);
    // Returns only because Shutdown makes NextRunning false; the turn's remaining steps are
    // dropped.
    RunTurn();
    EXPECT_FALSE(host.ScrollTimer().Enabled());
    EXPECT_FALSE(host.GameTimer().Enabled());
    EXPECT_FALSE(host.NextEnabled) << "the interrupted Next did not re-enable the command";
}

TEST(Score, TurnCountStopsAtTheLargestValueInsteadOfWrapping)
{
    TSimHost host;
    TGame game(host);
    game.ResetBoard();
    game.Turns = 2147483647; // from a hand-edited saved game
    // Used in place of New, which would set the counters back.
    game.StartLoadedGame();
    game.Next();
    host.RunWhile([&] { return game.NextRunning(); });
    EXPECT_EQ(game.Turns, 2147483647);
    // 2147483647 / 30 + 1 is 71582789, so the level still follows from the held count.
    EXPECT_EQ(game.Level, 2147483647 / 30 + 1);
}

TEST(Score, StopsAtTheLargestValueInsteadOfWrapping)
{
    TSimHost host;
    TGame game(host);
    game.ResetBoard();
    game.Score = 2147483640;
    game.Level = 1000;
    for (int x = 1; x <= 3; ++x)
        game.Board(x, 1, 1).Occupied = true, game.Board(x, 1, 1).Color = clRed;
    game.Next();
    host.RunWhile([&] { return game.NextRunning(); });
    // The line is worth 3 * 1000, which would pass the largest int by 2993; the score stops there
    // instead of turning negative.
    EXPECT_EQ(game.Score, 2147483647);
}

// Owners and timers destroyed in either order: nothing may reach a dead object
// (AddressSanitizer reports any such access).
TEST(Lifetime, GameAndMovesGoneBeforeTheirTimersTickNothing)
{
    TSimHost host;
    // Declared outside the inner block, like host, so that both timers outlive the game and the
    // moves that handle their ticks.
    TSimTimer flash(host.Clock, "FlashTimer", FlashPeriod);
    {
        struct : TMoveView {
            void SetCubeVisible(const TCellRef &, bool) override {}
            void ArrowChanged() override {}
            void ShowMessage(int) override {}
        } view;
        TGame game(host);
        TMoves moves(game, view, flash);
        game.New();
        moves.Press(TCellRef{1, 6, 1}); // may miss the cubes; the blink is started by hand then
        flash.Start();
    }
    // The scroll and flash timers tick in this span although their owners are gone, so the
    // destructors must have detached the handlers.
    host.Clock.RunUntil(5000);
    // Detaching must not stop the timers: they belong to the test and to the host.
    EXPECT_TRUE(flash.Enabled());
    EXPECT_TRUE(host.GameTimer().Enabled());
}

TEST(Lifetime, HostGoneBeforeTheGame)
{
    auto host = std::make_unique<TSimHost>();
    auto game = std::make_unique<TGame>(*host);
    game->New();
    // Takes the game's timers away with the host, so the game's destructor below may touch
    // neither.
    host.reset();
    game.reset();
}

TEST(Lifetime, ClockAndTimerGoInEitherOrder)
{
    {
        TSimClock clock;
        int ticks = 0;
        {
            TSimTimer timer(clock, "T", 10);
            timer.OnTimer = [&] { ++ticks; };
            timer.Start();
            // Ticks at 10 and 20; the next one, due at 30, is still pending when the timer is
            // destroyed.
            clock.RunUntil(25);
        }
        clock.RunUntil(100);
        EXPECT_EQ(ticks, 2);
        // Step returns false when nothing is left to run.
        EXPECT_FALSE(clock.Step()) << "a destroyed timer is no longer pending";
    }
    auto clock = std::make_unique<TSimClock>();
    TSimTimer timer(*clock, "T", 10);
    timer.Start();
    // The opposite order: the timer outlives its clock, and Stop, Start and its destructor must
    // all cope without one.
    clock.reset();
    timer.Stop();
    timer.Start();
}

namespace {

// A host that notes the moments of a turn's end that the window sounds out.
class CueHost : public TSimHost {
public:
    void ShowRemovalWave(int wave) override { Cues.push_back("wave " + std::to_string(wave)); }
    void ShowLevelUp() override { Cues.emplace_back("level up"); }
    void ShowTimeUp() override { Cues.emplace_back("time up"); }
    std::vector<std::string> Cues;
};

} // namespace

TEST(TurnCues, WavesCountFromOneInEachTurnEndAndLevelUpAndTimeUpAreTold)
{
    CueHost host;
    TGame game{host};
    game.Seed(1234);
    game.ResetBoard();
    game.Turns = 29; // this Next is the 30th: level 2
    PutTwoWaves(game.Board);
    game.Next();
    host.RunWhile([&] { return game.NextRunning(); });
    // The level-up cue comes after the last wave, matching the score, which counts both waves at
    // the old level.
    EXPECT_EQ(host.Cues, (std::vector<std::string>{"wave 1", "wave 2", "level up"}));

    // The clock ends the next turn; its one wave is the first again, and the
    // level stays.
    host.Cues.clear();
    Put(game.Board, 4, 1, 4, clGreen);
    Put(game.Board, 5, 1, 4, clGreen);
    Put(game.Board, 6, 1, 4, clGreen);
    // The first condition runs the clock until its time-up begins turn 31, the second until that
    // turn has ended. With either alone the wait would stop too early.
    host.RunWhile([&] { return game.Turns == 30 || game.NextRunning(); });
    // 31 / 30 + 1 is still 2, hence no level-up cue.
    EXPECT_EQ(host.Cues, (std::vector<std::string>{"time up", "wave 1"}));
}
