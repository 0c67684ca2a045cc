// The timer semantics the turn cycle relies on, on the simulated clock.
#include "game/unSimHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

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
    for (const Case &c : cases) {
        TSimClock clock;
        TSimTimer timer(clock, "T", 500);
        std::vector<std::int64_t> ticks;
        timer.OnTimer = [&] { ticks.push_back(clock.Now()); };
        timer.Start();
        clock.At(300, [&] { c.at300(timer); });
        clock.RunUntil(1500);
        EXPECT_EQ(ticks, c.ticks) << c.what;
    }
}
