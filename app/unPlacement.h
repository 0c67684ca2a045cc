// SPDX-License-Identifier: GPL-3.0-or-later
// Where a window stored in settings.ini may reopen: only where the player can
// still reach its title bar to drag it.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace app {

// frame: the window's frame at its stored place; titleHeight: the height of
// its title area. The stored top-left is kept when any part of the title area
// lies on one of the screens; otherwise the window is centred on primary.
QPoint ReachablePosition(const QRect &frame, int titleHeight, const QList<QRect> &screens, const QRect &primary);

} // namespace app
