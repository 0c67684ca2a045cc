// SPDX-License-Identifier: GPL-3.0-or-later
// Replays and statistics in the main window, on a real X server: a game
// played to its end counts in the statistics and shows on their chart, its
// replay is saved, kept with its high-score entry and played again in the
// window to the same end; a replay takes no input, and a file that is no
// playable replay is refused with a message and changes nothing.
#include "app/fmStatistics.h"
#include "app/unMain.h"
#include "app/unSplash.h"
#include "storage/udEdName.h"
#include "storage/unReplayFile.h"
#include "storage/unReplayStore.h"
#include "storage/unSettings.h"
#include "storage/unTopScores.h"
#include "tests/support/boards.h"
#include "tests/support/modal.h"
#include "tests/support/temp_dir.h"
#include "view/unScene.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <memory>

#include <sys/stat.h>

using namespace game;

namespace {

// The four windows over a program folder of their own, with the shipped
// language files and help pages.
class RecordWindow : public ::testing::Test {
protected:
    // Only the folder is prepared here and no window is made yet, so a test can still write its
    // own settings.ini or statistics.ini for Start() to find. The shipped files are copied, which
    // keeps the source tree out of reach of whatever the window writes.
    RecordWindow()
    {
        for (const char *folder : {"Language", "help"}) {
            const QString name = QString::fromLatin1(folder);
            QDir().mkpath(dir.Path(name));
            const QDir shipped(QStringLiteral(TRQ_SOURCE_DIR "/") + name);
            for (const QString &f : shipped.entryList(QDir::Files))
                QFile::copy(shipped.filePath(f), dir.Path(name + QLatin1Char('/') + f));
        }
    }
    // A test may have called Close() already; the pointers are null then and this second call does
    // nothing.
    ~RecordWindow() override { Close(); }

    // Can be called again after Close(), over the same folder, which is how a test starts the
    // program with different files in turn. It returns once the window is exposed and its start-up
    // step has run, so tests need no wait of their own.
    void Start()
    {
        main = std::make_unique<TfmMain>(dir.Root());
        splash = std::make_unique<TfmSplash>();
        scores = std::make_unique<TfmTopScores>();
        name = std::make_unique<TfmEdName>();
        // The window gets plain pointers; the fixture keeps ownership of all four objects.
        main->SetForms(splash.get(), scores.get(), name.get());
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get(), trqtest::WaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !main->StartUpPending(); }, trqtest::WaitMs));
    }
    // The main window is closed while the three windows handed to it still exist, and the objects
    // are destroyed after that. Without a main window there is nothing to close, and resetting a
    // null pointer is harmless.
    void Close()
    {
        if (main)
            main->close();
        name.reset();
        scores.reset();
        splash.reset();
        main.reset();
    }
    // Finds a child by object name, an action unless another type is given. ASSERT macros need a
    // function that returns void, so a missing part is recorded with ADD_FAILURE and null is
    // returned.
    template <class T = QAction>
    T *Part(const char *objectName)
    {
        T *part = main->findChild<T *>(QString::fromLatin1(objectName));
        if (!part)
            ADD_FAILURE() << "the main window has no " << objectName;
        return part;
    }
    // Runs end (which ends the game) and answers the name dialog and the table.
    void AnswerGameOver(const std::function<void()> &end, int deadlineMs = trqtest::WaitMs)
    {
        // Both drivers must exist before end() is called, because the dialogs can open inside that
        // call and hold it until they are answered. The deadline is a parameter because end() may
        // play a whole game before the first dialog appears.
        const trqtest::TModalDriver named(
            [&](QWidget *) {
                name->edName->setText(QStringLiteral("Ann"));
                QTest::keyClick(name->edName, Qt::Key_Return);
            },
            trqtest::Is(name.get()), deadlineMs);
        const trqtest::TModalDriver table(trqtest::ClickFirstButton, trqtest::Is(scores.get()), deadlineMs);
        end();
        // Waits for the table to be hidden as well as answered, so the caller goes on with no
        // dialog in the way.
        ASSERT_TRUE(QTest::qWaitFor([&] { return table.Done() && !scores->isVisible(); }, trqtest::WaitMs));
    }
    // A game lost at once: the board filled without lines, then Next.
    void LoseAGame(int score)
    {
        Part("act_new")->trigger();
        // The score and the cells are written directly into the game, so the new board has to come
        // to rest first; cubes still on the move would otherwise mix with the filled board.
        ASSERT_TRUE(QTest::qWaitFor([&] { return trqtest::Settled(main->Game().Board); }, trqtest::WaitMs));
        main->GameForTesting().Score = score;
        trqtest::FillWithoutLines(main->GameForTesting().Board);
        AnswerGameOver([&] { Part("act_run")->trigger(); });
    }
    QString Shown(const char *label) { return Part<QLabel>(label)->text(); }
    QString Path(const char *file) const { return dir.Path(QString::fromLatin1(file)); }
    QString Seed(const char *file) const
    {
        return QStringLiteral(TRQ_SOURCE_DIR "/tests/fuzz/seeds/fuzz_replay/") + QLatin1String(file);
    }

    // Declared first and therefore destroyed last: the folder is still there while the windows go.
    trqtest::TTempDir dir;
    std::unique_ptr<TfmMain> main;
    std::unique_ptr<TfmSplash> splash;
    std::unique_ptr<TfmTopScores> scores;
    std::unique_ptr<TfmEdName> name;
};

