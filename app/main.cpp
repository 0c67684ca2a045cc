// SPDX-License-Identifier: GPL-3.0-or-later
// Program entry: the four windows in their order, the title, the message loop.
#include "app/unApplication.h"
#include "app/unMain.h"
#include "app/unSplash.h"
#include "storage/udEdName.h"
#include "storage/unTopScores.h"
#include "view/unScene.h"

#include <QScreen>

#include <exception>

using app::ShowPlainMessage;
using app::TApplication;
using view::TScene;

int main(int argc, char **argv)
{
    QSurfaceFormat::setDefaultFormat(TScene::DefaultFormat());
    TApplication app(argc, argv);

    // An error while the windows are made (an unreadable language file, say)
    // arrives before the message loop could show it: show it here.
    try {
        TfmMain fmMain;
        TfmSplash fmSplash;
        TfmTopScores fmTopScores;
        TfmEdName fmEdName;
        fmMain.SetForms(&fmSplash, &fmTopScores, &fmEdName);

        if (const QScreen *screen = fmMain.screen()) {
            QRect r = fmMain.frameGeometry();
            r.moveCenter(screen->availableGeometry().center());
            fmMain.move(r.topLeft());
        }
        fmMain.show();
        return app.exec();
    } catch (const std::exception &e) {
        ShowPlainMessage(QString::fromUtf8(e.what()));
        return 1;
    }
}
