// SPDX-License-Identifier: GPL-3.0-or-later
// The kept list of the 15 best results, best first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace storage {

// One result. A place not yet taken holds an empty name, level 1 and score 0.
struct rec {
    std::string name;
    int level = 1;
    int score = 0;
    // The game's number (none for results kept before games had numbers) and
    // whether the player asked for a hint in it.
    std::optional<std::uint32_t> number = std::nullopt;
    bool hint = false;
    // The file of the game's replay (storage/unReplayStore), empty without one.
    // Not part of the result: two results equal but for it are one.
    std::string replay{};

    friend bool operator==(const rec &a, const rec &b)
    {
        return a.name == b.name && a.level == b.level && a.score == b.score && a.number == b.number &&
               a.hint == b.hint;
    }
};

constexpr int TopCount = 15;
using TTopList = std::array<rec, TopCount>;

// Sorts a finished game into the list: the list plus the result are ordered by
// score, highest first, by passes that swap neighbours only when the lower one
// scores strictly more, until a pass swaps nothing; the 16th is dropped. So
// equal scores keep their order, a new result goes behind the equal ones, and
// a hand-edited unsorted list comes out fully sorted. Returns the index the
// result took in the list, or -1 when it was dropped.
int InsertResult(TTopList &list, const rec &result);


// This run's list with the results of other (the list on disk, which another
// copy of the game may have written) that it lacks, each sorted in as by
// InsertResult. A result in both lists counts once, and so does each of two
// equal ones on both sides: a result read back cannot be told from an equal
// one of another game, so results equal in every field are taken for one.
// Empty places are no results. Without a result to add, own comes back as it
// is, unsorted or not.
TTopList MergeTopLists(const TTopList &own, const TTopList &other);
} // namespace storage
