// SPDX-License-Identifier: GPL-3.0-or-later
// The replay viewer: a game of its own, on timers that never tick by
// themselves, which a TReplayPlayer plays at the chosen pace. It takes no
// input: nothing connects the player's clicks or keys to its game, so a
// replay shows exactly what was recorded. It knows no window: the window
// draws its game in a scene of its own and shows its signals.
#pragma once

#include "app/unBoardHost.h"
#include "game/unReplay.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

namespace app {

class TReplayViewer final : public TBoardHost {
    Q_OBJECT
public:
    explicit TReplayViewer(QObject *parent = nullptr);
    ~TReplayViewer() override;

    // Begins a replay on a fresh game, held at its start. The game and the
    // moves of an earlier replay are gone then: a scene drawing them must go first.
    void Open(const game::TReplay &replay);
    // Plays the replay through on a game of its own: the event that cannot
    // happen (with its line), or the way its end differs from the one it
    // states (line 0); nothing when it plays as recorded.
    static std::optional<game::TReplayError> Check(const game::TReplay &replay);
    // Stops and forgets the replay.
    void Close();
    bool Active() const { return FPlayer != nullptr; }

    game::TGame &Game() { return *FGame; }
    const game::TMoves &Moves() const { return *FMoves; }
    const game::TReplayPlayer *Player() const { return FPlayer.get(); }

    // Play at the game's own pace times the speed, or hold.
    void SetPlaying(bool on);
    bool Playing() const { return FPace.isActive(); }
    // One event (a tick or an action); holds the replay first.
    void StepOnce();
    void SetSpeed(int times);
    int Speed() const { return FSpeed; }
    // Every event was played, or one could not be (Player()->Error()).
    bool Over() const { return FPlayer && (FPlayer->AtEnd() || FPlayer->Failed()); }

    // TGameHost
    void ShowBoard() override { emit boardChanged(); }
    void EnableNext(bool) override {}
    void EnableUndo(bool) override {}
    void ResetView() override {}
    void FinishGame() override {}
    game::TTimer &GameTimer() override { return FGameTimer; }
    game::TTimer &ScrollTimer() override { return FScrollTimer; }
    game::TTimer &DeleteTimer() override { return FDeleteTimer; }

signals:
    // After every step, play, hold and speed change.
    void stateChanged();
    // The last event was played, or one could not be.
    void ended();

private:
    const game::TGame &HostedGame() const override { return *FGame; }
    game::TMoves &HostedMoves() override { return *FMoves; }
    // TMoveView
    void ShowMessage(int) override {}

    // The pace timer: plays what is due and waits for the next event.
    void PaceTimer();
    // Plays one event; false when the replay is over.
    bool PlayOne();
    void Schedule();

    game::TManualTimer FFlashTimer{game::FlashPeriod};
    game::TManualTimer FScrollTimer{game::ScrollPeriod};
    game::TManualTimer FGameTimer{game::FirstTurnPeriod};
    game::TManualTimer FDeleteTimer{game::DeletePeriod};
    std::unique_ptr<game::TGame> FGame;
    std::unique_ptr<game::TMoves> FMoves;
    std::unique_ptr<game::TReplayPlayer> FPlayer;
    QTimer FPace;
    int FSpeed = 1;
};

} // namespace app
