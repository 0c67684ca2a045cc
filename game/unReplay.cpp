// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/unReplay.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>

#ifndef TRQ_VERSION
// Used when the build defines no version; the recorder copies the macro into Version and from
// there into every replay it starts.
#define TRQ_VERSION "0"
#endif

namespace game {

namespace {

// The position of a letter is the numeric value of its kind: FormatReplay indexes with the kind
// and EventLine casts the position back. Reordering the ticks in TGameEventKind without this
// string would change what existing replays mean.
constexpr std::string_view TickLetters = "cfrb"; // in the order of TGameEventKind's ticks
// CleanVersion cuts to this length and HeaderLine refuses more, so both must use the same limit
// for a written version to read back.
constexpr std::size_t MaxVersionLength = 64;
// The header's keys, in the order they are written; the switch of
// TParser::HeaderLine takes them by their place here.
constexpr std::string_view HeaderKeys[] = {"version", "number", "mode",  "blink", "phase",  "moved",
                                           "score",   "level",  "turns", "ended", "digest", "events"};
// Lines of a text besides the events: the first, twelve keys and "end".
constexpr std::size_t FrameLines = 14;
// Tick runs on one line before a new line starts, so that lines stay readable.
constexpr int RunsPerLine = 16;

struct TAction {
    std::string_view word;
    TGameEventKind kind;
    int numbers; // coordinates that follow the word
};
// FormatReplay and EventLine share this table, so a word added here is both written and read.
// Every kind that is not a tick needs a row, because ActionOf relies on finding one.
constexpr TAction Actions[] = {
    {"pick", TGameEventKind::Pick, 3},     {"drop", TGameEventKind::Drop, 2}, {"clear", TGameEventKind::Clear, 0},
    {"next", TGameEventKind::Next, 0},     {"undo", TGameEventKind::Undo, 0}, {"pause", TGameEventKind::Pause, 0},
    {"resume", TGameEventKind::Resume, 0},
};

// The kind must be one of the actions, not a tick: the search result is dereferenced without a
// test for the end.
const TAction &ActionOf(TGameEventKind kind)
{
    return *std::find_if(std::begin(Actions), std::end(Actions), [kind](const TAction &a) { return a.kind == kind; });
}

// Appends every part: messages are made of words, names and numbers.
template <class... T>
std::string Cat(const T &...parts)
{
    std::string text;
    (text.append(parts), ...);
    return text;
}

std::string Quoted(std::string_view name) { return Cat("'", name, "'"); }

// How an error message names an event.
std::string Describe(TGameEventKind kind)
{
    switch (kind) {
    case TGameEventKind::TurnClockTick:
        return "a tick of the turn clock";
    case TGameEventKind::FallTick:
        return "a fall tick";
    case TGameEventKind::RemovalTick:
        return "a removal tick";
    case TGameEventKind::BlinkTick:
        return "a blink tick";
    // The ticks are all handled above, so only kinds with a row in Actions reach ActionOf.
    default:
        return Quoted(ActionOf(kind).word);
    }
}

// Bytes from 0x80 up fail on either kind of platform: as a signed char they are negative, below
// the blank, and as an unsigned one they lie above '~'.
bool VersionCharacter(char c) { return c >= ' ' && c <= '~'; }

// Printable, at most MaxVersionLength characters, never empty: a version that
// would not read back as itself is written so that it does.
std::string CleanVersion(const std::string &version)
{
    // Trimming comes last because the cut may itself leave a blank at the end. The reader strips
    // outer blanks, so a version written with them would not come back equal.
    std::string clean = version.substr(0, MaxVersionLength);
    for (char &c : clean)
        if (!VersionCharacter(c))
            c = '?';
    const auto first = clean.find_first_not_of(' ');
    const auto last = clean.find_last_not_of(' ');
    // An empty or all-blank version finds no first character and becomes "0", since HeaderLine
    // refuses an empty one.
    return first == std::string::npos ? "0" : clean.substr(first, last - first + 1);
}

// A token as an error message quotes it: short and printable.
std::string Quote(std::string_view token)
{
    std::string shown(token.substr(0, 24));
    for (char &c : shown)
        if (!VersionCharacter(c))
            c = '?';
    return Cat("'", shown, token.size() > 24 ? "...'" : "'");
}

// Decimal digits only, within lo..hi.
bool ReadNumber(std::string_view token, std::uint64_t lo, std::uint64_t hi, std::uint64_t &value)
{
    // Twenty digits are enough for the largest 64-bit value, 18446744073709551615. A longer token
    // is refused even if it is only padded with zeros.
    if (token.empty() || token.size() > 20)
        return false;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // Comparing end with the token's end refuses "12x", which from_chars alone would read as 12. A
    // number outside lo..hi has already been stored in value, so callers may use value only after
    // true.
    return error == std::errc() && end == token.data() + token.size() && token[0] != '+' && value >= lo && value <= hi;
}

// The blank-separated tokens of a line, one at a time: a line may hold
// millions of them.
class TTokens {
public:
    // Keeps a view, not a copy: the text behind the line must outlive this object and every token
    // taken from it.
    explicit TTokens(std::string_view line) : FRest(line) {}
    bool Next(std::string_view &token)
    {
        const std::size_t from = FRest.find_first_not_of(" \t");
        if (from == std::string_view::npos)
            return false;
        FRest.remove_prefix(from);
        // Without a blank after the token find_first_of returns npos, the largest size_t, so min
        // takes the rest of the line.
        const std::size_t end = std::min(FRest.find_first_of(" \t"), FRest.size());
        token = FRest.substr(0, end);
        FRest.remove_prefix(end);
        return true;
    }
    bool AtEnd() const { return FRest.find_first_not_of(" \t") == std::string_view::npos; }
    // The rest of the line without the blanks around it.
    std::string_view Rest() const
    {
        const std::size_t from = FRest.find_first_not_of(" \t");
        return from == std::string_view::npos ? std::string_view()
                                              : FRest.substr(from, FRest.find_last_not_of(" \t") + 1 - from);
    }

private:
    std::string_view FRest;
};

// A line's only token after the one already read, or an empty one.
std::string_view OnlyValue(TTokens &tokens)
{
    // A missing value and a surplus one both give an empty view, which no caller accepts. So
    // "score 5 6" fails with the message that 'score' needs a number.
    std::string_view value;
    return tokens.Next(value) && tokens.AtEnd() ? value : std::string_view();
}

// Reads the text once from front to back: the first line, the header up to "events", the entries
// up to "end", then nothing but blank lines. The first error throws TReplayError and no partial
// replay is returned.
class TParser {
public:
    TParser(std::string_view text, const TReplayLimits &limits) : FText(text), FLimits(limits) {}