TEST_F(RecordWindow, AFinishedGameCountsInTheStatisticsAndItsDotIsOnTheChart)
{
    Start();
    // A game given up by New after its first turn counts too, as not finished,
    // with the line of three that its turn removed.
    Part("act_new")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return trqtest::Settled(main->Game().Board); }, trqtest::WaitMs));
    TBoard &board = main->GameForTesting().Board;
    // Emptying the board first leaves the row x = 1 to 3 at y = 1, z = 1 as the one line the turn
    // can find at its start. That is where the "1 / 0 / 0 / 0" expected below comes from.
    board = TBoard{};
    for (int x = 1; x <= 3; ++x)
        board(x, 1, 1) = TCell{false, false, false, true, clRed};
    Part("act_run")->trigger();
    // Turns alone is not enough: the turn must also have stopped running, or New would cut into
    // it.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return main->Game().Turns == 1 && !main->Game().NextRunning(); }, trqtest::WaitMs));
    // New inside LoseAGame() gives up the first game. A failed ASSERT there leaves just the
    // helper, so the macro around the call is what stops this test too.
    ASSERT_NO_FATAL_FAILURE(LoseAGame(1234));
    ASSERT_TRUE(QFile::exists(Path("statistics.ini")));

    QImage chart;
    QPointF dot;
    QString played, finished, best, lines;
    // Texts, dot position and picture are copied out while the statistics window is open, and
    // compared after it has closed.
    const trqtest::TModalDriver shown(
        [&](QWidget *w) {
            auto *s = static_cast<TfmStatistics *>(w);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(s, trqtest::WaitMs));
            played = s->findChild<QLabel *>(QStringLiteral("lbPlayedValue"))->text();
            finished = s->findChild<QLabel *>(QStringLiteral("lbFinishedValue"))->text();
            lines = s->findChild<QLabel *>(QStringLiteral("lbLinesValue"))->text();
            best = s->findChild<QLabel *>(QStringLiteral("lbBestScoreValue"))->text();
            // One point for each of the two games, in the order played: index 0 is the game given
            // up, index 1 the lost game with 1234 points.
            ASSERT_EQ(s->pbChart->ScorePoints().size(), 2);
            dot = s->pbChart->ScorePoints()[1];
            chart = s->pbChart->grab().toImage();
            s->accept();
        },
        trqtest::IsA<TfmStatistics>());
    // F3 reaches its action as a shortcut, which Qt delivers to the active window.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get(), trqtest::WaitMs));
    QTest::keyClick(main.get(), Qt::Key_F3);
    ASSERT_TRUE(shown.Done());
    EXPECT_EQ(played, QStringLiteral("2"));
    EXPECT_EQ(finished, QStringLiteral("1"));
    EXPECT_EQ(lines, QStringLiteral("1 / 0 / 0 / 0"));
    EXPECT_EQ(best, QStringLiteral("1,234"));
    // The dot is in widget coordinates while the grabbed image is in device pixels. At a ratio of
    // 2, a dot at (10.5, 20) is read at pixel (21, 40). The colour may be off by 12 summed over
    // the three channels: 5 + 4 + 3 passes, 13 in all does not.
    const QColor pixel = chart.pixelColor((dot * chart.devicePixelRatio()).toPoint());
    const QColor want = app::TStatisticsChart::ScoreColor;
    EXPECT_LE(std::abs(pixel.red() - want.red()) + std::abs(pixel.green() - want.green()) +
                  std::abs(pixel.blue() - want.blue()),
              12)
        << "a filled dot of the score's colour where the game stands";
}

