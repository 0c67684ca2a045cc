// SPDX-License-Identifier: GPL-3.0-or-later
// The game's random numbers against tables of known values: any change of the
// generator, of its seeding or of the mapping onto ranges changes every
// numbered game and must fail here.
#include "game/unRandom.h"

#include <gtest/gtest.h>

#include <vector>

using namespace game;

namespace {

std::vector<std::uint32_t> Outputs(TRandom r, int n)
{
    std::vector<std::uint32_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(r.Next());
    return out;
}

} // namespace

// The published first outputs of PCG32 seeded with state 42 on stream 54: the
// algorithm is PCG32 itself, not a look-alike.
TEST(Random, IsPcg32ByItsPublishedOutputs)
{
    TRandom r(0, (54u << 1) | 1u);
    r.Next();
    r.SetState(r.State() + 42u);
    r.Next();
    EXPECT_EQ(Outputs(r, 6),
              (std::vector<std::uint32_t>{0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e}));
}

TEST(Random, SplitMix64GivesItsPublishedOutputs)
{
    // SplitMix64's sequence from 0: each output is SplitMix64 of the state so far.
    EXPECT_EQ(SplitMix64(0), 0xe220a8397b1dcdafu);
    EXPECT_EQ(SplitMix64(0x9E3779B97F4A7C15u), 0x6e789e6aa1b965f4u);
}

TEST(Random, GameNumbersStartTheirOwnDraws)
{
    struct Case {
        std::uint32_t number;
        std::uint64_t state;
        std::vector<std::uint32_t> first;
    };
    const Case cases[] = {
        {0, 0xe220a8397b1dcdafu, {0x412162a4, 0x109e014a, 0x3dfa6d1d, 0x521a81b8}},
        {1, 0x910a2dec89025cc1u, {0x4d700850, 0xfe55874e, 0x02afcbde, 0x4aed552d}},
        {4294967295u, 0x73b13ba2aff181c0u, {0xa771d893, 0xbaab71b6, 0x0a6f5cf9, 0x1421c311}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(GameStartState(c.number), c.state);
        EXPECT_EQ(Outputs(TRandom(GameStartState(c.number)), 4), c.first);
    }
}

// Game 7's raw outputs are 759666674, 3665813033, 1246614877, 4289388153,
// 2308523311, 1174538924, ...
TEST(Random, BelowTakesTheRemainderAndDrawsAgainUnderTwoToThe32ModN)
{
    TRandom small(GameStartState(7));
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < 12; ++i)
        colours.push_back(small.Below(13));
    EXPECT_EQ(colours, (std::vector<std::uint32_t>{0, 12, 1, 11, 3, 0, 11, 9, 11, 6, 1, 8}));

    // 2^32 mod 3e9 = 1294967296: the 1st and 3rd outputs lie below and are drawn again.
    TRandom large(GameStartState(7));
    std::vector<std::uint32_t> wide;
    for (int i = 0; i < 3; ++i)
        wide.push_back(large.Below(3000000000u));
    EXPECT_EQ(wide, (std::vector<std::uint32_t>{665813033, 1289388153, 2308523311}));

    TRandom one(GameStartState(7)), raw(GameStartState(7));
    EXPECT_EQ(one.Below(1), 0u);
    raw.Next();
    EXPECT_EQ(one.State(), raw.State()) << "Below(1) takes exactly one output";
}

TEST(Random, GameOfTheDayHashesTheDateAsYyyymmdd)
{
    struct Case {
        int year, month, day;
        std::uint32_t number;
    };
    const Case cases[] = {
        {2024, 3, 15, 741389110}, {2024, 3, 16, 3125236782u}, {1999, 12, 31, 1867646853}, {2000, 1, 1, 4160511000u}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(DailyNumber(c.year, c.month, c.day), c.number);
    }
}
