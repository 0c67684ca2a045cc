// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unStatistics.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace fs = std::filesystem;

namespace {

// Keeps running totals and the most recent games in a statistics file, and refuses a file whose
// values do not parse or contradict each other. RecordGame runs the whole cycle: Inspect looks at
// the path, ReadStatistics parses and cross-checks the old figures, Add counts the game, and
// WriteStatistics fills the profile for the commit. Problems found in the file come back as a
// TStatisticsProblem. The formatting and parsing helpers form pairs that must change together, and
// Add forces values into the ranges that the parsers accept.
constexpr const char *Totals = "Statistics";
constexpr const char *GamesSection = "Games";
constexpr const char *LineKeys[] = {"Lines3", "Lines4", "Lines5", "Lines6"};
constexpr std::int64_t SecondsPerDay = 86400;

std::string GameKey(std::size_t n) { return "Game" + std::to_string(n); }

// Stops at MaxTotal instead of growing on, because ParseTotal refuses anything larger and the
// whole file would then read as damaged.
std::int64_t Capped(std::int64_t total, std::int64_t add) { return std::min(TStatistics::MaxTotal, total + add); }

// --- numbers and times as the file spells them --------------------------------

// Decimal digits only, with a minus sign where negative is allowed: the file is
// ours, so the wider syntax of ParseProfileInteger is not needed.
template <typename T>
bool ParseNumber(std::string_view text, T &value, bool negative = false)
{
    if (text.empty() || (text[0] == '-' && !negative))
        return false;
    const char *end = text.data() + text.size();
    // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" fail. "5x" fails because
    // parsing must reach the end, and a number too large for T is reported as an error.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

bool ParseTotal(std::string_view text, std::int64_t &value)
{
    return ParseNumber(text, value) && value <= TStatistics::MaxTotal;
}

bool ParseFlag(std::string_view text, bool &value)
{
    if (text != "0" && text != "1")
        return false;
    value = text == "1";
    return true;
}

// 2024-05-01T12:34:56Z: UTC, so a change of time zone moves nothing.
std::string FormatTime(std::int64_t t)
{
    using namespace std::chrono;
    // Expects t to be zero or more, as Add ensures; a negative one would give a negative
    // remainder. For 86461 the day is 1 and the second 61, which prints as 1970-01-02T00:01:01Z.
    const std::int64_t day = t / SecondsPerDay, second = t % SecondsPerDay;
    const year_month_day date{sys_days{days{day}}};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
    return text;
}

bool ParseTime(std::string_view text, std::int64_t &t)
{
    // Fixed widths: YYYY-MM-DDTHH:MM:SSZ.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return false;
    int field[6] = {};
    // Start and width of year, month, day, hour, minute and second within the 20 characters.
    const std::size_t at[6] = {0, 5, 8, 11, 14, 17}, width[6] = {4, 2, 2, 2, 2, 2};
    for (int i = 0; i < 6; ++i) {
        const std::string_view digits = text.substr(at[i], width[i]);
        if (digits.find_first_not_of("0123456789") != std::string_view::npos || !ParseNumber(digits, field[i]))
            return false;
    }
    using namespace std::chrono;
    const year_month_day date{year{field[0]}, month{static_cast<unsigned>(field[1])},
                              day{static_cast<unsigned>(field[2])}};
    // date.ok() knows the calendar, so 2023-02-29 is refused. A leap second written as 60 is
    // refused too, and years before 1970 would give negative times.
    if (field[0] < 1970 || !date.ok() || field[3] > 23 || field[4] > 59 || field[5] > 59)
        return false;
    // The reverse of FormatTime: 1970-01-02T00:01:01Z gives 1 * 86400 + 0 + 60 + 1 = 86461.
    t = sys_days{date}.time_since_epoch().count() * SecondsPerDay + field[3] * 3600 + field[4] * 60 + field[5];
    return true;
}

// --- one game: ended,score,level,seconds,finished,lines3,lines4,lines5,lines6,hint,number,mode

std::string FormatGame(const TGameRecord &g)
{
    std::string text = FormatTime(g.ended);
    // The order is the file format: ParseGame picks the fields by position, with the time at 0,
    // lines at 5 to 8, the hint at 9, the number at 10 and the mode at 11. The number may be
    // negative, and ParseGame allows a minus sign for that field alone.
    for (const int n : {g.score, g.level, g.seconds, g.finished ? 1 : 0, g.lines[0], g.lines[1], g.lines[2], g.lines[3],
                        g.hintUsed ? 1 : 0, g.number})
        text.append(1, ',').append(std::to_string(n));
    return text.append(g.mode == TGameMode::Relaxed ? ",relaxed" : ",normal");
}

bool ParseGame(std::string_view text, TGameRecord &g)
{
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // Stops at the thirteenth field, so a line full of commas does not fill the vector. A
        // trailing comma also yields a thirteenth, empty field, and the count check below refuses
        // both.
        if (comma == std::string_view::npos || fields.size() > 12)
            break;
        start = comma + 1;
    }
    if (fields.size() != 12)
        return false;
    // On failure g may be partly filled; the caller has to discard it.
    bool ok = ParseTime(fields[0], g.ended) && ParseNumber(fields[1], g.score) && ParseNumber(fields[2], g.level) &&
              g.level >= 1 && ParseNumber(fields[3], g.seconds) && ParseFlag(fields[4], g.finished) &&
              ParseFlag(fields[9], g.hintUsed) && ParseNumber(fields[10], g.number, true);
    for (std::size_t i = 0; i < g.lines.size(); ++i)
        ok = ok && ParseNumber(fields[5 + i], g.lines[i]);
    if (fields[11] == "normal")
        g.mode = TGameMode::Normal;
    else if (fields[11] == "relaxed")
        g.mode = TGameMode::Relaxed;
    else
        ok = false;
    return ok;
}

// --- the file as a whole --------------------------------------------------------------

// The totals must be able to come from the games kept: a file edited into
// contradiction is refused rather than shown as figures that cannot be.
bool Consistent(const TStatistics &s)
{
    // Keeps Streak <= BestStreak <= Finished <= Played, since only a finished game can lengthen a
    // streak. The score test that follows works like this: 3 finished games with a sum of 10
    // average 3.33, so the best must lie between 4 and 10.
    if (s.Finished > s.Played || s.Games.size() > static_cast<std::size_t>(s.Played) || s.Streak > s.BestStreak ||
        s.BestStreak > s.Finished)
        return false;
    // The best lies between the average (rounded up: scores are whole) and the sum.
    if (s.Finished == 0 ? s.ScoreSum != 0 || s.BestScore != 0 || s.BestLevel != 0
                        : s.BestScore > s.ScoreSum || s.BestLevel < 1 ||
                              s.ScoreSum / s.Finished + (s.ScoreSum % s.Finished != 0) > s.BestScore)
        return false;
    // Sums over the kept games only. Older games may have been dropped while the totals still
    // count them, so the sums are compared as lower bounds, not for equality.
    std::int64_t finished = 0, scores = 0, seconds = 0;
    std::array<std::int64_t, 4> lines{};
    for (const TGameRecord &g : s.Games) {
        // Mirrors Add: an unfinished game counts towards time and lines but not towards scores,
        // best values or the finished count.
        if (g.finished) {
            ++finished;
            scores += g.score;
            if (g.score > s.BestScore || g.level > s.BestLevel)
                return false;
        }
        seconds += g.seconds;
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i] += g.lines[i];
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] > s.Lines[i])
            return false;
    return finished <= s.Finished && scores <= s.ScoreSum && seconds <= s.Seconds;
}

