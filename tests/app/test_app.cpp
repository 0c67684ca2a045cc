// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program's windows under a real X server with real input: start-up
// and close with settings.ini, game over with the name dialog and the table,
// saving and opening, switching the language, the about box.
#include "app/unApplication.h"
#include "app/unGlWarmUp.h"
#include "app/unMain.h"
#include "app/unPlacement.h"
#include "app/unSplash.h"
#include "app/unVersion.h"
#include "game/unMove.h"
#include "i18n/kvTranslator.h"
#include "storage/udEdName.h"
#include "storage/unProfile.h"
#include "storage/unSettings.h"
#include "storage/unTopScores.h"
#include "tests/support/boards.h"
#include "tests/support/frames.h"
#include "tests/support/glide.h"
#include "tests/support/modal.h"
#include "tests/support/qt_test_main.h"
#include "tests/support/temp_dir.h"
#include "view/unScene.h"
#include "view/unTheme.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QCompleter>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QProcess>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <memory>

using namespace game;
using namespace storage;
using namespace view;
using namespace app;

namespace {

// A fresh program folder: the language files and help pages beside a settings.ini of the test's choice.
class Program {
public:
    Program()
    {
        for (const QString &folder : {QStringLiteral("Language"), QStringLiteral("help")}) {
            QDir().mkpath(dir.filePath(folder));
            const QDir src(QStringLiteral(TRQ_SOURCE_DIR "/") + folder);
            for (const QString &f : src.entryList(QDir::Files))
                QFile::copy(src.filePath(f), dir.filePath(folder + QLatin1Char('/') + f));
        }
    }
    QString Path(const QString &name) const { return dir.filePath(name); }
    void WriteSettings(const QByteArray &text) const
    {
        QFile f(Path(QStringLiteral("settings.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The four windows, as main() makes them, not shown yet.
    void Build()
    {
        main = std::make_unique<TfmMain>(dir.path());
        splash = std::make_unique<TfmSplash>();
        scores = std::make_unique<TfmTopScores>();
        name = std::make_unique<TfmEdName>();
        main->SetForms(splash.get(), scores.get(), name.get());
    }
    // Creates the four windows as the program does and runs the start-up step;
    // beforeStep runs between the two.
    void Start(const std::function<void()> &beforeStep = {})
    {
        Build();
        if (beforeStep)
            beforeStep();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get(), trqtest::WaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !main->StartUpPending(); }, trqtest::WaitMs));
    }
    // The main window active, so that its keys reach it.
    void Activate() const
    {
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get(), trqtest::WaitMs));
    }
    void Close()
    {
        main->close();
        name.reset();
        scores.reset();
        splash.reset();
        main.reset();
    }
    QTemporaryDir dir;
    std::unique_ptr<TfmMain> main;
    std::unique_ptr<TfmSplash> splash;
    std::unique_ptr<TfmTopScores> scores;
    std::unique_ptr<TfmEdName> name;
};


// A part of the main window, found by its object name (the language files' key).
template <class T = QAction>
T *Part(const TfmMain &m, const char *name)
{
    T *part = m.findChild<T *>(QString::fromLatin1(name));
    if (!part)
        ADD_FAILURE() << "the main window has no " << name;
    return part;
}

bool AnySelected(const TBoard &board)
{
    return std::any_of(std::begin(board.Cells), std::end(board.Cells), [](const TCell &c) { return c.Selected; });
}

// The first half of a move as the player makes it: the pointer steers the
// target column, Ctrl + click picks up a cube that nothing covers.
void PickACube(TfmMain &m)
{
    TScene *scene = Part<TScene>(m, "Scene");
    for (const QPoint at : {QPoint(100, 300), QPoint(120, 280), QPoint(140, 260)})
        QTest::mouseMove(scene, at);
    const TBoard &board = m.Game().Board;
    // Front rows first: no other cube stands before them.
    for (int z = BoardSize; z >= 1 && !AnySelected(board); --z)
        for (int x = 1; x <= BoardSize && !AnySelected(board); ++x)
            if (const int h = ColumnHeight(board, x, z))
                QTest::mouseClick(scene, Qt::LeftButton, Qt::ControlModifier, scene->ProjectCell(x, h, z).toPoint());
    ASSERT_TRUE(AnySelected(board)) << "no cube could be picked up";
}

// A whole move: the pick, then Ctrl + click on the background drops the cube.
void MakeAMove(TfmMain &m)
{
    ASSERT_NO_FATAL_FAILURE(PickACube(m));
    QTest::mouseClick(Part<TScene>(m, "Scene"), Qt::LeftButton, Qt::ControlModifier, QPoint(3, 3));
    ASSERT_TRUE(m.Game().MoveDone) << "the cube was not dropped";
}

// What the window system was told about a window: an X property as xprop prints it.
QString XProperty(QWidget *window, const char *name)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()), QString::fromLatin1(name)});
    if (!xprop.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
}

// The title the window manager shows.
QString XTitle(QWidget *window)
{
    const QString line = XProperty(window, "_NET_WM_NAME");
    const qsizetype quote = line.indexOf(QLatin1Char('"'));
    return quote < 0 ? QString() : line.mid(quote + 1).chopped(1);
}

// The Motif hints by which a window asks for its frame. The functions and
// decorations count only where flags has their bit (0x01, 0x02); otherwise the
// window manager decorates as it likes.
struct TFrameHints {
    unsigned flags = 0, functions = ~0u, decorations = ~0u;
};
TFrameHints XFrameHints(QWidget *window)
{
    const QStringList words = XProperty(window, "_MOTIF_WM_HINTS").section(QLatin1Char('='), 1).split(QLatin1Char(','));
    if (words.size() < 3)
        return {};
    const auto hex = [&](int i) { return words[i].trimmed().toUInt(nullptr, 16); };
    return {hex(0), hex(0) & 0x1u ? hex(1) : ~0u, hex(0) & 0x2u ? hex(2) : ~0u};
}


// Whether the window's screen has room for a window of this size and for the
// window's least size. With a large font and a scale together on a small
// screen (QT_FONT_DPI=144 and QT_SCALE_FACTOR=1.5 make 1280 x 1024 pixels a
// screen of 569 x 455), neither fits, and a test of a placement kept on such
// a screen has nothing to show.
bool ScreenHolds(const QWidget &window, QSize size)
{
    const QSize room = window.screen()->availableGeometry().size();
    const QSize need = size.expandedTo(window.minimumSize());
    return need.width() <= room.width() && need.height() <= room.height();
}

} // namespace

TEST(StartUp, FirstStartWithoutSettingsUsesDefaultsAndCloseWritesEveryKey)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    EXPECT_EQ(m.Translator().CurrentLanguage(), QStringLiteral("English"));
    // The minimum: 620 x 480, wider where the toolbar needs it, so that no button hides.
    const QSize smallest = m.minimumSize();
    EXPECT_GE(smallest.width(), 620);
    EXPECT_EQ(smallest.height(), 480);
    EXPECT_EQ(m.size(), smallest) << "the defaults are raised to the minimum size";
    EXPECT_FALSE(m.isMaximized());
    EXPECT_FALSE(Part(m, "act_run")->isEnabled());
    EXPECT_FALSE(Part(m, "act_undo")->isEnabled());
    EXPECT_EQ(Part<QLabel>(m, "lbDigiScore")->text(), QStringLiteral("0"));
    EXPECT_EQ(Part<QProgressBar>(m, "progress")->value(), 100);
    EXPECT_EQ(Part<QLabel>(m, "lbLevel")->text(), QStringLiteral("LEVEL 0"));
    EXPECT_EQ(p.scores->lvScores->topLevelItemCount(), 15);
    EXPECT_EQ(p.scores->lvScores->topLevelItem(14)->text(1), QStringLiteral("1"));
    EXPECT_EQ(Part<QMenu>(m, "popLang")->actions().size(), 4);
    EXPECT_EQ(Part<QMenu>(m, "popLang")->actions().at(0)->objectName(), QStringLiteral("pop0"));

    p.Close();
    const TSettings s = ReadSettings(p.Path(QStringLiteral("settings.ini")).toStdString());
    EXPECT_EQ(s.Language, "English");
    EXPECT_EQ(s.WindowWidth, smallest.width());
    EXPECT_EQ(s.WindowHeight, 480);
    QFile raw(p.Path(QStringLiteral("settings.ini")));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    EXPECT_EQ(text.count('='), 165);
    EXPECT_LT(text.indexOf("[Language]"), text.indexOf("[Top]"));
    EXPECT_LT(text.indexOf("[Top]"), text.indexOf("[System]"));
    EXPECT_LT(text.indexOf("[System]"), text.indexOf("[Options]"));
    EXPECT_TRUE(text.contains("Symbols=0"));
    EXPECT_TRUE(text.contains("ReduceMotion=0"));
}

// Whether a GLX vendor library (the driver's side of GLX) is in the process.
static bool GlxVendorLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libGLX_");
}

// As the program starts: the driver loads on a second thread while the
// windows are built, and the viewer's own context, made at show(), draws.
TEST(StartUp, TheDriverLoadedBesideTheWindowsDrawsTheFirstFrame)
{
    Program p;
    const bool loadedBefore = GlxVendorLoaded();
    TGlWarmUp warmUp;
    p.Start([&] {
        warmUp.Wait();
        EXPECT_FALSE(loadedBefore) << "nothing else loaded the driver first";
        EXPECT_TRUE(GlxVendorLoaded()) << "loaded before the window shows";
    });
    auto *scene = Part<TScene>(*p.main, "Scene");
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->FramesDrawn() > 0; }, trqtest::WaitMs));
    const auto [left, right] = trqtest::DrawnColumns(scene->grabFramebuffer(), QColor(0x00, 0x83, 0xA4));
    EXPECT_GT(right - left, scene->width() / 3) << "the box's walls are drawn";
    p.Close();
}

// The box drawn before the window is mapped would only hold the window back:
// that frame is never shown, and the window is drawn again once exposed.
TEST(StartUp, TheBoxIsDrawnOnceTheWindowIsOnTheScreenNotBefore)
{
    Program p;
    p.Build();
    auto *scene = Part<TScene>(*p.main, "Scene");
    p.main->show();
    EXPECT_EQ(scene->FramesDrawn(), 0) << "no frame of the box before the window is on the screen";
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->FramesDrawn() > 0; }, trqtest::WaitMs));
    EXPECT_TRUE(p.main->windowHandle()->isExposed());
    const auto [left, right] = trqtest::DrawnColumns(scene->grabFramebuffer(), QColor(0x00, 0x83, 0xA4));
    EXPECT_GT(right - left, scene->width() / 3) << "the box's walls are drawn";
    p.Close();
}

