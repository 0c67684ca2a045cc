// SPDX-License-Identifier: GPL-3.0-or-later
// The pointer rules without a window: steering, pick-up, drop and the blink.
#include "game/unMove.h"
#include "game/unSimHost.h"

#include <gtest/gtest.h>

#include <vector>

using namespace game;

namespace {

struct TRecordingView : TMoveView {
    void SetCubeVisible(const TCellRef &cell, bool visible) override { blinks.push_back({cell, visible}); }
    void ArrowChanged() override { ++arrowChanges; }
    void ShowMessage(int textNumber) override { messages.push_back(textNumber); }
    std::vector<std::pair<TCellRef, bool>> blinks;
    std::vector<int> messages;
    int arrowChanges = 0;
};

class Moves : public ::testing::Test {
protected:
    Moves()
    {
        game.ResetBoard();
    }
    void Put(int x, int y, int z, TColor c = clRed)
    {
        game.Board(x, y, z).Occupied = true;
        game.Board(x, y, z).Color = c;
    }
    // Steers to the target column (tx, tz) from the start view by real pointer steps.
    void SteerTo(int tx, int tz)
    {
        px = 100, py = 400;
        Steer(px, py, 0); // first step: (1, 1)
        for (int i = 1; i < tx; ++i)
            Steer(px += 20, py, 0);
        for (int i = 1; i < tz; ++i)
            Steer(px, py -= 20, 0);
        ASSERT_EQ(moves.TargetX, tx);
        ASSERT_EQ(moves.TargetZ, tz);
    }
    // A pointer move with no button, as the viewer reports it.
    void Steer(int x, int y, int yaw) { SteerByPointer(moves, pointer, x, y, yaw); }
    TSimHost host;
    TGame game{host};
    TRecordingView view;
    TPointerSteps pointer;
    TSimTimer flash{host.Clock, "FlashTimer", FlashPeriod};
    TMoves moves{game, view, flash};
    int px = 0, py = 0;
};

} // namespace

TEST_F(Moves, FirstPointerMoveStepsBothIndicesIntoTheBoard)
{
    Steer(19, 19, 0);
    EXPECT_EQ(moves.TargetX, 1);
    EXPECT_EQ(moves.TargetZ, 1) << "a step down from 0 is clamped to the front row";
    EXPECT_EQ(pointer.StepMouseX, 19);
}

TEST_F(Moves, OneStepPerEventAndTheNextNeedsTwentyMorePixels)
{
    Steer(100, 100, 0);
    Steer(200, 100, 0);
    EXPECT_EQ(moves.TargetX, 2);
    Steer(219, 100, 0);
    EXPECT_EQ(moves.TargetX, 2);
    Steer(220, 100, 0);
    EXPECT_EQ(moves.TargetX, 3);
}

TEST_F(Moves, StepDirectionFollowsTheSideTheCameraLooksFrom)
{
    struct Case {
        int yaw;
        int dx, dy; // pointer step
        int targetX, targetZ; // from (3, 3)
    };
    const Case cases[] = {
        {0, 20, 0, 4, 3},    {0, 0, -20, 3, 4},   {-90, 20, 0, 3, 2},  {-90, 0, -20, 4, 3},
        {90, 20, 0, 3, 4},   {90, 0, -20, 2, 3},  {180, 20, 0, 2, 3},  {-170, 0, -20, 3, 2},
        {45, 20, -20, 3, 3}, {-135, 20, 0, 3, 3}, {199, 20, 0, 2, 3},
    };
    for (const Case &c : cases) {
        moves.TargetX = moves.TargetZ = 3;
        pointer.StepMouseX = pointer.StepMouseY = 300;
        Steer(300 + c.dx, 300 + c.dy, c.yaw);
        EXPECT_EQ(moves.TargetX, c.targetX) << "yaw " << c.yaw;
        EXPECT_EQ(moves.TargetZ, c.targetZ) << "yaw " << c.yaw;
        if (c.yaw == 45) {
            EXPECT_EQ(pointer.StepMouseX, 300) << "no mapping at a corner: nothing recorded";
        }
    }
}

