// The game model: board, colours, line finder, gravity and the turn cycle.
//
// Coordinates: the box has 6 x 6 x 6 cells addressed [X, Y, Z], each index
// 1-based (1..6). Y is vertical: Y = 1 is the bottom layer, Y = 6 the top, and
// cubes fall from Y to Y - 1. A column is a pair (X, Z). Every loop over all
// cells runs X outermost, then Y, then Z innermost; the storage order is the
// same. Off-board positions read as empty, so walks stop at the walls.
//
// The model never touches a window: it reports through TGameHost and waits for
// time to pass through TGameHost::ProcessEvents. Timers live in the host.
#pragma once

#include "game/unTimer.h"

#include <array>
#include <cstdint>
#include <random>

// 0x00BBGGRR, as the colours of the settings and saved-game files are written.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x00000000;
constexpr TColor clMaroon = 0x00000080;
constexpr TColor clGreen = 0x00008000;
constexpr TColor clOlive = 0x00008080;
constexpr TColor clNavy = 0x00800000;
constexpr TColor clPurple = 0x00800080;
constexpr TColor clTeal = 0x00808000;
constexpr TColor clGray = 0x00808080;
constexpr TColor clSilver = 0x00C0C0C0;
constexpr TColor clRed = 0x000000FF;
constexpr TColor clLime = 0x0000FF00;
constexpr TColor clYellow = 0x0000FFFF;
constexpr TColor clBlue = 0x00FF0000;
constexpr TColor clFuchsia = 0x00FF00FF;
constexpr TColor clAqua = 0x00FFFF00;
constexpr TColor clWhite = 0x00FFFFFF;

constexpr TColor EmptyColor = clTeal;

// In the order in which a random index 0..12 picks them.
constexpr std::array<TColor, 13> Palette = {
    clRed, clFuchsia, clTeal, clBlue, clGreen, clYellow, clBlack,
    clGray, clAqua, clLime, clMaroon, clOlive, clNavy,
};

struct TCell {
    bool Selected = false;   // picked up by the player, blinking; at most one cell
    // Unused, kept because the game's rules define it (and TCell compares it):
    // the rules' line finder marks runs with it, this one scans whole lines
    // and only clears it.
    bool LineMark = false;
    bool DeleteMark = false; // belongs to a completed line; survives until the next FindLines
    bool Occupied = false;   // a cube stands here
    TColor Color = EmptyColor; // kept when the cube leaves: only Occupied tells emptiness

    friend bool operator==(const TCell &, const TCell &) = default;
};

constexpr int BoardSize = 6;
constexpr int CellCount = BoardSize * BoardSize * BoardSize;

class TBoard {
public:
    static constexpr bool Inside(int x, int y, int z)
    {
        return x >= 1 && x <= BoardSize && y >= 1 && y <= BoardSize && z >= 1 && z <= BoardSize;
    }
    static constexpr int Index(int x, int y, int z)
    {
        return ((x - 1) * BoardSize + (y - 1)) * BoardSize + (z - 1);
    }

    TCell &operator()(int x, int y, int z) { return Cells[Index(x, y, z)]; }
    const TCell &operator()(int x, int y, int z) const { return Cells[Index(x, y, z)]; }

    int OccupiedCount() const;
    friend bool operator==(const TBoard &, const TBoard &) = default;

    // Storage order X, Y, Z (Z fastest): the order of every loop over the board.
    std::array<TCell, CellCount> Cells{};
};

struct TLinesResult {
    bool found = false;
    int count = 0;
};

// Marks (DeleteMark) every cube in a run of 3 or more of one colour along any of
// the 13 axes and counts the marked cubes once each. Clears every Selected flag.
TLinesResult FindLines(TBoard &board);

// Lets every cube with an empty cell below fall by one cell; a whole stack above
// a gap sinks by one per step. Returns whether anything moved.
bool GravityStep(TBoard &board);

// Game timer period at a level: 10 000 x 0.9^level ms, rounded; 10 000 below level 1.
int TurnPeriod(int level);

constexpr int FirstTurnPeriod = 10000;
constexpr int ScrollPeriod = 50;
constexpr int DeletePeriod = 500;
constexpr int FlashPeriod = 300;
constexpr int TurnsPerLevel = 30;

class TGameHost {
public:
    virtual ~TGameHost() = default;

    virtual void ShowBoard() = 0;
    virtual void ShowDeleteFlash() = 0;
    virtual void HideTargetArrow() = 0;
    virtual void ShowScore() = 0;
    virtual void ShowLevel() = 0;
    virtual void ShowProgress() = 0;
    virtual void EnableNext(bool on) = 0;
    virtual void EnableUndo(bool on) = 0;
    virtual void ResetView() = 0;
    // Game-over hand-off: name entry and high-score table, modal; returns when closed.
    virtual void FinishGame() = 0;
    // Dispatches what is pending, blocking until something is (never a busy loop).
    virtual void ProcessEvents() = 0;

    virtual TTimer &GameTimer() = 0;
    virtual TTimer &ScrollTimer() = 0;
    virtual TTimer &DeleteTimer() = 0;
};

class TGame {
public:
    // Connects the host's three timers to the tick operations below.
    explicit TGame(TGameHost &host);
    TGame(const TGame &) = delete;
    TGame &operator=(const TGame &) = delete;

    TBoard Board;
    TBoard UndoBoard;
    std::array<TColor, 6> NextColors{}; // index 0 holds the design's NextColors[1]
    int Level = 0;
    int Score = 0;
    int Turns = 0;
    bool MoveDone = false;
    bool FlashPhase = false;
    int DeleteTicks = 0;

    int Progress() const { return FProgress; }
    void SetProgress(int value); // clamps to 0..100

    // The program's one generator.
    void Randomize();                  // seed from the clock
    void Seed(std::uint32_t seed);
    int Random(int n);                 // uniform 0..n-1

    void GenerateColors();
    bool DropNewCubes();
    void ResetBoard(); // the board part of New's reset

    void New();
    void Next();
    void Undo();

    void GameTimerTimer();
    void ScrollTimerTimer();
    void DeleteTimerTimer();

    // After a load: level from turns, fresh turn clock, board and labels shown.
    void StartLoadedGame();

    // The host is going away: stops the timers so that any waiting Next returns
    // at its next check and runs none of its remaining steps.
    void Shutdown();
    bool IsShutDown() const { return FShutDown; }

    TGameHost &Host() { return FHost; }

private:
    void WaitWhileRunning(TTimer &timer);
    // Marks, scores and starts removing the lines on the board; false if none.
    bool StartRemovalWave();
    void GameOver();

    TGameHost &FHost;
    std::mt19937 FRng;
    int FProgress = 100;
    bool FShutDown = false;
};

// Level reached after a number of ended turns: Turns div 30 + 1, truncating.
constexpr int LevelForTurns(int turns) { return turns / TurnsPerLevel + 1; }
