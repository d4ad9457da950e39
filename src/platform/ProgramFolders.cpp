/*
 * Decides where the program's files live and holds that decision for the other code.
 * ResolveProgramFolders only works out the paths and returns them; SetProgramFolders stores them,
 * and ProgramFolders hands out a reference to the stored copy. Until they are set, all the folders
 * are empty strings.
 */
#include "ProgramFolders.h"

#include "core/FileNameCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// Not guarded by a lock, so it has to be set before other threads read it.
TProgramFolders Current;

TProgramFolders BesideApplication(const QString &Folder)
{
    TProgramFolders F;
    F.ApplicationFolder = IncludeBackslash(Folder);
    F.ConfigFolder = F.ApplicationFolder + QStringLiteral("Config/");
    F.LanguagesFolder = F.ApplicationFolder + QStringLiteral("Languages/");
    F.LanguagesFolders = {F.LanguagesFolder};
    F.LogsFolder = F.ApplicationFolder + QStringLiteral("Logs/");
    F.HelpFolder = F.ApplicationFolder + QStringLiteral("Help/");
    F.PlugInsFolder = F.ApplicationFolder + QStringLiteral("PlugIns/");
    return F;
}

QString HomeSubFolder(const char *EnvName, const QString &Fallback)
{
    const QString Value = qEnvironmentVariable(EnvName);
    // A variable that is set but empty is treated like an unset one, and the fallback below the
    // home folder is used.
    return IncludeBackslash(Value.isEmpty() ? QDir::homePath() + Fallback : Value);
}

} // namespace

QString IncludeBackslash(const QString &Path)
{
    // An empty path stays empty: as "/" it would turn a missing folder into the root.
    return Path.isEmpty() || Path.endsWith(QLatin1Char('/')) ? Path : Path + QLatin1Char('/');
}

QString ExcludeBackslash(const QString &Path)
{
    // The length test keeps the root "/" from becoming empty.
    if (Path.size() > 1 && Path.endsWith(QLatin1Char('/')))
        return Path.left(Path.size() - 1);
    return Path;
}

TProgramFolders ResolveProgramFolders(const QString &ProgramFolder, const QString &InstalledDataFolder)
{
    const QString Home = qEnvironmentVariable("ORVANEL_HOME");
    // Made absolute at once, so a relative value does not shift when the current directory changes
    // later.
    if (!Home.isEmpty())
        return BesideApplication(QFileInfo(Home).absoluteFilePath());

    const QString PortableConfig = IncludeBackslash(ProgramFolder) + QStringLiteral("Config");
    // A Config folder that the user cannot write to does not make the install portable; the
    // settings then go to the XDG folders.
    if (QFileInfo(PortableConfig).isDir()
        && access(EncodeFileName(PortableConfig).constData(), W_OK) == 0)
        return BesideApplication(ProgramFolder);

    TProgramFolders F;
    const QString Installed = IncludeBackslash(InstalledDataFolder);
    F.ApplicationFolder = IncludeBackslash(ProgramFolder);
    F.ConfigFolder = HomeSubFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")) + QStringLiteral("orvanel/");
    F.LogsFolder = HomeSubFolder("XDG_STATE_HOME", QStringLiteral("/.local/state")) + QStringLiteral("orvanel/Logs/");
    F.LanguagesFolder = HomeSubFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")) + QStringLiteral("orvanel/Languages/");
    // The installed languages come first, then the user's own folder, which is also the one
    // written to.
    F.LanguagesFolders = {Installed + QStringLiteral("Languages/"), F.LanguagesFolder};
    F.HelpFolder = Installed + QStringLiteral("Help/");
    F.PlugInsFolder = Installed + QStringLiteral("PlugIns/");
    return F;
}

void SetProgramFolders(const TProgramFolders &Folders)
{
    Current = Folders;
}

const TProgramFolders &ProgramFolders()
{
    return Current;
}