// Any input source can make the move: steps and presses, no pointer at all.
TEST_F(Moves, StepsWithoutAPointerMakeTheMoveAsSeenFromTheCamerasSide)
{
    Put(2, 1, 2, clAqua);
    moves.StepTarget(1, 1, TSide::Front); // from 0: clamped into the front left column
    ASSERT_EQ(moves.TargetX, 1);
    ASSERT_EQ(moves.TargetZ, 1);
    moves.Press(TCellRef{2, 1, 2});
    moves.StepTarget(1, 0, TSide::Left); // seen from the left, right on the screen is towards the front
    EXPECT_EQ(moves.TargetZ, 1);
    moves.StepTarget(0, 1, TSide::Left); // and away is towards +x
    EXPECT_EQ(moves.TargetX, 2);
    EXPECT_EQ(moves.Arrow, TArrowState::Free) << "a step recolours the shown arrow";
    moves.StepTarget(1, 1, TSide::None); // a corner view: nothing follows
    EXPECT_EQ(moves.TargetX, 2);
    moves.Press(std::nullopt);
    EXPECT_TRUE(game.Board(2, 1, 6).Occupied);
    EXPECT_TRUE(game.MoveDone);
    EXPECT_EQ(pointer.StepMouseX, -1) << "the pointer's own record is untouched";
}

TEST_F(Moves, ArrowRestsOnTheHighestCubeOfTheTargetColumn)
{
    SteerTo(2, 2); // column (2, 5)
    EXPECT_EQ(moves.ArrowLayer, 0);
    Put(2, 1, 5);
    Put(2, 2, 5);
    Put(2, 3, 5);
    Steer(px, py, 0);
    EXPECT_EQ(moves.ArrowLayer, 3);
}

TEST_F(Moves, PickUpThenDropIntoTheLowestFreeCellOfTheTarget)
{
    Put(5, 1, 1, clBlue);
    Put(5, 2, 1, clLime);
    Put(1, 1, 6, clYellow);
    game.Board(1, 1, 6).Selected = false;
    SteerTo(1, 1); // column (1, 6): one cube in it

    moves.Press(TCellRef{5, 1, 1});
    EXPECT_EQ(view.messages, std::vector<int>{2}) << "covered cube";
    EXPECT_FALSE(flash.Enabled());

    moves.Press(TCellRef{5, 2, 1});
    EXPECT_TRUE(game.Board(5, 2, 1).Selected);
    EXPECT_TRUE(moves.ArrowVisible);
    EXPECT_TRUE(host.UndoEnabled);
    EXPECT_TRUE(flash.Enabled());
    EXPECT_EQ(moves.Arrow, TArrowState::Unset) << "no step since the pick: not yet recoloured";
    for (const TCell &c : game.UndoBoard.Cells)
        EXPECT_FALSE(c.Selected);

    // Another cube under the pointer: the press drops the picked one instead.
    moves.Press(TCellRef{1, 1, 6});
    EXPECT_FALSE(game.Board(5, 2, 1).Occupied);
    EXPECT_EQ(game.Board(5, 2, 1).Color, clLime) << "the left cell keeps its colour";
    EXPECT_TRUE(game.Board(1, 2, 6).Occupied);
    EXPECT_EQ(game.Board(1, 2, 6).Color, clLime);
    EXPECT_TRUE(game.MoveDone);
    EXPECT_FALSE(flash.Enabled());
    EXPECT_FALSE(moves.ArrowVisible);
    for (const TCell &c : game.Board.Cells)
        EXPECT_FALSE(c.Selected);

    moves.Press(TCellRef{1, 2, 6});
    EXPECT_EQ(view.messages, (std::vector<int>{2, 1})) << "one move per turn";
    ASSERT_TRUE(moves.PickedCube.has_value());
    EXPECT_EQ(*moves.PickedCube, (TCellRef{1, 2, 6}));

    game.Undo();
    EXPECT_TRUE(game.Board(5, 2, 1).Occupied);
    EXPECT_FALSE(game.Board(1, 2, 6).Occupied);
    EXPECT_FALSE(game.MoveDone);
    // The rules keep Undo available after use: given again, it restores the same copy.
    EXPECT_TRUE(host.UndoEnabled);
}

