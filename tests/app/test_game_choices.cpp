// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the preview, numbered games, the hint and relaxed
// mode, driven with real keys and clicks under a real X server.
#include "app/unMain.h"
#include "game/unHint.h"
#include "game/unRandom.h"
#include "i18n/kvTranslator.h"
#include "storage/udEdName.h"
#include "storage/unSettings.h"
#include "storage/unTopScores.h"
#include "tests/support/boards.h"
#include "tests/support/modal.h"
#include "tests/support/temp_dir.h"
#include "view/unScene.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>
#include <string>

using namespace game;
using storage::ReadSettings;
using storage::rec;
using view::TScene;

namespace {

// The program's windows in a folder of their own, with the shipped languages.
class GameChoices : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start()); }
    void TearDown() override { Close(); }
    void Start()
    {
        const QDir shipped(QStringLiteral(TRQ_SOURCE_DIR "/Language"));
        QDir().mkpath(dir.Path(QStringLiteral("Language")));
        for (const QString &f : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(f), dir.Path(QStringLiteral("Language/") + f));
        main = std::make_unique<TfmMain>(dir.Root());
        scores = std::make_unique<TfmTopScores>();
        name = std::make_unique<TfmEdName>();
        main->SetForms(nullptr, scores.get(), name.get());
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get(), trqtest::WaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !main->StartUpPending(); }, trqtest::WaitMs));
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get(), trqtest::WaitMs));
    }
    // Back to the main window after a dialog, so that its keys reach it.
    void Activate()
    {
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get(), trqtest::WaitMs));
    }
    void Close()
    {
        if (main)
            main->close();
        name.reset();
        scores.reset();
        main.reset();
    }
    template <class T = QAction>
    T *Part(const char *objectName) const
    {
        T *part = main->findChild<T *>(QString::fromLatin1(objectName));
        EXPECT_TRUE(part) << "the main window has no " << objectName;
        return part;
    }
    TScene &Scene() const { return *Part<TScene>("Scene"); }
    // A new game, its first cubes landed.
    void NewGame()
    {
        QTest::keyClick(main.get(), Qt::Key_N, Qt::ControlModifier);
        ASSERT_TRUE(main->Game().Running());
        // Until the fall has ended: a hint is given only then.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return trqtest::Settled(main->Game().Board) && !main->HostForTesting().ScrollTimer().Enabled(); },
            trqtest::WaitMs));
    }
    // Ctrl+G, typed answers the number dialog; refused, the message shown after it.
    QString TypeNumber(const QString &typed, bool refused = false)
    {
        const trqtest::TModalDriver ask(
            [&](QWidget *w) {
                auto *edit = w->findChild<QLineEdit *>();
                edit->clear();
                QTest::keyClicks(edit, typed);
                QTest::keyClick(edit, Qt::Key_Return);
            },
            trqtest::IsA<QInputDialog>());
        const auto press = [&] { QTest::keyClick(main.get(), Qt::Key_G, Qt::ControlModifier); };
        QString message;
        if (refused)
            message = trqtest::MessageOf(press);
        else
            press();
        EXPECT_TRUE(ask.Done());
        Activate();
        return message;
    }
    QString Text(const char *key) const
    {
        return main->Translator().ReadTranslation(QStringLiteral("TfmMain"), QString::fromLatin1(key));
    }
    std::string Cells() const
    {
        std::string cells;
        for (const TCell &c : main->Game().Board.Cells)
            cells += c.Occupied ? static_cast<char>('a' + PaletteIndex(c.Color)) : '.';
        return cells;
    }

    trqtest::TTempDir dir;
    std::unique_ptr<TfmMain> main;
    std::unique_ptr<TfmTopScores> scores;
    std::unique_ptr<TfmEdName> name;
};

// The colour drawn at a point of a widget, in its logical pixels.
QColor ColourAt(QWidget *w, QPoint at)
{
    const QImage image = w->grab().toImage();
    return image.pixelColor((QPointF(at) * image.devicePixelRatio()).toPoint());
}

