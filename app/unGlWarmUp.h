// SPDX-License-Identifier: GPL-3.0-or-later
// Loads the OpenGL driver on a thread of its own while the windows are built.
#pragma once

#include <thread>

namespace app {

// Loading the driver (on a software renderer, a compiler as well) takes
// longer than building the windows, and neither needs the other: a context
// made and dropped on a second thread leaves the driver loaded, and the
// viewer's own context, made when the window shows, finds it ready.
// Wait() before the first window is shown: the platform's OpenGL support
// sets itself up at the first context and is not shared between threads
// while it does.
// Also waited for when it goes.
class TGlWarmUp {
public:
    TGlWarmUp();

    void Wait();

private:
    std::jthread FThread;
};

} // namespace app
