// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer: draws the box, the 216 cubes and the target arrow from the game
// and the moves it is given (read only), turns the camera by the pointer, and
// reports the other pointer input as signals: a move with no button (hovered)
// and a Ctrl + left press with the cube under it (ctrlClicked). It only
// initialises, paints, resizes and reports; the rules of the move live in
// TMoves, which the window that owns the game drives; the camera's rules in
// TViewControl, the vertex data in unGeometry, what lies under the pointer in
// unPick.
#pragma once

#include "game/unAlgo.h"
#include "game/unMove.h"
#include "view/unGeometry.h"
#include "view/unPick.h"
#include "view/unStyle.h"
#include "view/unViewControl.h"

#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLExtraFunctions>
#include <QOpenGLWidget>
#include <QPointF>
#include <QSize>
#include <QSurfaceFormat>
#include <QVariantAnimation>
#include <QVector3D>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

class QOffscreenSurface;
class QOpenGLFramebufferObject;
class QOpenGLShaderProgram;
class QOpenGLVertexArrayObject;
class QThread;

namespace game {
class TTimer;
}

namespace view {

class THintMarkLayer;

class TScene : public QOpenGLWidget, protected QOpenGLExtraFunctions {
    Q_OBJECT

public:
    TScene(const game::TGame &game, const game::TMoves &moves, QWidget *parent = nullptr);
    ~TScene() override;

    // Set once in main() before any widget exists: OpenGL 3.3 core, 24-bit
    // depth, 4 samples where the driver offers them.
    static QSurfaceFormat DefaultFormat();

    const TViewControl &View() const { return FView; }

    // Cubes follow the board: visible exactly when occupied, in the cell's colour.
    // With motion on, a change that is one gravity step of the board shown
    // glides the fallen cubes down, and a cube that left one cell for another
    // (a drop) glides down into its column from above the box.
    void ShowBoard();
    // Marked cubes white while the game's FlashPhase is on, their own colour
    // otherwise; with motion on they shrink away during the last flash tick.
    void ShowDeleteFlash();
    // Camera, light and walls back to the start view.
    void ResetView();
    // Zoom by whole steps of the right-drag's factor: positive nearer, negative
    // farther, clamped to the camera's distance range as a drag is.
    void ZoomSteps(int steps);
    // The viewer's size in the window's default size: above it the picture
    // grows with the viewer instead of showing more around the box. Empty (the
    // default) keeps every pixel's angle fixed at any size.
    void SetGrowFrom(QSize size);
    // How much larger than at the default size the box is drawn (1 up to it).
    double Growth() const;
    // The colour-blind aid: a symbol of its colour on every face of a cube.
    void SetSymbols(bool on);
    bool Symbols() const { return FSymbols; }
    // The look, one of Themes: its colours from the next frame on, cubes
    // recoloured as they stand; shaders and context stay as they are.
    void SetTheme(const TTheme &theme);
    const TTheme &Theme() const { return *FTheme; }
    // The blink of a picked cube: shows or hides one cube until the next ShowBoard.
    void SetCubeVisible(const game::TCellRef &cell, bool visible);
    // The arrow follows the moves: place, colour, visibility.
    void ShowArrow();

    // Motion: the glides, the shrinking of removed cubes and the lift of a
    // picked cube. Reduced (the bare viewer's default), every state is drawn
    // as it is reached, as before motion existed.
    void SetReduceMotion(bool on);
    bool ReduceMotion() const { return FReduceMotion; }
    // The timers whose ticks the motion shows: a fall glides within one tick
    // of fall, the last removal tick shrinks the removed cubes; each
    // animation lasts a share of the interval the timer has when it starts,
    // so it has ended before the next state arrives. Without them, falls and
    // removals are drawn without motion.
    void SetMotionTimers(const game::TTimer *fall, const game::TTimer *removal);
    // The pause holds a running animation where it stands.
    void SetMotionPaused(bool on);
    // An animation is running: frames are being drawn for it.
    bool Moving() const { return FMotion.state() != QAbstractAnimation::Stopped; }
    // Where the cube of an occupied cell stood in the last frame drawn (its
    // centre; the cell's own place before the first frame) and its size (1
    // full, shrinking towards 0 while it is being removed).
    QVector3D DrawnCubeCentre(const game::TCellRef &cell) const;
    float DrawnCubeSize(const game::TCellRef &cell) const;
    // Frames drawn since the viewer was made.
    int FramesDrawn() const { return FFramesDrawn; }
    // A drop's glide into its column: DropGlideMs unless set otherwise.
    static constexpr int DropGlideMs = 160;
    void SetDropGlideMs(int ms) { FDropGlideMs = ms; }
    // How far a picked cube stands above its cell.
    static constexpr float PickLift = 0.06f;

