// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unTopList.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace storage;

namespace {

// Checks InsertResult and MergeTopLists against expected places and tables written out by hand.
// The insertion tests build full lists from bare scores, and one compares the changed list with a
// reference that stable-sorts the old entries plus the newcomer and cuts off the surplus. The
// merge test compares short tables entry by entry, then two full ones by score. Names carry the
// old positions, so a wrong order among equal scores shows.
TTopList Scores(std::initializer_list<int> scores)
{
    TTopList list;
    std::size_t i = 0;
    for (int score : scores) {
        list[i] = rec{"old" + std::to_string(i + 1), static_cast<int>(i) + 2, score};
        ++i;
    }
    return list;
}

// Ordered by score, highest first, equal scores in their old order, the newcomer last among equals.
TTopList Expected(const TTopList &list, const rec &result)
{
    std::vector<rec> all(list.begin(), list.end());
    all.push_back(result);
    std::stable_sort(all.begin(), all.end(), [](const rec &a, const rec &b) { return a.score > b.score; });
    TTopList out;
    // The sorted vector holds one entry more than the list; the copy leaves out the last, which
    // may be the newcomer itself.
    std::copy_n(all.begin(), TopCount, out.begin());
    return out;
}

TEST(TopList, InsertsAResult)
{
    const TTopList distinct = Scores({150, 140, 130, 120, 110, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
    struct TCase {
        const char *what;
        TTopList list;
        int score;
        int place; // 1-based place of the newcomer, 0: dropped
    };
    // In the last case six old scores beat 5 (9, 9, 9, 8, 7, 6) and three equal it, so the
    // newcomer comes tenth. On a fresh list a score of 0 already finds no place.
    const TCase cases[] = {
        {"fresh list, score 0", TTopList{}, 0, 0},
        {"equal to entry 5", distinct, 110, 6},
        {"higher than all", distinct, 151, 1},
        {"lower than all", distinct, 9, 0},
        {"equal to the last", distinct, 10, 0},
        {"negative on a fresh list", TTopList{}, -5, 0},
        {"unsorted with ties", Scores({5, 9, 5, 1, 9, 0, 7, 5, 3, 3, 8, 2, 9, 4, 6}), 5, 10},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        const rec result{"new", 12, c.score};
        // InsertResult changes its argument, and the reference below still needs the old list.
        TTopList list = c.list;
        // The returned index counts from 0 and is -1 for a dropped result, so adding 1 gives the
        // table's place.
        EXPECT_EQ(InsertResult(list, result) + 1, c.place);
        EXPECT_EQ(list, Expected(c.list, result));
        const auto found = std::find(list.begin(), list.end(), result);
        // No old entry is named "new", so the search can only find the newcomer.
        EXPECT_EQ(found == list.end() ? 0 : found - list.begin() + 1, c.place);
    }
}

TEST(TopList, UnsortedListIsFullySortedKeepingTiesInOrder)
{
    TTopList list = Scores({5, 9, 5, 1, 9, 0, 7, 5, 3, 3, 8, 2, 9, 4, 6});
    // A score of -1 is below the lowest old score, 0: the newcomer drops out and only the sorting
    // is left to see.
    InsertResult(list, rec{"new", 1, -1});
    std::vector<std::string> names;
    for (const rec &entry : list)
        names.push_back(entry.name + ":" + std::to_string(entry.score));
    EXPECT_EQ(names, (std::vector<std::string>{"old2:9", "old5:9", "old13:9", "old11:8", "old7:7", "old15:6", "old1:5",
                                               "old3:5", "old8:5", "old14:4", "old9:3", "old10:3", "old12:2", "old4:1",
                                               "old6:0"}));
}

TEST(TopList, MergingTwoCopiesTablesKeepsEachResultOnceAndTheBest15)
{
    const rec ann{"Ann", 5, 500}, bob{"Bob", 2, 200}, cid{"Cid", 40, 999999}, dee{"Dee", 3, 300};
    const auto list = [](std::initializer_list<rec> entries) {
        TTopList l;
        std::copy(entries.begin(), entries.end(), l.begin());
        return l;
    };
    struct TCase {
        const char *what;
        TTopList own, other, merged;
    };
    // A result in both tables appears as often as in the table that has it more often: Ann twice
    // and Ann once give two, not three.
    const TCase cases[] = {
        {"the same table", list({ann, bob}), list({ann, bob}), list({ann, bob})},
        {"the other's new best score", list({ann, bob}), list({cid, ann, bob}), list({cid, ann, bob})},
        {"a new result on each side", list({ann, dee, bob}), list({cid, ann, bob}), list({cid, ann, dee, bob})},
        {"twice the same result in one run stays twice", list({ann, ann, bob}), list({ann, bob}), list({ann, ann, bob})},
        {"one field apart is another result", list({ann}), list({rec{"Ann", 6, 500}}), list({ann, rec{"Ann", 6, 500}})},
        {"the other side's only", TTopList{}, list({bob, ann}), list({ann, bob})},
        {"an unsorted table of this run alone keeps its order", list({bob, ann}), list({bob}), list({bob, ann})},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MergeTopLists(c.own, c.other), c.merged);
    }

    // Fifteen and fifteen: the best fifteen of both, best first.
    TTopList own, other;
    // Own scores run 1000, 998 down to 972, the other's 999, 997 down to 971, so the merged table
    // must alternate between them from 1000 to 986.
    for (int n = 0; n < TopCount; ++n) {
        own[static_cast<std::size_t>(n)] = rec{"own", 1, 1000 - 2 * n};
        other[static_cast<std::size_t>(n)] = rec{"other", 1, 999 - 2 * n};
    }
    const TTopList merged = MergeTopLists(own, other);
    for (int n = 0; n < TopCount; ++n)
        EXPECT_EQ(merged[static_cast<std::size_t>(n)].score, 1000 - n);
}

} // namespace