QColor Shown(TColor stored, const TScene &scene)
{
    const TColor c = scene.Theme().CubeColor(stored);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

} // namespace

TEST_F(GameChoices, PreviewShowsTheNextDropSurvivesSaveAndOpenAndItsSwitchIsKept)
{
    auto *preview = Part<QWidget>("NextDrop");
    EXPECT_FALSE(preview->isVisible()) << "no game, no preview";
    ASSERT_NO_FATAL_FAILURE(NewGame());
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->isVisible(); }, trqtest::WaitMs));
    // Faces of 18 pixels, 4 apart, three to a row: the count of the drop, in the drop's colours.
    const auto face = [](int i) { return QPoint((i % 3) * 22 + 9, (i / 3) * 22 + 9); };
    const auto showsDrop = [&] {
        const TGame &g = main->Game();
        for (int i = 0; i < g.NextDropCount(); ++i)
            if (ColourAt(preview, face(i)) != Shown(g.NextColors[static_cast<std::size_t>(i)], Scene()))
                return false;
        return true;
    };
    EXPECT_EQ(main->Game().NextDropCount(), 6);
    EXPECT_TRUE(showsDrop());
    // A top layer with two free cells: the drop brings two cubes, the others are not drawn.
    trqtest::FillWithoutLines(main->GameForTesting().Board);
    main->GameForTesting().Board(1, BoardSize, 1).Occupied = false;
    main->GameForTesting().Board(2, BoardSize, 1).Occupied = false;
    main->HostForTesting().ShowBoard();
    EXPECT_EQ(main->Game().NextDropCount(), 2);
    const QColor background = ColourAt(preview, face(5));
    EXPECT_TRUE(showsDrop());
    EXPECT_EQ(ColourAt(preview, face(2)), background) << "a third face for a drop of two";
    NewGame();

    const std::array<TColor, 6> saved = main->Game().NextColors;
    const QString file = dir.Path(QStringLiteral("preview.sav"));
    ASSERT_TRUE(main->SaveGameTo(file));
    ASSERT_NO_FATAL_FAILURE(NewGame());
    ASSERT_NE(main->Game().NextColors, saved) << "another game draws other colours";
    main->OpenGameFrom(file);
    EXPECT_EQ(main->Game().NextColors, saved);
    EXPECT_TRUE(showsDrop());

    QTest::keyClick(main.get(), Qt::Key_V);
    EXPECT_FALSE(Part("act_preview")->isChecked());
    EXPECT_FALSE(preview->isVisible());
    Close();
    EXPECT_FALSE(ReadSettings(dir.File("settings.ini")).ShowNext);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_FALSE(Part("act_preview")->isChecked()) << "kept from the last run";
}

TEST_F(GameChoices, ANumberGivesItsGameAgainRestartAndTheGameOfTheDay)
{
    TypeNumber(QStringLiteral("4242"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trqtest::Settled(main->Game().Board); }, trqtest::WaitMs));
    ASSERT_EQ(main->Game().Number(), 4242u);
    EXPECT_EQ(Part<QLabel>("lbGameNo")->text(), QStringLiteral("4242"));
    EXPECT_TRUE(Part<QLabel>("lbGameNo")->isVisible());
    const std::string first = Cells();
    ASSERT_NO_FATAL_FAILURE(NewGame());
    ASSERT_NE(Cells(), first);

    // The same number, the same first board; after a turn, Restart brings it back.
    TypeNumber(QStringLiteral("4242"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trqtest::Settled(main->Game().Board); }, trqtest::WaitMs));
    EXPECT_EQ(Cells(), first);
    QTest::keyClick(main.get(), Qt::Key_Return);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return main->Game().Turns == 1 && !main->Game().NextRunning(); }, trqtest::WaitMs));
    ASSERT_NE(Cells(), first);
    QTest::keyClick(main.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return trqtest::Settled(main->Game().Board); }, trqtest::WaitMs));
    EXPECT_EQ(Cells(), first);
    EXPECT_EQ(main->Game().Turns, 0);

    // What is no number is refused with a message, and the game goes on.
    for (const char *typed : {"42x", "-1", "4294967296", ""}) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(TypeNumber(QString::fromLatin1(typed), true), Text("msgNumberInvalid"));
        EXPECT_EQ(main->Game().Number(), 4242u);
    }
    TypeNumber(QStringLiteral(" 4294967295 ")); // blanks around the digits are no error
    EXPECT_EQ(main->Game().Number(), 4294967295u);

    const QDate today = QDate::currentDate();
    QTest::keyClick(main.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(main->Game().Number(), DailyNumber(today.year(), today.month(), today.day()));
}

