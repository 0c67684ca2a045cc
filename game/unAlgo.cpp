// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/unAlgo.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <vector>

namespace game {

namespace {

std::vector<TBoardLine> BuildLines()
{
    std::vector<TBoardLine> lines;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
                // One direction of each opposite pair: first non-zero step positive.
                const int first = dx != 0 ? dx : (dy != 0 ? dy : dz);
                if (first <= 0)
                    continue;
                for (int x = 1; x <= BoardSize; ++x)
                    for (int y = 1; y <= BoardSize; ++y)
                        for (int z = 1; z <= BoardSize; ++z) {
                            if (TBoard::Inside(x - dx, y - dy, z - dz))
                                continue; // not the start of a line
                            TBoardLine line{{}, 0};
                            for (int cx = x, cy = y, cz = z; TBoard::Inside(cx, cy, cz);
                                 cx += dx, cy += dy, cz += dz)
                                line.cells[line.length++] = TBoard::Index(cx, cy, cz);
                            if (line.length >= 3)
                                lines.push_back(line);
                        }
            }
    return lines;
}

// Score and level come from files too, so the product may exceed 32 bits; the
// score stops at the largest value instead of wrapping to a negative one.
int AddScore(int score, int level, int count)
{
    const long long sum = static_cast<long long>(score) + static_cast<long long>(level) * count;
    return sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : static_cast<int>(sum));
}

int FreeTopCells(const TBoard &board)
{
    int free = 0;
    for (int x = 1; x <= BoardSize; ++x)
        for (int z = 1; z <= BoardSize; ++z)
            free += board(x, BoardSize, z).Occupied ? 0 : 1;
    return free;
}

} // namespace

const std::vector<TBoardLine> &BoardLines()
{
    static const std::vector<TBoardLine> lines = BuildLines();
    return lines;
}

int TBoard::OccupiedCount() const
{
    int n = 0;
    for (const TCell &c : Cells)
        n += c.Occupied ? 1 : 0;
    return n;
}

TLinesResult FindLines(TBoard &board)
{
    for (TCell &c : board.Cells) {
        c.Selected = false;
        c.LineMark = false;
        c.DeleteMark = false;
    }
    for (const TBoardLine &line : BoardLines()) {
        int start = 0;
        while (start < line.length) {
            const TCell &s = board.Cells[line.cells[start]];
            int end = start + 1;
            if (s.Occupied)
                while (end < line.length) {
                    const TCell &c = board.Cells[line.cells[end]];
                    if (!c.Occupied || c.Color != s.Color)
                        break;
                    ++end;
                }
            if (s.Occupied && end - start >= 3)
                for (int i = start; i < end; ++i)
                    board.Cells[line.cells[i]].DeleteMark = true;
            start = end;
        }
    }
    TLinesResult r;
    for (const TCell &c : board.Cells)
        r.count += c.DeleteMark ? 1 : 0;
    r.found = r.count != 0;
    return r;
}

bool GravityStep(TBoard &board)
{
    bool moved = false;
    for (int x = 1; x <= BoardSize; ++x)
        for (int y = 2; y <= BoardSize; ++y)
            for (int z = 1; z <= BoardSize; ++z) {
                TCell &c = board(x, y, z);
                TCell &b = board(x, y - 1, z);
                if (c.Occupied && !b.Occupied) {
                    b.Occupied = true;
                    c.Occupied = false;
                    b.Selected = c.Selected;
                    c.Selected = false;
                    b.Color = c.Color;
                    moved = true;
                }
            }
    return moved;
}

int TurnPeriod(int level)
{
    double f = 1.0;
    // Levels come from saved games too, up to 71 million: once the period
    // rounds to 0 it stays 0, so stop there.
    for (int i = 0; i < level && f * 10000.0 >= 0.5; ++i)
        f *= 0.9;
    return static_cast<int>(std::lround(f * 10000.0));
}

TGame::TGame(TGameHost &host) : FHost(host)
{
    FHost.GameTimer().Connect(FLife, [this] { GameTimerTimer(); });
    FHost.ScrollTimer().Connect(FLife, [this] { ScrollTimerTimer(); });
    FHost.DeleteTimer().Connect(FLife, [this] { DeleteTimerTimer(); });
    Randomize();
}

