// SPDX-License-Identifier: GPL-3.0-or-later
// The game model's host in the program: it owns the three timers of a turn
// and hands every report of the model to the main window, which shows it.
// Kept apart from the window so that the window is only the presenter and the
// model's contract is met in one small place.
#pragma once

#include "game/unAlgo.h"
#include "view/unQtTimer.h"

class TfmMain;

namespace app {

class TWindowGameHost final : public game::TGameHost {
public:
    explicit TWindowGameHost(TfmMain &window) : FWindow(window) {}

    void ShowBoard() override;
    void ShowDeleteFlash() override;
    void HideTargetArrow() override;
    void ShowScore() override;
    void ShowLevel() override;
    void ShowProgress() override;
    void EnableNext(bool on) override;
    void EnableUndo(bool on) override;
    void ResetView() override;
    void FinishGame() override;
    game::TTimer &GameTimer() override { return FGameTimer; }
    game::TTimer &ScrollTimer() override { return FScrollTimer; }
    game::TTimer &DeleteTimer() override { return FDeleteTimer; }

private:
    TfmMain &FWindow;
    view::TQtTimer FScrollTimer{game::ScrollPeriod};
    view::TQtTimer FGameTimer{game::FirstTurnPeriod};
    view::TQtTimer FDeleteTimer{game::DeletePeriod};
};

} // namespace app
