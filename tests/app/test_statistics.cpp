// SPDX-License-Identifier: GPL-3.0-or-later
// The Statistics window on a real X server with the shipped language files:
// a recorded game in the figures and on the chart, Reset with its question, a
// refused file, and the texts of every language, switched while it is open.
#include "app/fmStatistics.h"
#include "i18n/kvTranslator.h"
#include "tests/support/modal.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <utility>

using storage::TGameRecord;
using storage::TStatisticsProblem;

namespace {

// Gives each test its own temporary folder with copies of the language files, a translator set to
// English and a path for the statistics file. The tests feed games to the window through
// RecordGame or click its buttons, then compare labels found by object name, chart points, grabbed
// pixels and the file itself. Expected texts come from the same translator the window holds, so a
// language switch moves both sides of a comparison together.
class StatisticsWindow : public ::testing::Test {
protected:
    StatisticsWindow()
    {
        // QFile::copy does not create folders, so the target must exist before the loop.
        QDir().mkpath(dir.Path(QStringLiteral("Language")));
        const QDir shipped(QStringLiteral(TRQ_SOURCE_DIR "/Language"));
        for (const QString &f : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(f), dir.Path(QStringLiteral("Language/") + f));
        translator.SetBaseFolder(dir.Root());
        translator.SetDirectory(QStringLiteral("Language"));
        translator.Loaded();
        // The tests rely on this start: literals such as "1,200" hold for English formatting only.
        translator.SetLanguage(QStringLiteral("English"));
    }

    void Show(TfmStatistics &w)
    {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, trqtest::WaitMs));
    }
    QString Value(const TfmStatistics &w, const char *name)
    {
        const auto *label = w.findChild<QLabel *>(QString::fromLatin1(name) + QStringLiteral("Value"));
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Looks the text up in the language active at the call, so call it after SetLanguage. Line
    // ends are reduced to "\n" to match what the widgets show.
    QString Entry(const char *name)
    {
        QString text = translator.ReadTranslation(QStringLiteral("TfmStatistics"), QString::fromLatin1(name));
        return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }

    // Must stay declared before file, whose initializer calls dir.Path().
    trqtest::TTempDir dir;
    kv::TkvTranslator translator;
    // Only a path: nothing exists there until a game is recorded or a test writes it.
    QString file = dir.Path(QStringLiteral("statistics.ini"));
};

// The fixed values give the expected figures: 3725 seconds is 1:02:05, and 3 + 1 + 1 + 0 makes 5
// lines a game.
TGameRecord Game(int score, int level, bool finished)
{
    TGameRecord g;
    g.ended = 1714566896;
    g.score = score;
    g.level = level;
    g.finished = finished;
    g.seconds = 3725;
    g.lines = {3, 1, 1, 0};
    return g;
}

// The colour of the chart's pixel under a point it exposes.
QColor PixelAt(TfmStatistics &w, QPointF at)
{
    // The grab is in device pixels while chart points are logical: at a ratio of 2, point (10, 20)
    // is read at pixel (20, 40).
    const QImage shot = w.pbChart->grab().toImage();
    return shot.pixelColor((at * shot.devicePixelRatio()).toPoint());
}

// Sums the differences of the three channels, leaving room for smoothing: 4 + 4 + 4 passes, 13 in
// one channel does not.
bool Near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 12;
}

TEST_F(StatisticsWindow, ARecordedGameIsCountedAndDrawn)
{
    TfmStatistics w(&translator, file);
    Show(w);
    EXPECT_TRUE(w.lbNoGames->isVisible());
    EXPECT_TRUE(w.pbChart->ScorePoints().isEmpty());

    ASSERT_TRUE(w.RecordGame(Game(1200, 4, true)));
    EXPECT_EQ(Value(w, "lbPlayed"), QStringLiteral("1"));
    EXPECT_EQ(Value(w, "lbFinished"), QStringLiteral("1"));
    EXPECT_EQ(Value(w, "lbBestScore"), QStringLiteral("1,200"));
    EXPECT_EQ(Value(w, "lbTimePlayed"), QStringLiteral("1:02:05"));
    EXPECT_EQ(Value(w, "lbLines"), QStringLiteral("3 / 1 / 1 / 0"));
    EXPECT_FALSE(w.lbNoGames->isVisible());
    ASSERT_EQ(w.pbChart->ScorePoints().size(), 1);
    const QPointF first = w.pbChart->ScorePoints()[0];
    EXPECT_TRUE(w.pbChart->PlotArea().contains(first));
    EXPECT_TRUE(Near(PixelAt(w, first), app::TStatisticsChart::ScoreColor)) << "a finished game is a filled dot";

    // A game given up: counted, drawn hollow, lower and to the right.
    ASSERT_TRUE(w.RecordGame(Game(300, 2, false)));
    EXPECT_EQ(Value(w, "lbPlayed"), QStringLiteral("2"));
    EXPECT_EQ(Value(w, "lbFinished"), QStringLiteral("1"));
    // Games given up count here too: 10 lines over 2 games.
    EXPECT_EQ(Value(w, "lbLinesPerGame"), QStringLiteral("5.0"));
    ASSERT_EQ(w.pbChart->ScorePoints().size(), 2);
    const QPointF second = w.pbChart->ScorePoints()[1];
    EXPECT_LT(w.pbChart->ScorePoints()[0].x(), second.x());
    // Widget y grows downwards, so the lower score of 300 has the larger y.
    EXPECT_GT(second.y(), w.pbChart->ScorePoints()[0].y());
    EXPECT_GT(w.pbChart->LevelPoints()[1].y(), w.pbChart->LevelPoints()[0].y());
    EXPECT_FALSE(Near(PixelAt(w, second), app::TStatisticsChart::ScoreColor));

    // The next run of the program finds both in the file.
    TfmStatistics again(&translator, file);
    Show(again);
    // The first window is still alive, so the games must have been written by RecordGame and not
    // on closing.
    EXPECT_EQ(again.Statistics(), w.Statistics());
    EXPECT_EQ(again.pbChart->ScorePoints().size(), 2);
}

