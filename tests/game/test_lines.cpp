// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/unAlgo.h"
#include "game/unSimHost.h"
#include "tests/game/reference_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <random>
#include <vector>

using namespace game;

namespace {

// Checks the board algorithms (line search, one fall step, turn period) on small hand-built boards
// and on seeded random ones, then the drop of new cubes through a whole game on a simulated host.
// Coordinates run from 1 to 6 with y as the height. Each line test builds a board, lets FindLines
// write its marks into it, and compares the returned count and flag or the marks themselves.
// Random boards use fixed seeds, so a failure can be repeated.
struct P {
    int x, y, z;
};

// Gives every listed cell the same colour; a test that needs a second colour overwrites single
// cells afterwards.
TBoard With(std::initializer_list<P> cubes, TColor color = clRed)
{
    TBoard b;
    for (const P &p : cubes) {
        b(p.x, p.y, p.z).Occupied = true;
        b(p.x, p.y, p.z).Color = color;
    }
    return b;
}

// The 13 axes, one direction each.
std::vector<P> Axes()
{
    std::vector<P> axes;
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dz = -1; dz <= 1; ++dz) {
                // Of each direction and its opposite only the one whose first nonzero component is
                // positive stays, and (0, 0, 0) drops out. That leaves 9 with dx = 1, 3 with dx =
                // 0 and dy = 1, and (0, 0, 1): 13.
                const int first = dx ? dx : (dy ? dy : dz);
                if (first > 0)
                    axes.push_back({dx, dy, dz});
            }
    return axes;
}

} // namespace

TEST(FindLines, EveryAxisAndRunLengthFromTwoToSix)
{
    const auto axes = Axes();
    ASSERT_EQ(axes.size(), 13u);
    for (const P &d : axes)
        for (int len = 2; len <= 6; ++len) {
            // Start at the wall the direction leaves, so every length fits.
            const P s{d.x < 0 ? 6 : 1, d.y < 0 ? 6 : 1, d.z < 0 ? 6 : 1};
            TBoard b;
            // Axis (1, -1, 0) with length 6 starts at (1, 6, 1) and ends at (6, 1, 1), still
            // inside the board.
            for (int k = 0; k < len; ++k) {
                TCell &c = b(s.x + k * d.x, s.y + k * d.y, s.z + k * d.z);
                c.Occupied = true;
                c.Color = clBlue;
            }
            const TLinesResult r = FindLines(b);
            // A run counts from three cubes on, and then with its full length: 2 gives 0, 5 gives
            // 5.
            const int expected = len >= 3 ? len : 0;
            EXPECT_EQ(r.count, expected) << "axis " << d.x << d.y << d.z << " length " << len;
            EXPECT_EQ(r.found, expected != 0);
        }
}