TEST_F(Moves, DropIntoItsOwnColumnLandsDirectlyAboveTheOldCell)
{
    Put(3, 1, 4);
    Put(3, 2, 4, clAqua);
    SteerTo(3, 3); // column (3, 4)
    moves.Press(TCellRef{3, 2, 4});
    moves.Press(std::nullopt);
    EXPECT_FALSE(game.Board(3, 2, 4).Occupied);
    EXPECT_TRUE(game.Board(3, 3, 4).Occupied);
    EXPECT_EQ(game.Board(3, 3, 4).Color, clAqua);
}

TEST_F(Moves, RedArrowAndUnsteeredTargetRefuseSilently)
{
    Put(2, 1, 2);
    // Picked before the pointer ever stepped: no target column yet.
    moves.Press(TCellRef{2, 1, 2});
    ASSERT_TRUE(game.Board(2, 1, 2).Selected);
    moves.Press(std::nullopt);
    EXPECT_TRUE(game.Board(2, 1, 2).Selected);
    EXPECT_FALSE(game.MoveDone);

    // A full target column marks the arrow full at the step; the state is stale
    // until the next step, so it refuses even after the column was emptied.
    for (int y = 1; y <= 6; ++y)
        Put(6, y, 6);
    SteerTo(6, 1);
    EXPECT_EQ(moves.Arrow, TArrowState::Full);
    for (int y = 1; y <= 6; ++y)
        game.Board(6, y, 6).Occupied = false;
    moves.Press(std::nullopt);
    EXPECT_FALSE(game.MoveDone);
    EXPECT_TRUE(view.messages.empty());

    Steer(px, py += 20, 0); // a step (clamped at the front row) recolours
    EXPECT_EQ(moves.Arrow, TArrowState::Free);
    moves.Press(std::nullopt);
    EXPECT_TRUE(game.MoveDone);
    EXPECT_TRUE(game.Board(6, 1, 6).Occupied);
}

TEST_F(Moves, ClickOnEmptySpaceWithNothingPickedHidesTheArrowAndStopsTheBlink)
{
    Put(1, 1, 1);
    moves.Press(TCellRef{1, 1, 1});
    game.Board(1, 1, 1).Selected = false; // as a Next's line search would
    moves.Press(std::nullopt);
    EXPECT_FALSE(moves.ArrowVisible);
    EXPECT_FALSE(flash.Enabled());
}

// The window offers only cubes to pick, and a replay file anything: neither an
// empty cell nor a cube that a removal took while it was picked may be moved.
TEST_F(Moves, OnlyACubeThatIsStillThereCanBeMoved)
{
    Put(1, 1, 1);
    SteerTo(6, 6);
    moves.Press(TCellRef{3, 1, 3});
    EXPECT_FALSE(game.Board(3, 1, 3).Selected);
    EXPECT_FALSE(flash.Enabled());
    moves.Press(std::nullopt);
    EXPECT_EQ(game.Board.OccupiedCount(), 1) << "no cube comes out of an empty cell";
    EXPECT_FALSE(game.MoveDone);

    // Picked while its line flashes: the removal takes it, and the pick with
    // it. A line that a fall completes is removed while the next fall runs,
    // and the drop then comes before any line search clears the pick.
    for (int z = 2; z <= 4; ++z)
        Put(3, 1, z, clRed);
    Put(1, 1, 2, clLime);
    Put(2, 1, 2, clLime);
    Put(3, 2, 2, clLime); // falls onto the red line's place and completes the lime one
    game.Next();
    host.RunWhile([&] { return game.Score < 6; });
    moves.Press(TCellRef{1, 1, 2});
    ASSERT_TRUE(game.Board(1, 1, 2).Selected);
    host.RunWhile([&] { return host.DeleteTimer().Enabled(); });
    ASSERT_TRUE(game.NextRunning());
    moves.Press(std::nullopt);
    EXPECT_EQ(game.Board.OccupiedCount(), 1) << "the removed cube stays removed";
    EXPECT_FALSE(game.MoveDone);
    host.RunWhile([&] { return game.NextRunning(); });
    EXPECT_EQ(game.Score, 6);
}

