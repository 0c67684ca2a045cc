// SPDX-License-Identifier: GPL-3.0-or-later
// String, path and formatting helpers of the localization code.
#include "i18n/kvFileFind.h"
#include "i18n/kvFileUtils.h"
#include "i18n/kvFormat.h"
#include "i18n/kvStrUtils.h"
#include "tests/i18n/i18n_test_util.h"

#include <QDir>
#include <gtest/gtest.h>
#include <climits>
#include <optional>
#include <vector>

using namespace i18ntest;

TEST(StrUtils, ReplaceAllNeverRescansAReplacement)
{
    // Each of the three letters becomes two, six in all. The replacement contains the search text,
    // so a search that went back over it would never end.
    EXPECT_EQ(kv::ReplaceAll("aaa", "a", "aa"), "aaaaaa");
    // Pairs are taken from the left: of the three bars the first two become the line break and the
    // third stays as text.
    EXPECT_EQ(kv::ReplaceAll("a|||b||", "||", "\r\n"), "a\r\n|b\r\n");
    // An empty search text matches nowhere, and the text comes back unchanged.
    EXPECT_EQ(kv::ReplaceAll("abc", "", "x"), "abc");
}

TEST(StrUtils, TextBeforeAndAfterSplitAtFirstCharacter)
{
    EXPECT_EQ(kv::TextBefore("a~b~c", '~'), "a");
    EXPECT_EQ(kv::TextAfter("a~b~c", '~'), "b~c");
    // Without the separator the whole text counts as before it and nothing as after it, so "abc"
    // and "abc~" give the same two parts.
    EXPECT_EQ(kv::TextBefore("abc", '~'), "abc");
    EXPECT_EQ(kv::TextAfter("abc", '~'), "");
    EXPECT_EQ(kv::RemoveChar("a\nb\n\n", '\n'), "ab");
}

