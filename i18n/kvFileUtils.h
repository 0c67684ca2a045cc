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

class QIODevice;

namespace kv {

// A line longer than this keeps its first kMaxLineLength bytes; the rest up to
// its carriage return is read and dropped. Language files have short lines;
// the cap keeps a file of one gigantic line (or binary junk) from taking
// memory without bound.
inline constexpr size_t kMaxLineLength = 1 << 20;

// Reads one line from the current position: bytes up to the next carriage
// return (code 13), which is consumed; every line feed (code 10) is dropped
// wherever it stands. So CR LF and CR alone end a line, LF alone does not.
// The file is read in pieces of at most 100 bytes through the device's own
// buffer (peek, then skip what was used), so stepping back behind the carriage
// return costs nothing and reading a file line by line stays linear.
std::string ReadLine(QIODevice &file);

// Writes text followed by CR LF.
bool WriteLine(QIODevice &file, const std::string &text);

// True when the position has reached the file's size.
bool AtEndOfFile(QIODevice &file);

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