TEST(StartUp, RestoresPlacementLanguageAndScoresFromSettings)
{
    Program p;
    p.WriteSettings("[Language]\nName=german\n[System]\nWindow_Width=800\nWindow_Height=520\n"
                    "Window_Top=130\nWindow_Left=90\nWindow_State=0\n"
                    "[Top]\nPos1=Ann\nPosLv1=3\nPosSc1=0x10\nPosLv2=abc\n");
    p.Start();
    TfmMain &m = *p.main;
    EXPECT_EQ(m.Translator().CurrentLanguage(), QStringLiteral("german")) << "kept as written";
    EXPECT_TRUE(m.HelpPagePath().endsWith(QStringLiteral("/help/German.html"))) << "the listed spelling";
    const bool room = ScreenHolds(m, QSize(800, 520));
    if (room) {
        EXPECT_EQ(m.size(), QSize(800, 520));
        EXPECT_EQ(m.frameGeometry().topLeft(), QPoint(90, 130));
    }
    EXPECT_NE(Part(m, "act_new")->text(), QStringLiteral("New")) << "German captions";
    EXPECT_EQ(p.scores->TopList[0], (rec{"Ann", 3, 16}));
    EXPECT_EQ(p.scores->lvScores->topLevelItem(0)->text(2), QStringLiteral("16"));
    EXPECT_EQ(p.scores->TopList[1].level, 1);
    p.Close();
    if (!room)
        GTEST_SKIP() << "the placement: the screen at this scale has no room for the stored window";
}

TEST(StartUp, ClosingBeforeTheStartUpStepKeepsTheSettingsFile)
{
    Program p;
    const QByteArray kept = "[Language]\nName=German\n[Top]\nPos1=Ann\nPosSc1=5000\n";
    p.WriteSettings(kept);
    p.main = std::make_unique<TfmMain>(p.dir.path());
    p.main->show();
    p.main->close(); // before initimer has fired
    p.main.reset();
    QFile f(p.Path(QStringLiteral("settings.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kept);
}

TEST(StartUp, ASizeBeyondTheScreenIsCutToTheScreen)
{
    Program p;
    p.WriteSettings("[System]\nWindow_Width=100000\nWindow_Height=90000\n");
    p.Start();
    if (!ScreenHolds(*p.main, p.main->minimumSize()))
        GTEST_SKIP() << "the screen at this scale is smaller than the window's least size";
    const QSize screen = p.main->screen()->availableGeometry().size();
    EXPECT_LE(p.main->width(), screen.width());
    EXPECT_LE(p.main->height(), screen.height());
    p.Close();
}

TEST(StartUp, AStoredPositionKeepsTheTitleAreaOnAScreen)
{
    const QRect primary(0, 0, 1280, 1024), second(1280, 0, 1024, 768);
    const struct {
        QPoint stored;
        QSize size;
        QPoint expected;
    } cases[] = {
        {{100, 100}, {640, 480}, {100, 100}},
        {{-630, 50}, {640, 480}, {-630, 50}},     // the title's last 10 pixels on the screen
        {{50, 1020}, {640, 480}, {50, 1020}},     // the title's first 4 rows on the screen
        {{1300, 100}, {640, 480}, {1300, 100}},   // on the second screen
        {{50, -30}, {640, 480}, {320, 272}},      // the title just above the screen
        {{-20000, -20000}, {640, 480}, {320, 272}},
        {{2400, 800}, {640, 480}, {320, 272}},    // beside the second screen, below its bottom
        {{-5000, 0}, {2000, 1500}, {0, 0}},       // larger than the screen: its title stays on it
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReachablePosition(QRect(c.stored, c.size), 24, {primary, second}, primary), c.expected)
            << c.stored.x() << "," << c.stored.y();
}

TEST(StartUp, AWindowStoredFarOffTheScreenOpensOnThePrimaryScreen)
{
    Program p;
    p.WriteSettings("[System]\nWindow_Left=-20000\nWindow_Top=-20000\n");
    p.Start();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.contains(p.main->frameGeometry().topLeft()); }, trqtest::WaitMs))
        << p.main->frameGeometry().x() << "," << p.main->frameGeometry().y();
    p.Close();
}

// An error in the start-up step once skipped the rest of it: no placement, no
// scores, and close wrote nothing.
TEST(StartUp, AnErrorWhileApplyingTheLanguageSkipsNothingElse)
{
    Program p;
    p.WriteSettings("[Language]\nName=German\n[System]\nWindow_Width=800\nWindow_Height=520\n"
                    "Window_Top=130\nWindow_Left=90\n[Top]\nPos1=Ann\nPosSc1=50\n");
    QString shown;
    const trqtest::TModalDriver error(
        [&](QWidget *box) {
            shown = static_cast<QMessageBox *>(box)->text();
            trqtest::ClickFirstButton(box);
        },
        trqtest::IsA<QMessageBox>());
    p.Start([&] {
        // As a handler of the language switch that fails would.
        p.main->Translator().OnLangResOffset = [](kv::TkvTranslator &, const QString &, int, int &) {
            throw std::runtime_error("Cannot open file German.lng");
        };
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return error.Done(); }, trqtest::WaitMs));
    EXPECT_EQ(shown, QStringLiteral("Cannot open file German.lng"));
    const bool room = ScreenHolds(*p.main, QSize(800, 520));
    if (room) {
        EXPECT_EQ(p.main->size(), QSize(800, 520));
        EXPECT_EQ(p.main->frameGeometry().topLeft(), QPoint(90, 130));
    }
    EXPECT_EQ(p.scores->TopList[0], (rec{"Ann", 1, 50}));
    p.main->Translator().OnLangResOffset = nullptr;
    p.main->move(95, 135);
    p.Close();
    const TSettings s = ReadSettings(p.Path(QStringLiteral("settings.ini")).toStdString());
    EXPECT_EQ(s.WindowLeft, 95) << "close still writes";
    EXPECT_EQ(s.Top[0], (rec{"Ann", 1, 50}));
    if (!room)
        GTEST_SKIP() << "the placement: the screen at this scale has no room for the stored window";
}

TEST(StartUp, AMinimisedMaximisedWindowIsStoredAsNormal)
{
    Program p;
    p.Start();
    p.main->showMaximized();
    p.main->showMinimized();
    p.Close();
    EXPECT_EQ(ReadSettings(p.Path(QStringLiteral("settings.ini")).toStdString()).WindowState, 0);
}

TEST(StartUp, WindowStateOneMaximisesAfterPlacing)
{
    Program p;
    p.WriteSettings("[System]\nWindow_State=1\n");
    p.Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.main->isMaximized(); }, trqtest::WaitMs));
    p.Close();
}

// The window manager shows exactly the language file's caption: once the
// program's name was appended, and "Input your name" was cut to "Input yo…".
TEST(Windows, TitlesAreExactlyTheLanguageFilesCaptions)
{
    Program p;
    p.Start();
    for (const QString &language : {QStringLiteral("English"), QStringLiteral("German")}) {
        p.main->Translator().SetLanguage(language);
        const std::pair<QWidget *, const char *> windows[] = {
            {p.main.get(), "TfmMain"}, {p.scores.get(), "TfmTopScores"}, {p.name.get(), "TfmEdName"}};
        for (const auto &[window, section] : windows) {
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window, trqtest::WaitMs));
            const QString caption = p.main->Translator().ReadTranslation(QString::fromLatin1(section), QStringLiteral("Self"));
            EXPECT_FALSE(caption.isEmpty());
            EXPECT_EQ(XTitle(window).toStdString(), caption.toStdString()) << language.toStdString() << " " << section;
            if (window != p.main.get())
                window->hide();
        }
    }
    p.Close();
}

TEST(Windows, FixedDialogsCannotBeMaximisedAndTheAboutBoxHasNoTitleBar)
{
    Program p;
    p.Start();
    // Motif hints: functions resize 0x02, minimise 0x08, maximise 0x10; decorations
    // title 0x08, menu 0x10, minimise 0x20, maximise 0x40.
    for (QWidget *dialog : {static_cast<QWidget *>(p.scores.get()), static_cast<QWidget *>(p.name.get())}) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, trqtest::WaitMs));
        const TFrameHints hints = XFrameHints(dialog);
        EXPECT_EQ(hints.functions & 0x18u, 0u) << dialog->metaObject()->className();
        EXPECT_EQ(hints.decorations & 0x60u, 0u) << dialog->metaObject()->className();
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        dialog->hide();
    }
    // The about box has neither caption nor title-bar buttons: no title bar at all.
    p.splash->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.splash.get(), trqtest::WaitMs));
    EXPECT_EQ(XFrameHints(p.splash.get()).decorations, 0u);
    p.splash->hide();
    p.Close();
}

TEST(GameOver, NameIsAskedTheTableShowsTheResultAndSurvivesARestart)
{
    Program p;
    p.WriteSettings("[Top]\nPos1=Bea\nPosSc1=50\nPos2=Cid\nPosSc2=10\n");
    p.Start();
    TfmMain &m = *p.main;
    Part(m, "act_new")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return trqtest::Settled(m.Game().Board); }, trqtest::WaitMs)); // the first cubes land
    m.GameForTesting().Score = 20;
    m.HostForTesting().ShowScore();
    trqtest::FillWithoutLines(m.GameForTesting().Board);

    const trqtest::TModalDriver nameAsked(
        [&](QWidget *) {
            QTest::keyClicks(p.name->edName, QStringLiteral("Dee"));
            QTest::keyClick(p.name->edName, Qt::Key_Return);
        },
        trqtest::Is(p.name.get()));
    const trqtest::TModalDriver tableShown(
        [&](QWidget *table) {
            EXPECT_EQ(p.scores->lvScores->topLevelItem(1)->text(0), QStringLiteral("Dee"));
            EXPECT_TRUE(m.Game().Board.OccupiedCount() == CellCount) << "shown over the full board";
            // Already on disk: a program killed now keeps the entry.
            EXPECT_EQ(ReadSettings(p.Path(QStringLiteral("settings.ini")).toStdString()).Top[1],
                      (rec{"Dee", 1, 20, m.Game().Number()}));
            trqtest::ClickFirstButton(table);
        },
        trqtest::Is(p.scores.get()));
    ASSERT_TRUE(Part(m, "act_run")->isEnabled());
    Part(m, "act_run")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tableShown.Done() && !p.scores->isVisible(); }, trqtest::WaitMs));

    EXPECT_TRUE(nameAsked.Done());
    EXPECT_EQ(p.scores->TopList[1], (rec{"Dee", 1, 20, m.Game().Number()})) << "with the game's number";
    EXPECT_EQ(p.scores->TopList[2].name, "Cid");
    EXPECT_EQ(m.Game().Board.OccupiedCount(), 0);
    EXPECT_FALSE(Part(m, "act_run")->isEnabled());
    EXPECT_EQ(Part<QLabel>(m, "lbDigiScore")->text(), QStringLiteral("20"));
    const QLabel *startHint = Part<QLabel>(m, "lbStartHint");
    EXPECT_TRUE(startHint && startHint->isVisible()) << "no game runs: how to start one";
    p.Close();

    Program again; // a new program folder with the old settings
    QFile::remove(again.Path(QStringLiteral("settings.ini")));
    QFile::copy(p.Path(QStringLiteral("settings.ini")), again.Path(QStringLiteral("settings.ini")));
    again.Start();
    EXPECT_EQ(again.scores->TopList[1].name, "Dee");
    EXPECT_EQ(again.scores->lvScores->topLevelItem(1)->text(0), QStringLiteral("Dee"));
    again.Close();
}

