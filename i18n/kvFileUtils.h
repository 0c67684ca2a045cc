// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File and folder helpers of the INI reader and the translator.
//
// Paths: the language files were first written for a system whose separator
// is "\". Here composed paths use the host's separator ("/" on Linux), so
// WithTrailingBackslash appends "/" there; "\" is still accepted as a
// separator when a path is split or stripped, so a setting written either way
// names the same folder.

#include <QString>
#include <string>
#include <string_view>

class QIODevice;

namespace kv {

// A line longer than this keeps its first kMaxLineLength bytes; the rest up to
// its carriage return is read and dropped. Language files have short lines;
// the cap keeps a file of one gigantic line (or binary junk) from taking
// memory without bound.
inline constexpr size_t kMaxLineLength = 1 << 20;

// Reads a device front to back through a buffer of its own, so that taking a
// piece, using part of it and stepping back behind the used part costs no
// system call. (QIODevice::peek/skip on a file costs microseconds per call:
// a file of many short lines took a minute.)
class TkvLineReader {
public:
    explicit TkvLineReader(QIODevice &device) : device_(device) {}
    // Up to count bytes from the position, not consumed; empty at the end.
    std::string_view Peek(size_t count);
    void Skip(size_t count);

private:
    QIODevice &device_;
    std::string buffer_;
    size_t pos_ = 0;
};

// Reads one line from the current position: bytes up to the next carriage
// return (code 13), which is consumed; every line feed (code 10) is dropped
// wherever it stands. So CR LF and CR alone end a line, LF alone does not.
// The line is taken in pieces of at most 100 bytes, and the position steps
// back to the byte after the carriage return inside the reader's buffer, so
// reading a file line by line stays linear in its size.
//
// lineEnd '\n' is for files that hold no carriage return at all (written on
// Linux): there each line feed ends a line.
std::string ReadLine(TkvLineReader &file, char lineEnd = '\r');

// Whether the device holds the byte anywhere from its present position on;
// reads only as far as the first one. The position is left where it stops.
bool ContainsByte(QIODevice &device, char byte);

// True when the position has reached the end of the file.
bool AtEndOfFile(TkvLineReader &file);

// Writes text followed by CR LF.
bool WriteLine(QIODevice &file, const std::string &text);

// The path with the host's separator appended, unless it is empty or already
// ends in a separator ("/" or "\").
QString WithTrailingBackslash(const QString &path);

// An absolute path in the host's terms ("/..." on POSIX; a drive or a network
// share elsewhere) is returned unchanged. Any other path loses its leading
// "/" and "\" characters and is appended to WithTrailingBackslash(base); an
// empty path gives the base with its trailing separator.
QString ExpandRelativePath(const QString &path, const QString &base);

// Makes the folder and any missing parents. One trailing separator is
// ignored; an empty path, a root and an existing folder are left alone.
// Returns whether the folder exists afterwards.
bool ForceFolders(const QString &path);

// A folder of that name exists.
bool FolderExists(const QString &path);

} // namespace kv

namespace kv {

// Whether a name read from a file (a language name) may become one component
// of a path without leaving its folder: not empty, and no "/", "\", ".." or
// NUL in it. Use it before composing e.g. the help page "help/<name>.html".
bool IsSafeLanguageName(const QString &name);

} // namespace kv
