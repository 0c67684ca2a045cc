// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fmStatistics.h"

#include "app/unApplication.h"
#include "i18n/kvTranslator.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstdint>

using storage::TGameRecord;
using storage::TStatisticsProblem;

namespace app {

namespace {

// A round step that reaches top in about four: 1, 2 or 5 times a power of ten.
qint64 AxisStep(qint64 top)
{
    // Both loops go upwards, so the first step that fits is the smallest. For a top of 900, 200 *
    // 4 = 800 falls short and 500 * 4 = 2000 is enough, so the step is 500. A top of 0 gives 1, so
    // the step is never zero and the tick loops that add it come to an end.
    for (qint64 power = 1;; power *= 10)
        for (const qint64 m : {1, 2, 5})
            if (power * m * 4 >= top)
                return power * m;
}

// The axis' end: whole steps, at least one.
qint64 AxisTop(qint64 most, qint64 step) { return std::max<qint64>(step, (most + step - 1) / step * step); }

QString Date(const QLocale &locale, qint64 ended)
{
    // The day is that of the local time zone, so the same game can show another date after the
    // zone changes.
    return locale.toString(QDateTime::fromSecsSinceEpoch(ended).date(), QLocale::ShortFormat);
}

} // namespace

// Public, because the dialog paints its legend with the same two colours that the chart draws
// with.
const QColor TStatisticsChart::ScoreColor(0, 90, 200);
const QColor TStatisticsChart::LevelColor(230, 120, 0);

TStatisticsChart::TStatisticsChart(QWidget *parent) : QWidget(parent), FLocale(QLocale::English)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Copies the four fields it draws, so the chart keeps no tie to the caller's list. The games must
// come oldest first: their order alone decides the place from left to right and which dates stand
// at the two ends.
void TStatisticsChart::SetGames(const std::deque<TGameRecord> &games)
{
    FGames.clear();
    FGames.reserve(games.size());
    for (const TGameRecord &g : games)
        FGames.push_back({g.score, g.level, g.finished, g.ended});
    // Before the repaint, because paintEvent takes the axes and points as Place() left them and
    // works out none of its own.
    Place();
    update();
}

void TStatisticsChart::SetLocale(const QLocale &locale)
{
    FLocale = locale;
    Place(); // the labels' widths move the axes
    update();
}

void TStatisticsChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The plot area and the points are in widget coordinates, so a new size makes them stale. Qt
    // repaints after a resize by itself.
    Place();
}

// The order matters: the axis ends give the labels, the labels' widths give the margins, the
// margins give the plot area, and the points are laid out in that area. Run it again after any
// change of games, locale or size.
void TStatisticsChart::Place()
{
    // These starting values also serve a chart without games: both axes then run from 0 to 1, and
    // the divisions by the axis ends below never meet a zero.
    int mostScore = 0, mostLevel = 1;
    for (const TGame &g : FGames) {
        mostScore = std::max(mostScore, g.score);
        mostLevel = std::max(mostLevel, g.level);
    }
    // A best score of 1300 gives step 500 and end 1500; a highest level of 7 gives step 2 and end
    // 8. The end is a whole number of steps, so the last tick falls exactly on the top edge.
    FScoreStep = AxisStep(mostScore);
    FScoreTop = AxisTop(mostScore, FScoreStep);
    FLevelStep = AxisStep(mostLevel);
    FLevelTop = AxisTop(mostLevel, FLevelStep);

    const QFontMetrics fm = fontMetrics();
    // The side margins are measured from the label of the top tick. Of the 8 extra pixels, 4
    // separate the label from the plot and 4 are left at the widget's edge.
    const int left = fm.horizontalAdvance(FLocale.toString(FScoreTop)) + 8;
    const int right = fm.horizontalAdvance(FLocale.toString(FLevelTop)) + 8;
    // The top tick's label is centred on the upper edge of the plot, so half a line of text has to
    // fit above it. Below the plot there is room for one line, the dates.
    FPlot = QRectF(rect()).adjusted(left, fm.height() / 2.0 + 2, -right, -(fm.height() + 6));

    FScorePoints.clear();
    FLevelPoints.clear();
    const auto n = static_cast<qsizetype>(FGames.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Games are spaced evenly by their number, not by the time between them: with 5 games on a
        // width of 400, the second stands 100 from the left. A single game goes in the middle,
        // since n - 1 would divide by zero.
        const double x = n == 1 ? FPlot.center().x() : FPlot.left() + FPlot.width() * double(i) / double(n - 1);
        const TGame &g = FGames[static_cast<std::size_t>(i)];
        // Widget y grows downwards, so the height is taken off the bottom: 750 on an axis up to
        // 1500 lies halfway up. One point is added to each list per game, so index i means the
        // same game in FGames and in both lists.
        FScorePoints.append({x, FPlot.bottom() - FPlot.height() * double(g.score) / double(FScoreTop)});
        FLevelPoints.append({x, FPlot.bottom() - FPlot.height() * double(g.level) / double(FLevelTop)});
    }
}

