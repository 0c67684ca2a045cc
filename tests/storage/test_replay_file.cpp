// SPDX-License-Identifier: GPL-3.0-or-later
// Replay files on disk: what is saved reads back; what is no regular file, too
// large or no replay is refused with its reason, and a pipe without waiting.
#include "storage/unReplayFile.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/stat.h>

using namespace game;
using namespace storage;
using trqtest::TTempDir;

namespace {

// Saves replays into a temporary folder and loads them back, starting from one sample with several
// kinds of events. Failures are told apart by exception type: TProfileReadError for a path that
// cannot be read as a file, TReplayError for text that does not parse, and TProfileWriteError for
// a target that may not be replaced. The sample's number is the largest 32-bit unsigned value, so
// a signed or narrower conversion on the way would show.
TReplay Sample()
{
    TReplay r;
    r.version = "1.0.0 build 358";
    r.number = 4294967295u;
    r.relaxed = true;
    r.score = 12;
    r.level = 2;
    r.turns = 31;
    r.digest = 0x0123456789ABCDEFu;
    r.entries = {{{TGameEventKind::FallTick}, 5, 0},
                 {{TGameEventKind::Pick, 1, 2, 3}, 1, 0},
                 {{TGameEventKind::BlinkTick}, 2, 0},
                 {{TGameEventKind::Drop, 6, 0, 6}, 1, 0},
                 {{TGameEventKind::Next}, 1, 0}};
    return r;
}

} // namespace

TEST(ReplayFile, SavedReplayReadsBackAndASecondSaveReplacesItWhole)
{
    TTempDir dir;
    const std::string path = dir.File("game.replay");
    TReplay r = Sample();
    SaveReplayFile(path, r);
    EXPECT_EQ(LoadReplayFile(path), r);
    // Going from five entries to one makes the second text shorter, so any rest of the first save
    // would show in the byte comparison.
    r.entries.resize(1);
    SaveReplayFile(path, r);
    EXPECT_EQ(LoadReplayFile(path), r);
    EXPECT_EQ(trqtest::ReadBytes(path), FormatReplay(r));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "no temporary file left";
}

TEST(ReplayFile, WhatIsNoReplayFileIsRefusedUnreadWithItsReason)
{
    TTempDir dir;
    const std::string path = dir.File("x.replay");
    struct Case {
        const char *what;
        std::function<void()> make;
        std::string reason;
    };
    const Case cases[] = {
        {"missing", [] {}, "No such file or directory"},
        {"a folder", [&] { std::filesystem::create_directory(path); }, "not a regular file"},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, "not a regular file"},
        {"one byte too large",
         [&] {
             // The content starts as a valid replay, so size is the first thing wrong with it.
             trqtest::WriteBytes(path, FormatReplay(Sample()));
             std::filesystem::resize_file(path, TReplayLimits{}.maxBytes + 1); // sparse
         },
         "larger than 8 MiB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs the name free: mkfifo fails on a name in use, and the missing case
        // relies on nothing being there.
        std::filesystem::remove_all(path);
        c.make();
        try {
            LoadReplayFile(path);
            ADD_FAILURE() << "read";
        } catch (const TProfileReadError &e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + path + " (" + c.reason + ")");
        }
    }
}

TEST(ReplayFile, TextThatIsNoReplayNamesItsLine)
{
    TTempDir dir;
    const std::string path = dir.File("x.replay");
    trqtest::WriteBytes(path, "trilliqube-replay 1\nversion 1.0.0\ncolour red\n");
    try {
        LoadReplayFile(path);
        ADD_FAILURE() << "read";
    } catch (const TReplayError &e) {
        // Lines count from 1, and the two before this one are accepted.
        EXPECT_EQ(e.Line(), 3u);
        EXPECT_EQ(e.Reason(), "unknown key 'colour'");
    }
}

TEST(ReplayFile, SavingNeverReplacesWhatIsNoRegularFile)
{
    TTempDir dir;
    const std::string pipe = dir.File("pipe.replay"), folder = dir.File("folder.replay");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    EXPECT_THROW(SaveReplayFile(pipe, Sample()), TProfileWriteError);
    EXPECT_THROW(SaveReplayFile(folder, Sample()), TProfileWriteError);
    // Throwing is not enough; both must still be what they were.
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}
