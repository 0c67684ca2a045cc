// SPDX-License-Identifier: GPL-3.0-or-later
// The Statistics window: a chart of the score and the level reached per game,
// oldest to newest, the totals below it and a Reset button, over the file of
// storage/unStatistics.
//
// For the main window: make one with the translator and the file
// (storage::StatisticsPath of settings.ini); it registers itself with the
// translator, so it follows every switch of language, also while open. The
// command shows it with exec(): it reads the file each time it is shown. At
// the end of a game, RecordGame adds the game; when the file refuses it,
// ProblemText() says why in the active language, ready for a message box.
#pragma once

#include "storage/unStatistics.h"

#include <QDialog>
#include <QList>
#include <QLocale>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <vector>

class QLabel;
class QPushButton;
namespace kv {
class TkvTranslator;
}

namespace app {

// The chart, drawn with QPainter. Scores on the left axis, levels on the
// right; a filled dot is a finished game, a hollow one a game given up.
class TStatisticsChart : public QWidget {
    Q_OBJECT
public:
    static const QColor ScoreColor;
    static const QColor LevelColor;

    explicit TStatisticsChart(QWidget *parent = nullptr);
    void SetGames(const std::deque<storage::TGameRecord> &games);
    // Numbers and dates of the axes are written the language's way.
    void SetLocale(const QLocale &locale);

    // Where each game's score and level are drawn, oldest first, in the
    // widget's coordinates.
    const QList<QPointF> &ScorePoints() const { return FScorePoints; }
    const QList<QPointF> &LevelPoints() const { return FLevelPoints; }
    // The area the points are drawn in.
    QRectF PlotArea() const { return FPlot; }

    QSize sizeHint() const override { return {520, 240}; }
    QSize minimumSizeHint() const override { return {260, 140}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct TGame {
        int score, level;
        bool finished;
        qint64 ended;
    };
    // The axes and the points for the present size and games.
    void Place();

    std::vector<TGame> FGames;
    QList<QPointF> FScorePoints, FLevelPoints;
    QRectF FPlot;
    qint64 FScoreTop = 1, FScoreStep = 1, FLevelTop = 1, FLevelStep = 1;
    QLocale FLocale;
};

} // namespace app

class TfmStatistics : public QDialog {
    Q_OBJECT
public:
    // translator: the program's (null: English texts); file: statistics.ini.
    TfmStatistics(kv::TkvTranslator *translator, const QString &file, QWidget *parent = nullptr);

    // The game-end hook. false when the file refused the game; the file then
    // stays as it was and ProblemText() tells why.
    bool RecordGame(const storage::TGameRecord &game);
    // Reads the file again and shows what it holds (every show does this).
    void Reload();

    const QString &File() const { return FFile; }
    const storage::TStatistics &Statistics() const { return FStatistics; }
    // What the last read, record or reset of the file ran into.
    storage::TStatisticsProblem Problem() const { return FProblem; }
    // The same in the active language, with the file's path; empty without a problem.
    QString ProblemText() const;

    app::TStatisticsChart *pbChart;
    QLabel *lbProblem, *lbNoGames;
    QPushButton *btReset, *btClose;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Asks, then deletes the file.
    void btResetClick();
    // The figures, the chart and the problem, in the active language.
    void ShowFigures();
    QString Text(const char *name, const char *english) const;
    QLabel *Value(const char *name) const;

    QPointer<kv::TkvTranslator> FTranslator;
    QString FFile;
    storage::TStatistics FStatistics;
    storage::TStatisticsProblem FProblem = storage::TStatisticsProblem::None;
    bool FProblemRecording = false; // the problem stopped a game from being counted
};
