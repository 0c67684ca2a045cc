// SPDX-License-Identifier: GPL-3.0-or-later
// The sound effects for real. tests/app/sound_server.sh runs this program
// twice: with a PulseAudio server of its own whose null sink the tests record
// through its monitor (SoundWithServer), and with no server at all, where the
// game must stay silent, quiet and responsive (everything else). The effect
// files are checked against the tool that makes them.
#include "app/unApplication.h"
#include "app/unMain.h"
#include "app/unSound.h"
#include "game/unAlgo.h"
#include "i18n/kvTranslator.h"
#include "storage/unSettings.h"
#include "tests/support/modal.h"
#include "tests/support/qt_test_main.h"
#include "tests/support/temp_dir.h"
#include "view/unScene.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLoggingCategory>
#include <QOpenGLWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

using app::TSound;
using app::TSoundEffect;
using trqtest::WaitMs;

namespace {

const QString Module = QStringLiteral(TRQ_SOUND_MODULE);
constexpr int Rate = 22050;
constexpr int FullScale = 32767;

// Every Qt message of the run goes to standard output, where a failing test
// shows it, and into this list, which must be empty after each test: the
// error output has to stay empty (sound_server.sh checks it). Installed before
// anything else, so TSound's filter passes on to it what it lets through.
std::mutex MessagesMutex;
QStringList Messages;

void RecordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    const std::lock_guard lock(MessagesMutex);
    Messages << message;
    std::printf("Qt message: %s\n", qPrintable(message));
}

[[maybe_unused]] const bool Recording = (qInstallMessageHandler(RecordMessage), true);

QStringList TakeMessages()
{
    const std::lock_guard lock(MessagesMutex);
    return std::exchange(Messages, {});
}

// Every effect once, each removal wave once, and waves past both ends; with
// the file each one plays.
struct Case {
    TSoundEffect effect;
    int wave;
    const char *file;
};
const Case EveryEffect[] = {
    {TSoundEffect::PickUp, 1, "pickup"},     {TSoundEffect::Drop, 1, "drop"},
    {TSoundEffect::Removal, 0, "removal1"},  {TSoundEffect::Removal, 1, "removal1"},
    {TSoundEffect::Removal, 2, "removal2"},  {TSoundEffect::Removal, 3, "removal3"},
    {TSoundEffect::Removal, 4, "removal4"},  {TSoundEffect::Removal, 5, "removal5"},
    {TSoundEffect::Removal, 6, "removal6"},  {TSoundEffect::Removal, 99, "removal6"},
    {TSoundEffect::LevelUp, 1, "levelup"},   {TSoundEffect::TimeUp, 1, "timeup"},
    {TSoundEffect::GameOver, 1, "gameover"},
};

// Whether the event loop still answers: a queued call runs within the deadline.
bool LoopAnswers()
{
    bool answered = false;
    QTimer::singleShot(0, qApp, [&] { answered = true; });
    return QTest::qWaitFor([&] { return answered; }, WaitMs);
}

// Whether a library whose file name holds name is loaded into this process.
bool Loaded(const char *name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

// No test may leave a Qt message behind.
class QuietTest : public ::testing::Test {
protected:
    void SetUp() override { TakeMessages(); }
    void TearDown() override
    {
        const QStringList left = TakeMessages();
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char('\n')).toStdString();
    }
};

class SoundModule : public QuietTest {};

// Runs first in its process: it needs one in which no sound was prepared yet.
TEST_F(SoundModule, LoadsMultimediaOnlyWhenPrepared)
{
    ASSERT_FALSE(Loaded("libQt6Multimedia")) << "an earlier test of this process prepared sound";
    TSound sound(Module);
    sound.SetVolume(40);
    sound.SetMuted(true);
    sound.Play(TSoundEffect::LevelUp); // muted: loads nothing either
    sound.SetMuted(false);
    EXPECT_FALSE(Loaded("libQt6Multimedia"));
    EXPECT_FALSE(Loaded("libpulse"));
    EXPECT_FALSE(sound.Available());

    sound.Prepare();
    EXPECT_TRUE(sound.Available());
    EXPECT_TRUE(Loaded("libQt6Multimedia"));
    EXPECT_TRUE(Loaded("libpulse"));
}