    // What is shown: a cube's visibility and colour (its look by the theme).
    bool CubeVisible(const game::TCellRef &cell) const
    {
        return FCubeVisible[game::TBoard::Index(cell.X, cell.Y, cell.Z)];
    }
    game::TColor CubeColor(const game::TCellRef &cell) const
    {
        return FCubeColor[game::TBoard::Index(cell.X, cell.Y, cell.Z)];
    }
    bool ArrowShown() const { return FArrowVisible; }
    // The shown arrow's colour, from its state by the theme.
    game::TColor ArrowColor() const;
    QVector3D ArrowPosition() const { return FArrowPos; }
    // The target column's mark: shown once both indices name a column, on the
    // floor or on the column's top cube.
    bool MarkerShown() const;
    QVector3D MarkerPosition() const;

    // The viewer's size in device pixels.
    QSize DeviceSize() const;
    // What the last frame was drawn at, in device pixels: the viewer's size,
    // or on a software renderer above SoftwarePixelBudget that size divided
    // by the smallest whole number that brings it within the budget, then
    // scaled up to fill the viewer.
    QSize RenderSize() const { return FRenderSize; }
    // About 1920 x 1200: on a software renderer every pixel drawn costs
    // processor time, most where a full board fills the view, so above this
    // the viewer's own work per frame stays bounded.
    static constexpr double SoftwarePixelBudget = 2.4e6;
    static QSize CappedSize(QSize size);

    // Widget pixel (logical, y down) of a world point / a cube's centre.
    QPointF Project(const QVector3D &world) const;
    QPointF ProjectCell(int x, int y, int z) const;

    // World to clip space, as drawn: the camera's view and a frustum in which
    // every pixel of a viewer of that logical size covers the same angle on a
    // screen of dpiY dots per inch (96 when unknown), narrowed by growth.
    QMatrix4x4 ViewProjection() const;
    static QMatrix4x4 ViewProjection(const TVec3 &camera, QSize viewer, double growth, int dpiY);

    using TPickResult = view::TPickResult;
    // Nearest drawn object within one pixel of pos (logical pixels; a pixel
    // of the drawn frame where it is scaled up); hidden objects are never
    // hit. Found from the geometry (unPick), not by drawing.
    TPickResult Pick(QPoint pos) const;

    // The hint's mark (view/unHintMark): the cube to pick up (from) and the
    // cell it lands in (to), drawn over the box in the theme's colours and
    // following the camera, until cleared.
    void SetHintMark(const game::TCellRef &from, const game::TCellRef &to);
    void ClearHintMark();
    std::optional<std::pair<game::TCellRef, game::TCellRef>> HintMark() const { return FHintMark; }

signals:
    // The pointer moved over the viewer with no button and no key, to (x, y)
    // in logical pixels, y down: the steering gesture.
    void hovered(int x, int y);
    // A Ctrl + left press (nothing else held, no double click); cell is the
    // cube under the pointer, if the nearest thing there is a cube, and none
    // while a cube is picked up (the press then drops it, wherever it points).
    void ctrlClicked(std::optional<game::TCellRef> cell);
    // A plain left click: pressed and released without moving past the
    // platform's drag distance (a longer move turns the camera instead); cell
    // as for ctrlClicked, under the press.
    void clicked(std::optional<game::TCellRef> cell);

protected:
    bool event(QEvent *event) override;
    void initializeGL() override;
    void paintGL() override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void CreateResources();
    // The programs, and the driver's code for each pass of a frame, made on a
    // thread of their own while the window is mapped; taken back before the
    // widget's context is used here again.
    void StartPreparing();
    void FinishPreparing();
    struct TWarmUp {
        QMatrix4x4 viewProj;
        QSize size;
        bool cubes = false, symbols = false, seeThrough = false;
    };
    void WarmUp(const TWarmUp &passes);
    void Cleanup();
    void BindSymbolAtlas();
    // Float attributes of the bound buffer, per vertex (divisor 0) or per instance (1).
    struct TAttribute {
        GLuint index;
        GLint size;
        std::size_t offset;
    };
    void PointAttributes(GLsizei stride, std::initializer_list<TAttribute> attributes, GLuint divisor);
    // What the next frame is drawn at (RenderSize once drawn).
    QSize DrawnSize() const;
    void ClearToBackground();
    void DrawScene();
    void ScaleUp(QSize to);
    // The states of the frame's passes: cubes, wall lines, see-through marks.
    void BeginOpaque();
    void BeginLines();
    void EndLines();
    void DrawWalls(const QMatrix4x4 &viewProj, const GLint viewport[4]);
    void UploadCubeInstances();
    // What changed between the board shown and the board now, as motion.
    void FollowMotion(const game::TBoard &before, const game::TBoard &after);
    void StartMotion(int durationMs);
    void StopMotion();
    // A cube's place and size in the frame drawn now.
    QVector3D CubeCentreNow(int x, int y, int z) const;
    float CubeSizeNow(int index) const;
    // One translucent instance: depth-tested at its opacity, then fainter
    // where something stands in front of it, so it is never lost behind stacks.
    void DrawSeeThrough(QOpenGLVertexArrayObject &vao, QOpenGLBuffer &inst, int vertices, const QVector3D &pos,
                        const QVector3D &scale, game::TColor color, float alpha, float hiddenAlpha);

