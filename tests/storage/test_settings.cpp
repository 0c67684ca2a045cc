// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unSettings.h"
#include "tests/storage/storage_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include <sys/stat.h>

using namespace storage;

namespace {

// Checks how the settings and the two tables of best results are read from and written to an ini
// file. Some tests write the text by hand and compare what ReadSettings makes of it; others call
// WriteSettings and look at the lines on disk. The last ones use SaveSettings, which merges the
// tables with those already in the file under a lock, so that two running copies do not wipe out
// each other's results. Each test works in a temporary folder of its own.
class Settings : public ::testing::Test {
protected:
    TTempDir dir;
    std::string path = dir.File("settings.ini");
};

TEST_F(Settings, MissingFileGivesDefaults)
{
    const TSettings s = ReadSettings(path);
    // The whole struct is compared first, and then the values one by one, so that a default
    // changed by accident shows up as well.
    EXPECT_EQ(s, TSettings{});
    EXPECT_EQ(s.Language, "English");
    EXPECT_EQ(s.WindowWidth, 540);
    EXPECT_EQ(s.WindowHeight, 375);
    EXPECT_EQ(s.WindowTop, 100);
    EXPECT_EQ(s.WindowLeft, 100);
    EXPECT_EQ(s.WindowState, 0);
    for (const rec &entry : s.Top)
        EXPECT_EQ(entry, (rec{"", 1, 0}));
}

TEST_F(Settings, HandWrittenFile)
{
    // The section and key names differ in case from those the game writes, and blanks stand around
    // names and values. Both must be accepted, since players edit this file by hand.
    WriteBytes(path, "[language]\n"
                     "Name=\n"
                     "[TOP]\n"
                     "  Pos1  =  \"  Alice  \"  \n"
                     "PosLv1 = 3\n"
                     "PosSc1=+250\n"
                     "PosSc3=0x10\n"
                     "PosLv4=abc\n"
                     "PosSc5=\n"
                     "poslv6= -7\n"
                     "PosSc7=$FFFFFFFF\n"
                     "PosSc8=2147483648\n"
                     "PosSc9=12abc\n"
                     "Pos15=  Zed\n"
                     "[System]\n"
                     "Window_State=2\n"
                     "Window_Width=$320\n"
                     "[Options]\n"
                     "Volume=250\n"
                     "Theme=sepia\n");
    const TSettings s = ReadSettings(path);
    EXPECT_EQ(s.Volume, 100) << "clamped to the slider's range";
    EXPECT_EQ(s.Theme, "sepia") << "kept as written: the window shows the classic look for it";
    EXPECT_EQ(s.Language, ""); // present but empty is not "English"
    // The blanks outside the quotes are dropped and those inside are kept; the quotes themselves
    // are no part of the name.
    EXPECT_EQ(s.Top[0], (rec{"  Alice  ", 3, 250}));
    EXPECT_EQ(s.Top[2].score, 16);
    // A value that is no number gives the field's default, which is 1 for a level and 0 for a
    // score.
    EXPECT_EQ(s.Top[3].level, 1);
    EXPECT_EQ(s.Top[4].score, 0);
    EXPECT_EQ(s.Top[5].level, -7);
    // Hexadecimal may use all 32 bits, so $FFFFFFFF becomes -1, whereas the decimal 2147483648 in
    // the next entry is one too large for an int and falls back to 0.
    EXPECT_EQ(s.Top[6].score, -1);
    EXPECT_EQ(s.Top[7].score, 0);
    EXPECT_EQ(s.Top[8].score, 0);
    EXPECT_EQ(s.Top[14].name, "Zed");
    EXPECT_EQ(s.WindowState, 2);
    // The dollar sign marks hexadecimal: $320 is 3 * 256 + 2 * 16 = 800.
    EXPECT_EQ(s.WindowWidth, 800);
    EXPECT_EQ(s.WindowHeight, 375);
}

TEST_F(Settings, NewFileHoldsEveryKeyInWritingOrder)
{
    TSettings s;
    s.Language = "Deutsch";
    s.WindowWidth = 1024;
    s.WindowState = 1;
    s.Symbols = true;
    s.LastName = "Dee";
    s.Muted = true;
    s.Volume = 35;
    s.Theme = "dark";
    s.PauseWhenInactive = false;
    s.ShowNext = false;
    s.Relaxed = true;
    s.ReduceMotion = true;
    for (int n = 0; n < TopCount; ++n) {
        // Names, levels and scores depend on n, so an entry written to the wrong place does not
        // compare equal. The relaxed table gets other names and scores, which would reveal a
        // mix-up of the two tables.
        s.Top[static_cast<std::size_t>(n)] = rec{std::string(1, 'P').append(std::to_string(n)), n + 1, 1000 - n};
        s.TopRelaxed[static_cast<std::size_t>(n)] =
            rec{std::string(1, 'R').append(std::to_string(n)), 2, 500 - n, 7u + n, n % 2 == 0};
    }
    s.Top[0].number = 4294967295u;
    s.Top[0].hint = true;
    s.Top[1].name = "  Bob  "; // loses its blanks on the way back
    WriteSettings(path, s);

    const auto lines = SplitLines(ReadBytes(path));
    // Five section headers, then 1 key for the language, 15 * 5 for each of the two tables, 5 for
    // the window and 9 options: 1 + 75 + 75 + 5 + 9 = 165.
    ASSERT_EQ(lines.size(), 5u + 165u);
    EXPECT_EQ(lines[0], "[Language]");
    EXPECT_EQ(lines[1], "Name=Deutsch");
    EXPECT_EQ(lines[2], "[Top]");
    // An entry without a game number gets an empty PosNo, because 0 is a valid number and could
    // not stand for "none".
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.begin() + 13),
              (std::vector<std::string>{"Pos1=P0", "PosLv1=1", "PosSc1=1000", "PosNo1=4294967295", "PosHint1=1",
                                        "Pos2=  Bob  ", "PosLv2=2", "PosSc2=999", "PosNo2=", "PosHint2=0"}));
    EXPECT_EQ(lines[77], "PosHint15=0");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 78, lines.begin() + 96),
              (std::vector<std::string>{"[System]", "Window_Width=1024", "Window_Height=375", "Window_Top=100",
                                        "Window_Left=100", "Window_State=1", "[Options]", "Symbols=1", "LastName=Dee",
                                        "Muted=1", "Volume=35", "Theme=dark", "PauseWhenInactive=0", "ShowNext=0",
                                        "Relaxed=1", "ReduceMotion=1", "[TopRelaxed]", "Pos1=R0"}));
    EXPECT_EQ(lines[98], "PosNo1=7");
    EXPECT_EQ(lines.back(), "PosHint15=1");

    TSettings back = ReadSettings(path);
    EXPECT_EQ(back.Top[1].name, "Bob");
    // The name is the one field that does not survive; with it put back, a single comparison
    // covers the rest.
    back.Top[1].name = s.Top[1].name;
    EXPECT_EQ(back, s);
}

