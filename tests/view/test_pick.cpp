// SPDX-License-Identifier: GPL-3.0-or-later
// Picking by geometry against the very matrices the scene draws with: known
// cube centres and wall points projected to device pixels and picked back,
// without a display.
#include "view/unPick.h"
#include "view/unScene.h"
#include "view/unViewControl.h"

#include <QMatrix4x4>
#include <QVector3D>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

using namespace game;
using namespace view;

namespace {

// A camera brought where the pointer would bring it: a left drag (pixels to
// the left and up) and zoom steps (positive nearer).
TViewControl Camera(int turn, int tilt, int zoom)
{
    TViewControl v;
    v.MouseMove(0, 0, 0);
    if (turn != 0 || tilt != 0)
        v.MouseMove(Input::Left, -turn, -tilt);
    for (int i = 0; i < std::abs(zoom); ++i)
        v.Zoom(zoom > 0 ? TViewControl::ZoomIn : TViewControl::ZoomOut);
    return v;
}

// What a viewer of that logical size and device pixel ratio shows, nothing
// of it yet: the cubes, walls and arrow are the cases' to set.
struct Shown {
    TPickScene scene;
    QMatrix4x4 viewProj;

    Shown(const TViewControl &camera, QSize viewer, double dpr, double growth = 1)
        : viewProj(TScene::ViewProjection(camera.Camera(), viewer, growth, 96))
    {
        std::copy(viewProj.constData(), viewProj.constData() + 16, scene.viewProj.begin());
        scene.width = static_cast<int>(std::lround(viewer.width() * dpr));
        scene.height = static_cast<int>(std::lround(viewer.height() * dpr));
        scene.lineWidth = static_cast<float>(2 * dpr);
    }
    void ShowWalls(const TViewControl &camera)
    {
        for (int w = 0; w < WallCount; ++w)
            scene.walls[w] = camera.WallShown(static_cast<TWall>(w));
    }
    // The device pixel a world point falls on (y down), if it is in front of
    // the camera and inside the frame.
    std::optional<QPoint> Pixel(const QVector3D &world) const
    {
        const QVector4D clip = viewProj * QVector4D(world, 1);
        if (clip.w() <= 0)
            return std::nullopt;
        const QPoint p(static_cast<int>(std::floor((clip.x() / clip.w() + 1) / 2 * scene.width)),
                       static_cast<int>(std::floor((1 - clip.y() / clip.w()) / 2 * scene.height)));
        if (p.x() < 0 || p.y() < 0 || p.x() >= scene.width || p.y() >= scene.height)
            return std::nullopt;
        return p;
    }
    TPickResult PickAt(const QVector3D &world) const
    {
        const auto p = Pixel(world);
        return p ? Pick(scene, p->x(), p->y()) : TPickResult{};
    }
};

QVector3D Centre(int x, int y, int z) { return {CellPos(x), CellPos(y), CellPos(z)}; }

std::string Describe(const TPickResult &r)
{
    switch (r.Kind) {
    case TPickResult::Cube:
        return "cube " + std::to_string(r.Cell.X) + "," + std::to_string(r.Cell.Y) + "," + std::to_string(r.Cell.Z);
    case TPickResult::Wall:
        return "wall " + std::to_string(static_cast<int>(r.WallHit));
    case TPickResult::Arrow:
        return "arrow";
    case TPickResult::Nothing:
        break;
    }
    return "nothing";
}

struct TView {
    const char *name;
    int turn, tilt, zoom;
    QSize viewer;
    double growth;
};
// The start view, each side, from above and below, near and far, and a
// viewer grown past its default size.
const TView Views[] = {
    {"start", 0, 0, 0, {640, 480}, 1},
    {"right side", 90, 0, 0, {640, 480}, 1},
    {"back corner", -135, -30, 0, {640, 480}, 1},
    {"from below", 180, 40, 0, {640, 480}, 1},
    {"near", 30, 0, 10, {640, 480}, 1},
    {"far", -60, -40, -8, {640, 480}, 1},
    {"grown", 20, -10, 0, {1240, 960}, 2},
};
const double Ratios[] = {1, 1.5, 2};

} // namespace

