// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's tests need the surface format the program sets before its
// application exists.
#include "tests/support/qt_test_main.h"
#include "view/unScene.h"

using namespace view;

static const bool Registered = trqtest::SetApplicationFactory([](int &argc, char **argv) {
    QSurfaceFormat::setDefaultFormat(TScene::DefaultFormat());
    return std::make_unique<QApplication>(argc, argv);
});