// A package or a portable folder without the module, or with a broken one:
// the game plays silently and says nothing.
TEST_F(SoundModule, WithoutAWorkingModuleEveryCallReturnsQuietly)
{
    trqtest::TTempDir dir;
    trqtest::WriteBytes(dir.File("broken.so"), "not a module");
    for (const QString &path : {dir.Path(QStringLiteral("missing.so")), dir.Path(QStringLiteral("broken.so"))}) {
        SCOPED_TRACE(path.toStdString());
        TSound sound(path);
        for (const Case &c : EveryEffect)
            sound.Play(c.effect, c.wave);
        EXPECT_FALSE(sound.Available());
        sound.SetVolume(10);
        sound.SetMuted(true);
    }
}

// Run by the test below, in a program of its own that ends right after it.
TEST(SoundChild, PreparesAndEnds)
{
    if (qgetenv("TRQ_SOUND_CHILD") != "1")
        GTEST_SKIP() << "run by SoundModule.EndingRightAfterPrepareSaysNothing";
    TSound(Module).Prepare();
}

// Qt Multimedia loads the effects in a thread of its own. When the program
// had ended before that thread ran, the thread complained that there was no
// application (two runs in three); when it ended while the thread was still
// loading, the program hung at exit (rarely: twice in 300 runs).
TEST_F(SoundModule, EndingRightAfterPrepareSaysNothing)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TRQ_SOUND_CHILD"), QStringLiteral("1"));
    for (int run = 0; run < 5; ++run) {
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SoundChild.*")});
        const bool finished = child.waitForFinished(WaitMs);
        const std::string output = QString::fromLocal8Bit(child.readAll()).toStdString();
        ASSERT_TRUE(finished) << output;
        ASSERT_EQ(child.exitCode(), 0) << output;
        ASSERT_EQ(output.find("Qt message"), std::string::npos) << output;
    }
}

class SoundWithoutServer : public QuietTest {
protected:
    void SetUp() override
    {
        QuietTest::SetUp();
        if (qgetenv("TRQ_SOUND_SERVER") != "none")
            GTEST_SKIP() << "needs a run without a sound server: tests/app/sound_server.sh none (ctest runs it so)";
    }
};

// Counts the messages that reach it and hands them on to the handler below,
// TSound's filter.
QtMessageHandler BelowSpy = nullptr;
std::atomic<int> SpiedMessages = 0;
void Spy(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    ++SpiedMessages;
    BelowSpy(type, context, message);
}

TEST_F(SoundWithoutServer, PlayingStaysSilentQuietAndResponsive)
{
    TSound(QStringLiteral("missing.so")).Prepare(); // puts TSound's filter in place, below the spy
    SpiedMessages = 0;
    BelowSpy = qInstallMessageHandler(Spy);
    TSound sound(Module);
    sound.Prepare();
    ASSERT_TRUE(sound.Available());
    for (int round = 0; round < 50; ++round) {
        for (const Case &c : EveryEffect)
            sound.Play(c.effect, c.wave);
        sound.SetVolume(round * 2);
        ASSERT_TRUE(LoopAnswers()) << "round " << round;
    }
    // Qt Multimedia reports the missing device once per effect it loads; the
    // filter keeps every report from the console (QuietTest checks).
    EXPECT_TRUE(QTest::qWaitFor([] { return SpiedMessages > 0; }, WaitMs))
        << "Qt Multimedia said nothing about the missing server: has it changed?";
    qInstallMessageHandler(BelowSpy);
}

TEST_F(SoundWithoutServer, TheAudioSystemsReportsShowWhenAskedFor)
{
    QLoggingCategory::setFilterRules(QStringLiteral("trilliqube.sound.warning=true"));
    {
        TSound sound(Module);
        sound.Play(TSoundEffect::Drop);
        EXPECT_TRUE(QTest::qWaitFor([] { return !TakeMessages().isEmpty(); }, WaitMs));
    }
    QLoggingCategory::setFilterRules(QString());
    TakeMessages();
}

// A helper program that runs until the test ends.
class Helper {
public:
    Helper(const QString &program, const QStringList &arguments) { process.start(program, arguments); }
    ~Helper()
    {
        process.kill();
        process.waitForFinished(WaitMs);
    }
    Helper(const Helper &) = delete;
    Helper &operator=(const Helper &) = delete;

protected:
    QProcess process;
};

