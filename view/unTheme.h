// SPDX-License-Identifier: GPL-3.0-or-later
// The themes for the widgets around the viewer: the side panel and the pause
// cover are painted by the main window from a theme's colours, which are
// stored in the files' 0x00BBGGRR order.
#pragma once

#include "view/unStyle.h"

#include <QColor>

namespace view {

inline QColor ToQColor(game::TColor color, int alpha = 255)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF), alpha);
}

} // namespace view
