// SPDX-License-Identifier: GPL-3.0-or-later
// TkvIniFile on real files: the line syntax of the language files, numbers
// and flags, writing back, and the read-only guarantee.
#include "i18n/kvFileUtils.h"
#include "i18n/kvIniFile.h"
#include "tests/i18n/i18n_test_util.h"
#include "tests/storage/file_size_limit.h"
#include "tests/storage/ordinary_user.h"

#include <QFile>
#include <QFileInfo>
#include <climits>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <optional>
#include <vector>

using namespace i18ntest;
using Lines = std::vector<std::string>;

namespace {

// Returned only when an entry is not found, which keeps that case apart from an entry with an
// empty value.
const std::string kDefault = "<default>";

// "k" followed by i. (Built with append: g++ 12 warns falsely on "k" + to_string.)
std::string Key(size_t i)
{
    return std::string(1, 'k').append(std::to_string(i));
}

class IniFileTest : public ::testing::Test {
protected:
    // Loads content read-only with all parse options on.
    std::unique_ptr<kv::TkvIniFile> Load(const std::string &content)
    {
        WriteBytes(path_, content);
        // Read-only, so the destructor does not write the file back and cannot disturb the next
        // content a test loads.
        return std::make_unique<kv::TkvIniFile>(path_, true);
    }

    TempFolder tmp_;
    // Its initializer uses tmp_, so it has to stay declared after it.
    QString path_ = tmp_.Path("test.lng");
};

} // namespace

