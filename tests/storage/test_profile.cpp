// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unProfile.h"
#include "tests/storage/file_size_limit.h"
#include "tests/storage/ordinary_user.h"
#include "tests/storage/storage_test_util.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace storage;

namespace {

// Drives TProfileFile, an ini file whose writes wait in memory until Commit, and
// ParseProfileInteger, which turns a whole text into an int. A test typically puts raw bytes at
// the fixture's path, opens a TProfileFile on it, writes some keys, commits and compares the bytes
// on disk with those expected. Later tests turn to the commit itself: links, owners, modes,
// leftover temporary files and targets that must be refused. The second fixture adds shared checks
// for a failed commit's message and for what remains in the folder. Tests that need root or a
// second user skip themselves where they cannot have them.
TEST(ProfileNumber, AcceptsDecimalAndHexOnlyAsAWhole)
{
    struct TCase {
        const char *text;
        bool valid;
        int value;
    };
    // A sign goes with decimal digits only, so -$10 and +0x10 fail. Hex takes one to eight digits
    // after 0x, x or $ and is read as the 32 bits of an int: $FFFFFFFF is 4294967295, less
    // 4294967296 gives -1. Decimal does not wrap that way, so 2147483648 is refused.
    const TCase cases[] = {
        {"0", true, 0},
        {"42", true, 42},
        {"+42", true, 42},
        {"-42", true, -42},
        {"007", true, 7},
        {"010", true, 10}, // leading zeros are decimal, never octal
        {"-010", true, -10},
        {"09", true, 9},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"99999999999999999999", false, 0},
        {"0x10", true, 16},
        {"0X1f", true, 31},
        {"$ff", true, 255},
        {"xA", true, 10},
        {"XA", true, 10},
        {"$FFFFFFFF", true, -1},
        {"$80000000", true, INT32_MIN},
        {"$000000001", false, 0}, // nine digits
        {"$", false, 0},
        {"0x", false, 0},
        {"-$10", false, 0},
        {"+0x10", false, 0},
        {"12abc", false, 0},
        {"abc", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"1 2", false, 0},
        {"1.5", false, 0},
        {"0x1G", false, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.text);
        // No case has this value, so the second check shows that a refused text leaves the
        // caller's variable alone. Starting from 0 would hide a stray write of 0.
        int value = 12345;
        EXPECT_EQ(ParseProfileInteger(c.text, value), c.valid);
        EXPECT_EQ(value, c.valid ? c.value : 12345);
    }
}

class ProfileFile : public ::testing::Test {
protected:
    // Must stay declared before path, whose initializer calls it: members are initialized in the
    // order of their declaration.
    TTempDir dir;
    // Only a name, as File creates nothing. A test that wants old content has to write it first.
    std::string path = dir.File("test.ini");
};

TEST_F(ProfileFile, ReadsValuesAsWrittenByHand)
{
    // The first line belongs to no section, and the last two lines repeat a section that is
    // already there; neither may be found through First.
    WriteBytes(path, "key=outside any section\n"
                     "[First]\n"
                     "  Plain  =   some text  \n"
                     "Quoted=\"  inner blanks  \"\n"
                     "Single='x'\n"
                     "Half=\"open\n"
                     "Mixed=\"a'\n"
                     "Empty=\n"
                     "Equals=a=b=c\n"
                     "; Comment=not a key\n"
                     "Number= 0x10 \n"
                     "Bad=abc\n"
                     "Flag=2\n"
                     "Dup=first\n"
                     "Dup=second\n"
                     "[  second  ]\n"
                     "Key=from second\n"
                     "[First]\n"
                     "Late=in a repeated section\n");
    const TProfileFile f(path);
    // Section and key names match in any case, and blanks around the name and the value are
    // dropped.
    EXPECT_EQ(f.ReadString("first", "PLAIN", "-"), "some text");
    // Quotes protect the blanks inside them. They are taken off only as a matching pair, so Half
    // and Mixed below keep theirs.
    EXPECT_EQ(f.ReadString("First", "Quoted", "-"), "  inner blanks  ");
    EXPECT_EQ(f.ReadString("First", "Single", "-"), "x");
    EXPECT_EQ(f.ReadString("First", "Half", "-"), "\"open");
    EXPECT_EQ(f.ReadString("First", "Mixed", "-"), "\"a'");
    EXPECT_EQ(f.ReadString("First", "Empty", "-"), "");
    // The line is split at its first equals sign; later ones belong to the value.
    EXPECT_EQ(f.ReadString("First", "Equals", "-"), "a=b=c");
    EXPECT_EQ(f.ReadString("First", "; Comment", "-"), "-");
    EXPECT_EQ(f.ReadString("First", "Dup", "-"), "first");
    EXPECT_EQ(f.ReadString("Second", "Key", "-"), "from second");
    // Key stands before the first section and in the second one, so the default here shows that a
    // lookup stays within its own section.
    EXPECT_EQ(f.ReadString("First", "Key", "-"), "-");
    EXPECT_EQ(f.ReadString("First", "Late", "-"), "-"); // only the first of repeated sections counts
    EXPECT_EQ(f.ReadString("Missing", "Key", "-"), "-");

    // The blanks around 0x10 are gone before the number is read, which gives 16.
    EXPECT_EQ(f.ReadInteger("First", "Number", 7), 16);
    EXPECT_EQ(f.ReadInteger("First", "Bad", 7), 7);
    // The string read above finds this key and returns its empty value, but an empty text is no
    // number, so here the default is used.
    EXPECT_EQ(f.ReadInteger("First", "Empty", 7), 7);
    EXPECT_EQ(f.ReadInteger("First", "Missing", 7), 7);
    EXPECT_TRUE(f.ReadBool("First", "Flag", false));
    // Asked with both defaults, because one alone could not tell a fallback from a fixed answer.
    EXPECT_TRUE(f.ReadBool("First", "Bad", true));
    EXPECT_FALSE(f.ReadBool("First", "Bad", false));
}