// The Return that ended the game, still held when the name dialog opened,
// answered the dialog by its auto-repeat or its release: an empty name entered
// the table. The field offers the last name, kept from the run before.
TEST(GameOver, AReturnHeldFromTheGameNeverAnswersTheNameDialog)
{
    Program p;
    p.WriteSettings("[Options]\nLastName=Ann\n");
    p.Start();
    TfmMain &m = *p.main;
    Part(m, "act_new")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return trqtest::Settled(m.Game().Board); }, trqtest::WaitMs));
    m.GameForTesting().Score = 20;
    trqtest::FillWithoutLines(m.GameForTesting().Board);
    ASSERT_NO_FATAL_FAILURE(p.Activate());

    QString offered;
    bool stayed = false;
    const trqtest::TModalDriver nameAsked(
        [&](QWidget *) {
            QLineEdit *field = p.name->edName;
            offered = field->selectedText();
            // The key is still down: its auto-repeat, then its release.
            for (int i = 0; i < 3; ++i) {
                QTest::simulateEvent(field, false, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
                QTest::simulateEvent(field, true, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
            }
            QTest::keyRelease(field, Qt::Key_Return);
            stayed = p.name->isVisible();
            QTest::keyClicks(field, QStringLiteral("Dee")); // typing replaces the offered name
            QTest::keyClick(field, Qt::Key_Return);
        },
        trqtest::Is(p.name.get()));
    const trqtest::TModalDriver tableShown(trqtest::ClickFirstButton, trqtest::Is(p.scores.get()));
    QTest::keyPress(&m, Qt::Key_Return); // Next: no free cell in the top layer, the game ends
    ASSERT_TRUE(QTest::qWaitFor([&] { return tableShown.Done() && !p.scores->isVisible(); }, trqtest::WaitMs));
    ASSERT_TRUE(nameAsked.Done());
    EXPECT_EQ(offered, QStringLiteral("Ann"));
    EXPECT_TRUE(stayed) << "the held key answered the dialog";
    EXPECT_EQ(p.scores->TopList[0], (rec{"Dee", 1, 20, m.Game().Number()}));
    p.Close();

    EXPECT_EQ(ReadSettings(p.Path(QStringLiteral("settings.ini")).toStdString()).LastName, "Dee");
    p.Start();
    EXPECT_EQ(p.name->edName->text(), QStringLiteral("Dee")) << "offered at the next run";
    p.Close();
}

TEST(SavedGame, RefusedAfterAMoveAllowedAfterUndoAndReproducedInAFreshProgram)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    Part(m, "act_new")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return trqtest::Settled(m.Game().Board); }, trqtest::WaitMs));
    ASSERT_NO_FATAL_FAILURE(MakeAMove(m));
    const QString file = p.Path(QStringLiteral("game.sav"));
    const QString refusal = trqtest::MessageOf([&] { m.SaveGameTo(file); });
    EXPECT_EQ(refusal, m.Translator().GetString(3).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_FALSE(QFile::exists(file));

    Part(m, "act_undo")->trigger();
    EXPECT_TRUE(m.SaveGameTo(file));
    const TBoard saved = m.Game().Board;
    const int score = m.Game().Score;
    p.Close();

    Program fresh;
    fresh.Start();
    fresh.main->OpenGameFrom(file);
    TfmMain &n = *fresh.main;
    for (int i = 0; i < CellCount; ++i) {
        EXPECT_EQ(n.Game().Board.Cells[i].Occupied, saved.Cells[i].Occupied);
        EXPECT_EQ(n.Game().Board.Cells[i].Color, saved.Cells[i].Color);
    }
    EXPECT_EQ(Part<QLabel>(n, "lbDigiScore")->text(), QString::number(score));
    EXPECT_TRUE(Part(n, "act_run")->isEnabled());
    // On screen: a landed cube's centre carries its colour.
    const QImage frame = Part<TScene>(n, "Scene")->grabFramebuffer();
    int checked = 0;
    for (int x = 1; x <= 6 && !checked; ++x)
        for (int z = 1; z <= 6 && !checked; ++z) {
            // The top cube of a column is not hidden by another cube from the start view.
            int top = 0;
            for (int y = 6; y >= 1 && !top; --y)
                if (saved(x, y, z).Occupied)
                    top = y;
            if (!top || z < 4)
                continue;
            const QPointF at = Part<TScene>(n, "Scene")->ProjectCell(x, top, z) * frame.devicePixelRatio();
            const QColor c = frame.pixelColor(at.toPoint());
            const TColor want = saved(x, top, z).Color;
            // Its own colour, brightened at most by the faint grey shading of
            // the light, darkened a little by the face's shading towards its rim.
            const int rgb[3] = {c.red(), c.green(), c.blue()};
            for (int k = 0; k < 3; ++k) {
                const int channel = int((want >> (8 * k)) & 0xFF);
                EXPECT_GE(rgb[k], channel - 30) << "channel " << k;
                EXPECT_LE(rgb[k], channel + 75) << "channel " << k;
            }
            ++checked;
        }
    fresh.Close();
}

TEST(SavedGame, SavingOverAFileAsksNothingAndKeepsItsOtherSections)
{
    Program p;
    p.Start();
    const QString file = p.Path(QStringLiteral("old.sav"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Mine]\nx=1\n");
    }
    // Answers a question about replacing the file, should one come, so the test cannot hang on it.
    const trqtest::TModalDriver asked([](QWidget *box) { static_cast<QMessageBox *>(box)->accept(); },
                                      trqtest::IsA<QMessageBox>());
    const trqtest::TModalDriver saved(
        [&](QWidget *w) {
            auto *dialog = static_cast<QFileDialog *>(w);
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept"); // as the Save button does
        },
        trqtest::IsA<QFileDialog>());
    Part(*p.main, "act_save")->trigger();

    EXPECT_TRUE(saved.Done());
    EXPECT_FALSE(asked.Done());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("[Mine]\nx=1\n"));
    EXPECT_TRUE(text.contains("Cell666V=0"));
    p.Close();
}

// Enter in the file dialog's name field closed the dialog and left the name
// completer's list floating over the 3-D view.
TEST(SavedGame, TheNameCompleterClosesWithTheFileDialog)
{
    Program p;
    p.Start();
    for (const char *name : {"game1.sav", "game2.sav"})
        trqtest::WriteBytes(p.Path(QString::fromLatin1(name)), "[Total]\nScore=0\n");
    QWidget *popup = nullptr;
    const trqtest::TModalDriver open(
        [&](QWidget *w) {
            auto *edit = w->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(edit && edit->completer());
            popup = edit->completer()->popup();
            // As a player would: the folder's files are listed before the name is typed.
            auto *files = w->findChild<QAbstractItemView *>(QStringLiteral("listView"));
            ASSERT_TRUE(files);
            ASSERT_TRUE(QTest::qWaitFor([&] { return files->model()->rowCount(files->rootIndex()) >= 2; }, trqtest::WaitMs));
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w, trqtest::WaitMs));
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("game1.sav"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, trqtest::WaitMs));
            QTest::keyClick(edit, Qt::Key_Return);
        },
        trqtest::IsA<QFileDialog>());
    Part(*p.main, "act_open")->trigger();
    ASSERT_TRUE(open.Done());
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(Part<QFileDialog>(*p.main, "OpenDialog")->isVisible());
    EXPECT_FALSE(popup->isVisible());
    p.Close();
}

// Open and Save given while a Next flashes a line act at once: the turn's
// animations wait on the timers, not in a loop of their own.
TEST(SavedGame, OpenAndSaveDuringNextsWaitsTakeEffectAtOnce)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    Part(m, "act_new")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m.HostForTesting().ScrollTimer().Enabled(); }, trqtest::WaitMs)); // the first cubes have landed
    m.GameForTesting().Score = 40;
    const QString file = p.Path(QStringLiteral("before.sav"));
    ASSERT_TRUE(m.SaveGameTo(file));
    const TBoard saved = m.Game().Board;

    m.GameForTesting().Score = 0;
    for (int x = 1; x <= 3; ++x)
        m.GameForTesting().Board(x, 6, 1) = TCell{false, false, false, true, clRed}; // a line in the air
    m.HostForTesting().DeleteTimer().SetInterval(600000); // a flash that outlasts any slow dialog
    Part(m, "act_run")->trigger();
    ASSERT_TRUE(m.Game().NextRunning());
    ASSERT_EQ(Part<QLabel>(m, "lbDigiScore")->text(), QStringLiteral("3"));

    const auto choose = [&](const QString &path, QAction *command) {
        const trqtest::TModalDriver driver(
            [path](QWidget *w) {
                auto *dialog = static_cast<QFileDialog *>(w);
                dialog->selectFile(path);
                QMetaObject::invokeMethod(dialog, "accept");
            },
            trqtest::IsA<QFileDialog>());
        command->trigger();
        EXPECT_TRUE(driver.Done());
    };
    choose(file, Part(m, "act_open"));
    EXPECT_TRUE(m.Game().NextRunning()) << "the Next still waits";
    EXPECT_EQ(Part<QLabel>(m, "lbDigiScore")->text(), QStringLiteral("40")) << "the loaded game is shown at once";
    for (int i = 0; i < CellCount; ++i)
        ASSERT_EQ(m.Game().Board.Cells[i].Occupied, saved.Cells[i].Occupied) << "cell " << i;

    const QString during = p.Path(QStringLiteral("during.sav"));
    choose(during, Part(m, "act_save"));
    EXPECT_TRUE(m.Game().NextRunning());
    EXPECT_TRUE(QFile::exists(during)) << "written at once";
    p.Close();
}

