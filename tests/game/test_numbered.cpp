// SPDX-License-Identifier: GPL-3.0-or-later
// Numbered games, the preview of the next drop and relaxed mode, on the
// simulated clock.
#include "game/unAlgo.h"
#include "game/unSimHost.h"
#include "tests/support/boards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace game;

namespace {

struct TopCube {
    int x, z;
    TColor colour;
    friend bool operator==(const TopCube &, const TopCube &) = default;
};

std::ostream &operator<<(std::ostream &os, const TopCube &c)
{
    return os << "{" << c.x << ", " << c.z << ", 0x" << std::hex << c.colour << std::dec << "}";
}

std::vector<TopCube> TopLayer(const TBoard &b)
{
    std::vector<TopCube> cubes;
    for (int x = 1; x <= BoardSize; ++x)
        for (int z = 1; z <= BoardSize; ++z)
            if (b(x, BoardSize, z).Occupied)
                cubes.push_back({x, z, b(x, BoardSize, z).Color});
    return cubes;
}

// A game on its own simulated host.
struct Player {
    TSimHost host;
    TGame game{host};
    Player() { host.Recording = false; }
    void Settle()
    {
        host.RunWhile([&] { return host.ScrollTimer().Enabled(); });
    }
    void NextToEnd()
    {
        game.Next();
        host.RunWhile([&] { return game.NextRunning(); });
    }
};

} // namespace

TEST(NumberedGame, TheNumberFixesTheFirstDropAndThePreview)
{
    Player p;
    p.game.New(12345);
    EXPECT_EQ(p.game.Number(), 12345u);
    // Right after New the first drop still stands in the top layer.
    EXPECT_EQ(TopLayer(p.game.Board),
              (std::vector<TopCube>{
                  {1, 1, clBlue}, {3, 1, clBlue}, {3, 6, clTeal}, {4, 4, clGray}, {6, 1, clAqua}, {6, 6, clNavy}}));
    EXPECT_EQ(p.game.NextColors, (std::array<TColor, 6>{clFuchsia, clYellow, clLime, clYellow, clTeal, clTeal}));
}

TEST(NumberedGame, SameNumberAndMovesGiveTheSameGameWhateverCameBefore)
{
    Player a, b, other;
    b.game.Seed(99);
    b.game.New();
    b.NextToEnd(); // b's generator has moved on; the number starts afresh
    a.game.New(777);
    b.game.New(777);
    other.game.New(778);
    EXPECT_NE(TopLayer(other.game.Board), TopLayer(a.game.Board));
    for (int turn = 0; turn < 40; ++turn) {
        SCOPED_TRACE(turn);
        a.NextToEnd();
        b.NextToEnd();
        ASSERT_EQ(a.game.Board, b.game.Board);
        ASSERT_EQ(a.game.NextColors, b.game.NextColors);
        ASSERT_EQ(a.game.Score, b.game.Score);
    }
}

TEST(NumberedGame, RestartBeginsTheSameGameAgain)
{
    Player p;
    p.game.New(4294967295u);
    const TBoard first = p.game.Board;
    const auto preview = p.game.NextColors;
    for (int turn = 0; turn < 5; ++turn)
        p.NextToEnd();
    ASSERT_NE(p.game.Board, first);
    p.game.Restart();
    EXPECT_EQ(p.game.Number(), 4294967295u);
    EXPECT_EQ(p.game.Board, first);
    EXPECT_EQ(p.game.NextColors, preview);
    EXPECT_EQ(p.game.Turns, 0);
    EXPECT_EQ(p.game.Score, 0);
}

TEST(NumberedGame, NewPicksNumbersThatSeedMakesRepeatable)
{
    Player a, b;
    a.game.Seed(5);
    b.game.Seed(5);
    std::vector<std::uint32_t> numbersA, numbersB;
    for (int i = 0; i < 3; ++i) {
        a.game.New();
        numbersA.push_back(a.game.Number());
        a.NextToEnd(); // playing does not change the numbers that follow
        b.game.New();
        numbersB.push_back(b.game.Number());
    }
    EXPECT_EQ(numbersA, numbersB);
    EXPECT_NE(numbersA[0], numbersA[1]);
    EXPECT_NE(numbersA[1], numbersA[2]);
}

// The preview (colours and count) against what the next drop brings, on a
// board without lines whose top layer has the given number of free cells.
class Preview : public ::testing::TestWithParam<int> {};

