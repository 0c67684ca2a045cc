// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unReplayStore.h"

#include "storage/unReplayFile.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace storage {

namespace {

// Stores finished games as replay files in one folder, decides which file names count as kept
// replays, and tells whether a given file starts like a replay. KeepReplay returns the name it
// wrote, KeptReplayPath turns such a name back into a path, and PruneReplays deletes kept files
// that neither table names. A new name must therefore stand in a table entry before pruning runs,
// or the new file goes with the rest.
constexpr std::string_view Extension = ".replay";

} // namespace

std::string ReplayFolder(const std::string &settingsFile)
{
    return (fs::path(settingsFile).parent_path() / "replays").string();
}

bool IsKeptReplayName(const std::string &name)
{
    // At least one character must precede the extension: "a.replay" passes, ".replay" does not.
    // The stem admits neither dot nor slash, so joining the name to the folder cannot lead out of
    // it.
    if (name.size() <= Extension.size() || name.size() > 80 || !name.ends_with(Extension))
        return false;
    return std::all_of(name.begin(), name.end() - static_cast<std::ptrdiff_t>(Extension.size()), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::string KeptReplayPath(const std::string &settingsFile, const std::string &name)
{
    if (!IsKeptReplayName(name))
        return {};
    return (fs::path(ReplayFolder(settingsFile)) / name).string();
}

std::string KeepReplay(const std::string &settingsFile, const game::TReplay &replay, std::int64_t when)
{
    const fs::path folder = ReplayFolder(settingsFile);
    std::error_code ec;
    fs::create_directories(folder, ec); // a failure shows at the write
    const std::time_t t = static_cast<std::time_t>(when);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = std::string(stamp) + "-" + std::to_string(replay.number);
    // Two games ended in the same second with the same number keep both.
    std::string name = base + std::string(Extension);
    // A taken name gets _2, then _3 and so on before the extension. exists() follows links and
    // reports a dangling one as absent, hence the second test.
    for (int n = 2; fs::exists(folder / name, ec) || fs::is_symlink(folder / name, ec); ++n)
        name = base + "_" + std::to_string(n) + std::string(Extension);
    SaveReplayFile((folder / name).string(), replay);
    return name;
}

void PruneReplays(const std::string &settingsFile, const TTopList &list, const TTopList &other)
{
    std::error_code ec;
    fs::directory_iterator it(ReplayFolder(settingsFile), ec);
    if (ec)
        return;
    for (const fs::directory_entry &entry : it) {
        const std::string name = entry.path().filename().string();
        // is_regular_file follows links, so a link to a regular file needs its own test to be left
        // alone.
        if (!IsKeptReplayName(name) || !entry.is_regular_file(ec) || entry.is_symlink(ec))
            continue;
        const auto names = [&](const rec &r) { return r.replay == name; };
        const bool named = std::any_of(list.begin(), list.end(), names) || std::any_of(other.begin(), other.end(), names);
        if (!named)
            fs::remove(entry.path(), ec);
    }
}

bool StartsAsReplay(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    std::string head(game::ReplayMagic.size(), '\0');
    bool replay = false;
    // Checked on the open descriptor, so the test and the read concern the same file.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const ssize_t n = ::read(fd, head.data(), head.size());
        replay = n == static_cast<ssize_t>(head.size()) && head == game::ReplayMagic;
    }
    ::close(fd);
    return replay;
}

} // namespace storage