TEST_F(IniFileTest, LineSyntax)
{
    // A description starting with "..." continues the case above it. As an example of the line-end
    // rule, one CR anywhere makes CR the line end and lets each LF vanish: "[S]\na=1\nb=2\r\n"
    // becomes the single line "[S]a=1b=2", which is no header, so no section S exists and "a" is
    // not found.
    struct Case {
        const char *what;
        std::string content;
        std::string section, name;
        std::string expected; // kDefault: not found
    } cases[] = {
        {"CR LF ends a line", "[S]\r\na=1\r\nb=2\r\n", "S", "b", "2"},
        {"CR alone ends a line", "[S]\ra=1\rb=2", "S", "b", "2"},
        {"LF alone ends a line in a file without any CR", "[S]\na=1\nb=2", "S", "b", "2"},
        {"...but not where a CR stands anywhere", "[S]\na=1\nb=2\r\n", "S", "a", kDefault},
        {"...even far behind", "[S]\na=1\n" + std::string(200000, ' ') + "\r", "S", "a", kDefault},
        {"LF inside a line vanishes", "[S]\r\na=1\n2\r\n", "S", "a", "12"},
        {"names ignore case", "[Sec]\r\nKey=v\r\n", "sEC", "kEY", "v"},
        {"blank after ] is no header", "[A]\r\nx=0\r\n[B] \r\nb=2\r\n", "A", "b", "2"},
        {"...and the header is gone", "[A]\r\nx=0\r\n[B] \r\nb=2\r\n", "B", "b", kDefault},
        {"blank before [ is no header", " [B]\r\nb=2\r\n", "B", "b", kDefault},
        {"lines before the first header are dropped", "a=1\r\n[S]\r\n", "S", "a", kDefault},
        {"blanks and tabs around = go", "[S]\r\nk \t= \t v  \r\n", "S", "k", "v"},
        {"quoted blank survives", "[S]\r\nk = \" x \" \r\n", "S", "k", " x "},
        {"apostrophes are quotes too", "[S]\r\nk='v'\r\n", "S", "k", "v"},
        {"different quotes stay", "[S]\r\nk=\"v'\r\n", "S", "k", "\"v'"},
        {"a single quote stays", "[S]\r\nk=\"\r\n", "S", "k", "\""},
        {"empty quotes give empty", "[S]\r\nk=\"\"\r\n", "S", "k", ""},
        {"empty value is not the default", "[S]\r\nk=\r\n", "S", "k", ""},
        {"value keeps later =", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        {"; in first column is a comment", "[S]\r\n;c=1\r\n", "S", ";c", kDefault},
        {"; after a blank is a name", "[S]\r\n ;c=1\r\n", "S", " ;c", "1"},
        {"leading blanks belong to the name", "[S]\r\n  k=1\r\n", "S", "k", kDefault},
        {"...and match only with them", "[S]\r\n  k=1\r\n", "S", "  k", "1"},
        {"first of two lines wins", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", "1"},
        {"[] is a section with empty name", "[]\r\nk=1\r\n", "", "k", "1"},
        {"duplicate section in other case is dropped", "[S]\r\na=1\r\n[s]\r\na=2\r\nb=3\r\n", "S", "b",
         kDefault},
        {"...and the first keeps its entries", "[S]\r\na=1\r\n[s]\r\na=2\r\n", "s", "a", "1"},
        {"control characters at the end go", std::string("[S]\r\nk=v\t\x01\0", 11) + "\r\n", "S", "k",
         "v"},
    };
    for (const auto &c : cases) {
        // Loaded afresh for each case, replacing the file of the case before.
        auto ini = Load(c.content);
        EXPECT_EQ(ini->ReadText(c.section, c.name, kDefault), c.expected) << c.what;
    }
}

TEST_F(IniFileTest, SectionNamesAfterLoading)
{
    auto ini = Load("[B]\r\n[a]\r\nx=1\r\n[A]\r\n[]\r\n[b]\r\n\x1A\r\n[B] \r\n");
    // The old content shows that ReadSectionNames replaces its target, where ReadNames and CopyAll
    // append to theirs.
    Lines names{"stale"};
    ini->ReadSectionNames(names);
    // "[A]" and "[b]" repeat earlier names in another case and are dropped, "[B] " with its blank
    // is no header, and the empty name counts as a section. The order is that of the file and the
    // spelling that of the first header.
    EXPECT_EQ(names, (Lines{"B", "a", ""}));
    // Leaving out duplicates while loading does not count as a change, so it gives no cause to
    // rewrite the file.
    EXPECT_FALSE(ini->Modified());
}

TEST_F(IniFileTest, OptionsOffKeepLinesAsTheyStand)
{
    WriteBytes(path_, "[S]\r\n;c\r\n\x1A\r\n k = \"v\" \r\nplain\r\n");
    // The first true makes it read-only; the five false values switch off the parse options that
    // Load leaves on.
    kv::TkvIniFile ini(path_, true, false, false, false, false, false);
    Lines lines;
    ini.CopyAll(lines);
    // Code 26 alone is always an empty line; everything else is kept.
    EXPECT_EQ(lines, (Lines{"[S]", ";c", " k = \"v\" ", "plain", ""}));
}

TEST_F(IniFileTest, ReadNumberSyntax)
{
    struct Case {
        const char *value;
        // Values just outside the int32_t range give the default and do not wrap: "$80000000" is
        // 2147483648, one above INT_MAX. A quoted value loses its quotes when loaded, and the
        // blanks left in front of the number are skipped.
        std::optional<int32_t> number; // nullopt: the default
    } cases[] = {
        {"0x1F", 31},         {"0X1F", 31},         {"$1F", 31},           {"x1F", 31},
        {"X1f", 31},          {"\"  42\"", 42},     {"-17", -17},          {"+5", 5},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"$7FFFFFFF", INT_MAX},
        {"12ab", std::nullopt}, {"", std::nullopt}, {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt}, {"$80000000", std::nullopt}, {"-$1F", std::nullopt},
        {"0x", std::nullopt},  {"-", std::nullopt},  {"1 2", std::nullopt}, {"true", std::nullopt},
        {"99999999999999999999", std::nullopt},
        // Leading zeros are decimal, never octal.
        {"010", 10},          {"-010", -10},        {"08", 8},
    };
    // One entry per case, k0, k1 and so on, so that a single load serves the whole table.
    std::string content = "[N]\r\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        content.append(Key(i)).append("=").append(cases[i].value).append("\r\n");
    auto ini = Load(content);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ini->ReadNumber("N", Key(i), -7), cases[i].number.value_or(-7))
            << cases[i].value;
    EXPECT_EQ(ini->ReadNumber("N", "missing", -7), -7);
}

TEST_F(IniFileTest, ReadFlagIsAnyNonZeroNumber)
{
    auto ini = Load("[F]\r\nzero=0\r\ntwo=2\r\nminus=-1\r\nword=true\r\n");
    // Run with both defaults to tell a flag that was really read from one that merely fell back.
    // "true" is a word and no number, so it gives the default each time.
    for (bool def : {false, true}) {
        EXPECT_FALSE(ini->ReadFlag("F", "zero", def));
        EXPECT_TRUE(ini->ReadFlag("F", "two", def));
        EXPECT_TRUE(ini->ReadFlag("F", "minus", def));
        EXPECT_EQ(ini->ReadFlag("F", "word", def), def);
        EXPECT_EQ(ini->ReadFlag("F", "missing", def), def);
    }
}

