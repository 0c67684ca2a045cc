// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unProfile.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Blanks = " \t";
constexpr std::string_view Bom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view s)
{
    const auto first = s.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(Blanks);
    return s.substr(first, last - first + 1);
}

// Names compare without regard to ASCII case; other bytes compare as they are.
std::string Fold(std::string_view name)
{
    std::string folded(name);
    for (char &c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

enum class TKind { Other, Section, Key };

// What a line is, and the trimmed name of its section or key.
TKind Classify(std::string_view s, bool first, std::string &name)
{
    // Editors on some systems put a byte-order mark before the first line.
    if (first && s.substr(0, Bom.size()) == Bom)
        s.remove_prefix(Bom.size());
    s = Trim(s);
    if (s.empty() || s[0] == ';')
        return TKind::Other;
    if (s[0] == '[') {
        s.remove_prefix(1);
        name = Trim(s.substr(0, s.find(']')));
        return TKind::Section;
    }
    const auto eq = s.find('=');
    if (eq == std::string_view::npos)
        return TKind::Other;
    name = Trim(s.substr(0, eq));
    return name.empty() ? TKind::Other : TKind::Key;
}

bool WriteAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void SyncFolder(const fs::path &folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Temporary files of a commit are the target's name, ".tmp" and 1 to 6 digits.
constexpr std::string_view TempInfix = ".tmp";

bool IsTemporaryOf(const std::string &name, const std::string &target)
{
    if (!name.starts_with(target) || name.compare(target.size(), TempInfix.size(), TempInfix) != 0)
        return false;
    const std::string_view digits = std::string_view(name).substr(target.size() + TempInfix.size());
    return !digits.empty() && digits.size() <= 6 && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporaries that a writer killed between writing and renaming
// left beside target. A live writer holds a lock on its temporary until the
// rename, so only those of dead writers can be locked here and are removed.
void RemoveStaleTemporaries(const fs::path &target)
{
    const std::string own = target.filename().string();
    std::error_code ec;
    for (fs::directory_iterator it(target.parent_path().empty() ? "." : target.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        const fs::path &path = it->path();
        if (!IsTemporaryOf(path.filename().string(), own))
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {}, named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode)
            && ::lstat(path.c_str(), &named) == 0 && SameFile(held, named))
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// Makes a fresh temporary beside target and locks it (see
// RemoveStaleTemporaries); -1 when none can be made.
int CreateTemporary(const fs::path &target, fs::path &temp)
{
    std::random_device seed;
    std::mt19937 rng(seed());
    for (int attempt = 0; attempt < 16; ++attempt) {
        temp = target;
        temp += std::string(TempInfix) + std::to_string(rng() % 1000000);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // Another commit may have taken it for stale in the moment before the lock.
        struct stat held {}, named {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &held) == 0 && ::stat(temp.c_str(), &named) == 0
            && SameFile(held, named))
            return fd;
        ::close(fd);
    }
    return -1;
}

// The whole of text as a number in base, or false.
template <typename T>
bool WholeNumber(std::string_view text, int base, T &value)
{
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    return error == std::errc() && stop == end;
}

} // namespace

TProfileWriteError::TProfileWriteError(const std::string &path, const std::string &reason)
    : std::runtime_error("Unable to write to " + path + (reason.empty() ? "" : " (" + reason + ")"))
{
}

TProfileReadError::TProfileReadError(const std::string &path, const std::string &reason)
    : std::runtime_error("Cannot open file " + path + " (" + reason + ")")
{
}

std::string LargerThan(std::size_t bytes)
{
    constexpr std::size_t KiB = 1024, MiB = KiB * KiB;
    return "larger than " + (bytes % MiB == 0 ? std::to_string(bytes / MiB) + " MiB" : std::to_string(bytes / KiB) + " KiB");
}

bool ParseProfileInteger(std::string_view s, int &value)
{
    if (s.empty())
        return false;
    const std::size_t hexPrefix = s[0] == '$' || s[0] == 'x' || s[0] == 'X'                 ? 1
                                  : s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') ? 2
                                                                                                 : 0;
    if (hexPrefix > 0) {
        const std::string_view hex = s.substr(hexPrefix);
        std::uint32_t bits = 0; // unsigned: no sign is taken
        if (hex.size() > 8 || !WholeNumber(hex, 16, bits))
            return false;
        value = static_cast<int>(bits); // the bit pattern: $FFFFFFFF is -1
        return true;
    }
    const std::string_view digits = s[0] == '+' || s[0] == '-' ? s.substr(1) : s;
    if (digits.empty() || digits[0] < '0' || digits[0] > '9')
        return false;
    int parsed = 0;
    if (!WholeNumber(s[0] == '-' ? s : digits, 10, parsed))
        return false;
    value = parsed;
    return true;
}

TProfileFile::TProfileFile(std::string path, std::size_t maxSize) : FPath(std::move(path)), FSections(1), FMaxSize(maxSize)
{
    std::error_code ec;
    if (!fs::exists(FPath, ec))
        return;
    // Only a regular file is read: a pipe would block the game forever. What is
    // there but cannot be read must not be replaced by a commit of what little
    // this profile knows.
    FUnreadable = true;
    if (!fs::is_regular_file(FPath, ec))
        return;
    if (fs::file_size(FPath, ec) > maxSize && !ec) {
        FTooLarge = true;
        return;
    }
    std::ifstream in(FPath, std::ios::binary);
    if (!in)
        return;
    // Read in pieces up to the limit: the file may have grown since its size was taken.
    std::string content;
    char piece[64 * 1024];
    while (in.read(piece, sizeof piece) || in.gcount() > 0) {
        content.append(piece, static_cast<std::size_t>(in.gcount()));
        if (content.size() > maxSize) {
            FTooLarge = true;
            return;
        }
    }
    if (in.bad())
        return;
    FUnreadable = false;
    Parse(content);
}

void TProfileFile::Parse(const std::string &content)
{
    const std::string_view all = content;
    std::size_t pos = 0;
    while (pos < all.size()) {
        // CR LF, LF and CR alone each end a line: files come from every kind of editor.
        auto end = all.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = all.size();
        const std::size_t endLength = end == all.size()                            ? 0
                                      : all[end] == '\r' && all.substr(end, 2) == "\r\n" ? 2
                                                                                   : 1;
        const std::string_view text = all.substr(pos, end - pos);
        const std::string_view ending = all.substr(end, endLength);
        const bool first = pos == 0;
        pos = end + endLength;
        if (first && !ending.empty())
            FNewline = ending;

        TLine line{std::string(text), std::string(ending), {}};
        std::string name;
        const TKind kind = Classify(text, first, name);
        if (kind == TKind::Section) {
            FIndex.emplace(Fold(name), FSections.size());
            FSections.emplace_back();
        }
        TSection &section = FSections.back();
        if (kind == TKind::Key && FSections.size() > 1) {
            section.keys.emplace(Fold(name), section.lines.size());
            section.lastKey = section.lines.size();
            line.name = std::move(name);
        }
        section.lines.push_back(std::move(line));
    }
}

TProfileFile::TSection *TProfileFile::Find(std::string_view section)
{
    const auto found = FIndex.find(Fold(section));
    return found == FIndex.end() ? nullptr : &FSections[found->second];
}

const TProfileFile::TLine *TProfileFile::Find(std::string_view section, std::string_view key) const
{
    const auto found = FIndex.find(Fold(section));
    if (found == FIndex.end())
        return nullptr;
    const TSection &s = FSections[found->second];
    const auto line = s.keys.find(Fold(key));
    return line == s.keys.end() ? nullptr : &s.lines[line->second];
}

std::string TProfileFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const
{
    const TLine *line = Find(section, key);
    if (!line)
        return std::string(def);
    std::string_view value = Trim(std::string_view(line->text).substr(line->text.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, MaxValueLength));
}

int TProfileFile::ReadInteger(std::string_view section, std::string_view key, int def) const
{
    int value = def;
    return ParseProfileInteger(ReadString(section, key, ""), value) ? value : def;
}

bool TProfileFile::ReadBool(std::string_view section, std::string_view key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TProfileFile::EndLine(TLine &line) const
{
    // Only the file's last line can lack its ending. A lone CR there, in a
    // file of CR LF lines, is taken as a CR LF cut short.
    if (line.ending.empty())
        line.ending = FNewline;
    else if (line.ending == "\r" && FNewline == "\r\n")
        line.ending = FNewline;
}

void TProfileFile::EndLastLine()
{
    for (auto s = FSections.rbegin(); s != FSections.rend(); ++s)
        if (!s->lines.empty()) {
            EndLine(s->lines.back());
            return;
        }
}

TProfileFile::TLine TProfileFile::NewLine(std::string_view key, const std::string &value) const
{
    std::string text(key);
    text.append(1, '=').append(value);
    return TLine{std::move(text), FNewline, std::string(key)};
}

void TProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    std::string clean(value);
    for (char &c : clean)
        if (c == '\r' || c == '\n')
            c = ' ';
    FModified = true;

    TSection *s = Find(section);
    if (!s) {
        EndLastLine();
        std::string header(1, '[');
        header.append(section).push_back(']');
        FIndex.emplace(Fold(section), FSections.size());
        s = &FSections.emplace_back();
        s->lines.push_back(TLine{std::move(header), FNewline, {}});
    }
    const std::string folded = Fold(key);
    const auto found = s->keys.find(folded);
    if (found != s->keys.end()) {
        TLine &line = s->lines[found->second];
        line.text = NewLine(line.name, clean).text;
        return;
    }
    // Every line after lastKey is a comment or blank: no key index moves.
    EndLine(s->lines[s->lastKey]);
    s->lastKey += 1;
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(s->lastKey), NewLine(key, clean));
    s->keys.emplace(folded, s->lastKey);
}

void TProfileFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TProfileFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

std::string TProfileFile::Text() const
{
    std::string out;
    for (const TSection &s : FSections)
        for (const TLine &line : s.lines) {
            out += line.text;
            out += line.ending;
        }
    return out;
}

void TProfileFile::Commit()
{
    if (!FModified)
        return;
    if (FTooLarge)
        throw TProfileWriteError(FPath, LargerThan(FMaxSize));
    if (FUnreadable)
        throw TProfileWriteError(FPath);
    CommitText(FPath, Text());
    FModified = false;
}

void CommitText(const std::string &path, std::string_view text)
{
    std::error_code ec;
    fs::path target(path);
    // Replace the file a link points to, not the link.
    if (fs::is_symlink(target, ec)) {
        const fs::path resolved = fs::canonical(target, ec);
        if (!ec)
            target = resolved;
    }

    // The rename below asks only for the folder's permission, so the file's
    // own is checked here: a file the player may not write stays as it is.
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        throw TProfileWriteError(path);

    RemoveStaleTemporaries(target);
    // A fresh name beside the target, so the rename stays on one file system.
    fs::path temp;
    const int fd = CreateTemporary(target, temp);
    if (fd < 0)
        throw TProfileWriteError(path);

    bool ok = WriteAll(fd, text);
    if (ok && exists) {
        // Owner and group stay where the process may set them (root may, a
        // user only to a group of their own); the mode after them, since a
        // change of owner clears the set-id bits.
        const bool kept = ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
        static_cast<void>(kept); // otherwise the file is the writer's, as any new file
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    // On the disk before the rename: after a power cut the name then holds
    // either the old text or the new one, never an empty file.
    ok = ok && ::fsync(fd) == 0;
    // Renamed while still open, so the lock guards the temporary to the end.
    ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    ::close(fd);
    if (!ok)
        throw TProfileWriteError(path);
    // And the rename itself: it lives in the folder. The new text is in place
    // whatever this says, so a failure here is not reported.
    SyncFolder(target.parent_path());
}

} // namespace storage