// What is at path may be read: a regular file (or a link to one) within the
// limit that can be opened. Decided without opening anything else, so a pipe
// never blocks. exists: whether there is anything to read.
TStatisticsProblem Inspect(const std::string &path, bool &exists)
{
    exists = false;
    struct stat st {};
    // stat follows links, so a link whose target is gone also counts as no file. Other errors,
    // such as a folder that may not be searched, are reported rather than taken for an empty
    // start.
    if (::stat(path.c_str(), &st) != 0)
        return errno == ENOENT ? TStatisticsProblem::None : TStatisticsProblem::Unreadable;
    exists = true;
    if (!S_ISREG(st.st_mode))
        return TStatisticsProblem::NotAFile;
    if (static_cast<std::uint64_t>(st.st_size) > MaxStatisticsSize)
        return TStatisticsProblem::TooLarge;
    // Opened only to learn whether reading is permitted; nothing is read here. O_NONBLOCK keeps
    // the call from waiting should a pipe have taken the file's place since stat.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return TStatisticsProblem::Unreadable;
    ::close(fd);
    return TStatisticsProblem::None;
}

} // namespace

// --- TStatistics -----------------------------------------------------------------------

void TStatistics::Add(TGameRecord game)
{
    // These limits match what ParseTime and ParseGame accept. One record outside them would make
    // the whole file unreadable at the next start.
    game.ended = std::clamp<std::int64_t>(game.ended, 0, LastRecordTime);
    game.score = std::max(game.score, 0);
    game.level = std::max(game.level, 1);
    game.seconds = std::max(game.seconds, 0);
    for (int &n : game.lines)
        n = std::max(n, 0);

    // Must be asked before the totals include this game. A first finished game with 7 points
    // counts as above because 7 > 0; asked afterwards, it would be compared with its own average,
    // and 7 > 7 fails.
    const bool above = game.finished && AboveAverage(game.score);
    Played = Capped(Played, 1);
    if (game.finished) {
        Finished = Capped(Finished, 1);
        ScoreSum = Capped(ScoreSum, game.score);
        BestScore = std::max(BestScore, game.score);
        BestLevel = std::max(BestLevel, game.level);
    }
    for (std::size_t i = 0; i < Lines.size(); ++i)
        Lines[i] = Capped(Lines[i], game.lines[i]);
    Seconds = Capped(Seconds, game.seconds);
    // An unfinished game ends the streak, as does a score equal to the average or below it.
    Streak = above ? Capped(Streak, 1) : 0;
    BestStreak = std::max(BestStreak, Streak);
    Games.push_back(game);
    // Drops the oldest games first; the totals keep their share.
    while (Games.size() > MaxGames)
        Games.pop_front();
}

