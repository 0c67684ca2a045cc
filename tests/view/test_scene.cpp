// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer on a real X server with Mesa's OpenGL, driven by real Qt input.
#include "tests/support/frames.h"
#include "tests/support/glide.h"
#include "tests/view/scene_fixture.h"
#include "tests/view/window_ping.h"
#include "view/unScene.h"
#include "view/unStyle.h"
#include "view/unTheme.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QtMath>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

using namespace game;
using namespace view;

TEST_F(SceneTest, EmptyBoxShowsBackgroundFloorAndNoFrontWall)
{
    const QImage frame = Frame();
    const TRgb bg = Rgb(ClassicTheme.Background);
    EXPECT_EQ(frame.pixelColor(3, 3), QColor(bg.r, bg.g, bg.b));
    // The floor's middle lines cross at the origin's floor point.
    const QColor floor = At(frame, scene.Project(QVector3D(0, -1, 0)));
    EXPECT_NEAR(floor.red(), 217, 3);
    EXPECT_NEAR(floor.green(), 217, 3);
    EXPECT_NEAR(floor.blue(), 242, 3);
    // The front wall's centre would be blue; hidden, the box's inside shows.
    const QColor front = At(frame, scene.Project(QVector3D(0, 0, 1)));
    EXPECT_NE(front, QColor(0, 0, 255));
    EXPECT_FALSE(scene.View().WallShown(TWall::Front));
    for (int i = 0; i < CellCount; ++i)
        EXPECT_FALSE(scene.CubeVisible({i / 36 + 1, i / 6 % 6 + 1, i % 6 + 1}));
    // Lines are 2 pixels wide (device pixels: times the ratio): across the
    // back wall's middle vertical line the red channel (0 in the background,
    // 127 on the line) adds up to that many pixels' worth, however the
    // samples split it.
    const qreal dpr = scene.devicePixelRatioF();
    const QPoint mid = Pixel(scene.Project(QVector3D(0, 0.125f, -1)));
    const int reach = qCeil(6 * dpr);
    double coverage = 0;
    for (int dx = -reach; dx <= reach; ++dx)
        coverage += frame.pixelColor(mid + QPoint(dx, 0)).red() / 127.0;
    EXPECT_NEAR(coverage, 2.0 * dpr, 0.25 * dpr);
    EXPECT_FALSE(scene.ArrowShown());
}

TEST_F(SceneTest, CubesShowTheirColourAtTheirProjectedCentre)
{
    struct TCase {
        int x, y, z;
        TColor color;
    };
    const TCase cases[] = {
        {1, 1, 6, clRed}, {6, 1, 6, clBlue}, {3, 3, 3, clYellow}, {4, 6, 2, clBlack}, {2, 1, 1, clWhite},
    };
    for (const TCase &c : cases)
        Put(c.x, c.y, c.z, c.color);
    scene.ShowBoard();
    const QImage frame = Frame();
    for (const TCase &c : cases)
        ExpectLitCube(frame, Pixel(CellPoint(c.x, c.y, c.z)), c.color);
}

TEST_F(SceneTest, HiddenCubeTakesItsColourAndShowsItWhenOccupied)
{
    game.Board(2, 2, 6).Color = clFuchsia;
    scene.ShowBoard();
    EXPECT_FALSE(scene.CubeVisible({2, 2, 6}));
    EXPECT_EQ(scene.CubeColor({2, 2, 6}), clFuchsia);
    EXPECT_NE(At(Frame(), CellPoint(2, 2, 6)), QColor(255, 0, 255));
    EXPECT_NE(scene.Pick(CellPoint(2, 2, 6)).Kind, TScene::TPickResult::Cube); // hidden: never hit
    game.Board(2, 2, 6).Occupied = true;
    scene.ShowBoard();
    ExpectLitCube(Frame(), Pixel(CellPoint(2, 2, 6)), clFuchsia);
    EXPECT_EQ(scene.Pick(CellPoint(2, 2, 6)).Cell, (TCellRef{2, 2, 6}));
}

TEST_F(SceneTest, DeleteFlashWhitensOnlyMarkedCubes)
{
    Put(1, 1, 6, clRed);
    Put(2, 1, 6, clBlue);
    game.Board(1, 1, 6).DeleteMark = true;
    scene.ShowBoard();
    game.FlashPhase = true;
    scene.ShowDeleteFlash();
    EXPECT_EQ(scene.CubeColor({1, 1, 6}), ClassicTheme.Flash);
    EXPECT_EQ(scene.CubeColor({2, 1, 6}), clBlue);
    ExpectLitCube(Frame(), Pixel(CellPoint(1, 1, 6)), ClassicTheme.Flash);
    game.FlashPhase = false;
    scene.ShowDeleteFlash();
    EXPECT_EQ(scene.CubeColor({1, 1, 6}), clRed);
}

TEST_F(SceneTest, RemovalFlashSurvivesTheRepaintOfAPointerMove)
{
    Put(1, 1, 6, clRed);
    Put(2, 1, 6, clRed);
    Put(3, 1, 6, clRed);
    ASSERT_TRUE(FindLines(game.Board).found);
    scene.ShowBoard();
    game.FlashPhase = false;
    game.DeleteTimerTimer(); // first flash tick: white
    ASSERT_EQ(scene.CubeColor({1, 1, 6}), ClassicTheme.Flash);
    SteerToFrontColumn(2); // every step shows the board again
    EXPECT_EQ(scene.CubeColor({1, 1, 6}), ClassicTheme.Flash);
    ExpectLitCube(Frame(), Pixel(CellPoint(2, 1, 6)), ClassicTheme.Flash);
    game.DeleteTimerTimer(); // second tick: own colours, and they stay too
    Hover({80, 440});
    EXPECT_EQ(scene.CubeColor({1, 1, 6}), clRed);
    game.DeleteTimerTimer();
    game.DeleteTimerTimer();
    game.DeleteTimerTimer(); // removal
    game.Board(1, 1, 6) = TCell{false, false, true, true, clBlue}; // a cube later standing in a marked cell
    scene.ShowBoard();
    EXPECT_EQ(scene.CubeColor({1, 1, 6}), clBlue) << "no flash once the removal is over";
}

