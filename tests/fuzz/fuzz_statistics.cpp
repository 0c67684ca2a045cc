// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as statistics.ini: a file that is read holds figures that can be,
// survives writing and reading back, and takes one more game; a file that is
// refused is refused by recording too and stays byte for byte as it was.
#include "fuzz_folder.h"
#include "storage/unStatistics.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace storage;

namespace {

std::string Folder() { return FuzzFolder("fuzz-statistics"); }

std::string Bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TStatistics ReadOrAbort(const std::string &path)
{
    TStatistics s;
    if (ReadStatistics(path, s) != TStatisticsProblem::None)
        std::abort();
    return s;
}

// The game to add, from the first bytes: values out of range included.
TGameRecord GameFrom(const std::uint8_t *data, std::size_t size)
{
    TGameRecord g;
    if (size == 0)
        return g;
    const int n = static_cast<std::int8_t>(data[0]);
    g.ended = std::int64_t(n) * 4'000'000'000;
    g.score = n * 1000;
    g.level = n / 8;
    g.seconds = n * 17;
    g.finished = (n & 1) != 0;
    g.hintUsed = (n & 2) != 0;
    g.lines = {n, n / 2, -n, n & 3};
    g.number = n * 123457;
    g.mode = (n & 4) != 0 ? TGameMode::Relaxed : TGameMode::Normal;
    return g;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input = Folder() + "/statistics.ini";
    const std::string fresh = Folder() + "/fresh.ini";
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    std::filesystem::remove(fresh);
    const TGameRecord game = GameFrom(data, size);

    TStatistics read;
    const TStatisticsProblem problem = ReadStatistics(input, read);
    if (problem != TStatisticsProblem::None) {
        TStatistics after;
        if (read != TStatistics{} || RecordGame(input, game, after) != problem || after != TStatistics{} ||
            Bytes(input) != std::string(reinterpret_cast<const char *>(data), size))
            std::abort();
        return 0;
    }
    if (read.Games.size() > TStatistics::MaxGames || read.Finished > read.Played || read.Streak > read.BestStreak ||
        read.BestStreak > read.Finished || read.AverageScore() > read.BestScore)
        std::abort();

    // Written alone into a new file, it reads back the same.
    TProfileFile out(fresh, MaxStatisticsSize);
    WriteStatistics(out, read);
    out.Commit();
    if (ReadOrAbort(fresh) != read)
        std::abort();

    // One more game over the input itself, its other lines kept.
    TStatistics want = read, after;
    want.Add(game);
    if (RecordGame(input, game, after) != TStatisticsProblem::None || after != want || ReadOrAbort(input) != want ||
        after.Played != std::min(read.Played + 1, TStatistics::MaxTotal))
        std::abort();
    return 0;
}
