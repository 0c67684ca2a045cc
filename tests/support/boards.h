// SPDX-License-Identifier: GPL-3.0-or-later
// Boards that tests build again and again.
#pragma once

#include "game/unAlgo.h"

namespace trqtest {

// Every cell occupied, colours chosen so that no three in a row match along
// any axis: the next drop finds no free top cell and nothing is removed.
void FillWithoutLines(game::TBoard &board);

// No cube stands above an empty cell: every fall has ended.
bool Settled(const game::TBoard &board);

} // namespace trqtest
