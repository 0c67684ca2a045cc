// SPDX-License-Identifier: GPL-3.0-or-later
// The hint: its counts against real moves and the whole-board line finder, its
// choice between moves, and the hinted move played in a real turn.
#include "game/unHint.h"
#include "game/unMove.h"
#include "game/unSimHost.h"
#include "tests/support/boards.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace game;

namespace game {
// Found by argument lookup, for the messages of failed checks.
std::ostream &operator<<(std::ostream &os, const TCellRef &c)
{
    return os << "[" << c.X << "," << c.Y << "," << c.Z << "]";
}
void PrintTo(const TCellRef &c, std::ostream *os) { *os << c; }
} // namespace game

namespace {

struct NullView : TMoveView {
    void SetCubeVisible(const TCellRef &, bool) override {}
    void ArrowChanged() override {}
    void ShowMessage(int) override {}
};

void Put(TBoard &b, int x, int y, int z, TColor c)
{
    b(x, y, z).Occupied = true;
    b(x, y, z).Color = c;
}

// A game with the pointer rules of a move, on the simulated clock.
struct Table {
    TSimHost host;
    TGame game{host};
    NullView view;
    TSimTimer flash{host.Clock, "FlashTimer", FlashPeriod};
    TMoves moves{game, view, flash};
    Table() { host.Recording = false; }

    // The player's move as the mouse makes it: pick the cube up, steer the
    // target onto the column (a step, so that the arrow shows whether the
    // column is full), drop. Whether the move was made.
    bool Play(const TCellRef &from, int columnX, int columnZ)
    {
        moves.Press(from);
        const int targetZ = BoardSize + 1 - columnZ;
        moves.TargetX = columnX == BoardSize ? columnX - 1 : columnX + 1;
        moves.TargetZ = targetZ;
        moves.StepTarget(columnX == BoardSize ? 1 : -1, 0, TSide::Front);
        moves.Press(std::nullopt);
        return game.MoveDone;
    }
};

// Random boards with something to find: few colours, columns of any height,
// now and then a cube standing over a gap, and sometimes lines already there.
TBoard RandomBoard(std::mt19937 &rng)
{
    TBoard b;
    const int colours = 2 + static_cast<int>(rng() % 3);
    for (int x = 1; x <= BoardSize; ++x)
        for (int z = 1; z <= BoardSize; ++z) {
            const int height = static_cast<int>(rng() % 7);
            for (int y = 1; y <= height; ++y)
                Put(b, x, y, z, Palette[rng() % colours]);
            if (height > 1 && rng() % 8 == 0)
                b(x, 1 + static_cast<int>(rng() % (height - 1)), z).Occupied = false;
        }
    return b;
}

} // namespace

// Every pair of source and target column through the real move code, and the
// count from the whole-board line finder on the board it leaves: the hint must
// know the same moves, in its stated order, with the same counts.
TEST(Hint, CountsAgreeWithRealMovesAndTheWholeBoardLineFinder)
{
    std::mt19937 rng(2024);
    Table t;
    int withRemovals = 0;
    for (int round = 0; round < 120; ++round) {
        SCOPED_TRACE(testing::Message() << "board " << round);
        const TBoard board = RandomBoard(rng);
        std::vector<TMoveValue> slow;
        for (int sx = 1; sx <= BoardSize; ++sx)
            for (int sz = 1; sz <= BoardSize; ++sz)
                for (int tx = 1; tx <= BoardSize; ++tx)
                    for (int tz = 1; tz <= BoardSize; ++tz) {
                        t.game.Board = board;
                        t.game.MoveDone = false;
                        const int h = ColumnHeight(board, sx, sz);
                        if (h == 0 || !t.Play({sx, h, sz}, tx, tz))
                            continue;
                        TMoveValue m{{sx, h, sz}, {}, 0};
                        for (int y = 1; y <= BoardSize; ++y)
                            if (t.game.Board(tx, y, tz).Occupied && !board(tx, y, tz).Occupied)
                                m.to = {tx, y, tz};
                        TBoard after = t.game.Board;
                        m.removed = FindLines(after).count;
                        withRemovals += m.removed > 0 ? 1 : 0;
                        slow.push_back(m);
                    }
        const std::vector<TMoveValue> fast = EvaluateMoves(board);
        ASSERT_EQ(fast.size(), slow.size());
        for (std::size_t i = 0; i < fast.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "move " << slow[i].from << " -> " << slow[i].to);
            ASSERT_EQ(fast[i].from, slow[i].from);
            ASSERT_EQ(fast[i].to, slow[i].to);
            ASSERT_EQ(fast[i].removed, slow[i].removed);
        }
    }
    EXPECT_GT(withRemovals, 1000) << "the boards hold enough moves that remove something";
}

