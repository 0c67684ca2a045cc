// SPDX-License-Identifier: GPL-3.0-or-later
// How smoothly a scene draws while it moves: its frames counted until the
// motion ends.
#pragma once

#include "game/unAlgo.h"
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

// The board the glide is measured on: layers 2 to 4 full, over an empty
// bottom layer, so that a gravity tick moves 108 cubes at once.
inline void FillAboveAnEmptyLayer(game::TBoard &board)
{
    for (int x = 1; x <= game::BoardSize; ++x)
        for (int z = 1; z <= game::BoardSize; ++z)
            for (int y = 2; y <= 4; ++y) {
                game::TCell &c = board(x, y, z);
                c.Occupied = true;
                c.Color = game::Palette[(x + y + z) % game::Palette.size()];
            }
}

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