TEST(Languages, SwitchFromTheMenuTranslatesAllFourWindowsAndTheLevelLabel)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    const QString englishNew = Part(m, "act_new")->toolTip();
    QAction *item = nullptr;
    for (QAction *a : Part<QMenu>(m, "popLang")->actions())
        if (a->text() == QStringLiteral("French"))
            item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();

    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(m.Translator().CurrentLanguage(), QStringLiteral("French"));
    EXPECT_NE(Part(m, "act_new")->toolTip(), englishNew);
    EXPECT_EQ(Part<QLabel>(m, "lbTime")->text(), m.Translator().ReadTranslation(QStringLiteral("TfmMain"), QStringLiteral("lbTime")));
    EXPECT_EQ(p.scores->windowTitle(),
              m.Translator().ReadTranslation(QStringLiteral("TfmTopScores"), QStringLiteral("Self")));
    EXPECT_EQ(p.scores->lvScores->headerItem()->text(0) + QLatin1Char('|') + p.scores->lvScores->headerItem()->text(1) +
                  QLatin1Char('|') + p.scores->lvScores->headerItem()->text(2) + QLatin1Char('|') +
                  p.scores->lvScores->headerItem()->text(3),
              m.Translator().ReadTranslation(QStringLiteral("TfmTopScores"), QStringLiteral("lvScores")));
    EXPECT_EQ(p.name->windowTitle(), m.Translator().ReadTranslation(QStringLiteral("TfmEdName"), QStringLiteral("Self")));
    EXPECT_EQ(p.splash->btOK->text(), m.Translator().ReadTranslation(QStringLiteral("TfmSplash"), QStringLiteral("btOK")));
    QString level = m.Translator().GetString(0);
    level.replace(QStringLiteral("%s"), QStringLiteral("0"));
    EXPECT_EQ(Part<QLabel>(m, "lbLevel")->text(), level);
    p.Close();
}

namespace {

// A language file whose every text is an image of a fifo: shown as rich text,
// Qt would open the fifo while painting and wait for ever for a writer.
void WriteHostileLanguage(const Program &p)
{
    const QString fifo = p.Path(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const std::string img = "<img src=\"" + fifo.toStdString() + "\">";
    std::string text = "[Strings]\r\nLanguageName=Hostile\r\n0=" + img + " %s\r\n";
    for (const char *n : {"1", "2", "3"})
        text += std::string(n) + "=" + img + "\r\n";
    text += "[TfmMain]\r\nSelf=" + img + "\r\n";
    for (const char *n : {"act_new", "act_open", "act_save", "act_run", "act_undo", "act_info", "act_help", "act_exit",
                          "act_language", "act_topscores", "lbTime", "lbScore", "GroupBox1", "GroupBox3"})
        text += std::string(n) + "=" + img + "~" + img + "\r\n";
    text += "[TfmTopScores]\r\nSelf=" + img + "~" + img + "\r\nButton1=" + img + "~" + img + "\r\nlvScores=" + img +
            "|" + img + "|" + img + "\r\n";
    text += "[TfmEdName]\r\nSelf=" + img + "\r\nbtOK=" + img + "~" + img + "\r\nedName=~" + img + "\r\n";
    text += "[TfmSplash]\r\nSelf=" + img + "\r\nbtOK=" + img + "~" + img + "\r\nLabel1=" + img + "~" + img + "\r\n";
    trqtest::WriteBytes(p.Path(QStringLiteral("Language/Hostile.lng")), text);
}

} // namespace

// Every text of a language file is shown as the text it is: painting the
// windows, a tooltip and a message must not open the fifo an image tag names.
TEST(Hostile, MarkupInLanguageTextsIsShownAsPlainText)
{
    Program p;
    WriteHostileLanguage(p);
    p.WriteSettings("[Language]\nName=Hostile\n");
    p.Start();
    TfmMain &m = *p.main;
    ASSERT_EQ(m.Translator().CurrentLanguage(), QStringLiteral("Hostile"));
    EXPECT_TRUE(Part<QLabel>(m, "lbLevel")->text().startsWith(QStringLiteral("<img src=")));
    for (QWidget *w : {static_cast<QWidget *>(p.main.get()), static_cast<QWidget *>(p.splash.get()),
                       static_cast<QWidget *>(p.scores.get()), static_cast<QWidget *>(p.name.get())}) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, trqtest::WaitMs));
        EXPECT_FALSE(w->grab().isNull());
        if (w != p.main.get())
            w->hide();
    }
    // The hint of a toolbar button, as hovering shows it.
    QWidget *exitButton = Part<QToolBar>(m, "ToolBar1")->widgetForAction(Part(m, "act_exit"));
    QToolTip::showText(exitButton->mapToGlobal(QPoint(5, 5)), Part(m, "act_exit")->toolTip(), exitButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, trqtest::WaitMs));
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;img")));
    QToolTip::hideText();
    const QString shown = trqtest::MessageOf([&] { m.ShowMessage(m.Translator().GetString(1)); });
    EXPECT_TRUE(shown.startsWith(QStringLiteral("<img src=")));
    p.Close();
}

// The real program started with that language answers a click on Exit and
// writes its settings.
TEST(Hostile, TheProgramWithMarkupInItsLanguageStillAnswers)
{
    Program p;
    WriteHostileLanguage(p);
    p.WriteSettings("[Language]\nName=Hostile\n[System]\nWindow_Left=40\nWindow_Top=30\n");
    const QString exe = p.Path(QStringLiteral("trilliqube"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TRQ_GAME_EXE), exe));
    QProcess game;
    game.start(exe, {});
    ASSERT_TRUE(game.waitForStarted(trqtest::WaitMs));
    const auto xdotool = [](const QStringList &args) {
        QProcess x;
        x.start(QStringLiteral("xdotool"), args);
        x.waitForFinished(trqtest::WaitMs);
        return QString::fromUtf8(x.readAllStandardOutput()).trimmed();
    };
    // The start-up step has run once the window's title is the language's
    // caption; the window then stands at the stored place where the screen
    // has room for it.
    QString window;
    const bool started = QTest::qWaitFor(
        [&] {
            window = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                              QString::number(game.processId())})
                         .section(QLatin1Char('\n'), 0, 0);
            return !window.isEmpty() &&
                   xdotool({QStringLiteral("getwindowname"), window}).startsWith(QStringLiteral("<img src="));
        },
        trqtest::WaitMs);
    EXPECT_TRUE(started);
    const QString geometry = xdotool({QStringLiteral("getwindowgeometry"), window});
    const QStringList at =
        geometry.section(QStringLiteral("Position: "), 1).section(QLatin1Char(' '), 0, 0).split(QLatin1Char(','));
    ASSERT_EQ(at.size(), 2) << qPrintable(geometry);
    // Exit is the first button of the toolbar, at the window's top left; the
    // X server counts in device pixels.
    const double ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    const auto device = [&](const QString &logical, int offset) {
        return QString::number(logical.toInt() + qRound(offset * ratio));
    };
    xdotool({QStringLiteral("mousemove"), device(at[0], 22), device(at[1], 22), QStringLiteral("click"),
             QStringLiteral("1")});
    const bool ended = game.waitForFinished(trqtest::WaitMs);
    if (!ended)
        game.kill();
    ASSERT_TRUE(ended) << "the program no longer answers";
    EXPECT_EQ(game.exitCode(), 0);
    EXPECT_EQ(ReadSettings(p.Path(QStringLiteral("settings.ini")).toStdString()).Language, "Hostile");
}
// The version section linked into this test, generated by the same build step as the program's.
extern "C" const std::uint16_t trq_file_version[4];

TEST(AboutBox, ShowsTheBuiltVersionAndTheLinksLightUpUnderThePointer)
{
    const TFixedVersionInfo game(TRQ_GAME_EXE);
    EXPECT_EQ(VersionText(game), "version 1.0.0  build " + std::to_string(trq_file_version[3]));
    const TFixedVersionInfo none(TRQ_SOURCE_DIR "/README.md");
    EXPECT_EQ(VersionText(none), "version 0.0.0  build 0");

    Program p;
    p.Start();
    QString shown;
    const trqtest::TModalDriver about([&](QWidget *w) {
        shown = p.splash->lb_version->text();
        TkvURLLabel *link = p.splash->kvURLLabel2;
        const QColor before = link->palette().color(QPalette::WindowText);
        QTest::mouseMove(link, link->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return link->Hovered(); }, trqtest::WaitMs));
        EXPECT_NE(link->palette().color(QPalette::WindowText), before);
        EXPECT_EQ(link->Target(), QStringLiteral("http://www.trilliqube.example.org"));
        EXPECT_TRUE(p.splash->kvURLLabel1->Target().startsWith(QStringLiteral("mailto:")));
        trqtest::ClickFirstButton(w);
    }, trqtest::Is(p.splash.get()));
    Part(*p.main, "act_info")->trigger();
    EXPECT_EQ(shown.toStdString(), VersionText(TFixedVersionInfo(QCoreApplication::applicationFilePath().toStdString())));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("version 1.0.0  build ")));
    p.Close();
}

namespace {

// The widgets of a kind that window shows, added to parts as well.
template <class TPart>
QList<TPart *> Shown(QWidget *window, QList<QWidget *> &parts)
{
    QList<TPart *> found;
    for (TPart *w : window->findChildren<TPart *>())
        if (w->isVisibleTo(window))
            found.append(w);
    parts.append(QList<QWidget *>(found.cbegin(), found.cend()));
    return found;
}

// Every caption of a window must fit its widget, whole in both directions:
// labels, buttons, the name field, the turn clock and the list's captions;
// and every such widget must lie whole inside the window, over no other one.
// The list must show all of its rows and columns. Returns what does not fit.
QStringList Misfits(QWidget *window)
{
    QStringList found;
    const auto expect = [&](bool fits, const QWidget *w, const QString &what) {
        if (!fits)
            found.append(QStringLiteral("%1 %2: %3").arg(window->objectName(), w->objectName(), what));
    };
    const auto size = [](QSize need, QSize has) {
        return QStringLiteral("needs %1 x %2, has %3 x %4")
            .arg(need.width())
            .arg(need.height())
            .arg(has.width())
            .arg(has.height());
    };
    QList<QWidget *> parts;
    for (QLabel *l : Shown<QLabel>(window, parts)) {
        if (l->text().isEmpty()) {
            parts.removeOne(l);
            continue;
        }
        const QSize need = l->wordWrap() ? l->fontMetrics().boundingRect(QRect(0, 0, l->width(), 10000), Qt::TextWordWrap, l->text()).size()
                                         : l->fontMetrics().size(0, l->text());
        expect(need.width() <= l->width() && need.height() <= l->height(), l,
               QStringLiteral("\"%1\" ").arg(l->text()) + size(need, l->size()));
    }
    for (QPushButton *b : Shown<QPushButton>(window, parts)) {
        const QSize need(b->fontMetrics().horizontalAdvance(b->text()) + 8, b->fontMetrics().height() + 4);
        expect(need.width() <= b->width() && need.height() <= b->height(), b, size(need, b->size()));
    }
    for (QLineEdit *e : Shown<QLineEdit>(window, parts))
        expect(e->fontMetrics().height() + 4 <= e->height(), e, size({0, e->fontMetrics().height() + 4}, e->size()));
    for (QProgressBar *bar : Shown<QProgressBar>(window, parts)) {
        const QSize need(bar->fontMetrics().horizontalAdvance(bar->text()) + 8, bar->fontMetrics().height());
        expect(need.width() <= bar->width() && need.height() <= bar->height(), bar, size(need, bar->size()));
    }
    for (QTreeWidget *t : Shown<QTreeWidget>(window, parts)) {
        const QHeaderView *header = t->header();
        for (int i = 0; i < t->columnCount(); ++i) {
            expect(header->fontMetrics().horizontalAdvance(t->headerItem()->text(i)) + 8 <= header->sectionSize(i), t,
                   QStringLiteral("caption %1 cut").arg(i));
            expect(header->sectionViewportPosition(i) + header->sectionSize(i) <= t->viewport()->width(), t,
                   QStringLiteral("column %1 out of sight").arg(i));
        }
        for (int i = 0; i < t->topLevelItemCount(); ++i)
            expect(t->visualItemRect(t->topLevelItem(i)).bottom() < t->viewport()->height(), t,
                   QStringLiteral("row %1 out of sight").arg(i));
    }
    const auto inWindow = [&](const QWidget *w) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); };
    for (const QWidget *w : parts) {
        for (const QWidget *p = w; p != window; p = p->parentWidget())
            expect(p->parentWidget()->rect().contains(p->geometry()), w,
                   QStringLiteral("cut by ") + p->parentWidget()->objectName());
        for (const QWidget *other : parts)
            if (other != w && !w->isAncestorOf(other) && !other->isAncestorOf(w))
                expect(!inWindow(w).intersects(inWindow(other)), w, QStringLiteral("over ") + other->objectName());
    }
    return found;
}