// Tables kept by a version without numbered games, or edited by hand: an
// entry without a valid number has none, and the rest of it reads as before.
TEST_F(Settings, GameNumbersOfTheTablesReadOnlyWhenValid)
{
    // The numbers are unsigned 32-bit: 4294967296 is one too large, and -1 is refused here
    // although a saved game reads it as 4294967295.
    WriteBytes(path, "[Top]\nPos1=Ann\nPosSc1=50\nPos2=Bob\nPosNo2=4242\nPosHint2=1\n"
                     "PosNo3=-1\nPosNo4=4294967296\nPosNo5=12x\nPosNo6= 17 \nPosNo7=0\n"
                     "[TopRelaxed]\nPos1=Cid\nPosNo1=9\n[Options]\nShowNext=0\n");
    const TSettings s = ReadSettings(path);
    EXPECT_EQ(s.Top[0], (rec{"Ann", 1, 50}));
    EXPECT_EQ(s.Top[1], (rec{"Bob", 1, 0, 4242u, true}));
    for (std::size_t i : {2u, 3u, 4u})
        EXPECT_EQ(s.Top[i].number, std::nullopt) << "PosNo" << i + 1;
    EXPECT_EQ(s.Top[5].number, 17u) << "blanks around a value are no part of it";
    EXPECT_EQ(s.Top[6].number, 0u);
    EXPECT_EQ(s.TopRelaxed[0], (rec{"Cid", 1, 0, 9u, false}));
    EXPECT_FALSE(s.ShowNext);
    EXPECT_FALSE(s.Relaxed);
    EXPECT_TRUE(TSettings{}.ShowNext) << "the preview is on by default";
}