TEST_F(GameChoices, TheHintMarksAMoveThatClicksPlayAndItRemovesTheAnnouncedCubes)
{
    ASSERT_NO_FATAL_FAILURE(NewGame());
    // Two red cubes at the front left, a third one on its own further back:
    // the one move that makes a line.
    TGame &g = main->GameForTesting();
    g.ResetCells();
    for (const TCellRef c : {TCellRef{1, 1, 6}, TCellRef{2, 1, 6}, TCellRef{5, 1, 2}}) {
        g.Board(c.X, c.Y, c.Z).Occupied = true;
        g.Board(c.X, c.Y, c.Z).Color = clRed;
    }
    g.Board(4, 1, 3).Occupied = true;
    g.Board(4, 1, 3).Color = clBlue;
    main->HostForTesting().ShowBoard();
    const auto expected = FindHint(g.Board);
    ASSERT_TRUE(expected.has_value());
    ASSERT_EQ(expected->removed, 3);

    // The first hint of a game asks first; No gives none.
    const auto answer = [&](QMessageBox::StandardButton button) {
        return std::make_unique<trqtest::TModalDriver>(
            [button](QWidget *w) { QTest::mouseClick(static_cast<QMessageBox *>(w)->button(button), Qt::LeftButton); },
            [](QWidget *w) { return w->objectName() == QLatin1String("HintConfirm"); });
    };
    {
        const auto no = answer(QMessageBox::No);
        QTest::keyClick(main.get(), Qt::Key_H);
        EXPECT_TRUE(no->Done());
    }
    Activate();
    EXPECT_FALSE(Scene().HintMark());
    EXPECT_FALSE(g.HintUsed);
    EXPECT_FALSE(Part<QLabel>("lbHintUsed")->isVisible());
    {
        const auto yes = answer(QMessageBox::Yes);
        QTest::keyClick(main.get(), Qt::Key_H);
        EXPECT_TRUE(yes->Done());
    }
    Activate();
    const auto mark = Scene().HintMark();
    ASSERT_TRUE(mark.has_value());
    EXPECT_EQ(mark->first, expected->from);
    EXPECT_EQ(mark->second, expected->to);
    EXPECT_TRUE(Part<QWidget>("HintMark")->isVisible());
    EXPECT_TRUE(Part<QLabel>("lbHintUsed")->isVisible());

    // The marked column by the arrow keys (from the front: right and away),
    // the marked cube by a click, the drop by a click beside the box.
    for (int i = 0; i < BoardSize; ++i) {
        QTest::keyClick(main.get(), Qt::Key_Left);
        QTest::keyClick(main.get(), Qt::Key_Down);
    }
    for (int i = 1; i < expected->to.X; ++i)
        QTest::keyClick(main.get(), Qt::Key_Right);
    for (int i = 1; i < BoardSize + 1 - expected->to.Z; ++i)
        QTest::keyClick(main.get(), Qt::Key_Up);
    const TCellRef from = expected->from;
    QTest::mouseClick(&Scene(), Qt::LeftButton, {}, Scene().ProjectCell(from.X, from.Y, from.Z).toPoint());
    ASSERT_TRUE(g.Selected().has_value());
    EXPECT_TRUE(Scene().HintMark()) << "picking up is no move yet";
    QTest::mouseClick(&Scene(), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(g.MoveDone);
    EXPECT_TRUE(g.Board(expected->to.X, expected->to.Y, expected->to.Z).Occupied);
    EXPECT_FALSE(Scene().HintMark()) << "the move clears the mark";
    EXPECT_FALSE(Part<QWidget>("HintMark")->isVisible());

    const int before = g.Score;
    QTest::keyClick(main.get(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !g.NextRunning(); }, trqtest::WaitMs));
    EXPECT_EQ(g.Score - before, expected->removed * g.Level);
    EXPECT_EQ(g.Board.OccupiedCount(), 1);

    // No move removes anything now: the panel says so, and asks nothing again.
    QTest::keyClick(main.get(), Qt::Key_H);
    EXPECT_TRUE(Part<QLabel>("lbNoHint")->isVisible());
    EXPECT_FALSE(Scene().HintMark());
}

