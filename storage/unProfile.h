// SPDX-License-Identifier: GPL-3.0-or-later
// Profile files: the INI text of settings.ini and of saved games.
//
// The file is read whole when the object is made; reads and writes then work on
// that copy, key by key, and Commit() writes the result back in one go (a
// temporary file in the same folder, renamed over the old one). So a failed
// write leaves the previous file exactly as it was.
//
// Text rules:
// - "[name]" starts a section; "key=value" lines belong to the section above
//   them. Names compare without regard to ASCII letter case; blanks around
//   names are ignored. The first of duplicate sections or keys counts.
// - Lines that are neither (comments, blank lines, foreign text) are kept as
//   they are, and so are the line endings of an existing file. A line ends at
//   CR LF, LF or CR alone. New lines take the ending of the file's first line;
//   a new file gets "\n".
// - Writing an existing key rewrites only its line. A missing key goes after
//   the last key of its section, a missing section at the end of the file.
// - Bytes are kept as they are (UTF-8 on this platform); nothing is decoded.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace storage {

// A profile file that could not be written; what() is "Unable to write to
// <path>", followed by the reason in brackets where there is one to tell.
class TProfileWriteError : public std::runtime_error {
public:
    explicit TProfileWriteError(const std::string &path, const std::string &reason = {});
};

// A profile file refused on reading; what() is "Cannot open file <path>
// (<reason>)".
class TProfileReadError : public std::runtime_error {
public:
    TProfileReadError(const std::string &path, const std::string &reason);
};

// "larger than 1 MiB": the reason given for a file beyond a size limit.
std::string LargerThan(std::size_t bytes);

// Puts text into the file at path in one go, as TProfileFile::Commit does: a
// temporary file beside it, on the disk before it is renamed over the old one
// (the file a link points to, not the link), with the old file's owner and
// mode. A file the player may not write stays as it is. Throws
// TProfileWriteError on failure; the old file is then untouched and the
// temporary file gone.
void CommitText(const std::string &path, std::string_view text);

// The number syntax of profile files: decimal with an optional sign, or
// unsigned hexadecimal after "$", "x", "X", "0x" or "0X" (1 to 8 digits, taken
// as the 32-bit pattern). Anything else, trailing text included, or a decimal
// outside the 32-bit signed range, fails.
bool ParseProfileInteger(std::string_view text, int &value);

class TProfileFile {
public:
    // Longest string a read returns; longer values are cut.
    static constexpr std::size_t MaxValueLength = 2047;

    // settings.ini holds 51 short keys (about 1 KB): a file of megabytes is
    // not ours, and reading and rewriting it whole would stall the game.
    static constexpr std::size_t DefaultMaxSize = std::size_t(4) << 20;

    // Reads the file; a missing or unreadable file is an empty profile. An
    // existing file that could not be read is never written over: Commit
    // throws. So is a file larger than maxSize, which is not read at all.
    // Links are followed as described at Commit; only a regular file is read.
    explicit TProfileFile(std::string path, std::size_t maxSize = DefaultMaxSize);

    const std::string &Path() const { return FPath; }
    // The file is larger than the size limit: it reads as empty.
    bool TooLarge() const { return FTooLarge; }
    // Something is there but could not be read (no regular file, no
    // permission, a link not followed): it reads as empty. ReadError() says why.
    bool Unreadable() const { return FUnreadable; }
    const std::string &ReadError() const { return FReadError; }
    std::size_t MaxSize() const { return FMaxSize; }

    // The value after the first "=", without surrounding blanks and without one
    // pair of quotes (' or ") around the whole of it. A missing key gives def;
    // a key with an empty value gives "".
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // def when the key is missing or its value is not a number (see ParseProfileInteger).
    int ReadInteger(std::string_view section, std::string_view key, int def) const;
    // A number that is not 0; a missing or invalid value gives def.
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;

    // Line breaks in a value would split it into foreign lines, so CR and LF
    // are written as blanks.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // Whether anything has been written since the file was read or committed.
    bool Modified() const { return FModified; }
    // The file's text as Commit() would write it.
    std::string Text() const;
    // Writes the text to the file if anything was written. Throws
    // TProfileWriteError when that fails; the old file is then untouched and
    // the temporary file is gone. Writes that are never committed are lost.
    //
    // A link is followed to its file, which is replaced (and made where it
    // does not exist yet); the link stays. In a folder that anyone may write
    // and only owners may clean (sticky, like /tmp), only a link of the
    // player's own or of the folder's owner is followed, as the kernel does
    // with fs.protected_symlinks on: anyone else's could lead the write onto
    // any file of the player's. Such a link, and a loop of links, are errors.
    // Only the file whose identity was checked is replaced, never whatever a
    // name stands for a moment later.
    void Commit();

private:
    struct TLine {
        std::string text;   // without its line ending
        std::string ending; // "\n", "\r\n" or "\r"; the file's last line may have ""
        std::string name;   // of a key line, trimmed, as the file spells it
    };
    struct TSection {
        std::vector<TLine> lines; // the header line first (none in the part before any header)
        std::unordered_map<std::string, std::size_t> keys; // folded name -> first line with it
        std::size_t lastKey = 0;  // new keys go after this line: the last key, or the header
    };

    void Parse(const std::string &content);
    // The first section or key of that name, or null.
    TSection *Find(std::string_view section);
    const TLine *Find(std::string_view section, std::string_view key) const;
    // A line that lacks its LF (the file's last) gets one before a line follows it.
    void EndLine(TLine &line) const;
    void EndLastLine();
    TLine NewLine(std::string_view key, const std::string &value) const;

    std::string FPath;
    std::vector<TSection> FSections; // [0]: the lines before the first header, never looked up
    std::unordered_map<std::string, std::size_t> FIndex; // folded name -> first section with it
    std::string FNewline = "\n";
    bool FModified = false;
    bool FUnreadable = false; // exists, but is no regular file or could not be read
    std::string FReadError;   // why, as "not a regular file" or the system's text
    bool FTooLarge = false;   // beyond FMaxSize: not read, never written over
    std::size_t FMaxSize;
};

// The lock of a profile file, held while it lives: copies of the game that
// read, change and commit the same file under it take turns, each reading
// what the one before committed. Waits for the lock; a file that does not
// exist yet is made (empty) to hold it. Where there are no locks (some
// network file systems), or the file cannot be opened, nothing is held and
// the commit goes on alone.
class TProfileLock {
public:
    explicit TProfileLock(const std::string &path);
    ~TProfileLock();
    TProfileLock(const TProfileLock &) = delete;
    TProfileLock &operator=(const TProfileLock &) = delete;

private:
    int FFd = -1;
};

} // namespace storage
