// SPDX-License-Identifier: GPL-3.0-or-later
// What a game's model and moves report, as plain signals: the part that the
// board's controller (the game played) and the replay viewer (a game shown)
// share. Each of them owns its game, its moves and its timers, of its own
// kind, and says here which they are.
#pragma once

#include "game/unAlgo.h"
#include "game/unMove.h"

#include <QObject>

namespace view {
class TScene;
}

namespace app {

class TBoardHost : public QObject, public game::TGameHost, protected game::TMoveView {
    Q_OBJECT
public:
    using QObject::QObject;

    // The scene draws this board: what changes on it is drawn there.
    void DrawOn(view::TScene &scene);

    // TGameHost
    void ShowDeleteFlash() override { emit deleteFlashChanged(); }
    void HideTargetArrow() override { HostedMoves().HideTargetArrow(); }
    void ShowScore() override { emit scoreChanged(HostedGame().Score); }
    void ShowLevel() override { emit levelChanged(HostedGame().Level); }
    void ShowProgress() override { emit progressChanged(HostedGame().Progress()); }

signals:
    void boardChanged();
    void deleteFlashChanged();
    void scoreChanged(int score);
    void levelChanged(int level);
    void progressChanged(int percent);
    // The blink shows or hides the picked cube.
    void cubeVisibilityChanged(const game::TCellRef &cell, bool visible);
    // Place, colour or visibility of the target arrow changed.
    void arrowChanged();

protected:
    virtual const game::TGame &HostedGame() const = 0;
    virtual game::TMoves &HostedMoves() = 0;

    // TMoveView
    void SetCubeVisible(const game::TCellRef &cell, bool visible) override
    {
        emit cubeVisibilityChanged(cell, visible);
    }
    void ArrowChanged() override { emit arrowChanged(); }
};

} // namespace app
