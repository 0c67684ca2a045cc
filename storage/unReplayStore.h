// SPDX-License-Identifier: GPL-3.0-or-later
// Replays kept with the high scores: one file per entry in the folder
// "replays" beside settings.ini, named by the entry's key PosRp<n> in [Top].
// The names come from a file the player may edit, so a name is used only when
// it is a plain file name of the game's own making, and deleting goes by the
// folder's listing, never by a name read from settings.ini.
#pragma once

#include "game/unReplay.h"
#include "storage/unTopList.h"

#include <string>

namespace storage {

// The folder of kept replays for this settings.ini.
std::string ReplayFolder(const std::string &settingsFile);

// A name the game could have given: letters, digits, '-' and '_', then ".replay".
bool IsKeptReplayName(const std::string &name);

// The kept replay's path; empty when name is no such name.
std::string KeptReplayPath(const std::string &settingsFile, const std::string &name);

// Writes the replay into the folder (made if need be) under a new name, taken
// from number and when (seconds since 1970), and returns the name. Throws
// TProfileWriteError when it cannot be written.
std::string KeepReplay(const std::string &settingsFile, const game::TReplay &replay, std::int64_t when);

// Deletes the kept replays that no entry of list or other (the second table)
// names. Files of other names and anything that is not a regular file are left
// alone.
void PruneReplays(const std::string &settingsFile, const TTopList &list, const TTopList &other = {});

// Whether the file at path is a replay by its first line: a regular file
// that begins with the replay's magic word. Never waits on a pipe or device.
bool StartsAsReplay(const std::string &path);

} // namespace storage
