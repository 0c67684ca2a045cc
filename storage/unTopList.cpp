#include "storage/unTopList.h"

#include <algorithm>
#include <utility>

void InsertResult(TTopList &list, const rec &result)
{
    std::array<rec, TopCount + 1> sortList;
    std::copy(list.begin(), list.end(), sortList.begin());
    sortList.back() = result;
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 0; i + 1 < sortList.size(); ++i)
            if (sortList[i + 1].score > sortList[i].score) {
                std::swap(sortList[i], sortList[i + 1]);
                swapped = true;
            }
    }
    std::move(sortList.begin(), sortList.begin() + TopCount, list.begin());
}