void TGame::SetProgress(int value)
{
    FProgress = value < 0 ? 0 : (value > 100 ? 100 : value);
}

void TGame::Randomize()
{
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    Seed(static_cast<std::uint32_t>(now ^ (now >> 32)));
}

void TGame::Seed(std::uint32_t seed)
{
    FNumber = seed;
    FRng.SetState(GameStartState(seed));
    // Inverted, so that the numbers' source never starts where a game does.
    FNumbers.SetState(SplitMix64(~std::uint64_t(seed)));
}

int TGame::Random(int n) { return static_cast<int>(FRng.Below(static_cast<std::uint32_t>(n))); }

void TGame::GenerateColors()
{
    for (TColor &c : NextColors)
        c = Palette[Random(static_cast<int>(Palette.size()))];
    FHost.ShowNextDrop();
}

void TGame::StartNumbered(std::uint32_t number)
{
    FNumber = number;
    FRng.SetState(GameStartState(number));
    Relaxed = RelaxedNext;
    HintUsed = false;
}

int TGame::NextDropCount() const
{
    const int free = FreeTopCells(Board);
    return free < 6 ? free : 6;
}

void TGame::RestoreDraws(std::uint32_t number, std::uint64_t state, const std::optional<std::array<TColor, 6>> &next)
{
    FNumber = number;
    FRng.SetState(state);
    if (next) {
        NextColors = *next;
        FHost.ShowNextDrop();
    } else {
        GenerateColors();
    }
}

bool TGame::DropNewCubes()
{
    const int free = FreeTopCells(Board);
    if (free == 0)
        return false;
    const int wanted = free < 6 ? free : 6;
    int placed = 0;
    while (placed < wanted) {
        const int x = Random(BoardSize) + 1;
        const int z = Random(BoardSize) + 1;
        TCell &c = Board(x, BoardSize, z);
        if (c.Occupied)
            continue;
        c.Occupied = true;
        c.Color = NextColors[placed];
        ++placed;
    }
    return true;
}

void TGame::ResetBoard()
{
    ResetCounters();
    ResetCells();
}

void TGame::ResetCounters()
{
    Level = 1;
    Score = 0;
    Turns = 0;
}

void TGame::ResetCells()
{
    for (TCell &c : Board.Cells) {
        c.Selected = false;
        c.Occupied = false;
        c.Color = EmptyColor;
    }
}

void TGame::New() { New(PickNumber()); }

void TGame::New(std::uint32_t number)
{
    if (FShutDown)
        return;
    StartNumbered(number);
    FRunning = true;
    // The commands change before the board, as the rules order New's steps.
    ResetCounters();
    FHost.EnableNext(true);
    FHost.EnableUndo(false);
    // As the command: a copy from the game before never comes back into this one.
    FUndoValid = false;
    ResetCells();
    FHost.ShowBoard();
    FHost.ResetView();
    CleanTurn();
    FHost.ShowLevel();
    FHost.ShowScore();
    SetProgress(100);
    FHost.ShowProgress();
    FHost.GameTimer().Start();
    FHost.GameTimer().SetInterval(FirstTurnPeriod);
    GenerateColors();
    DropNewCubes();
    GenerateColors();
    FHost.ScrollTimer().Start();
    if (Observer)
        Observer->GameStarted();
}

void TGame::SetPaused(bool on)
{
    if (on != FPaused)
        Report({on ? TGameEventKind::Pause : TGameEventKind::Resume});
    FPaused = on;
    for (TTimer *t : {&FHost.GameTimer(), &FHost.ScrollTimer(), &FHost.DeleteTimer()})
        t->SetPaused(on);
}

void TGame::Next()
{
    if (FShutDown || FPaused)
        return;
    Report({TGameEventKind::Next}); // before its steps: it may end the game
    BeginNext(false);
}

