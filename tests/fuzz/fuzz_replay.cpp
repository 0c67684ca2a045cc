// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as a replay: reading never fails otherwise than with a line of the
// text, what is read is written back as the same replay, and playing it on a
// fresh game never crashes and stops at an event that cannot happen.
#include "game/unSimReplay.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace game;

namespace {

// A run of up to 10 million ticks is a valid replay and plays in seconds; the
// fuzzer wants each input in milliseconds, so it plays only this many events.
constexpr int StepBudget = 100000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    TReplay replay;
    try {
        replay = ParseReplay(text);
    } catch (const TReplayError &e) {
        const auto lines = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (e.Line() > lines)
            std::abort();
        return 0;
    }
    if (ParseReplay(FormatReplay(replay)) != replay)
        std::abort();

    TSimReplay played(replay);
    TReplayPlayer &player = played.Player;
    const TBoard &board = played.Game.Board;
    int steps = 0;
    while (steps < StepBudget && player.Step())
        ++steps;
    if (player.Played() != static_cast<std::uint64_t>(steps) ||
        (!player.Failed() && steps < StepBudget && !player.AtEnd()))
        std::abort();
    if (player.Failed() && player.Error()->Line() == 0)
        std::abort(); // every event has its line
    int selected = 0;
    for (const TCell &c : board.Cells)
        selected += c.Selected ? 1 : 0;
    if (selected > 1 || (selected == 1 && !std::any_of(board.Cells.begin(), board.Cells.end(),
                                                       [](const TCell &c) { return c.Selected && c.Occupied; })))
        std::abort(); // a pick is one cube that is there
    static_cast<void>(player.Mismatch());
    return 0;
}
