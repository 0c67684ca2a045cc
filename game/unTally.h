// SPDX-License-Identifier: GPL-3.0-or-later
// What a removal takes, as the statistics count it: the lines by length.
#pragma once

#include "game/unAlgo.h"

#include <array>

namespace game {

// The lines of the cubes marked for removal (DeleteMark): every longest run of
// one colour along one of the 13 axes, 3 cubes or more, counted by length
// (3, 4, 5, 6). A cube where two lines cross counts in both.
std::array<int, 4> MarkedLines(const TBoard &board);

} // namespace game