    TReplay Parse()
    {
        if (FText.size() > FLimits.maxBytes)
            throw TReplayError(0, Cat("larger than ", std::to_string(FLimits.maxBytes), " bytes"));
        std::string_view line;
        if (!NextLine(line))
            throw TReplayError(0, "empty: no replay");
        FirstLine(line);
        // Ends when HeaderLine has accepted the "events" key, which therefore closes the header.
        while (!FInEvents) {
            if (!NextLine(line))
                Fail("the text ends before the events begin: it is cut short");
            HeaderLine(line);
        }
        bool ended = false;
        while (!ended) {
            if (!NextLine(line))
                Fail("the text ends before its 'end' line: it is cut short");
            ended = EventLine(line);
        }
        // NextLine still applies its line limit and its control character check to these trailing
        // lines.
        while (NextLine(line))
            if (!TTokens(line).AtEnd())
                Fail("text after the 'end' line");
        // Moves the result out of the member, so one parser serves for one Parse.
        return std::move(FReplay);
    }

private:
    // FLine is the number of the last line read. When the text ends too early the error therefore
    // names its last line.
    [[noreturn]] void Fail(const std::string &reason) const { throw TReplayError(FLine, reason); }

    bool NextLine(std::string_view &line)
    {
        if (FPos >= FText.size())
            return false;
        // The last line may lack its newline; find then gives npos and min gives the size. FPos
        // ends one past the size in that case, which is why the test above uses >=.
        const std::size_t end = std::min(FText.find('\n', FPos), FText.size());
        line = FText.substr(FPos, end - FPos);
        FPos = end + 1;
        if (++FLine > FLimits.maxLines)
            Fail(Cat("more than ", std::to_string(FLimits.maxLines), " lines"));
        // Must come before the control character check, which would otherwise refuse every line of
        // a text with CR LF line ends.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The cast keeps bytes from 0x80 up from comparing as negative and being taken for control
        // characters. Tabs pass because TTokens treats them as blanks.
        for (char c : line)
            if (static_cast<unsigned char>(c) < ' ' && c != '\t')
                Fail("a control character");
        return true;
    }

    void FirstLine(std::string_view line)
    {
        TTokens tokens(line);
        std::string_view magic;
        if (!tokens.Next(magic) || magic != ReplayMagic)
            Fail(Cat("not a replay: the first line is not '", ReplayMagic, " ", std::to_string(ReplayFormat), "'"));
        // If the format is missing, given is empty, ReadNumber refuses it and the message quotes
        // an empty token.
        const std::string_view given = OnlyValue(tokens);
        std::uint64_t format = 0;
        if (!ReadNumber(given, 0, UINT32_MAX, format) || format != ReplayFormat)
            Fail(Cat("replay format ", Quote(given), " is not known: this game reads format ",
                     std::to_string(ReplayFormat)));
    }