TEST(PickByGeometry, EveryLoneCubeIsFoundAtItsProjectedCentreInEveryViewAndPixelRatio)
{
    for (const TView &v : Views)
        for (const double dpr : Ratios) {
            Shown shown(Camera(v.turn, v.tilt, v.zoom), v.viewer, dpr, v.growth);
            int found = 0;
            for (int i = 0; i < CellCount; ++i) {
                const TCellRef cell{i / 36 + 1, i / 6 % 6 + 1, i % 6 + 1};
                const auto p = shown.Pixel(Centre(cell.X, cell.Y, cell.Z));
                if (!p)
                    continue;
                shown.scene.cubes.fill(false);
                shown.scene.cubes[i] = true;
                const TPickResult r = Pick(shown.scene, p->x(), p->y());
                EXPECT_EQ(r.Kind, TPickResult::Cube) << v.name << " x" << dpr << ": " << Describe(r);
                EXPECT_EQ(r.Cell, cell) << v.name << " x" << dpr;
                ++found;
            }
            EXPECT_GT(found, 150) << v.name << " x" << dpr << ": most cubes are in the frame";
        }
}

TEST(PickByGeometry, OnAFullBoardSeenFromAboveTheTopCubeWinsAndAHiddenOneLetsTheNextShow)
{
    // Nearly straight down: the top layer hides everything below it.
    for (const double dpr : Ratios) {
        Shown shown(Camera(25, -55, 0), {640, 480}, dpr);
        shown.scene.cubes.fill(true);
        for (int x = 1; x <= BoardSize; ++x)
            for (int z = 1; z <= BoardSize; ++z) {
                const TPickResult top = shown.PickAt(Centre(x, 6, z));
                EXPECT_EQ(top.Cell, (TCellRef{x, 6, z})) << Describe(top);
            }
        shown.scene.cubes[TBoard::Index(3, 6, 4)] = false; // hidden: a picked cube's blink
        EXPECT_EQ(shown.PickAt(Centre(3, 6, 4)).Cell, (TCellRef{3, 5, 4}));
    }
}

TEST(PickByGeometry, WallLinesAreHitWhereShownAndAsWideAsDrawn)
{
    for (const double dpr : Ratios) {
        const TViewControl start = Camera(0, 0, 0);
        Shown shown(start, {640, 480}, dpr);
        shown.ShowWalls(start);
        struct TCase {
            QVector3D at;
            TPickResult::TKind kind;
            TWall wall;
        };
        const TCase cases[] = {
            {{0, 0.125f, -1}, TPickResult::Wall, TWall::Back},     // the back wall's middle vertical line
            {{0, -1, 0}, TPickResult::Wall, TWall::Down},          // the floor's middle cross
            {{1, 0, 0}, TPickResult::Wall, TWall::Right},          // a line of the right wall
            {{0.5f, 0.3f, -1}, TPickResult::Nothing, TWall::Down}, // between the back wall's lines
        };
        for (const TCase &c : cases) {
            const TPickResult r = shown.PickAt(c.at);
            EXPECT_EQ(r.Kind, c.kind) << "x" << dpr << " at " << c.at.x() << "," << c.at.y() << "," << c.at.z() << ": "
                                      << Describe(r);
            if (c.kind == TPickResult::Wall) {
                EXPECT_EQ(r.WallHit, c.wall);
            }
        }
        // As drawn, a line covers the pixel centres within the ratio (half
        // its width) of its middle, and a pick counts the pixels one beside
        // the pointer: across the back wall's upright and level lines (upright
        // and level on the screen too) hits reach exactly that far.
        for (const QVector3D &at : {QVector3D(0, 0.125f, -1), QVector3D(0.5f, 0.25f, -1)}) {
            const bool upright = at.x() == 0;
            const QVector4D clip = shown.viewProj * QVector4D(at, 1);
            const double middle = upright ? (clip.x() / clip.w() + 1) / 2 * shown.scene.width
                                          : (1 - clip.y() / clip.w()) / 2 * shown.scene.height;
            const QPoint p = *shown.Pixel(at);
            const auto pickAcross = [&](int i) {
                return upright ? Pick(shown.scene, i, p.y()).Kind : Pick(shown.scene, p.x(), i).Kind;
            };
            const int last = static_cast<int>(std::floor(middle + dpr + 0.5));
            const int first = static_cast<int>(std::ceil(middle - dpr - 1.5));
            EXPECT_EQ(pickAcross(last), TPickResult::Wall) << "x" << dpr << (upright ? " upright" : " level");
            EXPECT_EQ(pickAcross(last + 1), TPickResult::Nothing) << "x" << dpr << (upright ? " upright" : " level");
            EXPECT_EQ(pickAcross(first), TPickResult::Wall) << "x" << dpr << (upright ? " upright" : " level");
            EXPECT_EQ(pickAcross(first - 1), TPickResult::Nothing) << "x" << dpr << (upright ? " upright" : " level");
        }
        // The front wall is hidden from the start view: never hit, until shown.
        const auto frontAt = [&] {
            const TPickResult r = shown.PickAt({-1.0f / 3, 0.5f, 1});
            return r.Kind == TPickResult::Wall && r.WallHit == TWall::Front;
        };
        EXPECT_FALSE(frontAt());
        shown.scene.walls[static_cast<int>(TWall::Front)] = true;
        EXPECT_TRUE(frontAt());
    }
}