// The null sink's sound as a listener hears it: parec records its monitor,
// mono, at the files' rate.
class SinkRecorder : public Helper {
public:
    SinkRecorder()
        : Helper(QStringLiteral("parec"), {QStringLiteral("--device=null.monitor"), QStringLiteral("--raw"),
                                           QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(Rate),
                                           QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")})
    {
    }

    // Whether the monitor delivers (silence, while nothing plays).
    bool Recording()
    {
        return process.waitForStarted(WaitMs) && QTest::qWaitFor([this] { return Read(); }, WaitMs);
    }

    // The next sound: from the first sample above Threshold to the last one
    // before Quiet samples of silence. Empty when none ended by the deadline.
    std::vector<int> NextBurst()
    {
        std::vector<int> burst;
        int quiet = 0;
        const bool ended = QTest::qWaitFor(
            [&] {
                Read();
                for (; FNext < FSamples.size(); ++FNext) {
                    const int s = FSamples[FNext];
                    if (std::abs(s) > Threshold) {
                        burst.insert(burst.end(), static_cast<std::size_t>(quiet), 0);
                        burst.push_back(s);
                        quiet = 0;
                    } else if (!burst.empty() && ++quiet == Quiet) {
                        return true;
                    }
                }
                return false;
            },
            WaitMs);
        return ended ? burst : std::vector<int>();
    }

    static constexpr int Threshold = 100;
    static constexpr int Quiet = Rate * 15 / 100; // 150 ms: longer than any pause inside an effect

private:
    bool Read()
    {
        FBytes += process.readAllStandardOutput();
        const qsizetype whole = FBytes.size() / 2 * 2;
        for (qsizetype i = 0; i < whole; i += 2)
            FSamples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(FBytes[i]) |
                                                         static_cast<std::uint8_t>(FBytes[i + 1]) << 8));
        FBytes.remove(0, whole);
        return whole > 0;
    }

    QByteArray FBytes;
    std::vector<int> FSamples;
    std::size_t FNext = 0;
};

int Peak(const std::vector<int> &burst)
{
    int peak = 0;
    for (int s : burst)
        peak = std::max(peak, std::abs(s));
    return peak;
}

// The strongest frequency (Hz, to 2 Hz) of the first 30 ms from the first
// loud sample on, before a chime's second note comes in: its pitch.
double Pitch(const std::vector<int> &samples)
{
    const auto from =
        std::find_if(samples.begin(), samples.end(), [](int s) { return std::abs(s) > SinkRecorder::Threshold; });
    const std::vector<int> window(from, from + std::min<std::ptrdiff_t>(samples.end() - from, Rate * 30 / 1000));
    double best = 0, bestPower = -1;
    for (double f = 200; f <= 2000; f += 2) {
        // Goertzel: the power of one frequency.
        const double k = 2 * std::cos(2 * std::numbers::pi * f / Rate);
        double s1 = 0, s2 = 0;
        for (int x : window) {
            const double s0 = x + k * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

// A WAV file as the tool writes it: the format chunk, then the samples.
struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<std::int16_t> samples;
};

std::optional<Wav> ReadWav(const std::string &bytes)
{
    const auto le = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = v << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
        return v;
    };
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
        bytes.compare(36, 4, "data") != 0 || le(40, 4) != bytes.size() - 44)
        return std::nullopt;
    Wav wav{static_cast<int>(le(20, 2)),
            static_cast<int>(le(22, 2)),
            static_cast<int>(le(24, 4)),
            static_cast<int>(le(34, 2)),
            {}};
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2)
        wav.samples.push_back(static_cast<std::int16_t>(le(at, 2)));
    return wav;
}

const QDir SoundFolder(QStringLiteral(TRQ_SOURCE_DIR "/resources/sounds"));

std::vector<int> FileSamples(const char *name)
{
    const std::optional<Wav> wav = ReadWav(trqtest::ReadBytes(SoundFolder.filePath(QLatin1String(name) + ".wav")));
    return wav ? std::vector<int>(wav->samples.begin(), wav->samples.end()) : std::vector<int>();
}

