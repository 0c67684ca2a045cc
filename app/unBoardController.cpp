// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unBoardController.h"

#include "game/unTally.h"
#include "view/unScene.h"

#include <QDateTime>

using game::TArrowKey;
using game::TCellRef;
using game::TGame;
using game::TMoves;
using view::TScene;

namespace app {

TBoardController::TBoardController(QObject *parent)
    : TBoardHost(parent), FGame(std::make_unique<TGame>(*this)),
      FMoves(std::make_unique<TMoves>(*FGame, static_cast<game::TMoveView &>(*this), FFlashTimer))
{
    // Set here in the body because FTally is declared after FGame and exists only once all members
    // are made.
    FGame->Observer = &FTally; // which hands everything on to the recorder
}

TBoardController::~TBoardController()
{
    // Members die in reverse order, FTally before FGame, so the game must let go of its observer
    // here or it would hold a pointer to a dead object.
    FGame->Shutdown();
    FGame->Observer = nullptr;
}

void TBoardController::Attach(TScene &scene)
{
    FScene = &scene;
    connect(&scene, &TScene::hovered, this, &TBoardController::Hover);
    connect(&scene, &TScene::ctrlClicked, this, &TBoardController::Press);
    connect(&scene, &TScene::clicked, this, &TBoardController::Press);
    DrawOn(scene);
    connect(this, &TBoardController::viewResetRequested, &scene, &TScene::ResetView);
    // The glides fit within the ticks they show and hold with the pause.
    scene.SetMotionTimers(&FScrollTimer, &FDeleteTimer);
    connect(this, &TBoardController::paused, &scene, &TScene::SetMotionPaused);
    // A scene that goes first leaves keys and moves without a camera.
    connect(&scene, &QObject::destroyed, this, [this, s = &scene] {
        // When destroyed arrives, the TScene part is already gone, so the pointer is compared and
        // never followed. The test keeps a scene attached later from being dropped with the old
        // one.
        if (FScene == s)
            FScene = nullptr;
    });
}

int TBoardController::Yaw() const { return FScene ? FScene->View().Yaw : 0; }

void TBoardController::Press(std::optional<TCellRef> cell)
{
    // The signals come from comparing the state before and after the press. Moving the choice from
    // one cube to another is no pick-up, and once MoveDone is set, further presses in the turn
    // announce no move.
    const bool before = FGame->MoveDone;
    const bool held = FGame->Selected().has_value();
    FMoves->Press(cell);
    if (!held && FGame->Selected())
        emit pickedUp();
    if (!before && FGame->MoveDone) {
        emit dropped();
        emit moveMade();
    }
}

void TBoardController::PressAtTarget() { Press(FMoves->TargetTop()); }

// The yaw is asked for at each key, so the steps follow the camera after it has turned.
void TBoardController::Step(TArrowKey key) { game::SteerByKey(*FMoves, key, Yaw()); }

void TBoardController::Hover(int x, int y) { game::SteerByPointer(*FMoves, FPointer, x, y, Yaw()); }

namespace {

// The same cubes in the same cells; what is picked up does not count.
bool SameCubes(const game::TBoard &a, const game::TBoard &b)
{
    for (int i = 0; i < game::CellCount; ++i) {
        const game::TCell &x = a.Cells[static_cast<std::size_t>(i)], &y = b.Cells[static_cast<std::size_t>(i)];
        // The colour of an empty cell does not matter, so it is compared only where a cube stands.
        if (x.Occupied != y.Occupied || (x.Occupied && x.Color != y.Color))
            return false;
    }
    return true;
}

} // namespace

game::THintAnswer TBoardController::AskHint()
{
    const game::THintAnswer answer = game::AskHint(*FGame);
    if (answer.status == game::THintStatus::Move) {
        // A copy, since the game's board goes on changing and ShowBoard() compares against it.
        // Answers other than a move leave an earlier mark as it is.
        FHintBoard = FGame->Board;
        if (FScene)
            FScene->SetHintMark(answer.hint.from, answer.hint.to);
        emit hintChanged();
    }
    return answer;
}

void TBoardController::ShowBoard()
{
    // Compared by content, as the board is also shown again when no cube has moved. The old mark
    // is cleared before boardChanged goes out.
    if (FHintBoard && !SameCubes(*FHintBoard, FGame->Board)) {
        FHintBoard.reset();
        if (FScene)
            FScene->ClearHintMark();
        emit hintChanged();
    }
    emit boardChanged();
}

void TBoardController::SetPaused(bool on)
{
    FGame->SetPaused(on);
    // The blink's timer is not among those the game gets as its host's, so it is held separately.
    // The play clock is left to TTally, which hears of the pause as a game event.
    FFlashTimer.SetPaused(on);
    emit paused(on);
}

// --- what the statistics and the replays keep ---------------------------------

storage::TGameRecord TBoardController::Record(bool finished) const
{
    storage::TGameRecord r;
    r.ended = QDateTime::currentSecsSinceEpoch();
    r.score = FGame->Score;
    r.level = FGame->Level;
    // The stretches before the last start plus the running one, added in milliseconds and cut to
    // seconds once: 90500 and 30600 give 121. While the clock is invalid the time stands still.
    r.seconds = static_cast<int>((FPlayedMs + (FClock.isValid() ? FClock.elapsed() : 0)) / 1000);
    r.finished = finished;
    r.lines = FLines;
    r.hintUsed = FGame->HintUsed;
    r.number = static_cast<int>(FGame->Number());
    r.mode = FGame->Relaxed ? storage::TGameMode::Relaxed : storage::TGameMode::Normal;
    return r;
}

// Serves new and opened games alike, so an opened game counts time and lines from its opening on.
void TBoardController::TTally::Begin()
{
    FBoard.FPlayedMs = 0;
    FBoard.FLines = {};
    // A game that begins paused has no running clock; the Resume event starts it.
    if (FBoard.FGame->Paused())
        FBoard.FClock.invalidate();
    else
        FBoard.FClock.start();
}

void TBoardController::TTally::GameStarted()
{
    Begin();
    // The recorder is told before the signal, so a slot that asks for its state finds the new one.
    FBoard.FRecorder.GameStarted();
    emit FBoard.recordingChanged();
}

void TBoardController::TTally::GameLoaded()
{
    Begin();
    FBoard.FRecorder.GameLoaded();
    emit FBoard.recordingChanged();
}

void TBoardController::TTally::GameEnded()
{
    if (FBoard.FClock.isValid())
        FBoard.FPlayedMs += FBoard.FClock.elapsed();
    // Without this, a Record() made later would go on counting time after the end.
    FBoard.FClock.invalidate();
    FBoard.FRecorder.GameEnded();
    emit FBoard.recordingChanged();
}

void TBoardController::TTally::GameEvent(const game::TGameEvent &event)
{
    using game::TGameEventKind;
    const game::TGame &game = *FBoard.FGame;
    // The check on the clock keeps a second Pause from adding the same stretch twice.
    if (event.kind == TGameEventKind::Pause && FBoard.FClock.isValid()) {
        FBoard.FPlayedMs += FBoard.FClock.elapsed();
        FBoard.FClock.invalidate();
    } else if (event.kind == TGameEventKind::Resume && game.Running()) {
        // A game that is not running must not start counting again when the pause is lifted.
        FBoard.FClock.start();
    } else if (event.kind == TGameEventKind::RemovalTick && game.DeleteTicks == 4) {
        // The tick that takes the marked cubes: they still stand, marked.
        const std::array<int, 4> lines = game::MarkedLines(game.Board);
        // Added up over all removals of the game; Begin() alone sets the counts back to zero.
        for (std::size_t i = 0; i < lines.size(); ++i)
            FBoard.FLines[i] += lines[i];
    }
    // Outside the branches, because the recorder needs every event and gets them only through
    // here.
    FBoard.FRecorder.GameEvent(event);
}

} // namespace app
