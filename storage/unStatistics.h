// SPDX-License-Identifier: GPL-3.0-or-later
// The player's statistics: running totals since the last reset and the last
// 1,000 games one by one, kept in statistics.ini beside settings.ini.
//
// The file is a profile file (see unProfile.h) written through the same commit
// as settings.ini, so a failed or interrupted write leaves the old file whole.
// Reading is strict: a file that is not a statistics file of this version, or
// whose values contradict each other, is refused and never written over, so a
// damaged file is never replaced by an empty set.
#pragma once

#include "storage/unProfile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace storage {

enum class TGameMode { Normal, Relaxed };

// One game as the statistics keep it; the game's end fills it in.
struct TGameRecord {
    std::int64_t ended = 0; // when the game ended: seconds since 1970-01-01 00:00 UTC
    int score = 0;
    int level = 1;              // the level reached
    int seconds = 0;            // how long it was played
    bool finished = false;      // ended by a full top layer; false: given up (a new game, Open, closing)
    std::array<int, 4> lines{}; // lines removed of 3, 4, 5 and 6 cubes
    bool hintUsed = false;
    int number = 0; // the game's number
    TGameMode mode = TGameMode::Normal;

    friend bool operator==(const TGameRecord &, const TGameRecord &) = default;
};

// The latest time a record holds: 9999-12-31 23:59:59 UTC.
inline constexpr std::int64_t LastRecordTime = 253402300799;

class TStatistics {
public:
    static constexpr std::size_t MaxGames = 1000;
    // Totals stop growing here: far beyond any real play, and exact in a double.
    static constexpr std::int64_t MaxTotal = 999'999'999'999'999;

    std::int64_t Played = 0;   // every game recorded
    std::int64_t Finished = 0; // of them, those that ended by a full top layer
    // Results are of finished games: a game given up stops at whatever it had.
    std::int64_t ScoreSum = 0;
    int BestScore = 0;
    int BestLevel = 0; // 0 before the first finished game
    // Counts are of every game.
    std::array<std::int64_t, 4> Lines{}; // lines of 3, 4, 5 and 6 cubes
    std::int64_t Seconds = 0;
    // Finished games in a row that each scored above the average of the
    // finished games before them (a first finished game: above 0). Any other
    // game, a given-up one too, ends the streak.
    std::int64_t Streak = 0;
    std::int64_t BestStreak = 0;
    std::deque<TGameRecord> Games; // the last MaxGames games, oldest first

    // Counts the game in and keeps it, dropping the oldest beyond MaxGames.
    // Values the file cannot hold are brought into range first (a negative
    // score counts as 0, a level below 1 as 1, a time outside 1970 to 9999 as
    // the nearest end of it).
    void Add(TGameRecord game);

    double AverageScore() const; // of the finished games; 0 without one
    double LinesPerGame() const; // lines of every length, over every game; 0 without one
    // Whether a finished game with this score would continue the streak.
    bool AboveAverage(int score) const;

    friend bool operator==(const TStatistics &, const TStatistics &) = default;
};

// Why the file was not read, or not written.
enum class TStatisticsProblem {
    None,
    NotAFile,   // a folder, a pipe, a device: never opened, never replaced
    TooLarge,   // beyond MaxStatisticsSize: not read, never written over
    Unreadable, // exists, but cannot be read (permissions)
    Damaged,    // not a statistics file, or values that cannot be
    Newer,      // written by a later version of the game
    Unwritable, // the commit failed (or the file would outgrow its limit): the old file stays
};

// The game writes about 60 KB for 1,000 games, at most 160 KB (every field
// at its longest).
inline constexpr std::size_t MaxStatisticsSize = std::size_t(1) << 20;
// The version this game writes and reads.
inline constexpr int StatisticsVersion = 1;

// statistics.ini in the folder of settings.ini, so the portable rule of
// unPaths decides for both.
std::string StatisticsPath(const std::string &settingsFile);

// A missing file gives empty statistics. On a problem, statistics is empty.
TStatisticsProblem ReadStatistics(const std::string &path, TStatistics &statistics);
// The same from a profile already read (which says nothing about what kind of
// file it came from).
TStatisticsProblem ReadStatistics(const TProfileFile &file, TStatistics &statistics);
// Every key of the statistics; lines of the file that are no key of them stay.
void WriteStatistics(TProfileFile &file, const TStatistics &statistics);

// Reads the file, adds the game and commits, making the folder if need be.
// A file that is refused stays exactly as it was and the game is not counted.
// statistics: what the file holds afterwards (empty when it was refused).
TStatisticsProblem RecordGame(const std::string &path, const TGameRecord &game, TStatistics &statistics);

// Deletes the file, whatever it holds: damaged, too large or from a newer
// version. A link is removed itself, never what it points to. A folder, pipe or
// device there is left alone (NotAFile); a file the player may not write is
// too (Unwritable), as a commit would leave it. A missing file is no problem.
TStatisticsProblem ResetStatistics(const std::string &path);

} // namespace storage