// The windows lay themselves out again after a change of text in steps of
// the event loop: waits for them to fit, and says what does not.
void ExpectTextsFit(const QList<QWidget *> &windows, const QString &language)
{
    QStringList misfits;
    (void)QTest::qWaitFor(
        [&] {
            misfits.clear();
            for (QWidget *w : windows)
                misfits += Misfits(w);
            return misfits.isEmpty();
        },
        trqtest::WaitMs);
    EXPECT_TRUE(misfits.isEmpty()) << language.toStdString() << ":\n" << misfits.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// The file dialogs, the version line and the file filter stayed English in
// every language.
TEST(Languages, QtsOwnDialogsAndTheComposedTextsFollowTheLanguageAtOnce)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    m.Translator().SetLanguage(QStringLiteral("German"));
    {
        const trqtest::TModalDriver close(trqtest::ClickFirstButton, trqtest::Is(p.splash.get()));
        Part(m, "act_info")->trigger();
    }
    EXPECT_TRUE(p.splash->lb_version->text().startsWith(QStringLiteral("Version 1.0.0  Build ")))
        << p.splash->lb_version->text().toStdString();

    QString german, english;
    QStringList filters;
    const trqtest::TModalDriver save(
        [&](QWidget *w) {
            auto *dialog = static_cast<QFileDialog *>(w);
            const auto *label = dialog->findChild<QLabel *>(QStringLiteral("fileNameLabel"));
            ASSERT_NE(label, nullptr);
            german = label->text();
            filters = dialog->nameFilters();
            m.Translator().SetLanguage(QStringLiteral("English")); // while the dialog is open
            EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() != german; }, trqtest::WaitMs));
            english = label->text();
            dialog->reject();
        },
        trqtest::IsA<QFileDialog>());
    Part(m, "act_save")->trigger();
    ASSERT_TRUE(save.Done());
    EXPECT_EQ(german.remove(QLatin1Char('&')), QStringLiteral("Dateiname:"));
    EXPECT_EQ(english.remove(QLatin1Char('&')), QStringLiteral("File name:"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("Gespeichertes Spiel (*.sav)")});
    EXPECT_EQ(Part<QFileDialog>(m, "SaveDialog")->nameFilters(), QStringList{QStringLiteral("save game (*.sav)")});
    p.Close();
}

TEST(Languages, EveryWindowFitsItsTextsInEveryLanguage)
{
    Program p;
    p.Start();
    for (const QString &language : p.main->Translator().LanguageList()) {
        p.main->Translator().SetLanguage(language);
        {
            const trqtest::TModalDriver close(trqtest::ClickFirstButton, trqtest::Is(p.splash.get()));
            Part(*p.main, "act_info")->trigger(); // fills the version text
        }
        const QList<QWidget *> windows{p.main.get(), p.splash.get(), p.scores.get(), p.name.get()};
        for (QWidget *w : windows) {
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w, trqtest::WaitMs));
        }
        ExpectTextsFit(windows, language);
        for (QWidget *w : windows)
            if (w != p.main.get())
                w->hide();
    }
    p.Close();
}

// The hint had a fixed height of 80 pixels: a longer text, or a font with
// other metrics, was cut at its bottom.
TEST(Languages, TheHintsTakeTheHeightTheirTextsNeed)
{
    Program p;
    const std::string longText = "A hint far longer than any shipped one: it needs many more lines than the "
                                 "eighty pixels the label once had, whatever font the system finds for it.";
    const std::string file = "[Strings]\r\nLanguageName=Long\r\n0=L %s\r\n[TfmMain]\r\n";
    trqtest::WriteBytes(p.Path(QStringLiteral("Language/Long.lng")),
                        file + "lbHint=" + longText + "\r\nlbStartHint=" + longText + "\r\n");
    p.WriteSettings("[Language]\nName=Long\n");
    p.Start();
    TfmMain &m = *p.main;
    const auto fits = [&](const char *name) {
        const QLabel *l = Part<QLabel>(m, name);
        const QRect need = l->fontMetrics().boundingRect(QRect(0, 0, l->width(), 10000), Qt::TextWordWrap, l->text());
        return l->isVisible() && l->height() >= need.height() && need.height() > 80 &&
               l->geometry().bottom() < Part<QWidget>(m, "Panel1")->height();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return fits("lbStartHint"); }, trqtest::WaitMs));
    Part(m, "act_new")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fits("lbHint"); }, trqtest::WaitMs));
    ExpectTextsFit({p.main.get()}, QStringLiteral("Long"));
    p.Close();
}

TEST(Languages, AWindowIsTranslatedAgainEachTimeItIsShown)
{
    Program p;
    p.Start();
    p.main->Translator().SetLanguage(QStringLiteral("German"));
    p.scores->Button1->setText(QStringLiteral("changed meanwhile"));
    p.scores->setWindowTitle(QString());
    const trqtest::TModalDriver close(trqtest::ClickFirstButton, trqtest::Is(p.scores.get()));
    Part(*p.main, "act_topscores")->trigger();
    EXPECT_EQ(p.scores->Button1->text(),
              p.main->Translator().ReadTranslation(QStringLiteral("TfmTopScores"), QStringLiteral("Button1")));
    EXPECT_EQ(p.scores->windowTitle(),
              p.main->Translator().ReadTranslation(QStringLiteral("TfmTopScores"), QStringLiteral("Self")));
    p.Close();
}

// F1 without a desktop program for HTML pages did nothing visible, and a
// language without its own page had no help at all.
TEST(Commands, HelpWithoutADesktopProgramShowsThePageInTheProgram)
{
    // A desktop that knows no program for anything.
    trqtest::TTempDir desktop;
    const QByteArray empty = desktop.Root().toUtf8();
    const char *vars[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "BROWSER"};
    QList<QByteArray> saved;
    for (const char *v : vars) {
        saved.append(qgetenv(v));
        qputenv(v, std::strcmp(v, "BROWSER") == 0 ? QByteArray() : empty);
    }
    Program p;
    trqtest::WriteBytes(p.Path(QStringLiteral("Language/Esperanto.lng")), "[Strings]\r\nLanguageName=Esperanto\r\n");
    p.Start();
    const struct {
        const char *language, *page;
    } cases[] = {{"German", "German.html"}, {"Esperanto", "English.html"}, {"English", "English.html"}};
    for (const auto &c : cases) {
        p.main->Translator().SetLanguage(QString::fromLatin1(c.language));
        p.main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(p.main.get(), trqtest::WaitMs));
        QTest::keyClick(p.main.get(), Qt::Key_F1);
        QTextBrowser *browser = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                browser = p.main->findChild<QTextBrowser *>(QStringLiteral("HelpBrowser"));
                return browser && browser->isVisible();
            },
            trqtest::WaitMs))
            << c.language;
        EXPECT_TRUE(browser->source().path().endsWith(QLatin1String(c.page))) << c.language;
        EXPECT_FALSE(browser->toPlainText().isEmpty());
        browser->close();
    }
    p.Close();
    for (int i = 0; i < int(std::size(vars)); ++i)
        qputenv(vars[i], saved[i]);
}

TEST(Commands, HelpPathStaysInsideTheHelpFolder)
{
    Program p;
    p.Start();
    EXPECT_TRUE(p.main->HelpPagePath().endsWith(QStringLiteral("/help/English.html")));
    p.Close();
}

// New and Open kept the turn before them: a move used up refused every move
// of the first turn, a picked cube blinked on in the opened board with Undo
// lit (and Undo brought back the board before), and the arrow stayed.
TEST(Commands, NewAndOpenStartWithACleanTurn)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    TScene &scene = *Part<TScene>(m, "Scene");
    const auto settled = [&] { return trqtest::Settled(m.Game().Board) && !m.Game().NextRunning(); };
    Part(m, "act_new")->trigger();
    ASSERT_TRUE(QTest::qWaitFor(settled, trqtest::WaitMs));
    const QString file = p.Path(QStringLiteral("start.sav"));
    ASSERT_TRUE(m.SaveGameTo(file));

    enum class TBefore { Nothing, Picked, Moved };
    const struct {
        bool open;
        TBefore before;
        const char *name;
    } cases[] = {
        {false, TBefore::Nothing, "New"},
        {false, TBefore::Picked, "New after a pick"},
        {false, TBefore::Moved, "New after a move"},
        {true, TBefore::Nothing, "Open"},
        {true, TBefore::Picked, "Open after a pick"},
        {true, TBefore::Moved, "Open after a move"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A turn of its own for each case: Next ends whatever the case before left.
        Part(m, "act_run")->trigger();
        ASSERT_TRUE(QTest::qWaitFor(settled, trqtest::WaitMs));
        if (c.before == TBefore::Picked) {
            ASSERT_NO_FATAL_FAILURE(PickACube(m));
        } else if (c.before == TBefore::Moved) {
            ASSERT_NO_FATAL_FAILURE(MakeAMove(m));
        }

        if (c.open)
            m.OpenGameFrom(file);
        else
            Part(m, "act_new")->trigger();

        EXPECT_FALSE(m.Game().MoveDone);
        EXPECT_FALSE(AnySelected(m.Game().Board));
        EXPECT_FALSE(Part(m, "act_undo")->isEnabled());
        EXPECT_FALSE(scene.ArrowShown());
        const TBoard now = m.Game().Board;
        m.GameForTesting().Undo();
        EXPECT_TRUE(m.Game().Board == now) << "Undo brought back a board of before";
        ASSERT_TRUE(QTest::qWaitFor(settled, trqtest::WaitMs));
        if (!m.Game().MoveDone) {
            EXPECT_NO_FATAL_FAILURE(PickACube(m)) << "the first turn has its move";
        }
    }
    p.Close();
}

