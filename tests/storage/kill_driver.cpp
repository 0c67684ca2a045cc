// SPDX-License-Identifier: GPL-3.0-or-later
// Commits settings.ini and game.sav in the folder it is given, version after
// version, until it is killed: the subject of the kill-during-write test.
//
// It goes on from the versions the files hold. On stdout it says
// "settings <n>" and "game <n>" after each commit of version n, and "ready"
// after the first two; then it waits for one byte on stdin before going on
// (or ends at the end of its input), so that the test can look at the folder
// while nothing writes.
#include "tests/storage/kill_versions.h"

#include <algorithm>
#include <string>

#include <unistd.h>

using namespace storage;

namespace {

void Say(const std::string &line)
{
    const std::string text = std::string(line).append(1, '\n'); // one write: a line is never cut by the kill
    if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        ::_exit(3);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    const std::string settings = folder + "/settings.ini";
    const std::string game = folder + "/game.sav";
    int n = std::max(SettingsVersionOf(settings), GameVersionOf(game));
    for (bool first = true;; first = false) {
        ++n;
        WriteSettings(settings, SettingsVersion(n));
        Say(std::string("settings ").append(std::to_string(n)));
        WriteGameVersion(n, game);
        Say(std::string("game ").append(std::to_string(n)));
        if (first) {
            Say("ready");
            char go = 0;
            if (::read(STDIN_FILENO, &go, 1) != 1)
                return 0;
        }
    }
}