TEST_F(SceneTest, PointerStepsTheTargetAndPlacesTheArrow)
{
    Put(3, 1, 6, clRed);
    Put(3, 2, 6, clRed);
    Put(3, 3, 6, clRed);
    SteerToFrontColumn(3);
    // The arrow's tip rests just above the third cube.
    EXPECT_FLOAT_EQ(scene.ArrowPosition().x(), CellPos(3));
    EXPECT_FLOAT_EQ(scene.ArrowPosition().z(), CellPos(6));
    EXPECT_FLOAT_EQ(scene.ArrowPosition().y(), CellPos(5));
    Hover({100, 420}); // one step up: away from the camera
    EXPECT_EQ(moves.TargetZ, 2);
    EXPECT_FLOAT_EQ(scene.ArrowPosition().z(), CellPos(5));
    EXPECT_FLOAT_EQ(scene.ArrowPosition().y(), CellPos(2)); // empty column: tip on the floor
}

TEST_F(SceneTest, PickUpBlinksAndDropLandsInTheTargetColumn)
{
    Put(5, 1, 6, clRed);
    Put(1, 1, 6, clBlue);
    PickUpAimingAt(3, {5, 1, 6});
    EXPECT_TRUE(undoEnabled);
    EXPECT_TRUE(scene.ArrowShown());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(moves.TargetX, 3); // the Ctrl-held approach did not steer

    // The blink hides the picked cube on one tick and shows it on the next.
    EXPECT_TRUE(WaitFor([&] { return !scene.CubeVisible({5, 1, 6}); }));
    EXPECT_TRUE(WaitFor([&] { return scene.CubeVisible({5, 1, 6}); }));

    CtrlClick(CellPoint(1, 1, 6)); // a click on another cube drops the picked one
    EXPECT_FALSE(game.Board(5, 1, 6).Occupied);
    EXPECT_TRUE(game.Board(3, 1, 6).Occupied);
    EXPECT_EQ(game.Board(3, 1, 6).Color, clRed);
    EXPECT_TRUE(game.MoveDone);
    EXPECT_FALSE(scene.ArrowShown());
    EXPECT_TRUE(scene.CubeVisible({3, 1, 6}));
    EXPECT_FALSE(scene.CubeVisible({5, 1, 6}));
    ExpectLitCube(Frame(), Pixel(CellPoint(3, 1, 6)), clRed);

    CtrlClick(CellPoint(1, 1, 6)); // one move per turn
    EXPECT_EQ(messages, std::vector<int>{1});
    EXPECT_FALSE(game.Board(1, 1, 6).Selected);

    game.Undo();
    EXPECT_TRUE(scene.CubeVisible({5, 1, 6}));
    EXPECT_FALSE(scene.CubeVisible({3, 1, 6}));
    EXPECT_FALSE(game.MoveDone);
    EXPECT_EQ(game.Board, game.UndoBoard);
}

TEST_F(SceneTest, PressWithACubePickedUpLooksForNoCubeAndDrops)
{
    Put(5, 1, 6, clRed);
    Put(1, 1, 6, clBlue);
    PickUpAimingAt(3, {5, 1, 6});
    // The press drops wherever it points, so what lies under it goes unasked.
    std::optional<std::optional<TCellRef>> reported;
    QObject listener;
    QObject::connect(&scene, &TScene::ctrlClicked, &listener, [&](std::optional<TCellRef> cell) { reported = cell; });
    CtrlClick(CellPoint(1, 1, 6));
    ASSERT_TRUE(reported.has_value());
    EXPECT_FALSE(reported->has_value());
    EXPECT_TRUE(game.Board(3, 1, 6).Occupied);
    EXPECT_TRUE(game.MoveDone);
}

TEST_F(SceneTest, CoveredCubeIsRefusedWithText2)
{
    Put(2, 1, 6, clRed);
    Put(2, 2, 6, clGreen);
    scene.ShowBoard();
    ASSERT_EQ(scene.Pick(CellPoint(2, 1, 6)).Kind, TScene::TPickResult::Cube);
    CtrlClick(CellPoint(2, 1, 6));
    EXPECT_EQ(messages, std::vector<int>{2});
    for (const TCell &c : game.Board.Cells)
        EXPECT_FALSE(c.Selected);
    EXPECT_FALSE(undoEnabled);
}

TEST_F(SceneTest, PressesOtherThanCtrlLeftOrAPlainLeftClickDoNothing)
{
    Put(2, 1, 6, clRed);
    scene.ShowBoard();
    const QPoint p = CellPoint(2, 1, 6);
    QSignalSpy ctrl(&scene, &TScene::ctrlClicked);
    QSignalSpy plain(&scene, &TScene::clicked);
    QTest::mouseClick(&scene, Qt::LeftButton, Qt::ControlModifier | Qt::ShiftModifier, p);
    QTest::mouseClick(&scene, Qt::RightButton, Qt::ControlModifier, p);
    EXPECT_FALSE(game.Board(2, 1, 6).Selected);
    // The second press of a double click carries its flag and is ignored.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, p, scene.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                    Qt::ControlModifier);
    QApplication::sendEvent(&scene, &dbl);
    EXPECT_FALSE(game.Board(2, 1, 6).Selected);
    EXPECT_TRUE(ctrl.isEmpty());
    EXPECT_TRUE(plain.isEmpty());
    // A plain left click is the other gesture of the move: a click, never a Ctrl + click.
    QTest::mouseClick(&scene, Qt::LeftButton, Qt::NoModifier, p);
    EXPECT_TRUE(ctrl.isEmpty());
    EXPECT_EQ(plain.size(), 1);
    EXPECT_TRUE(game.Board(2, 1, 6).Selected);
}