// Two reds on the floor at x 1 and 2 (z 1), completed by a red dropped at x 3.
TEST(Hint, ChoosesMostRemovedThenFewestLeftThenTheFirstInOrder)
{
    struct Case {
        const char *what;
        void (*build)(TBoard &);
        TCellRef from, to;
        int removed, left;
    };
    const Case cases[] = {
        {"five greens beat three reds",
         [](TBoard &b) {
             Put(b, 1, 1, 1, clRed), Put(b, 2, 1, 1, clRed), Put(b, 6, 1, 6, clRed);
             for (int x : {1, 2, 4, 5})
                 Put(b, x, 1, 4, clGreen);
             Put(b, 6, 1, 3, clGreen);
         },
         {6, 1, 3},
         {3, 1, 4},
         5,
         3},
        {"equal removals: the one whose fall completes a second line",
         [](TBoard &b) {
             Put(b, 1, 1, 1, clRed), Put(b, 2, 1, 1, clRed), Put(b, 5, 1, 6, clRed);
             Put(b, 1, 1, 3, clBlue), Put(b, 2, 1, 3, clBlue), Put(b, 6, 1, 6, clBlue);
             Put(b, 1, 2, 3, clYellow), Put(b, 1, 1, 4, clYellow), Put(b, 1, 1, 5, clYellow);
         },
         {6, 1, 6},
         {3, 1, 3},
         3,
         3},
        {"equal in both: the first source column",
         [](TBoard &b) {
             Put(b, 1, 1, 1, clRed), Put(b, 2, 1, 1, clRed), Put(b, 5, 1, 6, clRed), Put(b, 6, 1, 3, clRed);
         },
         {5, 1, 6},
         {3, 1, 1},
         3,
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TBoard b;
        c.build(b);
        const std::optional<THint> hint = FindHint(b);
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->from, c.from);
        EXPECT_EQ(hint->to, c.to);
        EXPECT_EQ(hint->removed, c.removed);
        EXPECT_EQ(hint->left, c.left);
    }
}

TEST(Hint, NoneWhenNoMoveRemovesAnything)
{
    TBoard empty, single, distinct, full;
    Put(single, 3, 1, 3, clRed);
    for (int i = 0; i < PaletteSize; ++i)
        Put(distinct, 1 + i % BoardSize, 1, 1 + i / BoardSize, Palette[i]);
    trqtest::FillWithoutLines(full); // no column takes a cube
    for (const TBoard *b : {&empty, &single, &distinct, &full})
        EXPECT_FALSE(FindHint(*b));
    EXPECT_TRUE(EvaluateMoves(full).empty());
}