TEST_F(RecordWindow, AStatisticsFileThatIsRefusedIsKeptAndTheGameEndSaysWhy)
{
    // The first file has a word where a number belongs. The second holds nothing but a section and
    // a comment, yet is 1,048,576 + 16 bytes long, so its size is the reason to refuse it.
    const struct {
        const char *what;
        std::string bytes;
        const char *says;
    } cases[] = {
        {"damaged", "[Statistics]\nVersion=1\nPlayed=many\n", "damaged"},
        {"too large", "[Statistics]\n; " + std::string(std::size_t(1) << 20, 'x') + "\n", "larger than"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Written before Start(), so the window meets the bad file from the beginning. Each case
        // gets a fresh window and replaces the file of the case before.
        trqtest::WriteBytes(Path("statistics.ini"), c.bytes);
        Start();
        QString message;
        const trqtest::TModalDriver told(
            [&](QWidget *w) {
                message = static_cast<QMessageBox *>(w)->text();
                trqtest::ClickFirstButton(w);
            },
            trqtest::IsA<QMessageBox>());
        ASSERT_NO_FATAL_FAILURE(LoseAGame(50));
        ASSERT_TRUE(QTest::qWaitFor([&] { return told.Done(); }, trqtest::WaitMs));
        EXPECT_TRUE(message.contains(QLatin1String(c.says))) << message.toStdString();
        EXPECT_TRUE(message.contains(Path("statistics.ini"))) << message.toStdString();
        // Closed before the file is compared, so that a write made on closing would be noticed as
        // well as one made at the game's end.
        Close();
        EXPECT_EQ(trqtest::ReadBytes(Path("statistics.ini")), c.bytes) << "never written over";
    }
}

TEST_F(RecordWindow, APlayedGameIsKeptWithItsEntrySavedAndReplayedToTheSameEnd)
{
    Start();
    EXPECT_FALSE(Part("act_savereplay")->isEnabled()) << "nothing ended yet";
    // A whole game from its New, Next after Next until the box is full. In
    // game 1253 no drop makes a line: no removal takes its seconds.
    AnswerGameOver(
        [&] {
            main->GameForTesting().New(1253);
            while (main->Game().Running()) {
                // The wait ends in two ways: the game is over, or the last turn is finished and
                // Next can be pressed again. Hence the second look at Running() before the
                // trigger.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        return !main->Game().Running() || (Part("act_run")->isEnabled() && !main->Game().NextRunning());
                    },
                    trqtest::WaitMs));
                if (main->Game().Running())
                    Part("act_run")->trigger();
            }
        },
        10 * trqtest::WaitMs);
    const int score = main->Game().Score;
    ASSERT_TRUE(Part("act_savereplay")->isEnabled());

    // Kept with the entry: a key in [Top] names a file in replays/.
    const storage::TSettings stored = storage::ReadSettings(Path("settings.ini").toStdString());
    ASSERT_EQ(stored.Top[0].score, score);
    // The entry stores a bare file name, which is resolved against the place of settings.ini. The
    // path is checked for being empty before anything is loaded from it.
    const std::string kept = storage::KeptReplayPath(Path("settings.ini").toStdString(), stored.Top[0].replay);
    ASSERT_FALSE(kept.empty()) << stored.Top[0].replay;
    EXPECT_EQ(storage::LoadReplayFile(kept).score, score);

    // Save replay, through its dialog.
    const QString saved = Path("mine.replay");
    const trqtest::TModalDriver dialog(
        [&](QWidget *w) {
            auto *d = static_cast<QFileDialog *>(w);
            d->selectFile(saved);
            // QFileDialog declares accept() protected, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(d, "accept");
        },
        trqtest::IsA<QFileDialog>());
    Part("act_savereplay")->trigger();
    ASSERT_TRUE(dialog.Done());
    ASSERT_TRUE(QFile::exists(saved));

    // Played in the window, as fast as it goes, to the recorded end.
    main->OpenGameFrom(saved);
    ASSERT_TRUE(main->ReplayShown());
    EXPECT_TRUE(Part<QWidget>("ReplayBar")->isVisible());
    // Picks the last speed by count, so the test does not depend on how many speeds the box
    // offers.
    Part<QComboBox>("cbReplaySpeed")->setCurrentIndex(Part<QComboBox>("cbReplaySpeed")->count() - 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->ReplayViewer().Over(); }, trqtest::WaitMs));
    // Three separate checks of the end: the player met no error, it found no difference from what
    // was recorded, and the window shows the score of the game as it was played live.
    EXPECT_FALSE(main->ReplayViewer().Player()->Failed());
    EXPECT_EQ(main->ReplayViewer().Player()->Mismatch(), "");
    EXPECT_EQ(Shown("lbDigiScore"), QString::number(score));

    // Stop: the player's game again, as it was.
    Part("act_replaystop")->trigger();
    EXPECT_FALSE(main->ReplayShown());
    EXPECT_TRUE(Part<QWidget>("Scene")->isVisible());
    EXPECT_FALSE(main->Game().Paused());
}

