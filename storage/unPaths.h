// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program keeps and finds its files.
//
// settings.ini stays beside the executable when one is there and that folder
// can take new files (a portable folder: the file is written through a
// temporary file beside it). Otherwise it lives in the user's configuration
// folder, $XDG_CONFIG_HOME/trilliqube or ~/.config/trilliqube. The file
// dialogs start beside the executable in a portable folder, otherwise in the
// user's documents folder.
//
// Language/ and help/ are looked for beside the executable first, then in the
// installed data folder, which is found relative to the executable so that any
// install prefix works. Each folder is looked for on its own.
#pragma once

#include <QString>

namespace storage {

// The user's own folders, as the desktop names them.
struct TUserFolders {
    QString Config;    // settings.ini goes here when the program is not portable
    QString Documents; // file dialogs start here when the program is not portable

    // From QStandardPaths: the generic configuration folder plus "trilliqube";
    // the documents folder, or the home folder while that does not exist.
    // Without HOME (unset or empty) the home folder is the password
    // database's; a user without one of their own ("/" or none) has no
    // configuration folder (empty) and the documents folder is empty too.
    static TUserFolders Standard();
};

struct TAppPaths {
    bool Portable = false;
    QString SettingsFile;   // full path of settings.ini; empty when there is no folder for it
    QString LanguageFolder; // the folder of the *.lng files
    QString HelpFolder;     // the folder of the help pages
    QString DialogFolder;   // where the Open and Save dialogs start

    // Everything in one folder, without looking at the disk: tests use this
    // for a program folder of their own.
    static TAppPaths InFolder(const QString &folder);
};

// The rule itself. exeFolderWritable: whether new files can be made in
// exeFolder (FolderWritable for the running program).
TAppPaths ResolveAppPaths(const QString &exeFolder, const QString &installedDataFolder, const TUserFolders &user,
                          bool exeFolderWritable);

// For the running program: its executable's folder, the installed data folder
// relative to it, the standard user folders and the folder's real access.
TAppPaths ResolveAppPaths(const QString &exeFolder);

// The installed data folder for an executable in exeFolder (the install
// layout's relative path from the program's folder to its data).
QString InstalledDataFolder(const QString &exeFolder);

bool FolderWritable(const QString &folder);

} // namespace storage
