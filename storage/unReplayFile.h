// SPDX-License-Identifier: GPL-3.0-or-later
// Replay files: the text of game/unReplay.h on disk (docs/replay.md).
#pragma once

#include "game/unReplay.h"
#include "storage/unProfile.h"

#include <string>

namespace storage {

// Reads a replay file. Only a regular file is read, without waiting on a pipe
// or device, and only up to limits.maxBytes: a larger one is refused unread.
// Throws TProfileReadError when the file cannot be read and game::TReplayError
// (with the line) when its text is no replay.
game::TReplay LoadReplayFile(const std::string &path, const game::TReplayLimits &limits = {});

// Writes a replay file in one go (CommitText). Throws TProfileWriteError,
// also when something else than a regular file stands at path.
void SaveReplayFile(const std::string &path, const game::TReplay &replay);

} // namespace storage
