// SPDX-License-Identifier: GPL-3.0-or-later
// A game host for the viewer without the main window: it owns the flash timer,
// wires the scene's pointer signals to the moves as the main window does,
// forwards the scene's operations to the scene and runs the timers on Qt's
// event loop. Tests and the viewer's benchmark share it.
#pragma once

#include "game/unMove.h"
#include "view/unQtTimer.h"
#include "view/unScene.h"

#include <functional>

class TSceneHost : public game::TGameHost, public game::TMoveView {
public:
    view::TScene *Scene = nullptr;
    game::TMoves *Moves = nullptr;
    game::TPointerSteps Pointer;
    view::TQtTimer FlashTimer{game::FlashPeriod};
    bool UndoEnabled = false;
    std::function<void(int)> OnMessage;

    void Attach(view::TScene &scene, game::TMoves &moves)
    {
        Scene = &scene;
        Moves = &moves;
        QObject::connect(&scene, &view::TScene::hovered,
                         [this](int x, int y) { game::SteerByPointer(*Moves, Pointer, x, y, Scene->View().Yaw); });
        QObject::connect(&scene, &view::TScene::ctrlClicked,
                         [this](std::optional<game::TCellRef> cell) { Moves->Press(cell); });
    }

    void ShowBoard() override { Scene->ShowBoard(); }
    void ShowDeleteFlash() override { Scene->ShowDeleteFlash(); }
    void HideTargetArrow() override { Moves->HideTargetArrow(); }
    void ShowScore() override {}
    void ShowLevel() override {}
    void ShowProgress() override {}
    void EnableNext(bool) override {}
    void EnableUndo(bool on) override { UndoEnabled = on; }
    void ResetView() override { Scene->ResetView(); }
    void FinishGame() override {}

    void SetCubeVisible(const game::TCellRef &cell, bool visible) override { Scene->SetCubeVisible(cell, visible); }
    void ArrowChanged() override { Scene->ShowArrow(); }
    void ShowMessage(int textNumber) override
    {
        if (OnMessage)
            OnMessage(textNumber);
    }

    game::TTimer &GameTimer() override { return FGameTimer; }
    game::TTimer &ScrollTimer() override { return FScrollTimer; }
    game::TTimer &DeleteTimer() override { return FDeleteTimer; }

private:
    view::TQtTimer FGameTimer{game::FirstTurnPeriod};
    view::TQtTimer FScrollTimer{game::ScrollPeriod};
    view::TQtTimer FDeleteTimer{game::DeletePeriod};
};
