// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unReplayFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

// Closes the file on every way out.
struct TFileHandle {
    int fd;
    ~TFileHandle()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

std::string ReadRegularFile(const std::string &path, std::size_t maxBytes)
{
    // Opened without waiting, and checked on what was opened: a pipe put in
    // the file's place would otherwise hold the game until someone writes to it.
    const TFileHandle file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0)
        throw TProfileReadError(path, std::strerror(errno));
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        throw TProfileReadError(path, std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw TProfileReadError(path, "not a regular file");
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        throw TProfileReadError(path, LargerThan(maxBytes));
    // Read up to one byte past the limit: the file may have grown since.
    std::string text;
    char piece[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(file.fd, piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw TProfileReadError(path, std::strerror(errno));
        if (n == 0)
            return text;
        text.append(piece, static_cast<std::size_t>(n));
        if (text.size() > maxBytes)
            throw TProfileReadError(path, LargerThan(maxBytes));
    }
}

} // namespace

game::TReplay LoadReplayFile(const std::string &path, const game::TReplayLimits &limits)
{
    return game::ParseReplay(ReadRegularFile(path, limits.maxBytes), limits);
}

void SaveReplayFile(const std::string &path, const game::TReplay &replay)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw TProfileWriteError(path, "not a regular file");
    CommitText(path, game::FormatReplay(replay));
}

} // namespace storage
