// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line: --help, --version and --game NUMBER. It is read
// twice: before the application exists, so that the help, the version and a
// wrong option need no display, and once Qt has taken out the options it
// accepts (-platform, -style, ...), so that whatever is left must be ours.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace app {

struct TCommandLine {
    // --game NUMBER: a game starts as soon as the window is up.
    std::optional<std::uint32_t> game;
    // Set when the program ends at once with this status: after the help or
    // the version on standard output, or a wrong argument on standard error.
    std::optional<int> exitStatus;
    QString output;
    QString error;
};

// When the arguments are read.
enum class TQtOptions {
    Pending, // before the application: Qt's own options are let through
    Taken,   // after it: Qt removed those it accepts, any other is an error
};

// arguments as main has them, the program first.
TCommandLine ReadCommandLine(const QStringList &arguments, TQtOptions qtOptions);

// main's arguments as Qt reads them (local 8-bit encoding).
QStringList ArgumentList(int argc, const char *const *argv);

// Prints the help, the version or the error and gives the exit status.
int Answer(const TCommandLine &commandLine);

} // namespace app