// Later drawing covers earlier: background, grid and labels, frame, level steps, score line, and
// the dots on top.
void TStatisticsChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(FPlot, palette().color(QPalette::Base));
    const QFontMetrics fm = fontMetrics();
    const QColor grid = palette().color(QPalette::Mid);

    // The score's ticks with their grid lines on the left, the level's on the right.
    for (qint64 v = 0; v <= FScoreTop; v += FScoreStep) {
        // The same formula as in Place(), so a score equal to a tick's value lies exactly on its
        // grid line.
        const double y = FPlot.bottom() - FPlot.height() * double(v) / double(FScoreTop);
        // Width 0 is a cosmetic pen, one pixel wide at any scale. The pen is set anew in each
        // round because the label needs the score's colour.
        p.setPen(QPen(grid, 0, Qt::DotLine));
        p.drawLine(QPointF(FPlot.left(), y), QPointF(FPlot.right(), y));
        p.setPen(ScoreColor);
        p.drawText(QRectF(0, y - fm.height() / 2.0, FPlot.left() - 4, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   FLocale.toString(v));
    }
    // The level's ticks get no grid lines: the two axes can have different numbers of steps, for
    // example 0 to 1500 by 500 against 0 to 8 by 2, and their heights would not match.
    p.setPen(LevelColor);
    for (qint64 v = 0; v <= FLevelTop; v += FLevelStep) {
        const double y = FPlot.bottom() - FPlot.height() * double(v) / double(FLevelTop);
        p.drawText(QRectF(FPlot.right() + 4, y - fm.height() / 2.0, width() - FPlot.right() - 4, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, FLocale.toString(v));
    }
    p.setPen(QPen(palette().color(QPalette::WindowText), 0));
    // Stays in force for the level path below as well, which would otherwise be filled as an area.
    p.setBrush(Qt::NoBrush);
    p.drawRect(FPlot);
    // An empty chart still shows its axes and frame. The calls of front() and back() from here on
    // need at least one game.
    if (FGames.empty())
        return;

    // Over time: the first game's date at the left, the last one's at the right.
    const QRectF dates(FPlot.left(), FPlot.bottom() + 3, FPlot.width(), fm.height());
    p.drawText(dates, Qt::AlignLeft | Qt::AlignTop, Date(FLocale, FGames.front().ended));
    // With a single game both dates would be the same, so the left one is enough.
    if (FGames.size() > 1)
        p.drawText(dates, Qt::AlignRight | Qt::AlignTop, Date(FLocale, FGames.back().ended));

    // The level as steps, under the scores.
    QPainterPath steps(FLevelPoints.front());
    // Each step first runs level to the new game's x at the old height, then goes straight up or
    // down. From (10, 80) to (30, 60) the path passes through (30, 80), so a level holds until the
    // next game changes it.
    for (qsizetype i = 1; i < FLevelPoints.size(); ++i) {
        steps.lineTo(FLevelPoints[i].x(), FLevelPoints[i - 1].y());
        steps.lineTo(FLevelPoints[i]);
    }
    p.setPen(QPen(LevelColor, 1.5));
    p.drawPath(steps);

    p.setPen(QPen(ScoreColor, 1.5));
    // One point alone makes no line; the dot below is then what shows the score.
    p.drawPolyline(FScorePoints.constData(), static_cast<int>(FScorePoints.size()));
    // Dots while there is room for them.
    const double radius = FScorePoints.size() <= 100 ? 3.5 : FScorePoints.size() <= 300 ? 2.0 : 0.0;
    // Reached with more than 300 games, where the line alone is drawn.
    if (radius == 0.0)
        return;
    for (std::size_t i = 0; i < FGames.size(); ++i) {
        // A hollow dot is filled with the background colour rather than left open, so the score
        // line does not show through it.
        p.setBrush(FGames[i].finished ? ScoreColor : palette().color(QPalette::Base));
        p.drawEllipse(FScorePoints[static_cast<qsizetype>(i)], radius, radius);
    }
}

} // namespace app

