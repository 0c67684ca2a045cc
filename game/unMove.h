// The player's one move per turn, free of any window: steering the target
// column with the pointer, picking up an uncovered cube, dropping it into the
// target column, and the blink of the picked cube. The view feeds pointer
// positions, picked cells and flash ticks in, and draws what this class holds
// (arrow place, colour, visibility) and what it reports through TMoveView.
//
// The target column is Board[TargetX, 1..6, 7 - TargetZ]: TargetX = 1 is the
// left column, TargetZ = 1 the front row (cell index 6, nearest the camera at
// start). Both are 0 until the pointer first steps, which names no column.
#pragma once

#include "game/unAlgo.h"

#include <memory>
#include <optional>

struct TCellRef {
    int X = 0, Y = 0, Z = 0;
    friend bool operator==(const TCellRef &, const TCellRef &) = default;
};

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
    int StepMouseX = -1;
    int StepMouseY = -1;
    TColor ArrowColor = clSilver;
    bool ArrowVisible = false;
    // Highest occupied layer of the target column at the last placement (0: empty);
    // the arrow stands at cell height ArrowLayer + 2, its tip just above that cube.
    int ArrowLayer = 0;
    std::optional<TCellRef> PickedCube;

    // Pointer move with no button and no key, in viewer pixels (y down).
    void Steer(int x, int y, int yaw);
    // Ctrl + left press; picked is the cube under the pointer, if any.
    void Press(std::optional<TCellRef> picked);
    void FlashTimerTimer();
    void HideTargetArrow();

    bool TargetValid() const { return TargetX >= 1 && TargetX <= BoardSize && TargetZ >= 1 && TargetZ <= BoardSize; }
    int TargetCellZ() const { return BoardSize + 1 - TargetZ; }

private:
    void Recolour();
    void PlaceArrow();
    void Drop(const TCellRef &selected);
    void PickUp(const TCellRef &cell);
    void ClearSelection();

    TGame &FGame;
    TMoveView &FView;
    TTimer &FFlash;
    std::shared_ptr<void> FLife = std::make_shared<int>(0); // see TGame
};

// Highest occupied layer of column (x, z), 0 when the column is empty.
int ColumnHeight(const TBoard &board, int x, int z);
// A cube is covered when any cell above it in its column is occupied.
bool IsCovered(const TBoard &board, const TCellRef &cell);