TEST_F(RecordWindow, NoClickOrKeyMovesAnythingDuringAReplay)
{
    Start();
    Part("act_new")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return trqtest::Settled(main->Game().Board); }, trqtest::WaitMs));
    const TBoard before = main->Game().Board;
    const int turnsBefore = main->Game().Turns;

    main->OpenGameFrom(Seed("soak_game.replay"));
    ASSERT_TRUE(main->ReplayShown());
    EXPECT_TRUE(main->Game().Paused()) << "the player's game waits";
    Part("act_replayplay")->trigger(); // held, so that only input could change the board
    ASSERT_FALSE(main->ReplayViewer().Playing());
    // A reference, so the checks below read the replayed game as it is by then; shown is a copy
    // and stays as it was. The cast is there to reach Game(), and the test only reads through it.
    const TGame &replayed = const_cast<app::TReplayViewer &>(main->ReplayViewer()).Game();
    const TBoard shown = replayed.Board;
    ASSERT_GT(shown.OccupiedCount(), 0) << "the first cubes stand in the replayed box";
    // Compared along with the board: input that moved the replay on without changing a cell would
    // show here.
    const std::uint64_t played = main->ReplayViewer().Player()->Played();

    auto *scene = Part<view::TScene>("ReplayScene");
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get(), trqtest::WaitMs));
    // Clicks the top cube of each occupied column, plain and with Ctrl. A column of height 2 is
    // clicked at cell (x, 2, z); one of height 0 is skipped.
    for (int x = 1; x <= BoardSize; ++x)
        for (int z = 1; z <= BoardSize; ++z)
            if (const int h = ColumnHeight(shown, x, z)) {
                const QPoint at = scene->ProjectCell(x, h, z).toPoint();
                QTest::mouseClick(scene, Qt::LeftButton, Qt::NoModifier, at);
                QTest::mouseClick(scene, Qt::LeftButton, Qt::ControlModifier, at);
            }
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Space, Qt::Key_Return, Qt::Key_P})
        QTest::keyClick(main.get(), key);
    QTest::keyClick(main.get(), Qt::Key_Z, Qt::ControlModifier);

    EXPECT_EQ(replayed.Board, shown);
    EXPECT_EQ(main->ReplayViewer().Player()->Played(), played);
    EXPECT_EQ(main->Game().Board, before);
    EXPECT_EQ(main->Game().Turns, turnsBefore);
    EXPECT_TRUE(main->Game().Paused());

    // New leaves the replay for a game of the player's own.
    Part("act_new")->trigger();
    EXPECT_FALSE(main->ReplayShown());
    EXPECT_FALSE(main->Game().Paused());
    EXPECT_EQ(main->Game().Turns, 0);
}