// How many samples from the first to the last one above threshold.
std::size_t LoudSpan(const std::vector<int> &samples, int threshold)
{
    const auto loud = [&](int s) { return std::abs(s) > threshold; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    return first == samples.end() ? 0 : static_cast<std::size_t>(last.base() - first);
}

class SoundWithServer : public QuietTest {
protected:
    void SetUp() override
    {
        QuietTest::SetUp();
        if (qgetenv("TRQ_SOUND_SERVER") != "pulse")
            GTEST_SKIP() << "needs the sound server of tests/app/sound_server.sh pulse (ctest runs it so)";
        if (const QByteArray reason = qgetenv("TRQ_SOUND_SKIP"); !reason.isEmpty())
            GTEST_SKIP() << reason.constData();
        ASSERT_TRUE(sink.Recording()) << "parec records nothing from the null sink";
    }

    SinkRecorder sink;
};

// The monitor misses the start of a stream, up to the sink's latency (the
// recorder asks for 20 ms): the server rewrites that much of what it mixed.
constexpr std::size_t StartMissed = Rate * 40 / 1000;

TEST_F(SoundWithServer, EveryEffectReachesTheSinkWhole)
{
    TSound sound(Module);
    for (const Case &c : EveryEffect) {
        SCOPED_TRACE(testing::Message() << c.file << ", wave " << c.wave);
        sound.Play(c.effect, c.wave);
        const std::vector<int> burst = sink.NextBurst();
        ASSERT_FALSE(burst.empty()) << "nothing reached the sink";
        // To its end: the stream must not stop while the server still holds sound.
        const std::vector<int> file = FileSamples(c.file);
        EXPECT_GT(burst.size() + StartMissed, LoudSpan(file, SinkRecorder::Threshold));
        // The file's own pitch (a removal's is its wave's), where it holds
        // still: pick-up and drop glide through the start the monitor may miss.
        if (c.effect != TSoundEffect::PickUp && c.effect != TSoundEffect::Drop) {
            EXPECT_NEAR(Pitch(burst), Pitch(file), Pitch(file) * 0.03);
        }
    }
    EXPECT_TRUE(LoopAnswers());
}

TEST_F(SoundWithServer, VolumeScalesTheSound)
{
    TSound sound(Module);
    sound.Play(TSoundEffect::GameOver);
    const int full = Peak(sink.NextBurst());
    sound.SetVolume(50);
    sound.Play(TSoundEffect::GameOver);
    const int half = Peak(sink.NextBurst());
    // The files peak at 80 % of full scale; volume 100 keeps that.
    EXPECT_GT(full, FullScale * 7 / 10);
    EXPECT_GT(half, SinkRecorder::Threshold);
    EXPECT_LT(half, full / 2);
}

// pactl subscribe, for the sink inputs (streams) made and ended.
class StreamLog : public Helper {
public:
    // Line-buffered, so that each event arrives as it happens.
    StreamLog()
        : Helper(QStringLiteral("stdbuf"),
                 {QStringLiteral("-oL"), QStringLiteral("pactl"), QStringLiteral("subscribe")})
    {
    }

    // Whether it has subscribed: it reports the clients that come and go.
    bool Listening()
    {
        return QTest::qWaitFor(
            [this] {
                QProcess info;
                info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
                info.waitForFinished(WaitMs);
                Read();
                return FText.contains(QLatin1String("on client"));
            },
            WaitMs);
    }

    int Count(const char *event)
    {
        Read();
        return static_cast<int>(
            FText.count(QRegularExpression(QStringLiteral("Event '%1' on sink-input").arg(QLatin1String(event)))));
    }

private:
    void Read() { FText += QString::fromUtf8(process.readAllStandardOutput()); }

    QString FText;
};

TEST_F(SoundWithServer, MutedEffectsMakeNoStream)
{
    StreamLog streams;
    ASSERT_TRUE(streams.Listening());
    TSound sound(Module);
    sound.Play(TSoundEffect::PickUp);
    ASSERT_FALSE(sink.NextBurst().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return streams.Count("new") == 1; }, WaitMs));

    sound.SetMuted(true);
    for (const Case &c : EveryEffect)
        sound.Play(c.effect, c.wave);
    sound.SetMuted(false);
    sound.Play(TSoundEffect::Drop);
    ASSERT_FALSE(sink.NextBurst().empty());
    // Once a second stream has ended, every stream made along with the drop's
    // has been logged.
    ASSERT_TRUE(QTest::qWaitFor([&] { return streams.Count("remove") >= 2; }, WaitMs));
    EXPECT_EQ(streams.Count("new"), 2);
}