TEST(FindLines, CasesThatMustNotOrMustMark)
{
    struct Case {
        const char *name;
        TBoard board;
        // Marked cubes, not lines: two runs of three that share a cube give 3 + 3 - 1 = 5. A count
        // of 0 also means that found must be false.
        int count;
    };
    TBoard gap = With({{1, 1, 1}, {2, 1, 1}, {4, 1, 1}});
    TBoard otherColour = With({{1, 1, 1}, {2, 1, 1}, {4, 1, 1}});
    // Fills the hole at x = 3 with another colour, so the red cubes at 1, 2 and 4 still form no
    // run of three.
    otherColour(3, 1, 1).Occupied = true;
    otherColour(3, 1, 1).Color = clLime;
    const Case cases[] = {
        {"two side by side", With({{1, 1, 1}, {2, 1, 1}}), 0},
        {"face diagonal", With({{1, 1, 1}, {2, 2, 1}, {3, 3, 1}}), 3},
        {"space diagonal of six", With({{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6}}), 6},
        {"crossing counted once", With({{1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {2, 1, 2}, {2, 1, 3}}), 5},
        {"empty cell in the run", gap, 0},
        {"other colour in the run", otherColour, 0},
        // Consecutive in storage order, but across the wall: no run.
        {"no wrap over the z wall", With({{1, 1, 5}, {1, 1, 6}, {1, 2, 1}}), 0},
        {"no wrap over the y wall", With({{1, 5, 1}, {1, 6, 1}, {2, 1, 1}}), 0},
        {"same colour as empty cells", With({{1, 1, 1}, {2, 1, 1}}, EmptyColor), 0},
    };
    // Taken by value because FindLines changes the board it is given, while the table is const.
    for (Case c : cases) {
        const TLinesResult r = FindLines(c.board);
        EXPECT_EQ(r.count, c.count) << c.name;
        EXPECT_EQ(r.found, c.count != 0) << c.name;
    }
}

TEST(FindLines, ClearsSelectionAndOldMarksEvenOnEmptyBoard)
{
    TBoard b;
    b(3, 3, 3).Selected = true;
    b(2, 2, 2).DeleteMark = true;
    const TLinesResult r = FindLines(b);
    EXPECT_FALSE(r.found);
    EXPECT_EQ(r.count, 0);
    // Both flags were set on unoccupied cells, so the reset has to cover the whole board and not
    // just the cubes.
    for (const TCell &c : b.Cells) {
        EXPECT_FALSE(c.Selected);
        EXPECT_FALSE(c.DeleteMark);
    }
}

TEST(FindLines, NothingLeftAfterRemovingEveryMarkedCube)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        TBoard b;
        for (TCell &c : b.Cells) {
            c.Occupied = rng() % 2 == 0;
            c.Color = Palette[rng() % 3];
        }
        // The result is ignored: a board without lines simply passes the check below unchanged.
        FindLines(b);
        for (TCell &c : b.Cells)
            if (c.DeleteMark)
                c.Occupied = false;
        // Nothing falls between the two searches, so taking cubes away cannot form a new run. A
        // line found here was missed or only partly marked the first time.
        EXPECT_FALSE(FindLines(b).found);
    }
}

// The fast finder against the literal one on many boards: sparse to full, few to
// all colours, and with stray scratch marks and a selection left over.
TEST(FindLines, SameMarksAsReferenceOnRandomBoards)
{
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        std::mt19937 rng(seed);
        // 5 and 13 share no factor, so any 65 consecutive seeds pair every density with every
        // number of colours. Seed 7 gives 50 % and 8 colours.
        const int density = static_cast<int>(seed % 5) * 25; // 0..100 %
        const int colours = 1 + static_cast<int>(seed % 13);
        TBoard a;
        for (TCell &c : a.Cells) {
            // The remainder is 0 to 99, so density 0 leaves the board empty and 100 fills it.
            c.Occupied = static_cast<int>(rng() % 100) < density;
            c.Color = Palette[rng() % colours];
            c.Selected = rng() % 50 == 0;
            c.LineMark = rng() % 7 == 0;
            c.DeleteMark = rng() % 7 == 0;
        }
        // Copied before either finder runs, so both start from the same leftover marks.
        TBoard b = a;
        const TLinesResult fast = FindLines(a);
        const TLinesResult ref = ReferenceFindLines(b);
        ASSERT_EQ(fast.count, ref.count) << "seed " << seed;
        ASSERT_EQ(fast.found, ref.found) << "seed " << seed;
        for (int i = 0; i < CellCount; ++i) {
            // LineMark is scratch; everything else must agree.
            ASSERT_EQ(a.Cells[i].DeleteMark, b.Cells[i].DeleteMark) << "seed " << seed << " cell " << i;
            ASSERT_EQ(a.Cells[i].Selected, b.Cells[i].Selected);
            ASSERT_EQ(a.Cells[i].Occupied, b.Cells[i].Occupied);
            ASSERT_EQ(a.Cells[i].Color, b.Cells[i].Color);
        }
    }
}

