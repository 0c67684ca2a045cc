// SPDX-License-Identifier: GPL-3.0-or-later
// What reaches the disk, and in which order, when a profile file is committed.
// The test binary is linked with the storage layer's fsync and rename calls
// routed through the recorders below, which pass each call on unchanged.
#include "storage/unProfile.h"
#include "tests/storage/storage_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

using namespace storage;

namespace {

std::vector<std::string> g_calls;

std::string PathOf(int fd)
{
    char target[PATH_MAX] = {};
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "fd " + std::to_string(fd);
}

} // namespace

extern "C" {
int __real_fsync(int fd);
int __real_rename(const char *from, const char *to);

int __wrap_fsync(int fd)
{
    g_calls.push_back("fsync " + PathOf(fd));
    return __real_fsync(fd);
}

int __wrap_rename(const char *from, const char *to)
{
    g_calls.push_back(std::string("rename ") + from + " " + to);
    return __real_rename(from, to);
}
}

namespace {

TEST(CommitOrder, TextOnDiskBeforeTheRenameAndTheFolderAfterIt)
{
    const TTempDir dir;
    const std::string folder = std::filesystem::canonical(dir.Path()).string();
    const std::string path = folder + "/settings.ini";
    WriteBytes(path, "[S]\nk=old\n");
    TProfileFile f(path);
    f.WriteString("S", "k", "new");
    g_calls.clear();
    f.Commit();
    ASSERT_EQ(g_calls.size(), 3u) << testing::PrintToString(g_calls);
    const std::string temp = g_calls[0].substr(std::string("fsync ").size());
    EXPECT_TRUE(temp.starts_with(path + ".tmp")) << g_calls[0];
    EXPECT_EQ(g_calls[1], "rename " + temp + " " + path);
    EXPECT_EQ(g_calls[2], "fsync " + folder);
    EXPECT_EQ(ReadBytes(path), "[S]\nk=new\n");
}

} // namespace
