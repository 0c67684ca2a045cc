// SPDX-License-Identifier: GPL-3.0-or-later
// The line finder as first written: from every cube, in all 26 directions, a
// walk both ways with a full clear of the scratch marks before each direction.
// Slow but obviously right; the fast FindLines must give the same marks.
#pragma once

#include "game/unAlgo.h"

// Works on the caller's board: the old selection and marks are wiped, and the cubes to remove are
// left with DeleteMark set.
inline game::TLinesResult ReferenceFindLines(game::TBoard &b)
{
    game::TLinesResult r;
    for (game::TCell &c : b.Cells)
        c.Selected = c.LineMark = c.DeleteMark = false;
    for (int x = 1; x <= 6; ++x)
        for (int y = 1; y <= 6; ++y)
            for (int z = 1; z <= 6; ++z) {
                if (!b(x, y, z).Occupied)
                    continue;
                const game::TColor color = b(x, y, z).Color;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dz = -1; dz <= 1; ++dz) {
                            // A zero step would stay on the starting cube, which matches itself,
                            // and the walk below would never end.
                            if (dx == 0 && dy == 0 && dz == 0)
                                continue;
                            // Runs shorter than three leave their marks behind; without this clear
                            // they would be deleted along with the next long run.
                            for (game::TCell &c : b.Cells)
                                c.LineMark = false;
                            b(x, y, z).LineMark = true;
                            int n = 1;
                            bool fwd = true, bwd = true;
                            // Ends after a few steps, since each side stops for good at the edge,
                            // a gap or another colour. A matching cube beyond a gap is therefore
                            // not joined.
                            for (int k = 1; fwd || bwd; ++k) {
                                const auto step = [&](bool &alive, int sx, int sy, int sz) {
                                    if (!alive)
                                        return;
                                    // Inside has to come first, as the steps run to coordinates
                                    // such as 0 and 7.
                                    if (game::TBoard::Inside(sx, sy, sz) && b(sx, sy, sz).Occupied &&
                                        b(sx, sy, sz).Color == color) {
                                        b(sx, sy, sz).LineMark = true;
                                        ++n;
                                    } else {
                                        alive = false;
                                    }
                                };
                                step(fwd, x + k * dx, y + k * dy, z + k * dz);
                                step(bwd, x - k * dx, y - k * dy, z - k * dz);
                            }
                            // Reds at x 1, 2 and 3, seen from x 2 along x: k = 1 marks both
                            // neighbours and makes n 3, k = 2 stops both sides at 4 and 0. The
                            // other cubes and the opposite direction find the same run again,
                            // which only sets the same marks.
                            if (n >= 3)
                                for (game::TCell &c : b.Cells)
                                    if (c.LineMark) {
                                        c.LineMark = false;
                                        c.DeleteMark = true;
                                        r.found = true;
                                    }
                        }
            }
    // Counting cells at the end takes a shared cube once: two lines of three that cross give 5,
    // not 6.
    for (const game::TCell &c : b.Cells)
        r.count += c.DeleteMark ? 1 : 0;
    return r;
}
