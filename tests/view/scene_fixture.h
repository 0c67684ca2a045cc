// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's window tests share this fixture: a bare viewer at 640 x 480
// logical pixels on the real X server, attached to the board's controller as
// the main window attaches it, and real pointer input through QTest.
#pragma once

#include "app/unBoardController.h"
#include "view/unScene.h"

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

struct TRgb {
    int r, g, b;
};

inline TRgb Rgb(game::TColor c)
{
    return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)};
}

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        board.Attach(scene);
        QObject::connect(&board, &app::TBoardController::messageRequested,
                         [this](int text) { messages.push_back(text); });
        QObject::connect(&board, &app::TBoardController::undoEnabledChanged, [this](bool on) { undoEnabled = on; });
        scene.resize(640, 480);
        scene.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene));
    }

    void Put(int x, int y, int z, game::TColor color)
    {
        game::TCell &c = game.Board(x, y, z);
        c.Occupied = true;
        c.Color = color;
    }
    QPoint CellPoint(int x, int y, int z) const { return scene.ProjectCell(x, y, z).toPoint(); }
    // The frame in device pixels, and the device pixel under a logical point
    // and its colour: at a device pixel ratio above 1 they differ.
    QImage Frame() { return scene.grabFramebuffer(); }
    QPoint Pixel(QPointF logical) const { return (logical * scene.devicePixelRatioF()).toPoint(); }
    QColor At(const QImage &frame, QPointF logical) const { return frame.pixelColor(Pixel(logical)); }

    // A pointer move with no button: QTest warps the X pointer and the X server
    // delivers the motion, so wait for it to arrive.
    void Hover(QPoint p)
    {
        const QPoint global = scene.mapToGlobal(p);
        if (QCursor::pos() == global) // a warp onto itself delivers nothing
            WarpAndWait(p + QPoint(1, 1));
        WarpAndWait(p);
    }
    void WarpAndWait(QPoint p)
    {
        QTest::mouseMove(&scene, p);
        ASSERT_TRUE(WaitFor([&] { return scene.View().LastMouseX == p.x() && scene.View().LastMouseY == p.y(); }))
            << "no pointer move to " << p.x() << "," << p.y();
    }
    void CtrlClick(QPoint p) { QTest::mouseClick(&scene, Qt::LeftButton, Qt::ControlModifier, p); }
    // Press, one move holding the button, release.
    void Drag(Qt::MouseButton button, QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        Hover(from);
        QTest::mousePress(&scene, button, keys, from);
        if (keys == Qt::NoModifier) {
            QTest::mouseMove(&scene, to); // with a button held QTest sends the event itself
        } else {
            // QTest's move carries no keys: build the event the X server would send.
            QMouseEvent move(QEvent::MouseMove, to, scene.mapToGlobal(to), Qt::NoButton, button, keys);
            QApplication::sendEvent(&scene, &move);
        }
        ASSERT_EQ(scene.View().LastMouseX, to.x());
        QTest::mouseRelease(&scene, button, keys, to);
    }
    // Steps the target to column (x, front row) from the start view: the first
    // move enters at the front left column, each 20 pixels to the right one more.
    void SteerToFrontColumn(int x)
    {
        Hover({40, 440});
        for (int i = 2; i <= x; ++i)
            Hover({40 + 20 * (i - 1), 440});
        ASSERT_EQ(moves.TargetX, x);
        ASSERT_EQ(moves.TargetZ, 1);
    }
    // Steers to the front row's column, then picks up the cube of cell.
    void PickUpAimingAt(int column, const game::TCellRef &cell)
    {
        scene.ShowBoard();
        SteerToFrontColumn(column);
        CtrlClick(CellPoint(cell.X, cell.Y, cell.Z));
        ASSERT_TRUE(game.Board(cell.X, cell.Y, cell.Z).Selected);
    }
    // Waits for the event loop to bring a condition about; the generous cap
    // only ends a hung run.
    template <class F>
    bool WaitFor(F condition)
    {
        return QTest::qWaitFor(condition, 30000);
    }

    app::TBoardController board;
    game::TGame &game = board.Game();
    game::TMoves &moves = board.Moves();
    view::TScene scene{game, moves};
    std::vector<int> messages;
    bool undoEnabled = false;
};

// Whether a pixel shows a cube face of this colour as the shader lights it:
// emission plus at most ambient 0.04 and diffuse 0.24 of grey on top.
inline bool LooksLit(const QColor &got, game::TColor emission)
{
    const TRgb e = Rgb(emission);
    const int top = static_cast<int>(std::ceil(0.28 * 255)) + 2;
    const int got3[] = {got.red(), got.green(), got.blue()}, exp3[] = {e.r, e.g, e.b};
    for (int k = 0; k < 3; ++k)
        if (got3[k] < exp3[k] - 1 || got3[k] > std::min(255, exp3[k] + top))
            return false;
    return true;
}

// p: a device pixel of the frame.
inline void ExpectLitCube(const QImage &frame, QPoint p, game::TColor emission)
{
    const QColor got = frame.pixelColor(p);
    EXPECT_TRUE(LooksLit(got, emission)) << "at " << p.x() << "," << p.y() << ": " << got.red() << " " << got.green()
                                         << " " << got.blue() << " for " << std::hex << emission;
}
