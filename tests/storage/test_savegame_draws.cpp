// SPDX-License-Identifier: GPL-3.0-or-later
// The saved game's section Game: the number and draws that let an opened game
// go on exactly as it would have, the preview, the hint flag, relaxed mode.
#include "game/unSimHost.h"
#include "storage/unSaveGame.h"
#include "tests/storage/storage_test_util.h"

#include <gtest/gtest.h>

#include <optional>

using namespace game;
using namespace storage;

namespace {

class SavedGameDraws : public ::testing::Test {
protected:
    static void PlayTurn(TSimHost &host, TGame &game)
    {
        game.Next();
        host.RunWhile([&] { return game.NextRunning(); });
    }
    TTempDir dir;
    std::string path = dir.File("game.sav");
    TSimHost host;
    TGame game{host};
};

TEST_F(SavedGameDraws, OpenedGameGoesOnWithTheSameDrawsPreviewAndFlags)
{
    game.RelaxedNext = true;
    game.New(4000000000u);
    for (int turn = 0; turn < 7; ++turn)
        PlayTurn(host, game);
    game.HintUsed = true;
    ASSERT_EQ(SaveGameFile(game, path), TSaveResult::Saved);

    TSimHost otherHost;
    TGame loaded(otherHost);
    LoadGameFile(loaded, path);
    EXPECT_EQ(loaded.Number(), 4000000000u);
    EXPECT_EQ(loaded.DrawState(), game.DrawState());
    EXPECT_EQ(loaded.NextColors, game.NextColors);
    EXPECT_TRUE(loaded.HintUsed);
    EXPECT_TRUE(loaded.Relaxed);
    EXPECT_FALSE(loaded.RelaxedNext) << "the choice for the next game is no part of a saved game";
    for (int turn = 0; turn < 20; ++turn) {
        SCOPED_TRACE(turn);
        PlayTurn(host, game);
        PlayTurn(otherHost, loaded);
        ASSERT_EQ(loaded.Board, game.Board);
        ASSERT_EQ(loaded.NextColors, game.NextColors);
    }
}

TEST_F(SavedGameDraws, WrittenAfterTheCellsInTheirOwnSection)
{
    game.Seed(77);
    game.NextColors = {clRed, clBlue, 0xFFFFFFFFu, clBlack, clNavy, clLime};
    ASSERT_EQ(SaveGameFile(game, path), TSaveResult::Saved);
    const auto lines = SplitLines(ReadBytes(path));
    ASSERT_EQ(lines.size(), 5u + 2u * CellCount + 12u);
    EXPECT_EQ(lines[4 + 2 * CellCount], "Cell666V=0");
    EXPECT_EQ(lines[6 + 2 * CellCount].find_first_not_of("0123456789abcdef", 6), std::string::npos);
    EXPECT_EQ(lines[6 + 2 * CellCount].substr(0, 6), "Board=");
    EXPECT_EQ(lines[6 + 2 * CellCount].size(), 6u + 16u);
    char state[17];
    std::snprintf(state, sizeof state, "%016llx", static_cast<unsigned long long>(GameStartState(77)));
    EXPECT_EQ(
        std::vector<std::string>(lines.end() - 10, lines.end()),
        (std::vector<std::string>{"Number=77", std::string("DrawState=") + state, "Next1=255", "Next2=16711680",
                                  "Next3=-1", "Next4=0", "Next5=8388608", "Next6=65280", "HintUsed=0", "Relaxed=0"}));
    EXPECT_EQ(lines[5 + 2 * CellCount], "[Game]");
}

// Each key of the section on its own: a missing or unreadable number is a
// fresh one (the one New() would pick), a missing state the start of that
// number's draws, a preview missing any colour a fresh draw from the state.
TEST_F(SavedGameDraws, MissingOrInvalidKeysFallBackOneByOne)
{
    const std::string all6 = "Next1=255\nNext2=65280\nNext3=-1\nNext4=0\nNext5=$FF0000\nNext6=1\n";
    const std::array<TColor, 6> stored = {clRed, clLime, 0xFFFFFFFFu, clBlack, clBlue, 1};
    struct Case {
        const char *game;
        std::optional<std::uint32_t> number; // none: a fresh one
        std::optional<std::uint64_t> state;  // none: the start of the number's draws
    };
    const Case cases[] = {
        {"", std::nullopt, std::nullopt},
        {"Number=4294967295\n", 4294967295u, std::nullopt},
        {"Number=-1\n", 4294967295u, std::nullopt},
        {"Number=$10\n", 16u, std::nullopt},
        {"Number=4294967296\n", std::nullopt, std::nullopt},
        {"Number=12x\nDrawState=ff\n", std::nullopt, 0xffu},
        {"Number=12\nDrawState=fffffffffffffffff\n", 12u, std::nullopt},
        {"Number=12\nDrawState=-1\n", 12u, std::nullopt},
        {"Number=12\nDrawState=0123456789ABCDEF\n", 12u, 0x0123456789abcdefu},
    };
    // The counters, the cells and the Board key of a real save.
    game.Turns = 3;
    ASSERT_EQ(SaveGameFile(game, path), TSaveResult::Saved);
    std::string head = ReadBytes(path);
    head.erase(head.find("Number="));
    for (const bool withPreview : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.game << (withPreview ? "with preview" : ""));
            WriteBytes(path, head + c.game + (withPreview ? all6 : "Next1=255\n") + "HintUsed=x\nRelaxed=\n");
            TSimHost h, twinHost;
            TGame g(h), twin(twinHost);
            g.Seed(3);
            twin.Seed(3);
            g.HintUsed = g.Relaxed = true;
            LoadGameFile(g, path);
            const std::uint32_t number = c.number ? *c.number : twin.PickNumber();
            twin.RestoreDraws(number, c.state ? *c.state : GameStartState(number), std::nullopt);
            EXPECT_EQ(g.Number(), number);
            if (withPreview) {
                EXPECT_EQ(g.NextColors, stored);
                EXPECT_EQ(g.DrawState(), c.state ? *c.state : GameStartState(number));
            } else {
                EXPECT_EQ(g.NextColors, twin.NextColors);
                EXPECT_EQ(g.DrawState(), twin.DrawState());
            }
            EXPECT_FALSE(g.HintUsed);
            EXPECT_FALSE(g.Relaxed);
        }
}

