// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's cost per pointer move and per frame, on the real widget.
// Needs an X server: run under xvfb-run. Each iteration ends with glFinish so
// that the GPU's (or llvmpipe's) work is inside the measured time.
// Each frame is requested with update() and awaited by frameSwapped.
#include "app/unBoardController.h"
#include "app/unMain.h"
#include "app/unSplash.h"
#include "storage/udEdName.h"
#include "storage/unTopScores.h"
#include "view/unScene.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

using namespace game;
using namespace view;

namespace {

// Paints through the widget's real path (render, compose, swap), then waits
// for the GL work to end.
void FinishFrameOf(TScene &scene)
{
    bool swapped = false;
    const auto c = QObject::connect(&scene, &QOpenGLWidget::frameSwapped, [&] { swapped = true; });
    scene.update();
    while (!swapped)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(c);
    scene.makeCurrent();
    QOpenGLContext::currentContext()->functions()->glFinish();
    scene.doneCurrent();
}

void FillBoard(TGame &game, int cubes)
{
    for (int i = 0; i < cubes; ++i) {
        game.Board.Cells[i].Occupied = true;
        game.Board.Cells[i].Color = Palette[i % Palette.size()];
    }
}

struct TRig {
    app::TBoardController board;
    TGame &game = board.Game();
    TMoves &moves = board.Moves();
    TScene scene{game, moves};

    explicit TRig(int cubes, QSize size = {640, 480})
    {
        board.Attach(scene);
        FillBoard(game, cubes);
        scene.resize(size);
        scene.show();
        while (!scene.isValid())
            QCoreApplication::processEvents();
        scene.ShowBoard();
    }

    void FinishFrame() { FinishFrameOf(scene); }
};

// A pointer move with no button that steps the target every time: steering,
// ShowBoard, and the repaint it asks for, on a half-full board.
void BM_PointerMove(benchmark::State &state)
{
    TRig rig(CellCount / 2);
    int i = 0;
    for (auto _ : state) {
        const QPointF p(100 + 25 * (i++ % 8), 300);
        QMouseEvent move(QEvent::MouseMove, p, rig.scene.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&rig.scene, &move);
        rig.FinishFrame();
    }
}
BENCHMARK(BM_PointerMove)->Unit(benchmark::kMillisecond);

// One frame of the empty box (0) and of a full board (216), with the
// colour-blind symbols off (0) and on (1), at the default size and at
// 3000 x 2000 (far beyond a software renderer's pixel budget), from the start
// view and zoomed in by 40 steps (the camera at its nearest: the cubes fill
// the view).
void BM_Frame(benchmark::State &state)
{
    const auto arg = [&](int i) { return static_cast<int>(state.range(i)); };
    TRig rig(arg(0), QSize(arg(2), arg(3)));
    rig.scene.SetSymbols(arg(1) != 0);
    rig.scene.ZoomSteps(arg(4));
    for (auto _ : state)
        rig.FinishFrame();
}
// Process CPU time counts the software renderer's worker threads too, and
// holds steadier than wall time on a shared machine.
BENCHMARK(BM_Frame)
    ->MeasureProcessCPUTime()
    ->ArgNames({"cubes", "symbols", "w", "h", "zoom"})
    ->Args({0, 0, 640, 480, 0})
    ->Args({CellCount, 0, 640, 480, 0})
    ->Args({0, 1, 640, 480, 0})
    ->Args({CellCount, 1, 640, 480, 0})
    ->Args({0, 0, 3000, 2000, 0})
    ->Args({CellCount, 1, 3000, 2000, 0})
    ->Args({CellCount, 1, 3000, 2000, 40})
    ->Unit(benchmark::kMillisecond);

// The full board's frame against the empty box's, drawn in turns within each
// iteration so that both see the same machine load: on a shared machine the
// figures of two separate runs drift further apart than the boards differ.
// Counters: each board's wall and process CPU time per frame, and their
// ratios.
void FullAgainstEmpty(benchmark::State &state, const std::function<void()> &emptyFrame,
                      const std::function<void()> &fullFrame)
{
    using Clock = std::chrono::steady_clock;
    std::array<Clock::duration, 2> wall{};
    std::array<std::clock_t, 2> cpu{};
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            const auto w = Clock::now();
            const std::clock_t c = std::clock();
            (i == 0 ? emptyFrame : fullFrame)();
            cpu[i] += std::clock() - c;
            wall[i] += Clock::now() - w;
        }
    }
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    const auto cpuMs = [](std::clock_t c) { return 1000.0 * static_cast<double>(c) / CLOCKS_PER_SEC; };
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["empty_ms"] = benchmark::Counter(ms(wall[0]), avg);
    state.counters["full_ms"] = benchmark::Counter(ms(wall[1]), avg);
    state.counters["empty_cpu_ms"] = benchmark::Counter(cpuMs(cpu[0]), avg);
    state.counters["full_cpu_ms"] = benchmark::Counter(cpuMs(cpu[1]), avg);
    state.counters["ratio"] = ms(wall[1]) / ms(wall[0]);
    state.counters["cpu_ratio"] = cpuMs(cpu[1]) / cpuMs(cpu[0]);
}

