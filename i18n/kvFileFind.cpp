// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/kvFileFind.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include <fnmatch.h>

namespace kv {

namespace {
// The bits add up, so a hidden folder gives 0x12; faNormal stands alone, for an entry with no
// other bit.
int AttributesOf(const QFileInfo &info)
{
    int attr = 0;
    if (info.isDir())
        attr |= faDirectory;
    if (info.fileName().startsWith(u'.'))
        attr |= faHidden;
    if (!info.isWritable())
        attr |= faReadOnly;
    return attr == 0 ? faNormal : attr;
}

int TakeNext(TSearchRecEx &rec)
{
    // Next moves on before the test, so a rejected entry is not looked at again; at the end rec
    // keeps the last entry's fields.
    while (rec.Next < rec.Entries.size()) {
        const QFileInfo &info = rec.Entries[rec.Next++];
        const int attr = AttributesOf(info);
        // One shared bit is enough to include, and one is enough to exclude: 0x12 passes a search
        // for faDirectory unless faHidden is excluded.
        if ((attr & rec.IncludeAttr) == 0 || (attr & rec.ExcludeAttr) != 0)
            continue;
        rec.Time = info.lastModified();
        rec.Size = info.isDir() ? 0 : info.size();
        rec.Attr = attr;
        rec.Name = info.fileName();
        return 0;
    }
    return kNoMoreFiles;
}
} // namespace

int FindFirst(const QString &pattern, int attr, int excludeAttr, TSearchRecEx &rec)
{
    qsizetype cut = pattern.size() - 1;
    while (cut >= 0 && pattern[cut] != u'/' && pattern[cut] != u'\\')
        --cut;
    const QString folder = cut < 0 ? QStringLiteral(".") : pattern.left(cut + 1);
    const QString mask = pattern.mid(cut + 1);

    if (attr == 0)
        attr = faAnyFile;
    // 0x3F lacks the 0x80 of faNormal, so without this plain writable files would fail the test in
    // TakeNext.
    if ((attr & faAnyFile) == faAnyFile)
        attr |= faNormal;
    rec = TSearchRecEx{};
    rec.IncludeAttr = attr;
    rec.ExcludeAttr = excludeAttr;

    // The C library's wildcard match, blind to case, rather than QDir's name
    // filter: that builds a regular expression, and this one search at start-up
    // was all that loaded the regular expression engine (half a megabyte).
    const QByteArray wanted = QFile::encodeName(mask);
    rec.Entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                             QDir::NoSort);
    rec.Entries.removeIf([&](const QFileInfo &info) {
        return fnmatch(wanted.constData(), QFile::encodeName(info.fileName()).constData(), FNM_CASEFOLD) != 0;
    });
    // This order heeds case: "B.lng" comes before "a.lng".
    std::sort(rec.Entries.begin(), rec.Entries.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    return TakeNext(rec) == 0 ? 0 : kFileNotFound;
}

int FindNext(TSearchRecEx &rec)
{
    return TakeNext(rec);
}

void FindClose(TSearchRecEx &rec)
{
    // A later FindNext then returns kNoMoreFiles.
    rec.Entries.clear();
    rec.Next = 0;
}

} // namespace kv
