// SPDX-License-Identifier: GPL-3.0-or-later
// Line finder (ours and the literal reference on the same boards), gravity, and
// one whole simulated turn.
#include "game/unAlgo.h"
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

} // namespace

BENCHMARK_TEMPLATE(BM_FindLines, FindLines)->DenseRange(Empty, FullOfLines);
BENCHMARK_TEMPLATE(BM_FindLines, ReferenceFindLines)->DenseRange(Empty, FullOfLines);
BENCHMARK(BM_GravityStep);
BENCHMARK(BM_SimulatedTurn);