TEST_F(ProfileFile, CutsLongValuesAndKeepsBytes)
{
    const std::string utf8 = "\xD0\x98\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA \xE2\x98\x85";
    // The three bytes before [S] are the UTF-8 byte order mark. If they counted as part of the
    // first line, the section would not be found and both reads would return the empty default.
    WriteBytes(path, "\xEF\xBB\xBF[S]\nLong=" + std::string(3000, 'a') + "\nName=" + utf8 + "\n");
    const TProfileFile f(path);
    EXPECT_EQ(f.ReadString("S", "Long", ""), std::string(TProfileFile::MaxValueLength, 'a'));
    EXPECT_EQ(f.ReadString("S", "Name", ""), utf8);
}

TEST_F(ProfileFile, MissingOrUnreadableFileIsEmpty)
{
    // The second path is the test's folder itself, which exists but cannot be read as a file.
    // Neither path may make the constructor throw.
    for (const std::string &p : {dir.File("none.ini"), dir.Path().string()}) {
        const TProfileFile f(p);
        EXPECT_EQ(f.ReadString("S", "K", "def"), "def");
        EXPECT_EQ(f.Text(), "");
    }
}

TEST_F(ProfileFile, WritesInPlaceAndKeepsEverythingElse)
{
    // The last line has no line ending on purpose, and x has blanks around its equals sign, which
    // only the rewritten line loses.
    const std::string before = "; header comment\n"
                               "[A]\n"
                               "x = 1\n"
                               "y=2\n"
                               "\n"
                               "; about B\n"
                               "[B]\n"
                               "junk line without equals\n"
                               "z=3";
    WriteBytes(path, before);
    TProfileFile f(path);
    f.WriteInteger("a", "X", -5);  // in place, keeping the file's spelling of the name
    f.WriteString("A", "new", "v"); // after the last key of A, before the blank line
    f.WriteBool("B", "flag", true); // after z=3, which gains a line ending
    // CR and LF each become a blank, hence the two blanks in the result. Written raw, they would
    // end the line early and leave the rest of the value as a line of its own.
    f.WriteString("C", "k", "multi\r\nline");
    f.Commit();
    EXPECT_EQ(ReadBytes(path), "; header comment\n"
                               "[A]\n"
                               "x=-5\n"
                               "y=2\n"
                               "new=v\n"
                               "\n"
                               "; about B\n"
                               "[B]\n"
                               "junk line without equals\n"
                               "z=3\n"
                               "flag=1\n"
                               "[C]\n"
                               "k=multi  line\n");
    // A new object is used because f would answer from its own memory, not from the disk.
    EXPECT_EQ(TProfileFile(path).ReadInteger("A", "x", 0), -5);
}