double TStatistics::AverageScore() const
{
    return Finished == 0 ? 0.0 : static_cast<double>(ScoreSum) / static_cast<double>(Finished);
}

double TStatistics::LinesPerGame() const
{
    std::int64_t lines = 0;
    for (const std::int64_t n : Lines)
        lines += n;
    // Divides by Played, not Finished, because Add counts the lines of unfinished games too.
    return Played == 0 ? 0.0 : static_cast<double>(lines) / static_cast<double>(Played);
}

// With a sum of 10 over 3 games the whole part is 3: a score of 4 is above 3.33 and passes, a
// score of 3 is not. Before any finished game, every positive score is above average.
bool TStatistics::AboveAverage(int score) const
{
    // score > ScoreSum / Finished exactly, without the product that could
    // overflow: with q the whole part of the quotient, score > q is the same.
    return Finished == 0 ? score > 0 : score > ScoreSum / Finished;
}

// --- the file -------------------------------------------------------------------------

std::string StatisticsPath(const std::string &settingsFile)
{
    return (fs::path(settingsFile).parent_path() / "statistics.ini").string();
}

TStatisticsProblem ReadStatistics(const TProfileFile &file, TStatistics &statistics)
{
    statistics = {};
    if (file.TooLarge())
        return TStatisticsProblem::TooLarge;
    const auto text = [&](const char *section, const std::string &key) { return file.ReadString(section, key, ""); };
    int version = 0;
    // A missing key reads as empty text and fails here, so an empty or absent file would count as
    // damaged. Callers that allow for a missing file must settle that before calling.
    if (!ParseNumber(text(Totals, "Version"), version) || version < 1)
        return TStatisticsProblem::Damaged;
    // Tested before the other keys are parsed, so a file in a later format is reported as newer
    // and not as damaged.
    if (version > StatisticsVersion)
        return TStatisticsProblem::Newer;

    // Filled apart from the caller's object and moved there only once everything has passed; on
    // failure the caller keeps the empty statistics set above.
    TStatistics s;
    std::int64_t games = 0;
    bool ok = ParseTotal(text(Totals, "Played"), s.Played) && ParseTotal(text(Totals, "Finished"), s.Finished) &&
              ParseTotal(text(Totals, "ScoreSum"), s.ScoreSum) && ParseNumber(text(Totals, "BestScore"), s.BestScore) &&
              ParseNumber(text(Totals, "BestLevel"), s.BestLevel) && ParseTotal(text(Totals, "Seconds"), s.Seconds) &&
              ParseTotal(text(Totals, "Streak"), s.Streak) && ParseTotal(text(Totals, "BestStreak"), s.BestStreak) &&
              ParseTotal(text(Totals, "Games"), games) && games <= static_cast<std::int64_t>(TStatistics::MaxGames);
    for (std::size_t i = 0; ok && i < s.Lines.size(); ++i)
        ok = ParseTotal(text(Totals, LineKeys[i]), s.Lines[i]);
    // The bound on games limits this loop whatever number the file states. The first bad line ends
    // it, and the file is then refused as a whole.
    for (std::int64_t n = 1; ok && n <= games; ++n)
        ok = ParseGame(text(GamesSection, GameKey(static_cast<std::size_t>(n))), s.Games.emplace_back());
    if (!ok || !Consistent(s))
        return TStatisticsProblem::Damaged;
    statistics = std::move(s);
    return TStatisticsProblem::None;
}

