// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/unScene.h"
#include "view/unSymbols.h"

#include "game/unTimer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

using game::BoardSize;
using game::CellCount;
using game::EmptyColor;
using game::TBoard;
using game::TCell;
using game::TCellRef;
using game::TColor;
using game::TGame;
using game::TMoves;

// Q_INIT_RESOURCE declares the resource's initialiser where it stands, and the
// initialiser is defined at global scope: so it is called from here, outside view.
static void InitShaderResource() { Q_INIT_RESOURCE(view_shaders); }

namespace view {

namespace {

constexpr float LineWidth = 2.0f; // pixels
// The target mark: a thin square plate inside a cube's top face, so that on a
// stack it never covers the cube's sides and leaves a rim of its colour; lifted
// off what it lies on so it never fights with it for depth.
const QVector3D MarkerScale(0.7f, 0.05f, 0.7f);
constexpr float MarkerLift = 0.01f;
// An animation takes this share of the tick it shows: timers run late rather
// than early, but a frame may come late too, and a glide must have ended
// before the next state is drawn.
constexpr double TickShare = 0.8;

struct TInstance {
    float x, y, z;
    float r, g, b, a;
    float symbol;
    float size; // of the mesh: 1, less while a removed cube shrinks away
};

std::array<float, 3> Rgb(TColor c)
{
    return {(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f};
}

TInstance Instance(float x, float y, float z, TColor color, float alpha, int symbol = -1, float size = 1.0f)
{
    const auto rgb = Rgb(color);
    return {x, y, z, rgb[0], rgb[1], rgb[2], alpha, static_cast<float>(symbol), size};
}

// The same cubes in the same cells: what is drawn does not change.
bool SameCubes(const TBoard &a, const TBoard &b)
{
    for (int i = 0; i < CellCount; ++i) {
        const TCell &p = a.Cells[i], &q = b.Cells[i];
        if (p.Occupied != q.Occupied || (p.Occupied && p.Color != q.Color))
            return false;
    }
    return true;
}

TInputSet InputSet(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys, bool doubleClick)
{
    TInputSet set = 0;
    if (keys & Qt::ShiftModifier) set |= Input::Shift;
    if (keys & Qt::AltModifier) set |= Input::Alt;
    if (keys & Qt::ControlModifier) set |= Input::Ctrl;
    if (buttons & Qt::LeftButton) set |= Input::Left;
    if (buttons & Qt::RightButton) set |= Input::Right;
    if (buttons & Qt::MiddleButton) set |= Input::Middle;
    if (doubleClick) set |= Input::Double;
    return set;
}

std::unique_ptr<QOpenGLShaderProgram> LoadProgram(const QString &name)
{
    // Cacheable: where the driver can hand out program binaries, Qt keeps them
    // in the user's cache folder, and later starts skip the compiler.
    auto program = std::make_unique<QOpenGLShaderProgram>();
    for (const auto &[type, suffix] : {std::pair{QOpenGLShader::Vertex, ".vert"}, std::pair{QOpenGLShader::Fragment, ".frag"}}) {
        const QString file = QStringLiteral(":/shaders/") + name + QLatin1String(suffix);
        if (!program->addCacheableShaderFromSourceFile(type, file))
            qFatal("Shader %s cannot be read", qPrintable(file));
    }
    if (!program->link())
        qFatal("Shader program %s does not compile or link:\n%s", qPrintable(name), qPrintable(program->log()));
    return program;
}

} // namespace

TScene::TScene(const TGame &game, const TMoves &moves, QWidget *parent)
    : QOpenGLWidget(parent),
      FGame(game),
      FMoves(moves),
      FCubeInst(QOpenGLBuffer::VertexBuffer),
      FArrowInst(QOpenGLBuffer::VertexBuffer),
      FMarkerInst(QOpenGLBuffer::VertexBuffer)
{
    InitShaderResource();
    setObjectName(QStringLiteral("Scene"));
    // Steering needs the moves without a button too.
    setMouseTracking(true);
    FCubeColor.fill(FTheme->CubeColor(EmptyColor));
    FCubeSymbol.fill(SymbolOf(EmptyColor));
    for (int x = 1; x <= BoardSize; ++x)
        for (int y = 1; y <= BoardSize; ++y)
            for (int z = 1; z <= BoardSize; ++z)
                FDrawnCentre[TBoard::Index(x, y, z)] = QVector3D(CellPos(x), CellPos(y), CellPos(z));
    FDrawnSize.fill(1.0f);
    // Frames only while something moves: the animation asks for each one and
    // stops itself at its end.
    FMotion.setStartValue(0.0);
    FMotion.setEndValue(1.0);
    connect(&FMotion, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&FMotion, &QVariantAnimation::finished, this, &TScene::StopMotion);
}

TScene::~TScene()
{
    FinishPreparing();
    // The base destructor destroys the context, whose signal must not reach
    // this half-destroyed object.
    if (QOpenGLContext *ctx = context())
        disconnect(ctx, &QOpenGLContext::aboutToBeDestroyed, this, &TScene::Cleanup);
    Cleanup();
}

QSurfaceFormat TScene::DefaultFormat()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    // Multisampling is done in a buffer of our own where the renderer is
    // hardware (initializeGL decides): on a software rasterizer it would double
    // the processor time of every frame.
    format.setSamples(0);
    return format;
}

void TScene::ShowBoard()
{
    bool changed = false;
    if (!SameCubes(FShown, FGame.Board)) {
        FollowMotion(FShown, FGame.Board);
        FShown = FGame.Board;
        changed = true;
    }
    const bool flashOn = FGame.RemovalFlashOn();
    for (int i = 0; i < CellCount; ++i) {
        const TCell &cell = FGame.Board.Cells[i];
        const TColor color = flashOn && cell.DeleteMark ? FTheme->Flash : FTheme->CubeColor(cell.Color);
        const int symbol = SymbolOf(cell.Color);
        const bool lifted = !FReduceMotion && cell.Occupied && cell.Selected;
        changed |= FCubeVisible[i] != cell.Occupied || FCubeColor[i] != color || FCubeSymbol[i] != symbol ||
                   FLifted[i] != lifted;
        FLifted[i] = lifted;
        FCubeVisible[i] = cell.Occupied;
        FCubeColor[i] = color;
        FCubeSymbol[i] = symbol;
    }
    if (changed) {
        FCubesDirty = true;
        update();
    }
}

void TScene::ShowDeleteFlash()
{
    bool changed = false;
    for (int i = 0; i < CellCount; ++i) {
        const TCell &cell = FGame.Board.Cells[i];
        if (!cell.DeleteMark)
            continue;
        const TColor color = FGame.FlashPhase ? FTheme->Flash : FTheme->CubeColor(cell.Color);
        changed |= FCubeColor[i] != color;
        FCubeColor[i] = color;
    }
    // The last flash: the removed cubes shrink away until the tick that takes them.
    if (!FReduceMotion && FRemovalTimer && FGame.DeleteTicks == game::RemovalFlashTicks) {
        StopMotion();
        for (int i = 0; i < CellCount; ++i)
            FShrinking[i] = FGame.Board.Cells[i].DeleteMark && FGame.Board.Cells[i].Occupied;
        StartMotion(static_cast<int>(FRemovalTimer->Interval() * TickShare));
        changed = true;
    }
    if (changed) {
        FCubesDirty = true;
        update();
    }
}

void TScene::SetReduceMotion(bool on)
{
    if (FReduceMotion == on)
        return;
    FReduceMotion = on;
    StopMotion();
    for (int i = 0; i < CellCount; ++i) {
        const TCell &cell = FGame.Board.Cells[i];
        FLifted[i] = !on && cell.Occupied && cell.Selected;
    }
    FCubesDirty = true;
    update();
}

void TScene::SetMotionTimers(const game::TTimer *fall, const game::TTimer *removal)
{
    FFallTimer = fall;
    FRemovalTimer = removal;
}

void TScene::SetMotionPaused(bool on)
{
    if (on && FMotion.state() == QAbstractAnimation::Running)
        FMotion.pause();
    else if (!on && FMotion.state() == QAbstractAnimation::Paused)
        FMotion.resume();
}

void TScene::FollowMotion(const TBoard &before, const TBoard &after)
{
    // A new state: whatever glided towards the last one has arrived.
    StopMotion();
    if (FReduceMotion)
        return;
    const float pitch = CellPos(2) - CellPos(1);
    // One gravity step: in every column, each cube above the lowest gap
    // sinks by one cell.
    TBoard fallen = before;
    if (game::GravityStep(fallen) && SameCubes(fallen, after)) {
        if (!FFallTimer)
            return;
        for (int x = 1; x <= BoardSize; ++x)
            for (int z = 1; z <= BoardSize; ++z) {
                int gap = 1;
                while (gap <= BoardSize && before(x, gap, z).Occupied)
                    ++gap;
                for (int y = gap; y < BoardSize; ++y)
                    if (after(x, y, z).Occupied)
                        FRise[TBoard::Index(x, y, z)] = pitch;
            }
        StartMotion(static_cast<int>(FFallTimer->Interval() * TickShare));
        return;
    }
    // One cube left a cell and one of its colour came into another: a drop
    // (or an Undo taking it back), which comes down its column from above the box.
    int gone = -1, came = -1;
    for (int i = 0; i < CellCount; ++i) {
        const TCell &b = before.Cells[i], &a = after.Cells[i];
        if (b.Occupied && a.Occupied && b.Color != a.Color)
            return;
        if (b.Occupied == a.Occupied)
            continue;
        int &which = b.Occupied ? gone : came;
        if (which >= 0)
            return;
        which = i;
    }
    if (gone < 0 || came < 0 || before.Cells[gone].Color != after.Cells[came].Color)
        return;
    const int layer = came / BoardSize % BoardSize + 1;
    FRise[came] = CellPos(BoardSize) + pitch - CellPos(layer);
    StartMotion(FDropGlideMs);
}

void TScene::StartMotion(int durationMs)
{
    if (durationMs <= 0) {
        StopMotion();
        return;
    }
    FMotion.setDuration(durationMs);
    FMotion.start();
    FCubesDirty = true;
    update();
}

void TScene::StopMotion()
{
    FMotion.stop();
    FRise.fill(0.0f);
    FShrinking.fill(false);
    FCubesDirty = true;
    update();
}

QVector3D TScene::CubeCentreNow(int x, int y, int z) const
{
    const int i = TBoard::Index(x, y, z);
    const float rest = Moving() ? 1.0f - FMotion.currentValue().toFloat() : 0.0f;
    return {CellPos(x), CellPos(y) + FRise[i] * rest + (FLifted[i] ? PickLift : 0.0f), CellPos(z)};
}

float TScene::CubeSizeNow(int index) const
{
    if (!FShrinking[index] || !Moving())
        return 1.0f;
    return 1.0f - FMotion.currentValue().toFloat();
}

QVector3D TScene::DrawnCubeCentre(const TCellRef &cell) const
{
    return FDrawnCentre[TBoard::Index(cell.X, cell.Y, cell.Z)];
}

float TScene::DrawnCubeSize(const TCellRef &cell) const { return FDrawnSize[TBoard::Index(cell.X, cell.Y, cell.Z)]; }

void TScene::ResetView()
{
    FView.Reset();
    update();
}

void TScene::ZoomSteps(int steps)
{
    if (steps == 0)
        return;
    const double factor = steps > 0 ? TViewControl::ZoomIn : TViewControl::ZoomOut;
    for (int i = 0; i < std::abs(steps); ++i)
        FView.Zoom(factor);
    update();
}

void TScene::SetGrowFrom(QSize size)
{
    FGrowFrom = size;
    update();
}

double TScene::Growth() const
{
    if (FGrowFrom.isEmpty())
        return 1;
    // The box keeps its share of the view along the tighter of the two sides.
    return std::max(1.0, std::min(double(width()) / FGrowFrom.width(), double(height()) / FGrowFrom.height()));
}

void TScene::SetSymbols(bool on)
{
    if (FSymbols == on)
        return;
    FSymbols = on;
    update();
}

void TScene::SetTheme(const TTheme &theme)
{
    if (&theme == FTheme)
        return;
    // Each cube keeps what it shows, flash or its own colour, in the new look.
    for (int i = 0; i < CellCount; ++i) {
        const TCell &cell = FGame.Board.Cells[i];
        const bool flashing = cell.DeleteMark && FCubeColor[i] == FTheme->Flash;
        FCubeColor[i] = flashing ? theme.Flash : theme.CubeColor(cell.Color);
    }
    FTheme = &theme;
    FCubesDirty = true;
    update();
}

void TScene::SetCubeVisible(const TCellRef &cell, bool visible)
{
    bool &shown = FCubeVisible[TBoard::Index(cell.X, cell.Y, cell.Z)];
    if (shown == visible)
        return;
    shown = visible;
    FCubesDirty = true;
    update();
}

TColor TScene::ArrowColor() const
{
    return FTheme->ArrowColor(FArrowState);
}

void TScene::ShowArrow()
{
    // An index still 0 names no column; the arrow then stands off the board, as
    // CellPos gives it, and is hidden unless a cube was picked that early.
    const QVector3D pos(CellPos(FMoves.TargetX), CellPos(FMoves.ArrowLayer + 2), CellPos(FMoves.TargetCellZ()));
    const int tz = FMoves.TargetZ > 0 ? FMoves.TargetCellZ() : 0;
    if (pos == FArrowPos && FMoves.ArrowVisible == FArrowVisible && FMoves.Arrow == FArrowState &&
        FTargetX == FMoves.TargetX && FTargetCellZ == tz)
        return;
    FArrowPos = pos;
    FTargetX = FMoves.TargetX;
    FTargetCellZ = tz;
    FArrowVisible = FMoves.ArrowVisible;
    FArrowState = FMoves.Arrow;
    update();
}

bool TScene::MarkerShown() const
{
    return FTargetX >= 1 && FTargetX <= BoardSize && FTargetCellZ >= 1 && FTargetCellZ <= BoardSize;
}

QVector3D TScene::MarkerPosition() const
{
    // Just above the floor, or just above the top face of the column's highest
    // cube as shown now (the board may have changed since the last step).
    float y = -1.0f + MarkerLift;
    for (int layer = BoardSize; layer >= 1; --layer)
        if (FCubeVisible[TBoard::Index(FTargetX, layer, FTargetCellZ)]) {
            y = CellPos(layer) + CubeSize / 2 + MarkerLift;
            break;
        }
    return {CellPos(FTargetX), y, CellPos(FTargetCellZ)};
}

QMatrix4x4 TScene::ViewProjection() const { return ViewProjection(FView.Camera(), size(), Growth(), logicalDpiY()); }

QMatrix4x4 TScene::ViewProjection(const TVec3 &camera, QSize viewer, double growth, int dpiY)
{
    // Every pixel covers the same angle at any window size: the frustum is
    // W/(2M) x H/(2M) at a near plane of 50 mm focal length on a screen of D
    // pixels per inch. Above the default size the angle of view narrows by the
    // growth, so the box grows with the viewer.
    const float g = static_cast<float>(growth);
    const float w = std::max(viewer.width(), 1) / g, h = std::max(viewer.height(), 1) / g;
    const float m = static_cast<float>(std::max({viewer.width(), viewer.height(), 1}));
    const float dpi = dpiY > 0 ? dpiY : 96;
    const float nearPlane = 50.0f * 2.0f * dpi / (25.4f * m);
    QMatrix4x4 projection;
    projection.frustum(-w / (2 * m), w / (2 * m), -h / (2 * m), h / (2 * m), nearPlane, nearPlane + 100.0f);
    const TVec3 &c = camera;
    QMatrix4x4 view;
    view.lookAt(QVector3D(c.x, c.y, c.z), QVector3D(0, 0, 0), QVector3D(0, 1, 0));
    return projection * view;
}

QPointF TScene::Project(const QVector3D &world) const
{
    const QVector4D clip = ViewProjection() * QVector4D(world, 1.0f);
    const float nx = clip.x() / clip.w(), ny = clip.y() / clip.w();
    return {(nx + 1) / 2 * width(), (1 - ny) / 2 * height()};
}

QPointF TScene::ProjectCell(int x, int y, int z) const
{
    return Project(QVector3D(CellPos(x), CellPos(y), CellPos(z)));
}

void TScene::initializeGL()
{
    initializeOpenGLFunctions();
    const QByteArray renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    const QByteArray name = renderer.toLower();
    FMultisample =
        !name.contains("llvmpipe") && !name.contains("softpipe") && !name.contains("software") && !name.contains("swr");
    // A re-parented widget gets a new context: drop what belonged to the old one.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &TScene::Cleanup, Qt::UniqueConnection);
}

// On the preparing thread (see event()), or at the first frame without it,
// and again after a new context.
void TScene::CreateResources()
{
    FLit = LoadProgram(QStringLiteral("lit"));
    FLine = LoadProgram(QStringLiteral("line"));

    auto makeLitVao = [this](std::unique_ptr<QOpenGLVertexArrayObject> &vao, QOpenGLBuffer &mesh,
                             QOpenGLBuffer &inst, const std::vector<TLitVertex> &vertices) {
        vao = std::make_unique<QOpenGLVertexArrayObject>();
        vao->create();
        QOpenGLVertexArrayObject::Binder bind(vao.get());
        mesh.create();
        mesh.bind();
        mesh.allocate(vertices.data(), static_cast<int>(vertices.size() * sizeof(TLitVertex)));
        PointAttributes(sizeof(TLitVertex), {{0, 3, offsetof(TLitVertex, px)}, {1, 3, offsetof(TLitVertex, nx)}}, 0);
        inst.create();
        inst.setUsagePattern(QOpenGLBuffer::DynamicDraw);
        inst.bind();
        inst.allocate(static_cast<int>(CellCount * sizeof(TInstance)));
        PointAttributes(sizeof(TInstance),
                        {{2, 3, offsetof(TInstance, x)},
                         {3, 4, offsetof(TInstance, r)},
                         {4, 1, offsetof(TInstance, symbol)},
                         {5, 1, offsetof(TInstance, size)}},
                        1);
        return static_cast<int>(vertices.size());
    };
    FCubeVertices = makeLitVao(FCubeVao, FCubeMesh, FCubeInst, BuildCube());
    FArrowVertices = makeLitVao(FArrowVao, FArrowMesh, FArrowInst, BuildArrow());
    makeLitVao(FMarkerVao, FMarkerMesh, FMarkerInst, BuildCube());

    std::vector<TRibbonVertex> ribbons;
    for (int w = 0; w < WallCount; ++w) {
        const auto grid = BuildRibbons(BuildWallGrid(static_cast<TWall>(w)));
        FWallFirst[w] = static_cast<int>(ribbons.size());
        FWallCount[w] = static_cast<int>(grid.size());
        ribbons.insert(ribbons.end(), grid.begin(), grid.end());
    }
    FWallVao = std::make_unique<QOpenGLVertexArrayObject>();
    FWallVao->create();
    {
        QOpenGLVertexArrayObject::Binder bind(FWallVao.get());
        FWallLines.create();
        FWallLines.bind();
        FWallLines.allocate(ribbons.data(), static_cast<int>(ribbons.size() * sizeof(TRibbonVertex)));
        PointAttributes(sizeof(TRibbonVertex),
                        {{0, 3, offsetof(TRibbonVertex, fromX)},
                         {1, 3, offsetof(TRibbonVertex, toX)},
                         {2, 2, offsetof(TRibbonVertex, end)}},
                        0);
    }
}

void TScene::PointAttributes(GLsizei stride, std::initializer_list<TAttribute> attributes, GLuint divisor)
{
    for (const TAttribute &a : attributes) {
        glEnableVertexAttribArray(a.index);
        glVertexAttribPointer(a.index, a.size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void *>(a.offset));
        glVertexAttribDivisor(a.index, divisor);
    }
}

void TScene::BindSymbolAtlas()
{
    glActiveTexture(GL_TEXTURE0);
    if (FSymbolAtlas) {
        glBindTexture(GL_TEXTURE_2D_ARRAY, FSymbolAtlas);
        return;
    }
    // Made at the first frame with symbols: most players never turn them on.
    const std::vector<std::uint8_t> atlas = BuildSymbolAtlas();
    glGenTextures(1, &FSymbolAtlas);
    glBindTexture(GL_TEXTURE_2D_ARRAY, FSymbolAtlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_R8, SymbolAtlasSize, SymbolAtlasSize, SymbolCount, 0, GL_RED,
                 GL_UNSIGNED_BYTE, atlas.data());
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    FLit->setUniformValue("uSymbolAtlas", 0);
}

void TScene::Cleanup()
{
    FinishPreparing();
    if (!FLit)
        return;
    makeCurrent();
    if (FSymbolAtlas)
        glDeleteTextures(1, &FSymbolAtlas);
    FSymbolAtlas = 0;
    FFrameFbo.reset();
    FUpscaleVao.reset();
    FUpscale.reset();
    for (QOpenGLBuffer *b : {&FCubeMesh, &FCubeInst, &FArrowMesh, &FArrowInst, &FMarkerMesh, &FMarkerInst, &FWallLines})
        b->destroy();
    FCubeVao.reset();
    FArrowVao.reset();
    FMarkerVao.reset();
    FWallVao.reset();
    FLit.reset();
    FLine.reset();
    doneCurrent();
}

void TScene::UploadCubeInstances()
{
    std::array<TInstance, CellCount> data;
    int n = 0;
    for (int x = 1; x <= BoardSize; ++x)
        for (int y = 1; y <= BoardSize; ++y)
            for (int z = 1; z <= BoardSize; ++z) {
                const int i = TBoard::Index(x, y, z);
                if (!FCubeVisible[i])
                    continue;
                const QVector3D at = CubeCentreNow(x, y, z);
                FDrawnCentre[i] = at;
                FDrawnSize[i] = CubeSizeNow(i);
                data[n++] = Instance(at.x(), at.y(), at.z(), FCubeColor[i], 1.0f, FCubeSymbol[i], FDrawnSize[i]);
            }
    // Nearest first: the depth test then drops the hidden faces of a full
    // board before they are shaded (the symbols make shading dearer on a
    // software renderer). Opaque cubes that never touch give the same picture
    // in any order.
    const TVec3 &eye = FView.Camera();
    const auto distance = [&](const TInstance &a) {
        return (a.x - eye.x) * (a.x - eye.x) + (a.y - eye.y) * (a.y - eye.y) + (a.z - eye.z) * (a.z - eye.z);
    };
    std::sort(data.begin(), data.begin() + n,
              [&](const TInstance &a, const TInstance &b) { return distance(a) < distance(b); });
    FSortedFor = eye;
    FCubeInst.bind();
    FCubeInst.write(0, data.data(), static_cast<int>(n * sizeof(TInstance)));
    FCubeInstances = n;
    FCubesDirty = false;
}

void TScene::BeginOpaque()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
}

