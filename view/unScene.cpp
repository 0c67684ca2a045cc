// SPDX-License-Identifier: GPL-3.0-or-later
#include "view/unScene.h"
#include "view/unSymbols.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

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

// Pick ids, one byte in the pick buffer's red channel; 0 is empty space.
constexpr int FirstCubeId = 1;
constexpr int FirstWallId = FirstCubeId + CellCount;
constexpr int ArrowId = FirstWallId + WallCount;
static_assert(ArrowId < 256);

struct TInstance {
    float x, y, z;
    float r, g, b, a;
    float id;
    float symbol;
};

std::array<float, 3> Rgb(TColor c)
{
    return {(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f};
}

TInstance Instance(float x, float y, float z, TColor color, float alpha, int id, int symbol = -1)
{
    const auto rgb = Rgb(color);
    return {x, y, z, rgb[0], rgb[1], rgb[2], alpha, static_cast<float>(id), static_cast<float>(symbol)};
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
}

TScene::~TScene()
{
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
    const bool flashOn = FGame.RemovalFlashOn();
    for (int i = 0; i < CellCount; ++i) {
        const TCell &cell = FGame.Board.Cells[i];
        const TColor color = flashOn && cell.DeleteMark ? FTheme->Flash : FTheme->CubeColor(cell.Color);
        const int symbol = SymbolOf(cell.Color);
        changed |= FCubeVisible[i] != cell.Occupied || FCubeColor[i] != color || FCubeSymbol[i] != symbol;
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
    if (changed) {
        FCubesDirty = true;
        update();
    }
}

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

QMatrix4x4 TScene::ViewProjection() const
{
    // Every pixel covers the same angle at any window size: the frustum is
    // W/(2M) x H/(2M) at a near plane of 50 mm focal length on a screen of D
    // pixels per inch. Above the default size the angle of view narrows by the
    // growth, so the box grows with the viewer.
    const float g = static_cast<float>(Growth());
    const float w = std::max(width(), 1) / g, h = std::max(height(), 1) / g;
    const float m = static_cast<float>(std::max({width(), height(), 1}));
    const float dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    const float nearPlane = 50.0f * 2.0f * dpi / (25.4f * m);
    QMatrix4x4 projection;
    projection.frustum(-w / (2 * m), w / (2 * m), -h / (2 * m), h / (2 * m), nearPlane, nearPlane + 100.0f);
    const TVec3 &c = FView.Camera();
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
    FMultisample = !renderer.contains("llvmpipe") && !renderer.contains("softpipe") &&
                   !renderer.contains("Software") && !renderer.contains("SWR");
    // A re-parented widget gets a new context: drop what belonged to the old one.
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &TScene::Cleanup, Qt::UniqueConnection);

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
                         {4, 1, offsetof(TInstance, id)},
                         {5, 1, offsetof(TInstance, symbol)}},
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
    FCubesDirty = true;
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
    if (!FLit)
        return;
    makeCurrent();
    if (FSymbolAtlas)
        glDeleteTextures(1, &FSymbolAtlas);
    FSymbolAtlas = 0;
    FPickFbo.reset();
    FMsaaFbo.reset();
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
                if (FCubeVisible[i])
                    data[n++] = Instance(CellPos(x), CellPos(y), CellPos(z), FCubeColor[i], 1.0f, FirstCubeId + i,
                                         FCubeSymbol[i]);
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

void TScene::DrawWalls(const QMatrix4x4 &viewProj, const GLint viewport[4], bool pick)
{
    // Flat ribbons, so no culling.
    glDisable(GL_CULL_FACE);
    if (!pick) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE); // the frame stays opaque
    }
    // Lines keep writing depth, so the translucent arrow drawn after them stays
    // behind a wall that stands between it and the camera.
    FLine->bind();
    FLine->setUniformValue("uViewProj", viewProj);
    FLine->setUniformValue("uViewport", QVector2D(viewport[2], viewport[3]));
    FLine->setUniformValue("uWidth", static_cast<float>(LineWidth * devicePixelRatioF()));
    FLine->setUniformValue("uPick", pick);
    {
        QOpenGLVertexArrayObject::Binder bind(FWallVao.get());
        for (int w = 0; w < WallCount; ++w) {
            if (!FView.WallShown(static_cast<TWall>(w)))
                continue;
            const auto &c = FTheme->WallColor(static_cast<TWall>(w));
            FLine->setUniformValue("uColor", QVector3D(c[0], c[1], c[2]));
            FLine->setUniformValue("uId", static_cast<float>(FirstWallId + w));
            glDrawArrays(GL_TRIANGLES, FWallFirst[w], FWallCount[w]);
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE); // the arrow after the walls shows its front faces only
}