TEST_F(IniFileTest, ReadNamesAndPairsAppendToTarget)
{
    auto ini = Load("[S]\r\nb=1\r\nA=2\r\n[T]\r\nx=9\r\n");
    Lines names{"keep"};
    ini->ReadNames("s", names);
    // A section that does not exist adds nothing and leaves the target as it is.
    ini->ReadNames("missing", names);
    EXPECT_EQ(names, (Lines{"keep", "b", "A"}));

    Lines pairs{"a=old", "z=1"};
    ini->ReadPairs("S", pairs);
    // "A=2" takes the place of "a=old", since names are compared without regard to case; "z=1" has
    // no counterpart and stays, and "b=1" is new and goes to the end.
    EXPECT_EQ(pairs, (Lines{"A=2", "z=1", "b=1"}));
}

TEST_F(IniFileTest, MissingFileIsEmptyAndNotCreated)
{
    {
        // Opened for writing, but with no change made there is nothing to write when it is
        // destroyed.
        kv::TkvIniFile ini(path_, false);
        EXPECT_EQ(ini.ReadText("S", "k", kDefault), kDefault);
    }
    EXPECT_FALSE(QFile::exists(path_));
}

TEST_F(IniFileTest, FolderOrPipeIsNoFile)
{
    // As a missing file: nothing to read and no error; the pipe must not block.
    const QString folder = tmp_.Path("folder.lng");
    ASSERT_TRUE(kv::ForceFolders(folder));
    const QString pipe = tmp_.Path("pipe.lng");
    // Opening a pipe for reading waits until someone opens it for writing, so the file's kind has
    // to be found out before an ordinary open. No writer ever comes here.
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    for (const QString &name : {folder, pipe})
        for (bool readOnly : {true, false}) {
            kv::TkvIniFile ini(name, readOnly);
            EXPECT_EQ(ini.ReadText("S", "k", kDefault), kDefault);
        }
}