TEST(StrUtils, NthWordSkipsRunsOfDelimiters)
{
    // Words count from 1, and bars at either end or in a row make no empty words: "||A|||B|" holds
    // just A and B, so word 3 is empty, as is word 0. The delimiters are a set of characters, not
    // a sequence: with ";," both marks split "A;B,C".
    struct Case {
        const char *text;
        int n;
        const char *delimiters;
        const char *word;
    } cases[] = {
        {"A|B|C", 2, "|", "B"}, {"||A|||B|", 1, "|", "A"}, {"||A|||B|", 2, "|", "B"},
        {"||A|||B|", 3, "|", ""}, {"", 1, "|", ""}, {"A", 0, "|", ""}, {"A;B,C", 3, ";,", "C"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kv::NthWord(c.text, c.n, c.delimiters), c.word) << c.text << " #" << c.n;
}

TEST(StrUtils, SetValueOfReplacesNamedLineCaseInsensitively)
{
    std::vector<std::string> list{"plain", "Key=old", "other=1"};
    // The name is matched without regard to case, but the line is rewritten with the caller's
    // spelling, so "Key=old" turns into "KEY=new" in its old place. A name not found is added at
    // the end.
    kv::SetValueOf(list, "KEY", "new");
    kv::SetValueOf(list, "plain", "x"); // a line without "=" has no name
    EXPECT_EQ(list, (std::vector<std::string>{"plain", "KEY=new", "other=1", "plain=x"}));
}

// The one number syntax of both INI readers; hexadecimal is where they part.
TEST(StrUtils, ParseInt32ReadsHexAsTheReaderAsks)
{
    using kv::THexNumber;
    struct Case {
        const char *text;
        // No value means the text is refused. 0x80000000 is one above INT32_MAX, so NonNegative
        // refuses it, while BitPattern takes the 32 bits as they are and gets INT32_MIN. The nine
        // digits of "$000000001" are the reverse case: fine as the value 1, refused as a bit
        // pattern. Decimal reads alike in both, and "+010" is ten, not octal eight.
        std::optional<int32_t> nonNegative, bitPattern;
    } cases[] = {
        {"$7FFFFFFF", INT32_MAX, INT32_MAX},      {"0x80000000", std::nullopt, INT32_MIN},
        {"XFFFFFFFF", std::nullopt, -1},          {"$000000001", 1, std::nullopt},
        {"-2147483648", INT32_MIN, INT32_MIN},    {"+010", 10, 10},
        {"2147483648", std::nullopt, std::nullopt}, {" 1", std::nullopt, std::nullopt},
        {"1 ", std::nullopt, std::nullopt},       {"-0x1", std::nullopt, std::nullopt},
        {"0x", std::nullopt, std::nullopt},       {"+", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(kv::ParseInt32(c.text, THexNumber::NonNegative), c.nonNegative) << c.text;
        EXPECT_EQ(kv::ParseInt32(c.text, THexNumber::BitPattern), c.bitPattern) << c.text;
    }
    // C3 84 is a capital letter outside ASCII; it keeps its case while N and Z are folded.
    EXPECT_EQ(kv::FoldAscii("Name\xC3\x84Z"), "name\xC3\x84z"); // UTF-8 bytes as they are
}

TEST(FileUtils, ExpandRelativePathResolvesAgainstBase)
{
    // A leading backslash does not make a path absolute, a leading slash does. An empty path gives
    // the base itself, ending in a separator.
    struct Case {
        QString path, base, expected;
    } cases[] = {
        {"Language", "/app", "/app/Language"},
        {"Language", "/app/", "/app/Language"},
        {"\\Language", "/app", "/app/Language"},
        {"", "/app", "/app/"},
        {"/abs/lang", "/app", "/abs/lang"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kv::ExpandRelativePath(c.path, c.base), c.expected) << c.path.toStdString();
    // Empty stays empty, since a separator added to it would name the root folder.
    EXPECT_EQ(kv::WithTrailingBackslash(""), "");
    EXPECT_EQ(kv::WithTrailingBackslash("a/"), "a/");
}

TEST(FileUtils, ForceFoldersMakesParentsAndToleratesTrailingSeparator)
{
    TempFolder tmp;
    const QString deep = tmp.Path("a/b/c/");
    EXPECT_TRUE(kv::ForceFolders(deep));
    EXPECT_TRUE(kv::FolderExists(tmp.Path("a/b/c")));
    EXPECT_TRUE(kv::ForceFolders(deep)); // existing: nothing to do
    EXPECT_FALSE(kv::ForceFolders(""));
}

TEST(FileUtils, LanguageNamesThatWouldLeaveTheirFolderAreRefused)
{
    // Both kinds of slash are refused on this host too, and two dots in a row even inside a name;
    // a single dot, as in "a.b", is allowed.
    for (const char *bad : {"", "../English", "a/b", "a\\b", "..", "x..y"})
        EXPECT_FALSE(kv::IsSafeLanguageName(QString::fromUtf8(bad))) << bad;
    for (const char *good : {"English", "Deutsch (Schweiz)", "Español", "a.b"})
        EXPECT_TRUE(kv::IsSafeLanguageName(QString::fromUtf8(good))) << good;
}

TEST(FileFind, ListsMatchingFilesSortedAndSkipsFolders)
{
    TempFolder tmp;
    // "clng" ends in the right letters but has no dot, so the pattern must pass it over; "A.LNG"
    // must match despite its case.
    for (const char *name : {"b.lng", "A.LNG", "c.txt", "clng"})
        WriteBytes(tmp.Path(name), "x");
    ASSERT_TRUE(QDir(tmp.Root()).mkdir("dir.lng"));

    kv::TSearchRecEx rec;
    kv::TFindGuard guard(rec);
    QStringList found;
    // The second argument names attributes an entry must have, the third those it must not have.
    // Both calls return 0 as long as rec holds an entry.
    for (int r = kv::FindFirst(tmp.Path("*.lng"), 0, kv::faDirectory | kv::faVolumeID, rec); r == 0;
         r = kv::FindNext(rec))
        found << rec.Name;
    EXPECT_EQ(found, (QStringList{"A.LNG", "b.lng"}));
    EXPECT_EQ(kv::FindNext(rec), kv::kNoMoreFiles);

    // No match and no such folder give the same code.
    EXPECT_EQ(kv::FindFirst(tmp.Path("*.none"), 0, 0, rec), kv::kFileNotFound);
    EXPECT_EQ(kv::FindFirst(tmp.Path("missing/*.lng"), 0, 0, rec), kv::kFileNotFound);
    // Asking for folders only finds the folder.
    ASSERT_EQ(kv::FindFirst(tmp.Path("*.lng"), kv::faDirectory, 0, rec), 0);
    EXPECT_EQ(rec.Name, "dir.lng");
}

TEST(FormatLevel, OnlyOneTextPlaceholderIsAccepted)
{
    struct Case {
        const char *format;
        bool ok;
        const char *result;
    } cases[] = {
        {"LEVEL %s", true, "LEVEL 7"},
        {"%S. Stufe", true, "7. Stufe"},
        {"100%% level %s", true, "100% level 7"},
        {"Level", true, "Level"},
        {"", true, ""},
        {"%%s", true, "%s"},
        {"LEVEL %d", false, nullptr},
        {"%s and %s", false, nullptr},
        {"%x%s", false, nullptr},
        {"%n", false, nullptr},
        {"%5s", false, nullptr},
        {"LEVEL %", false, nullptr},
    };
    for (const auto &c : cases) {
        // Filled beforehand to show that a refused format leaves the output untouched.
        QString out = "previous";
        // A format may have no placeholder at all, but not two, nor a width or another type. "%%"
        // is consumed as a pair, so "%%s" is the plain text "%s" and takes no number.
        EXPECT_EQ(kv::FormatLevel(QString::fromUtf8(c.format), 7, &out), c.ok) << c.format;
        EXPECT_EQ(out, c.ok ? QString::fromUtf8(c.result) : QString("previous")) << c.format;
    }
}
