// The whole program's windows under a real X server with real input: start-up
// and close with settings.ini, game over with the name dialog and the table,
// saving and opening, switching the language, the about box.
#include "app/unApplication.h"
#include "game/unMove.h"
#include "app/unMain.h"
#include "app/unSplash.h"
#include "app/unVersion.h"
#include "i18n/kvTranslator.h"
#include "storage/udEdName.h"
#include "storage/unProfile.h"
#include "storage/unSettings.h"
#include "storage/unTopScores.h"
#include "view/unScene.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// A fresh program folder: the language files beside a settings.ini of the test's choice.
class Program {
public:
    Program()
    {
        QDir().mkpath(dir.filePath(QStringLiteral("Language")));
        const QDir src(QStringLiteral(TRQ_SOURCE_DIR "/Language"));
        for (const QString &f : src.entryList({QStringLiteral("*.lng")}, QDir::Files))
            QFile::copy(src.filePath(f), dir.filePath(QStringLiteral("Language/") + f));
    }
    QString Path(const QString &name) const { return dir.filePath(name); }
    void WriteSettings(const QByteArray &text) const
    {
        QFile f(Path(QStringLiteral("settings.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Creates the four windows as the program does and runs the start-up step.
    void Start()
    {
        main = std::make_unique<TfmMain>(dir.path());
        splash = std::make_unique<TfmSplash>();
        scores = std::make_unique<TfmTopScores>();
        name = std::make_unique<TfmEdName>();
        main->SetForms(splash.get(), scores.get(), name.get());
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!main->initimer.isActive(), 3000);
        QTest::qWait(50);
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

// Runs fn on the next modal window that appears (from inside its own loop).
void OnNextModal(std::function<void(QWidget *)> fn, QWidget *notThis = nullptr)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, notThis] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == notThis || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        fn(w);
    });
    timer->start();
}

void ClickOk(QWidget *dialog)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->isVisible()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    FAIL() << "no button on " << dialog->metaObject()->className();
}

// A full board without any line: the next drop finds no free top cell.
void FillWithoutLines(TGame &game)
{
    for (int x = 1; x <= 6; ++x)
        for (int y = 1; y <= 6; ++y)
            for (int z = 1; z <= 6; ++z) {
                TCell &c = game.Board(x, y, z);
                c.Occupied = true;
                c.Color = Palette[(5 * x + 3 * y + 7 * z) % 13];
            }
}

QString MessageOf(std::function<void()> action)
{
    QString text;
    OnNextModal([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w))
            text = box->text();
        ClickOk(w);
    });
    action();
    return text;
}

} // namespace

TEST(StartUp, FirstStartWithoutSettingsUsesDefaultsAndCloseWritesAll51Keys)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    EXPECT_EQ(m.translator->CurrentLanguage(), QStringLiteral("English"));
    EXPECT_EQ(m.size(), QSize(620, 480)) << "the defaults are raised to the minimum size";
    EXPECT_FALSE(m.isMaximized());
    EXPECT_FALSE(m.act_run->isEnabled());
    EXPECT_FALSE(m.act_undo->isEnabled());
    EXPECT_EQ(m.lbDigiScore->text(), QStringLiteral("0"));
    EXPECT_EQ(m.progress->value(), 100);
    EXPECT_EQ(m.lbLevel->text(), QStringLiteral("LEVEL 0"));
    EXPECT_EQ(p.scores->lvScores->topLevelItemCount(), 15);
    EXPECT_EQ(p.scores->lvScores->topLevelItem(14)->text(1), QStringLiteral("1"));
    EXPECT_EQ(m.popLang->actions().size(), 4);
    EXPECT_EQ(m.popLang->actions().at(0)->objectName(), QStringLiteral("pop0"));

    p.Close();
    const TSettings s = ReadSettings(p.Path(QStringLiteral("settings.ini")).toStdString());
    EXPECT_EQ(s.Language, "English");
    EXPECT_EQ(s.WindowWidth, 620);
    EXPECT_EQ(s.WindowHeight, 480);
    QFile raw(p.Path(QStringLiteral("settings.ini")));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray text = raw.readAll();
    EXPECT_EQ(text.count('='), 51);
    EXPECT_LT(text.indexOf("[Language]"), text.indexOf("[Top]"));
    EXPECT_LT(text.indexOf("[Top]"), text.indexOf("[System]"));
}