// Asks for the hint and ends the turn, after playing the hinted move with the
// mouse's operations if there is one: its first wave and the cubes left at the
// turn's end must be what the hint announced. Whether there was a move.
bool PlayHintedTurn(Table &t)
{
    const THintAnswer answer = AskHint(t.game);
    EXPECT_NE(answer.status, THintStatus::NotNow);
    int firstWave = -1;
    const int scoreBefore = t.game.Score;
    t.host.OnEvent = [&](THostEvent op) {
        if (op == THostEvent::ShowScore && firstWave < 0)
            firstWave = (t.game.Score - scoreBefore) / t.game.Level;
    };
    const bool move = answer.status == THintStatus::Move;
    if (move) {
        EXPECT_TRUE(t.Play(answer.hint.from, answer.hint.to.X, answer.hint.to.Z));
        EXPECT_TRUE(t.game.Board(answer.hint.to.X, answer.hint.to.Y, answer.hint.to.Z).Occupied);
    }
    t.game.Next();
    t.host.RunWhile([&] { return t.game.NextRunning(); });
    t.host.OnEvent = nullptr;
    if (move) {
        EXPECT_EQ(firstWave, answer.hint.removed);
        EXPECT_EQ(t.game.Board.OccupiedCount(), answer.hint.left);
    }
    return move;
}

// Whole games, and the random boards above (dense, few colours: long chains
// of falls and waves, cubes over gaps, lines already there).
TEST(Hint, PlayingTheHintedMoveRemovesWhatItAnnounced)
{
    int checked = 0;
    for (std::uint32_t number = 1; number <= 40 && checked < 30; ++number) {
        Table t;
        t.game.New(number);
        for (int turn = 0; turn < 150 && t.host.FinishedGames == 0; ++turn) {
            SCOPED_TRACE(testing::Message() << "game " << number << " turn " << turn);
            t.host.RunWhile([&] { return t.host.ScrollTimer().Enabled(); });
            checked += PlayHintedTurn(t) ? 1 : 0;
        }
    }
    EXPECT_GE(checked, 30);

    std::mt19937 rng(11);
    int onRandomBoards = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(testing::Message() << "board " << round);
        Table t;
        t.game.New(1);
        t.host.RunWhile([&] { return t.host.ScrollTimer().Enabled(); });
        t.game.Board = RandomBoard(rng);
        onRandomBoards += PlayHintedTurn(t) ? 1 : 0;
    }
    EXPECT_GE(onRandomBoards, 50);
}

TEST(AskHint, AnswersOnlyWhenAMoveCanBeJudgedAndThenMarksTheGame)
{
    struct Case {
        const char *state;
        void (*enter)(Table &);
        THintStatus status;
    };
    const Case cases[] = {
        {"settled", [](Table &) {}, THintStatus::Move},
        {"paused", [](Table &t) { t.game.SetPaused(true); }, THintStatus::NotNow},
        {"moved this turn", [](Table &t) { t.game.MoveDone = true; }, THintStatus::NotNow},
        {"cubes falling", [](Table &t) { t.host.ScrollTimer().Start(); }, THintStatus::NotNow},
        {"a line flashing", [](Table &t) { t.host.DeleteTimer().Start(); }, THintStatus::NotNow},
        {"the turn ending", [](Table &t) { t.game.Next(); }, THintStatus::NotNow},
        {"nothing to remove",
         [](Table &t) {
             t.game.ResetCells();
             Put(t.game.Board, 2, 1, 2, clRed);
         },
         THintStatus::NoRemoval},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        Table t;
        t.game.New(5);
        t.host.RunWhile([&] { return t.host.ScrollTimer().Enabled(); });
        t.game.ResetCells();
        Put(t.game.Board, 1, 1, 1, clRed), Put(t.game.Board, 2, 1, 1, clRed), Put(t.game.Board, 6, 1, 6, clRed);
        c.enter(t);
        const THintAnswer answer = AskHint(t.game);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(t.game.HintUsed, c.status != THintStatus::NotNow);
        if (c.status == THintStatus::Move) {
            EXPECT_EQ(answer.hint.to, (TCellRef{3, 1, 1}));
            t.game.New(6);
            EXPECT_FALSE(t.game.HintUsed) << "a new game starts without";
        }
    }
}