TStatisticsProblem ReadStatistics(const std::string &path, TStatistics &statistics)
{
    statistics = {};
    bool exists = false;
    const TStatisticsProblem problem = Inspect(path, exists);
    // A missing file is no problem: the result is None with empty statistics.
    if (problem != TStatisticsProblem::None || !exists)
        return problem;
    return ReadStatistics(TProfileFile(path, MaxStatisticsSize), statistics);
}

void WriteStatistics(TProfileFile &file, const TStatistics &s)
{
    const auto total = [&](const char *key, std::int64_t value) {
        file.WriteString(Totals, key, std::to_string(value));
    };
    total("Version", StatisticsVersion);
    total("Played", s.Played);
    total("Finished", s.Finished);
    total("ScoreSum", s.ScoreSum);
    total("BestScore", s.BestScore);
    total("BestLevel", s.BestLevel);
    for (std::size_t i = 0; i < s.Lines.size(); ++i)
        total(LineKeys[i], s.Lines[i]);
    total("Seconds", s.Seconds);
    total("Streak", s.Streak);
    total("BestStreak", s.BestStreak);
    // Tells the reader how many GameN keys to take; keys beyond that count are ignored.
    total("Games", static_cast<std::int64_t>(s.Games.size()));
    // Numbered from 1 with the oldest first, so once the oldest game is dropped, each remaining
    // one moves down a key.
    for (std::size_t n = 0; n < s.Games.size(); ++n)
        file.WriteString(GamesSection, GameKey(n + 1), FormatGame(s.Games[n]));
}

TStatisticsProblem RecordGame(const std::string &path, const TGameRecord &game, TStatistics &statistics)
{
    statistics = {};
    bool exists = false;
    if (const TStatisticsProblem problem = Inspect(path, exists); problem != TStatisticsProblem::None)
        return problem;
    // One object serves for reading and writing, so the new figures go into the same text that the
    // old ones were parsed from.
    TProfileFile file(path, MaxStatisticsSize);
    TStatistics before;
    // A file that appeared since the look above is read all the same.
    if (exists || file.TooLarge() || !file.Text().empty())
        if (const TStatisticsProblem problem = ReadStatistics(file, before); problem != TStatisticsProblem::None)
            return problem;

    // The old figures are kept so that a failed write can hand back what the file still holds,
    // without the new game.
    TStatistics after = before;
    after.Add(game);
    // Changes only the profile in memory; the disk is untouched until Commit, so the size check
    // can still turn back.
    WriteStatistics(file, after);
    // Lines of someone else's beside ours could push it past what is read back.
    if (file.Text().size() > MaxStatisticsSize) {
        statistics = std::move(before);
        return TStatisticsProblem::Unwritable;
    }
    try {
        std::error_code ignored; // a folder that cannot be made fails the commit
        // Needed for a first game, when the folder may not exist yet.
        fs::create_directories(fs::path(path).parent_path(), ignored);
        file.Commit();
    } catch (const TProfileWriteError &) {
        statistics = std::move(before);
        return TStatisticsProblem::Unwritable;
    }
    statistics = std::move(after);
    return TStatisticsProblem::None;
}

TStatisticsProblem ResetStatistics(const std::string &path)
{
    struct stat st {};
    // lstat looks at the link itself, so a dangling link is still found and removed. Nothing at
    // the path already counts as reset.
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? TStatisticsProblem::None : TStatisticsProblem::Unwritable;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return TStatisticsProblem::NotAFile;
    // As the commit does: the folder allows the removal, the file's own mode decides.
    if (S_ISREG(st.st_mode) && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return TStatisticsProblem::Unwritable;
    // For a link, unlink removes the link and leaves its target. ENOENT means the file vanished
    // since lstat, which is the wanted outcome and so counts as success.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT ? TStatisticsProblem::None : TStatisticsProblem::Unwritable;
}

} // namespace storage
