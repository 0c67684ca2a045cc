// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/qt_test_main.h"

#include <gtest/gtest.h>

namespace trqtest {

namespace {
// Runs the tests with an application from a registered factory or a plain one. The function-local
// static exists from its first use, so registering during static initialisation works in any
// order.
TApplicationFactory &Factory()
{
    static TApplicationFactory factory;
    return factory;
}
} // namespace

bool SetApplicationFactory(TApplicationFactory factory)
{
    Factory() = std::move(factory);
    return true;
}

} // namespace trqtest

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    const auto &factory = trqtest::Factory();
    // Declared before the run, so it outlives every test.
    const std::unique_ptr<QApplication> app =
        factory ? factory(argc, argv) : std::make_unique<QApplication>(argc, argv);
    return RUN_ALL_TESTS();
}
