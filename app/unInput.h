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
#include <QKeySequence>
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

    // After every switch of language, once Qt's own translations have
    // switched too (key names such as Strg are theirs): the pause text, the
    // accessible texts and the keys in the tooltips.
    void Retranslate();
    // A game began or ended: the hint under the level follows.
    void ShowHints();

    QAction *act_pause = nullptr;
    QLabel *lbStartHint = nullptr; // how to start a game, while none runs
    QLabel *lbHint = nullptr;      // how to move, until the first move

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateKeys();
    void CreateHints();
    // Tab visits the 3-D view and the toolbar's buttons, from left to right.
    void ChainFocus();
    // A click or Space: the move of the rules; the hint goes at the first move made.
    void Press(std::optional<game::TCellRef> cell);
    void Step(game::TArrowKey key);
    // After every translation: the shortcut at the end of each command's tooltip.
    void AppendShortcuts();
    // The key a command's tooltip names: its own, or the one that stands in
    // for a button that has no command of its own (the language menu).
    QKeySequence ShownKey(QAction *action) const;
    void ShowFocusMark();

    TfmMain &FMain;
    game::TGame &FGame;
    game::TMoves &FMoves;
    game::TTimer &FFlash;
    QWidget *FCover = nullptr;
    QWidget *FFocusMark = nullptr;
    QAction *FLanguageKey = nullptr;
    bool FMoved = false; // a move was made since the program started
    QHash<QAction *, QString> FAppended;
};

} // namespace app
