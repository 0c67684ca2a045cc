// SPDX-License-Identifier: GPL-3.0-or-later
// Real files in a fresh folder per test, removed afterwards.
#pragma once

#include "storage/unProfile.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

using trqtest::ReadBytes;
using trqtest::SplitLines;
using trqtest::TTempDir;
using trqtest::WriteBytes;

// write() must fail with exactly "Unable to write to <path>".
template <class TWrite>
void ExpectUnableToWrite(const TWrite &write, const std::string &path)
{
    try {
        write();
        ADD_FAILURE() << "written";
    } catch (const storage::TProfileWriteError &e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
}