using app::TStatisticsChart;

namespace {

// The totals: a caption from the language file, a value the program writes.
struct TFigure {
    // The name is both the object name of the caption and, with "Value" added, that of the number
    // beside it, which Value() looks up. Change it here and in ShowFigures() together.
    const char *name, *english;
};
// The order is the layout: the constructor fills rows of two, so entries 0, 2, 4 and so on stand
// on the left and the odd ones on the right.
constexpr std::array<TFigure, 10> Figures{{
    {"lbPlayed", "Games played"},
    {"lbBestScore", "Best score"},
    {"lbFinished", "Games finished"},
    {"lbAverageScore", "Average score"},
    {"lbTimePlayed", "Time played"},
    {"lbBestLevel", "Best level"},
    {"lbLinesPerGame", "Lines per game"},
    {"lbStreak", "Current streak"},
    {"lbLines", "Lines of 3 / 4 / 5 / 6 cubes"},
    {"lbBestStreak", "Best streak"},
}};

// What each problem of the file tells the player.
struct TMessage {
    // The name is the key that Text() looks up; the English text is used when there is no
    // translation.
    TStatisticsProblem problem;
    const char *name, *english;
};
// None has no entry on purpose of the lookup: ProblemText() finds nothing for it and returns an
// empty text.
constexpr std::array<TMessage, 6> Messages{{
    {TStatisticsProblem::NotAFile, "msgNotAFile",
     "The statistics file is not a regular file. It was not read and is left as it is."},
    {TStatisticsProblem::TooLarge, "msgTooLarge",
     "The statistics file is larger than 1 MiB. It was not read and is kept as it is; Reset deletes it."},
    {TStatisticsProblem::Unreadable, "msgUnreadable", "The statistics file cannot be read. It is kept as it is."},
    {TStatisticsProblem::Damaged, "msgDamaged",
     "The statistics file is damaged. It was not read and is kept as it is; Reset deletes it."},
    {TStatisticsProblem::Newer, "msgNewer",
     "The statistics file was written by a newer version of the game. It was not read and is kept as it is."},
    {TStatisticsProblem::Unwritable, "msgUnwritable",
     "The statistics file could not be changed; it is kept as it was."},
}};

QLabel *PlainLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText); // language texts are never markup
    return l;
}

// A short line of the series' colour before its name.
QLabel *Swatch(QWidget *parent, const QColor &color)
{
    // Transparent around the band, so the dialog's own background shows there. The band is 3
    // pixels high, in rows 4 to 6 of 10.
    QPixmap line(20, 10);
    line.fill(Qt::transparent);
    QPainter p(&line);
    p.fillRect(QRect(0, 4, 20, 3), color);
    auto *l = new QLabel(parent);
    l->setPixmap(line);
    return l;
}

