// SPDX-License-Identifier: GPL-3.0-or-later
// Line finder (ours and the literal reference on the same boards), gravity,
// one whole simulated turn, and the hint.
#include "game/unAlgo.h"
#include "game/unHint.h"
#include "game/unSimHost.h"
#include "tests/game/reference_lines.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace game;

namespace {

enum BoardKind { Empty, HalfFull, FullRandom, FullOfLines };

TBoard MakeBoard(BoardKind kind)
{
    std::mt19937 rng(2024);
    TBoard b;
    for (int x = 1; x <= 6; ++x)
        for (int y = 1; y <= 6; ++y)
            for (int z = 1; z <= 6; ++z) {
                TCell &c = b(x, y, z);
                switch (kind) {
                case Empty: break;
                case HalfFull: c.Occupied = rng() % 2 == 0; c.Color = Palette[rng() % 13]; break;
                case FullRandom: c.Occupied = true; c.Color = Palette[rng() % 13]; break;
                case FullOfLines: c.Occupied = true; c.Color = Palette[(x + z) % 2]; break;
                }
            }
    return b;
}

const char *Name(BoardKind k)
{
    switch (k) {
    case Empty: return "empty";
    case HalfFull: return "half_full";
    case FullRandom: return "full_random";
    default: return "full_of_lines";
    }
}

template <TLinesResult (*Finder)(TBoard &)>
void BM_FindLines(benchmark::State &state)
{
    const auto kind = static_cast<BoardKind>(state.range(0));
    const TBoard board = MakeBoard(kind);
    state.SetLabel(Name(kind));
    for (auto _ : state) {
        TBoard b = board;
        benchmark::DoNotOptimize(Finder(b));
        benchmark::ClobberMemory();
    }
}

void BM_GravityStep(benchmark::State &state)
{
    const TBoard board = MakeBoard(HalfFull);
    for (auto _ : state) {
        TBoard b = board;
        while (GravityStep(b)) {
        }
        benchmark::DoNotOptimize(b);
    }
}

// New, then one Next with its drop, falls and removal waves, on the simulated clock.
void BM_SimulatedTurn(benchmark::State &state)
{
    std::uint32_t seed = 1;
    for (auto _ : state) {
        TSimHost host;
        host.Recording = false;
        TGame game(host);
        game.Seed(seed++);
        game.New();
        game.Next();
        host.RunWhile([&] { return game.NextRunning(); });
        benchmark::DoNotOptimize(game.Score);
    }
}

// The board with the most moves: every column five high (36 sources, 36
// targets, 1296 moves), in palette colours without a line, as a turn leaves
// it. The worst case of the hint's tie-break: every move removes the same
// line at the bottom (each cube another colour, as only a file can give), so
// the hint plays each of the 1296 to its turn's end.
enum HintKind { FiveHigh, FiveHighAllTied };

TBoard MakeHintBoard(HintKind kind)
{
    std::mt19937 rng(7);
    TBoard b;
    TColor unique = 0x01000000;
    for (int x = 1; x <= 6; ++x)
        for (int y = 1; y <= 5; ++y)
            for (int z = 1; z <= 6; ++z) {
                b(x, y, z).Occupied = true;
                b(x, y, z).Color = kind == FiveHigh ? Palette[rng() % 13] : unique++;
            }
    for (TBoard marks = b; FindLines(marks).found; marks = b)
        for (int i = 0; i < CellCount; ++i)
            if (marks.Cells[i].DeleteMark)
                b.Cells[i].Color = Palette[rng() % 13];
    if (kind == FiveHighAllTied)
        for (int x = 1; x <= 3; ++x)
            b(x, 1, 1).Color = clRed;
    return b;
}

void BM_EvaluateMoves(benchmark::State &state)
{
    const TBoard board = MakeHintBoard(static_cast<HintKind>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(EvaluateMoves(board));
}

// The same counts the slow way: every move made on a copy of the board, and
// the whole board searched for lines.
void BM_EvaluateMovesByFindLines(benchmark::State &state)
{
    const TBoard board = MakeHintBoard(static_cast<HintKind>(state.range(0)));
    const std::vector<TMoveValue> moves = EvaluateMoves(board);
    for (auto _ : state)
        for (const TMoveValue &m : moves) {
            TBoard b = board;
            b(m.from.X, m.from.Y, m.from.Z).Occupied = false;
            b(m.to.X, m.to.Y, m.to.Z).Occupied = true;
            b(m.to.X, m.to.Y, m.to.Z).Color = board(m.from.X, m.from.Y, m.from.Z).Color;
            benchmark::DoNotOptimize(FindLines(b));
        }
}

void BM_FindHint(benchmark::State &state)
{
    const TBoard board = MakeHintBoard(static_cast<HintKind>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(FindHint(board));
}

} // namespace

BENCHMARK_TEMPLATE(BM_FindLines, FindLines)->DenseRange(Empty, FullOfLines);
BENCHMARK_TEMPLATE(BM_FindLines, ReferenceFindLines)->DenseRange(Empty, FullOfLines);
BENCHMARK(BM_GravityStep);
BENCHMARK(BM_SimulatedTurn);
BENCHMARK(BM_EvaluateMoves)->DenseRange(FiveHigh, FiveHighAllTied)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EvaluateMovesByFindLines)->DenseRange(FiveHigh, FiveHighAllTied)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindHint)->DenseRange(FiveHigh, FiveHighAllTied)->Unit(benchmark::kMicrosecond);
