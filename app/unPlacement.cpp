// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unPlacement.h"

#include <algorithm>

namespace app {

QPoint ReachablePosition(const QRect &frame, int titleHeight, const QList<QRect> &screens, const QRect &primary)
{
    const QRect title(frame.topLeft(), QSize(frame.width(), std::max(titleHeight, 1)));
    for (const QRect &screen : screens)
        if (screen.intersects(title))
            return frame.topLeft();
    QRect centred = frame;
    centred.moveCenter(primary.center());
    // A frame larger than the screen keeps its title on it.
    return {std::max(centred.left(), primary.left()), std::max(centred.top(), primary.top())};
}

} // namespace app
