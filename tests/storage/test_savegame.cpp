// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/unSimHost.h"
#include "storage/unSaveGame.h"
#include "tests/storage/ordinary_user.h"
#include "tests/storage/storage_test_util.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace game;
using namespace storage;

namespace {

// Checks how a game goes to a file and comes back: which values survive, how the text on disk is
// laid out and which files are refused. The tests either save a game and look at the bytes, or
// write bytes by hand and load them, then compare the board, the counters and the game timer.
// Loading goes into the fixture's own game or into one on a second host. The fixture makes a fresh
// folder, host and game for each test, so nothing carries over between them.
class SavedGame : public ::testing::Test {
protected:
    TTempDir dir;
    // Members are initialised in the order they are declared, so dir has to stay above path.
    std::string path = dir.File("game.sav");
    TSimHost host;
    // The game is built on the host, so the host has to be declared first; it then also outlives
    // the game.
    TGame game{host};
};

TEST_F(SavedGame, RoundTripsCountersAndEveryCell)
{
    // Every cell distinct, including colours outside the palette and empty cells with a colour.
    for (int i = 0; i < CellCount; ++i) {
        TCell &cell = game.Board.Cells[static_cast<std::size_t>(i)];
        // Cells 0, 3, 6 and so on take a palette colour; the others get a value that fills the top
        // byte too, such as 0x01000001 for cell 1 and 0xC80000C8 for cell 200.
        cell.Color = i % 3 == 0 ? Palette[static_cast<std::size_t>(i % 13)] : static_cast<TColor>(0x01000000u * (i % 256) + i);
        // Two cells in five are occupied. Because 3 and 5 share no factor, both kinds of colour
        // meet both states of the flag.
        cell.Occupied = i % 5 < 2;
    }
    // This and the next colour have the top bit set: read as signed 32-bit numbers they are -1 and
    // -2147483648, the values a signed round trip is most likely to spoil.
    game.Board.Cells[0].Color = 0xFFFFFFFFu;
    game.Board.Cells[1].Color = 0x80000000u;
    game.Turns = 95;
    // The smallest int, written as a difference because 2147483648 on its own does not fit an int.
    game.Score = -2147483647 - 1;
    ASSERT_EQ(SaveGameFile(game, path), TSaveResult::Saved);

    TSimHost otherHost;
    TGame loaded(otherHost);
    LoadGameFile(loaded, path);
    for (int i = 0; i < CellCount; ++i) {
        SCOPED_TRACE(i);
        const TCell &want = game.Board.Cells[static_cast<std::size_t>(i)];
        const TCell &got = loaded.Board.Cells[static_cast<std::size_t>(i)];
        EXPECT_EQ(got.Color, want.Color);
        EXPECT_EQ(got.Occupied, want.Occupied);
    }
    EXPECT_EQ(loaded.Turns, 95);
    EXPECT_EQ(loaded.Score, game.Score);
    // The level is derived from the turns: 95 / 30 is 3, plus 1 gives 4.
    EXPECT_EQ(loaded.Level, 4);
    EXPECT_EQ(otherHost.GameTimer().Interval(), TurnPeriod(4));
    EXPECT_TRUE(otherHost.GameTimer().Enabled());
    EXPECT_TRUE(otherHost.NextEnabled);
    EXPECT_EQ(loaded.Progress(), 100);
}

TEST_F(SavedGame, CrOnlyLineEndsLoad)
{
    WriteBytes(path, "[Total]\rTurns=45\rScore=77\r[Cells]\rCell111=255\rCell111V=1\r");
    LoadGameFile(game, path);
    EXPECT_EQ(game.Turns, 45);
    EXPECT_EQ(game.Score, 77);
    EXPECT_EQ(game.Board(1, 1, 1).Color, TColor(255));
    EXPECT_TRUE(game.Board(1, 1, 1).Occupied);
}

TEST_F(SavedGame, FileFarBeyondWhatTheCellsNeedIsRefused)
{
    game.Turns = 5;
    // The counters come first and the filler is a comment, so the text is well formed and only its
    // size, 18 bytes over the limit, speaks against it.
    const std::string big = "[Total]\nTurns=77\n;" + std::string(MaxSavedGameSize, 'x');
    WriteBytes(path, big);
    try {
        LoadGameFile(game, path);
        ADD_FAILURE() << "loaded";
    } catch (const TProfileReadError &e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + path + " (larger than 1 MiB)");
    }
    // Still 5 and not 77: the refusal comes before any value reaches the game.
    EXPECT_EQ(game.Turns, 5);
    // Saving keeps the foreign lines of an existing file, so a file that cannot be read must not
    // be written over either.
    EXPECT_THROW(SaveGameFile(game, path), TProfileWriteError);
    EXPECT_EQ(ReadBytes(path), big);