TEST(StartUp, RestoresPlacementLanguageAndScoresFromSettings)
{
    Program p;
    p.WriteSettings("[Language]\nName=german\n[System]\nWindow_Width=700\nWindow_Height=520\n"
                    "Window_Top=130\nWindow_Left=90\nWindow_State=0\n"
                    "[Top]\nPos1=Ann\nPosLv1=3\nPosSc1=0x10\nPosLv2=abc\n");
    p.Start();
    TfmMain &m = *p.main;
    EXPECT_EQ(m.translator->CurrentLanguage(), QStringLiteral("german")) << "kept as written";
    EXPECT_TRUE(m.HelpPagePath().endsWith(QStringLiteral("/help/German.html"))) << "the listed spelling";
    EXPECT_EQ(m.size(), QSize(700, 520));
    EXPECT_EQ(m.frameGeometry().topLeft(), QPoint(90, 130));
    EXPECT_NE(m.act_new->text(), QStringLiteral("New")) << "German captions";
    EXPECT_EQ(p.scores->TopList[0], (rec{"Ann", 3, 16}));
    EXPECT_EQ(p.scores->lvScores->topLevelItem(0)->text(2), QStringLiteral("16"));
    EXPECT_EQ(p.scores->TopList[1].level, 1);
    p.Close();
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
    const QSize screen = p.main->screen()->availableGeometry().size();
    EXPECT_LE(p.main->width(), screen.width());
    EXPECT_LE(p.main->height(), screen.height());
    p.Close();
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
    QTRY_VERIFY_WITH_TIMEOUT(p.main->isMaximized(), 2000);
    p.Close();
}

TEST(GameOver, NameIsAskedTheTableShowsTheResultAndSurvivesARestart)
{
    Program p;
    p.WriteSettings("[Top]\nPos1=Bea\nPosSc1=50\nPos2=Cid\nPosSc2=10\n");
    p.Start();
    TfmMain &m = *p.main;
    m.Game().New();
    QTest::qWait(400); // the first cubes land
    m.Game().Score = 20;
    m.ShowScore();
    FillWithoutLines(m.Game());

    bool tableShown = false;
    OnNextModal([&](QWidget *w) {
        ASSERT_EQ(w, p.name.get());
        QTest::keyClicks(p.name->edName, QStringLiteral("Dee"));
        QTest::keyClick(p.name->edName, Qt::Key_Return);
        OnNextModal([&](QWidget *table) {
            EXPECT_EQ(table, p.scores.get());
            EXPECT_EQ(p.scores->lvScores->topLevelItem(1)->text(0), QStringLiteral("Dee"));
            EXPECT_TRUE(m.Game().Board.OccupiedCount() == CellCount) << "shown over the full board";
            tableShown = true;
            ClickOk(table);
        }, p.name.get());
    });
    ASSERT_TRUE(m.act_run->isEnabled());
    m.act_run->trigger();

    EXPECT_TRUE(tableShown);
    EXPECT_EQ(p.scores->TopList[1], (rec{"Dee", 1, 20}));
    EXPECT_EQ(p.scores->TopList[2].name, "Cid");
    EXPECT_EQ(m.Game().Board.OccupiedCount(), 0);
    EXPECT_FALSE(m.act_run->isEnabled());
    EXPECT_EQ(m.lbDigiScore->text(), QStringLiteral("20"));
    p.Close();

    Program again; // a new program folder with the old settings
    QFile::remove(again.Path(QStringLiteral("settings.ini")));
    QFile::copy(p.Path(QStringLiteral("settings.ini")), again.Path(QStringLiteral("settings.ini")));
    again.Start();
    EXPECT_EQ(again.scores->TopList[1].name, "Dee");
    EXPECT_EQ(again.scores->lvScores->topLevelItem(1)->text(0), QStringLiteral("Dee"));
    again.Close();
}

