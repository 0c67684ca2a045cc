// SPDX-License-Identifier: GPL-3.0-or-later
// Where settings.ini, the language files, the help pages and the file dialogs'
// start folder are: portable folder against installed program, writable
// against read-only, on real folders.
#include "storage/unPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <unistd.h>

using namespace storage;

namespace {

// A prefix with the program's folder, the installed data folder and the
// user's folders.
class TLayout {
public:
    // Creates all four folders up front, so a test differs only in what it adds with Make.
    // Failures are reported with EXPECT because the fatal ASSERT macros return from the function,
    // which a constructor does not allow.
    TLayout()
    {
        EXPECT_TRUE(root.isValid());
        for (const QString &f : {Exe(), Data(), user.Config, user.Documents})
            EXPECT_TRUE(QDir().mkpath(f));
    }
    // QTemporaryDir::filePath takes relative names only, so both install macros must be relative
    // to the prefix. Exe() and Data() then lie as far apart as in a real install, which the test
    // of InstalledDataFolder depends on.
    QString Exe() const { return root.filePath(QStringLiteral(TRQ_INSTALL_BINDIR)); }
    QString Data() const { return root.filePath(QStringLiteral(TRQ_INSTALL_DATADIR)); }
    // A failed ASSERT leaves only this function; the calling test records the failure and runs on.
    void Make(const QString &folder, const QString &name, bool asFolder = true) const
    {
        const QString path = QDir(folder).filePath(name);
        if (asFolder) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }

