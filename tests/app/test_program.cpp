// SPDX-License-Identifier: GPL-3.0-or-later
// The program as other processes see it: its command line, which must answer
// without any display, the game the command line asks for, and the geometry
// report by which the GUI monkey finds the buttons.
#include "app/unCommandLine.h"
#include "app/unGeometryReport.h"
#include "app/unMain.h"
#include "app/unVersion.h"
#include "tests/support/modal.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <map>
#include <optional>
#include <set>

using app::ReadCommandLine;
using app::TQtOptions;

namespace {

struct Outcome {
    int status = -1;
    QString out, err;
};

// The real program with no display at all: no X server, no Wayland, no platform named.
Outcome RunWithoutDisplay(const QStringList &arguments)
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
        const Outcome run = RunWithoutDisplay({QString::fromLatin1(option)});
        EXPECT_EQ(run.status, 0) << option << ": " << run.err.toStdString();
        EXPECT_EQ(run.out, version) << option;
    }
    for (const char *option : {"--help", "-h"}) {
        const Outcome run = RunWithoutDisplay({QString::fromLatin1(option)});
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
        const Outcome run = RunWithoutDisplay(c.arguments);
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
using GeometryReport = ProgramFolder;

TEST_F(GameOption, StartsAGameOnceTheStartUpStepHasRun)
{
    for (const bool asked : {false, true}) {
        TfmMain m(folder.path());
        if (asked)
            m.StartGameAtStartUp(12345);
        Show(m);
        // Next is lit only while a game runs.
        EXPECT_EQ(m.findChild<QAction *>(QStringLiteral("act_run"))->isEnabled(), asked);
        if (asked) {
            EXPECT_EQ(m.Game().Number(), 12345u);
        }
        m.close();
    }
}

TEST_F(GameOption, TheSameNumberDealsTheSameFirstBoard)
{
    std::string first;
    for (int run = 0; run < 2; ++run) {
        TfmMain m(folder.path());
        m.StartGameAtStartUp(4242);
        Show(m);
        std::string cells;
        const game::TBoard &b = m.Game().Board;
        for (int x = 1; x <= game::BoardSize; ++x)
            for (int y = 1; y <= game::BoardSize; ++y)
                for (int z = 1; z <= game::BoardSize; ++z)
                    cells += b(x, y, z).Occupied ? static_cast<char>('a' + static_cast<int>(b(x, y, z).Color) % 26) : '.';
        EXPECT_NE(cells.find_first_not_of('.'), std::string::npos);
        if (run == 0)
            first = cells;
        else
            EXPECT_EQ(cells, first);
        m.close();
    }
}

using Parts = std::map<QString, QRect>;
Parts ParseReport(const QString &line)
{
    Parts parts;
    const QStringList words = line.split(' ');
    if (words.value(0) != QLatin1String("geometry:"))
        return parts;
    for (qsizetype i = 1; i + 4 < words.size(); i += 5)
        parts[words[i]] = QRect(words[i + 1].toInt(), words[i + 2].toInt(), words[i + 3].toInt(), words[i + 4].toInt());
    return parts;
}

// What another process would do with the report: take a part's centre, in
// the X server's pixels, and find what stands there in the window.
QWidget *AtCentre(TfmMain &m, const QRect &part)
{
    const QPointF centre = QRectF(part).center() / m.devicePixelRatioF();
    return m.childAt(centre.toPoint());
}

TEST_F(GeometryReport, NamesEveryToolbarButtonWhereItStands)
{
    TfmMain m(folder.path());
    QStringList lines;
    app::ReportGeometry(m, [&](const QString &line) { lines.append(line); });
    Show(m);
    auto *toolBar = m.findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    ASSERT_TRUE(toolBar);
    // Every button of the toolbar, by its action's name; the language, pause,
    // sound and theme buttons have an arrow for their menu as well.
    std::map<QString, QToolButton *> buttons;
    for (QAction *a : toolBar->actions())
        if (auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(a)))
            buttons[button->defaultAction()->objectName()] = button;
    std::set<QString> names{QStringLiteral("popLang")};
    for (const auto &[name, button] : buttons) {
        names.insert(name);
        if (button->menu()) // every drop-down's arrow is named after its menu
            names.insert(button->menu()->objectName());
    }
    const auto reported = [&] {
        std::set<QString> names;
        for (const auto &[name, rect] : ParseReport(lines.value(lines.size() - 1)))
            if (name != QLatin1String("Scene"))
                names.insert(name);
        return names;
    };
    // The report of the window as it stands: the start-up step resizes it,
    // and a full toolbar lays its buttons out anew at the new width.
    const auto current = [&] {
        const Parts parts = ParseReport(lines.value(lines.size() - 1));
        const auto scene = parts.find(QStringLiteral("Scene"));
        const QWidget *view = m.findChild<QWidget *>(QStringLiteral("Scene"));
        return scene != parts.end() && view && scene->second.width() == qRound(view->width() * m.devicePixelRatioF());
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return reported() == names && current(); }, trqtest::WaitMs))
        << lines.join('\n').toStdString();
    ASSERT_TRUE(names.count(QStringLiteral("act_pause")) && names.count(QStringLiteral("act_language")));

    const Parts parts = ParseReport(lines.constLast());
    EXPECT_EQ(AtCentre(m, parts.at(QStringLiteral("Scene"))), m.findChild<QWidget *>(QStringLiteral("Scene")));
    for (const auto &[name, button] : buttons)
        EXPECT_EQ(AtCentre(m, parts.at(name)), button) << name.toStdString();
    // The drop-down's arrow opens the language menu, which runs its own loop
    // inside the click: it is closed from there once it shows.
    auto *menu = m.findChild<QMenu *>(QStringLiteral("popLang"));
    bool opened = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (menu->isVisible()) {
            opened = true;
            menu->close();
        }
    });
    closer.start(10);
    const QPoint arrow = (QRectF(parts.at(QStringLiteral("popLang"))).center() / m.devicePixelRatioF()).toPoint();
    QWidget *under = m.childAt(arrow);
    ASSERT_TRUE(under);
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&m, arrow));
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, trqtest::WaitMs));
    closer.stop();

    // A button that goes away leaves the report.
    auto *symbols = m.findChild<QAction *>(QStringLiteral("act_symbols"));
    symbols->setVisible(false);
    names.erase(QStringLiteral("act_symbols"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return reported() == names; }, trqtest::WaitMs)) << lines.constLast().toStdString();
    m.close();
}

} // namespace
