// SPDX-License-Identifier: GPL-3.0-or-later
// statistics.ini: the totals and the streak as games come in, the bound of
// 1,000 games, the text on disk, and files that are refused and kept.
#include "storage/unStatistics.h"
#include "tests/storage/file_size_limit.h"
#include "tests/storage/ordinary_user.h"
#include "tests/storage/storage_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>

using namespace storage;
namespace fs = std::filesystem;

namespace {

// Builds game records and checks how they add up to totals, a streak and a list of recent games in
// statistics.ini. TStatistics::Add works in memory, WriteStatistics and ReadStatistics carry the
// figures to and from a file, and RecordGame does all of it for one game: read, add, write. The
// tests follow that path with good games, then with damaged, special, oversized and forbidden
// files, where the point is that the file stays as it was and the caller learns the reason. Each
// test has its own folder.
TGameRecord Game(int score, bool finished, int level = 1)
{
    TGameRecord g;
    g.ended = 1714566896; // 2024-05-01T12:34:56Z
    g.score = score;
    g.finished = finished;
    g.level = level;
    return g;
}

// Two games as a player's first two: one finished, one given up.
std::vector<TGameRecord> TwoGames()
{
    // The second game differs from this one in its mode, hint flag and result, and has a negative
    // number, so each kind of value appears in the written text.
    TGameRecord a = Game(1234, true, 5);
    a.seconds = 612;
    a.lines = {10, 2, 1, 0};
    a.number = 77;
    TGameRecord b = Game(40, false, 2);
    b.ended = 1714568523; // 13:02:03
    b.seconds = 95;
    b.lines = {1, 0, 0, 0};
    b.hintUsed = true;
    b.number = -3;
    b.mode = TGameMode::Relaxed;
    return {a, b};
}

class Statistics : public ::testing::Test {
protected:
    TTempDir dir;
    // The folder config does not exist yet. RecordGame creates it; tests that put files there by
    // other means have to create it first or call Written().
    std::string path = dir.File("config/statistics.ini");

