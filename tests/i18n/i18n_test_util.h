// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real files in a temporary folder for the localization tests.

#include "tests/support/temp_dir.h"

#include <QString>
#include <ostream>

// Readable QStrings in GoogleTest's failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace i18ntest {

using trqtest::ReadBytes;
using trqtest::WriteBytes;
using TempFolder = trqtest::TTempDir;

} // namespace i18ntest