TEST_F(ProfileFile, KeepsLineEndingsOfTheFile)
{
    WriteBytes(path, "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
    TProfileFile f(path);
    f.WriteInteger("A", "x", 9);
    // This key is new, so its line has no old ending to keep; it takes the CR LF the file uses
    // elsewhere.
    f.WriteInteger("A", "w", 8);
    f.WriteInteger("C", "v", 7);
    f.Commit();
    EXPECT_EQ(ReadBytes(path), "[A]\r\nx=9\r\nw=8\r\n[B]\r\ny=2\r\n[C]\r\nv=7\r\n");

    // A last line without its LF gets one; a CR before the end already ended the line.
    for (const char *last : {"z=1", "z=1\r"}) {
        WriteBytes(path, std::string("[A]\r\n") + last);
        TProfileFile g(path);
        // The value is 1 in both runs: the trailing CR counts as the line's ending, not as part of
        // the value.
        EXPECT_EQ(g.ReadString("A", "z", ""), "1");
        g.WriteInteger("A", "w", 8);
        g.Commit();
        // Both starts give the same bytes. The lone CR is completed to CR LF; adding a whole
        // second ending would leave a blank line before w.
        EXPECT_EQ(ReadBytes(path), "[A]\r\nz=1\r\nw=8\r\n");
    }

    // A file that does not exist yet has no line endings to follow, so the new one gets plain LF.
    const std::string fresh = dir.File("fresh.ini");
    TProfileFile n(fresh);
    n.WriteString("S", "k", "v");
    // The section exists only as a pending write by now; this key must join it instead of opening
    // a second [S].
    n.WriteString("S", "l", "w");
    n.Commit();
    EXPECT_EQ(ReadBytes(fresh), "[S]\nk=v\nl=w\n");
}

TEST_F(ProfileFile, EveryKindOfLineEndingReadsAndIsKept)
{
    // Editors end lines with LF, CR LF or CR alone; all read alike.
    for (const std::string eol : {"\n", "\r\n", "\r"}) {
        // Printed in escaped form, since a bare CR or LF could not be seen in a failure message.
        SCOPED_TRACE(testing::PrintToString(eol));
        WriteBytes(path, "[A]" + eol + "x=1" + eol + "; note" + eol + "[B]" + eol + "y=2" + eol);
        TProfileFile f(path);
        EXPECT_EQ(f.ReadInteger("A", "x", 0), 1);
        EXPECT_EQ(f.ReadInteger("B", "y", 0), 2);
        f.WriteInteger("A", "x", 3);
        f.WriteInteger("A", "w", 4);
        f.WriteInteger("C", "v", 5);
        f.Commit();
        // The new w goes right after x, the last key of A, so the note stays next to section B.
        EXPECT_EQ(ReadBytes(path),
                  "[A]" + eol + "x=3" + eol + "w=4" + eol + "; note" + eol + "[B]" + eol + "y=2" + eol + "[C]" + eol + "v=5" + eol);
    }
}

TEST_F(ProfileFile, WritesNothingUntilCommitted)
{
    WriteBytes(path, "[A]\nx=1\n");
    {
        // The inner block destroys f without a Commit, so this also shows that the destructor
        // writes nothing.
        TProfileFile f(path);
        f.WriteInteger("A", "x", 2);
        EXPECT_EQ(f.ReadInteger("A", "x", 0), 2); // reads see the pending write
    }
    EXPECT_EQ(ReadBytes(path), "[A]\nx=1\n");
    TProfileFile(path).Commit(); // nothing written: no file touched
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.ini")));
}

TEST_F(ProfileFile, CommitWritesThroughALinkAndKeepsTheMode)
{
    namespace fs = std::filesystem;
    const std::string real = dir.File("real.ini");
    WriteBytes(real, "[A]\nx=1\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    // The profile is opened through the link. A rename onto path itself would put a regular file
    // in the link's place and leave the real file with its old text.
    fs::create_symlink(real, path);
    TProfileFile f(path);
    f.WriteInteger("A", "x", 2);
    f.Commit();
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(ReadBytes(real), "[A]\nx=2\n");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ProfileFile, CommitRemovesStaleTemporariesOfItsOwnFileOnly)
{
    // Left by writers killed before their rename: the target's name, ".tmp"
    // and six digits, the player's own, not locked by a live writer.
    namespace fs = std::filesystem;
    constexpr uid_t other = 12345;
    struct TCase {
        const char *name;
        bool othersFile;
        bool removed;
    };
    // All of these share the target's name as a prefix except the last. Only exactly six digits
    // make a name the commit may remove, so one digit, seven digits, a letter or nothing after
    // .tmp are left alone.
    const TCase cases[] = {
        {"test.ini.tmp123456", false, true},
        {"test.ini.tmp000042", false, true},
        {"test.ini.tmp000043", true, false}, // another user's, in a folder both may write
        {"test.ini.tmp555555", false, false}, // locked below: a live writer's
        {"test.ini.tmp1", false, false},
        {"test.ini.tmp1234567", false, false},
        {"test.ini.tmpx", false, false},
        {"test.ini.tmp", false, false},
        {"other.ini.tmp424242", false, false},
    };
    // Starts with what must be there besides the kept cases: the file the commit creates, and a
    // folder whose name fits the pattern but which is no file.
    std::vector<std::string> kept{"test.ini", "test.ini.tmp999999"};
    fs::create_directory(dir.File("test.ini.tmp999999"));
    for (const TCase &c : cases) {
        WriteBytes(dir.File(c.name), "partial");
        if (c.othersFile && ::chown(dir.File(c.name).c_str(), other, other) != 0)
            GTEST_SKIP() << "only root may give a file to another user";
        if (!c.removed)
            kept.push_back(c.name);
    }
    // The lock belongs to this open file, and another open of the same file conflicts with it even
    // within one process, so it can play the live writer. It has to stay open until after Commit,
    // because closing it drops the lock.
    const int live = ::open(dir.File("test.ini.tmp555555").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    TProfileFile f(path);
    f.WriteString("S", "k", "v");
    f.Commit();
    ::close(live);
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(dir.Path()))
        left.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so both lists are sorted before they are
    // compared.
    std::sort(left.begin(), left.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left, kept);
}

// Links are followed as the kernel follows them with fs.protected_symlinks on,
// whatever this machine's setting: in a folder that anyone may write and
// only owners may clean (sticky, like /tmp), only a link of the player's or
// of the folder's owner. Anyone else's could point at any file of the player's.
TEST_F(ProfileFile, LinksAreFollowedOnlyWhereTheStickyFolderRuleAllows)
{
    namespace fs = std::filesystem;
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give links to other users";
    // These differ from each other and from root, so each case has exactly one reason to trust or
    // distrust the link's owner.
    constexpr uid_t folderOwner = 12346, stranger = 12345;
    const uid_t player = ::geteuid();
    // The target is an existing file, a name with nothing behind it, the link's own name, or a
    // folder, in which case the link is a middle part of the path instead of its end.
    enum class TTarget { File, Missing, Itself, FolderOnTheWay };
    struct TCase {
        const char *what;
        mode_t folderMode;
        uid_t linkOwner;
        TTarget target;
        bool followed;
    };
    // The rule needs both the sticky bit (01000) and write permission for others (0002). 01777 has
    // both, 00777 lacks the first and 01775 the second, so a stranger's link is refused only under
    // 01777. The link to itself is refused in a folder without the rule, because following it
    // never ends.
    const TCase cases[] = {
        {"a stranger's link in a shared folder", 01777, stranger, TTarget::File, false},
        {"the player's own link", 01777, player, TTarget::File, true},
        {"the folder owner's link", 01777, folderOwner, TTarget::File, true},
        {"a stranger's link in a folder without the sticky bit", 00777, stranger, TTarget::File, true},
        {"a stranger's link in a sticky folder only its group may write", 01775, stranger, TTarget::File, true},
        {"a stranger's link to a file not made yet", 01777, stranger, TTarget::Missing, false},
        {"the player's link to a file not made yet", 01777, player, TTarget::Missing, true},
        {"a stranger's link to a folder on the way", 01777, stranger, TTarget::FolderOnTheWay, false},
        {"the player's link to a folder on the way", 01777, player, TTarget::FolderOnTheWay, true},
        {"a link to itself", 00777, player, TTarget::Itself, false},
    };
    const std::string before = "[S]\nk=the player's own\n";
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own pair of folders, such as own0 and shared0. The counter is raised
        // on the second use so that both carry the same number.
        const fs::path own = dir.Path() / ("own" + std::to_string(n));
        const fs::path shared = dir.Path() / ("shared" + std::to_string(n++));
        fs::create_directory(own);
        fs::create_directory(shared);
        ASSERT_EQ(::chown(shared.c_str(), folderOwner, folderOwner), 0);
        // chmod sets the mode exactly, while a mode given at creation would be reduced by the
        // umask.
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        const fs::path file = own / "victim.ini";
        if (c.target != TTarget::Missing)
            WriteBytes(file, before);
        const fs::path link = shared / (c.target == TTarget::FolderOnTheWay ? "folder" : "x.ini");
        // The relative target x.ini is looked up in the link's own folder, where it is the link
        // again.
        fs::create_symlink(c.target == TTarget::Itself ? fs::path("x.ini") : c.target == TTarget::FolderOnTheWay ? own : file, link);
        // lchown changes the link itself; chown would follow it and give the victim file away, or
        // fail where the target is missing.
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        const std::string saved = c.target == TTarget::FolderOnTheWay ? (link / "victim.ini").string() : link.string();

        TProfileFile f(saved);
        f.WriteString("S", "k", "new");
        if (c.followed) {
            EXPECT_NO_THROW(f.Commit());
            EXPECT_EQ(ReadBytes(file), "[S]\nk=new\n");
        } else {
            ExpectUnableToWrite([&] { f.Commit(); }, saved);
            if (c.target == TTarget::Missing) {
                // A refused commit must not create the file the link points to. symlink_status
                // does not follow links, so anything at that name would count.
                EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
            } else if (c.target != TTarget::Itself) {
                EXPECT_EQ(ReadBytes(file), before);
            }
        }
        EXPECT_TRUE(fs::is_symlink(link)) << "the link itself was replaced";
        std::vector<std::string> inShared;
        for (const auto &entry : fs::directory_iterator(shared))
            inShared.push_back(entry.path().filename().string());
        // Nothing but the link may be in the shared folder, whether the commit was refused or went
        // through.
        EXPECT_EQ(inShared, std::vector<std::string>{link.filename().string()});
    }
}

// The tests run as root, for whom permissions stop nothing; each case makes
// the write fail in a way that holds for root too.
class ProfileWriteFailure : public ProfileFile {
protected:
    // The value is 1000 bytes long so that the new text passes the 100-byte limit of the last
    // test. The write stays pending in f afterwards, which that test relies on when it commits
    // again. The message must end with the path; a refusal for size adds a reason and is checked
    // in its own test.
    void ExpectFailedCommit(TProfileFile &f)
    {
        f.WriteString("S", "k", std::string(1000, 'n'));
        try {
            f.Commit();
            ADD_FAILURE() << "Commit did not fail";
        } catch (const TProfileWriteError &e) {
            EXPECT_STREQ(e.what(), ("Unable to write to " + f.Path()).c_str());
        }
    }
    // The folder holds exactly these names: no temporary file is left behind.
    void ExpectFolderHolds(std::vector<std::string> names)
    {
        std::vector<std::string> found;
        for (const auto &entry : std::filesystem::directory_iterator(dir.Path()))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(found, names);
    }
};

TEST_F(ProfileWriteFailure, FileTheUserMayNotWriteIsRefused)
{
    // As in a folder the player may write: a read-only file of another owner
    // must survive, a file of the player's own is written and stays theirs.
    namespace fs = std::filesystem;
    const auto user = OrdinaryUser();
    if (!user)
        GTEST_SKIP() << "no ordinary user to act as";
    // Replacing a file by rename needs write permission on the folder only, so in this open folder
    // the system would let the user displace the read-only file. The refusal has to come from a
    // look at the file's own permissions.
    fs::permissions(dir.Path(), fs::perms::all);
    const std::string old = "[S]\nk=old\n";
    WriteBytes(path, old);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string own = dir.File("own.ini");
    WriteBytes(own, old);
    ASSERT_EQ(::chown(own.c_str(), user->uid, user->gid), 0);

    const auto result = RunAsOrdinaryUser(dir.Path().c_str(), [&] {
        // Bit 1 is set if the commit went through and bit 2 if it failed with another message;
        // they cannot both be set, as one follows success and the other an exception.
        int faults = 0;
        TProfileFile refused(path);
        refused.WriteString("S", "k", "new");
        try {
            refused.Commit();
            faults |= 1;
        } catch (const TProfileWriteError &e) {
            if (e.what() != "Unable to write to " + path)
                faults |= 2;
        }
        TProfileFile written(own);
        written.WriteString("S", "k", "new");
        // Not in a try block: an exception here leaves the lambda and shows up as the 124 named in
        // the message below.
        written.Commit();
        return faults;
    });
    if (!result)
        GTEST_SKIP() << "could not act as an ordinary user";
    EXPECT_EQ(*result, 0) << "1: the read-only file was written, 2: wrong message, 124: own file not written";
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(ReadBytes(own), "[S]\nk=new\n");
    struct stat st {};
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, user->uid);
    ExpectFolderHolds({"test.ini", "own.ini"});
}

