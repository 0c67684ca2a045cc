// SPDX-License-Identifier: GPL-3.0-or-later
// Screenshot maker for the README and docs/windows/: starts the five windows
// in a fresh program folder (the language files and help pages of the source
// tree, no settings), photographs every window in every language, then plays
// a few turns of a fixed game and photographs it: the start view with a
// picked cube and its arrow, the board of that moment in each theme, and the
// box turned by a left drag.
//
//   screenshots [folder]     (default: the source tree's docs/)
//
// Writes <folder>/screenshot-start.png, screenshot-symbols.png, screenshot-theme-<key>.png (the
// board alone), screenshot-orbit.png and <folder>/windows/<window>-<language>.png. Run it
// under a real X server, for example: xvfb-run -a -s "-screen 0 1280x1024x24" build/tools/screenshots
#include "app/fmStatistics.h"
#include "app/unApplication.h"
#include "app/unMain.h"
#include "app/unSplash.h"
#include "game/unMove.h"
#include "i18n/kvTranslator.h"
#include "storage/udEdName.h"
#include "storage/unTopScores.h"
#include "view/unScene.h"
#include "view/unStyle.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtCore/qtestsupport_core.h>

#include <cstdio>
#include <functional>

using namespace game;
using namespace view;
using namespace app;

namespace {

constexpr int WaitMs = 60000;

bool Wait(const std::function<bool()> &condition, const char *what)
{
    if (QTest::qWaitFor(condition, WaitMs))
        return true;
    std::fprintf(stderr, "screenshots: gave up waiting for %s\n", what);
    return false;
}

bool Save(QWidget *w, const QString &path)
{
    if (w->grab().save(path))
        return true;
    std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
    return false;
}

// A program folder with the source tree's language files and help pages.
bool MakeProgramFolder(const QTemporaryDir &dir)
{
    for (const QString &folder : {QStringLiteral("Language"), QStringLiteral("help")}) {
        if (!QDir().mkpath(dir.filePath(folder)))
            return false;
        const QDir src(QStringLiteral(TRQ_SOURCE_DIR "/") + folder);
        for (const QString &f : src.entryList(QDir::Files))
            if (!QFile::copy(src.filePath(f), dir.filePath(folder + QLatin1Char('/') + f)))
                return false;
    }
    return true;
}

// The about box fills its version line when the Info command shows it; closed again at once.
void ShowAboutBoxOnce(TfmMain &main, TfmSplash &splash)
{
    QTimer::singleShot(0, &splash, &QDialog::accept);
    main.findChild<QAction *>(QStringLiteral("act_info"))->trigger();
}

bool WindowsInEveryLanguage(TfmMain &main, TfmSplash &splash, const QList<QWidget *> &windows, const QDir &out)
{
    bool ok = true;
    for (const QString &language : main.Translator().LanguageList()) {
        main.Translator().SetLanguage(language);
        ShowAboutBoxOnce(main, splash);
        for (QWidget *w : windows) {
            w->show();
            ok = Wait([w] { return w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed(); },
                      "a window to show") && ok;
            ok = Save(w, out.filePath(QStringLiteral("%1-%2.png").arg(
                              QString::fromLatin1(w->metaObject()->className()), language))) && ok;
            if (w != &main)
                w->hide();
        }
    }
    main.Translator().SetLanguage(QStringLiteral("English"));
    return ok;
}

// Forty games of a player getting better, some given up, recorded as the end of each game does.
void RecordSampleGames(TfmStatistics &statistics)
{
    for (int n = 0; n < 40; ++n) {
        storage::TGameRecord g;
        g.ended = 1714566896 + n * 5400;
        g.score = 400 + n * 60 + (n * 7919) % 900;
        g.level = 1 + g.score / 700;
        g.seconds = 300 + g.score / 4;
        g.finished = n % 6 != 5;
        g.lines = {g.score / 90, g.score / 400, g.score / 1500, 0};
        g.number = n + 1;
        statistics.RecordGame(g);
    }
}

bool GameInProgress(TfmMain &main, const QDir &out)
{
    main.GameForTesting().Seed(7);
    main.findChild<QAction *>(QStringLiteral("act_new"))->trigger();
    QAction *next = main.findChild<QAction *>(QStringLiteral("act_run"));
    for (int i = 0; i < 6; ++i) {
        next->trigger();
        if (!Wait([&] { return !main.Game().NextRunning(); }, "a turn to end"))
            return false;
    }
    TScene &scene = *main.findChild<TScene *>(QStringLiteral("Scene"));
    // The last fall's glide has arrived before anything is photographed.
    if (!Wait([&] { return !scene.Moving(); }, "the glides to end"))
        return false;
    const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys = {}) {
        QMouseEvent e(type, at, scene.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, keys);
        QApplication::sendEvent(&scene, &e);
    };
    // Steer to a column, then pick the top cube of the front row's middle column.
    for (const QPoint at : {QPoint(100, 300), QPoint(120, 280), QPoint(140, 260)})
        mouse(QEvent::MouseMove, at, Qt::NoButton);
    for (int x = 3; x <= 6; ++x) {
        const int h = ColumnHeight(main.Game().Board, x, 6);
        if (h) {
            const QPoint at = scene.ProjectCell(x, h, 6).toPoint();
            mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::ControlModifier);
            mouse(QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::ControlModifier);
            break;
        }
    }
    bool ok = Save(&main, out.filePath(QStringLiteral("screenshot-start.png")));
    // The same moment with the colour-blind aid's symbols.
    QAction *symbols = main.findChild<QAction *>(QStringLiteral("act_symbols"));
    symbols->setChecked(true);
    ok = Save(&main, out.filePath(QStringLiteral("screenshot-symbols.png"))) && ok;
    symbols->setChecked(false);
    // The same board in every theme.
    for (const TTheme *theme : Themes) {
        scene.SetTheme(*theme);
        const QString key = QString::fromLatin1(theme->Key.data(), static_cast<qsizetype>(theme->Key.size()));
        ok = Save(&scene, out.filePath(QStringLiteral("screenshot-theme-%1.png").arg(key))) && ok;
    }
    scene.SetTheme(ClassicTheme);

    QPoint at(300, 250);
    mouse(QEvent::MouseMove, at, Qt::NoButton);
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    for (int i = 0; i < 10; ++i)
        mouse(QEvent::MouseMove, at += QPoint(-6, -2), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    return Save(&main, out.filePath(QStringLiteral("screenshot-orbit.png"))) && ok;
}

} // namespace

