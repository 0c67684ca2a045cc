// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: the command line, the four windows in their order, the
// title, the message loop.
#include "app/unApplication.h"
#include "app/unCommandLine.h"
#include "app/unGeometryReport.h"
#include "app/unGlWarmUp.h"
#include "app/unMain.h"
#include "app/unSplash.h"
#include "storage/udEdName.h"
#include "storage/unTopScores.h"
#include "view/unScene.h"

#include <QScreen>

#include <cstdio>
#include <exception>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using app::Answer;
using app::ArgumentList;
using app::ReadCommandLine;
using app::ReportGeometry;
using app::ShowPlainMessage;
using app::TApplication;
using app::TCommandLine;
using app::TGlWarmUp;
using app::TQtOptions;
using view::TScene;

int main(int argc, char **argv)
{
#ifdef __GLIBC__
    // One heap for every thread: the driver's threads and the viewer's
    // preparing one allocate briefly at start-up, and a heap of their own each
    // would keep those pages on top of the window thread's peak.
    mallopt(M_ARENA_MAX, 1);
#endif
    // Read before the application exists, which needs a display: the help,
    // the version and a wrong option do not.
    if (const TCommandLine early = ReadCommandLine(ArgumentList(argc, argv), TQtOptions::Pending); early.exitStatus)
        return Answer(early);
    QSurfaceFormat::setDefaultFormat(TScene::DefaultFormat());
    TApplication app(argc, argv);
    // The application has taken out the options of Qt's that it accepts.
    const TCommandLine options = ReadCommandLine(QCoreApplication::arguments(), TQtOptions::Taken);
    if (options.exitStatus)
        return Answer(options);
    TGlWarmUp glWarmUp;

    // An error while the windows are made (an unreadable language file, say)
    // arrives before the message loop could show it: show it here.
    try {
        TfmMain fmMain;
        TfmSplash fmSplash;
        TfmTopScores fmTopScores;
        TfmEdName fmEdName;
        fmMain.SetForms(&fmSplash, &fmTopScores, &fmEdName);
        if (options.game)
            fmMain.StartGameAtStartUp(*options.game);

        if (const QScreen *screen = fmMain.screen()) {
            QRect r = fmMain.frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            fmMain.move(r.topLeft());
        }
        // For the GUI monkey, which finds the buttons by this report.
        if (qEnvironmentVariableIsSet("TRQ_PRINT_GEOMETRY"))
            ReportGeometry(fmMain, [](const QString &line) {
                std::printf("%s\n", line.toLocal8Bit().constData());
                std::fflush(stdout);
            });
        glWarmUp.Wait();
        fmMain.show();
        return app.exec();
    } catch (const std::exception &e) {
        glWarmUp.Wait();
        ShowPlainMessage(QString::fromUtf8(e.what()));
        return 1;
    }
}
