// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace trqtest {

// Gives a test its own randomly named folder, deletes it on destruction, and reads, writes and
// splits files without translating line endings.
TTempDir::TTempDir()
{
    std::random_device seed;
    for (;;) {
        FPath = std::filesystem::temp_directory_path() / ("trq-test-" + std::to_string(seed()));
        // False means the name is already taken, so another is drawn; other failures throw.
        if (std::filesystem::create_directory(FPath))
            break;
    }
}

TTempDir::~TTempDir()
{
    // Errors land in ec because a destructor must not throw; a failed cleanup goes unreported.
    std::error_code ec;
    // Tests take permissions away from files and folders; give them back first.
    for (auto it = std::filesystem::recursive_directory_iterator(
             FPath, std::filesystem::directory_options::skip_permission_denied, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(FPath, ec);
}

std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes the buffer, so a write that fails only then still shows in the check below.
    out.close();
    EXPECT_TRUE(out.good()) << "cannot write " << path;
}

std::vector<std::string> SplitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // "a\nb" and "a\nb\n" both give two lines, and a CR before the LF stays in its line.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace trqtest