    // The number is read in 64 bits and checked against hi before the cast, so hi must fit the
    // field's type: INT_MAX for the int fields, UINT32_MAX for the game number.
    template <class T>
    void Number(std::string_view key, std::string_view value, std::uint64_t lo, std::uint64_t hi, T &field)
    {
        std::uint64_t number = 0;
        if (!ReadNumber(value, lo, hi, number))
            Fail(Cat(Quoted(key), " needs a number from ", std::to_string(lo), " to ", std::to_string(hi)));
        field = static_cast<T>(number);
    }

    void Choice(std::string_view key, std::string_view value, std::string_view yes, std::string_view no, bool &field)
    {
        if (value != yes && value != no)
            Fail(Cat(Quoted(key), " is ", Quoted(yes), " or ", Quoted(no)));
        field = value == yes;
    }

    // Accepts the keys in any order, each once, as long as "events" comes last. Blank lines are
    // skipped.
    void HeaderLine(std::string_view line)
    {
        TTokens tokens(line);
        std::string_view name;
        if (!tokens.Next(name))
            return;
        const auto key = std::find(std::begin(HeaderKeys), std::end(HeaderKeys), name);
        if (key == std::end(HeaderKeys))
            Fail(Cat("unknown key ", Quote(name)));
        const auto index = static_cast<std::size_t>(key - std::begin(HeaderKeys));
        if (FSeen[index])
            Fail(Cat(Quoted(*key), " given twice"));
        FSeen[index] = true;
        TReplay &r = FReplay;
        // Handled before OnlyValue because a version may contain blanks, which would make it look
        // like several values.
        if (index == 0) {
            const std::string_view version = tokens.Rest();
            if (version.empty() || version.size() > MaxVersionLength ||
                !std::all_of(version.begin(), version.end(), VersionCharacter))
                Fail(Cat("'version' needs up to ", std::to_string(MaxVersionLength), " printable characters"));
            r.version = std::string(version);
            return;
        }
        const std::string_view value = OnlyValue(tokens);
        switch (index) {
        case 1:
            Number(name, value, 0, UINT32_MAX, r.number);
            break;
        case 2:
            Choice(name, value, "relaxed", "normal", r.relaxed);
            break;
        case 3:
            Choice(name, value, "on", "off", r.blink);
            break;
        case 4:
            Choice(name, value, "1", "0", r.phase);
            break;
        case 5:
            Choice(name, value, "yes", "no", r.moved);
            break;
        case 6:
            Number(name, value, 0, INT_MAX, r.score);
            break;
        case 7:
            Number(name, value, 1, INT_MAX, r.level);
            break;
        case 8:
            Number(name, value, 0, INT_MAX, r.turns);
            break;
        case 9:
            Choice(name, value, "yes", "no", r.ended);
            break;
        case 10: {
            std::uint64_t digest = 0;
            // Sixteen hexadecimal digits always fit into 64 bits. Digits of either case are read;
            // a "0x" prefix is not, since reading stops at the x and end then differs from the
            // token's end.
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), digest, 16);
            if (value.size() != 16 || error != std::errc() || end != value.data() + value.size())
                Fail("'digest' needs 16 hexadecimal digits");
            r.digest = digest;
            break;
        }
        case 11:
            Number(name, value, 0, FLimits.maxEvents, FAnnounced);
            // "events" was marked as seen above, so this finds any of the other eleven keys that
            // is absent. After it every header field of the replay has been set from the text.
            for (std::size_t i = 0; i < std::size(HeaderKeys); ++i)
                if (!FSeen[i])
                    Fail(Cat("no ", Quoted(HeaderKeys[i]), " before the events"));
            FInEvents = true;
            break;
        }
    }

