#include "i18n/kvFileUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>

namespace kv {

namespace {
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

std::string ReadLine(QIODevice &file)
{
    std::string line;
    for (;;) {
        const QByteArray piece = file.peek(kPiece);
        if (piece.isEmpty())
            return line;
        const qsizetype cr = piece.indexOf('\r');
        AppendWithoutLineFeeds(line, piece.constData(), cr < 0 ? piece.size() : cr);
        file.skip(cr < 0 ? piece.size() : cr + 1);
        if (cr >= 0)
            return line;
    }
}

bool WriteLine(QIODevice &file, const std::string &text)
{
    const qint64 size = qint64(text.size());
    return file.write(text.data(), size) == size && file.write("\r\n", 2) == 2;
}

bool AtEndOfFile(QIODevice &file)
{
    return file.pos() >= file.size();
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

bool IsSafeLanguageName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\')
        && !name.contains(QStringLiteral("..")) && !name.contains(QChar(0));
}

} // namespace kv
