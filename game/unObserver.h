// SPDX-License-Identifier: GPL-3.0-or-later
// What the model tells an observer (the replay recorder, the replay player):
// every timer tick it acts on and every move or command of the player that
// changes the game, in the order the model sees them. Refused commands and
// steps of the target column are not told: they change nothing that a later
// event depends on. The model calls the observer and knows nothing more of it.
#pragma once

#include <cstdint>

namespace game {

enum class TGameEventKind : std::uint8_t {
    // Ticks of the host's timers, as they reach the model.
    TurnClockTick, // GameTimer: the gauge drops; the tenth tick ends the turn
    FallTick,      // ScrollTimer: one step of gravity
    RemovalTick,   // DeleteTimer: a flash of the marked cubes, the fifth removes them
    BlinkTick,     // the flash timer of TMoves: the picked cube blinks
    // The player's moves (TMoves) and commands (TGame).
    Pick,  // a cube picked up: x, y, z
    Drop,  // the picked cube dropped into the column x, z (board coordinates)
    Clear, // a press on no cube with nothing picked stopped the blink
    Next,
    Undo,
    Pause,
    Resume,
};

struct TGameEvent {
    TGameEventKind kind = TGameEventKind::Next;
    std::uint8_t x = 0, y = 0, z = 0; // of Pick and Drop (Drop has no y); 0 otherwise

    friend bool operator==(const TGameEvent &, const TGameEvent &) = default;
};

constexpr bool IsTick(TGameEventKind kind) { return kind <= TGameEventKind::BlinkTick; }

class TGameObserver {
public:
    virtual ~TGameObserver() = default;
    // New has set up a numbered game (at its end).
    virtual void GameStarted() = 0;
    // A saved game has been opened (StartLoadedGame, at its end).
    virtual void GameLoaded() = 0;
    // The game is lost: told before the host's game-over hand-off, which may
    // run the window's event loop.
    virtual void GameEnded() = 0;
    // Ticks as their handler begins and commands as they begin to act (either
    // may end the game); moves once they have acted.
    virtual void GameEvent(const TGameEvent &event) = 0;
};

} // namespace game
