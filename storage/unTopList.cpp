// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unTopList.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace storage {

int InsertResult(TTopList &list, const rec &result)
{
    // Followed through the swaps: an equal entry may look the same, so the
    // result cannot be found again by value.
    std::size_t place = TopCount;
    std::array<rec, TopCount + 1> sortList;
    std::copy(list.begin(), list.end(), sortList.begin());
    sortList.back() = result;
    // A pass runs from the top down, so a better score climbs only one place per pass: a 20 under
    // 50, 10 and zeros needs fourteen passes to reach index 1.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 0; i + 1 < sortList.size(); ++i)
            if (sortList[i + 1].score > sortList[i].score) {
                std::swap(sortList[i], sortList[i + 1]);
                if (place == i + 1)
                    place = i;
                else if (place == i)
                    place = i + 1;
                swapped = true;
            }
    }
    std::move(sortList.begin(), sortList.begin() + TopCount, list.begin());
    // Empty places score 0 and equals never swap, so a result of 0 stays in the extra slot and
    // gives -1.
    return place < TopCount ? static_cast<int>(place) : -1;
}

TTopList MergeTopLists(const TTopList &own, const TTopList &other)
{
    TTopList merged = own;
    // Each own entry can match only once: with one copy here and two in other, the first is
    // erased, the second inserted.
    std::vector<rec> unmatched(own.begin(), own.end());
    for (const rec &entry : other) {
        if (entry == rec{})
            continue;
        // Equality ignores replay, so a match keeps own's replay.
        const auto found = std::find(unmatched.begin(), unmatched.end(), entry);
        if (found != unmatched.end())
            unmatched.erase(found);
        else
            InsertResult(merged, entry);
    }
    return merged;
}
} // namespace storage
