// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/kvFileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <algorithm>

namespace kv {

namespace {
// Reads text by lines through a buffer, writes lines, and composes and creates folder paths.
// ReadLine looks at a piece with Peek, copies what it needs and then calls Skip for the part it
// used. The view from Peek points into the reader's buffer, so it must be used up before the next
// Peek.
constexpr qint64 kPiece = 100;

bool IsSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

void AppendWithoutLineFeeds(std::string &line, const char *bytes, qsizetype count)
{
    for (qsizetype i = 0; i < count && line.size() < kMaxLineLength; ++i)
        if (bytes[i] != '\n')
            line.push_back(bytes[i]);
}
} // namespace

std::string_view TkvLineReader::Peek(size_t count)
{
    if (buffer_.size() - pos_ < count) {
        constexpr qint64 kChunk = 64 * 1024;
        // Dropping the used bytes first keeps the buffer below count bytes plus one chunk.
        buffer_.erase(0, pos_);
        pos_ = 0;
        const size_t kept = buffer_.size();
        buffer_.resize(kept + size_t(kChunk));
        const qint64 got = device_.read(buffer_.data() + kept, kChunk);
        // A failed read gives -1 and counts as 0 bytes, so to the callers it looks like the end of
        // the file.
        buffer_.resize(kept + size_t(got > 0 ? got : 0));
    }
    return std::string_view(buffer_).substr(pos_, count);
}

void TkvLineReader::Skip(size_t count)
{
    // The cap keeps pos_ within the buffer; beyond it, the unsigned subtraction in Peek would wrap
    // round.
    pos_ = std::min(buffer_.size(), pos_ + count);
}

std::string ReadLine(TkvLineReader &file, char lineEnd)
{
    std::string line;
    for (;;) {
        const std::string_view piece = file.Peek(size_t(kPiece));
        // A last line without an ending is still returned. An empty result may also be an empty
        // line, so AtEndOfFile has to tell the two apart.
        if (piece.empty())
            return line;
        const size_t cr = piece.find(lineEnd);
        const size_t used = cr == std::string_view::npos ? piece.size() : cr;
        AppendWithoutLineFeeds(line, piece.data(), qsizetype(used));
        // In "ab\r\ncd" this skips 3 bytes. The line feed stays for the next call, which drops it.
        file.Skip(cr == std::string_view::npos ? used : used + 1);
        if (cr != std::string_view::npos)
            return line;
    }
}

// Reads the device directly, so a line reader made afterwards misses the bytes consumed here
// unless the device is rewound.
bool ContainsByte(QIODevice &device, char byte)
{
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = device.read(buffer, qint64(sizeof buffer));
        if (got <= 0)
            return false;
        if (std::string_view(buffer, size_t(got)).find(byte) != std::string_view::npos)
            return true;
    }
}

bool AtEndOfFile(TkvLineReader &file)
{
    return file.Peek(1).empty();
}

bool WriteLine(QIODevice &file, const std::string &text)
{
    const qint64 size = qint64(text.size());
    return file.write(text.data(), size) == size && file.write("\r\n", 2) == 2;
}

QString WithTrailingBackslash(const QString &path)
{
    if (path.isEmpty() || IsSeparator(path.back()))
        return path;
    return path + QDir::separator();
}

QString ExpandRelativePath(const QString &path, const QString &base)
{
    if (QDir::isAbsolutePath(path))
        return path;
    qsizetype skip = 0;
    // On POSIX "\help" is not absolute: with base "lng" it becomes "lng/help".
    while (skip < path.size() && IsSeparator(path[skip]))
        ++skip;
    return WithTrailingBackslash(base) + path.mid(skip);
}

bool ForceFolders(const QString &path)
{
    QString folder = path;
    if (!folder.isEmpty() && IsSeparator(folder.back()))
        folder.chop(1);
    if (folder.isEmpty())
        return !path.isEmpty(); // the root
    if (QDir(folder).isRoot() || FolderExists(folder))
        return FolderExists(folder);
    qsizetype cut = folder.size() - 1;
    while (cut >= 0 && !IsSeparator(folder[cut]))
        --cut;
    // For "a/b/c" this makes "a/b" first, which in turn makes "a". The result can be ignored,
    // since mkdir fails if the parent is missing.
    if (cut > 0)
        ForceFolders(folder.left(cut));
    return QDir().mkdir(folder) || FolderExists(folder);
}

bool FolderExists(const QString &path)
{
    return QFileInfo(path).isDir();
}

} // namespace kv

namespace kv {

// Two dots in a row are refused anywhere, so "a..b" fails while "a.b" passes.
bool IsSafeLanguageName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\')
        && !name.contains(QStringLiteral("..")) && !name.contains(QChar(0));
}

} // namespace kv
