// SPDX-License-Identifier: GPL-3.0-or-later
#include "i18n/kvFileFind.h"

#include <QDir>
#include <algorithm>

namespace kv {

namespace {
// Reads a folder's matching entries once, sorts them by name and hands them out one per call.
// FindFirst fills the record with the list, and TakeNext moves through it for both FindFirst and
// FindNext, filtering by attribute bits.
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
    while (rec.Next < rec.Entries.size()) {
        const QFileInfo &info = rec.Entries[rec.Next++];
        const int attr = AttributesOf(info);
        // One wanted bit is enough to pass and one excluded bit rejects. A writable hidden folder
        // has 0x12: it passes for faDirectory but fails if faHidden is excluded.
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
    // faAnyFile (0x3F) lacks the faNormal bit (0x80), so a plain writable file would otherwise
    // match no wanted bit.
    if ((attr & faAnyFile) == faAnyFile)
        attr |= faNormal;
    rec = TSearchRecEx{};
    rec.IncludeAttr = attr;
    rec.ExcludeAttr = excludeAttr;

    // No QDir::CaseSensitive: the mask matches without regard to case.
    QDir dir(folder, mask, QDir::NoSort,
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    rec.Entries = dir.entryInfoList();
    std::sort(rec.Entries.begin(), rec.Entries.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    // Entries that match the mask but fail the attribute filter also end up as kFileNotFound.
    return TakeNext(rec) == 0 ? 0 : kFileNotFound;
}

int FindNext(TSearchRecEx &rec)
{
    return TakeNext(rec);
}

void FindClose(TSearchRecEx &rec)
{
    rec.Entries.clear();
    rec.Next = 0;
}

} // namespace kv
