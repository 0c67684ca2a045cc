// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard play, the plain-click move and the pause, on top of the main window.
//
// Keys are window-level QActions (Qt::WindowShortcut) on the main window rather
// than an event filter: they fire whatever child has the focus, Qt already
// resolves them against the widgets' own keys, they are disabled with their
// command (Next, Undo), and their shortcut is there to show in the tooltips.
#pragma once

#include "game/unMove.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class QAction;
class QLabel;
class TfmMain;

namespace app {

class TInput : public QObject {
    Q_OBJECT
public:
    TInput(TfmMain &main, game::TGame &game, game::TMoves &moves, game::TTimer &flashTimer);

    // The pause: turn clock, animations and blink held where they are; the
    // board covered by "Paused"; moves, Next and Undo refused.
    void SetPaused(bool on);
    bool Paused() const;

    QAction *act_pause = nullptr;
    QLabel *lbHint = nullptr; // how to move, until the first move

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateKeys();
    // A click or Space: the move of the rules; the hint goes at the first move made.
    void Press(std::optional<game::TCellRef> cell);
    void Step(game::TArrowKey key);
    // After every translation: the shortcut at the end of each command's tooltip.
    void AppendShortcuts();
    void Retranslate();

    TfmMain &FMain;
    game::TGame &FGame;
    game::TMoves &FMoves;
    game::TTimer &FFlash;
    QWidget *FCover = nullptr;
    QHash<QAction *, QString> FAppended;
};

} // namespace app
