/*
 * Provides desktop services through standard folders, freedesktop files and Samba's "net" program.
 * SetFolderContextMenu combines two files: WriteFolderEntry saves the desktop entry that starts
 * this program, and UpdateFolderDefault edits the list of defaults that refers to it by id. Both
 * build a GKeyFile and save it through SaveKeyFile. The other functions work on their own, and
 * nothing is remembered between calls.
 */
#include "ShellServices.h"

#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "core/SafeSave.h"
#include "platform/ProgramFolders.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>

#pragma push_macro("signals")
#undef signals
#include <glib.h>
#pragma pop_macro("signals")

namespace {

// Serves both as the entry's file name and as its id in mimeapps.list, so the two must stay the
// same. After a change, entries saved under the former id would no longer be found or removed.
constexpr char FolderEntryId[] = "orvanel-folder.desktop";
constexpr char DefaultGroup[] = "Default Applications";
constexpr char FolderMimeType[] = "inode/directory";

QString ApplicationsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications/");
}

QString MimeAppsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

bool SaveKeyFile(GKeyFile *File, const QString &FileName)
{
    gsize Length = 0;
    // Data owns the text and SaveFileWhole gets only a view of it, so it has to live until the
    // save returns.
    g_autofree gchar *Data = g_key_file_to_data(File, &Length, nullptr);
    return Data && SaveFileWhole(FileName, QByteArrayView(Data, qsizetype(Length)), {.MakeFolders = true});
}

// The program in the quoting of a desktop entry's Exec line.
QString ExecQuoted(const QString &Program)
{
    // Inside the quotes, a double quote, backtick, dollar sign or backslash needs a backslash
    // before it. A percent sign is doubled because a single one starts a field code: /opt/50%$x
    // becomes "/opt/50%%\$x".
    QString Quoted;
    for (const QChar C : Program) {
        if (C == QLatin1Char('"') || C == QLatin1Char('`') || C == QLatin1Char('$') || C == QLatin1Char('\\'))
            Quoted += QLatin1Char('\\');
        Quoted += C;
        if (C == QLatin1Char('%'))
            Quoted += C;
    }
    return QLatin1Char('"') + Quoted + QLatin1Char('"');
}

bool WriteFolderEntry()
{
    g_autoptr(GKeyFile) Entry = g_key_file_new();
    const char *Group = G_KEY_FILE_DESKTOP_GROUP;
    // The field code %f stands outside the quotes, where the launcher replaces it with the
    // folder's path.
    const QByteArray Exec = (ExecQuoted(QCoreApplication::applicationFilePath()) + QStringLiteral(" %f")).toUtf8();
    const char *const MimeTypes[] = {FolderMimeType};
    g_key_file_set_string(Entry, Group, G_KEY_FILE_DESKTOP_KEY_TYPE, G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    g_key_file_set_string(Entry, Group, G_KEY_FILE_DESKTOP_KEY_NAME, "Orvanel 5");
    g_key_file_set_string(Entry, Group, G_KEY_FILE_DESKTOP_KEY_ICON, "orvanel");
    // GLib adds the key file's own escaping here, so a backslash from ExecQuoted is stored
    // doubled. Escaping it beforehand as well would spoil the command.
    g_key_file_set_string(Entry, Group, G_KEY_FILE_DESKTOP_KEY_EXEC, Exec.constData());
    g_key_file_set_string_list(Entry, Group, G_KEY_FILE_DESKTOP_KEY_MIME_TYPE, MimeTypes, 1);
    return SaveKeyFile(Entry, ApplicationsFolder() + QLatin1String(FolderEntryId));
}

// Puts our entry first in the folder default (MakeOurs) or takes it out, leaving every other
// program's entry where it was. The file is left alone when nothing changes or it cannot be read.
bool UpdateFolderDefault(bool MakeOurs)
{
    const QString FileName = MimeAppsFile();
    g_autoptr(GKeyFile) List = g_key_file_new();
    // Without these flags, comments and translated keys would be lost when the list is saved
    // again.
    const GKeyFileFlags Flags = GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS);
    // A missing file is fine and starts an empty list. One that exists but does not load ends the
    // function before anything is saved over it.
    if (QFileInfo::exists(FileName)
        && !g_key_file_load_from_file(List, EncodeFileName(FileName).constData(), Flags, nullptr))
        return false;
    QStringList Current;
    // Null when the group or key is missing, which leaves Current empty.
    g_auto(GStrv) Values = g_key_file_get_string_list(List, DefaultGroup, FolderMimeType, nullptr, nullptr);
    for (gchar **Value = Values; Value && *Value; ++Value)
        Current << QString::fromUtf8(*Value);
    QStringList Wanted = Current;
    // Removing before prepending moves an entry that stands further back and prevents duplicates:
    // "a;ours;b" becomes "ours;a;b" with MakeOurs and "a;b" without.
    Wanted.removeAll(QLatin1String(FolderEntryId));
    if (MakeOurs)
        Wanted.prepend(QLatin1String(FolderEntryId));
    // This also keeps a disable from creating a mimeapps.list where there was none.
    if (Wanted == Current)
        return true;
    if (Wanted.isEmpty()) {
        g_key_file_remove_key(List, DefaultGroup, FolderMimeType, nullptr);
    } else {
        // Bytes owns the UTF-8 text that Pointers refers to, so it must stay alive and unchanged
        // until the list has been set.
        std::vector<QByteArray> Bytes;
        std::vector<const gchar *> Pointers;
        for (const QString &Id : Wanted)
            Bytes.push_back(Id.toUtf8());
        for (const QByteArray &Id : Bytes)
            Pointers.push_back(Id.constData());
        g_key_file_set_string_list(List, DefaultGroup, FolderMimeType, Pointers.data(), Pointers.size());
    }
    return SaveKeyFile(List, FileName);
}

} // namespace

