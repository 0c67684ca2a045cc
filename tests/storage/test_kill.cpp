// SPDX-License-Identifier: GPL-3.0-or-later
// SIGKILL at random moments while a driver commits profile files: each file
// is always exactly one whole version, and the next successful commit leaves
// no temporary file behind. The kill moments come from a seed
// (TRQ_KILL_SEED); TRQ_KILLS sets how many.
#include "tests/storage/kill_versions.h"
#include "tests/storage/storage_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace storage;

namespace {

unsigned FromEnvironment(const char *name, unsigned fallback)
{
    const char *value = std::getenv(name);
    return value && *value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

// The driver, its stdin to go on and its stdout to read.
class TDriver {
public:
    explicit TDriver(const std::string &folder)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        FPid = ::fork();
        if (FPid == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::execl(TRQ_KILL_DRIVER, TRQ_KILL_DRIVER, folder.c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        FIn = in[1];
        FOut = ::fdopen(out[0], "r");
    }
    ~TDriver()
    {
        Kill();
        if (FIn >= 0)
            ::close(FIn);
        std::fclose(FOut);
    }
    TDriver(const TDriver &) = delete;
    TDriver &operator=(const TDriver &) = delete;

    // The next line without its LF; empty at the end of the output.
    std::string Line()
    {
        char buffer[256];
        if (!std::fgets(buffer, sizeof buffer, FOut))
            return {};
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        return line;
    }
    void Go() { ASSERT_EQ(::write(FIn, "g", 1), 1); }
    void EndInput()
    {
        ::close(FIn);
        FIn = -1;
    }
    void Kill()
    {
        if (FPid > 0 && FStatus < 0)
            ::kill(FPid, SIGKILL);
        Wait();
    }
    int Wait()
    {
        while (FPid > 0 && FStatus < 0)
            if (::waitpid(FPid, &FStatus, 0) < 0 && errno != EINTR)
                break;
        return FStatus;
    }

private:
    pid_t FPid = -1;
    int FStatus = -1;
    int FIn = -1;
    FILE *FOut = nullptr;
};

// The versions the driver has reported as committed.
struct TReported {
    int settings = 0;
    int game = 0;

    // Reads one line into the record; false at "ready" or at the end.
    bool Take(const std::string &line)
    {
        if (line.starts_with("settings "))
            settings = std::stoi(line.substr(9));
        else if (line.starts_with("game "))
            game = std::stoi(line.substr(5));
        else
            return false;
        return true;
    }
};

std::vector<std::string> Temporaries(const std::filesystem::path &folder)
{
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".tmp") != std::string::npos)
            found.push_back(entry.path().filename().string());
    return found;
}

// The exact text of version n, written fresh by the storage layer (a file
// committed over and over keeps the layout of its first commit).
class TReferences {
public:
    const std::string &Settings(int n) { return Get(FSettings, n, [&] { WriteSettings(Fresh("settings.ini"), SettingsVersion(n)); }); }
    const std::string &Game(int n) { return Get(FGame, n, [&] { WriteGameVersion(n, Fresh("game.sav")); }); }

private:
    std::string Fresh(const std::string &name)
    {
        FLast = FDir.File(name);
        std::filesystem::remove(FLast);
        return FLast;
    }
    const std::string &Get(std::map<int, std::string> &cache, int n, const std::function<void()> &write)
    {
        auto found = cache.find(n);
        if (found == cache.end()) {
            write();
            found = cache.emplace(n, ReadBytes(FLast)).first;
        }
        return found->second;
    }

    TTempDir FDir;
    std::string FLast;
    std::map<int, std::string> FSettings, FGame;
};

TEST(KillDuringCommit, EveryFileIsOneWholeVersionAndNoTemporaryOutlivesTheNextCommit)
{
    const unsigned seed = FromEnvironment("TRQ_KILL_SEED", 20261216);
    const unsigned kills = FromEnvironment("TRQ_KILLS", 200);
    SCOPED_TRACE("TRQ_KILL_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> linesBeforeKill(0, 4);
    std::uniform_int_distribution<int> microsecondsAfterThem(0, 3000);

    const TTempDir dir;
    const std::string settings = dir.File("settings.ini");
    const std::string game = dir.File("game.sav");
    TReferences references;
    TReported onDisk; // the versions the files held after the last kill
    unsigned insideACommit = 0;
    for (unsigned k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        TDriver driver(dir.Path().string());
        TReported reported = onDisk;
        std::string line;
        while (reported.Take(line = driver.Line())) {
        }
        ASSERT_EQ(line, "ready");
        // The driver waits after two successful commits: nothing may be left over.
        ASSERT_EQ(Temporaries(dir.Path()), std::vector<std::string>{});
        driver.Go();
        for (int n = linesBeforeKill(rng); n > 0; --n)
            reported.Take(driver.Line());
        const auto killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(microsecondsAfterThem(rng));
        while (std::chrono::steady_clock::now() < killAt) {
        }
        driver.Kill();
        while (reported.Take(driver.Line())) {
        }
        const int status = driver.Wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "driver ended by itself: " << status;

        // Settings n+1 follows game n, and game n follows settings n.
        onDisk = {SettingsVersionOf(settings), GameVersionOf(game)};
        const int nextSettings = std::max(reported.settings, reported.game) + 1;
        EXPECT_TRUE(onDisk.settings == reported.settings || onDisk.settings == nextSettings)
            << onDisk.settings << " after " << reported.settings;
        EXPECT_TRUE(onDisk.game == reported.game || onDisk.game == reported.settings)
            << onDisk.game << " after " << reported.game;
        ASSERT_EQ(ReadBytes(settings), references.Settings(onDisk.settings));
        ASSERT_EQ(ReadBytes(game), references.Game(onDisk.game));
        if (!Temporaries(dir.Path()).empty())
            ++insideACommit;
    }
    TDriver last(dir.Path().string());
    TReported reported;
    std::string line;
    while (reported.Take(line = last.Line())) {
    }
    EXPECT_EQ(line, "ready");
    EXPECT_EQ(Temporaries(dir.Path()), std::vector<std::string>{});
    last.EndInput();
    EXPECT_EQ(last.Wait(), 0);
    std::cout << kills << " kills with seed " << seed << ", " << insideACommit
              << " of them between a temporary's creation and its rename\n";
    RecordProperty("kills_inside_a_commit", static_cast<int>(insideACommit));
}

} // namespace