TEST_F(SceneTest, NextRemovesTheLineTheMoveMadeAndScoresIt)
{
    game.Level = 1;
    Put(1, 1, 6, clRed);
    Put(2, 1, 6, clRed);
    Put(5, 1, 6, clRed);
    PickUpAimingAt(3, {5, 1, 6});
    CtrlClick(CellPoint(5, 1, 6)); // anywhere: a drop
    ASSERT_TRUE(game.Board(3, 1, 6).Occupied);

    game.Next(); // flashes and removes the line on the real timers
    ASSERT_TRUE(WaitFor([&] { return !game.NextRunning(); }));
    EXPECT_EQ(game.Score, 3);
    EXPECT_EQ(game.Board.OccupiedCount(), 0); // a scoring turn drops no new cubes
    for (int x = 1; x <= 3; ++x) {
        EXPECT_FALSE(scene.CubeVisible({x, 1, 6}));
        EXPECT_EQ(scene.CubeColor({x, 1, 6}), clRed); // the flash ended on the own colour
    }
    EXPECT_FALSE(game.MoveDone);
}

TEST_F(SceneTest, WallsFollowRealLeftDrags)
{
    struct TCase {
        int dragLeft;
        int yaw;
        TWall hidden;
    };
    const TCase cases[] = {{90, 90, TWall::Right}, {90, 180, TWall::Back}, {-180, 0, TWall::Front}, {-90, -90, TWall::Left}};
    for (const TCase &c : cases) {
        Drag(Qt::LeftButton, {320, 240}, {320 - c.dragLeft, 240});
        EXPECT_EQ(scene.View().Yaw, c.yaw);
        for (int w = 0; w < WallCount; ++w)
            EXPECT_EQ(scene.View().WallShown(static_cast<TWall>(w)), static_cast<TWall>(w) != c.hidden)
                << "yaw " << c.yaw << " wall " << w;
    }
    // At a corner both of its walls stand: the view looks past the edge.
    Drag(Qt::LeftButton, {320, 240}, {275, 240});
    EXPECT_EQ(scene.View().Yaw, -45);
    EXPECT_TRUE(scene.View().WallShown(TWall::Left));
    EXPECT_TRUE(scene.View().WallShown(TWall::Front));
}

TEST_F(SceneTest, RightDragZoomsAndHeldKeysBlockGestures)
{
    Drag(Qt::LeftButton, {320, 240}, {300, 240}, Qt::ControlModifier);
    EXPECT_EQ(scene.View().Yaw, 0);
    Drag(Qt::RightButton, {320, 240}, {340, 240}); // purely horizontal
    EXPECT_NEAR(scene.View().Distance(), std::sqrt(10.0), 1e-9);
    Drag(Qt::RightButton, {320, 240}, {340, 250});
    EXPECT_NEAR(scene.View().Distance(), std::sqrt(10.0) * TViewControl::ZoomIn, 1e-9);
    // Nearer, the box looks bigger: a cube's centre moves away from the middle.
    const QPointF before = scene.ProjectCell(1, 1, 6);
    Drag(Qt::RightButton, {320, 240}, {340, 250});
    const QPointF after = scene.ProjectCell(1, 1, 6);
    EXPECT_GT(std::abs(after.x() - 320), std::abs(before.x() - 320));
    scene.ResetView();
    EXPECT_NEAR(scene.View().Distance(), std::sqrt(10.0), 1e-12);
}

TEST_F(SceneTest, WallLineInFrontOfACubeCountsAsEmptySpace)
{
    Put(6, 1, 6, clRed);
    Put(6, 1, 5, clBlue);
    scene.ShowBoard();
    // From Yaw 45 the corner edge of the front and right walls runs right
    // across the diagonal cube; its neighbour is in the clear.
    Drag(Qt::LeftButton, {320, 240}, {275, 240});
    ASSERT_EQ(scene.View().Yaw, 45);
    const TScene::TPickResult corner = scene.Pick(CellPoint(6, 1, 6));
    EXPECT_EQ(corner.Kind, TScene::TPickResult::Wall);
    const TScene::TPickResult clear = scene.Pick(CellPoint(6, 1, 5));
    ASSERT_EQ(clear.Kind, TScene::TPickResult::Cube);
    EXPECT_EQ(clear.Cell, (TCellRef{6, 1, 5}));

    CtrlClick(CellPoint(6, 1, 6));
    for (const TCell &c : game.Board.Cells)
        EXPECT_FALSE(c.Selected);
    EXPECT_FALSE(scene.ArrowShown());
}

TEST_F(SceneTest, ArrowIsPickedAndThreeQuartersOpaque)
{
    Put(1, 1, 6, clBlue);
    scene.ShowBoard();
    SteerToFrontColumn(3);
    CtrlClick(CellPoint(1, 1, 6));
    ASSERT_TRUE(scene.ArrowShown());
    EXPECT_EQ(scene.ArrowColor(), ClassicTheme.ArrowColor(TArrowState::Unset)); // not recoloured before the next step
    // A point of the shaft, over an empty column, where only background lies
    // behind it (the floor's grid lines run under parts of the shaft).
    const QImage bare = [&] {
        moves.HideTargetArrow();
        const QImage f = Frame();
        moves.ArrowVisible = true;
        scene.ShowArrow();
        return f;
    }();
    const TRgb bg = Rgb(ClassicTheme.Background);
    QPoint shaft;
    for (float dy = -0.15f; dy <= 0.15f; dy += 0.01f) {
        const QPoint p = scene.Project(scene.ArrowPosition() + QVector3D(0, dy, 0)).toPoint();
        // Clear of the smoothed grid lines by a pixel on every side.
        bool clear = true;
        const int reach = qCeil(2 * scene.devicePixelRatioF());
        for (int ox = -reach; ox <= reach; ++ox)
            for (int oy = -reach; oy <= reach; ++oy)
                clear &= bare.pixelColor(Pixel(p) + QPoint(ox, oy)) == QColor(int(bg.r), int(bg.g), int(bg.b));
        if (clear) {
            shaft = p;
            break;
        }
    }
    ASSERT_FALSE(shaft.isNull());
    EXPECT_EQ(scene.Pick(shaft).Kind, TScene::TPickResult::Arrow);
    const QColor c = At(Frame(), shaft);

    // Opaque grey would have equal channels; a quarter of the background tints it.
    EXPECT_NEAR(c.green() - c.red(), 0.25 * (bg.g - bg.r), 3);
    EXPECT_NEAR(c.blue() - c.red(), 0.25 * (bg.b - bg.r), 3);
    EXPECT_GE(c.red(), 0.75 * 192 - 2);

    Hover({100, 440});
    EXPECT_EQ(moves.TargetX, 4);
    EXPECT_EQ(scene.ArrowColor(), ClassicTheme.ArrowColor(TArrowState::Free));
}

