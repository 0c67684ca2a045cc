// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/unCommandLine.h"

#include "app/unVersion.h"
#include "game/unRandom.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <charconv>
#include <cstdio>

namespace app {

namespace {

// Qt's own options (QGuiApplication, QApplication and the X11 platform), which
// the application takes out of the arguments once it exists. Until then they
// are let through with their values, so that "-platform xcb" is not taken for
// a wrong option and its value for a stray argument.
constexpr const char *QtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "style", "stylesheet", "qmljsdebugger", "display", "geometry", "title",
    "icon", "name", "visual",
};
constexpr const char *QtFlags[] = {"reverse", "widgetcount", "testability", "nograb", "dograb"};

// The whole text as a game number: digits only, up to 4294967295.
std::optional<std::uint32_t> GameNumber(const QString &text)
{
    const QByteArray digits = text.toLatin1();
    return game::ParseGameNumber(std::string_view(digits.constData(), static_cast<std::size_t>(digits.size())));
}

// The first argument that names option, as it was typed ("--bogus=1" for "bogus").
QString AsTyped(const QStringList &arguments, const QString &option)
{
    for (const QString &a : arguments.mid(1)) {
        QString name = a.section(QLatin1Char('='), 0, 0);
        while (name.startsWith(QLatin1Char('-')))
            name.remove(0, 1);
        if (a.startsWith(QLatin1Char('-')) && name == option)
            return a;
    }
    return QStringLiteral("--") + option;
}

} // namespace

TCommandLine ReadCommandLine(const QStringList &arguments, TQtOptions qtOptions)
{
    const QString program = arguments.isEmpty() ? QStringLiteral("trilliqube") : QFileInfo(arguments[0]).fileName();
    TCommandLine result;
    const auto fail = [&](const QString &message) {
        result.exitStatus = 2;
        result.error = program + QStringLiteral(": ") + message + QStringLiteral("\nTry '") + program +
                       QStringLiteral(" --help' for the options.\n");
        return result;
    };

    QCommandLineParser parser;
    // Qt's options are words after one dash: read ours the same way.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("Trilliqube, a puzzle game: line up cubes of one colour in a 3-D box."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption game(QStringLiteral("game"), QStringLiteral("Start game NUMBER (0 to 4294967295) at once."),
                                  QStringLiteral("NUMBER"));
    parser.addOptions({help, version, game});
    if (qtOptions == TQtOptions::Pending) {
        for (const char *name : QtOptionsWithValue) {
            QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
            o.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(o);
        }
        for (const char *name : QtFlags) {
            QCommandLineOption o(QString::fromLatin1(name), QString());
            o.setFlags(QCommandLineOption::HiddenFromHelp);
            parser.addOption(o);
        }
    }

    if (!parser.parse(arguments)) {
        if (!parser.unknownOptionNames().isEmpty())
            return fail(QStringLiteral("unknown option '%1'").arg(AsTyped(arguments, parser.unknownOptionNames().constFirst())));
        return fail(parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(game)) {
        const QString value = parser.value(game);
        result.game = GameNumber(value);
        if (!result.game)
            return fail(QStringLiteral("--game takes a whole number from 0 to 4294967295, not '%1'").arg(value));
    }
    if (parser.isSet(help)) {
        // Qt's own usage line names the program only once an application exists.
        const QString options = parser.helpText().section(QLatin1Char('\n'), 1);
        result.output = QStringLiteral("Usage: %1 [options]\n").arg(program) + options +
                        QStringLiteral("\nQt's own options (-platform, -style, -display, ...) work as well.\n");
        result.exitStatus = 0;
    } else if (parser.isSet(version)) {
        // The about box's text, read from the program's file as the about box does.
        const TFixedVersionInfo info("/proc/self/exe");
        result.output = QStringLiteral("Trilliqube ") + QString::fromStdString(VersionText(info)) + QLatin1Char('\n');
        result.exitStatus = 0;
    }
    return result;
}

QStringList ArgumentList(int argc, const char *const *argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list.append(QString::fromLocal8Bit(argv[i]));
    return list;
}

int Answer(const TCommandLine &commandLine)
{
    std::fputs(commandLine.output.toLocal8Bit().constData(), stdout);
    std::fputs(commandLine.error.toLocal8Bit().constData(), stderr);
    return commandLine.exitStatus.value_or(0);
}

} // namespace app
