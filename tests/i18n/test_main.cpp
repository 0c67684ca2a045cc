// The window tests need a QApplication; listing the tests (ctest's discovery)
// must work without a display, so the application is made only for a run.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> app;
    if (!::testing::GTEST_FLAG(list_tests))
        app = std::make_unique<QApplication>(argc, argv);
    return RUN_ALL_TESTS();
}