// Saves frames of a game in progress for a look by eye when TRQ_VIEW_SHOTS
// names a folder.
TEST_F(SceneTest, FramesOfAGameInProgress)
{
    const TColor colors[] = {clRed, clFuchsia, clBlue, clGreen, clYellow, clAqua, clLime, clNavy, clGray};
    int k = 0;
    for (int x = 1; x <= 6; ++x)
        for (int z = 1; z <= 6; ++z)
            for (int y = 1; y <= (x * 7 + z * 3) % 4; ++y)
                Put(x, y, z, colors[k++ % std::size(colors)]);
    scene.ShowBoard();
    SteerToFrontColumn(4);
    CtrlClick(CellPoint(1, 1, 6));
    const QImage start = Frame();
    Drag(Qt::LeftButton, {320, 240}, {260, 220});
    const QImage orbit = Frame();
    EXPECT_NE(start, orbit);
    const QString folder = qEnvironmentVariable("TRQ_VIEW_SHOTS");
    if (!folder.isEmpty()) {
        EXPECT_TRUE(start.save(QDir(folder).filePath(QStringLiteral("scene-start.png"))));
        EXPECT_TRUE(orbit.save(QDir(folder).filePath(QStringLiteral("scene-orbit.png"))));
    }
}

namespace {

std::pair<int, int> DrawnExtent(const QImage &frame)
{
    const TRgb bg = Rgb(ClassicTheme.Background);
    return trqtest::DrawnColumns(frame, QColor(bg.r, bg.g, bg.b));
}

} // namespace

TEST_F(SceneTest, BoxGrowsAboveTheDefaultSizeOnlyAndIsPixelExactUpToIt)
{
    const QImage fixedAngle = Frame();
    scene.SetGrowFrom(scene.size());
    EXPECT_EQ(scene.Growth(), 1.0);
    EXPECT_EQ(Frame(), fixedAngle); // pixel for pixel at the default size
    const auto [l0, r0] = DrawnExtent(fixedAngle);

    // Taller but not wider: the box keeps its size (the tighter side decides).
    scene.resize(640, 700);
    ASSERT_TRUE(WaitFor([&] { return scene.height() == 700; }));
    EXPECT_EQ(scene.Growth(), 1.0);

    scene.resize(1280, 960);
    ASSERT_TRUE(WaitFor([&] { return scene.width() == 1280; }));
    EXPECT_DOUBLE_EQ(scene.Growth(), 2.0);
    const auto [l1, r1] = DrawnExtent(Frame());
    EXPECT_NEAR(double(r1 - l1) / (r0 - l0), 2.0, 0.03);
    // Still centred, and the projection the tests aim with follows.
    const qreal dpr = scene.devicePixelRatioF();
    EXPECT_NEAR((l1 + r1) / 2.0, 640 * dpr, 3 * dpr);
    const QPointF floor = scene.Project(QVector3D(0, -1, 0));
    EXPECT_NEAR(floor.x(), 640, 1);
}

TEST_F(SceneTest, WheelNotchesZoomLikeTheRightDragWithinItsLimits)
{
    const double start = scene.View().Distance();
    const auto wheel = [&](int angle) {
        const QPointF at(320, 240);
        QWheelEvent e(at, scene.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&scene, &e);
    };
    wheel(120);
    EXPECT_NEAR(scene.View().Distance(), start * TViewControl::ZoomIn, 1e-6);
    wheel(-240);
    EXPECT_NEAR(scene.View().Distance(), start * TViewControl::ZoomIn * TViewControl::ZoomOut * TViewControl::ZoomOut,
                1e-6);
    // A fine wheel's half notches add up to one step.
    const double before = scene.View().Distance();
    wheel(60);
    EXPECT_DOUBLE_EQ(scene.View().Distance(), before);
    wheel(60);
    EXPECT_NEAR(scene.View().Distance(), before * TViewControl::ZoomIn, 1e-6);
    scene.ZoomSteps(200);
    EXPECT_DOUBLE_EQ(scene.View().Distance(), TViewControl::MinDistance);
    scene.ZoomSteps(-500);
    EXPECT_DOUBLE_EQ(scene.View().Distance(), TViewControl::MaxDistance);
    scene.ResetView();
    EXPECT_NEAR(scene.View().Distance(), std::sqrt(10.0), 1e-9);
}