    // What the game writes itself lies far inside the limit.
    const std::string own = dir.File("own.sav");
    ASSERT_EQ(SaveGameFile(game, own), TSaveResult::Saved);
    EXPECT_LT(std::filesystem::file_size(own) * 10, MaxSavedGameSize);
}

TEST_F(SavedGame, FileThatCannotBeReadIsRefusedAndTheGameGoesOn)
{
    // Not "missing": loading an empty board in its place would throw the
    // game away for nothing the player could see. A pipe must not block.
    namespace fs = std::filesystem;
    enum class TKind { Pipe, Device, Folder, NoPermission };
    struct TCase {
        const char *what;
        TKind kind;
    };
    const TCase cases[] = {
        {"a pipe", TKind::Pipe},
        {"a device", TKind::Device},
        {"a folder", TKind::Folder},
        {"a file its reader may not read", TKind::NoPermission},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The number of the kind goes into the name, bad0.sav to bad3.sav, so the cases do not
        // meet each other's files.
        const std::string file = dir.File(std::string("bad") + std::to_string(static_cast<int>(c.kind)) + ".sav");
        std::string opened = file;
        switch (c.kind) {
        case TKind::Pipe:
            ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0);
            break;
        case TKind::Device:
            // Reading this device yields zeros without end, so a loader that read up to the end of
            // the file would not come back.
            opened = "/dev/zero";
            break;
        case TKind::Folder:
            fs::create_directory(file);
            break;
        case TKind::NoPermission:
            // Valid text with other turns, so that a load which got through would show as result
            // 1.
            WriteBytes(file, "[Total]\nTurns=77\n");
            ASSERT_EQ(::chmod(file.c_str(), 0), 0);
            break;
        }
        // Refused: 1 when it loaded, 2 when the message is another, 3 when the game changed.
        const auto load = [&] {
            // The outcome is returned as a number because the same lambda also runs through
            // RunAsOrdinaryUser, which hands the result back to be checked here.
            TSimHost h;
            TGame g(h);
            g.Turns = 5;
            g.Board(1, 1, 1).Occupied = true;
            try {
                LoadGameFile(g, opened);
                return 1;
            } catch (const TProfileReadError &e) {
                const std::string text = e.what();
                if (!text.starts_with("Cannot open file " + opened + " (") || !text.ends_with(")"))
                    return 2;
            }
            return g.Turns == 5 && g.Board(1, 1, 1).Occupied ? 0 : 3;
        };
        if (c.kind == TKind::NoPermission) {
            // Permissions stop root from nothing.
            fs::permissions(dir.Path(), fs::perms::all);
            // The folder was opened to everyone just before, so what stops the reader is the
            // file's own mode. Without a result there is nothing to judge and the case is passed
            // over.
            const auto result = RunAsOrdinaryUser(dir.Path().c_str(), load);
            if (!result)
                continue;
            EXPECT_EQ(*result, 0);
        } else {
            EXPECT_EQ(load(), 0);
        }
    }
}

TEST_F(SavedGame, MissingFileLoadsEmptyBoardAt1000Turns)
{
    // An occupied cell beforehand shows that loading clears the old board instead of leaving it in
    // place.
    game.Board(2, 1, 3).Occupied = true;
    LoadGameFile(game, dir.File("no such.sav"));
    EXPECT_EQ(game.Turns, 1000);
    EXPECT_EQ(game.Score, 0);
    EXPECT_EQ(game.Level, 34);
    EXPECT_EQ(host.GameTimer().Interval(), 278);
    EXPECT_TRUE(host.GameTimer().Enabled());
    EXPECT_EQ(game.Board.OccupiedCount(), 0);
    for (const TCell &cell : game.Board.Cells)
        EXPECT_EQ(cell.Color, 0u);
}