    // True at the "end" line.
    bool EventLine(std::string_view line)
    {
        // Ticks and actions may share a line in any mix; the line breaks FormatReplay makes are
        // for reading only and carry no meaning here.
        TTokens tokens(line);
        std::string_view token;
        for (bool first = true; tokens.Next(token); first = false) {
            if (token == "end") {
                if (!first || !tokens.AtEnd())
                    Fail("'end' stands alone on its line");
                // Both numbers count single events, not entries: "c12 next" is 13. A difference
                // shows that part of the text was lost or added.
                if (FCount != FAnnounced)
                    Fail(Cat(std::to_string(FAnnounced), " events announced, ", std::to_string(FCount), " given"));
                return true;
            }
            TReplayEntry entry;
            entry.line = FLine;
            // A tick is a lone letter or a letter followed by a digit: "c" is one tick of the turn
            // clock and "f30" thirty fall ticks. The second character tells them from "clear" and
            // "resume", which start with tick letters too.
            const auto letter = TickLetters.find(token[0]);
            if (letter != std::string_view::npos && (token.size() == 1 || (token[1] >= '0' && token[1] <= '9'))) {
                entry.event.kind = static_cast<TGameEventKind>(letter);
                std::uint64_t count = 1;
                if (token.size() > 1 && !ReadNumber(token.substr(1), 1, FLimits.maxEvents, count))
                    Fail(Cat("the count of ", Quote(token), " is not from 1 to ", std::to_string(FLimits.maxEvents)));
                entry.count = static_cast<std::uint32_t>(count);
            } else {
                const auto action = std::find_if(std::begin(Actions), std::end(Actions),
                                                 [token](const TAction &a) { return a.word == token; });
                if (action == std::end(Actions))
                    Fail(Cat("unknown event ", Quote(token)));
                entry.event.kind = action->kind;
                // Maps the numbers onto fields by their count: "pick 2 3 4" fills x, y and z,
                // while "drop 2 5" fills x and z and leaves y at 0. That 0 matters, as Step
                // compares the whole event with the one TMoves reports.
                std::uint8_t *coordinates[] = {&entry.event.x, action->numbers == 3 ? &entry.event.y : &entry.event.z,
                                               &entry.event.z};
                for (int n = 0; n < action->numbers; ++n) {
                    std::uint64_t value = 0;
                    std::string_view number;
                    // The upper bound also makes sure that the value fits the 8-bit coordinate.
                    if (!tokens.Next(number) || !ReadNumber(number, 1, BoardSize, value))
                        Fail(Cat(Quoted(action->word), " needs ", std::to_string(action->numbers),
                                 " numbers from 1 to ", std::to_string(BoardSize)));
                    *coordinates[n] = static_cast<std::uint8_t>(value);
                }
            }
            // Checked after each entry, and one entry adds at most maxEvents, so a long list of
            // large counts is stopped before the sum can run away.
            FCount += entry.count;
            if (FCount > FLimits.maxEvents)
                Fail(Cat("more than ", std::to_string(FLimits.maxEvents), " events"));
            // As many as a recording may hold: it writes at most one per line.
            if (FReplay.entries.size() >= FLimits.maxLines)
                Fail(Cat("more than ", std::to_string(FLimits.maxLines), " runs of ticks and actions"));
            FReplay.entries.push_back(entry);
        }
        return false;
    }

    std::string_view FText;
    TReplayLimits FLimits;
    std::size_t FPos = 0;
    std::uint32_t FLine = 0;
    TReplay FReplay;
    bool FSeen[std::size(HeaderKeys)] = {};
    bool FInEvents = false;
    std::uint64_t FAnnounced = 0;
    std::uint64_t FCount = 0;
};

// The selection is a flag in the cell, not a stored position, so the whole box is searched.
std::optional<TCellRef> SelectedCell(const TBoard &board)
{
    for (int x = 1; x <= BoardSize; ++x)
        for (int y = 1; y <= BoardSize; ++y)
            for (int z = 1; z <= BoardSize; ++z)
                if (board(x, y, z).Selected)
                    return TCellRef{x, y, z};
    return std::nullopt;
}

} // namespace

// A run of ticks is one entry but counts in full, as the "events" line and the player's total need
// it.
std::uint64_t EventCount(const TReplay &replay)
{
    std::uint64_t count = 0;
    for (const TReplayEntry &e : replay.entries)
        count += e.count;
    return count;
}

std::uint64_t GameDigest(const TGame &game)
{
    // FNV-1a over the bytes, low byte first.
    std::uint64_t hash = 0xCBF29CE484222325u;
    const auto add = [&hash](std::uint64_t value, int bytes) {
        // Taking the bytes by shifting gives the same digest whatever the byte order of the
        // machine.
        for (int i = 0; i < bytes; ++i, value >>= 8) {
            hash ^= value & 0xFF;
            hash *= 0x100000001B3u;
        }
    };
    // The order of the fields and their widths are part of the digest: changing either makes every
    // stored replay differ. Score, level and turns are left out; Mismatch compares them by
    // themselves.
    for (const TCell &c : game.Board.Cells) {
        // One byte holds both flags: 1 for a plain cube, 3 for a picked one, 0 for an empty cell.
        add((c.Occupied ? 1u : 0u) | (c.Selected ? 2u : 0u), 1);
        add(c.Color, 4);
    }
    for (TColor c : game.NextColors)
        add(c, 4);
    // The state of the draws makes two games differ even when their boards agree but their coming
    // cubes would not.
    add(game.DrawState(), 8);
    return hash;
}

