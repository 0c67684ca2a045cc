// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring what a grabbed frame shows.
#pragma once

#include <QColor>
#include <QImage>

#include <algorithm>
#include <utility>

namespace trqtest {

// Leftmost and rightmost columns holding any pixel other than the background
// (right < left when there is none): with an empty box, the walls' extent.
inline std::pair<int, int> DrawnColumns(const QImage &frame, const QColor &background)
{
    int left = frame.width(), right = -1;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if (frame.pixelColor(x, y) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

} // namespace trqtest