TEST_F(Settings, WriteKeepsForeignSectionsAndComments)
{
    // The text mixes known and foreign keys, comments, a blank line and CRLF ends, and leaves out
    // several sections, so one write has to rewrite, insert and append.
    const std::string before = "; kept comment\r\n"
                               "[Extra]\r\n"
                               "colour=blue\r\n"
                               "[Top]\r\n"
                               "Pos1=Old\r\n"
                               "# not ours\r\n"
                               "PosSc1=5\r\n"
                               "\r\n"
                               "[System]\r\n"
                               "Window_Width=700\r\n"
                               "Other=x\r\n";
    WriteBytes(path, before);
    TSettings s;
    s.Top[0] = rec{"New", 3, 42};
    WriteSettings(path, s);
    const std::string after = ReadBytes(path);

    // Every line ends as the file's lines did.
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), std::count(after.begin(), after.end(), '\r'));
    // The lines keep their "\r", so the comparisons below also cover the line ends.
    const auto oldLines = SplitLines(before);
    const auto newLines = SplitLines(after);
    // Untouched lines stay, byte for byte, in their order.
    auto at = newLines.begin();
    for (const std::string &line : oldLines) {
        if (line.starts_with("Pos1=") || line.starts_with("PosSc1=") || line.starts_with("Window_Width="))
            continue;
        // The search goes on from the last match, so an old line that moved ahead of an earlier
        // one counts as lost.
        at = std::find(at, newLines.end(), line);
        EXPECT_NE(at, newLines.end()) << "lost: " << line;
    }
    EXPECT_EQ(newLines[4], "Pos1=New\r");    // rewritten where it stood
    EXPECT_EQ(newLines[6], "PosSc1=42\r");
    EXPECT_EQ(newLines[7], "PosLv1=3\r");    // missing keys follow the section's last key
    // Of the table's 75 keys two were there already; the other 73 fill the indexes 7 to 79, which
    // puts the blank line at 80.
    EXPECT_EQ(newLines[7 + 73], "\r");       // ... and come before the blank line
    EXPECT_EQ(newLines[7 + 74], "[System]\r");
    // Missing sections go last, in the order of writing.
    EXPECT_EQ(std::vector<std::string>(newLines.end() - 88, newLines.end() - 74),
              (std::vector<std::string>{"[Language]\r", "Name=English\r", "[Options]\r", "Symbols=0\r", "LastName=\r",
                                        "Muted=0\r", "Volume=100\r", "Theme=classic\r", "PauseWhenInactive=1\r",
                                        "ShowNext=1\r", "Relaxed=0\r", "ReduceMotion=0\r", "[TopRelaxed]\r", "Pos1=\r"}));
    EXPECT_EQ(ReadSettings(path), s);
}

