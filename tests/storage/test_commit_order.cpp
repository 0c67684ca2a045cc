// SPDX-License-Identifier: GPL-3.0-or-later
// What reaches the disk, and in which order, when a profile file is committed.
// The test binary is linked with the storage layer's fsync, rename and write
// calls routed through the recorders below, which pass each call on unchanged.
#include "storage/unProfile.h"
#include "tests/storage/storage_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace storage;

namespace {

std::vector<std::string> g_calls;
// The mode, owner and group a temporary file had at each write into it.
std::vector<struct stat> g_temporaryWrites;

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
int __real_renameat(int fromFolder, const char *from, int toFolder, const char *to);
ssize_t __real_write(int fd, const void *data, size_t size);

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

int __wrap_renameat(int fromFolder, const char *from, int toFolder, const char *to)
{
    g_calls.push_back("rename " + PathOf(fromFolder) + "/" + from + " " + PathOf(toFolder) + "/" + to);
    return __real_renameat(fromFolder, from, toFolder, to);
}

ssize_t __wrap_write(int fd, const void *data, size_t size)
{
    struct stat st {};
    if (PathOf(fd).find(".tmp") != std::string::npos && ::fstat(fd, &st) == 0)
        g_temporaryWrites.push_back(st);
    return __real_write(fd, data, size);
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

namespace {

TEST(CommitOrder, TheTemporaryHasTheFilesModeAndOwnerBeforeAnythingIsWrittenToIt)
{
    // A file only its owner may read must not be readable by others through its
    // temporary while that is written.
    const TTempDir dir;
    const std::string path = dir.File("secret.sav");
    struct TCase {
        mode_t mode;
        uid_t owner;
    };
    const TCase cases[] = {{0600, ::geteuid()}, {0640, ::geteuid()}, {0600, 12345}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.mode) + " of " + std::to_string(c.owner));
        if (c.owner != ::geteuid() && ::geteuid() != 0)
            continue; // only root may give a file to another user
        WriteBytes(path, "[S]\nk=old\n");
        ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        TProfileFile f(path);
        f.WriteString("S", "k", "new");
        g_temporaryWrites.clear();
        f.Commit();
        ASSERT_FALSE(g_temporaryWrites.empty());
        for (const struct stat &st : g_temporaryWrites) {
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            EXPECT_EQ(st.st_uid, c.owner);
            EXPECT_EQ(st.st_gid, c.owner);
        }
        EXPECT_EQ(ReadBytes(path), "[S]\nk=new\n");
    }
}

} // namespace