TEST_F(Moves, BlinkTogglesThePhaseAndShowsOrHidesThePickedCube)
{
    Put(4, 1, 4);
    moves.Press(TCellRef{4, 1, 4});
    moves.FlashPhase = false;
    host.Clock.RunUntil(host.Clock.Now() + 600);
    ASSERT_EQ(view.blinks.size(), 2u);
    EXPECT_TRUE(view.blinks[0].second);
    EXPECT_FALSE(view.blinks[1].second);
    EXPECT_EQ(view.blinks[0].first, (TCellRef{4, 1, 4}));
    EXPECT_FALSE(moves.FlashPhase);
}

TEST_F(Moves, BlinkStillRunningLeavesTheRemovalFlashItsOwnPhases)
{
    // Next clears the selection without stopping the blink's timer: its
    // ticks (every 300 ms) must not shift the removal's white flashes.
    Put(1, 1, 1);
    Put(2, 1, 1);
    Put(3, 1, 1);
    Put(4, 1, 4, clBlue);
    moves.Press(TCellRef{4, 1, 4});
    ASSERT_TRUE(flash.Enabled());
    std::vector<bool> phases;
    host.OnEvent = [&](THostEvent op) {
        if (op == THostEvent::ShowDeleteFlash)
            phases.push_back(game.FlashPhase);
    };
    game.Next();
    host.RunWhile([&] { return game.NextRunning(); });
    EXPECT_EQ(phases, (std::vector<bool>{true, false, true, false}));
}

// A move made while a Next waits holds for the next turn; Undo may take back
// only that move, never a removal or fall the turn made after the pick-up.
TEST_F(Moves, UndoOfAMoveDuringNextsWaitsNeverBringsRemovedCubesBack)
{
    struct Case {
        std::int64_t pickAt;
        bool undoKept;
    };
    // The line flashes until 2500 and is removed then; the fall that the
    // removal starts finds nothing to move at 2550 and the turn ends there.
    for (const Case c : {Case{1000, false}, Case{2520, true}}) {
        game.ResetBoard();
        game.MoveDone = false;
        for (int x = 1; x <= 3; ++x)
            Put(x, 1, 1, clRed);
        Put(5, 1, 5, clBlue);
        SteerTo(6, 6); // column (6, 1)
        const std::int64_t start = host.Clock.Now();
        host.Clock.At(start + c.pickAt, [&] {
            moves.Press(TCellRef{5, 1, 5});
            moves.Press(std::nullopt);
        });
        game.Next();
        host.RunWhile([&] { return game.NextRunning(); });
        ASSERT_TRUE(game.MoveDone) << "pick at " << c.pickAt;
        EXPECT_EQ(host.UndoEnabled, c.undoKept) << "pick at " << c.pickAt;
        const TBoard after = game.Board;
        game.Undo();
        for (int x = 1; x <= 3; ++x)
            EXPECT_FALSE(game.Board(x, 1, 1).Occupied) << "the removed line stays removed; pick at " << c.pickAt;
        if (c.undoKept) {
            EXPECT_TRUE(game.Board(5, 1, 5).Occupied) << "the move is taken back";
            EXPECT_FALSE(game.MoveDone);
        } else {
            EXPECT_EQ(game.Board, after) << "a stale copy is refused";
            EXPECT_TRUE(game.MoveDone);
        }
        EXPECT_EQ(game.Score, 3) << "scored once";
    }
}