    std::optional<game::TCellRef> PickedCell(QPoint pos) const;

    const game::TGame &FGame;
    const game::TMoves &FMoves;
    std::optional<QPoint> FClickAt; // a plain left press that may still be a click
    TViewControl FView;

    std::array<bool, game::CellCount> FCubeVisible{};
    std::array<game::TColor, game::CellCount> FCubeColor{};
    std::array<int, game::CellCount> FCubeSymbol{};
    bool FSymbols = false;
    const TTheme *FTheme = &ClassicTheme;
    GLuint FSymbolAtlas = 0; // made at the first frame with symbols
    bool FArrowVisible = false;
    int FTargetX = 0, FTargetCellZ = 0;
    game::TArrowState FArrowState = game::TArrowState::Unset;
    QVector3D FArrowPos;
    bool FCubesDirty = true;
    TVec3 FSortedFor; // the camera the cube instances are ordered for
    QSize FGrowFrom;
    int FWheelAngle = 0; // eighths of a degree not yet a whole notch
    int FCubeInstances = 0;

    // Motion: the board as last shown, and for each cell how far above its
    // place the cube starts its glide and whether it is shrinking away.
    game::TBoard FShown;
    bool FReduceMotion = true;
    const game::TTimer *FFallTimer = nullptr, *FRemovalTimer = nullptr;
    QVariantAnimation FMotion; // 0 to 1 over the glide; stops itself
    std::array<float, game::CellCount> FRise{};
    std::array<bool, game::CellCount> FShrinking{};
    std::array<bool, game::CellCount> FLifted{};
    std::array<QVector3D, game::CellCount> FDrawnCentre{};
    std::array<float, game::CellCount> FDrawnSize{};
    int FFramesDrawn = 0;
    // Set while the base class sets up and paints before the window is on
    // the screen (see event()).
    bool FBeforeMap = false;
    std::unique_ptr<QThread> FPreparing;
    std::unique_ptr<QOffscreenSurface> FPrepSurface;
    int FDropGlideMs = DropGlideMs;

    // GL objects, alive between initializeGL and Cleanup.
    std::unique_ptr<QOpenGLShaderProgram> FLit, FLine;
    std::unique_ptr<QOpenGLVertexArrayObject> FCubeVao, FArrowVao, FMarkerVao, FWallVao;
    QOpenGLBuffer FCubeMesh, FCubeInst, FArrowMesh, FArrowInst, FMarkerMesh, FMarkerInst, FWallLines;
    // Where a frame is drawn before it goes into the widget's own buffer:
    // multisampled on hardware renderers; on software ones only above the
    // pixel budget, at the capped size, scaled up by FUpscale.
    std::unique_ptr<QOpenGLFramebufferObject> FFrameFbo;
    std::unique_ptr<QOpenGLShaderProgram> FUpscale; // made at the first capped frame
    std::unique_ptr<QOpenGLVertexArrayObject> FUpscaleVao;
    bool FMultisample = false;
    QSize FRenderSize;
    int FCubeVertices = 0, FArrowVertices = 0;
    std::array<int, WallCount> FWallFirst{}, FWallCount{};

    // The hint's mark and the layer that draws it, made at the first hint.
    void FollowHintMark();
    std::optional<std::pair<game::TCellRef, game::TCellRef>> FHintMark;
    THintMarkLayer *FHintMarkLayer = nullptr;
};

} // namespace view
