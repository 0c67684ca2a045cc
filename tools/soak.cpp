// SPDX-License-Identifier: GPL-3.0-or-later
// Soak player: plays whole games on the simulated clock with random legal moves
// made through the same pointer operations as the mouse (steer, Ctrl+click
// pick-up and drop), and checks the game's invariants after every host event.
// The invariants are worked out here from what the player sees (turns counted
// from the host's operations, the level and the fall rule written out again),
// never by calling the game's own functions.
//
//   soak --games N --seed S [--verbose] [--replays DIR]
//
// With --replays, the replay of every game goes into DIR (game-00001.replay,
// ...), recorded as the window records it, for tools/replay to check.
// Prints one summary line; exits non-zero on any invariant violation.
#include "game/unMove.h"
#include "game/unReplay.h"
#include "game/unSimHost.h"
#include "storage/unReplayFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

using namespace game;

namespace {

int TopFree(const TBoard &b)
{
    int n = 0;
    for (int x = 1; x <= BoardSize; ++x)
        for (int z = 1; z <= BoardSize; ++z)
            n += b(x, BoardSize, z).Occupied ? 0 : 1;
    return n;
}

bool Grounded(const TBoard &b)
{
    for (int x = 1; x <= BoardSize; ++x)
        for (int y = 2; y <= BoardSize; ++y)
            for (int z = 1; z <= BoardSize; ++z)
                if (b(x, y, z).Occupied && !b(x, y - 1, z).Occupied)
                    return false;
    return true;
}

class TSoak {
public:
    // The player's choices come from a stream of their own, apart from the
    // game's draws, and from the game's portable generator: the figures are
    // the same on every machine.
    TSoak(std::uint32_t seed, bool verbose, const std::string &replays)
        : FRng(SplitMix64(seed), PlayerIncrement), FVerbose(verbose), FReplays(replays)
    {
        FGame.Seed(seed);
        FHost.Recording = false;
        FHost.OnEvent = [this](THostEvent op) { Check(op); };
        FHost.OnFinishGame = [this] { OnFinish(); };
        if (!FReplays.empty()) {
            FRecorder = std::make_unique<TReplayRecorder>(FGame, FFlash);
            FRecorder->OnEnded = [this](const TReplay &replay) { SaveReplay(replay); };
        }
    }

    void PlayGame()
    {
        const int finished = FHost.FinishedGames;
        FInNew = true;
        FGame.New();
        FInNew = false;
        FPrevScore = 0;
        FTurnsSeen = 0;
        FLevel = 1;
        FPrevBoard = FGame.Board;
        while (FHost.FinishedGames == finished) {
            // Let some of the turn pass; the clock may end it by itself.
            RunFor(Pick(0, 4000));
            if (FHost.FinishedGames != finished)
                break;
            if (Chance(70))
                TryMove(true);
            if (Chance(90)) {
                if (FHost.NextEnabled) {
                    FGame.Next();
                    // The player may move while the turn's lines flash and cubes fall.
                    if (Chance(30))
                        FHost.Clock.At(FHost.Clock.Now() + Pick(0, 3000), [this] { TryMove(false); });
                    FinishNext();
                    AfterNext();
                    if (Chance(20) && FHost.UndoEnabled)
                        TryUndo();
                }
            } else {
                // Leave the turn to the turn clock.
                RunFor(static_cast<std::int64_t>(FHost.GameTimer().Interval()) * 10 + 1);
                AfterNext();
            }
            if (FGame.Turns > 100000) {
                Violation("game does not end");
                break;
            }
        }
        if (FRecorder && FRecorder->State() != TRecordState::Ended)
            Violation("the game's replay was not kept");
        ++Games;
    }

    int Games = 0;
    long long Turns = 0;
    long long Waves = 0;
    long long Removed = 0;
    int HighScore = 0;
    long long Violations = 0;

private:
    static constexpr std::uint64_t PlayerIncrement = 0xDA3E39CB94B95BDBu;
    int Pick(int lo, int hi) { return lo + static_cast<int>(FRng.Below(static_cast<std::uint32_t>(hi - lo + 1))); }
    bool Chance(int percent) { return Pick(1, 100) <= percent; }

    // Lets time pass; a Next that the turn clock begins meanwhile is run to its end.
    void RunFor(std::int64_t ms)
    {
        FHost.Clock.RunUntil(FHost.Clock.Now() + ms);
        FinishNext();
    }
    void FinishNext() { FHost.RunWhile([this] { return FGame.NextRunning(); }); }

