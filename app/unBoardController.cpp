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
    // The glides fit within the ticks they show and hold with the pause.
    scene.SetMotionTimers(&FScrollTimer, &FDeleteTimer);
    connect(this, &TBoardController::paused, &scene, &TScene::SetMotionPaused);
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

void TBoardController::SetPaused(bool on)
{
    FGame->SetPaused(on);
    FFlashTimer.SetPaused(on);
    emit paused(on);
}

} // namespace app