TEST(SoundFiles, AreWhatTheToolMakes)
{
    trqtest::TTempDir made;
    QProcess tool;
    tool.start(QStringLiteral(TRQ_MAKE_SOUNDS_EXE), {made.Root()});
    ASSERT_TRUE(tool.waitForFinished(WaitMs));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QStringList names = SoundFolder.entryList({QStringLiteral("*.wav")}, QDir::Files);
    ASSERT_EQ(QDir(made.Root()).entryList(QDir::Files), names);
    for (const QString &name : names)
        EXPECT_TRUE(trqtest::ReadBytes(SoundFolder.filePath(name)) == trqtest::ReadBytes(made.Path(name)))
            << name.toStdString() << " differs from what tools/make_sounds makes: run it and commit its files";
}

TEST(SoundFiles, AreShortNormalisedAndFadedAtBothEnds)
{
    const QStringList names = SoundFolder.entryList({QStringLiteral("*.wav")}, QDir::Files);
    QStringList played;
    for (const Case &c : EveryEffect)
        played << QLatin1String(c.file) + ".wav";
    played.removeDuplicates();
    played.sort();
    EXPECT_EQ(names, played); // every effect has its file, every file its effect
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const std::optional<Wav> wav = ReadWav(trqtest::ReadBytes(SoundFolder.filePath(name)));
        ASSERT_TRUE(wav);
        EXPECT_EQ(wav->format, 1); // PCM
        EXPECT_EQ(wav->channels, 1);
        EXPECT_EQ(wav->rate, Rate);
        EXPECT_EQ(wav->bits, 16);
        const std::vector<int> samples(wav->samples.begin(), wav->samples.end());
        EXPECT_NEAR(Peak(samples), FullScale * 0.8, FullScale * 0.01);
        // The sound, up to the silence that ends every file.
        const std::size_t length = LoudSpan(samples, 0);
        EXPECT_GE(length, static_cast<std::size_t>(Rate * 50 / 1000));
        EXPECT_LE(length, static_cast<std::size_t>(Rate * 400 / 1000));
        // No click: it starts at zero, and its first and last millisecond
        // rise from and fall to nearly nothing.
        const std::size_t ms = Rate / 1000;
        ASSERT_GT(length, 2 * ms);
        EXPECT_EQ(samples.front(), 0);
        const auto end = std::find_if(samples.rbegin(), samples.rend(), [](int s) { return s != 0; }).base();
        EXPECT_LT(Peak({samples.begin(), samples.begin() + ms}), FullScale / 10);
        EXPECT_LT(Peak({end - ms, end}), FullScale / 10);
    }
}

TEST(SoundFiles, RemovalsRiseInPitchWithTheWave)
{
    double below = 0;
    for (int wave = 1; wave <= TSound::RemovalWaves; ++wave) {
        const double pitch = Pitch(FileSamples(QStringLiteral("removal%1").arg(wave).toLatin1().constData()));
        EXPECT_GT(pitch, below * 1.1) << "wave " << wave; // two semitones or more
        below = pitch;
    }
}

} // namespace

// --- the game's window: effects in play, Mute and the volume ----------------------

// The window's 3-D view needs its surface format before any widget exists.
static const bool Registered = trqtest::SetApplicationFactory([](int &argc, char **argv) {
    QSurfaceFormat::setDefaultFormat(view::TScene::DefaultFormat());
    return std::make_unique<app::TApplication>(argc, argv);
});

namespace {

class SoundWindow : public QuietTest {
protected:
    SoundWindow()
    {
        QDir().mkpath(dir.Path(QStringLiteral("Language")));
        const QDir shipped(QStringLiteral(TRQ_SOURCE_DIR "/Language"));
        for (const QString &f : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(f), dir.Path(QStringLiteral("Language/") + f));
    }
    void SetUp() override
    {
        QuietTest::SetUp();
        const QByteArray server = qgetenv("TRQ_SOUND_SERVER");
        if (server.isEmpty())
            GTEST_SKIP() << "run by tests/app/sound_server.sh (ctest runs it so)";
        withServer = server == "pulse" && qgetenv("TRQ_SOUND_SKIP").isEmpty();
    }
    // The window as the program makes it, with the module of this build; the
    // start-up step has run and the first frame has been drawn.
    void Start(const QByteArray &settings)
    {
        trqtest::WriteBytes(dir.Path(QStringLiteral("settings.ini")), settings.toStdString());
        main = std::make_unique<TfmMain>(dir.Root());
        main->UseSoundModuleForTesting(Module);
        QSignalSpy drawn(main->findChild<QOpenGLWidget *>(QStringLiteral("Scene")), &QOpenGLWidget::frameSwapped);
        main->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !main->StartUpPending() && drawn.count() > 0; }, WaitMs));
        ASSERT_TRUE(LoopAnswers()); // what the first frame queued has run
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get(), WaitMs));
    }
    // A running game with one cube, at the target column's place after the keys below.
    void OneCubeGame()
    {
        game::TGame &g = main->GameForTesting();
        g.ResetCells();
        g.Board(1, 1, 6).Occupied = true;
        g.Board(1, 1, 6).Color = game::clRed;
        const QString file = dir.Path(QStringLiteral("one.sav"));
        ASSERT_TRUE(main->SaveGameTo(file));
        main->OpenGameFrom(file);
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Down})
            for (int i = 0; i < game::BoardSize; ++i)
                QTest::keyClick(main.get(), key);
    }
    void Close()
    {
        main->close();
        main.reset();
    }
    storage::TSettings Settings() const { return storage::ReadSettings(dir.File("settings.ini")); }

    trqtest::TTempDir dir;
    std::unique_ptr<TfmMain> main;
    bool withServer = false;
};