// Before the first game the hint asked for a click on a cube of the empty box.
TEST(Hints, TheHintSaysHowToStartUntilAGameRunsThenHowToMove)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    QLabel *start = Part<QLabel>(m, "lbStartHint");
    QLabel *move = Part<QLabel>(m, "lbHint");
    ASSERT_TRUE(start && move);
    EXPECT_TRUE(start->isVisible());
    EXPECT_FALSE(move->isVisible());
    for (const QString &language : {QStringLiteral("German"), QStringLiteral("English")}) {
        m.Translator().SetLanguage(language);
        EXPECT_EQ(start->text(),
                  m.Translator().ReadTranslation(QStringLiteral("TfmMain"), QStringLiteral("lbStartHint")));
    }
    EXPECT_TRUE(start->text().contains(QStringLiteral("Ctrl+N")));

    Part(m, "act_new")->trigger();
    EXPECT_FALSE(start->isVisible());
    EXPECT_TRUE(move->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return trqtest::Settled(m.Game().Board); }, trqtest::WaitMs));
    ASSERT_NO_FATAL_FAILURE(MakeAMove(m));
    EXPECT_FALSE(start->isVisible());
    EXPECT_FALSE(move->isVisible());
    p.Close();
}

// --- keyboard play, the plain click and the pause -----------------------------

namespace {

// A game saved with one red cube at (1, 1, 6) (the front row's left column) at
// a level whose turn clock ticks every 424 ms, then opened in the program; the
// window is active so that its keys reach it.
void OpenRedCubeGame(Program &p)
{
    p.Start();
    TfmMain &m = *p.main;
    m.GameForTesting().ResetCells();
    m.GameForTesting().Board(1, 1, 6).Occupied = true;
    m.GameForTesting().Board(1, 1, 6).Color = clRed;
    m.GameForTesting().Turns = 29 * 30; // level 30
    const QString file = p.Path(QStringLiteral("red.sav"));
    ASSERT_TRUE(m.SaveGameTo(file));
    m.OpenGameFrom(file);
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m, trqtest::WaitMs));
}

void Keys(QWidget *w, std::initializer_list<std::pair<Qt::Key, int>> keys)
{
    for (const auto &[key, times] : keys)
        for (int i = 0; i < times; ++i)
            QTest::keyClick(w, key);
}

void Mouse(QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(Keyboard, ArrowsAndSpaceMoveTheRedCubeWhateverHasTheFocus)
{
    Program p;
    OpenRedCubeGame(p);
    TfmMain &m = *p.main;
    // The focus on a toolbar button: the keys still play.
    auto *button = Part<QToolBar>(m, "ToolBar1")->widgetForAction(Part(m, "act_new"));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setFocus();
    Keys(&m, {{Qt::Key_Left, 6}, {Qt::Key_Down, 6}, {Qt::Key_Space, 1}});
    EXPECT_TRUE(m.Game().Board(1, 1, 6).Selected);
    EXPECT_TRUE(Part<QLabel>(m, "lbHint")->isVisible()) << "shown until the first move";
    Keys(&m, {{Qt::Key_Right, 2}, {Qt::Key_Space, 1}});
    EXPECT_TRUE(m.Game().Board(3, 1, 6).Occupied);
    EXPECT_EQ(m.Game().Board(3, 1, 6).Color, clRed);
    EXPECT_FALSE(m.Game().Board(1, 1, 6).Occupied);
    EXPECT_FALSE(Part<QLabel>(m, "lbHint")->isVisible());
    // The second move of the turn is refused with the click's message.
    const QString refusal = trqtest::MessageOf([&] { QTest::keyClick(&m, Qt::Key_Space); });
    EXPECT_EQ(refusal, m.Translator().GetString(1).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m.activateWindow(); // back from the message box
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m, trqtest::WaitMs));
    QTest::keyClick(&m, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(m.Game().Board(1, 1, 6).Occupied) << "Ctrl+Z undid the move";
    QTest::keyClick(&m, Qt::Key_Return);
    EXPECT_TRUE(m.Game().NextRunning() || m.Game().Turns == 29 * 30 + 1) << "Return ended the turn";
    p.Close();
}

TEST(Keyboard, EveryShortcutStandsInItsTooltipInEveryLanguage)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    for (const QString &language : m.Translator().LanguageList()) {
        m.Translator().SetLanguage(language);
        m.hide();
        m.show(); // translated again at the show
        // Key names as the language writes them (Strg in German).
        const auto shown = [](QAction *a) {
            return QStringLiteral(" (%1)").arg(a->shortcut().toString(QKeySequence::NativeText));
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return Part(m, "act_new")->toolTip().endsWith(shown(Part(m, "act_new"))); }, trqtest::WaitMs))
            << language.toStdString() << ": " << Part(m, "act_new")->toolTip().toStdString();
        const QString hint = m.Translator().ReadTranslation(QStringLiteral("TfmMain"), QStringLiteral("act_save"));
        EXPECT_EQ(Part(m, "act_save")->toolTip(), hint.section(QLatin1Char('~'), 1) + shown(Part(m, "act_save")));
        EXPECT_TRUE(Part(m, "act_run")->toolTip().endsWith(shown(Part(m, "act_run")))) << Part(m, "act_run")->toolTip().toStdString();
        EXPECT_TRUE(Part(m, "act_pause")->toolTip().endsWith(shown(Part(m, "act_pause"))));
        EXPECT_TRUE(Part(m, "act_topscores")->toolTip().endsWith(shown(Part(m, "act_topscores"))));
        EXPECT_TRUE(Part(m, "act_info")->toolTip().endsWith(shown(Part(m, "act_info"))));
        // The flag's own command has no key: the tooltip names the one that opens its menu.
        EXPECT_TRUE(Part(m, "act_language")->toolTip().endsWith(shown(Part(m, "key_language"))))
            << Part(m, "act_language")->toolTip().toStdString();
        EXPECT_EQ(Part(m, "act_help")->toolTip().count(QStringLiteral("(F1)")), 1) << "never twice";
    }
    p.Close();
}

// Counts the events of one type that reach a widget.
struct TEventCounter : QObject {
    TEventCounter(QObject &watched, QEvent::Type type) : type(type) { watched.installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == type;
        return false;
    }
    QEvent::Type type;
    int count = 0;
};

// The start-up step applies the language the window was shown in once more,
// and a window is translated again at each show. An action whose tooltip
// went back to the bare hint before its key came back changed twice each
// time, and every toolbar button repainted; Qt's translations installed
// again sent the window a language change, which repaints it whole.
TEST(Keyboard, TheSameLanguageAppliedAgainChangesNoActionAndRepaintsNothing)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    int changes = 0;
    for (QAction *a : m.findChildren<QAction *>())
        QObject::connect(a, &QAction::changed, [&changes] { ++changes; });
    TEventCounter languageChanges(m, QEvent::LanguageChange);
    const QString exitTip = Part(m, "act_exit")->toolTip();
    ASSERT_TRUE(exitTip.endsWith(QLatin1String("(Ctrl+Q)"))) << exitTip.toStdString();
    const std::function<void()> again[] = {
        [&] { m.Translator().SetLanguage(m.Translator().CurrentLanguage()); },
        [&] {
            m.hide();
            m.show();
            QCoreApplication::processEvents(); // the queued pass over the keys
        },
    };
    for (const auto &apply : again) {
        apply();
        QCoreApplication::sendPostedEvents(); // the language change is posted
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(languageChanges.count, 0);
        EXPECT_EQ(Part(m, "act_exit")->toolTip(), exitTip);
    }
    // Another language still reaches the window at once.
    m.Translator().SetLanguage(QStringLiteral("German"));
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(languageChanges.count, 0);
    p.Close();
}

// The key names were those of the language before: "(Strg+Q)" in Russian
// after German, "(Ctrl+Q)" in German after Russian, until the window was shown again.
TEST(Keyboard, KeyNamesInTooltipsFollowEverySwitchAtOnce)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    QMenu *menu = Part<QMenu>(m, "popLang");
    const struct {
        const char *language, *exit;
    } cases[] = {{"German", "(Strg+Q)"}, {"Russian", "(Ctrl+Q)"}, {"German", "(Strg+Q)"}, {"English", "(Ctrl+Q)"}};
    for (const auto &c : cases) {
        for (QAction *item : menu->actions())
            if (item->text() == QLatin1String(c.language))
                item->trigger();
        ASSERT_EQ(m.Translator().CurrentLanguage(), QLatin1String(c.language));
        EXPECT_TRUE(Part(m, "act_exit")->toolTip().endsWith(QLatin1String(c.exit)))
            << c.language << ": " << Part(m, "act_exit")->toolTip().toStdString();
        const QString newKey = Part(m, "act_new")->shortcut().toString(QKeySequence::NativeText);
        EXPECT_TRUE(Part(m, "act_new")->toolTip().endsWith(QStringLiteral("(%1)").arg(newKey))) << c.language;
    }
    p.Close();
}

// Keyboard-only players could reach neither the high scores, nor the about
// box, nor the language menu.
TEST(Keyboard, CtrlTCtrlIAndCtrlLOpenTheScoresTheAboutBoxAndTheLanguageMenu)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    const std::pair<Qt::Key, QWidget *> dialogs[] = {{Qt::Key_T, p.scores.get()}, {Qt::Key_I, p.splash.get()}};
    for (const auto &[key, dialog] : dialogs) {
        ASSERT_NO_FATAL_FAILURE(p.Activate());
        const trqtest::TModalDriver close(trqtest::ClickFirstButton, trqtest::Is(dialog));
        QTest::keyClick(&m, key, Qt::ControlModifier);
        EXPECT_TRUE(close.Done()) << dialog->metaObject()->className();
    }
    ASSERT_NO_FATAL_FAILURE(p.Activate());

    // The menu drops down; the arrow keys and Return choose in it.
    bool chosen = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu && clock.elapsed() < trqtest::WaitMs)
            return;
        poll.stop();
        if (!menu)
            return;
        const auto onGerman = [menu] {
            return menu->activeAction() && menu->activeAction()->text() == QLatin1String("German");
        };
        for (int i = 0; i < 8 && !onGerman(); ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        chosen = true;
    });
    poll.start(10);
    QTest::keyClick(&m, Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !poll.isActive(); }, trqtest::WaitMs));
    EXPECT_TRUE(chosen) << "no menu dropped down";
    EXPECT_EQ(m.Translator().CurrentLanguage(), QStringLiteral("German"));
    p.Close();
}

