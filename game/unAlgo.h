// SPDX-License-Identifier: GPL-3.0-or-later
// The game model: board, colours, line finder, gravity and the turn cycle.
//
// Coordinates: the box has 6 x 6 x 6 cells addressed [X, Y, Z], each index
// 1-based (1..6). Y is vertical: Y = 1 is the bottom layer, Y = 6 the top, and
// cubes fall from Y to Y - 1. A column is a pair (X, Z). Every loop over all
// cells runs X outermost, then Y, then Z innermost; the storage order is the
// same. Off-board positions read as empty, so walks stop at the walls.
//
// The model never touches a window: it reports through TGameHost, and timers
// live in the host. A turn's end (Next) is a state machine that the timers'
// ticks resume: nothing here runs an event loop.
#pragma once

#include "game/unObserver.h"
#include "game/unRandom.h"
#include "game/unTimer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace game {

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

// The cubes' colours, in the order in which a random index 0..12 picks them.
// A colour is a cube's identity (lines are runs of one colour; saved games
// store it); how it looks on screen is the view's business.
constexpr std::array<TColor, 13> Palette = {
    clRed, clFuchsia, clTeal, clBlue, clGreen, clYellow, clBlack,
    clGray, clAqua, clLime, clMaroon, clOlive, clNavy,
};
constexpr int PaletteSize = static_cast<int>(Palette.size());

// Index of a colour in the palette, or -1 for a colour outside it (a saved
// game may hold any value).
constexpr int PaletteIndex(TColor c)
{
    for (int i = 0; i < PaletteSize; ++i)
        if (Palette[i] == c)
            return i;
    return -1;
}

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

// A cell of the board, 1-based as TBoard addresses it.
struct TCellRef {
    int X = 0, Y = 0, Z = 0;
    friend bool operator==(const TCellRef &, const TCellRef &) = default;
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

// Every straight line of the box along the 13 axes that can hold a run of 3,
// as cell indices (TBoard::Index) from wall to wall: 508 lines. Built once;
// FindLines scans each line for runs instead of walking from every cube in 26
// directions, and the hint scans only the lines through the cells a move changes.
struct TBoardLine {
    std::array<int, BoardSize> cells;
    int length;
};
const std::vector<TBoardLine> &BoardLines();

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
// Removal ticks that flash the marked cubes; the tick after the last takes them away.
constexpr int RemovalFlashTicks = 4;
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

    virtual TTimer &GameTimer() = 0;
    virtual TTimer &ScrollTimer() = 0;
    virtual TTimer &DeleteTimer() = 0;

    // NextColors changed (drawn ahead at New and after each drop, or brought
    // back by loading a game). A host without a preview may ignore it.
    virtual void ShowNextDrop() {}

    // Moments of a turn's end that a host may sound out; none changes the game.
    // Wave n (1, 2, ...) of one turn's end has begun removing lines.
    virtual void ShowRemovalWave(int /*wave*/) {}
    // The turn's end raised the level.
    virtual void ShowLevelUp() {}
    // The turn clock ran out: the turn ends by itself.
    virtual void ShowTimeUp() {}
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
    // The removal's flash: on while the marked cubes are painted white.
    bool FlashPhase = false;
    int DeleteTicks = 0;

    // A removal is flashing and its last flash tick painted the marked cubes
    // white: every repaint of the board keeps them so until the next tick.
    bool RemovalFlashOn() const { return DeleteTicks > 0 && FRemovalWhite; }

    int Progress() const { return FProgress; }
    void SetProgress(int value); // clamps to 0..100

    // The program's one generator of draws (colours and drop cells), and the
    // source of the numbers that New() picks.
    void Randomize(); // Seed from the clock
    // Repeatable runs for tests and tools: Number() becomes seed, the draws
    // stand at the start of that game's, and the numbers that New() picks
    // from then on follow from seed too.
    void Seed(std::uint32_t seed);
    int Random(int n); // uniform 0..n-1 (TRandom::Below)

    void GenerateColors();
    bool DropNewCubes();
    void ResetBoard(); // New's reset: counters, then cells
    void ResetCounters(); // level 1, score and turns 0
    void ResetCells();    // every cell empty, not selected, in EmptyColor

    // Starts a game with a clean turn: no move used up, no cube picked, no
    // Undo copy, no arrow, whatever the turn before it (of the last game or
    // of this one) had left.
    void New();
    // Numbered games: the number fixes every draw of the game, so the same
    // number and the same moves give the same game on every machine.
    // New() picks the next number of a sequence that the clock seeds
    // (Randomize); New(number) starts that game; Restart() starts the current
    // one again, from the same first board. Each also takes RelaxedNext as
    // the new game's mode and clears HintUsed.
    void New(std::uint32_t number);
    void Restart() { New(FNumber); }
    std::uint32_t Number() const { return FNumber; }
    std::uint32_t PickNumber() { return FNumbers.Next(); }
    // Where the draws stand: the generator's state, with NextColors already
    // drawn from it. Saved with a game, so that Open goes on with the same draws.
    std::uint64_t DrawState() const { return FRng.State(); }
    // After a load: the game's number and draws; next, when given, is the
    // preview as it was saved, otherwise a fresh one is drawn.
    void RestoreDraws(std::uint32_t number, std::uint64_t state, const std::optional<std::array<TColor, 6>> &next);