// The bare viewer at 640 x 480.
void BM_FullAgainstEmpty(benchmark::State &state)
{
    TRig empty(0), full(CellCount);
    FullAgainstEmpty(state, [&] { empty.FinishFrame(); }, [&] { full.FinishFrame(); });
}
BENCHMARK(BM_FullAgainstEmpty)->UseRealTime()->Unit(benchmark::kMillisecond);

// The game's window at its default size, as main() makes it, in a program
// folder of its own with the sounds and glides off: a frame is the viewer
// drawn, then the whole window composed and swapped, as a player gets it. One
// window, as the program has (its translator is one of a kind); the board
// changes between the two frames, as in play.
struct TWindowRig {
    QTemporaryDir dir;
    std::unique_ptr<TfmMain> main;
    TfmSplash splash;
    TfmTopScores scores;
    TfmEdName name;
    TScene *scene = nullptr;

    TWindowRig()
    {
        // The shipped language files and help pages, which the game only reads.
        for (const char *folder : {"Language", "help"})
            QFile::link(QStringLiteral(TRQ_SOURCE_DIR "/") + QLatin1String(folder), dir.filePath(QLatin1String(folder)));
        QFile settings(dir.filePath(QStringLiteral("settings.ini")));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("[Options]\nMuted=1\nReduceMotion=1\n");
        settings.close();
        main = std::make_unique<TfmMain>(dir.path());
        main->SetForms(&splash, &scores, &name);
        main->show();
        scene = main->findChild<TScene *>(QStringLiteral("Scene"));
        while (!scene->isValid() || main->StartUpPending())
            QCoreApplication::processEvents();
    }
    ~TWindowRig() { main->close(); }

    void Frame(int cubes)
    {
        TGame &game = main->GameForTesting();
        game.Board = TBoard{};
        FillBoard(game, cubes);
        scene->ShowBoard();
        FinishFrameOf(*scene);
    }
};

void BM_WindowFullAgainstEmpty(benchmark::State &state)
{
    TWindowRig rig;
    FullAgainstEmpty(state, [&] { rig.Frame(0); }, [&] { rig.Frame(CellCount); });
}
BENCHMARK(BM_WindowFullAgainstEmpty)->UseRealTime()->Unit(benchmark::kMillisecond);

// One lookup of what lies under the pointer, as a click does, on the empty
// box and on a full board, at the projected centres of the top layer's cubes.
void BM_Pick(benchmark::State &state)
{
    TRig rig(static_cast<int>(state.range(0)));
    rig.FinishFrame();
    std::vector<QPoint> points;
    for (int x = 1; x <= BoardSize; ++x)
        for (int z = 1; z <= BoardSize; ++z)
            points.push_back(rig.scene.ProjectCell(x, BoardSize, z).toPoint());
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rig.scene.Pick(points[i++ % points.size()]));
}
BENCHMARK(BM_Pick)->Arg(0)->Arg(CellCount)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QSurfaceFormat::setDefaultFormat(TScene::DefaultFormat());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
