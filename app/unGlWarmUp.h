// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the OpenGL driver on a thread of its own while the windows are built.
#pragma once

#include <thread>

namespace app {

// Loading the driver (on a software renderer, a compiler as well) takes
// longer than building the windows, and neither needs the other. On X11 the
// driver is set up once for the display, at the first question about the
// screen's OpenGL: a second thread asks it, and the viewer's context, made
// when the window shows, finds the driver ready. No context is made for it,
// so Qt's own OpenGL support is left to the window's thread.
// Wait() before the first window is shown: a context made while the driver
// still loads could set it up a second time. Also waited for when it goes.
// Elsewhere (Wayland, or Qt told to use EGL) it does nothing.
class TGlWarmUp {
public:
    TGlWarmUp();

    void Wait();

private:
    std::jthread FThread;
};

} // namespace app
