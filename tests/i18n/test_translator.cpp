// SPDX-License-Identifier: GPL-3.0-or-later
// TkvTranslator without windows: listing the language files, switching, the
// numbered texts and the one-translator rule.
#include "i18n/kvIniFile.h"
#include "i18n/kvTranslator.h"
#include "tests/i18n/i18n_test_util.h"
#include "tests/storage/ordinary_user.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <functional>

#include <sys/stat.h>

using namespace i18ntest;

namespace {

// The strings come last, so they continue the [Strings] section, and a caller can open a further
// section by putting its header among them.
std::string LanguageFile(const std::string &name, const std::string &strings = {})
{
    return "[Strings]\r\nLanguageName=" + name + "\r\n" + strings;
}

class TranslatorTest : public ::testing::Test {
protected:
    // Connects before any test calls Loaded, so the switch made there is recorded too. Each event
    // is kept as name@index. The folder starts empty: a test adds its files first and then calls
    // Loaded.
    TranslatorTest()
    {
        EXPECT_TRUE(QDir(tmp_.Root()).mkdir("Language"));
        translator_.SetBaseFolder(tmp_.Root());
        translator_.SetDirectory("Language");
        QObject::connect(&translator_, &kv::TkvTranslator::OnSetLanguage,
                         [this](const QString &lang, int index) { events_ << lang + "@" + QString::number(index); });
    }
    void Add(const QString &file, const std::string &content)
    {
        WriteBytes(tmp_.Path("Language/" + file), content);
    }

    // Declared first and so destroyed last: the folder outlives the translator that reads from it.
    TempFolder tmp_;
    kv::TkvTranslator translator_;
    QStringList events_;
};

} // namespace

TEST_F(TranslatorTest, DirectoryIsResolvedAgainstTheBaseFolder)
{
    EXPECT_EQ(translator_.LanguagePath(), tmp_.Root() + "/Language/");
    translator_.SetDirectory("/Language");
    EXPECT_EQ(translator_.LanguagePath(), "/Language/"); // absolute on this host
    // An empty directory means the base folder itself.
    translator_.SetDirectory("");
    EXPECT_EQ(translator_.LanguagePath(), tmp_.Root() + "/");
}

TEST_F(TranslatorTest, ListsNamesSortedOnceEachFromLanguageFilesOnly)
{
    Add("b.lng", LanguageFile("beta", "1=from b\r\n"));
    Add("a.lng", LanguageFile("Gamma"));
    Add("c.LNG", LanguageFile("alpha"));
    // Names that differ only in case are one language, and the file found first keeps it.
    Add("d.lng", LanguageFile("BETA", "1=from d\r\n")); // same name, found later
    // Neither an empty name nor, in the next file, a name outside [Strings] puts a file on the
    // list.
    Add("e.lng", "[Strings]\r\nLanguageName=\r\n");
    Add("f.lng", "[Other]\r\nLanguageName=Nope\r\n");
    Add("g.txt", LanguageFile("NotALanguageFile"));
    Add("h.lng", "[Strings]\nLanguageName=Lf\n"); // written on Linux: no CR at all
    ASSERT_TRUE(QDir(tmp_.Path("Language")).mkdir("folder.lng"));

    translator_.Loaded();
    // Sorted without regard to case; by character codes "Gamma" and "Lf" would come before
    // "alpha".
    EXPECT_EQ(translator_.LanguageList(), (QStringList{"alpha", "beta", "Gamma", "Lf"}));
    EXPECT_EQ(translator_.CurrentLanguage(), "alpha");
    // Loaded switches to the first language of the sorted list, whose index is 0 although its file
    // is c.LNG.
    EXPECT_EQ(events_, QStringList{"alpha@0"});

    translator_.SetLanguage("BeTa");
    EXPECT_EQ(translator_.CurrentLanguage(), "BeTa"); // as passed
    EXPECT_EQ(translator_.LanguageIndex(), 1);
    // Shows which of the two files was kept for the name.
    EXPECT_EQ(translator_.GetString(1), "from b");
}