int main(int argc, char **argv)
{
    QSurfaceFormat::setDefaultFormat(TScene::DefaultFormat());
    TApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TRQ_SOURCE_DIR "/docs"));
    const QDir windowsOut(out.filePath(QStringLiteral("windows")));
    QTemporaryDir program;
    if (!program.isValid() || !MakeProgramFolder(program) || !QDir().mkpath(windowsOut.path())) {
        std::fprintf(stderr, "screenshots: cannot prepare the folders\n");
        return 1;
    }

    // The four windows in the program's order, as main() makes them, and the statistics.
    TfmMain fmMain(program.path());
    TfmSplash fmSplash;
    TfmTopScores fmTopScores;
    TfmEdName fmEdName;
    fmMain.SetForms(&fmSplash, &fmTopScores, &fmEdName);
    TfmStatistics fmStatistics(&fmMain.Translator(), program.filePath(QStringLiteral("statistics.ini")));
    RecordSampleGames(fmStatistics);
    fmMain.show();
    if (!Wait([&] { return !fmMain.StartUpPending(); }, "the start-up step"))
        return 1;

    bool ok = WindowsInEveryLanguage(fmMain, fmSplash, {&fmMain, &fmSplash, &fmTopScores, &fmEdName, &fmStatistics},
                                     windowsOut);
    ok = GameInProgress(fmMain, out) && ok;
    fmMain.close();
    return ok ? 0 : 1;
}
