// SPDX-License-Identifier: GPL-3.0-or-later
// Real files in a fresh folder per test, removed afterwards.
#pragma once

#include "tests/support/temp_dir.h"

using trqtest::ReadBytes;
using trqtest::SplitLines;
using trqtest::TTempDir;
using trqtest::WriteBytes;