TEST(SavedGame, RefusedAfterAMoveAllowedAfterUndoAndReproducedInAFreshProgram)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    m.Game().New();
    QTest::qWait(400);
    m.Game().MoveDone = true;
    const QString file = p.Path(QStringLiteral("game.sav"));
    const QString refusal = MessageOf([&] { m.SaveGameFile(file); });
    EXPECT_EQ(refusal, m.translator->GetString(3).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    EXPECT_FALSE(QFile::exists(file));

    m.Game().UndoBoard = m.Game().Board;
    m.act_undo->setEnabled(true);
    m.act_undo->trigger();
    EXPECT_TRUE(m.SaveGameFile(file));
    const TBoard saved = m.Game().Board;
    const int score = m.Game().Score;
    p.Close();

    Program fresh;
    fresh.Start();
    fresh.main->OpenGameFile(file);
    TfmMain &n = *fresh.main;
    for (int i = 0; i < CellCount; ++i) {
        EXPECT_EQ(n.Game().Board.Cells[i].Occupied, saved.Cells[i].Occupied);
        EXPECT_EQ(n.Game().Board.Cells[i].Color, saved.Cells[i].Color);
    }
    EXPECT_EQ(n.lbDigiScore->text(), QString::number(score));
    EXPECT_TRUE(n.act_run->isEnabled());
    // On screen: a landed cube's centre carries its colour.
    QTest::qWait(100);
    const QImage frame = n.Scene->grabFramebuffer();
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
            const QPointF at = n.Scene->ProjectCell(x, top, z) * frame.devicePixelRatio();
            const QColor c = frame.pixelColor(at.toPoint());
            const TColor want = saved(x, top, z).Color;
            // Its own colour, brightened at most by the faint grey shading of the light.
            const int rgb[3] = {c.red(), c.green(), c.blue()};
            for (int k = 0; k < 3; ++k) {
                const int channel = int((want >> (8 * k)) & 0xFF);
                EXPECT_GE(rgb[k], channel - 10) << "channel " << k;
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
    bool asked = false;
    QTimer guard; // answers any question that would otherwise hold the test
    guard.setInterval(20);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            asked = true;
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->done(QMessageBox::Ok);
        }
    });
    guard.start();
    OnNextModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept"); // as the Save button does
    });
    p.main->act_saveExecute();
    guard.stop();

    EXPECT_FALSE(asked);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("[Mine]\nx=1\n"));
    EXPECT_TRUE(text.contains("Cell666V=0"));
    p.Close();
}

TEST(Languages, SwitchFromTheMenuTranslatesAllFourWindowsAndTheLevelLabel)
{
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    const QString englishNew = m.act_new->toolTip();
    QAction *item = nullptr;
    for (QAction *a : m.popLang->actions())
        if (a->text() == QStringLiteral("French"))
            item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();

    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(m.translator->CurrentLanguage(), QStringLiteral("French"));
    EXPECT_NE(m.act_new->toolTip(), englishNew);
    EXPECT_EQ(m.lbTime->text(), m.translator->ReadTranslation(QStringLiteral("TfmMain"), QStringLiteral("lbTime")));
    EXPECT_EQ(p.scores->windowTitle(),
              m.translator->ReadTranslation(QStringLiteral("TfmTopScores"), QStringLiteral("Self")));
    EXPECT_EQ(p.scores->lvScores->headerItem()->text(0) + QLatin1Char('|') + p.scores->lvScores->headerItem()->text(1) +
                  QLatin1Char('|') + p.scores->lvScores->headerItem()->text(2),
              m.translator->ReadTranslation(QStringLiteral("TfmTopScores"), QStringLiteral("lvScores")));
    EXPECT_EQ(p.name->windowTitle(), m.translator->ReadTranslation(QStringLiteral("TfmEdName"), QStringLiteral("Self")));
    EXPECT_EQ(p.splash->btOK->text(), m.translator->ReadTranslation(QStringLiteral("TfmSplash"), QStringLiteral("btOK")));
    QString level = m.translator->GetString(0);
    level.replace(QStringLiteral("%s"), QStringLiteral("0"));
    EXPECT_EQ(m.lbLevel->text(), level);
    p.Close();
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
    OnNextModal([&](QWidget *w) {
        shown = p.splash->lb_version->text();
        TkvURLLabel *link = p.splash->kvURLLabel2;
        const QColor before = link->palette().color(QPalette::WindowText);
        QTest::mouseMove(link, link->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(link->Hovered(), 1000);
        EXPECT_NE(link->palette().color(QPalette::WindowText), before);
        EXPECT_EQ(link->Target(), QStringLiteral("http://www.trilliqube.example.org"));
        EXPECT_TRUE(p.splash->kvURLLabel1->Target().startsWith(QStringLiteral("mailto:")));
        ClickOk(w);
    });
    p.main->act_info->trigger();
    EXPECT_EQ(shown.toStdString(), VersionText(TFixedVersionInfo(QCoreApplication::applicationFilePath().toStdString())));
    EXPECT_TRUE(shown.startsWith(QStringLiteral("version 1.0.0  build ")));
    p.Close();
}

namespace {

// Every caption of a window must fit its widget: labels, buttons, group boxes
// and list headers, in every language.
void ExpectTextsFit(QWidget *window, const QString &language)
{
    for (QLabel *l : window->findChildren<QLabel *>()) {
        if (l->text().isEmpty() || !l->isVisibleTo(window) || l->objectName() == QStringLiteral("Image1"))
            continue;
        const QSize need = l->fontMetrics().size(0, l->text());
        EXPECT_LE(need.width(), l->width()) << language.toStdString() << ": " << l->objectName().toStdString() << " \""
                                            << l->text().toStdString() << "\"";
    }
    for (QPushButton *b : window->findChildren<QPushButton *>())
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()) + 8, b->width())
            << language.toStdString() << ": " << b->objectName().toStdString();
    for (QTreeWidget *t : window->findChildren<QTreeWidget *>())
        for (int i = 0; i < t->columnCount(); ++i)
            EXPECT_LE(t->header()->fontMetrics().horizontalAdvance(t->headerItem()->text(i)) + 8,
                      t->header()->sectionSize(i))
                << language.toStdString() << ": column " << i;
}

} // namespace