// Tab reached the language button alone, which then kept the focus, and its
// frame, for good; the 3-D view never took the focus.
TEST(Keyboard, TabVisitsTheViewAndEveryToolbarButtonAndAClickTakesTheFocusBack)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    TScene *scene = Part<TScene>(m, "Scene");
    ASSERT_NO_FATAL_FAILURE(p.Activate());
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene->hasFocus(); }, trqtest::WaitMs)) << "the view has the focus first";
    QWidget *mark = scene->findChild<QWidget *>(QStringLiteral("FocusMark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_FALSE(mark->isVisible()) << "no frame before the keyboard moved the focus";

    QList<QWidget *> buttons; // left to right; Next and Undo are disabled before a game
    for (QAction *a : Part<QToolBar>(m, "ToolBar1")->actions())
        if (auto *b = qobject_cast<QToolButton *>(Part<QToolBar>(m, "ToolBar1")->widgetForAction(a)))
            if (b->isEnabled())
                buttons.append(b);
    ASSERT_EQ(buttons.size(), 13); // Hint waits for a game
    QList<QWidget *> visited;
    for (int i = 0; i < buttons.size() + 1; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget());
    }
    const QList<QWidget *> expected = buttons + QList<QWidget *>{scene};
    EXPECT_EQ(visited, expected);
    EXPECT_TRUE(mark->isVisible()) << "the view shows that it has the focus";

    // Back on the language button, a click into the view takes the focus from it.
    QWidget *language = Part<QWidget>(m, "ToolButton23");
    while (!language->hasFocus() && visited.size() < 3 * expected.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget());
    }
    ASSERT_TRUE(language->hasFocus());
    EXPECT_FALSE(mark->isVisible());
    QTest::mouseClick(scene, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_TRUE(scene->hasFocus());
    EXPECT_FALSE(language->hasFocus());
    p.Close();
}

// The 3-D view and the time gauge said nothing to a screen reader.
TEST(Keyboard, TheViewAndTheGaugeHaveAccessibleTextsInTheActiveLanguage)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    const std::pair<QWidget *, const char *> parts[] = {{Part<TScene>(m, "Scene"), "Scene"},
                                                        {Part<QProgressBar>(m, "progress"), "progress"}};
    for (const QString &language : m.Translator().LanguageList()) {
        m.Translator().SetLanguage(language);
        for (const auto &[widget, name] : parts) {
            QAccessibleInterface *said = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(said, nullptr);
            const auto entry = [&](const char *what) {
                return m.Translator().ReadTranslation(QStringLiteral("TfmMain"),
                                                      QLatin1String(name) + QLatin1String(what));
            };
            EXPECT_FALSE(entry("AccessibleName").isEmpty()) << language.toStdString() << " " << name;
            EXPECT_EQ(said->text(QAccessible::Name), entry("AccessibleName")) << language.toStdString();
            EXPECT_EQ(said->text(QAccessible::Description), entry("AccessibleDescription")) << language.toStdString();
        }
    }
    p.Close();
}

TEST(Mouse, APlainClickPicksAndDropsADragTurnsTheView)
{
    Program p;
    OpenRedCubeGame(p);
    TfmMain &m = *p.main;
    TScene &scene = *Part<TScene>(m, "Scene");
    const QPoint cube = scene.ProjectCell(1, 1, 6).toPoint();
    Mouse(&scene, QEvent::MouseMove, cube, Qt::NoButton, Qt::NoButton); // the pointer arrives
    Mouse(&scene, QEvent::MouseButtonPress, cube, Qt::LeftButton, Qt::LeftButton);
    Mouse(&scene, QEvent::MouseButtonRelease, cube, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(m.Game().Board(1, 1, 6).Selected) << "a click picks up";

    // A drag past the drag distance turns the view and drops nothing.
    const int yaw = scene.View().Yaw;
    const QPoint far = cube + QPoint(QApplication::startDragDistance() + 20, 0);
    Mouse(&scene, QEvent::MouseButtonPress, cube, Qt::LeftButton, Qt::LeftButton);
    Mouse(&scene, QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton);
    Mouse(&scene, QEvent::MouseButtonRelease, far, Qt::LeftButton, Qt::NoButton);
    EXPECT_NE(scene.View().Yaw, yaw);
    EXPECT_TRUE(m.Game().Board(1, 1, 6).Selected);
    EXPECT_FALSE(m.Game().MoveDone);

    // Back to the front, steer two columns right and click anywhere: the drop.
    Mouse(&scene, QEvent::MouseButtonPress, far, Qt::LeftButton, Qt::LeftButton);
    Mouse(&scene, QEvent::MouseMove, cube, Qt::NoButton, Qt::LeftButton);
    Mouse(&scene, QEvent::MouseButtonRelease, cube, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(scene.View().Yaw, yaw);
    Keys(&m, {{Qt::Key_Left, 6}, {Qt::Key_Down, 6}, {Qt::Key_Right, 2}});
    const QPoint nudge = cube + QPoint(1, 0); // a move within the drag distance keeps the click
    Mouse(&scene, QEvent::MouseButtonPress, cube, Qt::LeftButton, Qt::LeftButton);
    Mouse(&scene, QEvent::MouseMove, nudge, Qt::NoButton, Qt::LeftButton);
    Mouse(&scene, QEvent::MouseButtonRelease, nudge, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(m.Game().MoveDone);
    EXPECT_TRUE(m.Game().Board(3, 1, 6).Occupied);
    p.Close();
}

TEST(Pause, PHoldsTheTurnGaugeAndTheBoardIsCoveredUntilPAgain)
{
    Program p;
    OpenRedCubeGame(p);
    TfmMain &m = *p.main;
    const int period = m.HostForTesting().GameTimer().Interval();
    ASSERT_EQ(period, 424);
    QTest::keyClick(&m, Qt::Key_P);
    ASSERT_TRUE(m.Game().Paused());
    EXPECT_TRUE(m.HostForTesting().GameTimer().Paused());
    EXPECT_TRUE(Part(m, "act_pause")->isChecked());
    const int held = Part<QProgressBar>(m, "progress")->value();
    // A clock of the same period runs on: three of its ticks would have moved the gauge.
    QTimer witness;
    int ticks = 0;
    QObject::connect(&witness, &QTimer::timeout, [&] { ++ticks; });
    witness.start(period);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, trqtest::WaitMs));
    EXPECT_EQ(Part<QProgressBar>(m, "progress")->value(), held);
    // Nothing moves while paused, and the board cannot be read.
    Keys(&m, {{Qt::Key_Left, 1}, {Qt::Key_Down, 1}, {Qt::Key_Space, 1}});
    EXPECT_FALSE(m.Game().Board(1, 1, 6).Selected);
    const QImage covered = Part<TScene>(m, "Scene")->grab().toImage();
    const QColor mid = covered.pixelColor(Part<TScene>(m, "Scene")->ProjectCell(1, 1, 6).toPoint() * covered.devicePixelRatio());
    EXPECT_LT(std::max({mid.red(), mid.green(), mid.blue()}), 60) << "the red cube shows through";

    QTest::keyClick(&m, Qt::Key_P);
    EXPECT_FALSE(m.Game().Paused());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Part<QProgressBar>(m, "progress")->value() != held; }, trqtest::WaitMs));

    // Minimising pauses by itself.
    m.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.Game().Paused(); }, trqtest::WaitMs));
    p.Close();
}

static const bool Registered = trqtest::SetApplicationFactory([](int &argc, char **argv) {
    QSurfaceFormat::setDefaultFormat(TScene::DefaultFormat());
    return std::make_unique<TApplication>(argc, argv);
});

namespace {

// Width of the empty box on screen: the span of pixels off the background.
int BoxWidth(const QImage &frame)
{
    const auto [left, right] = trqtest::DrawnColumns(frame, QColor(0x00, 0x83, 0xA4));
    return right - left;
}

} // namespace

TEST(View, TheBoxGrowsWithTheWindowAndTheKeysZoomAndResetTheView)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    ASSERT_EQ(m.size(), m.minimumSize()); // a first start: the minimum size
    // At the default size the picture is the fixed-angle one, pixel for pixel.
    const QImage atDefault = Part<TScene>(m, "Scene")->grabFramebuffer();
    const double growth = Part<TScene>(m, "Scene")->Growth();
    EXPECT_EQ(growth, 1.0);
    const int defaultWidth = BoxWidth(atDefault);

    m.resize(1240, 960);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Part<TScene>(m, "Scene")->height() > 800; }, trqtest::WaitMs));
    EXPECT_GE(BoxWidth(Part<TScene>(m, "Scene")->grabFramebuffer()), 1.6 * defaultWidth);

    // Window-level keys, whatever has the focus.
    const double start = Part<TScene>(m, "Scene")->View().Distance();
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m, trqtest::WaitMs));
    QTest::keyClick(&m, Qt::Key_Plus);
    EXPECT_NEAR(Part<TScene>(m, "Scene")->View().Distance(), start * TViewControl::ZoomIn, 1e-6);
    QTest::keyClick(&m, Qt::Key_Minus);
    QTest::keyClick(&m, Qt::Key_Minus);
    EXPECT_NEAR(Part<TScene>(m, "Scene")->View().Distance(), start * TViewControl::ZoomIn * TViewControl::ZoomOut * TViewControl::ZoomOut,
                1e-6);
    QTest::keyClick(&m, Qt::Key_Home);
    EXPECT_NEAR(Part<TScene>(m, "Scene")->View().Distance(), std::sqrt(10.0), 1e-9);
    p.Close();
}

TEST(View, TheSymbolsSwitchIsTheLastButtonTakesF2AndIsKeptInSettings)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    auto *symbols = m.findChild<QAction *>(QStringLiteral("act_symbols"));
    ASSERT_NE(symbols, nullptr);
    const QList<QAction *> buttons = Part<QToolBar>(m, "ToolBar1")->actions();
    for (const char *name : {"act_exit", "act_new", "act_open", "act_save", "act_run", "act_undo", "act_topscores",
                             "act_info", "act_help"})
        EXPECT_LT(buttons.indexOf(Part(m, name)), buttons.indexOf(symbols)) << "after the buttons that were there";
    EXPECT_EQ(symbols->text(), QStringLiteral("Symbols"));
    EXPECT_FALSE(Part<TScene>(m, "Scene")->Symbols());
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m, trqtest::WaitMs));
    QTest::keyClick(&m, Qt::Key_F2);
    EXPECT_TRUE(symbols->isChecked());
    EXPECT_TRUE(Part<TScene>(m, "Scene")->Symbols());
    p.Close();

    EXPECT_TRUE(ReadSettings(p.Path(QStringLiteral("settings.ini")).toStdString()).Symbols);

    // The next start shows the symbols from the beginning; off is kept as well.
    p.Start();
    EXPECT_TRUE(Part<TScene>(*p.main, "Scene")->Symbols());
    p.main->findChild<QAction *>(QStringLiteral("act_symbols"))->trigger();
    EXPECT_FALSE(Part<TScene>(*p.main, "Scene")->Symbols());
    p.Close();
    EXPECT_FALSE(ReadSettings(p.Path(QStringLiteral("settings.ini")).toStdString()).Symbols);
}

