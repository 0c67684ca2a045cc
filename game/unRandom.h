// SPDX-License-Identifier: GPL-3.0-or-later
// The game's random numbers, written out here so that a numbered game deals
// the same cubes on every machine and with every standard library (whose
// distributions may differ): PCG32 for the draws, a rejection mapping onto
// ranges, SplitMix64 for turning game numbers and dates into states.
// docs/game.md states every formula; a change of any of them changes every
// numbered game, and the tests' tables of known values fail.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace game {

// SplitMix64's output function: z += 0x9E3779B97F4A7C15, then two
// xor-shift-multiply rounds and a final xor-shift. Spreads nearby inputs
// (game 1 and game 2, two following days) over the whole 64-bit range.
constexpr std::uint64_t SplitMix64(std::uint64_t z)
{
    z += 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// PCG32 (the PCG family's XSH RR variant, 64-bit state, 32-bit output).
class TRandom {
public:
    static constexpr std::uint64_t Multiplier = 6364136223846793005u;
    // The game's one stream; the state alone then says where the sequence stands.
    static constexpr std::uint64_t GameIncrement = 1442695040888963407u;

    explicit TRandom(std::uint64_t state = 0, std::uint64_t increment = GameIncrement)
        : FState(state), FIncrement(increment | 1u)
    {
    }

    std::uint64_t State() const { return FState; }
    void SetState(std::uint64_t state) { FState = state; }

    std::uint32_t Next()
    {
        const std::uint64_t old = FState;
        FState = old * Multiplier + FIncrement;
        const auto shifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
        const auto rotation = static_cast<unsigned>(old >> 59);
        return (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
    }

    // Uniform in 0 .. n - 1 (n > 0) without bias: outputs below 2^32 mod n are
    // drawn again, so each remainder comes from the same count of outputs.
    std::uint32_t Below(std::uint32_t n)
    {
        const std::uint32_t threshold = (0u - n) % n;
        for (;;) {
            const std::uint32_t r = Next();
            if (r >= threshold)
                return r % n;
        }
    }

private:
    std::uint64_t FState;
    std::uint64_t FIncrement;
};

// Where the draws of game number n start: SplitMix64(n).
constexpr std::uint64_t GameStartState(std::uint32_t number) { return SplitMix64(number); }

// The game of the day: the upper 32 bits of SplitMix64(year * 10000 + month *
// 100 + day), so 15 March 2024 hashes 20240315. Pure: every player gets the
// same number for a date, whatever the clock or time zone. The date is not
// checked; the caller passes a real one.
constexpr std::uint32_t DailyNumber(int year, int month, int day)
{
    const std::int64_t stamp = static_cast<std::int64_t>(year) * 10000 + month * 100 + day;
    return static_cast<std::uint32_t>(SplitMix64(static_cast<std::uint64_t>(stamp)) >> 32);
}

// A game number as the player and the files write it: decimal digits only
// (no sign, no blanks), 0 to 4294967295; anything else is none.
inline std::optional<std::uint32_t> ParseGameNumber(std::string_view text)
{
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    std::uint32_t value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace game