QString GetShellFolder(const QString &Name)
{
    struct TShellFolder {
        const char *Name;
        QStandardPaths::StandardLocation Location;
        const char *SubFolder;
    };
    // SubFolder is appended as it stands, so it needs its own leading "/": "startup" gives the
    // config folder plus "/autostart".
    static constexpr TShellFolder Folders[] = {
        {"Desktop", QStandardPaths::DesktopLocation, ""},
        {"Personal", QStandardPaths::DocumentsLocation, ""},
        {"My Pictures", QStandardPaths::PicturesLocation, ""},
        {"Fonts", QStandardPaths::FontsLocation, ""},
        {"Templates", QStandardPaths::TemplatesLocation, ""},
        {"Cache", QStandardPaths::GenericCacheLocation, ""},
        {"AppData", QStandardPaths::GenericConfigLocation, ""},
        {"Local AppData", QStandardPaths::GenericDataLocation, ""},
        {"Local Settings", QStandardPaths::GenericConfigLocation, ""},
        {"Programs", QStandardPaths::ApplicationsLocation, ""},
        {"Start Menu", QStandardPaths::ApplicationsLocation, ""},
        {"Startup", QStandardPaths::GenericConfigLocation, "/autostart"},
        {"Downloads", QStandardPaths::DownloadLocation, ""},
        {"Music", QStandardPaths::MusicLocation, ""},
        {"Videos", QStandardPaths::MoviesLocation, ""},
        {"Public", QStandardPaths::PublicShareLocation, ""},
        {"Trash", QStandardPaths::GenericDataLocation, "/Trash/files"}, // the freedesktop trash of the home
    };
    for (const TShellFolder &Folder : Folders)
        if (Name.compare(QLatin1String(Folder.Name), Qt::CaseInsensitive) == 0)
            return QStandardPaths::writableLocation(Folder.Location) + QLatin1String(Folder.SubFolder);
    return QString();
}

bool CanShareFolders()
{
    // Finding the program does not mean user shares are set up; ShareFolder reports that through
    // NotSetUp.
    return !QStandardPaths::findExecutable(QStringLiteral("net")).isEmpty();
}

// Blocks the caller until "net" ends, for at most about 30 seconds once it runs. The empty
// argument is the share's comment, which keeps the access list in its place. The password itself
// is not handed over; it only decides guest_ok.
bool ShareFolder(const QString &Path, const QString &ShareName, const QString &Password, bool ReadOnly,
                 TShareError *Error)
{
    QProcess Net;
    // Error output joins normal output, so the one readAll below gets whatever "net" said.
    Net.setProcessChannelMode(QProcess::MergedChannels);
    // "--" keeps a share name that starts with "-" from being read as an option.
    Net.start(QStringLiteral("net"),
        {QStringLiteral("--"), QStringLiteral("usershare"), QStringLiteral("add"), ShareName, ExcludeBackslash(Path),
            QString(), ReadOnly ? QStringLiteral("Everyone:R") : QStringLiteral("Everyone:F"),
            Password.isEmpty() ? QStringLiteral("guest_ok=y") : QStringLiteral("guest_ok=n")});
    // With its input closed, "net" reads end of file if it asks for something, instead of waiting
    // for an answer.
    Net.closeWriteChannel();
    const bool Finished = Net.waitForFinished(30000);
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (Finished && Net.exitStatus() == QProcess::NormalExit && Net.exitCode() == 0)
        return true;
    if (Error) {
        const QString Said = QString::fromLocal8Bit(Net.readAll()).simplified();
        // A program that did not start or ran out of time may have said nothing; then QProcess's
        // own error text is used.
        Error->Message = Said.isEmpty() ? Net.errorString() : Said;
        // net's words when the usershare folder is missing or "usershare max shares" is 0.
        Error->NotSetUp = Said.contains(QLatin1String("usershare directory")) ||
                          Said.contains(QLatin1String("enable user sharing")) ||
                          Said.contains(QLatin1String("currently disabled"));
    }
    return false;
}

// ENOTSUP supplies both the message and the code of the logged text.
bool FormatDrive(const QString &DriveId)
{
    Q_UNUSED(DriveId)
    Log(ReplacePlaceholders(Tr(TStr::Trans_MainForm_LastOsErrorOccoured),
            {QStringLiteral("%MSG%"), QStringLiteral("%CODE%")}, {qt_error_string(ENOTSUP), QString::number(ENOTSUP)}),
        lkError, 1000);
    return false;
}

bool SetFolderContextMenu(bool Enabled, bool AsDefault)
{
    if (!Enabled) {
        const QString Entry = ApplicationsFolder() + QLatin1String(FolderEntryId);
        // An entry that is already gone counts as removed. The result is kept so that the default
        // list is still updated when the removal fails.
        const bool Removed = !QFileInfo::exists(Entry) || QFile::remove(Entry);
        return UpdateFolderDefault(false) && Removed;
    }
    const bool Written = WriteFolderEntry();
    // The entry is written first, and it becomes the default only if that worked.
    // UpdateFolderDefault stands before Written in the condition so that it runs even after a
    // failed write, then taking our id out.
    return UpdateFolderDefault(Written && AsDefault) && Written;
}