TEST_F(SceneTest, TargetMarkShowsTheColumnBeforeAPickUpAndTheArrowShowsThroughStacks)
{
    // Before the pointer has named a column there is no mark.
    EXPECT_FALSE(scene.MarkerShown());
    const QImage bare = Frame();
    SteerToFrontColumn(3);
    ASSERT_TRUE(scene.MarkerShown());
    EXPECT_FALSE(scene.ArrowShown()); // nothing picked yet
    // Over the empty column the mark lies on the floor, whitening it.
    const QVector3D onFloor = scene.MarkerPosition();
    EXPECT_FLOAT_EQ(onFloor.x(), CellPos(3));
    EXPECT_FLOAT_EQ(onFloor.z(), CellPos(6));
    EXPECT_NEAR(onFloor.y(), -1.0f, 0.02f);
    const QPoint at = scene.Project(onFloor + QVector3D(0.03f, 0, 0.03f)).toPoint();
    const QColor before = At(bare, at), now = At(Frame(), at);
    EXPECT_GT(now.red(), before.red() + 60) << "a half-white mark over the teal-blue background";

    // A stack in the column lifts the mark onto its top cube.
    Put(3, 1, 6, clNavy);
    Put(3, 2, 6, clNavy);
    scene.ShowBoard();
    EXPECT_FLOAT_EQ(scene.MarkerPosition().y(), CellPos(2) + CubeSize / 2 + 0.01f);

    // The arrow over a column behind a tall front stack: where the stack hides
    // it, it still shows, faintly.
    for (int y = 3; y <= 6; ++y)
        Put(3, y, 6, clNavy);
    Put(1, 1, 6, clBlue);
    scene.ShowBoard();
    Hover({80, 420}); // one step away: column (3, 5), just behind the stack
    ASSERT_EQ(moves.TargetZ, 2);
    CtrlClick(CellPoint(1, 1, 6));
    ASSERT_TRUE(scene.ArrowShown());
    const QPoint behind = scene.Project(scene.ArrowPosition() + QVector3D(0, -0.35f, 0)).toPoint();
    ASSERT_EQ(scene.Pick(behind).Kind, TScene::TPickResult::Cube) << "the stack stands in front of the arrow's head";
    const QImage withArrow = Frame();
    moves.ArrowVisible = false;
    scene.ShowArrow();
    const QImage without = Frame();
    const QColor a = At(withArrow, behind), b = At(without, behind);
    EXPECT_GT(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 30);
}

TEST_F(SceneTest, SymbolsGiveEachColourItsOwnMarkAndEveryCubeAnOutline)
{
    // One cube in front, each colour in turn; what the symbols change on its
    // front face is that colour's mark.
    const TCellRef cell{3, 1, 6};
    Put(cell.X, cell.Y, cell.Z, clRed);
    scene.ShowBoard();
    // In device pixels.
    const QPoint face = Pixel(scene.Project(QVector3D(CellPos(3), CellPos(1), CellPos(6) + CubeSize / 2)));
    const QPoint corner =
        Pixel(scene.Project(QVector3D(CellPos(3) - CubeSize / 2 + 0.004f, CellPos(1), CellPos(6) + CubeSize / 2)));
    const int r = qRound(9 * scene.devicePixelRatioF());
    std::vector<QImage> marks;
    for (const TColor c : Palette) {
        game.Board(cell.X, cell.Y, cell.Z).Color = c;
        scene.ShowBoard();
        scene.SetSymbols(false);
        const QImage plain = Frame();
        // The outline: the face's rim is darker than its middle on every colour.
        const QColor mid = plain.pixelColor(face + QPoint(0, -r)), rim = plain.pixelColor(corner + QPoint(0, -r));
        EXPECT_LT(rim.lightness(), mid.lightness()) << "colour " << std::hex << c;
        scene.SetSymbols(true);
        const QImage marked = Frame();
        QImage mark(2 * r + 1, 2 * r + 1, QImage::Format_Mono);
        int differing = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const QPoint p = face + QPoint(dx, dy);
                const bool on = plain.pixelColor(p) != marked.pixelColor(p);
                mark.setPixel(dx + r, dy + r, on ? 1 : 0);
                differing += on;
            }
        EXPECT_GT(differing, 20) << "colour " << std::hex << c;
        marks.push_back(mark);
        EXPECT_EQ(game.Board(cell.X, cell.Y, cell.Z).Color, c) << "the stored colour stays";
    }
    for (std::size_t i = 0; i < marks.size(); ++i)
        for (std::size_t j = i + 1; j < marks.size(); ++j)
            EXPECT_NE(marks[i], marks[j]) << "colours " << i << " and " << j << " look alike";

    const QString folder = qEnvironmentVariable("TRQ_VIEW_SHOTS");
    if (!folder.isEmpty()) {
        int k = 0;
        for (int x = 1; x <= 6; ++x)
            for (int z = 4; z <= 6; ++z)
                for (int y = 1; y <= (x + z) % 3 + 1; ++y)
                    Put(x, y, z, Palette[k++ % PaletteSize]);
        scene.ShowBoard();
        EXPECT_TRUE(Frame().save(QDir(folder).filePath(QStringLiteral("scene-symbols.png"))));
    }
}