TReplayError::TReplayError(std::uint32_t line, const std::string &reason)
    : std::runtime_error(line ? Cat("line ", std::to_string(line), ": ", reason) : reason), FLine(line), FReason(reason)
{
}

// Writes what TParser reads, with "events" as the last key because the parser ends the header
// there. Entries 3 clock ticks, 1 fall tick and a pick at 2, 3, 4 become the line "c3 f pick 2 3
// 4".
std::string FormatReplay(const TReplay &r)
{
    std::string out;
    const auto key = [&out](std::string_view name, const std::string &value) {
        out.append(name).append(1, ' ').append(value).append(1, '\n');
    };
    key(ReplayMagic, std::to_string(ReplayFormat));
    key("version", CleanVersion(r.version));
    key("number", std::to_string(r.number));
    key("mode", r.relaxed ? "relaxed" : "normal");
    key("blink", r.blink ? "on" : "off");
    key("phase", r.phase ? "1" : "0");
    key("moved", r.moved ? "yes" : "no");
    key("score", std::to_string(r.score));
    key("level", std::to_string(r.level));
    key("turns", std::to_string(r.turns));
    key("ended", r.ended ? "yes" : "no");
    // Sixteen digits and the terminating zero. The padding with zeros is needed, as the parser
    // refuses a digest of any other length.
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(r.digest));
    key("digest", digest);
    key("events", std::to_string(EventCount(r)));
    int runs = 0; // tokens on the line so far
    for (const TReplayEntry &e : r.entries) {
        if (runs > 0)
            out += ' ';
        if (IsTick(e.event.kind)) {
            out += TickLetters[static_cast<std::size_t>(e.event.kind)];
            // A count of 1 is left out; the parser reads a bare letter as one tick.
            if (e.count != 1)
                out += std::to_string(e.count);
            // Leaves the line open for the next entry. The sixteenth run falls through to the
            // newline below, as an action always does.
            if (++runs < RunsPerLine)
                continue;
        } else {
            const TAction &a = ActionOf(e.event.kind);
            // An action's count is not written: the recorder and the parser both make one entry
            // per action, with a count of 1.
            out += a.word;
            const int numbers[] = {e.event.x, a.numbers == 3 ? e.event.y : e.event.z, e.event.z};
            for (int n = 0; n < a.numbers; ++n)
                out.append(1, ' ').append(std::to_string(numbers[n]));
        }
        out += '\n';
        runs = 0;
    }
    // Closes a line that ended in ticks, because "end" must stand alone on its line.
    if (runs > 0)
        out += '\n';
    out += "end\n";
    return out;
}

TReplay ParseReplay(std::string_view text, const TReplayLimits &limits) { return TParser(text, limits).Parse(); }

// The recorder

TReplayRecorder::TReplayRecorder(TGame &game, const TTimer &flash, TReplayLimits limits)
    : Version(TRQ_VERSION), FGame(game), FFlash(flash), FPrevious(game.Observer), FLimits(limits)
{
    // The observer found here was saved in FPrevious and hears nothing while the recorder is in
    // place: the handlers below do not pass events on.
    FGame.Observer = this;
}

TReplayRecorder::~TReplayRecorder()
{
    // If another observer has been installed since, it stays; putting FPrevious back would cut it
    // off.
    if (FGame.Observer == this)
        FGame.Observer = FPrevious;
}

TReplay TReplayRecorder::Replay() const
{
    if (!HasReplay())
        return {};
    TReplay r = FReplay;
    // While the game runs, the closing values are taken from it as it stands, into the copy only.
    // Once it has ended they are those GameEnded stored.
    if (FState == TRecordState::Recording) {
        r.score = FGame.Score;
        r.level = FGame.Level;
        r.turns = FGame.Turns;
        r.digest = GameDigest(FGame);
    }
    return r;
}

// Gives up the recording for the given reason. GameEvent then ignores everything until GameStarted
// sets the state to Recording again.
void TReplayRecorder::Stop(TRecordState state)
{
    FState = state;
    FReplay.entries.clear();
    FReplay.entries.shrink_to_fit();
}

void TReplayRecorder::GameStarted()
{
    // Everything a player must set up besides the number is read here, at the start, before the
    // first event can change it.
    FReplay = {};
    FReplay.version = Version;
    FReplay.number = FGame.Number();
    FReplay.relaxed = FGame.Relaxed;
    FReplay.blink = FFlash.Enabled();
    FReplay.phase = FGame.FlashPhase;
    FReplay.moved = FGame.MoveDone;
    FEvents = 0;
    // That turn's remaining steps act on this game: no New can set them up again.
    if (FGame.NextRunning()) {
        Stop(TRecordState::InTurn);
        return;
    }
    // Must come before the call below, since GameEvent drops whatever arrives in another state.
    FState = TRecordState::Recording;
    // A game begun while paused stays paused.
    if (FGame.Paused())
        GameEvent({TGameEventKind::Pause});
}