QString Duration(std::int64_t seconds)
{
    // 3725 seconds give 1:02:05. Hours are neither padded nor wrapped into days, so 90000 seconds
    // give 25:00:00.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString PlainBreaks(const QString &text)
{
    // Language texts break lines with CR LF; a label wants LF alone.
    QString shown = text;
    return shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

} // namespace

// With CustomizeWindowHint the title bar gets just the parts listed here, so there is no minimize
// button. The file is not read yet; that waits for the first show, Reload() or RecordGame().
TfmStatistics::TfmStatistics(kv::TkvTranslator *translator, const QString &file, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      FTranslator(translator), FFile(file)
{
    setObjectName(QStringLiteral("fmStatistics"));
    setWindowTitle(QStringLiteral("Statistics"));

    auto *column = new QVBoxLayout(this);
    lbProblem = PlainLabel(this, QStringLiteral("lbProblem"), QString());
    lbProblem->setWordWrap(true);
    QPalette warning = lbProblem->palette();
    warning.setColor(QPalette::WindowText, QColor(180, 0, 0));
    lbProblem->setPalette(warning);
    lbProblem->hide();
    column->addWidget(lbProblem);

    pbChart = new TStatisticsChart(this);
    pbChart->setObjectName(QStringLiteral("pbChart"));
    // A child of the chart, in a layout of the chart's own, so the text stays centred over the
    // empty axes at any size.
    lbNoGames = PlainLabel(pbChart, QStringLiteral("lbNoGames"), QStringLiteral("No games recorded yet"));
    lbNoGames->setAlignment(Qt::AlignCenter);
    auto *chartArea = new QGridLayout(pbChart);
    chartArea->addWidget(lbNoGames, 0, 0);
    // The only row of the column with a stretch, so extra height goes to the chart.
    column->addWidget(pbChart, 1);

    auto *legend = new QHBoxLayout;
    legend->addWidget(Swatch(this, TStatisticsChart::ScoreColor));
    legend->addWidget(PlainLabel(this, QStringLiteral("lbLegendScore"), QStringLiteral("Score")));
    legend->addSpacing(16);
    legend->addWidget(Swatch(this, TStatisticsChart::LevelColor));
    legend->addWidget(PlainLabel(this, QStringLiteral("lbLegendLevel"), QStringLiteral("Level reached")));
    legend->addStretch(1);
    column->addLayout(legend);

    auto *totals = new QGridLayout;
    totals->setHorizontalSpacing(12);
    for (std::size_t i = 0; i < Figures.size(); ++i) {
        // A pair takes columns 0 and 1 or columns 3 and 4: entry 3 goes to row 1 with its caption
        // in column 3 and its value in column 4. Column 2 stays free as the gap.
        const int row = static_cast<int>(i / 2), at = static_cast<int>(i % 2) * 3;
        const QString name = QString::fromLatin1(Figures[i].name);
        totals->addWidget(PlainLabel(this, name, QString::fromUtf8(Figures[i].english)), row, at);
        QLabel *value = PlainLabel(this, name + QStringLiteral("Value"), QStringLiteral("0"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        totals->addWidget(value, row, at + 1);
    }
    totals->setColumnMinimumWidth(2, 24);
    // The gap takes the spare width, so each value stays close to its caption when the window
    // grows.
    totals->setColumnStretch(2, 1);
    column->addLayout(totals);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btReset = new QPushButton(QStringLiteral("Reset"), this);
    btReset->setObjectName(QStringLiteral("btReset"));
    // Buttons in a dialog are auto-default, which would let Reset take over the Enter key from
    // Close when it has the focus.
    btReset->setAutoDefault(false);
    btClose = new QPushButton(QStringLiteral("Close"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    btClose->setDefault(true);
    buttons->addWidget(btReset);
    buttons->addWidget(btClose);
    column->addLayout(buttons);
    connect(btReset, &QPushButton::clicked, this, &TfmStatistics::btResetClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);

    resize(600, 500);
    if (translator) {
        translator->AddForm(this);
        // Numbers, dates and the problem's text are put together in this class, so they have to be
        // written again after a switch of language.
        connect(translator, &kv::TkvTranslator::OnSetLanguage, this, &TfmStatistics::ShowFigures);
    }
    ShowFigures();
}

QString TfmStatistics::Text(const char *name, const char *english) const
{
    // The texts are looked up under the class name, so renaming the class or moving it into a
    // namespace changes the key. FTranslator is a QPointer and turns null when the translator is
    // destroyed; English is used then, and also for an empty translation.
    const QString text = FTranslator ? FTranslator->ReadTranslation(QString::fromLatin1(metaObject()->className()),
                                                                    QString::fromLatin1(name))
                                     : QString();
    return PlainBreaks(text.isEmpty() ? QString::fromUtf8(english) : text);
}

QLabel *TfmStatistics::Value(const char *name) const
{
    // Null for a name that is not in Figures, and ShowFigures() uses the result unchecked, so the
    // names there must match the table.
    return findChild<QLabel *>(QString::fromLatin1(name) + QStringLiteral("Value"));
}

bool TfmStatistics::RecordGame(const TGameRecord &game)
{
    FProblem = storage::RecordGame(FFile.toStdString(), game, FStatistics);
    // Set before ShowFigures(), which builds the problem's text from both fields.
    FProblemRecording = FProblem != TStatisticsProblem::None;
    ShowFigures();
    return FProblem == TStatisticsProblem::None;
}

void TfmStatistics::Reload()
{
    FProblem = storage::ReadStatistics(FFile.toStdString(), FStatistics);
    // A problem in reading costs no game, so the line about a game not added, left from an earlier
    // RecordGame(), must go.
    FProblemRecording = false;
    ShowFigures();
}

void TfmStatistics::showEvent(QShowEvent *event)
{
    // Read before the window appears, so it never opens with the figures of an earlier show. A
    // problem kept from before is replaced by the result of this read.
    Reload();
    QDialog::showEvent(event);
}

QString TfmStatistics::ProblemText() const
{
    const auto message =
        std::find_if(Messages.begin(), Messages.end(), [&](const TMessage &m) { return m.problem == FProblem; });
    if (message == Messages.end())
        return {};
    QString text = Text(message->name, message->english);
    // A damaged file met while recording gives three parts, each on a new line: the game was not
    // added, the file is damaged, and the path. After a plain read the first is left out.
    if (FProblemRecording)
        text = Text("msgNotRecorded", "This game was not added to the statistics.") + QLatin1Char('\n') + text;
    return text + QLatin1Char('\n') + FFile;
}

void TfmStatistics::ShowFigures()
{
    // The language names its own locale, which decides separators and date order: 1234 is 1,234 in
    // English and 1.234 in German.
    const QString code =
        FTranslator ? FTranslator->ReadTranslation(QStringLiteral("Strings"), QStringLiteral("Locale")) : QString();
    const QLocale locale = code.isEmpty() ? QLocale(QLocale::English) : QLocale(code);
    const storage::TStatistics &s = FStatistics;
    // Captions are not touched here; only the value labels are written.
    const auto number = [&](const char *name, qint64 n) { Value(name)->setText(locale.toString(n)); };
    number("lbPlayed", s.Played);
    number("lbFinished", s.Finished);
    number("lbBestScore", s.BestScore);
    Value("lbAverageScore")->setText(locale.toString(s.AverageScore(), 'f', 0));
    number("lbBestLevel", s.BestLevel);
    Value("lbLinesPerGame")->setText(locale.toString(s.LinesPerGame(), 'f', 1));
    Value("lbLines")->setText(QStringLiteral("%1 / %2 / %3 / %4")
                                  .arg(locale.toString(s.Lines[0]), locale.toString(s.Lines[1]),
                                       locale.toString(s.Lines[2]), locale.toString(s.Lines[3])));
    Value("lbTimePlayed")->setText(Duration(s.Seconds));
    number("lbStreak", s.Streak);
    number("lbBestStreak", s.BestStreak);

    // Either order gives the same chart, since each call lays it out again with what it holds of
    // the other.
    pbChart->SetLocale(locale);
    pbChart->SetGames(s.Games);
    // A refused file is not "no games": the problem above says what it is.
    lbNoGames->setVisible(s.Games.empty() && FProblem == TStatisticsProblem::None);
    lbProblem->setText(ProblemText());
    // A hidden label takes no room in the column, so the chart gets the space back once the
    // problem is gone.
    lbProblem->setVisible(FProblem != TStatisticsProblem::None);
    // Nothing to delete behind a folder or a pipe: Reset would only fail.
    btReset->setEnabled(FProblem != TStatisticsProblem::NotAFile);
}

void TfmStatistics::btResetClick()
{
    QMessageBox ask(QMessageBox::Question, windowTitle(),
                    Text("msgReset", "Delete all statistics? This cannot be undone."),
                    QMessageBox::Yes | QMessageBox::No, this);
    ask.setObjectName(QStringLiteral("msgReset"));
    ask.setTextFormat(Qt::PlainText);
    // Enter must not delete anything. Every answer but Yes, closing the box included, leaves the
    // file alone.
    ask.setDefaultButton(QMessageBox::No);
    if (ask.exec() != QMessageBox::Yes)
        return;
    const TStatisticsProblem problem = storage::ResetStatistics(FFile.toStdString());
    if (problem == TStatisticsProblem::None) {
        // Reads the file again instead of clearing the figures by hand, so the window shows what
        // is really stored.
        Reload();
        return;
    }
    // FStatistics is not touched on this path, so the figures stay in view. The flag is cleared
    // first because ProblemText() would otherwise speak of a game not added.
    FProblem = problem;
    FProblemRecording = false;
    ShowFigures();
    app::ShowPlainMessage(ProblemText(), this);
}
