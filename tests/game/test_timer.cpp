// SPDX-License-Identifier: GPL-3.0-or-later
// The timer semantics the turn cycle relies on, on the simulated clock.
#include "game/unSimHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using namespace game;

namespace {

using TScript = std::vector<std::pair<std::int64_t, std::function<void(TSimTimer &)>>>;

// The ticks up to until of a 500 ms timer started at 0, with the script's
// actions run at their times.
std::vector<std::int64_t> TicksOf(const TScript &script, std::int64_t until)
{
    TSimClock clock;
    TSimTimer timer(clock, "T", 500);
    std::vector<std::int64_t> ticks;
    timer.OnTimer = [&] { ticks.push_back(clock.Now()); };
    timer.Start();
    for (const auto &[time, action] : script)
        clock.At(time, [&timer, &action] { action(timer); });
    clock.RunUntil(until);
    return ticks;
}

} // namespace

TEST(Timer, OnlyARealChangeRestartsTheCount)
{
    struct Case {
        const char *what;
        std::function<void(TTimer &)> at300; // a 500 ms timer started at 0, changed at 300
        std::vector<std::int64_t> ticks;     // up to 1500
    };
    const Case cases[] = {
        {"untouched", [](TTimer &) {}, {500, 1000, 1500}},
        {"started again while running", [](TTimer &t) { t.Start(); }, {500, 1000, 1500}},
        {"given the period it has", [](TTimer &t) { t.SetInterval(500); }, {500, 1000, 1500}},
        {"given a new period while running", [](TTimer &t) { t.SetInterval(400); }, {700, 1100, 1500}},
        {"stopped and started", [](TTimer &t) { t.Stop(); t.Start(); }, {800, 1300}},
        {"stopped", [](TTimer &t) { t.Stop(); }, {}},
        {"stopped, then given a new period", [](TTimer &t) { t.Stop(); t.SetInterval(200); }, {}},
        {"given period 0", [](TTimer &t) { t.SetInterval(0); }, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TicksOf({{300, c.at300}}, 1500), c.ticks) << c.what;
}

// A pause keeps each timer's remaining count: resumed, the next tick comes when
// that much time has passed again, then every period.
TEST(Timer, APauseKeepsTheRemainingCount)
{
    struct Case {
        const char *what;
        std::function<void(TTimer &)> during; // a 500 ms timer started at 0, paused 300..1000, changed at 600
        std::vector<std::int64_t> ticks;      // up to 2500
    };
    const Case cases[] = {
        {"untouched", [](TTimer &) {}, {1200, 1700, 2200}},
        {"started again", [](TTimer &t) { t.Start(); }, {1200, 1700, 2200}},
        {"given a new period", [](TTimer &t) { t.SetInterval(400); }, {1400, 1800, 2200}},
        {"stopped", [](TTimer &t) { t.Stop(); }, {}},
        {"stopped and started", [](TTimer &t) { t.Stop(); t.Start(); }, {1500, 2000, 2500}},
    };
    for (const Case &c : cases) {
        const TScript script = {
            {300, [](TSimTimer &t) { t.SetPaused(true); }},
            {600, c.during},
            {1000,
             [&](TSimTimer &t) {
                 EXPECT_FALSE(t.Armed()) << c.what; // nothing counts while paused
                 t.SetPaused(false);
             }},
        };
        EXPECT_EQ(TicksOf(script, 2500), c.ticks) << c.what;
    }
}
