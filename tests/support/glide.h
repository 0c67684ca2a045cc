// SPDX-License-Identifier: GPL-3.0-or-later
// How smoothly a scene draws while it moves: its frames counted until the
// motion ends.
#pragma once

#include "view/unScene.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace trqtest {

struct TGlideRate {
    int frames = 0;
    double seconds = 0;
    bool ended = false; // the motion ended within the cap
    double PerSecond() const { return seconds > 0 ? frames / seconds : 0; }
};

// Counts in an event loop that never sleeps, as the game's own does: a wait
// that pauses between its checks would hold frames back.
inline TGlideRate MeasureGlide(view::TScene &scene, int capMs = 30000)
{
    const int first = scene.FramesDrawn();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QObject::connect(&scene, &QOpenGLWidget::frameSwapped, &loop, [&] {
        if (!scene.Moving())
            loop.quit();
    });
    QTimer::singleShot(capMs, &loop, &QEventLoop::quit);
    loop.exec();
    return {scene.FramesDrawn() - first, clock.elapsed() / 1000.0, !scene.Moving()};
}

} // namespace trqtest