TEST_F(RecordWindow, AFileThatIsNoPlayableReplayIsRefusedWithAMessageAndNothingElse)
{
    const std::string good = trqtest::ReadBytes(Seed("soak_game.replay"));
    // Changes the first occurrence of from in the good replay. The text must occur there:
    // otherwise find() returns npos and replace() throws std::out_of_range.
    const auto edited = [&](const std::string &from, const std::string &to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Each file differs from the good one in a single respect, so the expected words name that
    // reason. The changed score leaves the file well formed; its fault lies in the game's end. The
    // last case appends 9 MiB of empty lines to a replay that is otherwise unchanged.
    const struct {
        const char *what;
        std::string bytes;
        const char *says;
    } cases[] = {
        {"another format", edited("trilliqube-replay 1", "trilliqube-replay 9"), "format"},
        {"an unknown event", edited("f clear", "f jump"), ":14: "},
        {"an end it does not reach", edited("score 18", "score 19"), "score"},
        {"beyond the size limit", good + std::string(std::size_t(9) << 20, '\n'), "larger than"},
    };
    Start();
    Part("act_new")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return trqtest::Settled(main->Game().Board); }, trqtest::WaitMs));
    main->GameForTesting().SetPaused(true); // the board stands still while the files are tried
    const TBoard before = main->Game().Board;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = Path("hostile.replay");
        trqtest::WriteBytes(file, c.bytes);
        const QString message = trqtest::MessageOf([&] { main->OpenGameFrom(file); });
        // Every refusal opens with the same sentence; the particular reason is looked for
        // separately.
        EXPECT_TRUE(message.startsWith(QStringLiteral("This file is no replay that the game can play.")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.says))) << message.toStdString();
        EXPECT_FALSE(main->ReplayShown());
        EXPECT_EQ(main->Game().Board, before);
        EXPECT_TRUE(main->Game().Running());
    }
    // A pipe in a replay's place is refused without waiting for a writer.
    const QString pipe = Path("pipe.replay");
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here. If the file type were not checked first, this test would hang instead of failing.
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    EXPECT_TRUE(trqtest::MessageOf([&] { main->OpenGameFrom(pipe); }).contains(QLatin1String("not a regular file")));
    EXPECT_FALSE(main->ReplayShown());
}

TEST_F(RecordWindow, ADoubleClickOnAnEntryWithAKeptReplayPlaysIt)
{
    // An entry with its replay, and one whose name was edited to leave the folder.
    QDir().mkpath(Path("replays"));
    ASSERT_TRUE(QFile::copy(Seed("soak_game.replay"), Path("replays/20261216-101010-3569836027.replay")));
    // Bob's entry points at settings.ini, which does exist one folder up, so a refusal cannot be
    // put down to a missing file.
    trqtest::WriteBytes(Path("settings.ini"), "[Top]\nPos1=Ann\nPosLv1=2\nPosSc1=18\n"
                                              "PosRp1=20261216-101010-3569836027.replay\n"
                                              "Pos2=Bob\nPosSc2=10\nPosRp2=../settings.ini\n");
    Start();
    const auto doubleClick = [&](int row) {
        const trqtest::TModalDriver table(
            [&](QWidget *) {
                QTreeWidget *list = scores->lvScores;
                ASSERT_TRUE(QTest::qWaitForWindowExposed(scores.get(), trqtest::WaitMs));
                // The rectangle is in viewport coordinates, so the clicks go to the viewport and
                // not to the list itself.
                const QRect at = list->visualItemRect(list->topLevelItem(row));
                // A double-click is a click and then the second press.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
                if (scores->isVisible())
                    scores->reject(); // a row without a replay leaves the window open
            },
            trqtest::Is(scores.get()));
        Part("act_topscores")->trigger();
        ASSERT_TRUE(table.Done());
    };
    // Rows count from 0: Ann, Bob, then a place without an entry. The rows that must not start a
    // replay come first, while ReplayShown() is still false from the start.
    doubleClick(2); // no replay
    EXPECT_FALSE(main->ReplayShown());

    const QString refused = trqtest::MessageOf([&] { doubleClick(1); });
    // The message quotes the name just as the settings file holds it.
    EXPECT_TRUE(refused.endsWith(QStringLiteral("\n../settings.ini"))) << refused.toStdString();
    EXPECT_FALSE(main->ReplayShown());

    doubleClick(0);
    ASSERT_TRUE(main->ReplayShown());
    // The total belongs to soak_game.replay and shows that the copied file was the one opened;
    // replacing that seed means changing this number.
    EXPECT_EQ(main->ReplayViewer().Player()->Total(), 673u);
}

} // namespace
