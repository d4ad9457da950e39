/*
 * Writes or removes the desktop entries that start the program with the session and offer it for
 * folders, and edits the user's list of default handlers. ApplyRegistrySettings handles the
 * autostart entry and passes on to ApplyFolderEntrySettings, which writes the folder entry before
 * SetDefaultFolderHandler names it in the list. The state wanted comes from the settings alone,
 * and callers get no result, since failures go to the log.
 */
#include "RegistrySettings.h"

#include "app/core/Configuration.h"
#include "base/Log.h"
#include "core/MemIniFile.h"
#include "core/SafeSave.h"

#include <QFile>
#include <QStandardPaths>

namespace {

const QString DefaultApplications = QStringLiteral("Default Applications");
const QString FolderType = QStringLiteral("inode/directory");

// One argument of an Exec line: quoted, with the characters the desktop entry format reserves
// escaped, so no path can add an argument, a field code or a shell expansion.
QString ExecArgument(const QString &Path)
{
    // For example /opt/a$b 5% first becomes /opt/a\$b 5%% and then /opt/a\\$b 5%% inside the
    // quotes. Doubling the backslashes comes after the loop so that it also covers those added
    // there; a backslash in the path ends up as four.
    QString Quoted;
    for (QChar C : Path) {
        if (C == QLatin1Char('"') || C == QLatin1Char('`') || C == QLatin1Char('$') || C == QLatin1Char('\\'))
            Quoted += QLatin1Char('\\');
        Quoted += C;
    }
    Quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    // The value of a key escapes its backslashes once more.
    Quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return QLatin1Char('"') + Quoted + QLatin1Char('"');
}

void Failed(const QString &FileName, const QString &Reason)
{
    Log(QStringLiteral("Configuration: %1: %2").arg(FileName, Reason), lkError, 1000);
}

// A failure is logged by the save.
void WriteEntry(const QString &FileName, const QString &Text)
{
    SaveFileWhole(FileName, Text.toUtf8(), {.MakeFolders = true});
}

void RemoveEntry(const QString &FileName)
{
    // A missing file is the wanted state and no failure.
    QFile File(FileName);
    if (File.exists() && !File.remove())
        Failed(FileName, File.errorString());
}

QString EntryText(const QString &Exec, const QString &Extra)
{
    // Both values go in with one arg call, so a "%2" inside Exec is not taken for the second
    // placeholder.
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Orvanel 5\nExec=%1\nTerminal=false\n%2")
        .arg(Exec, Extra);
}

void SetDefaultFolderHandler(bool Ours)
{
    TMemIniFile MimeApps(MimeAppsFile());
    const QString Entry = QLatin1String(FolderEntryName);
    QStringList Handlers =
        MimeApps.ReadString(DefaultApplications, FolderType, QString()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Ours wants the entry in first place, otherwise it must be nowhere in the list.
    // "a.desktop;orvanel-folder.desktop;" meets neither, so it becomes
    // "orvanel-folder.desktop;a.desktop;" or "a.desktop;".
    if (Ours == (Handlers.value(0) == Entry) && (Ours || !Handlers.contains(Entry)))
        return; // as wanted already: the file stays untouched
    Handlers.removeAll(Entry);
    if (Ours)
        Handlers.prepend(Entry);
    // An empty list drops the key instead of leaving a lone ";".
    if (Handlers.isEmpty())
        MimeApps.DeleteKey(DefaultApplications, FolderType);
    else
        MimeApps.WriteString(DefaultApplications, FolderType, Handlers.join(QLatin1Char(';')) + QLatin1Char(';'));
    // A list that could not be read is not written back, which would lose the user's other
    // handlers.
    if (!MimeApps.ReadOk())
        Failed(MimeAppsFile(), QStringLiteral("not readable"));
    else
        MimeApps.UpdateFile(); // a failure is logged by the save
}

} // namespace

QString AutostartEntryFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/orvanel.desktop");
}

QString FolderEntryFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + QLatin1Char('/') +
           QLatin1String(FolderEntryName);
}

QString MimeAppsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

void ApplyRegistrySettings(const TConfiguration &Config, const QString &ProgramPath)
{
    if (Config.RunOVWithWindows)
        WriteEntry(AutostartEntryFile(), EntryText(ExecArgument(ProgramPath), QString()));
    else
        RemoveEntry(AutostartEntryFile());
    ApplyFolderEntrySettings(Config, ProgramPath);
}

void ApplyFolderEntrySettings(const TConfiguration &Config, const QString &ProgramPath)
{
    if (Config.AddOVToShellContext)
        WriteEntry(FolderEntryFile(), EntryText(ExecArgument(ProgramPath) + QStringLiteral(" %f"),
                                                QStringLiteral("MimeType=inode/directory;\nNoDisplay=true\n")));
    else
        RemoveEntry(FolderEntryFile());
    // The default names the folder entry file, so it is withdrawn as soon as either option is off.
    SetDefaultFolderHandler(Config.AddOVToShellContext && Config.SetOrvanelAsDefaultExplorer);
}