TEST_F(TranslatorTest, UnlistedNameChangesNothing)
{
    Add("en.lng", LanguageFile("English", "1=one\r\n"));
    translator_.Loaded();
    events_.clear();
    // Only a bare listed name counts, not one with its file attached.
    for (const char *name : {"Klingon", "", "English=en.lng"})
        translator_.SetLanguage(name);
    // With one language the only valid index is 0; these two lie just past either end.
    translator_.SetLanguageIndex(1);
    translator_.SetLanguageIndex(-1);
    EXPECT_TRUE(events_.isEmpty());
    EXPECT_EQ(translator_.CurrentLanguage(), "English");
    EXPECT_EQ(translator_.GetString(1), "one");
}

TEST_F(TranslatorTest, NoLanguagesMeansNoSwitchAndEmptyTexts)
{
    translator_.Loaded();
    translator_.SetLanguage("English");
    EXPECT_TRUE(translator_.LanguageList().isEmpty());
    EXPECT_TRUE(translator_.CurrentLanguage().isEmpty());
    EXPECT_TRUE(events_.isEmpty());
    EXPECT_EQ(translator_.GetString(0), "");
}

TEST_F(TranslatorTest, NumberedTextsAndLineBreaks)
{
    Add("en.lng", LanguageFile("English", "0=LEVEL %s\r\n1=one||two\r\n2=a|||b\r\n007=padded\r\n"
                                          "[TfmMain]\r\nlbTime=Time||left\r\n"));
    translator_.Loaded();
    EXPECT_EQ(translator_.GetString(0), "LEVEL %s");
    // Two bars stand for a line break, paired from the left, so "a|||b" keeps its third bar at the
    // start of the second line.
    EXPECT_EQ(translator_.GetString(1), "one\r\ntwo");
    EXPECT_EQ(translator_.GetString(2), "a\r\n|b");
    EXPECT_EQ(translator_.GetString(3), "");
    // Number 7 is looked up as "7", which the key "007" does not match.
    EXPECT_EQ(translator_.GetString(7), ""); // numbers are plain decimal
    // Section and key are found whatever their case, and line breaks are converted here as well.
    EXPECT_EQ(translator_.ReadTranslation("tfmmain", "LBTIME"), "Time\r\nleft");
}

TEST_F(TranslatorTest, TextsAreUtf8)
{
    Add("de.lng", LanguageFile("Deutsch", "1=Zug nicht möglich\r\n"));
    translator_.Loaded();
    EXPECT_EQ(translator_.GetString(1), QString::fromUtf8("Zug nicht möglich"));
}

TEST_F(TranslatorTest, VanishedFileSwitchesToEmptyTexts)
{
    // Gone since listing, or a folder or a pipe in its place: no file.
    const QString fr = tmp_.Path("Language/fr.lng");
    // Run after the file is removed, each leaves something else under its name: nothing, a folder,
    // a pipe.
    const std::function<bool()> replacements[] = {
        [] { return true; },
        [&] { return QDir().mkdir(fr); },
        [&] { return mkfifo(fr.toLocal8Bit().constData(), 0600) == 0; },
    };
    for (const auto &replace : replacements) {
        Add("en.lng", LanguageFile("English", "1=one\r\n"));
        Add("fr.lng", LanguageFile("Francais", "1=un\r\n"));
        translator_.Loaded();
        events_.clear();
        ASSERT_TRUE(QFile::remove(fr));
        ASSERT_TRUE(replace());
        translator_.SetLanguage("Francais");
        // The switch still goes through in full, with name, index and event; only the texts are
        // empty.
        EXPECT_EQ(translator_.CurrentLanguage(), "Francais");
        EXPECT_EQ(translator_.GetString(1), "");
        EXPECT_EQ(events_, QStringList{"Francais@1"});
        // One call removes a folder, the other a pipe, and the one that does not apply just fails.
        // A leftover would be in the way of the file written in the next round.
        QDir().rmdir(fr);
        QFile::remove(fr);
    }
}