void TScene::BeginLines()
{
    // Flat ribbons, so no culling.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE); // the frame stays opaque
}

void TScene::EndLines()
{
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE); // the arrow after the walls shows its front faces only
}

void TScene::DrawWalls(const QMatrix4x4 &viewProj, const GLint viewport[4])
{
    BeginLines();
    // Lines keep writing depth, so the translucent arrow drawn after them stays
    // behind a wall that stands between it and the camera.
    FLine->bind();
    FLine->setUniformValue("uViewProj", viewProj);
    FLine->setUniformValue("uViewport", QVector2D(viewport[2], viewport[3]));
    // As wide on the screen at whatever size the frame is drawn.
    FLine->setUniformValue("uWidth",
                           static_cast<float>(LineWidth * devicePixelRatioF() * viewport[2] / DeviceSize().width()));
    {
        QOpenGLVertexArrayObject::Binder bind(FWallVao.get());
        for (int w = 0; w < WallCount; ++w) {
            if (!FView.WallShown(static_cast<TWall>(w)))
                continue;
            const auto &c = FTheme->WallColor(static_cast<TWall>(w));
            FLine->setUniformValue("uColor", QVector3D(c[0], c[1], c[2]));
            glDrawArrays(GL_TRIANGLES, FWallFirst[w], FWallCount[w]);
        }
    }
    EndLines();
}

