// SPDX-License-Identifier: GPL-3.0-or-later
#include "storage/unPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace storage {

namespace {

const QString SettingsName = QStringLiteral("settings.ini");
const QString LanguageName = QStringLiteral("Language");
const QString HelpName = QStringLiteral("help");

// name beside the executable first, then in the installed data folder; when
// neither has it, beside the executable (the program then finds nothing there,
// as it did before it was installed anywhere).
QString DataFolder(const QString &exeFolder, const QString &installedDataFolder, const QString &name)
{
    const QString beside = QDir(exeFolder).filePath(name);
    if (QFileInfo(beside).isDir())
        return beside;
    const QString installed = QDir(installedDataFolder).filePath(name);
    if (!installedDataFolder.isEmpty() && QFileInfo(installed).isDir())
        return installed;
    return beside;
}

// The home folder from the password database, for a program started without
// HOME (by a service, say), where Qt would take "/" and put the settings into
// /.config. Empty when there is none of the user's own.
QString PasswordHome()
{
    const passwd *user = ::getpwuid(::getuid());
    const QString home = user && user->pw_dir ? QDir::cleanPath(QString::fromLocal8Bit(user->pw_dir)) : QString();
    return QDir::isAbsolutePath(home) && home != QStringLiteral("/") ? home : QString();
}

} // namespace

TUserFolders TUserFolders::Standard()
{
    TUserFolders f;
    if (qEnvironmentVariableIsEmpty("HOME")) {
        const QString home = PasswordHome();
        const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
        const QString config = QDir::isAbsolutePath(xdg) ? xdg : home.isEmpty() ? QString() : home + "/.config";
        f.Config = config.isEmpty() ? QString() : QDir(config).filePath(QStringLiteral("trilliqube"));
        const QString documents = QDir(home).filePath(QStringLiteral("Documents"));
        f.Documents = !home.isEmpty() && QFileInfo(documents).isDir() ? documents : home;
        return f;
    }
    // The lower-case folder name is the one Linux users expect under ~/.config,
    // whatever the application's display name.
    f.Config = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                   .filePath(QStringLiteral("trilliqube"));
    f.Documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (f.Documents.isEmpty() || !QFileInfo(f.Documents).isDir())
        f.Documents = QDir::homePath();
    return f;
}

TAppPaths TAppPaths::InFolder(const QString &folder)
{
    const QDir dir(folder);
    return {true, dir.filePath(SettingsName), dir.filePath(LanguageName), dir.filePath(HelpName), folder};
}

TAppPaths ResolveAppPaths(const QString &exeFolder, const QString &installedDataFolder, const TUserFolders &user,
                          bool exeFolderWritable)
{
    TAppPaths p;
    const QString beside = QDir(exeFolder).filePath(SettingsName);
    p.Portable = exeFolderWritable && QFileInfo(beside).isFile();
    // No configuration folder (no home folder at all): no settings file, rather
    // than one in the working folder.
    p.SettingsFile = p.Portable ? beside : user.Config.isEmpty() ? QString() : QDir(user.Config).filePath(SettingsName);
    p.DialogFolder = p.Portable ? exeFolder : user.Documents;
    p.LanguageFolder = DataFolder(exeFolder, installedDataFolder, LanguageName);
    p.HelpFolder = DataFolder(exeFolder, installedDataFolder, HelpName);
    return p;
}

TAppPaths ResolveAppPaths(const QString &exeFolder)
{
    return ResolveAppPaths(exeFolder, InstalledDataFolder(exeFolder), TUserFolders::Standard(),
                           FolderWritable(exeFolder));
}

QString InstalledDataFolder(const QString &exeFolder)
{
    return QDir::cleanPath(QDir(exeFolder).filePath(QStringLiteral(TRQ_DATA_FROM_EXE)));
}

bool FolderWritable(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

} // namespace storage