    // The preview: NextColors are the next drop's colours in the order the
    // drop uses them, and this is how many cubes it would bring on the board
    // as it stands: min(6, free cells of the top layer).
    int NextDropCount() const;

    // The player asked for a hint in this game (game/unHint.h sets it).
    bool HintUsed = false;
    // Relaxed mode: the turn clock does not run (the gauge stays full and
    // only Next ends a turn); every other rule holds. Relaxed is the current
    // game's mode, RelaxedNext the choice that New gives the next game.
    bool Relaxed = false;
    bool RelaxedNext = false;

    // A game is on: from New or a load until the game is lost.
    bool Running() const { return FRunning; }
    // Holds the turn clock and the animations where they are (each timer keeps
    // its remaining count); while paused, Next, Undo and the player's move are
    // refused.
    void SetPaused(bool on);
    bool Paused() const { return FPaused; }
    // Ends the turn. Its first steps run at once; the rest waits for the
    // removal and fall animations and goes on from the timers' ticks, while
    // every other command and the player's move stay available.
    void Next();
    void Undo();

    // The player's move, as TMoves makes it once its rules allow it. PickUp
    // takes the Undo copy and selects the cell (the only one selected);
    // Drop moves the selected cube into the empty cell to, clears the
    // selection and uses up the turn's move; ClearSelection puts the cube back.
    void PickUp(const TCellRef &cell);
    void Drop(const TCellRef &to);
    void ClearSelection();
    // The picked-up cell, if any.
    std::optional<TCellRef> Selected() const;

    // The pick-up's copy for Undo: every Selected flag cleared, then the whole
    // board copied. A removal or a fall during a Next's waits makes a copy
    // taken in those waits stale (Undo is disabled and refuses it), so that
    // Undo never brings back cubes the turn has removed and scored.
    void TakeUndoCopy();
    // A Next has begun and not yet ended (it waits for its animations).
    bool NextRunning() const { return !FTurnEnds.empty(); }

    void GameTimerTimer();
    void ScrollTimerTimer();
    void DeleteTimerTimer();

    // After a load: level from turns, fresh turn clock, board and labels
    // shown, and a clean turn as after New.
    void StartLoadedGame();

    // The host is going away: stops the timers and drops any waiting Next
    // without its remaining steps.
    void Shutdown();

    TGameHost &Host() { return FHost; }

    // Told of every tick, move and command that acts, and of a game's start,
    // opening and end (game/unObserver.h); none when null.
    TGameObserver *Observer = nullptr;
    void Report(const TGameEvent &event) const
    {
        if (Observer)
            Observer->GameEvent(event);
    }

private:
    // Where a waiting Next goes on: the steps of the rules' Next between two waits.
    enum class TPhase {
        FirstWaves,  // the lines already on the board, each after the removal before it
        Drop,        // new cubes, unless the first waves scored; then the fall starts
        FallWaves,   // after each fall: the lines it completed
        FallRemoval, // the removal of such a line, then the next fall
    };
    struct TTurnEnd {
        TPhase Phase = TPhase::FirstWaves;
        bool Scored = false;         // the first waves removed something: no drop
        bool ByTurnClock = false;    // begun by the 10th tick: refill the gauge at the end
        int Waves = 0;               // removal waves begun so far
    };
    // New's part of a numbered game: number, draws, mode and hint flag.
    void StartNumbered(std::uint32_t number);
    void BeginNext(bool byTurnClock);
    // Runs the innermost waiting Next as far as it can go; a Next begun during
    // another's wait runs to its end first, then the outer one goes on, as if
    // the inner had run inside the outer's wait.
    void Resume();
    // One step of a Next: true when it ended, false when it must wait.
    bool Advance(TTurnEnd &turn, bool &waiting);
    void LevelUpdate();
    // Marks, scores and starts removing the lines on the board; false if none.
    bool StartRemovalWave();
    void GameOver();
    // New's and a load's share: the turn before them is forgotten; each of
    // them disables Undo in its own place.
    void CleanTurn();
    // The turn cycle changed the board during a Next's waits.
    void BoardChangedByTurn();

    TGameHost &FHost;
    // Timer handlers hold only a weak link to this: the game may go before or
    // after the host whose timers call it. The destructor never touches the host.
    std::shared_ptr<void> FLife = std::make_shared<int>(0);
    TRandom FRng;
    TRandom FNumbers; // the numbers New() picks
    std::uint32_t FNumber = 0;
    int FProgress = 100;
    bool FShutDown = false;
    bool FPaused = false;
    bool FRunning = false;
    bool FUndoValid = true;
    bool FRemovalWhite = false;
    std::vector<TTurnEnd> FTurnEnds; // waiting Nexts, innermost last
    bool FResuming = false;
};

// Level reached after a number of ended turns: Turns div 30 + 1, truncating.
constexpr int LevelForTurns(int turns) { return turns / TurnsPerLevel + 1; }

} // namespace game
