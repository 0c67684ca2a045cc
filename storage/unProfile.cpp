// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unProfile.h"

#include "i18n/kvStrUtils.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace storage {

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
    return kv::FoldAscii(name);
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

// An open descriptor, closed with its owner.
class TFd {
public:
    explicit TFd(int fd = -1) : FFd(fd) {}
    ~TFd() { Reset(); }
    TFd(TFd &&other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
    TFd &operator=(TFd &&other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.FFd, -1));
        return *this;
    }
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;

    int Get() const { return FFd; }
    bool Valid() const { return FFd >= 0; }
    int Release() { return std::exchange(FFd, -1); }
    void Reset(int fd = -1)
    {
        if (FFd >= 0)
            ::close(FFd);
        FFd = fd;
    }

private:
    int FFd;
};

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

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file a name in a folder stands for, without following a link.
bool StatAt(int folder, const std::string &name, struct stat &st)
{
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Some network file systems have no locks (flock fails with ENOLCK); files
// there are written without them rather than not at all.
enum class TLock { Held, NotSupported, Failed };

TLock Lock(int fd, int operation)
{
    for (;;) {
        if (::flock(fd, operation) == 0)
            return TLock::Held;
        if (errno == EINTR)
            continue;
        return errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOTSUP ? TLock::NotSupported : TLock::Failed;
    }
}

// Where a path leads: the folder that holds the file, open, and the file's
// name in it (the file itself may not exist). Every link on the way is
// followed by the rule the kernel applies with fs.protected_symlinks on,
// whatever this machine's setting: in a folder that anyone may write and only
// owners may clean (sticky, like /tmp), only a link of the player's own or of
// the folder's owner. Anyone else's could lead a save onto any file of the
// player's. Returns 0 or the errno value of what stopped the walk.
struct TPlace {
    TFd folder;
    std::string name;
};

constexpr int MaxLinks = 40; // the kernel's own limit on one path

int Resolve(const std::string &path, TPlace &place)
{
    if (path.empty())
        return ENOENT;
    // A name that ends in "/" is a folder's.
    if (path.back() == '/')
        return EISDIR;
    std::deque<std::string> parts;
    const auto push = [&parts](std::string_view text) {
        std::deque<std::string> found;
        for (std::size_t at = 0; at <= text.size();) {
            const std::size_t end = std::min(text.find('/', at), text.size());
            if (end > at)
                found.emplace_back(text.substr(at, end - at));
            at = end + 1;
        }
        parts.insert(parts.begin(), found.begin(), found.end());
    };
    push(path);
    place.folder.Reset(::open(path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!place.folder.Valid())
        return errno;
    int links = 0;
    while (!parts.empty()) {
        std::string part = std::move(parts.front());
        parts.pop_front();
        const bool last = parts.empty();
        if (last && (part == "." || part == ".."))
            return EISDIR;
        struct stat st {};
        if (!StatAt(place.folder.Get(), part, st)) {
            if (errno != ENOENT || !last)
                return errno;
            place.name = std::move(part); // not there yet
            return 0;
        }
        if (S_ISLNK(st.st_mode)) {
            if (++links > MaxLinks)
                return ELOOP;
            struct stat folder {};
            if (::fstat(place.folder.Get(), &folder) != 0)
                return errno;
            const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
            if (shared && st.st_uid != ::geteuid() && st.st_uid != folder.st_uid)
                return EACCES;
            std::string target(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(place.folder.Get(), part.c_str(), target.data(), target.size());
            if (n < 0)
                return errno;
            if (static_cast<std::size_t>(n) >= target.size())
                return ENAMETOOLONG;
            target.resize(static_cast<std::size_t>(n));
            if (target.empty())
                return ENOENT;
            if (last && target.back() == '/')
                return EISDIR;
            if (target.front() == '/') {
                place.folder.Reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!place.folder.Valid())
                    return errno;
            }
            push(target);
            if (parts.empty()) // the link leads to "/"
                return EISDIR;
            continue;
        }
        if (last) {
            place.name = std::move(part);
            return 0;
        }
        TFd next(::openat(place.folder.Get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.Valid())
            return errno;
        place.folder = std::move(next);
    }
    return EISDIR;
}

void SyncFolder(int folder)
{
    const TFd fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid())
        ::fsync(fd.Get());
}

// Temporary files of a commit are the target's name, ".tmp" and six digits.
constexpr std::string_view TempInfix = ".tmp";
constexpr std::size_t TempDigits = 6;

bool IsTemporaryOf(std::string_view name, const std::string &target)
{
    if (!name.starts_with(target) || name.substr(target.size(), TempInfix.size()) != TempInfix)
        return false;
    const std::string_view digits = name.substr(target.size() + TempInfix.size());
    return digits.size() == TempDigits && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// Removes the temporaries that a writer killed between writing and renaming
// left beside target. Only the player's own: in a folder others may write,
// a file of that name may be anyone's. A live writer holds a lock on its
// temporary until the rename, so only those of dead writers can be locked
// here and are removed; where there are no locks, none are.
void RemoveStaleTemporaries(int folder, const std::string &target)
{
    TFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR *entries = listing.Valid() ? ::fdopendir(listing.Get()) : nullptr;
    if (!entries)
        return;
    listing.Release(); // the listing owns it now
    while (const dirent *entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryOf(name, target))
            continue;
        const TFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat held {}, named {};
        if (fd.Valid() && ::fstat(fd.Get(), &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid()
            && ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0 && StatAt(folder, name, named) && SameFile(held, named))
            ::unlinkat(folder, name.c_str(), 0);
    }
    ::closedir(entries);
}

// Makes a fresh temporary beside target with the given mode and locks it
// (see RemoveStaleTemporaries); an invalid descriptor when none can be made.
TFd CreateTemporary(int folder, const std::string &target, mode_t mode, std::string &temp)
{
    std::random_device seed;
    std::mt19937 rng(seed());
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string number = std::to_string(1000000 + rng() % 1000000).substr(1);
        temp = target + std::string(TempInfix) + number;
        TFd fd(::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd.Valid()) {
            if (errno == EEXIST)
                continue;
            return TFd();
        }
        const TLock lock = Lock(fd.Get(), LOCK_EX);
        // Another commit may have taken it for stale in the moment before the
        // lock: the name is then no longer this file's, nor to be removed.
        struct stat held {}, named {};
        if (::fstat(fd.Get(), &held) != 0 || !StatAt(folder, temp, named) || !SameFile(held, named))
            continue;
        if (lock == TLock::Failed) {
            ::unlinkat(folder, temp.c_str(), 0);
            return TFd();
        }
        return fd;
    }
    return TFd();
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
    const std::optional<std::int32_t> parsed = kv::ParseInt32(s, kv::THexNumber::BitPattern);
    if (parsed)
        value = *parsed;
    return parsed.has_value();
}

TProfileFile::TProfileFile(std::string path, std::size_t maxSize) : FPath(std::move(path)), FSections(1), FMaxSize(maxSize)
{
    // What is there but cannot be read must not be replaced by a commit of
    // what little this profile knows.
    const auto refuse = [this](const std::string &reason) {
        FUnreadable = true;
        FReadError = reason;
    };
    const auto missing = [](int error) { return error == ENOENT || error == ENOTDIR; };
    TPlace place;
    if (const int error = Resolve(FPath, place)) {
        if (!missing(error))
            refuse(std::generic_category().message(error));
        return;
    }
    struct stat st {};
    if (!StatAt(place.folder.Get(), place.name, st)) {
        if (!missing(errno))
            refuse(std::generic_category().message(errno));
        return;
    }
    // Only a regular file is opened: a pipe would block the game forever, and
    // opening a device may do anything.
    const std::string notAFile = "not a regular file";
    if (!S_ISREG(st.st_mode)) {
        refuse(notAFile);
        return;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxSize) {
        FTooLarge = true;
        return;
    }
    const TFd fd(::openat(place.folder.Get(), place.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        refuse(std::generic_category().message(errno));
        return;
    }
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) { // replaced in the meantime
        refuse(notAFile);
        return;
    }
    // Read in pieces up to the limit: the file may have grown since its size was taken.
    std::string content;
    char piece[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            refuse(std::generic_category().message(errno));
            return;
        }
        if (n == 0)
            break;
        content.append(piece, static_cast<std::size_t>(n));
        if (content.size() > maxSize) {
            FTooLarge = true;
            return;
        }
    }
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
    // The file a link leads to is replaced, not the link; a link the rule
    // does not follow, or a loop of links, is an error.
    TPlace place;
    if (Resolve(path, place) != 0)
        throw TProfileWriteError(path);
    const int folder = place.folder.Get();
    const std::string &name = place.name;

    // The rename below asks only for the folder's permission, so the file's
    // own is checked by opening it for writing: a file the player may not
    // write stays as it is. Held open, it is the file whose owner and mode
    // are kept, and the one the rename must still replace.
    struct stat old {};
    const bool exists = StatAt(folder, name, old);
    if (!exists && errno != ENOENT)
        throw TProfileWriteError(path);
    TFd current;
    if (exists) {
        if (!S_ISREG(old.st_mode))
            throw TProfileWriteError(path);
        current.Reset(::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat held {};
        if (!current.Valid() || ::fstat(current.Get(), &held) != 0 || !S_ISREG(held.st_mode) || !SameFile(held, old))
            throw TProfileWriteError(path);
        old = held;
    }

    RemoveStaleTemporaries(folder, name);
    // A fresh name beside the target, so the rename stays on one file system.
    // Only the owner may read it until it has the file's own mode: a file
    // kept from others is never readable through its temporary.
    std::string temp;
    const TFd fd = CreateTemporary(folder, name, exists ? 0600 : 0666, temp);
    if (!fd.Valid())
        throw TProfileWriteError(path);

    bool ok = true;
    if (exists) {
        // Owner and group stay where the process may set them (root may, a
        // user only to a group of their own); the mode after them, since a
        // change of owner clears the set-id bits. All before the text goes in.
        const bool kept = ::fchown(fd.Get(), old.st_uid, old.st_gid) == 0
                          || ::fchown(fd.Get(), static_cast<uid_t>(-1), old.st_gid) == 0;
        static_cast<void>(kept); // otherwise the file is the writer's, as any new file
        ok = ::fchmod(fd.Get(), old.st_mode & 07777) == 0;
    }
    ok = ok && WriteAll(fd.Get(), text);
    // On the disk before the rename: after a power cut the name then holds
    // either the old text or the new one, never an empty file.
    ok = ok && ::fsync(fd.Get()) == 0;
    // Only the file checked above is replaced: the name must still stand for it.
    struct stat now {};
    ok = ok && (!exists || (StatAt(folder, name, now) && SameFile(now, old)));
    // Renamed while still open, so the lock guards the temporary to the end.
    ok = ok && ::renameat(folder, temp.c_str(), folder, name.c_str()) == 0;
    if (!ok) {
        ::unlinkat(folder, temp.c_str(), 0);
        throw TProfileWriteError(path);
    }
    // And the rename itself: it lives in the folder. The new text is in place
    // whatever this says, so a failure here is not reported.
    SyncFolder(folder);
}

TProfileLock::TProfileLock(const std::string &path)
{
    // A commit puts a new file in the old one's place: a lock that was waited
    // for on the old file guards nothing, so it is taken again on the new one.
    for (;;) {
        TPlace place;
        if (Resolve(path, place) != 0)
            return;
        // Only a regular file is opened (a device might act on it), and made
        // if missing, so that two first writers take turns too.
        struct stat held {}, named {};
        if (StatAt(place.folder.Get(), place.name, named) && !S_ISREG(named.st_mode))
            return;
        TFd fd(::openat(place.folder.Get(), place.name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                        0666));
        if (!fd.Valid() || ::fstat(fd.Get(), &held) != 0 || !S_ISREG(held.st_mode)
            || Lock(fd.Get(), LOCK_EX) != TLock::Held)
            return; // without the lock: the commit says what is wrong
        if (StatAt(place.folder.Get(), place.name, named) && SameFile(held, named)) {
            FFd = fd.Release();
            return;
        }
    }
}

TProfileLock::~TProfileLock()
{
    if (FFd >= 0)
        ::close(FFd);
}

} // namespace storage
