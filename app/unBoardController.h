// SPDX-License-Identifier: GPL-3.0-or-later
// The board's controller: it owns the game model, the player's move, the
// turn's timers and the pause, and is the one place where input reaches them.
// It is the model's host and the moves' view; what they report leaves it as
// plain signals, which the window, the tests and the benchmarks connect to as
// they need. It knows no window: the window makes it and connects.
#pragma once

#include "app/unBoardHost.h"
#include "game/unAlgo.h"
#include "game/unHint.h"
#include "game/unMove.h"
#include "game/unReplay.h"
#include "storage/unStatistics.h"
#include "view/unQtTimer.h"

#include <QElapsedTimer>
#include <QObject>

#include <array>

#include <memory>
#include <optional>

namespace view {
class TScene;
}

namespace app {

class TBoardController final : public TBoardHost {
    Q_OBJECT
public:
    explicit TBoardController(QObject *parent = nullptr);
    // Stops the timers and drops a waiting Next: nothing runs on after it.
    ~TBoardController() override;

    game::TGame &Game() { return *FGame; }
    const game::TGame &Game() const { return *FGame; }
    game::TMoves &Moves() { return *FMoves; }
    const game::TMoves &Moves() const { return *FMoves; }

    // The scene draws this game and these moves: its pointer gestures become
    // moves here, and what changes on the board is drawn there. Once per scene.
    void Attach(view::TScene &scene);

    // A click (plain or with Ctrl) on a cube, or on none: the move of the rules.
    void Press(std::optional<game::TCellRef> cell);
    // Space: the press on the top cube of the target column.
    void PressAtTarget();
    // An arrow key: one step of the target as seen from the camera.
    void Step(game::TArrowKey key);
    // A pointer move with no button over the scene, in its logical pixels.
    void Hover(int x, int y);

    // The pause: turn clock, animations and blink held where they are; moves,
    // Next and Undo refused.
    void SetPaused(bool on);
    bool Paused() const { return FGame->Paused(); }

    // The hint (game/unHint): the answer for the game as it stands; a move
    // found is marked on the scene until the board's cubes change (a drop,
    // Next, Undo of a drop, New, Open), a pick-up leaves it.
    game::THintAnswer AskHint();

    // TGameHost
    void ShowBoard() override;
    void EnableNext(bool on) override { emit nextEnabledChanged(on); }
    void EnableUndo(bool on) override { emit undoEnabledChanged(on); }
    void ResetView() override { emit viewResetRequested(); }
    void FinishGame() override { emit gameFinished(); }
    void ShowNextDrop() override { emit nextDropChanged(); }
    void ShowRemovalWave(int wave) override { emit removalWave(wave); }
    void ShowLevelUp() override { emit levelUp(); }
    void ShowTimeUp() override { emit timeUp(); }
    game::TTimer &GameTimer() override { return FGameTimer; }
    game::TTimer &ScrollTimer() override { return FScrollTimer; }
    game::TTimer &DeleteTimer() override { return FDeleteTimer; }
    game::TTimer &FlashTimer() { return FFlashTimer; }

    // Every game from its New is recorded (docs/replay.md): Save replay and
    // the replays kept with the high scores take the recording from here.
    const game::TReplayRecorder &Recorder() const { return FRecorder; }
    // The game just lost has its whole replay (none for an opened game, say).
    bool HasEndedReplay() const { return FRecorder.State() == game::TRecordState::Ended; }
    // The game as the statistics keep it, ended now: finished (lost) or given
    // up; the time counts only while it ran unpaused.
    storage::TGameRecord Record(bool finished) const;

signals:
    void nextEnabledChanged(bool on);
    void undoEnabledChanged(bool on);
    void viewResetRequested();
    // The game is lost: the name entry and the scores, modal. The model goes
    // on when the connected slots return.
    void gameFinished();
    void nextDropChanged();
    // A refusal the player must see: numbered text 1 or 2 of the language.
    void messageRequested(int textNumber);
    // The first move of this turn was made by a press.
    void moveMade();
    void paused(bool on);
    // What the player hears: a cube picked up or dropped by a press, wave n
    // (1, 2, ...) of a turn's end removing lines, the level raised, the turn
    // clock run out. The game's end is gameFinished.
    void pickedUp();
    void dropped();
    void removalWave(int wave);
    void levelUp();
    void timeUp();
    // A game began, was opened or was lost: what there is to record changed.
    void recordingChanged();
    // A hint's mark was set or cleared.
    void hintChanged();

private:
    // Sits before the recorder as the game's observer: the play time and the
    // lines removed, for the statistics.
    class TTally final : public game::TGameObserver {
    public:
        explicit TTally(TBoardController &board) : FBoard(board) {}
        void GameStarted() override;
        void GameLoaded() override;
        void GameEnded() override;
        void GameEvent(const game::TGameEvent &event) override;

    private:
        void Begin();
        TBoardController &FBoard;
    };

    const game::TGame &HostedGame() const override { return *FGame; }
    game::TMoves &HostedMoves() override { return *FMoves; }
    // TMoveView
    void ShowMessage(int textNumber) override { emit messageRequested(textNumber); }
    // The camera's yaw, which the target's steps follow; 0 without a scene.
    int Yaw() const;

    view::TQtTimer FFlashTimer{game::FlashPeriod};
    view::TQtTimer FScrollTimer{game::ScrollPeriod};
    view::TQtTimer FGameTimer{game::FirstTurnPeriod};
    view::TQtTimer FDeleteTimer{game::DeletePeriod};
    // Made after the timers, which the game and the moves connect to.
    std::unique_ptr<game::TGame> FGame;
    std::unique_ptr<game::TMoves> FMoves;
    game::TPointerSteps FPointer;
    view::TScene *FScene = nullptr;
    game::TReplayRecorder FRecorder{*FGame, FFlashTimer};
    TTally FTally{*this};
    QElapsedTimer FClock; // runs while the game runs unpaused
    qint64 FPlayedMs = 0; // before the clock's last start
    std::array<int, 4> FLines{};
    // The board as the shown hint found it, while a hint is marked.
    std::optional<game::TBoard> FHintBoard;
};

} // namespace app
