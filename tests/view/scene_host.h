// A game host for the viewer without the main window: it forwards the scene's
// operations to the scene and runs the timers on Qt's event loop. Tests and the
// viewer's benchmark share it.
#pragma once

#include "view/unQtTimer.h"
#include "view/unScene.h"

class TSceneHost : public TGameHost {
public:
    TScene *Scene = nullptr;
    bool UndoEnabled = false;

    void ShowBoard() override { Scene->ShowBoard(); }
    void ShowDeleteFlash() override { Scene->ShowDeleteFlash(); }
    void HideTargetArrow() override { Scene->HideTargetArrow(); }
    void ShowScore() override {}
    void ShowLevel() override {}
    void ShowProgress() override {}
    void EnableNext(bool) override {}
    void EnableUndo(bool on) override { UndoEnabled = on; }
    void ResetView() override { Scene->ResetView(); }
    void FinishGame() override {}

    TTimer &GameTimer() override { return FGameTimer; }
    TTimer &ScrollTimer() override { return FScrollTimer; }
    TTimer &DeleteTimer() override { return FDeleteTimer; }

private:
    TQtTimer FGameTimer{FirstTurnPeriod};
    TQtTimer FScrollTimer{ScrollPeriod};
    TQtTimer FDeleteTimer{DeletePeriod};
};
