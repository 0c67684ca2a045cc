// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unBoardController.h"

#include "view/unScene.h"

using game::TArrowKey;
using game::TCellRef;
using game::TGame;
using game::TMoves;
using view::TScene;

namespace app {

TBoardController::TBoardController(QObject *parent)
    : QObject(parent), FGame(std::make_unique<TGame>(*this)),
      FMoves(std::make_unique<TMoves>(*FGame, static_cast<game::TMoveView &>(*this), FFlashTimer))
{
}

TBoardController::~TBoardController() { FGame->Shutdown(); }

void TBoardController::Attach(TScene &scene)
{
    FScene = &scene;
    connect(&scene, &TScene::hovered, this, &TBoardController::Hover);
    connect(&scene, &TScene::ctrlClicked, this, &TBoardController::Press);
    connect(&scene, &TScene::clicked, this, &TBoardController::Press);
    connect(this, &TBoardController::boardChanged, &scene, &TScene::ShowBoard);
    connect(this, &TBoardController::deleteFlashChanged, &scene, &TScene::ShowDeleteFlash);
    connect(this, &TBoardController::cubeVisibilityChanged, &scene, &TScene::SetCubeVisible);
    connect(this, &TBoardController::arrowChanged, &scene, &TScene::ShowArrow);
    connect(this, &TBoardController::viewResetRequested, &scene, &TScene::ResetView);
    // A scene that goes first leaves keys and moves without a camera.
    connect(&scene, &QObject::destroyed, this, [this, s = &scene] {
        if (FScene == s)
            FScene = nullptr;
    });
}

int TBoardController::Yaw() const { return FScene ? FScene->View().Yaw : 0; }

void TBoardController::Press(std::optional<TCellRef> cell)
{
    const bool before = FGame->MoveDone;
    FMoves->Press(cell);
    if (!before && FGame->MoveDone)
        emit moveMade();
}

void TBoardController::PressAtTarget() { Press(FMoves->TargetTop()); }

void TBoardController::Step(TArrowKey key) { game::SteerByKey(*FMoves, key, Yaw()); }

void TBoardController::Hover(int x, int y) { game::SteerByPointer(*FMoves, FPointer, x, y, Yaw()); }

namespace {

// The same cubes in the same cells; what is picked up does not count.
bool SameCubes(const game::TBoard &a, const game::TBoard &b)
{
    for (int i = 0; i < game::CellCount; ++i) {
        const game::TCell &x = a.Cells[static_cast<std::size_t>(i)], &y = b.Cells[static_cast<std::size_t>(i)];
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
        FHintBoard = FGame->Board;
        if (FScene)
            FScene->SetHintMark(answer.hint.from, answer.hint.to);
        emit hintChanged();
    }
    return answer;
}

void TBoardController::ShowBoard()
{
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
    FFlashTimer.SetPaused(on);
    emit paused(on);
}

} // namespace app