TEST_F(StatisticsWindow, ResetAsksFirstAndThenClears)
{
    TfmStatistics w(&translator, file);
    ASSERT_TRUE(w.RecordGame(Game(1200, 4, true)));
    ASSERT_TRUE(w.RecordGame(Game(800, 3, true)));
    Show(w);
    // The driver must exist before the click that opens the box, because the box is answered while
    // mouseClick is still running. It writes to asked by reference, so that string has to outlive
    // it.
    const auto answer = [&](QMessageBox::StandardButton button, QString &asked) {
        return std::make_unique<trqtest::TModalDriver>(
            [button, &asked](QWidget *box) {
                auto *ask = static_cast<QMessageBox *>(box);
                asked = ask->text();
                QTest::mouseClick(ask->button(button), Qt::LeftButton);
            },
            trqtest::IsA<QMessageBox>());
    };

    QString asked;
    {
        // The block ends this driver before the one for the second question is made.
        const auto no = answer(QMessageBox::No, asked);
        QTest::mouseClick(w.btReset, Qt::LeftButton);
        EXPECT_TRUE(no->Done());
    }
    EXPECT_EQ(asked, Entry("msgReset"));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(w.Statistics().Played, 2);

    {
        const auto yes = answer(QMessageBox::Yes, asked);
        QTest::mouseClick(w.btReset, Qt::LeftButton);
        EXPECT_TRUE(yes->Done());
    }
    // Yes removes the file itself, where No left both it and the count of 2 untouched.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(Value(w, "lbPlayed"), QStringLiteral("0"));
    EXPECT_TRUE(w.pbChart->ScorePoints().isEmpty());
    EXPECT_TRUE(w.lbNoGames->isVisible());
    ASSERT_TRUE(w.RecordGame(Game(10, 1, true)));
    EXPECT_EQ(w.Statistics().Played, 1) << "counting starts afresh";
}

TEST_F(StatisticsWindow, ADamagedFileIsNamedInTheActiveLanguageAndKept)
{
    // "many" is not a number, which is enough for the whole file to be refused.
    const std::string damaged = "[Statistics]\nVersion=1\nPlayed=many\n";
    trqtest::WriteBytes(file, damaged);
    TfmStatistics w(&translator, file);
    Show(w);
    EXPECT_EQ(w.Problem(), TStatisticsProblem::Damaged);
    EXPECT_TRUE(w.lbProblem->isVisible());
    EXPECT_EQ(w.lbProblem->text(), Entry("msgDamaged") + QLatin1Char('\n') + file);

    EXPECT_FALSE(w.RecordGame(Game(1200, 4, true)));
    // Three parts, one below the other: the game was not added, the reason, and the path.
    EXPECT_EQ(w.ProblemText(),
              Entry("msgNotRecorded") + QLatin1Char('\n') + Entry("msgDamaged") + QLatin1Char('\n') + file);
    // A refused file stays byte for byte as it was, even after an attempt to record.
    EXPECT_EQ(trqtest::ReadBytes(file), damaged);

    translator.SetLanguage(QStringLiteral("German")); // while the window is open
    EXPECT_EQ(w.lbProblem->text(), w.ProblemText());
    EXPECT_TRUE(w.ProblemText().startsWith(Entry("msgNotRecorded"))) << w.ProblemText().toStdString();
    // Without this, a German entry that merely repeated the English text would pass the check
    // above.
    EXPECT_NE(Entry("msgNotRecorded"), QStringLiteral("This game was not added to the statistics."));
}

TEST_F(StatisticsWindow, EveryLanguageGivesEveryTextAndItsOwnNumbers)
{
    TfmStatistics w(&translator, file);
    // Both games have 5 lines, so the average is 5.0 in every language, and a best score of 2000
    // is long enough to show a thousands separator.
    for (const auto &[score, level] : {std::pair{1500, 5}, std::pair{2000, 7}})
        ASSERT_TRUE(w.RecordGame(Game(score, level, true)));
    Show(w);
    for (const QString &language : translator.LanguageList()) {
        SCOPED_TRACE(language.toStdString());
        translator.SetLanguage(language);
        EXPECT_EQ(w.windowTitle(), Entry("Self"));
        for (const char *name : {"lbPlayed", "lbStreak", "lbLegendScore", "lbLegendLevel", "lbNoGames"}) {
            const auto *label = w.findChild<QLabel *>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr) << name;
            // Only the part before the first "~" is the caption; an entry without one is compared
            // whole.
            EXPECT_EQ(label->text(), Entry(name).section(QLatin1Char('~'), 0, 0)) << name;
        }
        EXPECT_EQ(w.btReset->text(), Entry("btReset").section(QLatin1Char('~'), 0, 0));
        EXPECT_FALSE(w.btReset->toolTip().isEmpty());
        // Each language file names its own locale, from which the expected number formats are
        // built.
        const QLocale locale(translator.ReadTranslation(QStringLiteral("Strings"), QStringLiteral("Locale")));
        EXPECT_EQ(Value(w, "lbLinesPerGame"), locale.toString(5.0, 'f', 1));
        EXPECT_EQ(Value(w, "lbBestScore"), locale.toString(2000));
    }
    // The loop leaves its last language active, so this depends on Russian ending LanguageList().
    EXPECT_EQ(Value(w, "lbLinesPerGame"), QStringLiteral("5,0")) << "the last language, Russian, writes a comma";
}

} // namespace
