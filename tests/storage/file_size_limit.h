// SPDX-License-Identifier: GPL-3.0-or-later
// A full disk that holds for root too: while one of these lives, no file of
// the process may grow beyond the given size, and a write that would make it
// fails (EFBIG) instead of ending the process.
#pragma once

#include <csignal>
#include <stdexcept>

#include <sys/resource.h>

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &FSaved) != 0)
            throw std::runtime_error("getrlimit");
        rlimit small = FSaved;
        small.rlim_cur = bytes;
        FHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &small) != 0)
            throw std::runtime_error("setrlimit");
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FHandler);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

private:
    rlimit FSaved{};
    void (*FHandler)(int) = nullptr;
};