TEST_F(TranslatorTest, FilesThatCannotBeReadAreLeftOutOfTheList)
{
    Add("b.lng", LanguageFile("Beta"));
    // Opening a pipe for reading normally waits for a writer, and there is none here, so the
    // listing must pass over it without blocking.
    ASSERT_EQ(mkfifo(tmp_.Path("Language/pipe.lng").toLocal8Bit().constData(), 0600), 0);
    Add("huge.lng", LanguageFile("Huge")); // a sparse 10 GiB file: refused unread
    // The start of the file is still a valid language file, so only its size can keep it off the
    // list. The shift is done in 64 bits because 10 GiB does not fit in an int.
    ASSERT_TRUE(QFile::resize(tmp_.Path("Language/huge.lng"), qint64(10) << 30));
    translator_.Loaded();
    EXPECT_EQ(translator_.LanguageList(), QStringList{"Beta"});
    EXPECT_EQ(translator_.CurrentLanguage(), "Beta");
}

TEST_F(TranslatorTest, FileThatCannotBeReadLeavesTheActiveLanguage)
{
    // Permissions stop only an ordinary user; the switch runs as one in a child.
    Add("a.lng", LanguageFile("Alpha", "1=one\r\n"));
    Add("b.lng", LanguageFile("Beta", "1=eins\r\n"));
    translator_.Loaded();
    // Others need read and execute on both folders to reach the files; otherwise the failure would
    // come from the folder and not from b.lng.
    const auto traversable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(tmp_.Root(), traversable));
    ASSERT_TRUE(QFile::setPermissions(tmp_.Path("Language"), traversable));
    // Done after Loaded, which had to read the file to list Beta.
    ASSERT_TRUE(QFile::setPermissions(tmp_.Path("Language/b.lng"), QFile::WriteOwner));
    const auto result = RunAsOrdinaryUser(tmp_.Path("Language").toLocal8Bit().constData(), [&] {
        // Switching by name and by index must both throw, and neither may change anything.
        for (const std::function<void()> &switchToBeta : {std::function<void()>([&] { translator_.SetLanguage("Beta"); }),
                                                          std::function<void()>([&] { translator_.SetLanguageIndex(1); })})
            try {
                switchToBeta();
                return 1;
            } catch (const kv::EInOutError &) {
            }
        // The only event is still the one from Loaded, so the failed switches announced nothing.
        const bool kept = translator_.CurrentLanguage() == "Alpha" && translator_.LanguageIndex() == 0
                          && translator_.GetString(1) == "one" && events_ == QStringList{"Alpha@0"};
        return kept ? 0 : 2;
    });
    if (!result)
        GTEST_SKIP() << "could not act as an ordinary user";
    EXPECT_EQ(*result, 0) << "1: no error, 2: the switch went half-way";
}

TEST_F(TranslatorTest, SwitchingAgainReloadsTheFile)
{
    Add("en.lng", LanguageFile("English", "1=one\r\n"));
    translator_.Loaded();
    Add("en.lng", LanguageFile("English", "1=changed\r\n"));
    // Naming the active language is not skipped: the file is read again and a second event is
    // sent, without another Loaded.
    translator_.SetLanguage("English");
    EXPECT_EQ(translator_.GetString(1), "changed");
    EXPECT_EQ(events_.size(), 2);
}

TEST_F(TranslatorTest, LangResOffsetIsResetAndOfferedAtEverySwitch)
{
    Add("en.lng", LanguageFile("English"));
    QStringList calls;
    translator_.OnLangResOffset = [&](kv::TkvTranslator &, const QString &lang, int index, int &offset) {
        calls << lang + "@" + QString::number(index) + "+" + QString::number(offset);
        // Set through the reference. The next call still sees 0, so the offset is reset before
        // each offer, and the value left by the last call is the one kept.
        offset = 100;
    };
    translator_.Loaded();
    translator_.SetLanguage("english");
    EXPECT_EQ(calls, (QStringList{"English@0+0", "english@0+0"}));
    EXPECT_EQ(translator_.LangResOffset(), 100);
}

TEST_F(TranslatorTest, OnlyOneTranslatorAtATime)
{
    try {
        // The fixture already holds a translator, so this one is the second.
        kv::TkvTranslator second;
        ADD_FAILURE() << "second translator made";
    } catch (const kv::EInvalidOperation &e) {
        EXPECT_STREQ(e.what(), "Only one instance of TkvLanguage is allowed");
    }
}

// A plain test without the fixture, whose own translator would make both of these fail.
TEST(TranslatorLifetime, ANewTranslatorMayFollowADestroyedOne)
{
    { kv::TkvTranslator first; }
    EXPECT_NO_THROW({ kv::TkvTranslator second; });
}
