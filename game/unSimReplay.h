// SPDX-License-Identifier: GPL-3.0-or-later
// A replay played on the simulated host, as the checker plays it: a fresh
// game with its moves and blink, a host that keeps no record (a replay may
// hold millions of events) and whose clock is never run, and the player.
#pragma once

#include "game/unReplay.h"
#include "game/unSimHost.h"

namespace game {

class TSimReplay {
public:
    explicit TSimReplay(const TReplay &replay) : Player(replay, Game, Moves, Flash) {}
    TSimReplay(const TSimReplay &) = delete;
    TSimReplay &operator=(const TSimReplay &) = delete;

private:
    struct TQuietHost : TSimHost {
        TQuietHost() { Recording = false; }
    };

public:
    TQuietHost Host;
    TGame Game{Host};
    TNoMoveView View;
    TSimTimer Flash{Host.Clock, "FlashTimer", FlashPeriod};
    TMoves Moves{Game, View, Flash};
    TReplayPlayer Player; // made last: it begins the game
};

} // namespace game