void TScene::DrawScene(bool pick)
{
    const auto background = Rgb(FTheme->Background);
    if (pick)
        glClearColor(0, 0, 0, 1);
    else
        glClearColor(background[0], background[1], background[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    if (!FLit)
        return;

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const QMatrix4x4 viewProj = ViewProjection();

    // In the pick pass the walls go first and write depth, so that a wall line
    // in front of a cube hides it; on screen they go after the cubes, blended,
    // so that their smoothed edges mix with whatever lies behind them.
    if (pick)
        DrawWalls(viewProj, viewport, true);

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    FLit->bind();
    FLit->setUniformValue("uViewProj", viewProj);
    const TVec3 &light = FView.Light();
    FLit->setUniformValue("uLight", QVector3D(light.x, light.y, light.z));
    FLit->setUniformValue("uPick", pick);
    FLit->setUniformValue("uScale", QVector3D(1, 1, 1));
    FLit->setUniformValue("uEdges", true);
    FLit->setUniformValue("uSymbols", FSymbols);
    if (FSymbols && !pick)
        BindSymbolAtlas();
    FLit->setUniformValue("uHalfSize", CubeSize / 2);
    if (FCubesDirty || !(FSortedFor == FView.Camera()))
        UploadCubeInstances();
    if (FCubeInstances > 0) {
        QOpenGLVertexArrayObject::Binder bind(FCubeVao.get());
        glDrawArraysInstanced(GL_TRIANGLES, 0, FCubeVertices, FCubeInstances);
    }

    if (!pick)
        DrawWalls(viewProj, viewport, false);

    // The mark is a guide only: never picked, so a click on it is a click on
    // what lies behind it.
    if (MarkerShown() && !pick)
        DrawSeeThrough(*FMarkerVao, FMarkerInst, FCubeVertices, MarkerPosition(), MarkerScale, FTheme->Marker,
                       FTheme->MarkerAlpha, 0, pick);
    if (FArrowVisible)
        DrawSeeThrough(*FArrowVao, FArrowInst, FArrowVertices, FArrowPos, QVector3D(1, 1, 1), ArrowColor(),
                       FTheme->ArrowAlpha, ArrowId, pick);
}

void TScene::DrawSeeThrough(QOpenGLVertexArrayObject &vao, QOpenGLBuffer &inst, int vertices, const QVector3D &pos,
                            const QVector3D &scale, TColor color, float alpha, int id, bool pick)
{
    // Translucent, after everything opaque, leaving the depth buffer to what
    // it shows through.
    FLit->bind(); // the walls' program may be bound now
    FLit->setUniformValue("uScale", scale);
    FLit->setUniformValue("uEdges", false);
    QOpenGLVertexArrayObject::Binder bind(&vao);
    if (pick) {
        const TInstance one = Instance(pos.x(), pos.y(), pos.z(), color, alpha, id);
        inst.bind();
        inst.write(0, &one, sizeof one);
        glDrawArraysInstanced(GL_TRIANGLES, 0, vertices, 1);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE); // the frame stays opaque
    glDepthMask(GL_FALSE);
    for (const bool hidden : {false, true}) {
        const TInstance one = Instance(pos.x(), pos.y(), pos.z(), color, hidden ? FTheme->HiddenAlpha : alpha, id);
        inst.bind();
        inst.write(0, &one, sizeof one);
        glDepthFunc(hidden ? GL_GREATER : GL_LEQUAL);
        glDrawArraysInstanced(GL_TRIANGLES, 0, vertices, 1);
    }
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void TScene::paintGL()
{
    FollowHintMark(); // the mark moves with the camera and the window's size
    if (!FMultisample) {
        DrawScene(false);
        return;
    }
    const qreal dpr = devicePixelRatioF();
    const QSize size(std::max(1, qRound(width() * dpr)), std::max(1, qRound(height() * dpr)));
    if (!FMsaaFbo || FMsaaFbo->size() != size) {
        QOpenGLFramebufferObjectFormat format;
        format.setSamples(4);
        format.setAttachment(QOpenGLFramebufferObject::Depth);
        FMsaaFbo = std::make_unique<QOpenGLFramebufferObject>(size, format);
    }
    FMsaaFbo->bind();
    glViewport(0, 0, size.width(), size.height());
    DrawScene(false);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FMsaaFbo->handle());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
    glBlitFramebuffer(0, 0, size.width(), size.height(), 0, 0, size.width(), size.height(), GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
}

TScene::TPickResult TScene::Pick(QPoint pos)
{
    TPickResult result;
    if (!isValid() || !FLit)
        return result;
    makeCurrent();
    const qreal dpr = devicePixelRatioF();
    const QSize size(std::max(1, qRound(width() * dpr)), std::max(1, qRound(height() * dpr)));
    if (!FPickFbo || FPickFbo->size() != size)
        FPickFbo = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::Depth);
    FPickFbo->bind();
    glViewport(0, 0, size.width(), size.height());
    DrawScene(true);

    // The 3 x 3 pixels around the pointer, clipped to the buffer; GL rows run upwards.
    const int cx = qRound(pos.x() * dpr), cy = size.height() - 1 - qRound(pos.y() * dpr);
    const int x0 = std::max(cx - 1, 0), y0 = std::max(cy - 1, 0);
    const int x1 = std::min(cx + 1, size.width() - 1), y1 = std::min(cy + 1, size.height() - 1);
    int best = 0;
    if (x0 <= x1 && y0 <= y1) {
        const int w = x1 - x0 + 1, h = y1 - y0 + 1;
        std::array<GLubyte, 9 * 4> ids{};
        std::array<GLfloat, 9> depths{};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x0, y0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, ids.data());
        glReadPixels(x0, y0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
        float nearest = std::numeric_limits<float>::infinity();
        for (int i = 0; i < w * h; ++i)
            if (ids[i * 4] != 0 && depths[i] < nearest) {
                nearest = depths[i];
                best = ids[i * 4];
            }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
    doneCurrent();

    if (best >= FirstCubeId && best < FirstWallId) {
        const int i = best - FirstCubeId;
        result.Kind = TPickResult::Cube;
        result.Cell = {i / (BoardSize * BoardSize) + 1, i / BoardSize % BoardSize + 1, i % BoardSize + 1};
    } else if (best >= FirstWallId && best < ArrowId) {
        result.Kind = TPickResult::Wall;
        result.WallHit = static_cast<TWall>(best - FirstWallId);
    } else if (best == ArrowId) {
        result.Kind = TPickResult::Arrow;
    }
    return result;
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

std::optional<TCellRef> TScene::PickedCell(QPoint pos)
{
    const TPickResult hit = Pick(pos);
    return hit.Kind == TPickResult::Cube ? std::optional<TCellRef>(hit.Cell) : std::nullopt;
}

} // namespace view