TEST_F(SceneTest, LargeViewerDrawsWithinThePixelBudgetAndKeepsAnswering)
{
    struct TCase {
        int x, y, z;
        TColor color;
    };
    const TCase cubes[] = {{1, 1, 6, clRed}, {6, 1, 6, clBlue}, {3, 3, 3, clYellow}};
    for (const TCase &c : cubes)
        Put(c.x, c.y, c.z, c.color);
    scene.ShowBoard();
    // 3000 x 2000 device pixels, well beyond the test's X screen.
    const qreal dpr = scene.devicePixelRatioF();
    scene.resize(qRound(3000 / dpr), qRound(2000 / dpr));
    ASSERT_TRUE(WaitFor([&] { return scene.DeviceSize().width() > 2900; }));
    const QImage frame = Frame();
    const QSize device = scene.DeviceSize();
    ASSERT_EQ(frame.size(), device);
    // Llvmpipe, the suite's renderer, is a software one: drawn at a reduced
    // size and scaled up.
    const QSize drawn = scene.RenderSize();
    EXPECT_EQ(drawn, TScene::CappedSize(device));
    EXPECT_LE(double(drawn.width()) * drawn.height(), TScene::SoftwarePixelBudget);
    EXPECT_LT(drawn.width(), device.width());
    // Scaled up, the picture fills the viewer as before: each cube's front
    // face where it projects (its rim is wider now), the background in the
    // far corners.
    for (const TCase &c : cubes) {
        const QVector3D face(CellPos(c.x), CellPos(c.y), CellPos(c.z) + CubeSize / 2);
        ExpectLitCube(frame, (scene.Project(face) * dpr).toPoint(), c.color);
    }
    const TRgb bg = Rgb(ClassicTheme.Background);
    EXPECT_EQ(frame.pixelColor(2, 2), QColor(bg.r, bg.g, bg.b));
    EXPECT_EQ(frame.pixelColor(device.width() - 3, device.height() - 3), QColor(bg.r, bg.g, bg.b));
    // Another theme reaches the scaled-up picture at the next frame.
    scene.SetTheme(DarkTheme);
    const QImage dark = Frame();
    EXPECT_EQ(dark.pixelColor(2, 2), ToQColor(DarkTheme.Background));
    const QVector3D face(CellPos(cubes[0].x), CellPos(cubes[0].y), CellPos(cubes[0].z) + CubeSize / 2);
    ExpectLitCube(dark, (scene.Project(face) * dpr).toPoint(), DarkTheme.CubeColor(cubes[0].color));
    scene.SetTheme(ClassicTheme);

    // Frame after frame, as during a drag, while the window manager's ping
    // goes on: the main thread answers each one, within the hang limit.
    int frames = 0;
    QObject context;
    QObject::connect(&scene, &QOpenGLWidget::frameSwapped, &context, [&] {
        ++frames;
        scene.update();
    });
    scene.update();
    WindowPinger pinger(scene.winId(), 10.0);
    EXPECT_TRUE(WaitFor([&] { return (pinger.Answered() >= 3 && frames >= 3) || pinger.Missed() || pinger.Failed(); }));
    EXPECT_FALSE(pinger.Failed()) << "no X connection for the pings";
    EXPECT_FALSE(pinger.Missed()) << "a ping went unanswered for 10 s after " << pinger.Answered() << " answers and "
                                  << frames << " frames";
    EXPECT_EQ(scene.RenderSize(), drawn);
}

TEST_F(SceneTest, ThemeRecoloursTheWindowAtOnceAndClassicComesBackPixelForPixel)
{
    const TCellRef red{1, 1, 6}, black{3, 1, 6}, flashing{5, 1, 6};
    Put(red.X, red.Y, red.Z, clRed);
    Put(black.X, black.Y, black.Z, clBlack);
    Put(flashing.X, flashing.Y, flashing.Z, clBlue);
    game.Board(flashing.X, flashing.Y, flashing.Z).DeleteMark = true;
    scene.ShowBoard();
    game.FlashPhase = true;
    scene.ShowDeleteFlash();
    const QImage classic = Frame();
    const QOpenGLContext *context = scene.context();

    // What the X server shows in the window, with no frame asked for: the
    // setter alone must bring the new colours to the screen.
    QImage shown;
    const auto at = [&](QPoint p) { return shown.pixelColor((QPointF(p) * shown.devicePixelRatio()).toPoint()); };
    const auto showsTheme = [&](const TTheme &theme) {
        shown = scene.screen()->grabWindow(scene.winId()).toImage();
        return at({3, 3}) == ToQColor(theme.Background) &&
               LooksLit(at(CellPoint(red.X, red.Y, red.Z)), theme.Cubes[0]) &&
               LooksLit(at(CellPoint(black.X, black.Y, black.Z)), theme.CubeColor(clBlack)) &&
               LooksLit(at(CellPoint(flashing.X, flashing.Y, flashing.Z)), theme.Flash);
    };
    ASSERT_TRUE(WaitFor([&] { return showsTheme(ClassicTheme); }));
    for (const TTheme *theme : {&DarkTheme, &ContrastTheme}) {
        SCOPED_TRACE(std::string(theme->Key));
        scene.SetTheme(*theme);
        EXPECT_TRUE(WaitFor([&] { return showsTheme(*theme); })) << "the window still shows the old colours";
        EXPECT_EQ(&scene.Theme(), theme);
        EXPECT_EQ(scene.CubeColor(flashing), theme->Flash) << "a flashing cube goes on flashing";
        EXPECT_EQ(scene.context(), context) << "the same context draws every theme";
        // The symbols stay available.
        const QImage plain = Frame();
        scene.SetSymbols(true);
        EXPECT_NE(Frame(), plain);
        scene.SetSymbols(false);
    }
    game.FlashPhase = false;
    scene.ShowDeleteFlash();
    EXPECT_EQ(scene.CubeColor(flashing), ContrastTheme.CubeColor(clBlue)) << "the flash ends in the theme's colour";
    game.FlashPhase = true;
    scene.ShowDeleteFlash();

    scene.SetTheme(ClassicTheme);
    EXPECT_EQ(Frame(), classic);

    const QString folder = qEnvironmentVariable("TRQ_VIEW_SHOTS");
    if (!folder.isEmpty())
        for (const TTheme *theme : Themes) {
            scene.SetTheme(*theme);
            EXPECT_TRUE(Frame().save(QDir(folder).filePath(
                QStringLiteral("scene-theme-%1.png").arg(QString::fromLatin1(theme->Key.data(), theme->Key.size())))));
        }
}

// The viewer makes its programs on a thread of its own while the window is
// mapped; these start from a viewer not yet shown.
class SceneStart : public SceneTest {
protected:
    void SetUp() override
    {
        board.Attach(scene);
        scene.resize(640, 480);
    }
    QImage Shown() const { return scene.screen()->grabWindow(scene.winId()).toImage(); }
};

