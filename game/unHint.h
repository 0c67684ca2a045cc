// SPDX-License-Identifier: GPL-3.0-or-later
// The hint: of all the moves the player may make now, the one that removes
// the most cubes at once when the turn then ends. Free of any window; the
// window shows what it finds (docs/game.md states every rule of it).
#pragma once

#include "game/unMove.h"

#include <optional>
#include <vector>

namespace game {

// A move as game/unMove.h allows it: the top cube of a column (from) goes
// into a column whose top cell is free (its own column too), landing in that
// column's lowest free cell (to), found while from still stands there, as a
// drop finds it. removed: the cubes that the first removal wave of the
// following Next takes away, that is every cube in a line on the board the
// move leaves, lines that were there before the move included.
struct TMoveValue {
    TCellRef from;
    TCellRef to;
    int removed = 0;
};

// Every legal move of the board, in the fixed order: the source column by X,
// then Z; then the target column by X, then Z. Looks only at the lines
// through the two cells a move changes, not at the whole board per move.
std::vector<TMoveValue> EvaluateMoves(const TBoard &board);

// The best move: the most cubes removed; of those, the fewest cubes left when
// the following Next has ended (the fall after each wave may complete more
// lines, and a turn that scored drops no new cubes); of those, the first in
// EvaluateMoves' order. None when no move removes anything.
struct THint {
    TCellRef from;
    TCellRef to;
    int removed = 0;
    int left = 0;
};
std::optional<THint> FindHint(const TBoard &board);

enum class THintStatus {
    Move,      // hint holds the best move
    NoRemoval, // no move removes anything now
    NotNow,    // no move can be judged now: paused, the move of this turn is
               // made, or a Next, a removal or a fall is under way
};
struct THintAnswer {
    THintStatus status = THintStatus::NotNow;
    THint hint;
};

// The hint for the game as it stands. An answer (Move or NoRemoval) sets
// game.HintUsed; NotNow leaves it alone. A cube picked up and not yet
// dropped does not count as a move: the hint may name another cube, which
// the player takes after putting the picked one down (Undo).
THintAnswer AskHint(TGame &game);

} // namespace game