    void SaveReplay(const TReplay &replay)
    {
        char name[32];
        std::snprintf(name, sizeof name, "game-%05d.replay", Games + 1);
        try {
            storage::SaveReplayFile((std::filesystem::path(FReplays) / name).string(), replay);
        } catch (const storage::TProfileWriteError &e) {
            std::fprintf(stderr, "%s\n", e.what());
            Violation("a replay could not be written");
        }
    }

    void Violation(const char *what)
    {
        ++Violations;
        if (FVerbose || Violations <= 10)
            std::fprintf(stderr, "violation: %s (game %d, turn %d, t=%lld ms)\n", what, Games + 1, FGame.Turns,
                         static_cast<long long>(FHost.Clock.Now()));
    }

    // Moves the simulated pointer in 20-pixel steps until the target is (tx, tz).
    void SteerTo(int tx, int tz)
    {
        for (int guard = 0; guard < 40 && (FMoves.TargetX != tx || FMoves.TargetZ != tz); ++guard) {
            if (FMoves.TargetX == 0 || FMoves.TargetZ == 0)
                FPointerX = FPointerY = 200; // the first move steps both indices
            else if (FMoves.TargetX != tx)
                FPointerX += FMoves.TargetX < tx ? 20 : -20;
            else
                FPointerY += FMoves.TargetZ < tz ? -20 : 20;
            SteerByPointer(FMoves, FPointer, FPointerX, FPointerY, 0);
        }
    }

    // mayWait: outside a Next's waits the cube may blink a while before the drop.
    void TryMove(bool mayWait)
    {
        // An uncovered cube: the top of a random non-empty column.
        int x = Pick(1, BoardSize), z = Pick(1, BoardSize);
        const int h = ColumnHeight(FGame.Board, x, z);
        const int tx = Pick(1, BoardSize), tz = Pick(1, BoardSize);
        SteerTo(tx, tz);
        FMoves.Press(h ? std::optional<TCellRef>(TCellRef{x, h, z}) : std::nullopt);
        if (mayWait && Chance(20))
            RunFor(Pick(0, 1000)); // the cube blinks for a while
        // A move is no fall: a cube dropped into its own column while that
        // column falls may land several cells lower.
        FMoving = true;
        FMoves.Press(std::nullopt); // drop (or refused: arrow red, column full)
        FMoving = false;
        if (Chance(10) && FHost.UndoEnabled)
            TryUndo();
    }

    // Undo takes back the player's move only: it never changes how many cubes
    // there are (a removed line coming back would).
    void TryUndo()
    {
        const int before = FGame.Board.OccupiedCount();
        FGame.Undo();
        if (FGame.Board.OccupiedCount() != before)
            Violation("Undo changed the number of cubes");
        FPrevBoard = FGame.Board;
    }

    void AfterNext()
    {
        if (FGame.Board.OccupiedCount() == 0 && FHost.FinishedGames > 0 && !FHost.NextEnabled)
            return; // the game just ended
        if (!Grounded(FGame.Board))
            Violation("a cube floats after Next");
        if (FGame.Level != FTurnsSeen / 30 + 1)
            Violation("level is not turns div 30 + 1");
    }

    void OnFinish()
    {
        if (TopFree(FGame.Board) != 0)
            Violation("game ended with a free top cell");
        if (FGame.Score > HighScore)
            HighScore = FGame.Score;
        Turns += FGame.Turns;
    }

    int DeleteMarked(const TBoard &b) const
    {
        int n = 0;
        for (const TCell &c : b.Cells)
            n += c.DeleteMark ? 1 : 0;
        return n;
    }

    // Gravity moves a cube at most one cell per tick and keeps the order of a
    // column's cubes: in a column whose count did not change, the k-th cube
    // from the bottom stands at most one layer below where it stood.
    bool FellAtMostOneCell(const TBoard &before, const TBoard &now) const
    {
        for (int x = 1; x <= BoardSize; ++x)
            for (int z = 1; z <= BoardSize; ++z) {
                int was[BoardSize], is[BoardSize], nw = 0, ni = 0;
                for (int y = 1; y <= BoardSize; ++y) {
                    if (before(x, y, z).Occupied)
                        was[nw++] = y;
                    if (now(x, y, z).Occupied)
                        is[ni++] = y;
                }
                if (nw != ni)
                    continue; // a move, a drop or a removal changed this column
                for (int k = 0; k < nw; ++k)
                    if (is[k] < was[k] - 1)
                        return false;
            }
        return true;
    }