TEST_F(IniFileTest, FileThatCannotBeReadThrowsWithPath)
{
    // Permissions stop only an ordinary user.
    WriteBytes(path_, "[S]\r\nk=v\r\n");
    // The temporary folder is open to its owner only. Others get read and search rights, so that
    // the ordinary user reaches the file and is stopped by the file's own permissions.
    ASSERT_TRUE(QFile::setPermissions(tmp_.Root(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                       | QFile::ReadOther | QFile::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(path_, QFile::WriteOwner));
    const auto result = RunAsOrdinaryUser(tmp_.Root().toLocal8Bit().constData(), [&] {
        try {
            kv::TkvIniFile ini(path_, true);
        } catch (const kv::EInOutError &e) {
            // The outcome comes back as a number: 0 for the expected message, 2 for another one
            // and 1 below when nothing was thrown.
            return std::string(e.what()) == "Cannot open file " + path_.toStdString() ? 0 : 2;
        }
        return 1;
    });
    if (!result)
        GTEST_SKIP() << "could not act as an ordinary user";
    EXPECT_EQ(*result, 0) << "1: no error, 2: another message";
}

TEST_F(IniFileTest, FileBeyondTheSizeLimitIsRefusedUnread)
{
    // The ";" at the end starts a comment line, which takes in everything that resizing adds, so
    // the entry k stays readable at any permitted size.
    const std::string head = "[S]\r\nk=v\r\n;";
    WriteBytes(path_, head);
    ASSERT_TRUE(QFile::resize(path_, kv::TkvIniFile::MaxFileSize));
    // A file of exactly the limit is still accepted.
    EXPECT_EQ(kv::TkvIniFile(path_, true).ReadText("S", "k", kDefault), "v");
    // One byte more; and a sparse 10 GiB file, refused without being read.
    for (const qint64 size : {kv::TkvIniFile::MaxFileSize + 1, qint64(10) << 30}) {
        ASSERT_TRUE(QFile::resize(path_, size));
        for (bool readOnly : {true, false}) {
            try {
                kv::TkvIniFile ini(path_, readOnly);
                ADD_FAILURE() << "read " << size;
            } catch (const kv::EInOutError &e) {
                EXPECT_EQ(std::string(e.what()), "Cannot open file " + path_.toStdString() + " (larger than 4 MiB)");
            }
        }
        // The size is unchanged after the attempt to open it for writing as well: a refused file
        // is not cut or overwritten.
        EXPECT_EQ(QFileInfo(path_).size(), size);
    }
}

TEST_F(IniFileTest, OnlySectionStopsBehindItsFirstSection)
{
    WriteBytes(path_, "[A]\r\na=1\r\n[strings]\r\nName=first\r\n[B]\r\nb=2\r\n[Strings]\r\nName=late\r\n");
    kv::TkvIniFile ini(path_, kv::TkvIniFile::OnlySection{"Strings"});
    // The section's name is matched without regard to case, and the first match counts.
    EXPECT_EQ(ini.ReadText("Strings", "Name", kDefault), "first");
    Lines names;
    ini.ReadSectionNames(names);
    // Reading ends at the header "[B]", the first one behind the wanted section, so B is not known
    // and the later "[Strings]" is never reached.
    EXPECT_EQ(names, (Lines{"A", "strings"}));
    // Without such a section the whole file is read.
    kv::TkvIniFile whole(path_, kv::TkvIniFile::OnlySection{"None"});
    whole.ReadSectionNames(names);
    EXPECT_EQ(names, (Lines{"A", "strings", "B"}));
}

TEST_F(IniFileTest, FlushWritesCrLfContentAndCutsOffOldTail)
{
    // 75 bytes, against 36 in the new content. Without cutting the file, the last 39 old bytes
    // would stay behind it.
    const std::string old = "[Keep]\r\na=1\r\n[Gone]\r\nb=2\r\n; a long comment that makes the old file longer\r\n";
    WriteBytes(path_, old);
    {
        kv::TkvIniFile ini(path_, false);
        ini.EraseSection("gone");
        ini.WriteText("Keep", "A", "1"); // differs from "a=1" only in case: replaced
        ini.WriteNumber("New", "n", -12);
        ini.WriteFlag("New", "f", true);
        ini.WriteText("Empty", "e", "x");
        // Takes out the section's only entry, again ignoring case; a section left without entries
        // does not appear in the file.
        ini.EraseEntry("Empty", "E");
        // There is no Flush here: the destructor at the end of the block writes the changes.
        EXPECT_TRUE(ini.Modified());
    }
    EXPECT_EQ(ReadBytes(path_), "[Keep]\r\nA=1\r\n\r\n[New]\r\nn=-12\r\nf=1\r\n\r\n");
}

TEST_F(IniFileTest, FailedFlushIsReportedAndKeepsModified)
{
    // Both hold for root too: a folder that is a file, and a full disk (the
    // file size limit stops the write after 64 bytes).
    WriteBytes(tmp_.Path("plain"), "a file");
    // A path that leads through a plain file, so the folder it needs cannot be made, whoever runs
    // the test.
    const QString underAFile = tmp_.Path("plain/new.ini");
    const auto fill = [](kv::TkvIniFile &ini) { ini.WriteText("S", "k", std::string(200, 'v')); };
    {
        kv::TkvIniFile ini(underAFile, false);
        fill(ini);
        EXPECT_THROW(ini.Flush(), kv::EInOutError);
        // The object is destroyed with its change unwritten. No exception may leave the
        // destructor, or the program would end.
        EXPECT_TRUE(ini.Modified());
    }
    WriteBytes(path_, "[S]\r\nk=old\r\n");
    kv::TkvIniFile ini(path_, false);
    fill(ini);
    try {
        // Lives inside the try block, so the limit is already lifted when the handler and the
        // second Flush run.
        const TFileSizeLimit full(64);
        ini.Flush();
        ADD_FAILURE() << "no error";
    } catch (const kv::EInOutError &e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path_.toStdString());
    }
    EXPECT_TRUE(ini.Modified());
    ini.Flush(); // room again: the whole content goes out
    EXPECT_FALSE(ini.Modified());
    // The earlier attempt may have left part of the file behind; this one must replace it from the
    // first byte.
    EXPECT_EQ(ReadBytes(path_), "[S]\r\nk=" + std::string(200, 'v') + "\r\n\r\n");
}

TEST_F(IniFileTest, WriteTextChangesOnlyWhatDiffers)
{
    WriteBytes(path_, "[S]\r\nk=v\r\n[s]\r\nk=dup\r\n");
    {
        kv::TkvIniFile ini(path_, false);
        ini.WriteText("S", "k", "v"); // identical line
        // Since it is unmodified, the destructor writes nothing and the duplicate section, which
        // loading dropped from memory, stays in the file.
        EXPECT_FALSE(ini.Modified());
    }
    // Nothing changed: duplicates are not written away.
    EXPECT_EQ(ReadBytes(path_), "[S]\r\nk=v\r\n[s]\r\nk=dup\r\n");
}

TEST_F(IniFileTest, WriteTextWithEmptyNameErasesOrFlushes)
{
    kv::TkvIniFile ini(tmp_.Path("sub/dir/new.ini"), false);
    ini.WriteText("A", "k", "1");
    ini.WriteText("B", "k", "2");
    // An empty entry name erases the whole section and ignores the value.
    ini.WriteText("A", "", "ignored");
    Lines lines;
    ini.ReadSectionNames(lines);
    EXPECT_EQ(lines, Lines{"B"});
    ini.WriteText("", "", ""); // only flushes, making the folders
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(ReadBytes(tmp_.Path("sub/dir/new.ini")), "[B]\r\nk=2\r\n\r\n");
}

TEST_F(IniFileTest, ReadOnlyNeverWrites)
{
    const std::string content = "[S]\r\nk=v\r\n";
    {
        auto ini = Load(content);
        ini->WriteText("S", "k", "changed");
        ini->EraseSection("S");
        ini->WriteText("T", "n", "1");
        ini->Flush();
        // Changes to a read-only object can still be read back from it, although Flush does not
        // carry them to the file.
        EXPECT_EQ(ini->ReadText("T", "n", kDefault), "1"); // the change lives in memory only
    }
    EXPECT_EQ(ReadBytes(path_), content);
}

TEST_F(IniFileTest, CopyAllLeavesOutEmptySections)
{
    auto ini = Load("[A]\r\n[B]\r\nk=1\r\n");
    Lines lines{"first"};
    ini->CopyAll(lines);
    // Appended behind what the target already held. The empty line closes the section, as it does
    // in a written file.
    EXPECT_EQ(lines, (Lines{"first", "[B]", "k=1", ""}));
}

TEST_F(IniFileTest, OneGiganticLineIsCutAndTheRestStillReads)
{
    std::string content = "[S]\r\nk=" + std::string(kv::kMaxLineLength + 5000, 'x') + "\r\nz=1\r\n";
    auto ini = Load(content);
    // The limit counts the whole line, so "k=" takes two bytes of it. What lies beyond the cut is
    // thrown away up to the line end and not read as a new line.
    EXPECT_EQ(ini->ReadText("S", "k", kDefault).size(), kv::kMaxLineLength - 2);
    EXPECT_EQ(ini->ReadText("S", "z", kDefault), "1");
}

TEST_F(IniFileTest, LinesAcrossReadBufferBoundariesReadWhole)
{
    // Lines of every length from 0 to 300 bytes in a file several read
    // buffers long, with each kind of line end.
    const char *ends[] = {"\r\n", "\r", "\n\r"};
    // The length runs through 0 to 300 and the letter changes with each i, so bytes lost or
    // swapped at a buffer boundary are noticed. For i = 650 the value is 48 times "a", as 650 %
    // 301 is 48 and 650 % 26 is 0.
    const auto value = [](int i) { return std::string(size_t(i % 301), char('a' + i % 26)); };
    std::string content = "[S]\r\n";
    for (int i = 0; i < 3000; ++i)
        content.append(Key(size_t(i))).append("=").append(value(i)).append(ends[i % 3]);
    auto ini = Load(content);
    // ASSERT ends the test at the first wrong line, where EXPECT could print thousands.
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(ini->ReadText("S", Key(size_t(i)), kDefault), value(i)) << i;
}

namespace {
// Answers every text lookup itself and records every write: the number and
// flag operations must go through these two.
class TRecordingIni : public kv::TkvIniFile {
public:
    using kv::TkvIniFile::TkvIniFile;
    std::string ReadText(const std::string &, const std::string &, const std::string &) override
    {
        return "0x10";
    }
    void WriteText(const std::string &section, const std::string &name, const std::string &value) override
    {
        Writes.push_back(section + "/" + name + "=" + value);
    }
    Lines Writes;
};
} // namespace

TEST_F(IniFileTest, NumbersAndFlagsGoThroughOverriddenTextOperations)
{
    TRecordingIni ini(QString(), false);
    // "0x10" is 16, and being non-zero it also reads as a set flag.
    EXPECT_EQ(ini.ReadNumber("S", "n", 0), 16);
    EXPECT_TRUE(ini.ReadFlag("S", "f", false));
    ini.WriteNumber("S", "n", -5);
    ini.WriteFlag("S", "f", true);
    ini.WriteFlag("S", "g", false);
    EXPECT_EQ(ini.Writes, (Lines{"S/n=-5", "S/f=1", "S/g=0"}));
    // The overridden WriteText only notes the line, so an object marked as modified would mean
    // that a number or flag was stored some other way.
    EXPECT_FALSE(ini.Modified());
}