// An older copy of the game saves another game over a file and leaves the
// section Game as it was: it must not come back with the other game (nor
// must it after the cells were edited by hand).
TEST_F(SavedGameDraws, SectionOfOtherCountersOrCellsCountsAsMissing)
{
    struct Case {
        const char *change;
        const char *section, *key, *value;
    };
    const Case cases[] = {
        {"nothing", "Total", "Level", "99"}, // not part of the game
        {"the turns", "Total", "Turns", "41"},
        {"the score", "Total", "Score", "1"},
        {"a cell's colour", "Cells", "Cell345", "255"},
        {"a cell's flag", "Cells", "Cell666V", "1"},
        {"the Board key", "Game", "Board", "0123456789abcdef"},
    };
    game.RelaxedNext = true;
    game.New(123456);
    PlayTurn(host, game);
    game.HintUsed = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_EQ(SaveGameFile(game, path), TSaveResult::Saved);
        TProfileFile file(path, MaxSavedGameSize);
        file.WriteString(c.section, c.key, c.value);
        file.Commit();
        TSimHost h, twinHost;
        TGame g(h), twin(twinHost);
        g.Seed(9);
        twin.Seed(9);
        LoadGameFile(g, path);
        const bool kept = std::string(c.change) == "nothing";
        EXPECT_EQ(g.Number(), kept ? 123456u : twin.PickNumber());
        EXPECT_EQ(g.HintUsed, kept);
        EXPECT_EQ(g.Relaxed, kept);
        EXPECT_EQ(g.NextColors == game.NextColors, kept);
    }
}

} // namespace