// Arrow keys step the target in the screen's directions from every side the
// camera looks from: (dx, dz) is the change of (TargetX, TargetZ) from (3, 3).
TEST_F(Moves, ArrowKeysStepAsSeenFromEachSide)
{
    struct Case {
        int yaw;
        TArrowKey key;
        int dx, dz;
    };
    const Case cases[] = {
        {0, TArrowKey::Left, -1, 0},   {0, TArrowKey::Right, 1, 0},   {0, TArrowKey::Up, 0, 1},
        {0, TArrowKey::Down, 0, -1},   {-90, TArrowKey::Left, 0, 1},  {-90, TArrowKey::Right, 0, -1},
        {-90, TArrowKey::Up, 1, 0},    {-90, TArrowKey::Down, -1, 0}, {90, TArrowKey::Left, 0, -1},
        {90, TArrowKey::Right, 0, 1},  {90, TArrowKey::Up, -1, 0},    {90, TArrowKey::Down, 1, 0},
        {180, TArrowKey::Left, 1, 0},  {180, TArrowKey::Right, -1, 0}, {180, TArrowKey::Up, 0, -1},
        {-170, TArrowKey::Down, 0, 1}, {45, TArrowKey::Up, 0, 0},     {-135, TArrowKey::Left, 0, 0},
    };
    for (const Case &c : cases) {
        moves.TargetX = 3, moves.TargetZ = 3;
        SteerByKey(moves, c.key, c.yaw);
        EXPECT_EQ(moves.TargetX, 3 + c.dx) << "yaw " << c.yaw << " key " << int(c.key);
        EXPECT_EQ(moves.TargetZ, 3 + c.dz) << "yaw " << c.yaw << " key " << int(c.key);
    }
    // From the unset start the first steps clamp into the board, as the pointer's do.
    moves.TargetX = 0, moves.TargetZ = 0;
    SteerByKey(moves, TArrowKey::Left, 0);
    SteerByKey(moves, TArrowKey::Down, 0);
    EXPECT_EQ(moves.TargetX, 1);
    EXPECT_EQ(moves.TargetZ, 1);
}

// The keyboard's press takes the top cube of the target column and drops into
// it, with the refusals of a click.
TEST_F(Moves, PressAtTargetPicksTheTopCubeAndDropsWithTheClicksRefusals)
{
    moves.PressAtTarget(); // no target column yet: nothing to take
    EXPECT_FALSE(moves.ArrowVisible);
    Put(2, 1, 6, clBlue);
    Put(2, 2, 6, clRed);
    SteerTo(2, 1);
    moves.PressAtTarget();
    EXPECT_TRUE(game.Board(2, 2, 6).Selected) << "the top cube, never the covered one";
    EXPECT_TRUE(view.messages.empty());
    SteerByKey(moves, TArrowKey::Right, 0);
    moves.PressAtTarget();
    EXPECT_TRUE(game.MoveDone);
    EXPECT_TRUE(game.Board(3, 1, 6).Occupied);
    EXPECT_EQ(game.Board(3, 1, 6).Color, clRed);
    SteerByKey(moves, TArrowKey::Left, 0);
    moves.PressAtTarget();
    EXPECT_EQ(view.messages, std::vector<int>{1}) << "one move per turn";
}

// While paused nothing moves: no step, no pick-up, no Next, no Undo; the
// timers keep their remaining counts and go on from there.
TEST_F(Moves, APauseRefusesMovesAndHoldsEveryTimer)
{
    game.New();
    host.Clock.RunUntil(3000); // New's cubes have landed; 7 s left of the first step
    Put(1, 1, 6);
    SteerTo(1, 1);
    moves.PressAtTarget();
    ASSERT_TRUE(flash.Enabled());
    const TBoard before = game.Board;
    game.SetPaused(true);
    flash.SetPaused(true);
    moves.Press(std::nullopt);
    SteerByKey(moves, TArrowKey::Right, 0);
    game.Next();
    game.Undo();
    EXPECT_EQ(game.Board, before);
    EXPECT_EQ(moves.TargetX, 1);
    EXPECT_TRUE(host.NextEnabled) << "Next was refused";
    const bool phase = moves.FlashPhase;
    host.Clock.RunUntil(60000);
    EXPECT_EQ(game.Progress(), 100) << "the turn clock held";
    EXPECT_EQ(moves.FlashPhase, phase) << "the blink held";
    game.SetPaused(false);
    flash.SetPaused(false);
    host.Clock.RunUntil(60000 + 6999);
    EXPECT_EQ(game.Progress(), 100);
    host.Clock.RunUntil(60000 + 7000);
    EXPECT_EQ(game.Progress(), 90) << "the first step ended 7 s after the resume";
}