// Runs first in its program (ctest runs these tests in one of their own):
// nothing before it may have loaded the sound system.
TEST_F(SoundWindow, AMutedStartLoadsNothingAndMUnmutesTheEffectsOfPlay)
{
    ASSERT_FALSE(Loaded("libQt6Multimedia"));
    Start("[Options]\r\nMuted=1\r\nVolume=70\r\n");
    QAction *mute = main->findChild<QAction *>(QStringLiteral("act_mute"));
    ASSERT_TRUE(mute);
    EXPECT_TRUE(mute->isChecked());
    EXPECT_EQ(main->SoundForTesting().Volume(), 70);
    EXPECT_FALSE(Loaded("libQt6Multimedia")) << "a muted player never loads the sound system";

    std::optional<StreamLog> streams;
    if (withServer) {
        streams.emplace();
        ASSERT_TRUE(streams->Listening());
    }
    ASSERT_NO_FATAL_FAILURE(OneCubeGame());
    QTest::keyClick(main.get(), Qt::Key_M);
    EXPECT_FALSE(mute->isChecked());
    EXPECT_FALSE(main->SoundForTesting().Muted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->SoundForTesting().Available(); }, WaitMs))
        << "unmuted, the module loads";
    QTest::keyClick(main.get(), Qt::Key_Space); // the pick-up
    ASSERT_TRUE(main->Game().Board(1, 1, 6).Selected);
    if (streams) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return streams->Count("new") == 1; }, WaitMs)) << "the pick-up sounds";
    }

    QTest::keyClick(main.get(), Qt::Key_M);
    QTest::keyClick(main.get(), Qt::Key_Right);
    QTest::keyClick(main.get(), Qt::Key_Space); // the drop, muted
    ASSERT_TRUE(main->Game().MoveDone);
    QTest::keyClick(main.get(), Qt::Key_M);
    QTest::keyClick(main.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(main.get(), Qt::Key_Left);
    QTest::keyClick(main.get(), Qt::Key_Space); // a pick-up again, heard
    ASSERT_TRUE(main->Game().Board(1, 1, 6).Selected);
    if (streams) {
        // Once the second stream has ended, every stream made before it has been logged.
        ASSERT_TRUE(QTest::qWaitFor([&] { return streams->Count("remove") >= 2; }, WaitMs));
        EXPECT_EQ(streams->Count("new"), 2) << "the muted drop made a stream";
    }
    Close();
    EXPECT_FALSE(Settings().Muted);
}

TEST_F(SoundWindow, TheVolumeSliderSetsTheLevelAndIsKept)
{
    Start("");
    EXPECT_EQ(main->SoundForTesting().Volume(), 100);
    auto *slider = main->findChild<QSlider *>(QStringLiteral("tbVolume"));
    ASSERT_TRUE(slider);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageDown);
    QTest::keyClick(slider, Qt::Key_PageDown);
    EXPECT_EQ(main->SoundForTesting().Volume(), 80);
    // Its label follows the language, as the window's own texts do.
    main->Translator().SetLanguage(QStringLiteral("German"));
    EXPECT_EQ(main->findChild<QLabel *>(QStringLiteral("lbVolume"))->text(), QStringLiteral("Lautstärke"));
    Close();
    EXPECT_EQ(Settings().Volume, 80);
    Start("");
    EXPECT_EQ(main->SoundForTesting().Volume(), 100) << "a file without the key: full volume";
    Close();
}

} // namespace
