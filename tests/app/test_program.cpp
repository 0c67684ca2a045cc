// SPDX-License-Identifier: GPL-3.0-or-later
// The program as other processes see it: its command line, which must answer
// without any display, and the game the command line asks for.
#include "app/unCommandLine.h"
#include "app/unMain.h"
#include "app/unVersion.h"
#include "tests/support/modal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using app::ReadCommandLine;
using app::TQtOptions;

namespace {

struct TRun {
    int status = -1;
    QString out, err;
};

// The real program with no display at all: no X server, no Wayland, no platform named.
TRun RunWithoutDisplay(const QStringList &arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TRQ_GAME_EXE), arguments);
    if (!p.waitForFinished(trqtest::WaitMs)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "the program did not end";
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

TEST(CommandLine, HelpAndVersionAnswerWithoutADisplay)
{
    const QString version = QStringLiteral("Trilliqube ") +
                            QString::fromStdString(app::VersionText(app::TFixedVersionInfo(TRQ_GAME_EXE))) + '\n';
    for (const char *option : {"--version", "-v"}) {
        const TRun run = RunWithoutDisplay({QString::fromLatin1(option)});
        EXPECT_EQ(run.status, 0) << option << ": " << run.err.toStdString();
        EXPECT_EQ(run.out, version) << option;
    }
    for (const char *option : {"--help", "-h"}) {
        const TRun run = RunWithoutDisplay({QString::fromLatin1(option)});
        EXPECT_EQ(run.status, 0) << option << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: trilliqube [options]\n"))) << run.out.toStdString();
        for (const char *listed : {"--help", "--version", "--game <NUMBER>"})
            EXPECT_TRUE(run.out.contains(QLatin1String(listed))) << listed;
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
}

TEST(CommandLine, AWrongArgumentEndsWithStatusTwoAndSaysWhich)
{
    const struct {
        QStringList arguments;
        const char *said;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--game", "1", "-x=2"}, "unknown option '-x=2'"},
        {{"--game", "abc"}, "not 'abc'"},
        {{"--game", "4294967296"}, "not '4294967296'"},
        {{"--game=-1"}, "not '-1'"},
        {{"--game", " 1"}, "not ' 1'"},
        {{"--game"}, "'--game'"},
        {{"stray"}, "unexpected argument 'stray'"},
    };
    for (const auto &c : cases) {
        const TRun run = RunWithoutDisplay(c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("trilliqube: "))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.said))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String("trilliqube --help"))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// Qt's options pass before the application has taken them out, never after.
TEST(CommandLine, GameNumbersAndQtsOwnOptions)
{
    const QStringList withQt{"-platform", "xcb", "-style=fusion", "-reverse", "--game", "3"};
    const struct {
        QStringList arguments;
        TQtOptions qt;
        std::optional<std::uint32_t> game;
        std::optional<int> status;
    } cases[] = {
        {{}, TQtOptions::Taken, std::nullopt, std::nullopt},
        {{"--game", "0"}, TQtOptions::Taken, 0u, std::nullopt},
        {{"-game", "4294967295"}, TQtOptions::Taken, 4294967295u, std::nullopt},
        {{"--game=007"}, TQtOptions::Taken, 7u, std::nullopt},
        {withQt, TQtOptions::Pending, 3u, std::nullopt},
        {withQt, TQtOptions::Taken, std::nullopt, 2},
        {{"-platform"}, TQtOptions::Pending, std::nullopt, 2},
    };
    for (const auto &c : cases) {
        const app::TCommandLine read = ReadCommandLine(QStringList{"trilliqube"} + c.arguments, c.qt);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(read.game, c.game);
        EXPECT_EQ(read.exitStatus, c.status) << read.error.toStdString();
    }
}

// A program folder with the English language file, the one the windows need.
class ProgramFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("Language")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TRQ_SOURCE_DIR "/Language/English.lng"),
                                folder.filePath(QStringLiteral("Language/English.lng"))));
    }
    void Show(TfmMain &m)
    {
        m.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m, trqtest::WaitMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !m.StartUpPending(); }, trqtest::WaitMs));
    }
    QTemporaryDir folder;
};
using GameOption = ProgramFolder;

TEST_F(GameOption, StartsAGameOnceTheStartUpStepHasRun)
{
    for (const bool asked : {false, true}) {
        TfmMain m(folder.path());
        if (asked)
            m.StartGameAtStartUp(12345);
        Show(m);
        // Next is lit only while a game runs.
        EXPECT_EQ(m.findChild<QAction *>(QStringLiteral("act_run"))->isEnabled(), asked);
        m.close();
    }
}

} // namespace