void TReplayRecorder::GameLoaded() { Stop(TRecordState::Opened); }

void TReplayRecorder::GameEnded()
{
    if (FState != TRecordState::Recording)
        return;
    // Fixed at the moment of the loss, so that nothing done to the game afterwards gets into the
    // replay. TReplayPlayer::GameEnded takes its digest at the same point.
    FReplay.score = FGame.Score;
    FReplay.level = FGame.Level;
    FReplay.turns = FGame.Turns;
    FReplay.ended = true;
    FReplay.digest = GameDigest(FGame);
    // Set before the callback, so events told from within it are no longer added.
    FState = TRecordState::Ended;
    if (OnEnded)
        OnEnded(FReplay);
}

void TReplayRecorder::GameEvent(const TGameEvent &event)
{
    if (FState != TRecordState::Recording)
        return;
    // Every tick counts, merged or not. Exactly maxEvents are kept; one more gives up the
    // recording, as the parser would refuse a longer one.
    if (++FEvents > FLimits.maxEvents) {
        Stop(TRecordState::TooLong);
        return;
    }
    auto &entries = FReplay.entries;
    // Only neighbouring equal ticks merge, so the order survives: clock, clock, fall, clock
    // becomes "c2 f c". Actions always get an entry of their own.
    if (IsTick(event.kind) && !entries.empty() && entries.back().event == event) {
        ++entries.back().count;
        return;
    }
    // Every entry takes at most one line of the text.
    if (entries.size() + FrameLines >= FLimits.maxLines) {
        // With a limit of 100 lines, for example, 86 entries fit beside the 14 frame lines, and
        // the next new entry ends up here.
        Stop(TRecordState::TooLong);
        return;
    }
    entries.push_back({event, 1, 0});
}

// The player

TReplayPlayer::TReplayPlayer(const TReplay &replay, TGame &game, TMoves &moves, TTimer &flash)
    : FReplay(replay), FGame(game), FMoves(moves), FFlash(flash), FPrevious(game.Observer), FTotal(EventCount(replay))
{
    // Saves the game's observer and takes its place, then brings the game to the state the header
    // describes. The pauses are lifted first because a recording begins unpaused: a game begun
    // while paused has Pause as its first event.
    FGame.Observer = this;
    FGame.SetPaused(false);
    FFlash.SetPaused(false);
    const bool choice = FGame.RelaxedNext;
    FGame.RelaxedNext = replay.relaxed;
    FGame.New(replay.number);
    // RelaxedNext held the replay's mode just for the call of New; the player's own choice comes
    // back here.
    FGame.RelaxedNext = choice;
    // These three follow New so that the recorded state is what the first event meets.
    FFlash.SetEnabled(replay.blink);
    FGame.FlashPhase = replay.phase;
    FGame.MoveDone = replay.moved;
    if (FGame.NextRunning())
        FError.emplace(0, "the game to play on is still ending a turn");
    // Gives every timer that runs from the start its first due time.
    Watch();
}

TReplayPlayer::~TReplayPlayer()
{
    if (FGame.Observer == this)
        FGame.Observer = FPrevious;
}

std::optional<TGameEvent> TReplayPlayer::Upcoming() const
{
    if (AtEnd())
        return std::nullopt;
    return FReplay.entries[FEntry].event;
}

// Anything but the first three ticks gets the blink timer, so callers pass ticks only: Refusal
// tests IsTick, and Watch runs over the indices of FPace.
TTimer &TReplayPlayer::TimerOf(TGameEventKind tick) const
{
    switch (tick) {
    case TGameEventKind::TurnClockTick:
        return FGame.Host().GameTimer();
    case TGameEventKind::FallTick:
        return FGame.Host().ScrollTimer();
    case TGameEventKind::RemovalTick:
        return FGame.Host().DeleteTimer();
    default:
        return FFlash;
    }
}

void TReplayPlayer::Fail(const std::string &reason)
{
    // Keeps the line of the entry that failed, so the message can point into the text. Once an
    // error is set, Step plays nothing more.
    FError.emplace(AtEnd() ? 0 : FReplay.entries[FEntry].line, reason);
}