TEST_F(SceneStart, CubesOnTheBoardBeforeTheWindowShowsAreInItsFirstFrames)
{
    // A game opened at start-up: the board is filled before the window shows.
    const TCellRef cells[] = {{1, 1, 6}, {3, 3, 3}, {6, 2, 5}};
    const TColor colours[] = {clRed, clYellow, clBlue};
    for (std::size_t i = 0; i < std::size(cells); ++i)
        Put(cells[i].X, cells[i].Y, cells[i].Z, colours[i]);
    scene.ShowBoard();
    scene.SetSymbols(true);
    scene.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene));
    // What the X server shows, with no frame asked for, is the scene's own
    // frame: the cubes where they stand and nothing from the preparing.
    const QImage frame = Frame().convertToFormat(QImage::Format_RGB32);
    QImage shown;
    EXPECT_TRUE(WaitFor([&] {
        shown = Shown().convertToFormat(QImage::Format_RGB32);
        return shown.size() == frame.size() && shown == frame;
    })) << "the window shows another frame than the scene's";
    const QColor background = ToQColor(ClassicTheme.Background);
    for (const TCellRef &c : cells)
        EXPECT_NE(shown.pixelColor(Pixel(CellPoint(c.X, c.Y, c.Z))), background)
            << "no cube at " << c.X << "," << c.Y << "," << c.Z;
    scene.SetSymbols(false);
    const QImage plain = Frame();
    for (std::size_t i = 0; i < std::size(cells); ++i)
        ExpectLitCube(plain, Pixel(CellPoint(cells[i].X, cells[i].Y, cells[i].Z)), colours[i]);
}

TEST_F(SceneStart, AWindowClosedOrHiddenBeforeItsFirstFrameLetsTheViewerGo)
{
    for (int i = 0; i < 3; ++i) {
        auto early = std::make_unique<TScene>(game, moves);
        early->resize(320, 240);
        early->show();
    } // destroyed while its programs may still be in the making
    scene.show();
    scene.hide();
    scene.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene));
    EXPECT_TRUE(WaitFor([&] { return scene.FramesDrawn() > 0; }));
    const QColor floor = At(Frame(), scene.Project(QVector3D(0, -1, 0)));
    EXPECT_NEAR(floor.blue(), 242, 3) << "the floor's lines are drawn";
}

// Motion draws between the states the model reaches. The timers here are slowed
// down so that a frame drawn by a busy machine still lands inside the glide.
class SceneMotion : public SceneTest {
protected:
    bool Between(float v, float low, float high) const { return v > low + 1e-4f && v < high - 1e-4f; }
    // A frame drawn from now on that satisfies what the drawn cube shows.
    template <class F>
    bool FrameShows(F drawn)
    {
        const int before = scene.FramesDrawn();
        bool seen = false;
        WaitFor([&] {
            seen = scene.FramesDrawn() > before && drawn();
            return seen || !scene.Moving();
        });
        return seen;
    }
};

TEST_F(SceneMotion, AFallingCubeGlidesBetweenItsCellsDuringTheTickAndNotWithMotionReduced)
{
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced" : "moving");
        game.ResetCells();
        scene.ShowBoard();
        scene.SetReduceMotion(reduce);
        board.ScrollTimer().SetInterval(4000);
        Put(3, 2, 6, clRed);
        Put(3, 3, 6, clBlue);
        scene.ShowBoard();
        const int frames = scene.FramesDrawn();
        game.ScrollTimerTimer(); // one step of gravity, shown through the controller
        ASSERT_TRUE(game.Board(3, 1, 6).Occupied);
        if (reduce) {
            EXPECT_FALSE(scene.Moving());
            Frame();
            EXPECT_EQ(scene.DrawnCubeCentre({3, 1, 6}), QVector3D(CellPos(3), CellPos(1), CellPos(6)));
            EXPECT_EQ(scene.DrawnCubeCentre({3, 2, 6}), QVector3D(CellPos(3), CellPos(2), CellPos(6)));
            continue;
        }
        ASSERT_TRUE(scene.Moving());
        // The whole stack sinks together, each cube between its two cells.
        ASSERT_TRUE(FrameShows([&] { return Between(scene.DrawnCubeCentre({3, 1, 6}).y(), CellPos(1), CellPos(2)); }));
        EXPECT_GT(scene.FramesDrawn(), frames);
        const QVector3D low = scene.DrawnCubeCentre({3, 1, 6}), high = scene.DrawnCubeCentre({3, 2, 6});
        EXPECT_NEAR(high.y() - low.y(), CellPos(2) - CellPos(1), 1e-5);
        EXPECT_EQ(low.x(), CellPos(3));
        EXPECT_EQ(low.z(), CellPos(6));
        // The grabbed picture shows the cube where the frame drew it.
        const QImage frame = Frame();
        if (scene.Moving() && Between(scene.DrawnCubeCentre({3, 1, 6}).y(), CellPos(1), CellPos(2)))
            ExpectLitCube(frame, Pixel(scene.Project(scene.DrawnCubeCentre({3, 1, 6}))), ClassicTheme.CubeColor(clRed));
        ASSERT_TRUE(WaitFor([&] { return !scene.Moving(); }));
        Frame();
        EXPECT_EQ(scene.DrawnCubeCentre({3, 1, 6}), QVector3D(CellPos(3), CellPos(1), CellPos(6)));
    }
}