    // A valid file of the two games, as the game writes it.
    std::string Written()
    {
        // EXPECT is used here because ASSERT needs a function that returns nothing. The totals
        // come from the file on each call, so s merely receives the result.
        TStatistics s;
        for (const TGameRecord &g : TwoGames())
            EXPECT_EQ(RecordGame(path, g, s), TStatisticsProblem::None);
        return ReadBytes(path);
    }
};

TEST_F(Statistics, FirstGamesMakeTheFolderAndTheDocumentedText)
{
    EXPECT_EQ(StatisticsPath(dir.File("config/settings.ini")), path);
    // Reading a missing file leaves the figures at their defaults, which is how a player's first
    // game starts.
    TStatistics none;
    ASSERT_EQ(ReadStatistics(path, none), TStatisticsProblem::None) << "a missing file is no problem";
    EXPECT_EQ(none, TStatistics{});

    // Lines and seconds add up over both games (10 + 1 = 11, 612 + 95 = 707), but the score sum
    // leaves out the 40 of the game given up. A game's fields are time, score, level, seconds,
    // finished, four line counts, hint, number and mode.
    EXPECT_EQ(Written(), "[Statistics]\n"
                         "Version=1\n"
                         "Played=2\n"
                         "Finished=1\n"
                         "ScoreSum=1234\n"
                         "BestScore=1234\n"
                         "BestLevel=5\n"
                         "Lines3=11\n"
                         "Lines4=2\n"
                         "Lines5=1\n"
                         "Lines6=0\n"
                         "Seconds=707\n"
                         "Streak=0\n"
                         "BestStreak=1\n"
                         "Games=2\n"
                         "[Games]\n"
                         "Game1=2024-05-01T12:34:56Z,1234,5,612,1,10,2,1,0,0,77,normal\n"
                         "Game2=2024-05-01T13:02:03Z,40,2,95,0,1,0,0,0,1,-3,relaxed\n");
    TStatistics read;
    ASSERT_EQ(ReadStatistics(path, read), TStatisticsProblem::None);
    EXPECT_EQ(read.Games, (std::deque<TGameRecord>{TwoGames()[0], TwoGames()[1]}));
    // 11 + 2 + 1 + 0 = 14 lines over 2 games.
    EXPECT_DOUBLE_EQ(read.LinesPerGame(), 7.0);
}

TEST_F(Statistics, TotalsAndTheStreakFollowTheGames)
{
    // The streak counts finished games above the average of the finished
    // games before them; anything else ends it.
    const struct {
        int score;
        bool finished;
        int streak, best;
    } games[] = {
        {100, true, 1, 1},  // the first: above 0
        {50, true, 0, 1},   // average 100
        {80, true, 1, 1},   // average 75
        {500, false, 0, 1}, // given up: ends the streak, counts in no result
        {90, true, 1, 1},   // average 76.67
        {100, true, 2, 2},  // average 80
        {84, true, 0, 2},   // average 84: equal is not above
        {85, true, 1, 2},   // average 84
    };
    TStatistics s;
    for (const auto &g : games) {
        // The level follows the score, so the abandoned game of 500 reaches level 50. The best
        // level must still be 10, from the finished games of 100.
        TGameRecord game = Game(g.score, g.finished, g.score / 10);
        game.seconds = 60;
        game.lines = {2, 1, 0, 1};
        s.Add(game);
        // The average is taken before the game itself is counted. For the 90 it is (100 + 50 + 80)
        // / 3 = 76.67, so the streak goes up to 1.
        EXPECT_EQ(s.Streak, g.streak) << "after " << g.score;
        EXPECT_EQ(s.BestStreak, g.best) << "after " << g.score;
    }
    EXPECT_EQ(s.Played, 8);
    EXPECT_EQ(s.Finished, 7);
    // The seven finished scores without the 500: 100 + 50 + 80 + 90 + 100 + 84 + 85.
    EXPECT_EQ(s.ScoreSum, 589);
    EXPECT_DOUBLE_EQ(s.AverageScore(), 589.0 / 7);
    EXPECT_EQ(s.BestScore, 100);
    EXPECT_EQ(s.BestLevel, 10);
    // Lines and time count for all eight games, the abandoned one included: 8 * 2, 8 * 1, 0 and 8
    // * 1.
    EXPECT_EQ(s.Lines, (std::array<std::int64_t, 4>{16, 8, 0, 8}));
    EXPECT_DOUBLE_EQ(s.LinesPerGame(), 4.0);
    EXPECT_EQ(s.Seconds, 480);

    // A first game of 0 is not above anything; values the file cannot hold are brought into range.
    TStatistics fresh;
    TGameRecord odd = Game(-5, true, 0);
    odd.ended = -1;
    odd.seconds = -1;
    odd.lines = {-1, 0, 0, 0};
    fresh.Add(odd);
    // With no games before it the average is 0, and a score of 0 is not above that.
    EXPECT_EQ(fresh.Streak, 0);
    const TGameRecord kept = fresh.Games.back();
    // The least valid level is 1, while the other values have 0 as their lower bound.
    EXPECT_EQ(std::tie(kept.ended, kept.score, kept.level, kept.seconds, kept.lines[0]),
              std::make_tuple(0, 0, 1, 0, 0));
    // This file is not committed. The figures are written to the profile in memory and read back
    // from the same object, so no folder is needed.
    TProfileFile file(path);
    WriteStatistics(file, fresh);
    TStatistics read;
    ASSERT_EQ(ReadStatistics(file, read), TStatisticsProblem::None);
    EXPECT_EQ(read, fresh);
}

TEST_F(Statistics, KeepsTheLast1000GamesAndCountsThemAll)
{
    TStatistics s;
    for (int n = 1; n <= 1004; ++n) {
        TGameRecord g = Game(n, true, 1 + n / 30);
        // The number tells the games apart, so the check below can see which ones were dropped.
        g.number = n;
        g.ended += n;
        s.Add(g);
    }
    ASSERT_EQ(s.Games.size(), 1000U);
    fs::create_directories(dir.File("config"));
    TProfileFile file(path);
    WriteStatistics(file, s);
    // The figures reach the disk here; RecordGame below reads them from the path, not from this
    // object.
    file.Commit();

    TGameRecord last = Game(7, true);
    last.number = 1005;
    TStatistics after;
    ASSERT_EQ(RecordGame(path, last, after), TStatisticsProblem::None);
    TStatistics read;
    ASSERT_EQ(ReadStatistics(path, read), TStatisticsProblem::None);
    // What RecordGame hands back must be what a later reader finds on disk.
    EXPECT_EQ(read, after);
    EXPECT_EQ(read.Played, 1005);
    ASSERT_EQ(read.Games.size(), TStatistics::MaxGames);
    // 1005 games less the 1000 kept leaves 5 dropped from the front, numbers 1 to 5.
    EXPECT_EQ(read.Games.front().number, 6) << "the oldest five are gone";
    EXPECT_EQ(read.Games.back().number, 1005);
    EXPECT_EQ(read.BestScore, 1004) << "totals outlive the games dropped";
    const auto size = fs::file_size(path);
    EXPECT_LT(size, 100'000U);
    // The kept games are numbered anew from Game1 to Game1000, so no key is left over past the
    // bound.
    EXPECT_EQ(TProfileFile(path).ReadString("Games", "Game1001", "none"), "none");
}

// A file that cannot be the game's own is refused by reading and by recording,
// and stays byte for byte as it was.
TEST_F(Statistics, DamagedOrNewerFilesAreRefusedAndKept)
{
    const std::string good = Written();
    const struct {
        const char *what;
        // The first place where this text occurs is replaced. The edits give one fault at a time:
        // ScoreSum=1235 makes the average of the one finished game 1235, above the best score of
        // 1234, and Lines3=10 is less than the 10 + 1 that the listed games add up to.
        std::string from, to;
        TStatisticsProblem problem;
    } edits[] = {
        {"no version", "Version=1\n", "", TStatisticsProblem::Damaged},
        {"version not a number", "Version=1", "Version=one", TStatisticsProblem::Damaged},
        {"a later version", "Version=1", "Version=2", TStatisticsProblem::Newer},
        {"a total missing", "Seconds=707\n", "", TStatisticsProblem::Damaged},
        {"a negative total", "Lines6=0", "Lines6=-1", TStatisticsProblem::Damaged},
        {"a total beyond its limit", "Lines6=0", "Lines6=1000000000000000", TStatisticsProblem::Damaged},
        {"a game missing", "Game2=", "Gamex=", TStatisticsProblem::Damaged},
        {"more games than played", "Played=2", "Played=1", TStatisticsProblem::Damaged},
        {"more finished than played", "Finished=1", "Finished=3", TStatisticsProblem::Damaged},
        {"a score above the best", "BestScore=1234", "BestScore=1000", TStatisticsProblem::Damaged},
        {"an average above the best", "ScoreSum=1234", "ScoreSum=1235", TStatisticsProblem::Damaged},
        {"lines below the games'", "Lines3=11", "Lines3=10", TStatisticsProblem::Damaged},
        {"time below the games'", "Seconds=707", "Seconds=700", TStatisticsProblem::Damaged},
        {"a streak beyond the best", "Streak=0", "Streak=2", TStatisticsProblem::Damaged},
        {"a day that does not exist", "2024-05-01T12", "2023-02-29T12", TStatisticsProblem::Damaged},
        {"a time before 1970", "2024-05-01T12", "1969-05-01T12", TStatisticsProblem::Damaged},
        {"a field missing", ",77,normal", ",normal", TStatisticsProblem::Damaged},
        {"a field too many", ",77,normal", ",77,77,normal", TStatisticsProblem::Damaged},
        {"a field with a blank", ",77,normal", ", 77,normal", TStatisticsProblem::Damaged},
        {"an unknown mode", "relaxed", "hard", TStatisticsProblem::Damaged},
        {"a flag of 2", ",0,1,-3,", ",0,2,-3,", TStatisticsProblem::Damaged},
        {"a level of 0", "1234,5,612", "1234,0,612", TStatisticsProblem::Damaged},
    };
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.what);
        // Each case starts from the good text again, so that the faults do not pile up.
        std::string text = good;
        const auto at = text.find(edit.from);
        // If the wording of the file changes, this stops the test rather than letting a case run
        // without its edit.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, edit.from.size(), edit.to);
        WriteBytes(path, text);
        TStatistics s;
        EXPECT_EQ(ReadStatistics(path, s), edit.problem);
        // A refused file must not leave half-read figures with the caller.
        EXPECT_EQ(s, TStatistics{});
        EXPECT_EQ(RecordGame(path, Game(1, true), s), edit.problem);
        EXPECT_EQ(ReadBytes(path), text);
    }
    // Not one of the game's files at all, or one emptied by hand.
    for (const std::string text : {"", "[Top]\nPos1=Alice\n", "\x89PNG\r\n"}) {
        WriteBytes(path, text);
        TStatistics s;
        // An existing file with nothing in it is damaged, unlike a missing one, which counts as a
        // fresh start.
        EXPECT_EQ(RecordGame(path, Game(1, true), s), TStatisticsProblem::Damaged);
        EXPECT_EQ(ReadBytes(path), text);
    }
    // Comments and foreign keys are kept, as in every profile file.
    WriteBytes(path, "; mine\n" + good + "Note=kept\n");
    TStatistics s;
    // The foreign key was appended after the games and so belongs to the section [Games], which
    // recording rewrites; it must survive that too.
    ASSERT_EQ(RecordGame(path, Game(1, true), s), TStatisticsProblem::None);
    EXPECT_EQ(s.Played, 3);
    const std::string now = ReadBytes(path);
    EXPECT_TRUE(now.starts_with("; mine\n"));
    EXPECT_NE(now.find("Note=kept\n"), std::string::npos);
}