TEST(Languages, EveryWindowFitsItsTextsInEveryLanguage)
{
    Program p;
    p.Start();
    const QString shots = qEnvironmentVariable("TRQ_DOC_SHOTS");
    for (const QString &language : p.main->translator->LanguageList()) {
        p.main->translator->SetLanguage(language);
        OnNextModal([&](QWidget *w) { ClickOk(w); });
        p.main->act_infoExecute(); // fills the version text
        for (QWidget *w : {static_cast<QWidget *>(p.main.get()), static_cast<QWidget *>(p.splash.get()),
                           static_cast<QWidget *>(p.scores.get()), static_cast<QWidget *>(p.name.get())}) {
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            ExpectTextsFit(w, language);
            if (!shots.isEmpty())
                w->grab().save(QDir(shots).filePath(QStringLiteral("%1-%2.png").arg(
                    QString::fromLatin1(w->metaObject()->className()), language)));
            if (w != p.main.get())
                w->hide();
        }
    }
    p.Close();
}

TEST(Languages, AWindowIsTranslatedAgainEachTimeItIsShown)
{
    Program p;
    p.Start();
    p.main->translator->SetLanguage(QStringLiteral("German"));
    p.scores->Button1->setText(QStringLiteral("changed meanwhile"));
    p.scores->setWindowTitle(QString());
    OnNextModal([&](QWidget *w) { ClickOk(w); });
    p.main->act_topscores->trigger();
    EXPECT_EQ(p.scores->Button1->text(),
              p.main->translator->ReadTranslation(QStringLiteral("TfmTopScores"), QStringLiteral("Button1")));
    EXPECT_EQ(p.scores->windowTitle(),
              p.main->translator->ReadTranslation(QStringLiteral("TfmTopScores"), QStringLiteral("Self")));
    p.Close();
}

// Pictures of a game in progress for the README, taken when TRQ_DOC_SHOTS
// names a folder: the start view with a picked cube and its arrow, then the
// box turned by a left drag.
TEST(Screens, GameInProgress)
{
    const QString shots = qEnvironmentVariable("TRQ_DOC_SHOTS");
    if (shots.isEmpty())
        GTEST_SKIP() << "TRQ_DOC_SHOTS not set";
    Program p;
    p.Start();
    TfmMain &m = *p.main;
    m.Game().Seed(7);
    m.Game().New();
    for (int i = 0; i < 6; ++i)
        m.Game().Next();
    // Steer to a column, then pick the top cube of the front row's middle column.
    TScene &scene = *m.Scene;
    scene.Moves().Steer(100, 300, 0);
    scene.Moves().Steer(120, 280, 0);
    scene.Moves().Steer(140, 260, 0);
    for (int x = 3; x <= 6; ++x) {
        const int h = ColumnHeight(m.Game().Board, x, 6);
        if (h) {
            scene.Moves().Press(TCellRef{x, h, 6});
            break;
        }
    }
    QTest::qWait(100);
    EXPECT_TRUE(m.grab().save(QDir(shots).filePath(QStringLiteral("screenshot-start.png"))));

    const auto move = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, scene.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(&scene, &e);
    };
    QPoint at(300, 250);
    move(QEvent::MouseMove, at, Qt::NoButton);
    move(QEvent::MouseButtonPress, at, Qt::LeftButton);
    for (int i = 0; i < 10; ++i)
        move(QEvent::MouseMove, at += QPoint(-6, -2), Qt::LeftButton);
    move(QEvent::MouseButtonRelease, at, Qt::NoButton);
    QTest::qWait(100);
    EXPECT_TRUE(m.grab().save(QDir(shots).filePath(QStringLiteral("screenshot-orbit.png"))));
    p.Close();
}

TEST(Commands, HelpPathStaysInsideTheHelpFolder)
{
    Program p;
    p.Start();
    EXPECT_TRUE(p.main->HelpPagePath().endsWith(QStringLiteral("/help/English.html")));
    p.Close();
}

int main(int argc, char **argv)
{
    QSurfaceFormat::setDefaultFormat(TScene::DefaultFormat());
    TApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