// Returns why the event cannot happen in the game as it stands, or an empty string when it may be
// played. Checking first gives a precise reason; the game itself would often just ignore the call.
std::string TReplayPlayer::Refusal(const TGameEvent &e) const
{
    const std::string what = Describe(e.kind);
    if (IsTick(e.kind)) {
        const TTimer &t = TimerOf(e.kind);
        if (!t.Enabled() || t.Interval() <= 0)
            return what + " while that timer is stopped";
        return t.Paused() ? what + " while the game is paused" : "";
    }
    // One comparison covers both commands: Pause is refused when the game is paused already,
    // Resume when it is not.
    if (e.kind == TGameEventKind::Pause || e.kind == TGameEventKind::Resume)
        return FGame.Paused() == (e.kind == TGameEventKind::Pause) ? what + " that changes nothing" : "";
    if (FGame.Paused())
        return what + " while the game is paused";
    // A drop carries no y, so layer 1 stands in for it in the range check.
    if ((e.kind == TGameEventKind::Pick || e.kind == TGameEventKind::Drop) &&
        !TBoard::Inside(e.x, e.kind == TGameEventKind::Pick ? e.y : 1, e.z))
        return what + " outside the box";
    const std::optional<TCellRef> selected = SelectedCell(FGame.Board);
    switch (e.kind) {
    case TGameEventKind::Next:
        return FGame.NextRunning() ? what + " while the turn is still ending" : "";
    case TGameEventKind::Pick:
        // TMoves::Press would drop the held cube here and not pick up another. The tests after it
        // follow the refusals in Press and PickUp.
        if (selected)
            return what + " while a cube is picked up";
        if (FGame.MoveDone)
            return what + " after this turn's move";
        if (!FGame.Board(e.x, e.y, e.z).Occupied)
            return what + " of an empty cell";
        return IsCovered(FGame.Board, {e.x, e.y, e.z}) ? what + " of a covered cube" : "";
    case TGameEventKind::Drop:
        if (!selected)
            return what + " with no cube picked up";
        // The lowest free cell takes it: under a falling stack too, though
        // the top is full.
        for (int y = 1; y <= BoardSize; ++y)
            if (!FGame.Board(e.x, y, e.z).Occupied)
                return "";
        return what + " into a full column";
    case TGameEventKind::Clear:
        if (selected)
            return what + " while a cube is picked up";
        // Press reports Clear only when the turn's move is not yet made and the blink runs.
        return FGame.MoveDone || !FFlash.Enabled() ? what + " with no blink to stop" : "";
    default:
        return ""; // Undo: the game alone knows whether its copy still holds
    }
}

// Calls the same handlers that the timers and the player's input reach, so a replay runs through
// the game's own rules. A tick is played by calling its handler directly, without waiting for the
// timer.
void TReplayPlayer::Play(const TGameEvent &e)
{
    switch (e.kind) {
    case TGameEventKind::TurnClockTick:
        FGame.GameTimerTimer();
        break;
    case TGameEventKind::FallTick:
        FGame.ScrollTimerTimer();
        break;
    case TGameEventKind::RemovalTick:
        FGame.DeleteTimerTimer();
        break;
    case TGameEventKind::BlinkTick:
        FMoves.FlashTimerTimer();
        break;
    case TGameEventKind::Pick:
        FMoves.Press(TCellRef{e.x, e.y, e.z});
        break;
    case TGameEventKind::Drop:
        // The target on that column, as the pointer would have put it, and
        // the arrow as a step onto it colours it: the column has room.
        FMoves.TargetX = e.x;
        // Turns the board's z back into a target row, the inverse of TargetCellZ: in a box of 6, z
        // = 5 gives row 2.
        FMoves.TargetZ = BoardSize + 1 - e.z;
        // Drop refuses on Full, which may be left over from an earlier column. A step of 0 does
        // not recolour, so this value lasts until the press.
        FMoves.Arrow = TArrowState::Free;
        FMoves.StepTarget(0, 0, TSide::Front);
        FMoves.Press(std::nullopt);
        break;
    case TGameEventKind::Clear:
        FMoves.Press(std::nullopt);
        break;
    case TGameEventKind::Next:
        FGame.Next();
        break;
    case TGameEventKind::Undo:
        FGame.Undo();
        break;
    case TGameEventKind::Pause:
    case TGameEventKind::Resume: {
        const bool on = e.kind == TGameEventKind::Pause;
        FGame.SetPaused(on);
        // The blink timer belongs to TMoves, not to the game, so it is paused separately.
        FFlash.SetPaused(on);
        break;
    }
    }
}

void TReplayPlayer::GameEnded()
{
    // The digest is taken now because the host's game-over hand-off comes next and may change the
    // game; Mismatch uses this one after a loss.
    FEnded = true;
    FEndDigest = GameDigest(FGame);
}

void TReplayPlayer::GameEvent(const TGameEvent &event)
{
    if (FTold.size() < 2) // one is expected; a second is already wrong
        FTold.push_back(event);
}

