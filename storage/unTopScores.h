// SPDX-License-Identifier: GPL-3.0-or-later
// The high-score window and the hand-off at the end of a game.
#pragma once

#include "storage/unTopList.h"

#include <QDialog>
#include <QFont>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class TfmEdName;

class TfmTopScores : public QDialog {
    Q_OBJECT
public:
    explicit TfmTopScores(QWidget *parent = nullptr);

    // The kept lists, of the timed games and of the relaxed ones; row n of
    // lvScores shows entry n of the shown one once RewriteRows has run.
    storage::TTopList TopList;
    storage::TTopList RelaxedList;

    void SetTopList(const storage::TTopList &list);
    void SetRelaxedList(const storage::TTopList &list);
    // Which list the rows show; the relaxed one titled above them (lbRelaxed).
    void ShowTable(bool relaxed);
    bool ShowsRelaxed() const { return FRelaxed; }
    void RewriteRows();

    // A game has ended: shows the result and asks for the name (whatever closes
    // the dialog, its text counts, possibly empty), sorts the result into
    // TopList, calls entered (to keep the list at once), rewrites the rows and
    // shows this window with the new entry selected, if it entered. Both
    // windows are modal; returns when this one closes, with the selection
    // cleared again.
    void FinishGame(TfmEdName &nameDialog, int level, int score, const std::function<void()> &entered = {});
    // The same for a game with a number and perhaps a hint (result's name is
    // the dialog's), into the table of its mode, which the window then shows.
    void FinishGame(TfmEdName &nameDialog, storage::rec result, bool relaxed,
                    const std::function<void()> &entered = {});
    // The place the last FinishGame gave its result (0-based) in the table it
    // shows (Shown()), -1 when dropped; set before entered runs, so that it can
    // attach more to the entry.
    int EnteredPlace = -1;
    // The entry of the shown table whose kept replay the player asked to watch
    // by a double-click on its row, which closes the window (0-based); -1 for
    // none. The caller plays it and sets it back.
    int WatchPlace = -1;

    // Selects row `place` (0-based) and scrolls it into view; -1 selects none.
    void HighlightEntry(int place);
    // The table the window shows: the timed games' or the relaxed ones'.
    storage::TTopList &Shown() { return FRelaxed ? RelaxedList : TopList; }

    QTreeWidget *lvScores;
    QPushButton *Button1;
    QLabel *lbRelaxed;

private:
    void FitColumns();
    QFont GameFont() const;
    bool FRelaxed = false;
};