    void Check(THostEvent op)
    {
        const TBoard &b = FGame.Board;
        // A Next begins by hiding the arrow and disabling itself; Undo hides the
        // arrow too but never touches the Next command.
        if (op == THostEvent::DisableNext && FLastOp == THostEvent::HideTargetArrow)
            ++FTurnsSeen;
        FLastOp = op;
        if (op == THostEvent::ShowLevel && !FInNew) {
            const int level = FTurnsSeen / 30 + 1;
            if (FGame.Level != level)
                Violation("level is not turns div 30 + 1");
            if (FGame.Turns != FTurnsSeen)
                Violation("turn count differs from the Nexts seen");
            FLevel = level;
        }
        int selected = 0;
        for (const TCell &c : b.Cells)
            selected += c.Selected ? 1 : 0;
        if (selected > 1)
            Violation("more than one cell selected");

        if (op == THostEvent::ShowScore && !FInNew) {
            const int gained = FGame.Score - FPrevScore;
            if (gained < 0)
                Violation("score fell");
            else if (gained > 0) {
                const int count = DeleteMarked(b);
                // At the level of the turn being ended: the new one comes after all waves.
                if (gained != FLevel * count)
                    Violation("score grew by something else than level x count");
                ++Waves;
                Removed += count;
            }
            FPrevScore = FGame.Score;
        }
        if (op == THostEvent::ShowScore && FInNew)
            FPrevScore = FGame.Score;

        if (op == THostEvent::ShowBoard) {
            const int before = FPrevBoard.OccupiedCount();
            const int now = b.OccupiedCount();
            if (FInNew && now == 0) {
                // New's reset
            } else if (now == before && !FMoving && !FellAtMostOneCell(FPrevBoard, b)) {
                Violation("a cube fell more than one cell in one step");
            } else if (now > before) {
                if (now - before > 6 || now - before > TopFree(FPrevBoard))
                    Violation("more cubes appeared than a drop brings");
            } else if (now < before) {
                // Only a removal takes cubes away, exactly the marked ones, or a lost game all.
                int removedMarked = 0;
                for (int i = 0; i < CellCount; ++i)
                    if (FPrevBoard.Cells[i].Occupied && !b.Cells[i].Occupied && b.Cells[i].DeleteMark)
                        ++removedMarked;
                const bool lost = now == 0 && FHost.FinishedGames > FFinishedSeen;
                if (!lost && before - now != removedMarked)
                    Violation("cubes vanished without a removal");
            }
            FPrevBoard = b;
            FFinishedSeen = FHost.FinishedGames;
        }
    }

    TSimHost FHost;
    TGame FGame{FHost};
    TNoMoveView FView;
    TSimTimer FFlash{FHost.Clock, "FlashTimer", FlashPeriod};
    TMoves FMoves{FGame, FView, FFlash};
    TPointerSteps FPointer;
    TRandom FRng;
    bool FVerbose;
    bool FInNew = false;
    bool FMoving = false; // the player's drop is under way
    int FPrevScore = 0;
    int FFinishedSeen = 0;
    int FTurnsSeen = 0;
    int FLevel = 1; // the level the player was shown last
    THostEvent FLastOp = THostEvent::Step;
    TBoard FPrevBoard;
    int FPointerX = 0, FPointerY = 0;
    std::string FReplays; // the folder of the replays; none when empty
    std::unique_ptr<TReplayRecorder> FRecorder;
};

int Usage()
{
    std::fprintf(stderr, "usage: soak --games N --seed S [--verbose] [--replays DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    long games = 100;
    unsigned long seed = 1;
    bool verbose = false;
    std::string replays;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        char *end = nullptr;
        if (!std::strcmp(argv[i], "--games") && hasValue) {
            games = std::strtol(argv[++i], &end, 10);
            if (*end || games < 0)
                return Usage();
        } else if (!std::strcmp(argv[i], "--seed") && hasValue) {
            seed = std::strtoul(argv[++i], &end, 10);
            if (*end)
                return Usage();
        } else if (!std::strcmp(argv[i], "--verbose")) {
            verbose = true;
        } else if (!std::strcmp(argv[i], "--replays") && hasValue) {
            replays = argv[++i];
            std::error_code ec;
            std::filesystem::create_directories(replays, ec);
            if (ec) {
                std::fprintf(stderr, "cannot make the folder %s: %s\n", replays.c_str(), ec.message().c_str());
                return 2;
            }
        } else {
            return Usage();
        }
    }
    TSoak soak(static_cast<std::uint32_t>(seed), verbose, replays);
    for (long g = 0; g < games; ++g)
        soak.PlayGame();
    std::printf("games %d, turns %lld, waves %lld, cubes removed %lld, highest score %d, violations %lld\n",
                soak.Games, soak.Turns, soak.Waves, soak.Removed, soak.HighScore, soak.Violations);
    return soak.Violations == 0 ? 0 : 1;
}
