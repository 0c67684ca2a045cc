// SPDX-License-Identifier: GPL-3.0-or-later
// Real clicks on the real viewer pick what it draws: the centre of every top
// cube that shows there, in several views and zoom levels, at the device
// pixel ratio of the run (the build runs this at QT_SCALE_FACTOR 1, 1.5, 2 and 3).
#include "tests/view/scene_fixture.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

using namespace game;
using namespace view;

namespace {

// Each column's top cube wears a colour of its own (the viewer shows colours
// outside the palette as they are), told apart in the drawn frame by the
// direction of (green - red, blue - red): the lighting adds one grey to all
// three channels and a face's rim darkens all three alike, and neither turns
// that direction. 36 directions over a quarter turn, at one length.
constexpr int IdBase = 30;
constexpr double IdLength = 110, IdStep = 90.0 / 35; // degrees

TColor IdColor(int id)
{
    const double a = id * IdStep * std::numbers::pi / 180;
    const auto g = static_cast<TColor>(IdBase + std::lround(IdLength * std::cos(a)));
    const auto b = static_cast<TColor>(IdBase + std::lround(IdLength * std::sin(a)));
    return IdBase | g << 8 | b << 16;
}

// The id a frame's pixel shows undimmed, or -1: another colour, a rim, a wall
// line blended over it, the background, or outside the frame.
int IdAt(const QImage &frame, QPoint p)
{
    if (!frame.rect().contains(p))
        return -1;
    const QColor c = frame.pixelColor(p);
    const double d1 = c.green() - c.red(), d2 = c.blue() - c.red();
    const double length = std::hypot(d1, d2);
    if (length < 0.95 * IdLength || length > 1.05 * IdLength)
        return -1;
    const double angle = std::atan2(d2, d1) * 180 / std::numbers::pi;
    const long id = std::lround(angle / IdStep);
    if (id < 0 || id > 35 || std::abs(angle - id * IdStep) > IdStep / 4)
        return -1;
    return static_cast<int>(id);
}

class ScenePick : public SceneTest {};

} // namespace

TEST_F(ScenePick, ClickOnTheCentreOfEveryVisibleTopCubePicksIt)
{
    // Only listen: the board would pick the cubes up and drop them.
    QObject::disconnect(&scene, &TScene::ctrlClicked, &board, &app::TBoardController::Press);
    QObject::disconnect(&scene, &TScene::clicked, &board, &app::TBoardController::Press);
    std::optional<TCellRef> got;
    int reports = 0;
    const auto note = [&](std::optional<TCellRef> cell) {
        got = cell;
        ++reports;
    };
    QObject::connect(&scene, &TScene::ctrlClicked, &scene, note);
    QObject::connect(&scene, &TScene::clicked, &scene, note);

    // Columns one to six high, grey below their top cube.
    const auto height = [](int x, int z) { return 1 + (x * 5 + z * 3) % 6; };
    const auto id = [](int x, int z) { return (x - 1) * BoardSize + (z - 1); };
    for (int x = 1; x <= BoardSize; ++x)
        for (int z = 1; z <= BoardSize; ++z) {
            for (int y = 1; y < height(x, z); ++y)
                Put(x, y, z, 0x808080);
            Put(x, height(x, z), z, IdColor(id(x, z)));
        }
    scene.ShowBoard();

    struct TView {
        const char *name;
        int turn, tilt, zoom; // a left drag's pixels to the left and up; zoom steps nearer
    };
    const TView views[] = {
        {"start", 0, 0, 0},         {"right side", 90, 0, 0}, {"behind, from above", -120, -25, 0},
        {"from below", 180, 30, 0}, {"near", 30, 0, 8},       {"far, from above", -60, -40, -6},
    };
    const qreal dpr = scene.devicePixelRatioF();
    for (const TView &v : views) {
        scene.ResetView();
        // From a point the X pointer reaches at every ratio the build runs: the
        // viewer's device pixels go beyond the X screen at 3 (and above).
        if (v.turn != 0 || v.tilt != 0)
            Drag(Qt::LeftButton, {200, 150}, {200 - v.turn, 150 - v.tilt});
        scene.ZoomSteps(v.zoom);
        const QImage frame = Frame();
        int clicked = 0;
        for (int x = 1; x <= BoardSize; ++x)
            for (int z = 1; z <= BoardSize; ++z) {
                const TCellRef top{x, height(x, z), z};
                const QPoint at = CellPoint(top.X, top.Y, top.Z);
                // Shown there: the device pixels a pick looks at show this cube.
                const QPoint device(qRound(at.x() * dpr), qRound(at.y() * dpr));
                bool shown = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        shown &= IdAt(frame, device + QPoint(dx, dy)) == id(x, z);
                if (!shown)
                    continue;
                ++clicked;
                got.reset();
                const int before = reports;
                // Both ways to pick up: Ctrl + click (on the press) and a plain click (on the release).
                if ((x + z) % 2 == 0)
                    CtrlClick(at);
                else
                    QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, at);
                ASSERT_EQ(reports, before + 1) << v.name;
                ASSERT_TRUE(got.has_value()) << v.name << ": nothing picked at cube " << x << "," << top.Y << "," << z;
                EXPECT_EQ(*got, top) << v.name << ": picked " << got->X << "," << got->Y << "," << got->Z;
            }
        EXPECT_GE(clicked, 6) << v.name << ": top cubes show";
    }
}
