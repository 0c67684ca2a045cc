// The high-score window and the hand-off at the end of a game.
#pragma once

#include "storage/unTopList.h"

#include <QDialog>

class QPushButton;
class QTreeWidget;
class TfmEdName;

class TfmTopScores : public QDialog {
    Q_OBJECT
public:
    explicit TfmTopScores(QWidget *parent = nullptr);

    // The kept list; row n of lvScores shows entry n once RewriteRows has run.
    TTopList TopList;

    void SetTopList(const TTopList &list);
    void RewriteRows();

    // A game has ended: asks for the name (whatever closes the dialog, its text
    // counts, possibly empty), sorts the result into TopList, rewrites the rows
    // and shows this window. Both windows are modal; returns when this one closes.
    void FinishGame(TfmEdName &nameDialog, int level, int score);

    QTreeWidget *lvScores;
    QPushButton *Button1;
};
