// Window tests: a real QApplication on the X server, the format the program sets.
#include "view/unScene.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (at test time, by CTest) needs no display.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QSurfaceFormat::setDefaultFormat(TScene::DefaultFormat());
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