TEST_F(ProfileWriteFailure, CommitKeepsOwnerGroupAndMode)
{
    // Root replacing a player's file must not make it root's.
    const auto user = OrdinaryUser();
    if (::getuid() != 0 || !user)
        GTEST_SKIP() << "only root may give a file to another user";
    WriteBytes(path, "[S]\nk=old\n");
    ASSERT_EQ(::chown(path.c_str(), user->uid, user->gid), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    TProfileFile f(path);
    f.WriteString("S", "k", "new");
    f.Commit();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, user->uid);
    EXPECT_EQ(st.st_gid, user->gid);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(path), "[S]\nk=new\n");
}

TEST_F(ProfileWriteFailure, FileBeyondTheSizeLimitIsNeitherReadNorWrittenOver)
{
    namespace fs = std::filesystem;
    // Ends with a semicolon so that the padding forms one long comment line and k stays readable.
    const std::string head = "[S]\nk=kept\n;";
    // Pads to exactly the wanted size: the head is 12 bytes, so for 4 MiB, 4194304 bytes, 4194292
    // are added.
    const auto fileOf = [&](std::size_t size) { return head + std::string(size - head.size(), 'x'); };
    WriteBytes(path, fileOf(TProfileFile::DefaultMaxSize));
    EXPECT_EQ(TProfileFile(path).ReadString("S", "k", ""), "kept");

    // One byte more; and a sparse 4 GiB file, which is refused without being read.
    const std::uintmax_t sizes[] = {TProfileFile::DefaultMaxSize + 1, std::uintmax_t(4) << 30};
    // The larger size is 4294967296, one more than 32 bits can hold; cut to 32 bits it would be 0
    // and pass as small.
    for (const std::uintmax_t size : sizes) {
        SCOPED_TRACE(size);
        WriteBytes(path, head);
        fs::resize_file(path, size);
        TProfileFile f(path);
        EXPECT_TRUE(f.TooLarge());
        // The head with k=kept is on disk, so getting the default shows that nothing of the file
        // was used.
        EXPECT_EQ(f.ReadString("S", "k", "default"), "default");
        // The object holds none of the old content, so a commit that went ahead would replace the
        // whole file with just this key.
        f.WriteString("S", "k", "new");
        try {
            f.Commit();
            ADD_FAILURE() << "Commit did not fail";
        } catch (const TProfileWriteError &e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + path + " (larger than 4 MiB)");
        }
        EXPECT_EQ(fs::file_size(path), size);
        ExpectFolderHolds({"test.ini"});
    }
}

