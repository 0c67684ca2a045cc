// SPDX-License-Identifier: GPL-3.0-or-later
// Files on a file system without locks (some network file systems answer
// flock with ENOLCK): the test binary is linked with the storage layer's flock
// calls routed through the stand-in below, which fails them with the error a
// test sets and otherwise passes them on.
#include "storage/unSaveGame.h"
#include "storage/unSettings.h"
#include "tests/storage/storage_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace storage;

namespace {

int g_flockError = 0; // 0: flock works

} // namespace

extern "C" {
int __real_flock(int fd, int operation);

int __wrap_flock(int fd, int operation)
{
    if (g_flockError == 0)
        return __real_flock(fd, operation);
    errno = g_flockError;
    return -1;
}
}

namespace {

class NoLocks : public ::testing::Test {
protected:
    ~NoLocks() override { g_flockError = 0; }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> found;
        for (const auto &entry : std::filesystem::directory_iterator(dir.Path()))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    TTempDir dir;
};

TEST_F(NoLocks, FilesAreWrittenWithoutLocksWhereThereAreNoneAndNoTemporaryIsLeft)
{
    struct TCase {
        int error;
        bool written; // no locks on this file system: written without
    };
    const TCase cases[] = {{ENOLCK, true}, {EOPNOTSUPP, true}, {ENOMEM, false}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        const std::string path = dir.File("test.ini");
        WriteBytes(path, "[S]\nk=old\n");
        TProfileFile f(path);
        f.WriteString("S", "k", "new");
        g_flockError = c.error;
        if (c.written) {
            EXPECT_NO_THROW(f.Commit());
        } else {
            ExpectUnableToWrite([&] { f.Commit(); }, path);
        }
        g_flockError = 0;
        EXPECT_EQ(ReadBytes(path), c.written ? "[S]\nk=new\n" : "[S]\nk=old\n");
        EXPECT_EQ(Names(), std::vector<std::string>{"test.ini"});
    }
}

TEST_F(NoLocks, SettingsAreStoredAtCloseWithoutTheFilesLock)
{
    const std::string path = dir.File("settings.ini");
    TSettings s;
    s.Top[0] = rec{"Ann", 4, 900};
    g_flockError = ENOLCK;
    EXPECT_NO_THROW(SaveSettings(path, s));
    g_flockError = 0;
    EXPECT_EQ(ReadSettings(path), s);
    EXPECT_EQ(Names(), std::vector<std::string>{"settings.ini"});
}

} // namespace