TEST_F(SceneMotion, ANewStateEndsTheGlideThatHasNotArrivedAndGlidesFromWhereTheCubesStood)
{
    scene.SetReduceMotion(false);
    board.ScrollTimer().SetInterval(4000);
    Put(2, 3, 6, clRed);
    scene.ShowBoard();
    game.ScrollTimerTimer();
    ASSERT_TRUE(FrameShows([&] { return Between(scene.DrawnCubeCentre({2, 2, 6}).y(), CellPos(2), CellPos(3)); }));
    game.ScrollTimerTimer(); // the next tick comes early: the picture must not lag it
    ASSERT_TRUE(game.Board(2, 1, 6).Occupied);
    Frame();
    const float y = scene.DrawnCubeCentre({2, 1, 6}).y();
    EXPECT_GE(y, CellPos(1));
    EXPECT_LE(y, CellPos(2)) << "still on its way from the cell before";
    // A change that is no fall nor a single cube's move glides nothing.
    Put(4, 1, 6, clBlue);
    Put(5, 1, 6, clBlue);
    scene.ShowBoard();
    EXPECT_FALSE(scene.Moving());
}

TEST_F(SceneMotion, APickedCubeLiftsAndADroppedOneGlidesDownIntoItsColumn)
{
    scene.SetReduceMotion(false);
    scene.SetDropGlideMs(4000);
    Put(5, 1, 6, clRed);
    PickUpAimingAt(3, {5, 1, 6});
    Frame();
    EXPECT_FLOAT_EQ(scene.DrawnCubeCentre({5, 1, 6}).y(), CellPos(1) + TScene::PickLift);
    // Reduced, the picked cube stays in its cell.
    scene.SetReduceMotion(true);
    Frame();
    EXPECT_EQ(scene.DrawnCubeCentre({5, 1, 6}).y(), CellPos(1));
    scene.SetReduceMotion(false);
    // Picking looks at the cells, not the lift: the lifted cube is still found under the pointer at its cell.
    EXPECT_EQ(scene.Pick(CellPoint(5, 1, 6)).Kind, TScene::TPickResult::Cube);

    CtrlClick(CellPoint(5, 1, 6)); // anywhere: a drop
    ASSERT_TRUE(game.Board(3, 1, 6).Occupied);
    ASSERT_TRUE(scene.Moving());
    ASSERT_TRUE(FrameShows([&] {
        const QVector3D at = scene.DrawnCubeCentre({3, 1, 6});
        return Between(at.y(), CellPos(1), CellPos(BoardSize) + CellPos(2) - CellPos(1));
    }));
    const QVector3D at = scene.DrawnCubeCentre({3, 1, 6});
    EXPECT_EQ(at.x(), CellPos(3));
    EXPECT_EQ(at.z(), CellPos(6));
    ASSERT_TRUE(WaitFor([&] { return !scene.Moving(); }));
    Frame();
    EXPECT_EQ(scene.DrawnCubeCentre({3, 1, 6}), QVector3D(CellPos(3), CellPos(1), CellPos(6)));
}

TEST_F(SceneMotion, RemovedCubesShrinkDuringTheLastFlashAndNoFrameFollowsTheEnd)
{
    scene.SetReduceMotion(false);
    board.DeleteTimer().SetInterval(1500);
    for (int x = 1; x <= 3; ++x)
        Put(x, 1, 6, clRed);
    Put(2, 2, 6, clBlue); // falls into the gap the line leaves
    scene.ShowBoard();
    game.Next();
    ASSERT_TRUE(WaitFor([&] { return game.DeleteTicks == RemovalFlashTicks; }));
    ASSERT_TRUE(FrameShows([&] { return Between(scene.DrawnCubeSize({2, 1, 6}), 0, 1); }));
    EXPECT_EQ(scene.DrawnCubeSize({2, 2, 6}), 1.0f) << "not in the line";
    ASSERT_TRUE(WaitFor([&] { return !game.NextRunning() && !scene.Moving(); }));
    EXPECT_TRUE(scene.CubeVisible({2, 1, 6}));
    EXPECT_EQ(scene.CubeColor({2, 1, 6}), ClassicTheme.CubeColor(clBlue));
    // The last frame of the fall may still be on its way; none after it.
    const int frames = scene.FramesDrawn();
    EXPECT_FALSE(QTest::qWaitFor([&] { return scene.FramesDrawn() > frames + 1; }, 1000));
}

TEST_F(SceneMotion, ThePauseHoldsAGlideWhereItStands)
{
    scene.SetReduceMotion(false);
    board.ScrollTimer().SetInterval(4000);
    Put(3, 2, 6, clRed);
    scene.ShowBoard();
    game.ScrollTimerTimer();
    ASSERT_TRUE(FrameShows([&] { return Between(scene.DrawnCubeCentre({3, 1, 6}).y(), CellPos(1), CellPos(2)); }));
    board.SetPaused(true);
    Frame();
    const float held = scene.DrawnCubeCentre({3, 1, 6}).y();
    EXPECT_TRUE(Between(held, CellPos(1), CellPos(2)));
    Frame();
    EXPECT_EQ(scene.DrawnCubeCentre({3, 1, 6}).y(), held);
    board.SetPaused(false);
    ASSERT_TRUE(WaitFor([&] { return !scene.Moving(); }));
    Frame();
    EXPECT_EQ(scene.DrawnCubeCentre({3, 1, 6}).y(), CellPos(1));
}

// Not a check: how smoothly a software renderer draws a glide at the viewer's
// size in a window of the default size, over a board half full.
TEST_F(SceneMotion, FramesPerSecondDuringAGlide)
{
    scene.resize(485, 441);
    ASSERT_TRUE(WaitFor([&] { return scene.size() == QSize(485, 441); }));
    scene.SetReduceMotion(false);
    board.ScrollTimer().SetInterval(2500);
    trqtest::FillAboveAnEmptyLayer(game.Board);
    scene.ShowBoard();
    game.ScrollTimerTimer();
    const trqtest::TGlideRate rate = trqtest::MeasureGlide(scene);
    ASSERT_TRUE(rate.ended);
    std::printf("[ motion ] %d frames in %.2f s of glide: %.1f frames per second at %dx%d\n", rate.frames,
                rate.seconds, rate.PerSecond(), scene.width(), scene.height());
}
