// SPDX-License-Identifier: GPL-3.0-or-later
// The name dialog shown when a game ends. Its text is never cleared, so the
// next game offers the name entered last (the program keeps it across runs
// too), selected, so that typing replaces it.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TfmEdName : public QDialog {
    Q_OBJECT
public:
    explicit TfmEdName(QWidget *parent = nullptr);

    // The finished game's result, shown in the game-over panel above the name.
    void ShowResult(int level, int score);

    QLineEdit *edName;
    QPushButton *btOK;

    // The game-over panel. The captions come from the language file; the two
    // values are set by ShowResult and take no entry there.
    QFrame *pnGameOver;
    QLabel *lbGameOver;
    QLabel *lbScore;
    QLabel *lbScoreValue;
    QLabel *lbLevel;
    QLabel *lbLevelValue;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Enter released in edName: OK. Acting on the release, not the press, and
    // keeping btOK from being the default button, lets the key finish in the
    // field before the dialog goes.
    void edNameKeyUp(int key);
    // Return or Enter went down in edName since the dialog opened. Only such a
    // key answers the dialog on its release: the Return that ended the game,
    // still held when the dialog opened, and its auto-repeat would otherwise
    // accept a name the player never typed.
    bool FEnterDown = false;
};