TEST_F(Statistics, SpecialAndOversizedFilesAreNeitherReadNorReplaced)
{
    fs::create_directories(dir.File("config"));
    const std::string fifo = dir.File("config/fifo.ini"), folder = dir.File("config/folder.ini"),
                      device = dir.File("config/zero.ini"), large = dir.File("config/large.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder);
    fs::create_symlink("/dev/zero", device);
    // A valid start, then more than the limit.
    const std::string big = Written() + "; " + std::string(MaxStatisticsSize, 'x') + "\n";
    // Written() put its file at path, so the large file is a separate one and both exist from here
    // on.
    WriteBytes(large, big);

    const struct {
        std::string path;
        TStatisticsProblem problem;
    } cases[] = {
        {fifo, TStatisticsProblem::NotAFile},
        {folder, TStatisticsProblem::NotAFile},
        {device, TStatisticsProblem::NotAFile},
        {large, TStatisticsProblem::TooLarge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        TStatistics s;
        // Opening a pipe that has no writer would block, and the device has no end, so the kind of
        // file must be known before any reading starts.
        EXPECT_EQ(ReadStatistics(c.path, s), c.problem);
        // Recording must not put a new file in the place of these either; the checks after the
        // loop confirm that they are still there.
        EXPECT_EQ(RecordGame(c.path, Game(1, true), s), c.problem);
        EXPECT_EQ(s, TStatistics{});
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(folder) && fs::is_empty(folder));
    EXPECT_EQ(fs::read_symlink(device), "/dev/zero");
    EXPECT_EQ(ReadBytes(large), big);
    // Reset leaves what is no file alone, and does not follow a link.
    EXPECT_EQ(ResetStatistics(fifo), TStatisticsProblem::NotAFile);
    EXPECT_EQ(ResetStatistics(folder), TStatisticsProblem::NotAFile);
    EXPECT_TRUE(fs::is_fifo(fifo) && fs::is_directory(folder));
    // The path is a link to the device. Reading follows it and finds no regular file, whereas
    // reset removes the link itself.
    EXPECT_EQ(ResetStatistics(device), TStatisticsProblem::None);
    // The status is taken from the link and not from its target, so a link left behind would be
    // noticed.
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(device)));
    EXPECT_TRUE(fs::exists("/dev/zero"));
    EXPECT_EQ(ResetStatistics(large), TStatisticsProblem::None) << "the player asked: even a file too large goes";
    EXPECT_FALSE(fs::exists(large));
}

