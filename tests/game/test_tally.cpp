// SPDX-License-Identifier: GPL-3.0-or-later
// The lines a removal takes, by length, as the statistics count them.
#include "game/unTally.h"

#include <gtest/gtest.h>

using namespace game;

namespace {

void Put(TBoard &b, int x, int y, int z, TColor c)
{
    b(x, y, z).Occupied = true;
    b(x, y, z).Color = c;
}

} // namespace

TEST(MarkedLines, CountsEachLongestRunOnceByItsLengthAndCrossingsInBoth)
{
    TBoard b;
    // A row of four reds and a column of three reds through its first cube.
    for (int x = 1; x <= 4; ++x)
        Put(b, x, 1, 1, clRed);
    Put(b, 1, 2, 1, clRed);
    Put(b, 1, 3, 1, clRed);
    // A whole row of six blues, and two greens that make no line.
    for (int x = 1; x <= 6; ++x)
        Put(b, x, 1, 6, clBlue);
    Put(b, 1, 1, 3, clGreen);
    Put(b, 2, 1, 3, clGreen);
    FindLines(b);
    EXPECT_EQ(MarkedLines(b), (std::array<int, 4>{1, 1, 0, 1}));

    // Marks alone are no line: nothing of one colour in a row, or already gone.
    TBoard other;
    Put(other, 1, 1, 1, clRed);
    Put(other, 2, 1, 1, clBlue);
    Put(other, 3, 1, 1, clRed);
    for (int x = 1; x <= 3; ++x)
        other(x, 1, 1).DeleteMark = true;
    other(4, 1, 1).DeleteMark = true; // empty
    EXPECT_EQ(MarkedLines(other), (std::array<int, 4>{}));
}
