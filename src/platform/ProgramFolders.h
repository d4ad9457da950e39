#pragma once

#include <QString>
#include <QStringList>

// The program's folders, each ending in "/". Worked out once at start-up (SetProgramFolders),
// read everywhere afterwards.
struct TProgramFolders {
    QString ApplicationFolder;
    QString ConfigFolder;
    QString LanguagesFolder;      // where language files are written and first looked for
    QStringList LanguagesFolders; // every folder language files are listed from
    QString LogsFolder;
    QString HelpFolder;
    QString PlugInsFolder;
};

// In this order: $ORVANEL_HOME; the program's folder when a writable "Config/" exists beside
// it (a portable install); else the user's XDG folders with the installed data folder.
TProgramFolders ResolveProgramFolders(const QString &ProgramFolder, const QString &InstalledDataFolder);

void SetProgramFolders(const TProgramFolders &Folders);
const TProgramFolders &ProgramFolders();

// "/a/b" -> "/a/b/"; "/a/b/" and "" stay.
QString IncludeBackslash(const QString &Path);
// "/a/b/" -> "/a/b"; "/" stays "/".
QString ExcludeBackslash(const QString &Path);