TEST_F(Statistics, AFailedWriteKeepsTheOldFileAndTheOldFigures)
{
    const std::string old = Written();
    TStatistics s;
    {
        // The limit holds for this block and is lifted at its end, before the files are looked at
        // again.
        const TFileSizeLimit full(100); // a full disk: the new text does not fit
        EXPECT_EQ(RecordGame(path, Game(5000, true, 9), s), TStatisticsProblem::Unwritable);
    }
    EXPECT_EQ(ReadBytes(path), old);
    // The new game must not be counted in the figures the caller gets, or they would differ from
    // the file: 2, not 3.
    EXPECT_EQ(s.Played, 2) << "what the file still holds";
    // One entry in the folder, the statistics file itself, means that the unfinished new text was
    // cleared away.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("config")), fs::directory_iterator()), 1)
        << "no temporary left";

    // Foreign lines that would push the file past the limit it is read with.
    const std::string crowded = old + "; " + std::string(MaxStatisticsSize - old.size() - 40, 'x') + "\n";
    // The text ends 37 bytes below the limit, so it can still be read, but the line for one more
    // game is longer than that. Writing it would leave a file that the next reading refuses.
    WriteBytes(path, crowded);
    EXPECT_EQ(RecordGame(path, Game(5000, true, 9), s), TStatisticsProblem::Unwritable);
    EXPECT_EQ(ReadBytes(path), crowded);
}