// The clock's ticks made fast: in relaxed mode they never move the gauge nor
// end a turn, in a timed game they do.
TEST_F(GameChoices, RelaxedModeStopsTheClockAndKeepsItsOwnTable)
{
    auto &clock = main->HostForTesting().GameTimer();
    int ticks = 0;
    const auto tick = clock.OnTimer;
    clock.OnTimer = [&ticks, tick] {
        ++ticks;
        tick();
    };
    ASSERT_NO_FATAL_FAILURE(NewGame());
    EXPECT_TRUE(Part<QLabel>("lbTimedGame")->isVisible());
    clock.SetInterval(20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, trqtest::WaitMs));
    EXPECT_LT(Part<QProgressBar>("progress")->value(), 100) << "a timed game's clock runs";

    auto *menu = Part<QMenu>("popGames");
    ASSERT_TRUE(menu->actions().contains(Part("act_relaxed")));
    Part("act_relaxed")->trigger();
    EXPECT_FALSE(main->Game().Relaxed) << "the choice is for the next game";
    ASSERT_NO_FATAL_FAILURE(NewGame());
    EXPECT_TRUE(main->Game().Relaxed);
    EXPECT_TRUE(Part<QLabel>("lbRelaxedGame")->isVisible());
    EXPECT_FALSE(Part<QLabel>("lbTimedGame")->isVisible());
    ticks = 0;
    clock.SetInterval(20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 12; }, trqtest::WaitMs));
    EXPECT_EQ(Part<QProgressBar>("progress")->value(), 100);
    EXPECT_EQ(main->Game().Turns, 0) << "only Next ends a turn";

    // The game ends: its result, with its number, goes to the relaxed table only.
    main->GameForTesting().Score = 30;
    trqtest::FillWithoutLines(main->GameForTesting().Board);
    const std::uint32_t number = main->Game().Number();
    const trqtest::TModalDriver nameAsked(
        [&](QWidget *) {
            name->edName->setText(QStringLiteral("Rae"));
            QTest::keyClick(name->edName, Qt::Key_Return);
        },
        trqtest::Is(name.get()));
    bool relaxedShown = false;
    const trqtest::TModalDriver tableShown(
        [&](QWidget *table) {
            relaxedShown = scores->lbRelaxed->isVisible();
            trqtest::ClickFirstButton(table);
        },
        trqtest::Is(scores.get()));
    QTest::keyClick(main.get(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tableShown.Done() && !scores->isVisible(); }, trqtest::WaitMs));
    EXPECT_TRUE(relaxedShown) << "the table of the mode played, titled";
    const rec want{"Rae", 1, 30, number, false};
    EXPECT_EQ(scores->RelaxedList[0], want);
    EXPECT_EQ(scores->TopList[0], rec{});
    EXPECT_EQ(scores->lvScores->topLevelItem(0)->text(3), QString::number(number));
    const storage::TSettings kept = ReadSettings(dir.File("settings.ini"));
    EXPECT_EQ(kept.TopRelaxed[0], want);
    EXPECT_EQ(kept.Top[0], rec{});
    EXPECT_TRUE(kept.Relaxed) << "the choice is kept for the next start";
}
