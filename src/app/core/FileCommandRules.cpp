/*
 * Decides what the file commands may do and which names, paths and texts they use, without
 * touching the disk itself. Whether a path exists is asked through a callback of the caller, so
 * the rules depend only on their arguments and the loaded language. The refusal functions return
 * the message to show, and an empty string means the command may go on. Folder arguments are
 * joined to names directly, so they must already end in "/".
 */
#include "FileCommandRules.h"

#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"

#include <QStringList>

// A focused folder takes the new entry: "/home/" with "docs" focused gives "/home/docs/". With a
// file or nothing focused, the entry goes into the current folder.
QString NewEntryTargetFolder(const QString &CurrentFolder, const QString &FocusedName, bool FocusedIsFolder)
{
    if (FocusedName.isEmpty() || !FocusedIsFolder)
        return CurrentFolder;
    return CurrentFolder + FocusedName + QLatin1Char('/');
}

QString UniqueNewFolderPath(const QString &TargetFolder, const QString &Answer,
                            const std::function<bool(const QString &Path)> &Exists)
{
    // Leading slashes are dropped so the answer stays relative to TargetFolder; an answer of
    // slashes alone ends up empty and yields an empty path.
    QString Path = Answer;
    while (Path.startsWith(QLatin1Char('/')))
        Path.remove(0, 1);
    if (Path.isEmpty())
        return {};
    // Only the first component is made unique, since nothing can exist yet below a folder that is
    // itself new. With "a" taken, "a/b" becomes "a 1/b"; Rest keeps its leading slash for the
    // join.
    const qsizetype Slash = Path.indexOf(QLatin1Char('/'));
    const QString First = Slash < 0 ? Path : Path.left(Slash);
    const QString Rest = Slash < 0 ? QString() : Path.mid(Slash);
    QString Unique = First;
    // Counts up until Exists reports a free name, so the callback must return false at some point.
    for (int N = 1; Exists(TargetFolder + Unique); ++N)
        Unique = First + QLatin1Char(' ') + QString::number(N);
    return Unique + Rest;
}

TNewFileTexts NewFileTexts(TNewFileKind Kind)
{
    switch (Kind) {
    case nfTextFile:
        return {TStr::FileListView_CreateFile_Text_InputQueryCaption, TStr::FileListView_CreateFile_Text_InputQueryText,
                TStr::FileListView_CreateFile_DefaultTextFileName};
    case nfHTMLFile:
        return {TStr::FileListView_CreateFile_HTML_InputQueryCaption, TStr::FileListView_CreateFile_HTML_InputQueryText,
                TStr::FileListView_CreateFile_DefaultHTMLFileName};
    case nfZipFile:
        return {TStr::FileListView_CreateFile_ZIP_InputQueryCaption, TStr::FileListView_CreateFile_ZIP_InputQueryText,
                TStr::FileListView_CreateFile_DefaultZipFileName};
    // Leaves the switch for the plain-file texts below, which also serve a value outside the
    // listed kinds.
    case nfFile:
        break;
    }
    return {TStr::FileListView_CreateFile_File_InputQueryCaption, TStr::FileListView_CreateFile_File_InputQueryText,
            TStr::FileListView_CreateFile_DefaultFileName};
}

QString NewFileName(TNewFileKind Kind, const QString &Answer)
{
    // Indexed by the value of TNewFileKind, so the order here must follow that enum.
    static const QLatin1String Extensions[] = {QLatin1String(""), QLatin1String(".txt"), QLatin1String(".html"),
                                               QLatin1String(".zip")};
    const QLatin1String Extension = Extensions[Kind];
    // The ending is compared without case: for a text file "Notes.TXT" stays as it is, while
    // "notes.md" becomes "notes.md.txt".
    if (Extension.isEmpty() || Answer.endsWith(Extension, Qt::CaseInsensitive))
        return Answer;
    return Answer + Extension;
}

QString RenameRefusal(const QString &Folder, const QString &OldName, const QString &NewName,
                      const std::function<bool(const QString &Path)> &Exists)
{
    const QString CouldNot = ReplacePlaceholders(Tr(TStr::Trans_MainForm_Rename_CouldNotRename),
                                                 {QStringLiteral("%SOURCEFILENAME%"), QStringLiteral("%DESTFILENAME%")},
                                                 {VisibleName(Folder + OldName), VisibleName(Folder + NewName)});
    if (!IsPlainName(NewName))
        return CouldNot;
    // On a file system that ignores case, changing "readme" to "README" would find the file
    // itself, so a case-only change skips the existence test. An unchanged name does not count as
    // one.
    const bool CaseOnly = NewName != OldName && NewName.compare(OldName, Qt::CaseInsensitive) == 0;
    if (!CaseOnly && Exists(Folder + NewName))
        return ReplacePlaceholders(Tr(TStr::Trans_MainForm_Rename_FileAlreadyExists),
                                   {QStringLiteral("%DESTFILENAME%")}, {VisibleName(Folder + NewName)});
    return {};
}

