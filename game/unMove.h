// SPDX-License-Identifier: GPL-3.0-or-later
// The player's one move per turn, free of any window and of any input device:
// stepping the target column, picking up an uncovered cube, dropping it into
// the target column, and the blink of the picked cube. Input sources (the
// pointer through TPointerSteps, or keys) call StepTarget and Press; the view
// draws what this class holds (arrow place, colour, visibility) and what it
// reports through TMoveView.
//
// The target column is Board[TargetX, 1..6, 7 - TargetZ]: TargetX = 1 is the
// left column, TargetZ = 1 the front row (cell index 6, nearest the camera at
// start). Both are 0 until the target first steps, which names no column.
#pragma once

#include "game/unAlgo.h"

#include <memory>
#include <optional>

namespace game {

// The side of the box from which the camera looks, by its yaw in degrees
// (0 on the +z side, growing towards +x; up to 20 beyond +-180 before the
// wrap). None at the exact corners +-45 and +-135, where the target does not
// follow the pointer. The wall on that side is the one hidden from view.
enum class TSide { None, Front, Left, Right, Back };
TSide SideForYaw(int yaw);

// Pointer travel turned into target steps: one step per 20 pixels along each
// axis, measured from where the pointer stood at that axis' last step (-1
// before the first). Positions in viewer pixels, y down.
struct TPointerSteps {
    struct TStep {
        int right = 0; // +1 a step to the right on the screen, -1 to the left
        int away = 0;  // +1 a step up (away from the camera), -1 down
    };
    // Only where the target can follow (follow true) is a step taken and recorded.
    TStep Feed(int x, int y, bool follow);

    int StepMouseX = -1;
    int StepMouseY = -1;
};

// What the arrow tells of the target column, as its last step found it: Unset
// before any step since the start, Free when the column had room at the top,
// Full when it had none (a drop is then refused). The view gives each a colour.
enum class TArrowState { Unset, Free, Full };

class TMoveView {
public:
    virtual ~TMoveView() = default;
    // The blink shows or hides the scene cube of a selected cell.
    virtual void SetCubeVisible(const TCellRef &cell, bool visible) = 0;
    // Place, colour or visibility of the arrow changed.
    virtual void ArrowChanged() = 0;
    // A refusal the player must see: numbered text 1 or 2 of the active language.
    virtual void ShowMessage(int textNumber) = 0;
};

class TMoves {
public:
    TMoves(TGame &game, TMoveView &view, TTimer &flashTimer);

    int TargetX = 0;
    int TargetZ = 0;
    TArrowState Arrow = TArrowState::Unset; // stale until the next step, as the rules want
    bool ArrowVisible = false;
    // Highest occupied layer of the target column at the last placement (0: empty);
    // the arrow stands at cell height ArrowLayer + 2, its tip just above that cube.
    int ArrowLayer = 0;
    std::optional<TCellRef> PickedCube;
    // The blink of the picked cube: shown while on. The moves' own, apart from
    // the removal's flash, which the game keeps.
    bool FlashPhase = false;

    // Steps the target by right / away (each -1, 0 or +1) as seen from side:
    // right stays right on the screen and away goes away from the camera. The
    // index that changed is clamped to 1..6 and a shown arrow recoloured; then,
    // stepped or not, the arrow is placed and the board shown again.
    void StepTarget(int right, int away, TSide side);
    // Ctrl + left press; picked is the cube under the pointer, if any.
    void Press(std::optional<TCellRef> picked);
    // The keyboard's press: as Press with the top cube of the target column
    // (none while the target names no column or the column is empty).
    void PressAtTarget();
    std::optional<TCellRef> TargetTop() const;
    void FlashTimerTimer();
    void HideTargetArrow();

    bool TargetValid() const { return TargetX >= 1 && TargetX <= BoardSize && TargetZ >= 1 && TargetZ <= BoardSize; }
    int TargetCellZ() const { return BoardSize + 1 - TargetZ; }

private:
    void Recolour();
    void PlaceArrow();
    // The picked cube into the lowest free cell of the target column.
    void Drop();
    void PickUp(const TCellRef &cell);
    void ClearSelection();
    // After the selection went: the arrow hidden, the board shown again.
    void ShowSelectionCleared();

    TGame &FGame;
    TMoveView &FView;
    TTimer &FFlash;
    std::shared_ptr<void> FLife = std::make_shared<int>(0); // see TGame
};

// A pointer move with no button and no key: its travel steps the target as
// seen from the camera's yaw.
void SteerByPointer(TMoves &moves, TPointerSteps &pointer, int x, int y, int yaw);

// An arrow key: one step of the target in that screen direction (Up is away
// from the camera), as seen from the camera's yaw, as a pointer step would go.
enum class TArrowKey { Left, Right, Up, Down };
void SteerByKey(TMoves &moves, TArrowKey key, int yaw);

// Highest occupied layer of column (x, z), 0 when the column is empty.
int ColumnHeight(const TBoard &board, int x, int z);
// A cube is covered when any cell above it in its column is occupied.
bool IsCovered(const TBoard &board, const TCellRef &cell);

} // namespace game
