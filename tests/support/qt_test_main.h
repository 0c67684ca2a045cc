// SPDX-License-Identifier: GPL-3.0-or-later
// The one main of the window tests (linked from the test-support library).
// It lists the tests without a display, so CTest's discovery needs no X
// server, and makes the application only for a run. A test program that needs
// its own application class or a surface format set first registers a
// factory at namespace scope:
//   static const bool registered = trqtest::SetApplicationFactory(...);
#pragma once

#include <QApplication>

#include <functional>
#include <memory>

namespace trqtest {

using TApplicationFactory = std::function<std::unique_ptr<QApplication>(int &argc, char **argv)>;
bool SetApplicationFactory(TApplicationFactory factory);

} // namespace trqtest
