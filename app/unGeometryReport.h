// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window's parts are, for the GUI monkey (tools/monkey.cpp): it
// drives the program from another process through the X server, which knows
// only the window, not the widgets in it. With TRQ_PRINT_GEOMETRY set in its
// environment, the program prints one line whenever the 3-D view or a toolbar
// button moves, changes size, shows or hides:
//   geometry: Scene 0 45 505 435 act_exit 2 2 39 39 act_new ...
// each part by its object name (a button by its action's; a drop-down's arrow
// by its menu's, popLang), then x, y, width and height in the X server's
// pixels from the window's top left corner. Hidden parts are left out.
#pragma once

#include <functional>

class QMainWindow;
class QString;

namespace app {

// Sends window's line to sink now and after every change; stops with window.
void ReportGeometry(QMainWindow &window, std::function<void(const QString &line)> sink);

} // namespace app
