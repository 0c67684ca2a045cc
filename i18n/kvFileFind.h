// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds, one after another, the entries of a folder that match a wildcard
// pattern ("folder/*.lng"). An entry is taken when its attributes meet the
// wanted set, miss the excluded set, and its name is neither "." nor "..".
//
// On POSIX the attributes are derived: faDirectory for folders, faHidden for
// names starting with ".", faReadOnly for entries we may not write, and
// faNormal for everything else. The pattern is matched without regard to
// letter case (the language files were named on a case-blind system), and the
// entries are returned sorted by name so that "the file found first" does not
// depend on the file system's order.

#include <QDateTime>
#include <QFileInfoList>
#include <QString>

namespace kv {

enum : int {
    faReadOnly = 0x01,
    faHidden = 0x02,
    faSysFile = 0x04,
    faVolumeID = 0x08,
    faDirectory = 0x10,
    faArchive = 0x20,
    faNormal = 0x80,
    faAnyFile = 0x3F,
};

// Results besides 0 (found).
inline constexpr int kFileNotFound = 2;
inline constexpr int kNoMoreFiles = 18;

struct TSearchRecEx {
    // Time, Size and Attr are filled as the platform's search record has
    // them; the program reads only Name.
    QDateTime Time; // last change, local time
    qint64 Size = 0;
    int Attr = 0;
    QString Name;
    int IncludeAttr = 0;
    int ExcludeAttr = 0;
    // The search state: the matching entries and the next one to look at.
    QFileInfoList Entries;
    qsizetype Next = 0;
};

// Starts a search. attr 0 asks for every attribute; asking for all of faAnyFile
// adds faNormal. Returns 0 with rec filled for the first entry, or an error.
int FindFirst(const QString &pattern, int attr, int excludeAttr, TSearchRecEx &rec);

// The next entry: 0 with rec filled, or kNoMoreFiles.
int FindNext(TSearchRecEx &rec);

// Ends the search; does nothing for a search that found nothing.
void FindClose(TSearchRecEx &rec);

// Closes a search when it goes out of scope, also when an error leaves the loop.
class TFindGuard {
public:
    explicit TFindGuard(TSearchRecEx &rec) : rec_(rec) {}
    ~TFindGuard() { FindClose(rec_); }
    TFindGuard(const TFindGuard &) = delete;
    TFindGuard &operator=(const TFindGuard &) = delete;

private:
    TSearchRecEx &rec_;
};

} // namespace kv