TEST_F(ProfileWriteFailure, FolderThatIsAFile)
{
    WriteBytes(dir.File("folder"), "a file, not a folder");
    // A regular file stands where the path needs a folder, so nothing can be created under it, by
    // root either.
    TProfileFile f(dir.File("folder") + "/settings.ini");
    ExpectFailedCommit(f);
    EXPECT_EQ(ReadBytes(dir.File("folder")), "a file, not a folder");
}

TEST_F(ProfileWriteFailure, TargetThatIsAFolder)
{
    // Something that is not a file is never written over.
    std::filesystem::create_directory(path);
    TProfileFile f(path);
    ExpectFailedCommit(f);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    ExpectFolderHolds({"test.ini"});
}

TEST_F(ProfileWriteFailure, PipeIsNeitherReadNorWrittenOver)
{
    // Reading a pipe would wait for a writer forever.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    TProfileFile f(path);
    EXPECT_EQ(f.ReadInteger("Total", "Turns", 1000), 1000);
    // A rename would replace a pipe without complaint, so the commit has to check what kind of
    // file the target is.
    ExpectFailedCommit(f);
    EXPECT_TRUE(std::filesystem::is_fifo(path));
    ExpectFolderHolds({"test.ini"});
}

TEST_F(ProfileWriteFailure, FileSizeLimitKeepsOldFileWhole)
{
    // A full disk, for root too: the write stops after 100 bytes.
    const std::string old = "[S]\nk=old value\n; comment\n";
    WriteBytes(path, old);
    TProfileFile f(path);
    {
        // The old text is 26 bytes and fits the limit; the new one is 1017 and cannot be written
        // whole. The block ends the limit before the second commit.
        const TFileSizeLimit full(100);
        ExpectFailedCommit(f);
    }
    EXPECT_EQ(ReadBytes(path), old);
    ExpectFolderHolds({"test.ini"});
    EXPECT_TRUE(f.Modified()); // still pending: a later commit may succeed
    f.Commit();
    EXPECT_EQ(TProfileFile(path).ReadString("S", "k", ""), std::string(1000, 'n'));
}

} // namespace
