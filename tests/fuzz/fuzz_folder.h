// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh temporary folder for one fuzz target, removed when the fuzzer ends
// normally (libFuzzer leaves through exit()). After a crash it stays, with the
// files that show the fault.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

inline const std::string &FuzzFolder(const char *target)
{
    static std::string folder;
    if (folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string("trq-") + target + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
    }
    return folder;
}
