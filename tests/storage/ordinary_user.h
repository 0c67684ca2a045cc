// SPDX-License-Identifier: GPL-3.0-or-later
// Acting as an ordinary user in a test: permissions stop root from nothing.
#pragma once

#include <cerrno>
#include <functional>
#include <optional>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

// The user a test may act as when permissions must count: nobody when the
// tests run as root (for whom permissions stop nothing), else the user itself.
struct TOrdinaryUser {
    uid_t uid;
    gid_t gid;
};

inline std::optional<TOrdinaryUser> OrdinaryUser()
{
    if (::getuid() != 0)
        return TOrdinaryUser{::getuid(), ::getgid()};
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody || nobody->pw_uid == 0)
        return std::nullopt;
    return TOrdinaryUser{nobody->pw_uid, nobody->pw_gid};
}

// Runs action in a child process as OrdinaryUser() and returns its result (0
// to 124), or nothing when the child could not become that user or cannot
// enter the folder that holds the test's files (a temporary folder closed to
// other users). The child ends with _exit: nothing of the test runner runs
// twice.
inline std::optional<int> RunAsOrdinaryUser(const char *folder, const std::function<int()> &action)
{
    constexpr int cannotDrop = 125;
    const auto user = OrdinaryUser();
    if (!user)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        if (::getuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setresgid(user->gid, user->gid, user->gid) != 0
                || ::setresuid(user->uid, user->uid, user->uid) != 0))
            ::_exit(cannotDrop);
        if (::access(folder, X_OK) != 0)
            ::_exit(cannotDrop);
        int result = cannotDrop;
        try {
            result = action();
        } catch (...) {
            result = 124;
        }
        ::_exit(result);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == cannotDrop)
        return std::nullopt;
    return WEXITSTATUS(status);
}