TEST(PickByGeometry, AWallLineInFrontOfACubeHidesItAndACubeInFrontOfALineHidesThat)
{
    // From Yaw 45 the corner edge of the front and right walls runs across
    // the corner cube; its neighbour is in the clear.
    const TViewControl corner = Camera(45, 0, 0);
    Shown shown(corner, {640, 480}, 1);
    shown.ShowWalls(corner);
    shown.scene.cubes[TBoard::Index(6, 1, 6)] = true;
    shown.scene.cubes[TBoard::Index(6, 1, 5)] = true;
    EXPECT_EQ(shown.PickAt(Centre(6, 1, 6)).Kind, TPickResult::Wall);
    EXPECT_EQ(shown.PickAt(Centre(6, 1, 5)).Cell, (TCellRef{6, 1, 5}));
    // The back wall's lines run behind every cube.
    const TViewControl start = Camera(0, 0, 0);
    Shown front(start, {640, 480}, 1);
    front.ShowWalls(start);
    front.scene.cubes[TBoard::Index(4, 3, 1)] = true;
    EXPECT_EQ(front.PickAt(Centre(4, 3, 1)).Cell, (TCellRef{4, 3, 1}));
}

TEST(PickByGeometry, TheArrowIsHitOnlyWhileShownAndInFrontOfACube)
{
    const TViewControl start = Camera(0, 0, 0);
    Shown shown(start, {640, 480}, 1);
    // Over column (3, 6), its tip just above a cube in the bottom layer.
    const QVector3D arrow(CellPos(3), CellPos(3), CellPos(6));
    shown.scene.arrowAt = {arrow.x(), arrow.y(), arrow.z()};
    shown.scene.cubes[TBoard::Index(3, 1, 6)] = true;
    const QVector3D shaft = arrow + QVector3D(0, 0.1f, 0);
    EXPECT_EQ(shown.PickAt(shaft).Kind, TPickResult::Nothing);
    shown.scene.arrow = true;
    EXPECT_EQ(shown.PickAt(shaft).Kind, TPickResult::Arrow);
    // Beside the shaft (its radius is 0.1 at the top) there is nothing.
    EXPECT_EQ(shown.PickAt(arrow + QVector3D(0.2f, 0.1f, 0)).Kind, TPickResult::Nothing);
    // In front of a cube behind it: the arrow.
    shown.scene.cubes[TBoard::Index(3, 3, 2)] = true;
    EXPECT_EQ(shown.PickAt(arrow + QVector3D(0, -0.1f, 0)).Kind, TPickResult::Arrow);
}

TEST(PickByGeometry, CubesBetweenTheEyeAndTheNearPlaneAreNotThere)
{
    // At the nearest zoom the camera stands inside the box; cube (4, 4, 4)
    // lies in front of it but nearer than the near plane, so it is never
    // drawn and never hit, though its centre projects into the frame.
    Shown shown(Camera(0, 0, 60), {640, 480}, 1);
    const QVector3D centre = Centre(4, 4, 4);
    ASSERT_TRUE(shown.Pixel(centre));
    shown.scene.cubes[TBoard::Index(4, 4, 4)] = true;
    EXPECT_EQ(shown.PickAt(centre).Kind, TPickResult::Nothing);
    // One farther along the view is drawn, and hit.
    shown.scene.cubes[TBoard::Index(4, 2, 1)] = true;
    const TPickResult behind = shown.PickAt(Centre(4, 2, 1));
    EXPECT_EQ(behind.Cell, (TCellRef{4, 2, 1})) << Describe(behind);
}
