// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry builders and view control, without a display.
#include "view/unGeometry.h"
#include "view/unStyle.h"
#include "view/unSymbols.h"
#include "view/unViewControl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace game;
using namespace view;

namespace {

// Converts the whole degrees that Yaw and Pitch hold into radians for the trigonometric functions.
constexpr double Deg = std::numbers::pi / 180;

// Returns (b - a) x (c - a). It points to the side from which a, b, c run counter-clockwise, and
// its length is twice the triangle's area.
std::array<float, 3> Cross(const TLitVertex &a, const TLitVertex &b, const TLitVertex &c)
{
    const float ux = b.px - a.px, uy = b.py - a.py, uz = b.pz - a.pz;
    const float vx = c.px - a.px, vy = c.py - a.py, vz = c.pz - a.pz;
    return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

// Back faces are culled: a triangle wound against its normal vanishes.
void ExpectWoundOutwards(const std::vector<TLitVertex> &mesh)
{
    // Three vertices make one triangle, with no index list; the loop below reads i + 1 and i + 2,
    // so a partial triangle must end the check here.
    ASSERT_EQ(mesh.size() % 3, 0u);
    for (std::size_t i = 0; i < mesh.size(); i += 3) {
        const auto n = Cross(mesh[i], mesh[i + 1], mesh[i + 2]);
        const float area = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (area < 1e-7f)
            continue; // the collapsed half of a quad at the cone's tip
        // Only the sign matters, so neither vector needs unit length. The first vertex's normal
        // stands for the triangle.
        const float dot = n[0] * mesh[i].nx + n[1] * mesh[i].ny + n[2] * mesh[i].nz;
        EXPECT_GT(dot, 0) << "triangle " << i / 3;
    }
}

} // namespace

// Cells are numbered from 1 and lie 0.33 apart, from -0.84 for cell 1 to 0.81 for cell 6. Feeding
// each centre back through CellIndexAt must give the same number, so the two functions have to
// change together.
TEST(Geometry, CellPositionsAndTheirInverse)
{
    const float expected[] = {-0.84f, -0.51f, -0.18f, 0.15f, 0.48f, 0.81f};
    for (int n = 1; n <= 6; ++n) {
        EXPECT_NEAR(CellPos(n), expected[n - 1], 1e-6) << n;
        EXPECT_EQ(CellIndexAt(CellPos(n)), n);
    }
}

TEST(Geometry, WallGridsSpanTheirPlanes)
{
    struct TCase {
        TWall wall;
        int axis;    // the axis fixed by the plane
        float plane;
        int lines;
    };
    // The count is in lines, and each line takes two vertices: the back wall's 7 + 9 = 16 lines
    // give 32 vertices, the other walls' 14 lines give 28.
    const TCase cases[] = {
        {TWall::Back, 2, -1, 7 + 9}, {TWall::Down, 1, -1, 14}, {TWall::Right, 0, 1, 14},
        {TWall::Left, 0, -1, 14},    {TWall::Front, 2, 1, 14},
    };
    for (const TCase &c : cases) {
        const auto v = BuildWallGrid(c.wall);
        ASSERT_EQ(v.size(), static_cast<std::size_t>(2 * c.lines)) << static_cast<int>(c.wall);
        for (std::size_t i = 0; i < v.size(); i += 2) {
            const float a[3] = {v[i].x, v[i].y, v[i].z}, b[3] = {v[i + 1].x, v[i + 1].y, v[i + 1].z};
            // Compared exactly: the fixed coordinate must be the plane's own value, not the result
            // of a sum that rounds.
            EXPECT_EQ(a[c.axis], c.plane);
            EXPECT_EQ(b[c.axis], c.plane);
            int running = 0; // exactly one axis changes, from -1 to 1
            for (int k = 0; k < 3; ++k) {
                EXPECT_LE(std::abs(a[k]), 1.0f + 1e-6f);
                if (a[k] != b[k]) {
                    ++running;
                    EXPECT_EQ(a[k], -1.0f);
                    EXPECT_EQ(b[k], 1.0f);
                }
            }
            EXPECT_EQ(running, 1);
        }
        // The last line of each family lies on the far edge, not short of it.
        EXPECT_NEAR(std::max({v.back().x, v.back().y, v.back().z}), 1.0f, 1e-6f);
    }
}

TEST(Geometry, CubeIsClosedAndFacesOutwards)
{
    const auto cube = BuildCube();
    // Six faces of two triangles with three vertices each.
    ASSERT_EQ(cube.size(), 36u);
    for (const TLitVertex &v : cube) {
        // The dot product is the distance of the vertex from the centre along its normal. For a
        // face normal of unit length it equals half the edge only when the normal points out
        // through the face that the vertex lies on; an inward normal would give the negative
        // value.
        EXPECT_FLOAT_EQ(v.px * v.nx + v.py * v.ny + v.pz * v.nz, CubeSize / 2);
        for (float c : {v.px, v.py, v.pz})
            EXPECT_FLOAT_EQ(std::abs(c), CubeSize / 2);
    }
    ExpectWoundOutwards(cube);
}

TEST(Geometry, ArrowPointsDownWithItsProportions)
{
    const auto arrow = BuildArrow(16);
    // The extremes start beyond any value the arrow should reach, so the first vertex replaces
    // them. Radii are measured from the y axis, around which the arrow is built.
    float top = -10, bottom = 10, widest = 0, widestAtTop = 0, shaftBottom = 10;
    for (const TLitVertex &v : arrow) {
        const float r = std::hypot(v.px, v.pz);
        top = std::max(top, v.py);
        bottom = std::min(bottom, v.py);
        widest = std::max(widest, r);
        if (std::abs(v.py - 0.2f) < 1e-6f)
            widestAtTop = std::max(widestAtTop, r);
        // Just above the head's base only the shaft's narrow end stands.
        if (v.py < 0.0f && v.py > -0.2f + 1e-6f)
            shaftBottom = std::min(shaftBottom, r);
    }
    EXPECT_FLOAT_EQ(top, 0.2f);
    EXPECT_FLOAT_EQ(bottom, -ArrowTipDepth);
    EXPECT_NEAR(widest, 0.1f, 1e-6f);
    EXPECT_NEAR(widestAtTop, 0.1f, 1e-6f);
    // The tip is a single point on the axis.
    for (const TLitVertex &v : arrow) {
        // An exact comparison picks out the tip's vertices, so the builder has to store
        // -ArrowTipDepth itself there and not a value computed to be near it.
        if (v.py == -ArrowTipDepth) {
            EXPECT_NEAR(std::hypot(v.px, v.pz), 0.0f, 1e-6f);
        }
    }
    ExpectWoundOutwards(arrow);
}

// The cases sit on both sides of each switch. At 44 the front wall is hidden, at 45 all walls
// show; at 136 and 199 the back wall is hidden, at 135 and 200 none is. Negative yaws swap left
// and right, and the floor shows in every case.
TEST(WallsForYaw, HideTheWallBetweenCameraAndBox)
{
    struct TCase {
        int yaw;
        bool back, right, left, front;
    };
    const TCase cases[] = {
        {0, true, true, true, false},     {44, true, true, true, false},   {45, true, true, true, true},
        {90, true, false, true, true},    {135, true, true, true, true},   {136, false, true, true, true},
        {190, false, true, true, true},   {199, false, true, true, true},  {200, true, true, true, true},
        {-90, true, true, false, true},   {-136, false, true, true, true}, {-199, false, true, true, true},
        {-200, true, true, true, true},   {-45, true, true, true, true},
    };
    for (const TCase &c : cases) {
        const auto shown = WallsForYaw(c.yaw);
        EXPECT_EQ(shown[static_cast<int>(TWall::Back)], c.back) << c.yaw;
        EXPECT_EQ(shown[static_cast<int>(TWall::Right)], c.right) << c.yaw;
        EXPECT_EQ(shown[static_cast<int>(TWall::Left)], c.left) << c.yaw;
        EXPECT_EQ(shown[static_cast<int>(TWall::Front)], c.front) << c.yaw;
        EXPECT_TRUE(shown[static_cast<int>(TWall::Down)]);
    }
}

class ViewControl : public ::testing::Test {
protected:
    // Places the pointer without a button, as hovering over the viewer does.
    void Hover(int x, int y) { ASSERT_EQ(view.MouseMove(0, x, y), TViewControl::TAction::Steer); }
    // Camera offset that Yaw, Pitch and the distance imply.
    TVec3 Implied() const
    {
        // atan(3) is the angle between the upward axis and the start view (0, 1, 3). Pitch is
        // added to that angle, so a positive Pitch lowers the camera. With Yaw and Pitch at 0 and
        // a distance of sqrt(10), the formula gives back (0, 1, 3).
        const double theta = std::atan(3.0) + view.Pitch * Deg, yaw = view.Yaw * Deg, d = view.Distance();
        return {d * std::sin(theta) * std::sin(yaw), d * std::cos(theta), d * std::sin(theta) * std::cos(yaw)};
    }
    void ExpectNear(const TVec3 &a, const TVec3 &b)
    {
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
        EXPECT_NEAR(a.z, b.z, 1e-9);
    }