void TScene::ClearToBackground()
{
    const auto background = Rgb(FTheme->Background);
    glClearColor(background[0], background[1], background[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void TScene::DrawScene()
{
    ClearToBackground();
    BeginOpaque();

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const QMatrix4x4 viewProj = ViewProjection();

    FLit->bind();
    FLit->setUniformValue("uViewProj", viewProj);
    const TVec3 &light = FView.Light();
    FLit->setUniformValue("uLight", QVector3D(light.x, light.y, light.z));
    FLit->setUniformValue("uScale", QVector3D(1, 1, 1));
    FLit->setUniformValue("uEdges", true);
    FLit->setUniformValue("uSymbols", FSymbols);
    if (FSymbols)
        BindSymbolAtlas();
    FLit->setUniformValue("uHalfSize", CubeSize / 2);
    if (FCubesDirty || Moving() || !(FSortedFor == FView.Camera()))
        UploadCubeInstances();
    if (FCubeInstances > 0) {
        QOpenGLVertexArrayObject::Binder bind(FCubeVao.get());
        glDrawArraysInstanced(GL_TRIANGLES, 0, FCubeVertices, FCubeInstances);
    }

    // After the cubes, blended, so that the lines' smoothed edges mix with
    // whatever lies behind them.
    DrawWalls(viewProj, viewport);

    // The mark is a guide only: never picked, so a click on it is a click on
    // what lies behind it.
    if (MarkerShown())
        DrawSeeThrough(*FMarkerVao, FMarkerInst, FCubeVertices, MarkerPosition(), MarkerScale, FTheme->Marker,
                       FTheme->MarkerAlpha, FTheme->HiddenAlpha);
    if (FArrowVisible)
        DrawSeeThrough(*FArrowVao, FArrowInst, FArrowVertices, FArrowPos, QVector3D(1, 1, 1), ArrowColor(),
                       FTheme->ArrowAlpha, FTheme->HiddenAlpha);
}

void TScene::DrawSeeThrough(QOpenGLVertexArrayObject &vao, QOpenGLBuffer &inst, int vertices, const QVector3D &pos,
                            const QVector3D &scale, TColor color, float alpha, float hiddenAlpha)
{
    // Translucent, after everything opaque, leaving the depth buffer to what
    // it shows through.
    FLit->bind(); // the walls' program may be bound now
    FLit->setUniformValue("uScale", scale);
    FLit->setUniformValue("uEdges", false);
    QOpenGLVertexArrayObject::Binder bind(&vao);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE); // the frame stays opaque
    glDepthMask(GL_FALSE);
    for (const bool hidden : {false, true}) {
        const TInstance one = Instance(pos.x(), pos.y(), pos.z(), color, hidden ? hiddenAlpha : alpha);
        inst.bind();
        inst.write(0, &one, sizeof one);
        glDepthFunc(hidden ? GL_GREATER : GL_LEQUAL);
        glDrawArraysInstanced(GL_TRIANGLES, 0, vertices, 1);
    }
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

QSize TScene::DeviceSize() const
{
    const qreal dpr = devicePixelRatioF();
    return {std::max(1, qRound(width() * dpr)), std::max(1, qRound(height() * dpr))};
}

QSize TScene::CappedSize(QSize size)
{
    // A whole divisor, so that every drawn pixel covers the same square of
    // the viewer and lines keep one width.
    const double pixels = double(size.width()) * size.height();
    const int divisor = static_cast<int>(std::ceil(std::sqrt(pixels / SoftwarePixelBudget)));
    if (divisor <= 1)
        return size;
    return {(size.width() + divisor - 1) / divisor, (size.height() + divisor - 1) / divisor};
}

QSize TScene::DrawnSize() const
{
    // A multisampled buffer resolves only at its own size, and a hardware
    // renderer needs no cap.
    const QSize full = DeviceSize();
    return FMultisample ? full : CappedSize(full);
}

void TScene::StartPreparing()
{
    QOpenGLContext *ctx = context();
    if (FLit || FPreparing || !ctx)
        return;
    FPrepSurface = std::make_unique<QOffscreenSurface>(ctx->screen());
    FPrepSurface->setFormat(ctx->format());
    FPrepSurface->create();
    if (!FPrepSurface->isValid()) {
        FPrepSurface.reset();
        return;
    }
    doneCurrent();
    // The thread owns the context until it hands it back; nothing on this
    // thread uses it before FinishPreparing().
    TWarmUp passes;
    passes.viewProj = ViewProjection();
    passes.size = DeviceSize();
    passes.cubes = std::find(FCubeVisible.begin(), FCubeVisible.end(), true) != FCubeVisible.end();
    passes.symbols = passes.cubes && FSymbols;
    passes.seeThrough = MarkerShown() || FArrowVisible;
    FPreparing.reset(QThread::create([this, ctx, passes, home = thread()] {
        if (ctx->makeCurrent(FPrepSurface.get())) {
            CreateResources();
            WarmUp(passes);
            glFinish();
            ctx->doneCurrent();
            for (QObject *made : std::initializer_list<QObject *>{FLit.get(), FLine.get(), FCubeVao.get(),
                                                                  FArrowVao.get(), FMarkerVao.get(), FWallVao.get()})
                made->moveToThread(home);
        }
        ctx->moveToThread(home);
    }));
    ctx->moveToThread(FPreparing.get());
    FPreparing->start();
}

void TScene::FinishPreparing()
{
    if (!FPreparing)
        return;
    FPreparing->wait();
    FPreparing.reset();
    FPrepSurface.reset();
    FCubesDirty = true; // the stand-in instance is in the cubes' buffer
}

void TScene::WarmUp(const TWarmUp &passes)
{
    // The passes the first frame will draw, once each, into the widget's own
    // buffer with that frame's states: the driver makes the code for a pass
    // when its first triangles reach the screen, so they must. One cube in
    // the middle of the box stands in for the scene, whose state belongs to
    // the window's thread. A pass more than the frame needs would only keep
    // the frame waiting for this thread.
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    glViewport(0, 0, passes.size.width(), passes.size.height());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    BeginOpaque();
    if (passes.cubes || passes.seeThrough) {
        FLit->bind();
        FLit->setUniformValue("uViewProj", passes.viewProj);
        FLit->setUniformValue("uScale", QVector3D(1, 1, 1));
        FLit->setUniformValue("uHalfSize", CubeSize / 2);
        FLit->setUniformValue("uSymbols", passes.symbols);
    }
    if (passes.cubes) {
        if (passes.symbols)
            BindSymbolAtlas();
        const TInstance one = Instance(0, 0, 0, TColor{}, 1.0f);
        FCubeInst.bind();
        FCubeInst.write(0, &one, sizeof one);
        QOpenGLVertexArrayObject::Binder bind(FCubeVao.get());
        glDrawArraysInstanced(GL_TRIANGLES, 0, FCubeVertices, 1);
    }
    BeginLines();
    FLine->bind();
    FLine->setUniformValue("uViewProj", passes.viewProj);
    FLine->setUniformValue("uViewport", QVector2D(passes.size.width(), passes.size.height()));
    FLine->setUniformValue("uWidth", static_cast<float>(LineWidth));
    {
        QOpenGLVertexArrayObject::Binder bind(FWallVao.get());
        glDrawArrays(GL_TRIANGLES, 0, FWallFirst[WallCount - 1] + FWallCount[WallCount - 1]);
    }
    EndLines();
    if (passes.seeThrough)
        DrawSeeThrough(*FMarkerVao, FMarkerInst, FCubeVertices, QVector3D(), QVector3D(1, 1, 1), TColor{}, 0.5f,
                       0.25f);
}

bool TScene::event(QEvent *event)
{
    switch (event->type()) { // the base class makes the context current for these
    case QEvent::Paint:
    case QEvent::Resize:
    case QEvent::WindowChangeInternal:
    case QEvent::ScreenChangeInternal:
        FinishPreparing();
        break;
    default:
        break;
    }
    // The base class sets up and paints when it is shown or resized, which
    // happens once before the window is mapped. Compiling the programs and
    // drawing the box there would only delay the window; that frame is not
    // shown and is drawn again at the window's final size once it is exposed.
    // The programs are made meanwhile on another thread, which the events
    // that use the context wait for.
    const QWindow *shownIn = window()->windowHandle();
    if ((event->type() == QEvent::Show || event->type() == QEvent::Resize) && shownIn && !shownIn->isExposed()) {
        FBeforeMap = true;
        const bool done = QOpenGLWidget::event(event);
        FBeforeMap = false;
        StartPreparing();
        return done;
    }
    return QOpenGLWidget::event(event);
}

void TScene::paintGL()
{
    if (FBeforeMap) {
        ClearToBackground();
        update(); // the real frame, once exposed
        return;
    }
    if (!FLit) {
        CreateResources();
        FCubesDirty = true;
    }
    FollowHintMark(); // the mark moves with the camera and the window's size
    ++FFramesDrawn;
    const QSize full = DeviceSize();
    FRenderSize = DrawnSize();
    if (!FMultisample && FRenderSize == full) {
        DrawScene();
        return;
    }
    if (!FFrameFbo || FFrameFbo->size() != FRenderSize) {
        QOpenGLFramebufferObjectFormat format;
        format.setSamples(FMultisample ? 4 : 0);
        format.setAttachment(QOpenGLFramebufferObject::Depth);
        FFrameFbo = std::make_unique<QOpenGLFramebufferObject>(FRenderSize, format);
    }
    FFrameFbo->bind();
    glViewport(0, 0, FRenderSize.width(), FRenderSize.height());
    DrawScene();
    if (!FMultisample) {
        ScaleUp(full);
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FFrameFbo->handle());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
    glBlitFramebuffer(0, 0, full.width(), full.height(), 0, 0, full.width(), full.height(), GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
}

void TScene::ScaleUp(QSize to)
{
    // One triangle over the whole viewer: a software renderer's scaled
    // glBlitFramebuffer costs several times the frame it copies. Nearest
    // texel: with a whole divisor each drawn pixel becomes an even square,
    // and it costs least.
    if (!FUpscale) {
        FUpscale = LoadProgram(QStringLiteral("upscale"));
        FUpscaleVao = std::make_unique<QOpenGLVertexArrayObject>();
        FUpscaleVao->create();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    glViewport(0, 0, to.width(), to.height());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    FUpscale->bind();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, FFrameFbo->texture());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    FUpscale->setUniformValue("uFrame", 0);
    QOpenGLVertexArrayObject::Binder bind(FUpscaleVao.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

TScene::TPickResult TScene::Pick(QPoint pos) const
{
    TPickScene shown;
    const QMatrix4x4 viewProj = ViewProjection();
    std::copy(viewProj.constData(), viewProj.constData() + 16, shown.viewProj.begin());
    // A capped frame shows its own pixels scaled up: pick among those, so
    // that a click takes what is shown under the pointer, not what a frame
    // at full size would show there.
    const QSize device = DeviceSize(), drawn = DrawnSize();
    shown.width = drawn.width();
    shown.height = drawn.height();
    const qreal dpr = devicePixelRatioF();
    shown.lineWidth = static_cast<float>(LineWidth * dpr * drawn.width() / device.width());
    shown.cubes = FCubeVisible;
    for (int w = 0; w < WallCount; ++w)
        shown.walls[w] = FView.WallShown(static_cast<TWall>(w));
    shown.arrow = FArrowVisible;
    shown.arrowAt = {FArrowPos.x(), FArrowPos.y(), FArrowPos.z()};
    // The texels the scale-up shows at the centres of the device pixels
    // within one pixel of the pointer; its rows count from the bottom.
    const int x = qRound(pos.x() * dpr), y = qRound(pos.y() * dpr);
    const auto column = [&](int px) {
        return static_cast<int>(std::floor((px + 0.5) * drawn.width() / device.width()));
    };
    const auto row = [&](int py) {
        return drawn.height() - 1 -
               static_cast<int>(std::floor((device.height() - py - 0.5) * drawn.height() / device.height()));
    };
    return view::Pick(shown, column(x - 1), row(y - 1), column(x + 1), row(y + 1));
}

void TScene::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (FClickAt && (p - *FClickAt).manhattanLength() >= QApplication::startDragDistance())
        FClickAt.reset();
    switch (FView.MouseMove(InputSet(event->buttons(), event->modifiers(), false), p.x(), p.y())) {
    case TViewControl::TAction::Turned:
    case TViewControl::TAction::Zoomed:
        update();
        break;
    case TViewControl::TAction::Steer:
        emit hovered(p.x(), p.y());
        break;
    case TViewControl::TAction::None:
        break;
    }
}

void TScene::wheelEvent(QWheelEvent *event)
{
    // One notch (120 eighths of a degree) is one step of the right-drag; finer
    // wheels add up to whole notches.
    FWheelAngle += event->angleDelta().y();
    const int steps = FWheelAngle / 120;
    FWheelAngle -= steps * 120;
    ZoomSteps(steps);
    event->accept();
}

void TScene::mousePressEvent(QMouseEvent *event)
{
    // The second press of a double click arrives here too, flagged, and does nothing.
    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
    const TInputSet set = InputSet(event->buttons(), event->modifiers(), doubleClick);
    FClickAt.reset();
    if (set == Input::Left)
        FClickAt = event->position().toPoint();
    if (set != (Input::Ctrl | Input::Left))
        return;
    emit ctrlClicked(PickedCell(event->position().toPoint()));
}

void TScene::mouseReleaseEvent(QMouseEvent *event)
{
    if (!FClickAt || event->button() != Qt::LeftButton)
        return;
    const QPoint at = *FClickAt;
    FClickAt.reset();
    emit clicked(PickedCell(at));
}

std::optional<TCellRef> TScene::PickedCell(QPoint pos) const
{
    // With a cube picked up, a press drops it into the target column whatever
    // lies under the pointer: nothing to look for.
    if (std::any_of(FGame.Board.Cells.begin(), FGame.Board.Cells.end(), [](const TCell &c) { return c.Selected; }))
        return std::nullopt;
    const TPickResult hit = Pick(pos);
    return hit.Kind == TPickResult::Cube ? std::optional<TCellRef>(hit.Cell) : std::nullopt;
}

} // namespace view