TEST_F(SavedGame, LevelAndPeriodFollowTurnsNotTheStoredLevel)
{
    struct TCase {
        const char *turns;
        int wantTurns, level, period;
    };
    // The level is turns / 30, cut towards zero, plus 1: -29 gives 0 + 1 = 1, while -90 gives -3 +
    // 1 = -2. The period is 10000 less a tenth per level, so 9000 at level 1 and 8100 at level 2,
    // and stays 10000 from level 0 down. Turns that are no number count as 1000.
    const TCase cases[] = {
        {"29", 29, 1, 9000},
        {"30", 30, 2, 8100},
        {"0x1E", 30, 2, 8100},
        {"-29", -29, 1, 9000},
        {"-30", -30, 0, 10000},
        {"-90", -90, -2, 10000},
        {"abc", 1000, 34, 278},
        {"", 1000, 34, 278},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.turns);
        // Level=17 must have no effect and the unreadable score must become 0. The flag stands
        // before the colour to show that the order of the keys does not matter; the digits of
        // Cell162 are X, Y and Z.
        WriteBytes(path, std::string("[Total]\nLevel=17\nTurns=") + c.turns + "\nScore=12x\n[Cells]\nCell162V=1\nCell162=255\n");
        TSimHost h;
        TGame g(h);
        LoadGameFile(g, path);
        EXPECT_EQ(g.Turns, c.wantTurns);
        EXPECT_EQ(g.Level, c.level);
        EXPECT_EQ(h.GameTimer().Interval(), c.period);
        EXPECT_EQ(g.Score, 0);
        EXPECT_TRUE(g.Board(1, 6, 2).Occupied);
        EXPECT_EQ(g.Board(1, 6, 2).Color, clRed);
        EXPECT_EQ(g.Board.OccupiedCount(), 1);
    }
}

TEST_F(SavedGame, RefusedWhileAMoveIsPending)
{
    WriteBytes(path, "[Total]\nTurns=3\n");
    game.MoveDone = true;
    EXPECT_EQ(SaveGameFile(game, path), TSaveResult::MoveDone);
    EXPECT_EQ(ReadBytes(path), "[Total]\nTurns=3\n");
    EXPECT_EQ(SaveGameFile(game, dir.File("new.sav")), TSaveResult::MoveDone);
    // A refused save must not leave an empty or partial new file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.sav")));
    game.MoveDone = false;
    EXPECT_EQ(SaveGameFile(game, path), TSaveResult::Saved);
}

TEST_F(SavedGame, BeforeAnyGameWritesLevel0AndEmptyCellsInBoardOrder)
{
    ASSERT_EQ(SaveGameFile(game, path), TSaveResult::Saved);
    const auto lines = SplitLines(ReadBytes(path));
    // Five lines are [Total] with its three keys and [Cells]; each cell takes two lines, colour
    // and flag; the last twelve are [Game] and its eleven keys.
    ASSERT_EQ(lines.size(), 5u + 2u * CellCount + 12u); // and the section Game
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8),
              (std::vector<std::string>{"[Total]", "Level=0", "Turns=0", "Score=0", "[Cells]", "Cell111=8421376",
                                        "Cell111V=0", "Cell112=8421376"}));
    // X outermost, Z fastest: X1 Y6 Z2 is cell 31 (from 0).
    EXPECT_EQ(lines[5 + 2 * 31 + 1], "Cell162V=0");
    EXPECT_EQ(lines[4 + 2 * CellCount], "Cell666V=0");
    for (std::size_t i = 5; i < 5 + 2 * CellCount; i += 2) {
        // "Cell111" has 7 characters and "Cell111V" has 8, so what remains is the value with its
        // equals sign.
        EXPECT_EQ(lines[i].substr(7), "=8421376");
        EXPECT_EQ(lines[i + 1].substr(8), "=0");
    }
}

TEST_F(SavedGame, OverAnOldFileReplacesItsKeysAndKeepsTheRest)
{
    // The sections stand in the reverse of the order a new file gets, and one holds a key the game
    // does not know.
    WriteBytes(path, "; my best game\n[Cells]\nCell666V=1\nnote=keep me\n[Total]\nTurns=999\n");
    game.Turns = 12;
    ASSERT_EQ(SaveGameFile(game, path), TSaveResult::Saved);
    const auto lines = SplitLines(ReadBytes(path));
    EXPECT_EQ(lines[0], "; my best game");
    EXPECT_EQ(lines[1], "[Cells]");
    EXPECT_EQ(lines[2], "Cell666V=0");
    EXPECT_EQ(lines[3], "note=keep me");
    // Four old lines and 431 new ones put this header at index 435: missing keys go to the end of
    // their own section, not to the end of the file.
    EXPECT_EQ(lines[4 + 2 * CellCount - 1], "[Total]"); // the other 431 cell keys came in between
    EXPECT_EQ(lines[4 + 2 * CellCount], "Turns=12");
    // The 3 stands for Turns, rewritten in its place, and for Level and Score, which the old file
    // lacked.
    EXPECT_EQ(lines.size(), 4u + 2 * CellCount + 3 + 12); // the section Game at the end
}

} // namespace
