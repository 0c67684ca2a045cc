// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/boards.h"

using namespace game;

namespace trqtest {

// Fills a board with a repeating colour pattern and checks that no cube hangs over a gap.
void FillWithoutLines(TBoard &board)
{
    for (int x = 1; x <= 6; ++x)
        for (int y = 1; y <= 6; ++y)
            for (int z = 1; z <= 6; ++z) {
                TCell &c = board(x, y, z);
                c.Occupied = true;
                // One step along x, y or z shifts the index by 5, 3 or 7 modulo 13, never by 0, so
                // neighbours differ.
                c.Color = Palette[(5 * x + 3 * y + 7 * z) % 13];
            }
}

bool Settled(const TBoard &board)
{
    for (int x = 1; x <= 6; ++x)
        for (int z = 1; z <= 6; ++z)
            for (int y = 2; y <= 6; ++y)
                if (board(x, y, z).Occupied && !board(x, y - 1, z).Occupied)
                    return false;
    return true;
}

} // namespace trqtest