// Plays one event, so a run such as "f30" takes thirty calls. False means the end or an error,
// which Failed tells apart. After an error the position stays at the entry that caused it.
bool TReplayPlayer::Step()
{
    if (Failed() || AtEnd())
        return false;
    const TReplayEntry &entry = FReplay.entries[FEntry];
    const TGameEvent &event = entry.event;
    if (FEnded) {
        Fail(Describe(event.kind) + " after the game was lost");
        return false;
    }
    if (const std::string why = Refusal(event); !why.empty()) {
        Fail(why);
        return false;
    }
    if (IsTick(event.kind)) {
        TPace &pace = FPace[static_cast<std::size_t>(event.kind)];
        // Time never runs backwards: with FNow at 500, a tick due at 480 plays at 500 and the next
        // one is due at 500 plus the interval.
        FNow = std::max(FNow, pace.due);
        pace.due = FNow + pace.interval; // a periodic timer counts on from its tick
    }
    // Emptied so that the check below sees just what this event causes.
    FTold.clear();
    Play(event);
    // The game must report exactly this event, once. Nothing reported means it ignored the call,
    // as an Undo that no longer holds might; Refusal cannot foresee that case.
    if (FTold.size() != 1 || FTold.front() != event) {
        Fail(Describe(event.kind) + " that the game refused");
        return false;
    }
    FTold.clear();
    // The event may have started, stopped or changed timers, so the due times are brought up to
    // date before NextTime is asked.
    Watch();
    ++FPlayed;
    // FRepeat counts the events already played of the current run; the entry is left when they
    // reach its count.
    if (++FRepeat == entry.count) {
        FRepeat = 0;
        ++FEntry;
    }
    return true;
}

bool TReplayPlayer::Run()
{
    while (Step()) {
    }
    return !Failed();
}

// Compares the game as it stands with the closing values of the header. An empty result means full
// agreement; otherwise every difference is listed, so one call shows them all.
std::string TReplayPlayer::Mismatch() const
{
    std::string out;
    const auto compare = [&out](const char *name, long long got, long long recorded) {
        if (got == recorded)
            return;
        out += out.empty() ? "" : ", ";
        out += Cat(name, " ", std::to_string(got), " (recorded ", std::to_string(recorded), ")");
    };
    compare("score", FGame.Score, FReplay.score);
    compare("level", FGame.Level, FReplay.level);
    compare("turns", FGame.Turns, FReplay.turns);
    if (FEnded != FReplay.ended) {
        out += out.empty() ? "" : ", ";
        out += FEnded ? "the game was lost (recorded: still running)" : "the game still runs (recorded: lost)";
    }
    // After a loss the digest from GameEnded is used, which matches the moment at which the
    // recorder took its own.
    if (const std::uint64_t digest = FEnded ? FEndDigest : GameDigest(FGame); digest != FReplay.digest) {
        char text[64];
        std::snprintf(text, sizeof text, "digest %016llx (recorded %016llx)", static_cast<unsigned long long>(digest),
                      static_cast<unsigned long long>(FReplay.digest));
        out += out.empty() ? "" : ", ";
        out += text;
    }
    return out;
}

std::int64_t TReplayPlayer::NextTime() const
{
    // The replay stores no times, so an action counts as due at once. A tick waits for its timer's
    // due time, but never lies before FNow.
    if (Failed() || AtEnd() || !IsTick(FReplay.entries[FEntry].event.kind))
        return FNow;
    return std::max(FNow, FPace[static_cast<std::size_t>(FReplay.entries[FEntry].event.kind)].due);
}

// Compares each tick timer with what was last seen of it and sets a new due time only on a change.
// An unchanged timer keeps the time Step gave it.
void TReplayPlayer::Watch()
{
    for (std::size_t k = 0; k < std::size(FPace); ++k) {
        const TTimer &t = TimerOf(static_cast<TGameEventKind>(k));
        TPace &p = FPace[k];
        const bool enabled = t.Enabled(), paused = t.Paused();
        const int interval = t.Interval();
        const bool restarted = enabled != p.enabled || interval != p.interval;
        if (!restarted && paused == p.paused)
            continue;
        // Pausing stores the time still to run: due at 900 and paused at 700 leaves 200, and on
        // resuming the tick is due 200 after FNow. A timer restarted during the pause begins with
        // its whole interval.
        if (paused)
            p.left = restarted ? interval : p.due - FNow; // a change counts in full from the resume
        else
            p.due = FNow + (!restarted && p.paused && p.left > 0 ? p.left : interval);
        p.enabled = enabled;
        p.paused = paused;
        p.interval = interval;
    }
}

} // namespace game
