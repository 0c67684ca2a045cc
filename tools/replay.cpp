// SPDX-License-Identifier: GPL-3.0-or-later
// Replay checker: plays each replay file on the simulated host and compares
// the game's end with the one the file states (score, level, turns, lost).
//
//   replay FILE...
//
// One line per file: "FILE: score S, level L, turns T, lost: as recorded",
// "FILE: differs: ..." or "FILE:LINE: reason" for a file that is no replay or
// holds an event that cannot happen. Exits 0 when every file replays as
// recorded, 1 otherwise, 2 without files.
#include "game/unSimReplay.h"
#include "storage/unReplayFile.h"

#include <cstdio>
#include <string>

using namespace game;

namespace {

void Report(const char *path, const TReplayError &e)
{
    if (e.Line())
        std::printf("%s:%u: %s\n", path, static_cast<unsigned>(e.Line()), e.Reason().c_str());
    else
        std::printf("%s: %s\n", path, e.Reason().c_str());
}

bool Check(const char *path)
{
    TReplay replay;
    try {
        replay = storage::LoadReplayFile(path);
    } catch (const TReplayError &e) {
        Report(path, e);
        return false;
    } catch (const storage::TProfileReadError &e) {
        std::printf("%s\n", e.what());
        return false;
    }
    TSimReplay played(replay);
    const TReplayPlayer &player = played.Player;
    const TGame &game = played.Game;
    if (!played.Player.Run()) {
        Report(path, *player.Error());
        return false;
    }
    const std::string mismatch = player.Mismatch();
    if (!mismatch.empty()) {
        std::printf("%s: differs: %s\n", path, mismatch.c_str());
        return false;
    }
    std::printf("%s: score %d, level %d, turns %d, %s: as recorded\n", path, game.Score, game.Level, game.Turns,
                player.Lost() ? "lost" : "still running");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: replay FILE...\n");
        return 2;
    }
    bool all = true;
    for (int i = 1; i < argc; ++i)
        all = Check(argv[i]) && all;
    return all ? 0 : 1;
}