QString CopyMoveCaption(bool Move, int Folders, int Files, const QString &Name)
{
    const QString Operation =
        Tr(Move ? TStr::Trans_MainForm_CopyMoveOp_MoveOperation : TStr::Trans_MainForm_CopyMoveOp_CopyOperation);
    const QString FolderWord =
        Tr(Folders == 1 ? TStr::Trans_MainForm_CopyMoveOp_OneFolder : TStr::Trans_MainForm_CopyMoveOp_Folders);
    const QString FileWord = Tr(Files == 1 ? TStr::Trans_MainForm_CopyMoveOp_OneFile : TStr::Trans_MainForm_CopyMoveOp_Files);
    const QStringList Names = {QStringLiteral("%OPERATION%"),     QStringLiteral("%ONEFOLDER%"),
                               QStringLiteral("%ONEFILE%"),       QStringLiteral("%FILENAME%"),
                               QStringLiteral("%FOLDERS:COUNT%"), QStringLiteral("%FOLDERS%"),
                               QStringLiteral("%FILES:COUNT%"),   QStringLiteral("%FILES%")};
    // Values pair with Names by position, so both lists must change together.
    const QStringList Values = {Operation,
                                Tr(TStr::Trans_MainForm_CopyMoveOp_OneFolder),
                                Tr(TStr::Trans_MainForm_CopyMoveOp_OneFile),
                                Name,
                                QString::number(Folders),
                                FolderWord,
                                QString::number(Files),
                                FileWord};
    // The total is tested first: one folder and no files takes the single-folder text, not the
    // plural one that the Files == 0 branch would choose.
    TStr Template = TStr::Trans_MainForm_CopyMoveOp_OpFilesFolders;
    if (Folders + Files == 1)
        Template = Folders ? TStr::Trans_MainForm_CopyMoveOp_OpOneFolder : TStr::Trans_MainForm_CopyMoveOp_OpOneFile;
    else if (Files == 0)
        Template = TStr::Trans_MainForm_CopyMoveOp_OpFolders;
    else if (Folders == 0)
        Template = TStr::Trans_MainForm_CopyMoveOp_OpFiles;
    return ReplacePlaceholders(Tr(Template), Names, Values);
}

QString LocationRefusal(TLocationCommand Command, TFolderType Type)
{
    // ZIP archives take new folders, renames and deletes through their engine.
    if (Type == ftFolder || Type == ftZIP)
        return {};
    // Per command, the texts of the network, RAR and 7-Zip locations.
    static constexpr TStr Texts[3][3] = {
        {TStr::Trans_MainForm_Rename_NetworkReadOnly, TStr::Trans_MainForm_Rename_RARIsReadingOnly,
         TStr::Trans_MainForm_7zip_CantCreateEmtpyFolder},
        {TStr::Trans_MainForm_Rename_NetworkReadOnly, TStr::Trans_MainForm_Rename_RARIsReadingOnly,
         TStr::Trans_MainForm_Rename_7zCanNotRenameFiles},
        {TStr::Trans_MainForm_Delete_NetworkReadOnly, TStr::Trans_MainForm_Delete_RARIsReadOnly,
         TStr::Trans_MainForm_Delete_7zCanNotDelete}};
    // Rows follow the order of TLocationCommand; the last column also catches every type not named
    // here.
    return Tr(Texts[Command][Type == ftNetwork ? 0 : Type == ftRAR ? 1 : 2]);
}

bool TransferWorks(bool Move, TFolderType Target, TFolderType From)
{
    // Entries never leave their archive by a move, nor go into another archive.
    if (From != ftFolder)
        return !Move && Target == ftFolder;
    switch (Target) {
    case ftFolder:
    case ftZIP:
        return true;
    case ft7zip:
        return Move; // the 7-Zip writer rebuilds the archive for a move only
    case ftNetwork:
    case ftRAR:
        break;
    }
    return false;
}

bool UseSystemContextMenu(bool SettingOn, bool CtrlHeld)
{
    // Ctrl inverts the setting: the two values differ exactly when the system menu is wanted.
    return SettingOn != CtrlHeld;
}

QString SpecialFolderName(int Tag)
{
    static const char *const Names[] = {
        "Cache",       "Cookies",   "Desktop",   "Favorites", "Fonts",    "History", "Local AppData", "Local Settings",
        "My Pictures", "NetHood",   "Personal",  "PrintHood", "Programs", "Recent",  "SendTo",        "Start Menu",
        "Startup",     "Templates", "Downloads", "Music",     "Videos",   "Public",  "Trash"};
    // Tags count from 1, so 1 gives "Cache" and 23 gives "Trash"; zero, negative and larger tags
    // give an empty name. Inserting a name in the middle would shift the tags after it.
    if (Tag < 1 || Tag > int(std::size(Names)))
        return {};
    return QString::fromLatin1(Names[Tag - 1]);
}