// Two copies of the game share settings.ini: each writes its table at close.
TEST_F(Settings, ClosingKeepsTheBestOfBothCopiesTables)
{
    TSettings started; // what both copies read at start
    started.Top[0] = rec{"Ann", 5, 500};
    started.Top[1] = rec{"Bob", 2, 200};
    WriteSettings(path, started);

    TSettings a = started; // closes first, after a high score
    InsertResult(a.Top, rec{"Cid", 40, 999999});
    a.Language = "German";
    // Taken from the state at the start, so this copy knows nothing of the result the first one
    // adds.
    TSettings b = started; // closes later, with a result of its own
    InsertResult(b.Top, rec{"Dee", 3, 300});
    b.Language = "French";
    b.WindowWidth = 800;
    // The relaxed games' table is merged the same way, apart from the other.
    InsertResult(a.TopRelaxed, rec{"Eve", 2, 70, 11u, true});
    InsertResult(b.TopRelaxed, rec{"Fay", 1, 90, 12u, false});
    SaveSettings(path, a);
    SaveSettings(path, b);

    const TSettings kept = ReadSettings(path);
    TTopList want;
    // Ordered by score. Ann and Bob are in both copies' tables and must still appear once, not
    // twice.
    want[0] = rec{"Cid", 40, 999999};
    want[1] = rec{"Ann", 5, 500};
    want[2] = rec{"Dee", 3, 300};
    want[3] = rec{"Bob", 2, 200};
    EXPECT_EQ(kept.Top, want);
    TTopList relaxed;
    relaxed[0] = rec{"Fay", 1, 90, 12u, false};
    relaxed[1] = rec{"Eve", 2, 70, 11u, true};
    EXPECT_EQ(kept.TopRelaxed, relaxed);
    // Everything else follows the last copy closed.
    TSettings last = b;
    // With the merged tables put in, all other fields must equal those of b: the language is
    // French, not the German that a wrote before it.
    last.Top = want;
    last.TopRelaxed = relaxed;
    EXPECT_EQ(kept, last);
}

// How /proc/locks names a file: "MAJOR:MINOR:INODE "; the inode is enough here.
std::string LockedFile(const std::string &path)
{
    // The colon and the blank around the inode keep a short number from matching inside a longer
    // one. A file that cannot be looked up yields "none".
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? ":" + std::to_string(st.st_ino) + " " : "none";
}

// Whether some thread of this process waits for the lock of that file.
bool SomeoneWaitsFor(const std::string &lockedFile)
{
    std::ifstream locks("/proc/locks");
    // The kernel lists a request that is still blocked on a line of its own marked "->"; lines
    // without it are locks already held.
    for (std::string line; std::getline(locks, line);)
        if (line.find("->") != std::string::npos && line.find(lockedFile) != std::string::npos)
            return true;
    return false;
}

TEST_F(Settings, ACopyClosingWhileAnotherWritesWaitsAndKeepsBothTables)
{
    TSettings a;
    a.Top[0] = rec{"Ann", 9, 999999};
    TSettings b;
    b.Top[0] = rec{"Bob", 1, 10};
    // The file has to exist before its inode can be asked for below. The name is taken before copy
    // A replaces the file, because the new file may have another inode.
    WriteSettings(path, TSettings{});
    const std::string file = LockedFile(path);

    // Held in an optional so that it can be released in the middle of the test, before the join.
    std::optional<TProfileLock> writing(path); // copy A, in the middle of its close
    std::thread closing([&] { SaveSettings(path, b); });
    // A bound on the wait: if the other thread does not lock at all, the test fails after 30
    // seconds instead of looping forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!SomeoneWaitsFor(file) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // The loop may also have ended by the deadline, so the question is asked once more, while the
    // lock is still held.
    const bool waited = SomeoneWaitsFor(file);
    WriteSettings(path, a); // A replaces the file, then lets go
    // The lock must go before the join, or the two threads would wait for each other forever.
    writing.reset();
    closing.join();
    // Asserted after the join on purpose: a failed assertion leaves the function, and destroying a
    // thread that was not joined ends the whole program.
    ASSERT_TRUE(waited) << "copy B did not wait for copy A's lock";
    EXPECT_EQ(ReadSettings(path).Top[0], a.Top[0]);
    // Bob in second place shows that the waiting copy read the table after it got the lock; read
    // earlier, it would have missed Ann.
    EXPECT_EQ(ReadSettings(path).Top[1], b.Top[0]);
}

} // namespace