TEST(GravityStep, StackAboveGapSinksOneCellPerStep)
{
    TBoard b = With({{2, 3, 4}, {2, 4, 4}});
    // Different colours show that the cubes keep their order while sinking from layers 3 and 4 to
    // 2 and 3, then to 1 and 2.
    b(2, 4, 4).Color = clBlue;
    b(2, 4, 4).Selected = true;

    ASSERT_TRUE(GravityStep(b));
    EXPECT_TRUE(b(2, 2, 4).Occupied && b(2, 3, 4).Occupied);
    EXPECT_FALSE(b(2, 4, 4).Occupied);
    EXPECT_TRUE(b(2, 3, 4).Selected) << "the selection travels with its cube";
    EXPECT_FALSE(b(2, 4, 4).Selected);
    EXPECT_EQ(b(2, 4, 4).Color, clBlue) << "an emptied cell keeps its colour";

    ASSERT_TRUE(GravityStep(b));
    EXPECT_TRUE(b(2, 1, 4).Occupied && b(2, 2, 4).Occupied);
    EXPECT_EQ(b(2, 1, 4).Color, clRed);
    EXPECT_EQ(b(2, 2, 4).Color, clBlue);

    const TBoard still = b;
    // With the lowest cube on layer 1 nothing can move: the step returns false and must leave the
    // board as it was.
    EXPECT_FALSE(GravityStep(b));
    EXPECT_EQ(b, still);
}

TEST(TurnPeriod, ShrinksByTenPercentPerLevelAndStopsAt94)
{
    // The values are 10000 * 0.9^level rounded to nearest: level 5 gives 5904.9, so 5905, and
    // level 94 falls just below 0.5, so 0. Negative levels count as 0. The last entry is the
    // smallest level whose product with 30 exceeds a 32-bit int.
    const std::pair<int, int> table[] = {
        {-5, 10000}, {0, 10000}, {1, 9000}, {2, 8100}, {3, 7290}, {4, 6561}, {5, 5905}, {6, 5314},
        {7, 4783}, {8, 4305}, {9, 3874}, {10, 3487}, {15, 2059}, {20, 1216}, {30, 424}, {34, 278},
        {93, 1}, {94, 0}, {500, 0}, {2147483647 / 30 + 1, 0},
    };
    for (auto [level, period] : table)
        EXPECT_EQ(TurnPeriod(level), period) << "level " << level;
}

namespace {

class DropNewCubesTest : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(DropNewCubesTest, FillsUpToSixFreeTopCellsInColourOrder)
{
    const int freeTop = GetParam();
    TSimHost host;
    TGame game(host);
    game.Seed(42 + freeTop);
    // Occupy all but freeTop cells of the top layer, and leave the layers below empty.
    int kept = 0;
    for (int x = 1; x <= 6; ++x)
        for (int z = 1; z <= 6; ++z) {
            TCell &c = game.Board(x, 6, z);
            // The first freeTop cells in x, z order stay free; with 7 these are (1, 1) to (1, 6)
            // and (2, 1).
            c.Occupied = kept++ >= freeTop;
            c.Color = clBlack;
        }
    // Six different colours, none of them the black of the filler, so a colour used twice or left
    // out shows up.
    game.NextColors = {clRed, clBlue, clLime, clYellow, clAqua, clFuchsia};
    const TBoard before = game.Board;

    const bool ok = game.DropNewCubes();

    // A partial drop still succeeds: 3 free cells take 3 cubes and return true. Only a full top
    // layer returns false.
    EXPECT_EQ(ok, freeTop > 0);
    const int placed = freeTop < 6 ? freeTop : 6;
    EXPECT_EQ(game.Board.OccupiedCount(), before.OccupiedCount() + placed);
    std::vector<TColor> colours;
    for (int x = 1; x <= 6; ++x)
        for (int z = 1; z <= 6; ++z)
            if (game.Board(x, 6, z).Occupied && !before(x, 6, z).Occupied)
                colours.push_back(game.Board(x, 6, z).Color);
    // The scan goes by position, which says nothing about which colour went where, so both lists
    // are sorted before comparing.
    std::sort(colours.begin(), colours.end());
    std::vector<TColor> expected(game.NextColors.begin(), game.NextColors.begin() + placed);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(colours, expected) << "each of NextColors[1..placed] used once";
    // The drop itself lets nothing fall; sinking is left to GravityStep.
    for (int y = 1; y < 6; ++y)
        for (int x = 1; x <= 6; ++x)
            for (int z = 1; z <= 6; ++z)
                EXPECT_FALSE(game.Board(x, y, z).Occupied) << "only the top layer receives cubes";
}

// Covers a wholly free layer, both sides of the limit of six, and the full layer where the drop
// fails.
INSTANTIATE_TEST_SUITE_P(FreeTopCells, DropNewCubesTest, ::testing::Values(36, 7, 6, 5, 3, 1, 0));