TEST_F(Statistics, ResetRemovesTheFileAndStartsAfresh)
{
    // Called for its effect: it creates the folder and the file that are reset below.
    Written();
    const std::string target = dir.File("elsewhere.ini");
    WriteBytes(target, "kept");
    fs::create_symlink(target, dir.File("config/link.ini"));

    EXPECT_EQ(ResetStatistics(path), TStatisticsProblem::None);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(ResetStatistics(path), TStatisticsProblem::None) << "nothing to remove";
    EXPECT_EQ(ResetStatistics(dir.File("config/link.ini")), TStatisticsProblem::None);
    // Resetting through the link took away the link and left the file it pointed to as it was.
    EXPECT_EQ(ReadBytes(target), "kept");
    TStatistics s;
    ASSERT_EQ(RecordGame(path, Game(10, true), s), TStatisticsProblem::None);
    EXPECT_EQ(s.Played, 1);
    // The streak starts from nothing after a reset: 10 is above the average of 0 games, which is
    // 0.
    EXPECT_EQ(s.Streak, 1);
}

TEST_F(Statistics, PermissionsDecideForAnOrdinaryUser)
{
    // A file the player may not read is not replaced; one they may not write
    // is neither recorded into nor reset.
    const auto user = OrdinaryUser();
    if (!user)
        GTEST_SKIP() << "no ordinary user to act as";
    const std::string good = Written();
    const std::string closed = dir.File("config/closed.ini");
    // Written first and closed afterwards, so that the content is in place before the mode shuts
    // readers out.
    WriteBytes(closed, good);
    fs::permissions(closed, fs::perms::none);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Replacing or removing a file needs write permission on its folder, not on the file. With
    // both folders open to everyone, a refusal has to come from looking at the file's own mode.
    fs::permissions(dir.Path(), fs::perms::all);
    fs::permissions(dir.File("config"), fs::perms::all);
    const auto result = RunAsOrdinaryUser(dir.Path().c_str(), [&] {
        TStatistics s;
        // Each check sets its own bit, so one number can report several faults: 5 would mean the
        // first and the last.
        int faults = 0;
        if (ReadStatistics(closed, s) != TStatisticsProblem::Unreadable ||
            RecordGame(closed, Game(1, true), s) != TStatisticsProblem::Unreadable)
            faults |= 1;
        if (ReadStatistics(path, s) != TStatisticsProblem::None || s.Played != 2)
            faults |= 2;
        // The file could be read a moment ago, so the answer must be Unwritable and not
        // Unreadable, for recording and for reset alike.
        if (RecordGame(path, Game(1, true), s) != TStatisticsProblem::Unwritable ||
            ResetStatistics(path) != TStatisticsProblem::Unwritable)
            faults |= 4;
        return faults;
    });
    if (!result)
        GTEST_SKIP() << "could not act as an ordinary user";
    EXPECT_EQ(*result, 0) << "1: unreadable file not refused, 2: read-only file not read, 4: read-only file changed";
    EXPECT_EQ(ReadBytes(path), good);
    EXPECT_EQ(ReadBytes(closed), good);
}

} // namespace
