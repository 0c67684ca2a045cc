// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/unMove.h"

#include <cstdlib>

namespace game {

// Scans from the top down, so a gap below does not matter: with layers 1 and 4 occupied the answer
// is 4, while Drop, which searches upwards, would take layer 2.
int ColumnHeight(const TBoard &board, int x, int z)
{
    for (int y = BoardSize; y >= 1; --y)
        if (board(x, y, z).Occupied)
            return y;
    return 0;
}

// The scan starts one layer above the cell, so a cube in the top layer is never covered. A cube
// hanging over a gap covers the ones below it just the same.
bool IsCovered(const TBoard &board, const TCellRef &cell)
{
    for (int y = cell.Y + 1; y <= BoardSize; ++y)
        if (board(cell.X, y, cell.Z).Occupied)
            return true;
    return false;
}

TMoves::TMoves(TGame &game, TMoveView &view, TTimer &flashTimer)
    : FGame(game), FView(view), FFlash(flashTimer)
{
    FFlash.Connect(FLife, [this] { FlashTimerTimer(); });
}

// Strict bounds on both sides leave the exact corners to None. The ranges past 180 let one
// direction arrive in two forms: 190 and -170 both give Back.
TSide SideForYaw(int yaw)
{
    if (yaw > -45 && yaw < 45)
        return TSide::Front;
    if (yaw > -135 && yaw < -45)
        return TSide::Left;
    if (yaw > 45 && yaw < 135)
        return TSide::Right;
    if ((yaw > 135 && yaw < 200) || (yaw > -200 && yaw < -135))
        return TSide::Back;
    return TSide::None;
}

// Each axis moves its reference point only when it steps, so small moves add up: from 100, x = 110
// gives nothing and x = 120 gives a step. One call gives at most one step per axis: a jump from
// 100 to 180 is a single step, and the reference is then 180.
TPointerSteps::TStep TPointerSteps::Feed(int x, int y, bool follow)
{
    TStep step;
    if (!follow)
        return step;
    if (std::abs(StepMouseX - x) >= 20) {
        step.right = x > StepMouseX ? 1 : -1;
        StepMouseX = x;
    }
    if (std::abs(StepMouseY - y) >= 20) {
        // Pixel y grows downwards, so a smaller y means away from the camera.
        step.away = y < StepMouseY ? 1 : -1;
        StepMouseY = y;
    }
    return step;
}

void SteerByPointer(TMoves &moves, TPointerSteps &pointer, int x, int y, int yaw)
{
    const TSide side = SideForYaw(yaw);
    const TPointerSteps::TStep step = pointer.Feed(x, y, side != TSide::None);
    moves.StepTarget(step.right, step.away, side);
}

// At a corner yaw the side is None: the key then moves no index, but StepTarget still places the
// arrow.
void SteerByKey(TMoves &moves, TArrowKey key, int yaw)
{
    const int right = key == TArrowKey::Right ? 1 : (key == TArrowKey::Left ? -1 : 0);
    const int away = key == TArrowKey::Up ? 1 : (key == TArrowKey::Down ? -1 : 0);
    moves.StepTarget(right, away, SideForYaw(yaw));
}

namespace {
// Also brings a target from its starting 0 onto the board: a first step either way gives 1 or -1,
// and both end at 1.
int Clamp16(int v) { return v < 1 ? 1 : (v > BoardSize ? BoardSize : v); }
} // namespace

void TMoves::StepTarget(int right, int away, TSide side)
{
    if (FGame.Paused())
        return;
    // Which board index a step to the right / away changes, and with which
    // sign, so that right on the screen stays right and away stays away.
    int *alongRight = nullptr, *alongAway = nullptr;
    int signRight = 0, signAway = 0;
    switch (side) {
    case TSide::Front: alongRight = &TargetX, signRight = 1, alongAway = &TargetZ, signAway = 1; break;
    // From the left the camera looks along +x, so away raises TargetX. Right on the screen is then
    // +z, which lowers TargetZ, because TargetZ counts against the cell index.
    case TSide::Left: alongRight = &TargetZ, signRight = -1, alongAway = &TargetX, signAway = 1; break;
    case TSide::Right: alongRight = &TargetZ, signRight = 1, alongAway = &TargetX, signAway = -1; break;
    case TSide::Back: alongRight = &TargetX, signRight = -1, alongAway = &TargetZ, signAway = -1; break;
    case TSide::None: break;
    }
    if (alongRight) {
        if (right != 0)
            *alongRight = Clamp16(*alongRight + signRight * right);
        if (away != 0)
            *alongAway = Clamp16(*alongAway + signAway * away);
        if ((right != 0 || away != 0) && ArrowVisible)
            Recolour();
    }
    PlaceArrow();
    FGame.Host().ShowBoard();
}

// Only the top layer decides: a column with cubes in its lowest and its top layer is Full,
// whatever gap lies between.
void TMoves::Recolour()
{
    // Only cells of the board are read: an index still 0 leaves the colour alone.
    if (!TargetValid())
        return;
    Arrow = FGame.Board(TargetX, BoardSize, TargetCellZ()).Occupied ? TArrowState::Full : TArrowState::Free;
}

// Within this class only StepTarget calls this, so a drop leaves ArrowLayer as it was until the
// next StepTarget.
void TMoves::PlaceArrow()
{
    ArrowLayer = TargetValid() ? ColumnHeight(FGame.Board, TargetX, TargetCellZ()) : 0;
    FView.ArrowChanged();
}

void TMoves::Press(std::optional<TCellRef> picked)
{
    if (FGame.Paused())
        return;
    PickedCube = picked;
    if (FGame.MoveDone) {
        FView.ShowMessage(1);
        return;
    }
    // A held cube takes precedence over the one under the pointer: pressing on another cube drops
    // the first and does not change the selection.
    if (FGame.Selected()) {
        Drop();
    } else if (PickedCube) {
        PickUp(*PickedCube);
    } else {
        // Only a running blink makes this press change anything.
        const bool blinking = FFlash.Enabled();
        // This stops the blink timer, so its state has to be read before.
        ClearSelection();
        if (blinking)
            FGame.Report({TGameEventKind::Clear});
    }
}

// Arrow is what the last step saw, while the loop below reads the board as it is now; either can
// refuse. A refusal leaves the cube picked up and reports nothing.
void TMoves::Drop()
{
    if (Arrow == TArrowState::Full || !TargetValid())
        return;
    const int tx = TargetX, tz = TargetCellZ();
    int lowest = 0;
    for (int y = 1; y <= BoardSize && lowest == 0; ++y)
        if (!FGame.Board(tx, y, tz).Occupied)
            lowest = y;
    if (lowest == 0)
        return;
    FFlash.Stop();
    FGame.Drop({tx, lowest, tz});
    ShowSelectionCleared();
    // Told after the model has acted. The y stays 0 because the landing layer follows from the
    // board.
    FGame.Report({TGameEventKind::Drop, static_cast<std::uint8_t>(tx), 0, static_cast<std::uint8_t>(tz)});
}

void TMoves::PickUp(const TCellRef &g)
{
    // The window offers only cubes; an empty cell would turn into one at the drop.
    if (!TBoard::Inside(g.X, g.Y, g.Z) || !FGame.Board(g.X, g.Y, g.Z).Occupied)
        return;
    if (IsCovered(FGame.Board, g)) {
        FView.ShowMessage(2);
        return;
    }
    FGame.PickUp(g);
    // The arrow appears with the state its last recolouring left; picking up does not look at the
    // target column again.
    ArrowVisible = true;
    FView.ArrowChanged();
    FGame.Host().ShowBoard();
    FGame.Host().EnableUndo(true);
    FFlash.Start();
    FGame.Report({TGameEventKind::Pick, static_cast<std::uint8_t>(g.X), static_cast<std::uint8_t>(g.Y),
                  static_cast<std::uint8_t>(g.Z)});
}

void TMoves::ClearSelection()
{
    FFlash.Stop();
    FGame.ClearSelection();
    ShowSelectionCleared();
}

void TMoves::ShowSelectionCleared()
{
    ArrowVisible = false;
    FView.ArrowChanged();
    FGame.Host().ShowBoard();
}

std::optional<TCellRef> TMoves::TargetTop() const
{
    if (!TargetValid())
        return std::nullopt;
    const int h = ColumnHeight(FGame.Board, TargetX, TargetCellZ());
    return h ? std::optional<TCellRef>(TCellRef{TargetX, h, TargetCellZ()}) : std::nullopt;
}

// With a cube held this drops it, whatever TargetTop finds, since Press looks at the selection
// first.
void TMoves::PressAtTarget()
{
    Press(TargetTop());
}

void TMoves::FlashTimerTimer()
{
    // Told before anything changes, as TGameObserver expects of ticks.
    FGame.Report({TGameEventKind::BlinkTick});
    FlashPhase = !FlashPhase;
    for (int x = 1; x <= BoardSize; ++x)
        for (int y = 1; y <= BoardSize; ++y)
            for (int z = 1; z <= BoardSize; ++z)
                if (FGame.Board(x, y, z).Selected)
                    FView.SetCubeVisible({x, y, z}, FlashPhase);
}

// Unlike ShowSelectionCleared, this does not ask the host to show the board again.
void TMoves::HideTargetArrow()
{
    ArrowVisible = false;
    FView.ArrowChanged();
}

} // namespace game