    TViewControl view;
};

TEST_F(ViewControl, StartsAtTheStartView)
{
    ExpectNear(view.Camera(), {0, 1, 3});
    EXPECT_EQ(view.Light(), view.Camera());
    EXPECT_FALSE(view.WallShown(TWall::Front));
    EXPECT_TRUE(view.WallShown(TWall::Back));
}

// One pixel turns by one degree, and dragging left raises Yaw: from x = 400 to 310 gives 90. The
// camera swings from (0, 1, 3) to (3, 1, 0) at the same height, and the light goes along with it.
TEST_F(ViewControl, LeftDragOf90PixelsLooksFromTheRight)
{
    Hover(400, 300);
    EXPECT_EQ(view.MouseMove(Input::Left, 310, 300), TViewControl::TAction::Turned);
    EXPECT_EQ(view.Yaw, 90);
    EXPECT_EQ(view.Pitch, 0);
    EXPECT_NEAR(view.Camera().z, 0, 1e-9);
    EXPECT_NEAR(view.Camera().x, 3, 1e-9);
    EXPECT_NEAR(view.Camera().y, 1, 1e-9);
    EXPECT_FALSE(view.WallShown(TWall::Right));
    EXPECT_TRUE(view.WallShown(TWall::Front));
    EXPECT_EQ(view.Light(), view.Camera());
}

TEST_F(ViewControl, CameraFollowsYawAndPitchThroughADrag)
{
    Hover(500, 500);
    // Yaw 20, 70, 69, -100, then -200 (wrapped to 160, its tilt of 80 dropped).
    const int path[][3] = {{480, 490, 10}, {430, 470, 30}, {431, 520, -20}, {600, 500, 0}, {700, 420, 0}};
    // Each row holds the pointer's x and y and the Pitch expected afterwards. The camera is
    // compared after every event, so a step that moves it without matching Yaw and Pitch shows up
    // at once. The wrap from -200 to 160 leaves the camera in place, as both are the same
    // direction.
    for (const auto &p : path) {
        view.MouseMove(Input::Left, p[0], p[1]);
        EXPECT_EQ(view.Pitch, p[2]);
        ExpectNear(view.Camera(), Implied());
    }
    EXPECT_EQ(view.Yaw, 160);
    EXPECT_NEAR(view.Distance(), std::sqrt(10.0), 1e-9);
}

TEST_F(ViewControl, TiltBeyondTheLimitIsDroppedWholeButTheTurnStays)
{
    Hover(0, 100);
    view.MouseMove(Input::Left, 0, 45); // Pitch 55
    ASSERT_EQ(view.Pitch, 55);
    const double height = view.Camera().y;
    // Pitch would become 65, which is refused and not cut back to the limit, so it stays at 55.
    // The turn in the same event still counts, and as it runs around the vertical axis the camera
    // keeps its height.
    view.MouseMove(Input::Left, -7, 35); // 10 up and 7 right
    EXPECT_EQ(view.Pitch, 55);
    EXPECT_EQ(view.Yaw, 7);
    EXPECT_NEAR(view.Camera().y, height, 1e-9);
    ExpectNear(view.Camera(), Implied());
}

TEST_F(ViewControl, WallsAreSetBeforeYawWraps)
{
    struct TCase {
        int startYaw, dragLeft, yawAfter;
        bool backShown;
    };
    // 190 hides the back wall and wraps to -170; 200 shows every wall although
    // -160, where it wraps to, would hide the back one.
    const TCase cases[] = {{170, 20, -170, false}, {100, 100, -160, true}, {-170, -40, 150, true}};
    // The hover at x = 1000 sets the reference, so a drag to 1000 - startYaw yields exactly
    // startYaw. In the first case x goes to 830 and then 810: Yaw reaches 190, which picks the
    // walls, and is then stored as -170. In the last, -210 is stored as 150.
    for (const TCase &c : cases) {
        TViewControl v;
        v.MouseMove(0, 1000, 0);
        v.MouseMove(Input::Left, 1000 - c.startYaw, 0);
        ASSERT_EQ(v.Yaw, c.startYaw);
        v.MouseMove(Input::Left, 1000 - c.startYaw - c.dragLeft, 0);
        EXPECT_EQ(v.Yaw, c.yawAfter) << c.startYaw;
        EXPECT_EQ(v.WallShown(TWall::Back), c.backShown) << c.startYaw;
    }
}

// The last pointer position starts at (0, 0). A drag with no hover before it therefore counts its
// full coordinates as movement: 30 right and 20 down give Yaw -30 and Pitch -20.
TEST_F(ViewControl, FirstMoveIsMeasuredFromTheCorner)
{
    view.MouseMove(Input::Left, 30, 20);
    EXPECT_EQ(view.Yaw, -30);
    EXPECT_EQ(view.Pitch, -20);
    TViewControl far;
    far.MouseMove(Input::Left, 30, 70); // a tilt of -70 is out of range
    EXPECT_EQ(far.Yaw, -30);
    EXPECT_EQ(far.Pitch, 0);
}

TEST_F(ViewControl, RightDragZoomsOnlyDiagonally)
{
    struct TCase {
        int dx, dy;
        double ratio;
    };
    // An event zooms only when both deltas differ from zero. The sign of dx then picks the
    // direction, and neither the size of the movement nor the sign of dy has an effect: (10, 1)
    // and (10, -40) zoom in by the same factor.
    const TCase cases[] = {
        {30, 0, 1}, {0, 30, 1}, {-30, 0, 1}, {0, -30, 1},
        {10, 1, TViewControl::ZoomIn}, {10, -40, TViewControl::ZoomIn},
        {-1, 1, TViewControl::ZoomOut}, {-10, -5, TViewControl::ZoomOut},
    };
    for (const TCase &c : cases) {
        TViewControl v;
        v.MouseMove(0, 100, 100);
        const TVec3 before = v.Camera();
        v.MouseMove(Input::Right, 100 + c.dx, 100 + c.dy);
        EXPECT_NEAR(v.Distance(), std::sqrt(10.0) * c.ratio, 1e-9) << c.dx << "," << c.dy;
        // Same direction, and the light stays where the last turn put it.
        EXPECT_NEAR(v.Camera().x * before.z, v.Camera().z * before.x, 1e-9);
        EXPECT_EQ(v.Light(), before);
    }
}

// The first event moves right and zooms in, the second moves left and zooms out. ZoomIn times
// ZoomOut must therefore be 1 to within the tolerance, or repeated zooming back and forth would
// drift.
TEST_F(ViewControl, ZoomInThenOutRestoresTheDistance)
{
    Hover(100, 100);
    view.MouseMove(Input::Right, 110, 90);
    view.MouseMove(Input::Right, 100, 100);
    EXPECT_NEAR(view.Distance(), std::sqrt(10.0), 1e-6);
}

TEST_F(ViewControl, ZoomStopsShortOfTheTargetAndOfInfinity)
{
    struct TCase {
        int dx; // each event: dx across and 1 down
        double limit;
    };
    for (const TCase c : {TCase{1, TViewControl::MinDistance}, TCase{-1, TViewControl::MaxDistance}}) {
        TViewControl v;
        v.MouseMove(0, 0, 0);
        // Each event moves one pixel both ways, because a purely horizontal step would not zoom.
        // The many repeats make sure the distance runs into its limit.
        for (int i = 1; i <= 10000; ++i)
            v.MouseMove(Input::Right, i * c.dx, i);
        EXPECT_NEAR(v.Distance(), c.limit, 1e-9);
        EXPECT_NEAR(v.Camera().z / v.Camera().y, 3.0, 1e-9) << "the direction is kept";
        // Goes one pixel back across and one further down, which reverses the sign of dx while dy
        // stays nonzero, so this is a zoom the other way.
        v.MouseMove(Input::Right, 10000 * c.dx - c.dx, 10001);
        EXPECT_NE(v.Distance(), c.limit) << "and the way back is open";
    }
}

TEST_F(ViewControl, HeldKeysOrTwoButtonsDoNothingButTrackThePointer)
{
    const TInputSet sets[] = {
        Input::Left | Input::Ctrl, Input::Left | Input::Shift, Input::Left | Input::Alt,
        Input::Right | Input::Ctrl, Input::Left | Input::Right, Input::Middle, Input::Ctrl, Input::Shift,
    };
    for (TInputSet set : sets) {
        TViewControl v;
        v.MouseMove(0, 100, 100);
        // The position is still recorded although the event is ignored. Otherwise the next plain
        // drag would be measured from (100, 100) and the view would jump by the distance covered
        // meanwhile. A held key without a button also gives None, where no input at all gives
        // Steer.
        EXPECT_EQ(v.MouseMove(set, 50, 70), TViewControl::TAction::None) << set;
        EXPECT_EQ(v.Yaw, 0);
        EXPECT_EQ(v.Pitch, 0);
        EXPECT_EQ(v.Camera(), (TVec3{0, 1, 3}));
        EXPECT_EQ(v.LastMouseX, 50);
        EXPECT_EQ(v.LastMouseY, 70);
    }
}

TEST_F(ViewControl, OrbitStopsShortOfThePoles)
{
    view.Orbit(-200, 0);
    EXPECT_NEAR(std::acos(view.Camera().y / view.Distance()), 0.001, 1e-9);
    view.Orbit(400, 0);
    // Orbit cuts the angle off at its limit, unlike a drag, which drops the tilt. The upper limit
    // is the rounded 3.1405926: pi - 0.001 is about 5e-8 larger, which this tolerance would
    // reject.
    EXPECT_NEAR(std::acos(view.Camera().y / view.Distance()), 3.1405926, 1e-9);
    EXPECT_NEAR(view.Distance(), std::sqrt(10.0), 1e-9);
}

TEST_F(ViewControl, ResetReturnsToTheStartView)
{
    Hover(500, 500);
    // Yaw becomes 120 and Pitch 30, then two events to the left zoom out, so Reset has an angle, a
    // distance and a light apart from the camera to restore.
    view.MouseMove(Input::Left, 380, 470);
    view.MouseMove(Input::Right, 370, 460);
    view.MouseMove(Input::Right, 360, 450);
    view.Reset();
    EXPECT_EQ(view.Yaw, 0);
    EXPECT_EQ(view.Pitch, 0);
    EXPECT_NEAR(view.Distance(), std::sqrt(10.0), 1e-12);
    // The start view's elevation above the horizontal, atan(1/3) in degrees.
    EXPECT_NEAR(std::atan2(view.Camera().y, view.Camera().z) / Deg, 18.43, 0.01);
    EXPECT_NEAR(view.Camera().x, 0, 1e-12);
    EXPECT_EQ(view.Light(), view.Camera());
    EXPECT_FALSE(view.WallShown(TWall::Front));
    EXPECT_TRUE(view.WallShown(TWall::Left));
    EXPECT_TRUE(view.WallShown(TWall::Right));
    EXPECT_TRUE(view.WallShown(TWall::Back));
    EXPECT_EQ(view.LastMouseX, 360); // the pointer did not move
}

TEST(Style, EachColourHasItsOwnSymbolAndLookAlikesGetShapesApart)
{
    std::array<int, SymbolCount> used{};
    for (int i = 0; i < PaletteSize; ++i) {
        const int s = SymbolOf(Palette[i]);
        // SymbolOf gives -1 for an unknown colour, which must not reach the index into the
        // counters below.
        ASSERT_GE(s, 0);
        ASSERT_LT(s, SymbolCount);
        EXPECT_EQ(++used[static_cast<std::size_t>(s)], 1) << "symbol " << s << " used twice";
    }
    EXPECT_EQ(SymbolOf(0x00123456), -1) << "no symbol for a colour outside the palette";
    // The pairs that many eyes confuse: never a shape and its outline or turn.
    const struct {
        TColor a, b;
    } pairs[] = {{clNavy, clBlue}, {clMaroon, clRed}, {clTeal, clAqua}, {clGreen, clLime}, {clOlive, clYellow}};
    const auto family = [](int s) {
        switch (static_cast<TSymbol>(s)) {
        case TSymbol::Disc: case TSymbol::Ring: return 0;
        case TSymbol::Square: case TSymbol::Frame: case TSymbol::Diamond: return 1;
        case TSymbol::Plus: case TSymbol::Cross: return 2;
        case TSymbol::TriangleUp: case TSymbol::TriangleDown: return 3;
        case TSymbol::BarAcross: case TSymbol::BarUpright: return 4;
        case TSymbol::TwoDots: case TSymbol::FourDots: return 5;
        }
        // Two symbols missing from the switch would both get -1 and fail the comparison below, so
        // a new symbol needs a family here.
        return -1;
    };
    for (const auto &p : pairs)
        EXPECT_NE(family(SymbolOf(p.a)), family(SymbolOf(p.b))) << p.a << " / " << p.b;
}

TEST(Style, SymbolAtlasHoldsEveryShapeTheRightWayUp)
{
    constexpr int n = SymbolAtlasSize;
    const std::vector<std::uint8_t> atlas = BuildSymbolAtlas();
    ASSERT_EQ(atlas.size(), static_cast<std::size_t>(n * n * SymbolCount));
    // The symbols are stacked one after another, each n rows of n bytes. A byte above 127, at
    // least half of full value, counts as ink.
    const auto inside = [&](int s, int row, int col) { return atlas[(static_cast<std::size_t>(s) * n + row) * n + col] > 127; };
    std::vector<std::vector<bool>> shapes;
    for (int s = 0; s < SymbolCount; ++s) {
        std::vector<bool> shape;
        int count = 0, upper = 0;
        for (int row = 0; row < n; ++row)
            for (int col = 0; col < n; ++col) {
                shape.push_back(inside(s, row, col));
                count += shape.back();
                upper += shape.back() && row >= n / 2;
            }
        // Ink on a fraction of the face, never on its rim, where the cube's outline is.
        EXPECT_GT(count, n * n / 20) << "symbol " << s;
        EXPECT_LT(count, n * n / 2) << "symbol " << s;
        for (int i = 0; i < n; ++i)
            EXPECT_FALSE(inside(s, 0, i) || inside(s, n - 1, i) || inside(s, i, 0) || inside(s, i, n - 1)) << "symbol " << s;
        // Rows run upwards: a triangle pointing up is narrow at the top.
        if (static_cast<TSymbol>(s) == TSymbol::TriangleUp) {
            // Row 0 is the bottom, so `upper` counts ink in the top half and count - upper the
            // rest.
            EXPECT_LT(upper, count - upper);
        }
        if (static_cast<TSymbol>(s) == TSymbol::TriangleDown) {
            EXPECT_GT(upper, count - upper);
        }
        // Compares the thresholded pixels with those of every earlier symbol, so two shapes that
        // differ only in shading below the threshold count as the same.
        EXPECT_EQ(std::count(shapes.begin(), shapes.end(), shape), 0) << "symbol " << s << " repeats another";
        shapes.push_back(shape);
    }
}