    // Must stay declared before user, whose initialisers build their paths from it. Its destructor
    // removes the whole tree.
    QTemporaryDir root;
    const TUserFolders user{root.filePath(QStringLiteral("home/.config/trilliqube")),
                            root.filePath(QStringLiteral("home/Documents"))};
};

enum class TWhere { Beside, Installed };

// The fields up to helpInstalled describe the situation, the rest the expected answer. writable is
// handed to ResolveAppPaths as an argument instead of being set as a folder mode, so the table
// also holds when the tests run as root.
struct TCase {
    const char *what;
    bool settingsBeside; // a settings.ini file beside the executable
    bool writable;       // the executable's folder takes new files
    bool languageBeside, languageInstalled, helpBeside, helpInstalled;
    bool portable;
    TWhere language, help;
};

// Portability and the data folders are separate questions. In the read-only row settings.ini lies
// beside the executable but writable is false: settings.ini is expected in user.Config and dialogs
// start in user.Documents, while Language and help are still taken from beside the executable.
const TCase Cases[] = {
    {"portable folder", true, true, true, false, true, false, true, TWhere::Beside, TWhere::Beside},
    {"portable folder on a read-only medium", true, false, true, false, true, false, false, TWhere::Beside,
     TWhere::Beside},
    {"installed system-wide", false, false, false, true, false, true, false, TWhere::Installed, TWhere::Installed},
    {"installed into the user's own prefix", false, true, false, true, false, true, false, TWhere::Installed,
     TWhere::Installed},
    {"settings.ini left beside a system-wide install", true, false, false, true, false, true, false,
     TWhere::Installed, TWhere::Installed},
    {"portable copy beside an installed one", true, true, true, true, true, true, true, TWhere::Beside,
     TWhere::Beside},
    {"each data folder looked for on its own", false, true, true, true, false, true, false, TWhere::Beside,
     TWhere::Installed},
    {"no data anywhere: beside the executable", false, true, false, false, false, false, false, TWhere::Beside,
     TWhere::Beside},
};

TEST(AppPaths, RulesTable)
{
    for (const TCase &c : Cases) {
        SCOPED_TRACE(c.what);
        // A fresh prefix for each row, so no file or folder of an earlier case can decide a later
        // one.
        const TLayout l;
        if (c.settingsBeside)
            l.Make(l.Exe(), QStringLiteral("settings.ini"), false);
        if (c.languageBeside)
            l.Make(l.Exe(), QStringLiteral("Language"));
        if (c.languageInstalled)
            l.Make(l.Data(), QStringLiteral("Language"));
        if (c.helpBeside)
            l.Make(l.Exe(), QStringLiteral("help"));
        if (c.helpInstalled)
            l.Make(l.Data(), QStringLiteral("help"));

        const TAppPaths p = ResolveAppPaths(l.Exe(), l.Data(), l.user, c.writable);
        EXPECT_EQ(p.Portable, c.portable);
        EXPECT_EQ(p.SettingsFile, QDir(c.portable ? l.Exe() : l.user.Config).filePath(QStringLiteral("settings.ini")));
        EXPECT_EQ(p.DialogFolder, c.portable ? l.Exe() : l.user.Documents);
        // The path is expected even where nothing exists: in the last row no Language folder is
        // made, and the answer is still the one beside the executable.
        EXPECT_EQ(p.LanguageFolder,
                  QDir(c.language == TWhere::Beside ? l.Exe() : l.Data()).filePath(QStringLiteral("Language")));
        EXPECT_EQ(p.HelpFolder, QDir(c.help == TWhere::Beside ? l.Exe() : l.Data()).filePath(QStringLiteral("help")));
    }
}

TEST(AppPaths, SettingsNameThatIsNotAFileIsNotPortable)
{
    const TLayout l;
    // Makes a folder called settings.ini. Writable is passed as true below, so the wrong kind of
    // entry is the only thing left to rule out portable mode.
    l.Make(l.Exe(), QStringLiteral("settings.ini"));
    EXPECT_FALSE(ResolveAppPaths(l.Exe(), l.Data(), l.user, true).Portable);
}

// The running program's form: the installed data folder is found from the
// executable's folder through the install layout, whatever the prefix.
TEST(AppPaths, InstalledDataFoundRelativeToTheExecutable)
{
    const TLayout l;
    l.Make(l.Data(), QStringLiteral("Language"));
    l.Make(l.Data(), QStringLiteral("help"));
    EXPECT_EQ(InstalledDataFolder(l.Exe()), QDir::cleanPath(l.Data()));
    // With only the executable's folder given, the settings and dialog paths may depend on the
    // account running the test, so they are not compared here.
    const TAppPaths p = ResolveAppPaths(l.Exe());
    EXPECT_EQ(p.LanguageFolder, QDir(QDir::cleanPath(l.Data())).filePath(QStringLiteral("Language")));
    EXPECT_EQ(p.HelpFolder, QDir(QDir::cleanPath(l.Data())).filePath(QStringLiteral("help")));
    EXPECT_FALSE(p.Portable);
}

TEST(AppPaths, FolderWritable)
{
    const TLayout l;
    EXPECT_TRUE(FolderWritable(l.Exe()));
    EXPECT_FALSE(FolderWritable(l.root.filePath(QStringLiteral("missing"))));
    l.Make(l.Exe(), QStringLiteral("file"), false);
    EXPECT_FALSE(FolderWritable(QDir(l.Exe()).filePath(QStringLiteral("file"))));
    // The superuser writes into any folder, so the mode alone says nothing for it;
    // the package test runs the installed program as an ordinary user instead.
    if (geteuid() != 0) {
        // Read and enter, but no write: the folder can be opened, yet takes no new file.
        ASSERT_TRUE(QFile::setPermissions(l.Exe(), QFile::ReadOwner | QFile::ExeOwner));
        EXPECT_FALSE(FolderWritable(l.Exe()));
        // The write permission has to come back, or the temporary folder could not delete the file
        // inside. The check above is an EXPECT so that this line is reached even when it fails.
        QFile::setPermissions(l.Exe(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// Sets (or, with nullopt, unsets) an environment variable for one scope.
class TEnv {
public:
    // The old value is copied before the change, since setting the variable may invalidate the
    // pointer from getenv. Only the name's pointer is kept, so the name must outlive the object; a
    // string literal does.
    TEnv(const char *name, const std::optional<QByteArray> &value) : FName(name)
    {
        if (const char *old = std::getenv(name))
            FOld = QByteArray(old);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~TEnv()
    {
        if (FOld)
            qputenv(FName, *FOld);
        else
            qunsetenv(FName);
    }

private:
    const char *FName;
    // nullopt means the variable was not set before, so the destructor unsets it again instead of
    // leaving it empty.
    std::optional<QByteArray> FOld;
};

TEST(UserFolders, ConfigFolderFollowsXdgAndDocumentsFallBackToHome)
{
    QTemporaryDir tmp;
    const QString home = tmp.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    const TEnv h("HOME", home.toLocal8Bit());
    {
        // Lives only in this block, so its value is gone before the variable is unset for the
        // default case below.
        const TEnv x("XDG_CONFIG_HOME", tmp.filePath(QStringLiteral("cfg")).toLocal8Bit());
        EXPECT_EQ(TUserFolders::Standard().Config, tmp.filePath(QStringLiteral("cfg/trilliqube")));
    }
    const TEnv x("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(TUserFolders::Standard().Config, QDir(home).filePath(QStringLiteral(".config/trilliqube")));

    EXPECT_EQ(TUserFolders::Standard().Documents, home) << "no documents folder yet";
    // Standard() has to look at the disk on each call: the same HOME gives another answer once
    // this folder exists.
    ASSERT_TRUE(QDir(home).mkdir(QStringLiteral("Documents")));
    EXPECT_EQ(TUserFolders::Standard().Documents, QDir(home).filePath(QStringLiteral("Documents")));
}

TEST(UserFolders, WithoutHomeTheHomeFolderComesFromThePasswordDatabase)
{
    // Not "/": a program started without HOME (by a service, say) would put
    // its settings in /.config.
    const passwd *user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    // Copied at once, because later password lookups may overwrite the record getpwuid points to.
    const QString home = QString::fromLocal8Bit(user->pw_dir);
    if (home.isEmpty() || home == QStringLiteral("/"))
        GTEST_SKIP() << "this user has no home folder of their own";
    const TEnv x("XDG_CONFIG_HOME", std::nullopt);
    for (const std::optional<QByteArray> &value : {std::optional<QByteArray>(), std::optional<QByteArray>("")}) {
        SCOPED_TRACE(value ? "empty" : "unset");
        const TEnv h("HOME", value);
        const TUserFolders f = TUserFolders::Standard();
        EXPECT_EQ(f.Config.toStdString(), QDir(home).filePath(QStringLiteral(".config/trilliqube")).toStdString());
        // The real account may or may not have a documents folder, so both outcomes pass. The
        // added slash keeps a sibling out: /home/ann2 does not count as inside /home/ann.
        EXPECT_TRUE(f.Documents == home || f.Documents.startsWith(home + QLatin1Char('/'))) << f.Documents.toStdString();
    }
}

} // namespace
