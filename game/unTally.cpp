// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/unTally.h"

#include <algorithm>

namespace game {

// Walks each board line once and counts its runs of marked cubes of one colour. A run ends at
// another colour, at an unmarked or empty cell, or at the end of the line.
std::array<int, 4> MarkedLines(const TBoard &board)
{
    std::array<int, 4> lines{};
    const auto count = [&](int run) {
        // The slot is the length minus 3, so a run of 5 adds to lines[2]; shorter runs are
        // dropped.
        if (run >= 3)
            ++lines[static_cast<std::size_t>(std::min(run, BoardSize) - 3)];
    };
    for (const TBoardLine &line : BoardLines()) {
        int run = 0;
        const TCell *last = nullptr;
        for (int i = 0; i < line.length; ++i) {
            const TCell &c = board.Cells[static_cast<std::size_t>(line.cells[static_cast<std::size_t>(i)])];
            const bool marked = c.Occupied && c.DeleteMark;
            if (marked && last && last->Color == c.Color) {
                ++run;
            } else {
                count(run);
                run = marked ? 1 : 0;
            }
            last = marked ? &c : nullptr;
        }
        // A run that reaches the last cell has no following cell to close it.
        count(run);
    }
    return lines;
}

} // namespace game