void TGame::BeginNext(bool byTurnClock)
{
    FHost.HideTargetArrow();
    MoveDone = false;
    FHost.EnableNext(false);
    FHost.EnableUndo(false);
    FHost.GameTimer().Stop();
    SetProgress(100);
    FHost.ShowProgress();
    // A saved game may hold any count; it stops at the largest instead of wrapping.
    if (Turns < INT_MAX)
        ++Turns;
    // Undo is disabled above; a copy from before this Next is never used again.
    FUndoValid = false;
    FTurnEnds.push_back({TPhase::FirstWaves, false, byTurnClock});
    Resume();
}

void TGame::Resume()
{
    // A step's host call (the game-over hand-off is modal) may run ticks and
    // commands that come back here: the running loop picks up what they left.
    if (FResuming)
        return;
    FResuming = true;
    while (!FTurnEnds.empty() && !FShutDown) {
        const std::size_t index = FTurnEnds.size() - 1;
        TTurnEnd turn = FTurnEnds[index];
        bool waiting = false;
        const bool ended = Advance(turn, waiting);
        if (FShutDown || index >= FTurnEnds.size())
            break;
        FTurnEnds[index] = turn;
        if (ended) {
            FTurnEnds.erase(FTurnEnds.begin() + static_cast<std::ptrdiff_t>(index));
            if (turn.ByTurnClock) {
                SetProgress(100);
                FHost.ShowProgress();
            }
        } else if (waiting && FTurnEnds.size() == index + 1) {
            break;
        }
    }
    FResuming = false;
}

bool TGame::Advance(TTurnEnd &turn, bool &waiting)
{
    switch (turn.Phase) {
    case TPhase::FirstWaves:
        // Each wave waits only for the removal before it, not for the fall it starts.
        if ((waiting = FHost.DeleteTimer().Enabled()))
            return false;
        if (StartRemovalWave()) {
            turn.Scored = true;
            FHost.ShowRemovalWave(++turn.Waves);
        } else {
            turn.Phase = TPhase::Drop;
        }
        return false;
    case TPhase::Drop:
        if (!turn.Scored) {
            if (!DropNewCubes()) {
                GameOver();
                return true;
            }
            GenerateColors();
        }
        FHost.ShowBoard();
        FHost.ScrollTimer().Start();
        turn.Phase = TPhase::FallWaves;
        return false;
    case TPhase::FallWaves:
        if ((waiting = FHost.ScrollTimer().Enabled()))
            return false;
        if (!StartRemovalWave()) {
            LevelUpdate();
            return true;
        }
        FHost.ShowRemovalWave(++turn.Waves);
        turn.Phase = TPhase::FallRemoval;
        return false;
    case TPhase::FallRemoval:
        if ((waiting = FHost.DeleteTimer().Enabled()))
            return false;
        turn.Phase = TPhase::FallWaves;
        return false;
    }
    return true;
}

void TGame::LevelUpdate()
{
    FHost.GameTimer().SetInterval(TurnPeriod(LevelForTurns(Turns)));
    const int before = Level;
    Level = LevelForTurns(Turns);
    FHost.ShowLevel();
    if (Level > before)
        FHost.ShowLevelUp();
    FHost.GameTimer().Start();
    FHost.EnableNext(true);
}

bool TGame::StartRemovalWave()
{
    const TLinesResult lines = FindLines(Board);
    if (!lines.found)
        return false;
    Score = AddScore(Score, Level, lines.count); // at the level of the turn being ended
    FHost.ShowScore();
    FHost.ShowBoard();
    FHost.DeleteTimer().Start();
    return true;
}

void TGame::GameOver()
{
    FRunning = false;
    if (Observer)
        Observer->GameEnded();
    FHost.FinishGame();
    FHost.EnableNext(false);
    FHost.EnableUndo(false);
    for (TCell &c : Board.Cells)
        c.Occupied = false;
    FHost.ShowBoard();
    FHost.ScrollTimer().Stop();
}

void TGame::TakeUndoCopy()
{
    for (TCell &c : Board.Cells)
        c.Selected = false;
    UndoBoard = Board;
    FUndoValid = true;
}