TEST_P(Preview, NextDropBringsThePreviewedColoursAndCount)
{
    const int freeTop = GetParam();
    Player p;
    p.host.Recording = true;
    p.game.New(31);
    p.Settle();
    trqtest::FillWithoutLines(p.game.Board);
    for (int i = 0; i < freeTop; ++i)
        p.game.Board((i % BoardSize) + 1, BoardSize, (i / BoardSize) + 1).Occupied = false;
    const auto preview = p.game.NextColors;
    const int count = p.game.NextDropCount();
    EXPECT_EQ(count, std::min(freeTop, 6));
    const std::vector<TopCube> before = TopLayer(p.game.Board);
    p.host.Records.clear();

    p.game.Next(); // no line: the drop comes at once, before the first fall

    std::vector<TColor> dropped;
    for (const TopCube &c : TopLayer(p.game.Board))
        if (std::find(before.begin(), before.end(), c) == before.end())
            dropped.push_back(c.colour);
    std::vector<TColor> previewed(preview.begin(), preview.begin() + count);
    std::sort(dropped.begin(), dropped.end());
    std::sort(previewed.begin(), previewed.end());
    EXPECT_EQ(dropped, previewed);
    EXPECT_EQ(p.host.TimesOf(THostEvent::ShowNextDrop).size(), 1u) << "the following drop is drawn ahead at once";
}

INSTANTIATE_TEST_SUITE_P(FreeTopCells, Preview, ::testing::Values(36, 7, 6, 3, 1));

TEST(PreviewCount, IsZeroWhenTheTopLayerIsFullAndTheDropEndsTheGame)
{
    Player p;
    p.game.New(31);
    p.Settle();
    trqtest::FillWithoutLines(p.game.Board);
    EXPECT_EQ(p.game.NextDropCount(), 0);
    p.NextToEnd();
    EXPECT_EQ(p.host.FinishedGames, 1);
}

TEST(PreviewCount, TurnThatScoresKeepsThePreviewForTheNextDrop)
{
    Player p;
    p.host.Recording = true;
    p.game.New(31);
    p.Settle();
    p.game.ResetCells();
    for (int x = 1; x <= 3; ++x) {
        p.game.Board(x, 1, 1).Occupied = true;
        p.game.Board(x, 1, 1).Color = clRed;
    }
    const auto preview = p.game.NextColors;
    p.host.Records.clear();
    p.NextToEnd();
    EXPECT_EQ(p.game.Board.OccupiedCount(), 0) << "the line went and nothing dropped";
    EXPECT_EQ(p.game.NextColors, preview);
    EXPECT_TRUE(p.host.TimesOf(THostEvent::ShowNextDrop).empty());
}

// Relaxed mode: the turn clock never ends a turn, at the first period and at
// a short one; Next still does.
TEST(RelaxedMode, TurnClockNeverEndsATurn)
{
    Player p;
    p.host.Recording = true;
    p.game.RelaxedNext = true;
    p.game.New(8);
    ASSERT_TRUE(p.game.Relaxed);
    // New itself hides the arrow (a clean turn); a turn ended by the clock would again.
    const auto arrowHiddenByNew = p.host.TimesOf(THostEvent::HideTargetArrow).size();
    p.host.Clock.RunUntil(3'600'000);
    EXPECT_EQ(p.game.Turns, 0);
    EXPECT_EQ(p.game.Progress(), 100);
    EXPECT_EQ(p.host.TimesOf(THostEvent::HideTargetArrow).size(), arrowHiddenByNew);

    p.game.Turns = 29 * TurnsPerLevel;
    p.NextToEnd();
    EXPECT_EQ(p.game.Turns, 29 * TurnsPerLevel + 1);
    EXPECT_EQ(p.host.GameTimer().Interval(), TurnPeriod(30));
    p.host.Clock.RunUntil(p.host.Clock.Now() + 3'600'000);
    EXPECT_EQ(p.game.Turns, 29 * TurnsPerLevel + 1);
    EXPECT_EQ(p.game.Progress(), 100);
}

TEST(RelaxedMode, IsChosenForTheNextGameAndTakenAtNew)
{
    struct Case {
        bool relaxedAtNew;
        bool choiceDuringGame;
        bool turnEndsByClock;
    };
    const Case cases[] = {{false, true, true}, {true, false, false}, {false, false, true}, {true, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.relaxedAtNew << c.choiceDuringGame);
        Player p;
        p.game.RelaxedNext = c.relaxedAtNew;
        p.game.New(8);
        p.game.RelaxedNext = c.choiceDuringGame;
        p.host.Clock.RunUntil(100'000);
        p.host.RunWhile([&] { return p.game.NextRunning(); });
        EXPECT_EQ(p.game.Turns, c.turnEndsByClock ? 1 : 0);
        // Restart is a New: it takes the choice made meanwhile.
        p.game.Restart();
        EXPECT_EQ(p.game.Relaxed, c.choiceDuringGame);
    }
}
