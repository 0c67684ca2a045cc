// SPDX-License-Identifier: GPL-3.0-or-later
// Replays kept with the high scores: the names settings.ini may give are
// trusted only as plain names of the game's own making, keeping never
// replaces a file, pruning deletes only unnamed replays of the folder, and the
// entries' keys appear in settings.ini only where there is a replay to name.
#include "storage/unReplayFile.h"
#include "storage/unReplayStore.h"
#include "storage/unSettings.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

using namespace storage;
using trqtest::TTempDir;
namespace fs = std::filesystem;

namespace {

game::TReplay Short(int score)
{
    game::TReplay r;
    r.number = 1253;
    r.score = score;
    r.entries = {{{game::TGameEventKind::FallTick}, 6, 0}, {{game::TGameEventKind::Next}, 1, 0}};
    return r;
}

} // namespace

TEST(KeptReplays, OnlyPlainNamesOfTheGamesOwnMakingArePaths)
{
    const TTempDir dir;
    const std::string settings = dir.File("settings.ini");
    EXPECT_EQ(KeptReplayPath(settings, "20261216-173844-1253_2.replay"),
              (dir.Path() / "replays" / "20261216-173844-1253_2.replay").string());
    for (const char *name :
         {"", ".replay", "../settings.replay", "a/b.replay", "/etc/passwd", "x.sav", "x.replay.sav", "x .replay",
          "x\n.replay", "..replay",
          "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.replay"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(IsKeptReplayName(name));
        EXPECT_EQ(KeptReplayPath(settings, name), "");
    }
}

TEST(KeptReplays, KeepingNeverReplacesAndPruningDeletesOnlyUnnamedReplays)
{
    const TTempDir dir;
    const std::string settings = dir.File("settings.ini");
    const std::string first = KeepReplay(settings, Short(10), 1765900000);
    const std::string second = KeepReplay(settings, Short(20), 1765900000); // same second, same number
    const std::string relaxed = KeepReplay(settings, Short(30), 1765900001);
    ASSERT_NE(first, second);
    EXPECT_EQ(LoadReplayFile(KeptReplayPath(settings, first)).score, 10);
    EXPECT_EQ(LoadReplayFile(KeptReplayPath(settings, second)).score, 20);

    // Beside them: what the game did not make, and a link to a replay elsewhere.
    const fs::path folder = ReplayFolder(settings);
    trqtest::WriteBytes((folder / "notes.txt").string(), "mine");
    fs::create_directory(folder / "folder.replay");
    trqtest::WriteBytes(dir.File("outside.replay"), "keep");
    fs::create_symlink(dir.File("outside.replay"), folder / "link.replay");

    TTopList list;
    list[3] = rec{.name = "Ann", .level = 2, .score = 10, .replay = first};
    TTopList relaxedList;
    relaxedList[0] = rec{.name = "Bea", .level = 1, .score = 30, .replay = relaxed};
    PruneReplays(settings, list, relaxedList);
    EXPECT_TRUE(fs::exists(folder / first));
    EXPECT_TRUE(fs::exists(folder / relaxed)) << "named by the relaxed games' table";
    EXPECT_FALSE(fs::exists(folder / second)) << "its entry fell off the table";
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    EXPECT_TRUE(fs::is_directory(folder / "folder.replay"));
    EXPECT_TRUE(fs::is_symlink(folder / "link.replay"));
    EXPECT_EQ(trqtest::ReadBytes(dir.File("outside.replay")), "keep");

    // A folder without replays, or none at all, is no error.
    PruneReplays(dir.File("elsewhere/settings.ini"), list, relaxedList);
}

TEST(KeptReplays, TheEntrysKeyIsWrittenWhereThereIsAReplayAndEmptiedWhenItGoes)
{
    const TTempDir dir;
    const std::string path = dir.File("settings.ini");
    TSettings s;
    s.Top[0] = rec{.name = "Ann", .level = 3, .score = 90, .replay = "a.replay"};
    s.Top[1] = rec{"Bob", 1, 10};
    WriteSettings(path, s);
    std::string text = trqtest::ReadBytes(path);
    EXPECT_NE(text.find("PosRp1=a.replay"), std::string::npos);
    EXPECT_EQ(text.find("PosRp2"), std::string::npos) << "no key for an entry without a replay";
    EXPECT_EQ(ReadSettings(path).Top[0].replay, "a.replay");

    // The entry moves down: its old place must not keep naming the replay.
    s.Top[1] = s.Top[0];
    s.Top[0] = rec{"Cy", 4, 99};
    WriteSettings(path, s);
    const TSettings back = ReadSettings(path);
    EXPECT_EQ(back.Top[0].replay, "");
    EXPECT_EQ(back.Top[1].replay, "a.replay");

    // A table without replays writes the file as it always was.
    const std::string plain = dir.File("plain.ini");
    WriteSettings(plain, TSettings{});
    EXPECT_EQ(trqtest::ReadBytes(plain).find("PosRp"), std::string::npos);
}

TEST(KeptReplays, AReplayIsToldByItsFirstLineWithoutWaitingOnAPipe)
{
    const TTempDir dir;
    SaveReplayFile(dir.File("a.replay"), Short(5));
    trqtest::WriteBytes(dir.File("game.sav"), "[Game]\nScore=5\n");
    trqtest::WriteBytes(dir.File("short"), "trilliq");
    ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
    EXPECT_TRUE(StartsAsReplay(dir.File("a.replay")));
    for (const char *name : {"game.sav", "short", "pipe", "missing"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(StartsAsReplay(dir.File(name)));
    }
}