void TGame::PickUp(const TCellRef &cell)
{
    TakeUndoCopy();
    Board(cell.X, cell.Y, cell.Z).Selected = true;
}

std::optional<TCellRef> TGame::Selected() const
{
    std::optional<TCellRef> selected;
    for (int x = 1; x <= BoardSize; ++x)
        for (int y = 1; y <= BoardSize; ++y)
            for (int z = 1; z <= BoardSize; ++z)
                if (Board(x, y, z).Selected)
                    selected = TCellRef{x, y, z};
    return selected;
}

void TGame::Drop(const TCellRef &to)
{
    const std::optional<TCellRef> from = Selected();
    if (!from)
        return;
    TCell &source = Board(from->X, from->Y, from->Z);
    TCell &target = Board(to.X, to.Y, to.Z);
    source.Occupied = false;
    target.Occupied = true;
    target.Color = source.Color;
    ClearSelection();
    MoveDone = true;
}

void TGame::ClearSelection()
{
    for (TCell &c : Board.Cells)
        c.Selected = false;
}

void TGame::CleanTurn()
{
    // A move of the last turn would refuse every move of the new game's first
    // turn, a picked cube would blink on in a new board, and Undo would bring
    // back the board of the game before.
    MoveDone = false;
    for (TCell &c : Board.Cells)
        c.Selected = false;
    FUndoValid = false;
    FHost.HideTargetArrow();
}

void TGame::BoardChangedByTurn()
{
    if (!NextRunning() || !FUndoValid)
        return;
    FUndoValid = false;
    FHost.EnableUndo(false);
}

void TGame::Undo()
{
    if (FShutDown || FPaused || !FUndoValid)
        return;
    Report({TGameEventKind::Undo});
    Board = UndoBoard;
    FHost.HideTargetArrow();
    FHost.ShowBoard();
    MoveDone = false;
}

void TGame::GameTimerTimer()
{
    Report({TGameEventKind::TurnClockTick});
    if (Relaxed)
        return; // no turn clock: the gauge stays full, only Next ends the turn
    SetProgress(FProgress - 10);
    FHost.ShowProgress();
    if (FProgress == 0 && !FShutDown) {
        FHost.ShowTimeUp();
        BeginNext(true); // the gauge is refilled when that Next has ended
    } else {
        Resume();
    }
}

void TGame::ScrollTimerTimer()
{
    Report({TGameEventKind::FallTick});
    if (GravityStep(Board))
        BoardChangedByTurn();
    else
        FHost.ScrollTimer().Stop();
    FHost.ShowBoard();
    Resume();
}

void TGame::DeleteTimerTimer()
{
    Report({TGameEventKind::RemovalTick});
    if (DeleteTicks == RemovalFlashTicks) {
        DeleteTicks = 0;
        FHost.DeleteTimer().Stop();
        // A cube picked while its line flashed goes with the line: the pick
        // must not bring it back at the drop.
        for (TCell &c : Board.Cells)
            if (c.DeleteMark) {
                c.Occupied = false;
                c.Selected = false;
            }
        BoardChangedByTurn();
        FHost.ShowBoard();
        FHost.ScrollTimer().Start();
    } else {
        ++DeleteTicks;
        FlashPhase = !FlashPhase;
        FRemovalWhite = FlashPhase;
        FHost.ShowDeleteFlash();
    }
    Resume();
}

void TGame::StartLoadedGame()
{
    FRunning = true;
    CleanTurn();
    FHost.EnableUndo(false);
    Level = LevelForTurns(Turns);
    FHost.GameTimer().SetInterval(TurnPeriod(Level));
    SetProgress(100);
    FHost.ShowProgress();
    FHost.ShowScore();
    FHost.ShowLevel();
    FHost.ShowBoard();
    GenerateColors();
    FHost.GameTimer().Start();
    FHost.EnableNext(true);
    if (Observer)
        Observer->GameLoaded();
}

void TGame::Shutdown()
{
    FShutDown = true;
    FTurnEnds.clear();
    FHost.GameTimer().Stop();
    FHost.ScrollTimer().Stop();
    FHost.DeleteTimer().Stop();
}

} // namespace game