// --- the look, full screen and the pause on leaving -------------------------------

namespace {

// The viewer's own pixels (no overlay), at a logical point of it.
QColor ViewerPixel(TScene &scene, QPoint at)
{
    const QImage frame = scene.grabFramebuffer();
    return frame.pixelColor((QPointF(at) * frame.devicePixelRatio()).toPoint());
}

} // namespace

TEST(ThemeMenu, RecoloursViewPanelAndToolbarAtOnceAndIsKeptAcrossARestart)
{
    Program p;
    OpenRedCubeGame(p);
    TfmMain &m = *p.main;
    TScene &scene = *Part<TScene>(m, "Scene");
    const QPoint corner(2, 2), cube = scene.ProjectCell(1, 1, 6).toPoint();
    EXPECT_EQ(ViewerPixel(scene, corner), ToQColor(ClassicTheme.Background));
    const QColor classicCube = ViewerPixel(scene, cube);
    const QList<QAction *> items = Part<QMenu>(m, "popTheme")->actions();
    ASSERT_GE(items.size(), 3);
    EXPECT_EQ(items.at(0), Part(m, "act_theme_classic"));
    EXPECT_EQ(items.at(0)->text(), QStringLiteral("Classic")) << "the language file's caption";
    EXPECT_TRUE(items.at(0)->isChecked());

    Part(m, "act_theme_contrast")->trigger();
    EXPECT_EQ(ViewerPixel(scene, corner), ToQColor(ContrastTheme.Background)) << "at the next frame";
    EXPECT_NE(ViewerPixel(scene, cube), classicCube) << "the red cube in the theme's own red";
    EXPECT_EQ(Part<QWidget>(m, "Panel1")->palette().color(QPalette::Window), ToQColor(ContrastTheme.Panel.Background));
    EXPECT_EQ(Part<QLabel>(m, "lbDigiScore")->palette().color(QPalette::WindowText),
              ToQColor(ContrastTheme.Panel.Score));
    EXPECT_EQ(Part<QToolBar>(m, "ToolBar1")->palette().color(QPalette::Window),
              ToQColor(ContrastTheme.Panel.Background));
    EXPECT_EQ(Part<QWidget>(m, "PauseCover")->palette().color(QPalette::Window),
              ToQColor(ContrastTheme.Cover.Fill, ContrastTheme.Cover.FillAlpha));
    EXPECT_TRUE(Part(m, "act_theme_contrast")->isChecked());
    p.Close();
    EXPECT_EQ(ReadSettings(p.Path(QStringLiteral("settings.ini")).toStdString()).Theme, "contrast");

    p.Start();
    EXPECT_EQ(&Part<TScene>(*p.main, "Scene")->Theme(), &ContrastTheme);
    EXPECT_EQ(ViewerPixel(*Part<TScene>(*p.main, "Scene"), corner), ToQColor(ContrastTheme.Background));
    EXPECT_TRUE(Part(*p.main, "act_theme_contrast")->isChecked());
    p.Close();
}

TEST(FullScreen, F11FillsTheScreenEscLeavesAndTheWindowedPlacementIsKept)
{
    Program p;
    p.WriteSettings("[System]\nWindow_Width=800\nWindow_Height=520\nWindow_Top=130\nWindow_Left=90\n");
    p.Start();
    TfmMain &m = *p.main;
    if (!ScreenHolds(m, QSize(800, 520)))
        GTEST_SKIP() << "the screen at this scale has no room for the stored window";
    ASSERT_NO_FATAL_FAILURE(p.Activate());
    const QSize windowed = m.size();
    const QRect screen = m.screen()->geometry();
    QWidget *scene = Part<QWidget>(m, "Scene");
    const int sceneWidth = scene->width();

    QTest::keyClick(&m, Qt::Key_F11);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.isFullScreen() && m.size() == screen.size(); }, trqtest::WaitMs));
    EXPECT_TRUE(Part(m, "act_fullscreen")->isChecked());
    EXPECT_GT(scene->width(), sceneWidth) << "the board takes the room";
    ASSERT_NO_FATAL_FAILURE(p.Activate());
    QTest::keyClick(&m, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m.isFullScreen() && m.size() == windowed; }, trqtest::WaitMs));
    EXPECT_FALSE(Part(m, "act_fullscreen")->isChecked());

    // Closed while full screen: the next start opens where the window was.
    ASSERT_NO_FATAL_FAILURE(p.Activate());
    QTest::keyClick(&m, Qt::Key_F11);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.isFullScreen() && m.size() == screen.size(); }, trqtest::WaitMs));
    p.Close();
    const TSettings s = ReadSettings(p.Path(QStringLiteral("settings.ini")).toStdString());
    EXPECT_EQ(QSize(s.WindowWidth, s.WindowHeight), QSize(800, 520));
    EXPECT_EQ(QPoint(s.WindowLeft, s.WindowTop), QPoint(90, 130));
    EXPECT_EQ(s.WindowState, 0);
}

// Run by the test below, as another program whose window takes the focus.
TEST(FocusThief, ShowsAWindowThatTakesTheFocus)
{
    if (qgetenv("TRQ_FOCUS_THIEF") != "1")
        GTEST_SKIP() << "run by FocusPause.AnotherProgramTakingTheFocusPausesUntilThePlayerResumes";
    QWidget w;
    w.resize(200, 100);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, trqtest::WaitMs));
    std::printf("active\n");
    std::fflush(stdout);
    // Until the test ends this program: the wait's false answer is expected.
    static_cast<void>(QTest::qWaitFor([] { return false; }, 10 * trqtest::WaitMs));
}

namespace {

// Another program's window, active until the object goes.
class FocusThief {
public:
    FocusThief()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TRQ_FOCUS_THIEF"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FocusThief.*")});
    }
    ~FocusThief()
    {
        process.kill();
        process.waitForFinished(trqtest::WaitMs);
    }
    FocusThief(const FocusThief &) = delete;
    FocusThief &operator=(const FocusThief &) = delete;
    bool Active()
    {
        return QTest::qWaitFor(
            [&] {
                output += process.readAllStandardOutput();
                return output.contains("active\n") &&
                       QGuiApplication::applicationState() != Qt::ApplicationActive;
            },
            trqtest::WaitMs);
    }

private:
    QProcess process;
    QByteArray output;
};

} // namespace

TEST(FocusPause, AnotherProgramTakingTheFocusPausesUntilThePlayerResumes)
{
    Program p;
    OpenRedCubeGame(p);
    TfmMain &m = *p.main;
    ASSERT_TRUE(Part(m, "act_pauseinactive")->isChecked()) << "on by default";
    {
        FocusThief thief;
        ASSERT_TRUE(thief.Active());
        ASSERT_TRUE(QTest::qWaitFor([&] { return m.Game().Paused(); }, trqtest::WaitMs));
        EXPECT_TRUE(Part(m, "act_pause")->isChecked());
    }
    // The player comes back: the pointer moves over the window (an X event,
    // whose time lets the window take the focus back from the other program's
    // later one) and activates it.
    int step = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QCursor::setPos(m.mapToGlobal(QPoint(10 + ++step % 2, 10)));
            m.activateWindow();
            return m.isActiveWindow();
        },
        trqtest::WaitMs));
    EXPECT_TRUE(m.Game().Paused()) << "coming back resumes nothing";
    QTest::keyClick(&m, Qt::Key_P);
    EXPECT_FALSE(m.Game().Paused());

    // Switched off, leaving the window leaves the game running: three grace
    // periods pass without a pause.
    Part(m, "act_pauseinactive")->trigger();
    {
        FocusThief thief;
        ASSERT_TRUE(thief.Active());
        QTimer witness;
        int ticks = 0;
        QObject::connect(&witness, &QTimer::timeout, [&] { ++ticks; });
        witness.start(300);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, trqtest::WaitMs));
        EXPECT_FALSE(m.Game().Paused());
    }
    p.Close();
    EXPECT_FALSE(ReadSettings(p.Path(QStringLiteral("settings.ini")).toStdString()).PauseWhenInactive);
}

// Not a check: how smoothly a software renderer draws a glide in the whole
// window at its default size, over a board half full (the viewer alone:
// SceneMotion.FramesPerSecondDuringAGlide).
TEST(View, FramesPerSecondOfAGlideInTheWindow)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    auto *scene = Part<TScene>(m, "Scene");
    ASSERT_FALSE(scene->ReduceMotion());
    game::TGame &game = m.GameForTesting();
    m.HostForTesting().ScrollTimer().SetInterval(2500);
    trqtest::FillAboveAnEmptyLayer(game.Board);
    scene->ShowBoard();
    game.ScrollTimerTimer();
    const trqtest::TGlideRate rate = trqtest::MeasureGlide(*scene);
    ASSERT_TRUE(rate.ended);
    std::printf("[ motion ] %d frames in %.2f s of glide: %.1f frames per second in a window of %dx%d\n",
                rate.frames, rate.seconds, rate.PerSecond(), m.width(), m.height());
    p.Close();
}

TEST(View, ReduceMotionIsASwitchInTheThemeMenuOffAtFirstAndKeptInSettings)
{
    Program p;
    p.Start();
    auto *reduce = p.main->findChild<QAction *>(QStringLiteral("act_reducemotion"));
    ASSERT_NE(reduce, nullptr);
    EXPECT_TRUE(Part<QMenu>(*p.main, "popTheme")->actions().contains(reduce));
    EXPECT_TRUE(reduce->isCheckable());
    EXPECT_FALSE(reduce->isChecked());
    EXPECT_FALSE(Part<TScene>(*p.main, "Scene")->ReduceMotion()) << "the board moves unless asked not to";
    reduce->trigger();
    EXPECT_TRUE(Part<TScene>(*p.main, "Scene")->ReduceMotion());
    p.Close();
    EXPECT_TRUE(ReadSettings(p.Path(QStringLiteral("settings.ini")).toStdString()).ReduceMotion);

    p.Start();
    EXPECT_TRUE(Part<TScene>(*p.main, "Scene")->ReduceMotion());
    p.main->findChild<QAction *>(QStringLiteral("act_reducemotion"))->trigger();
    EXPECT_FALSE(Part<TScene>(*p.main, "Scene")->ReduceMotion());
    p.Close();
    EXPECT_FALSE(ReadSettings(p.Path(QStringLiteral("settings.ini")).toStdString()).ReduceMotion);
}
