/*
 * Carries out the commands of the file, edit, context and drive menus on the list of the active
 * window. Connect binds menu items to handlers by object name, and the handlers for aboutToShow
 * set which items are offered just before a menu opens. A command then reads the focused entry
 * anew, checks whether the location permits it, asks the user where needed and hands the work to
 * the list, to a ZIP change or to an external process. Copied paths wait in the form's clipboard
 * list until a paste or move uses them. Failures end up in the log.
 */
#include "FileCommands.h"

#include "MainForm_main.h"
#include "MainMenu.h"
#include "MessageBoxes.h"
#include "ShellContextMenu.h"
#include "app/core/Configuration.h"
#include "app/core/DefaultApplication.h"
#include "platform/RenameNoReplace.h"
#include "archives/core/ArchiveBusy.h"
#include "archives/core/ArchiveChanges.h"
#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "browser/core/FileList.h"
#include "browser/ui/FileListView_main.h"
#include "browser/ui/FileView_main.h"
#include "core/FileNameCodec.h"
#include "fileops/core/TransferList.h"
#include "folders/core/ExecuteThread.h"
#include "folders/core/ShellServices.h"
#include "folders/core/helper_functions.h"
#include "folders/ui/PropertiesDialog.h"
#include "platform/DriveList.h"
#include "platform/ProgramFolders.h"

#include <QAction>
#include <QCursor>
#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <cstring>

namespace {

void LogError(const QString &Text)
{
    Log(Text, lkError, 1000);
}

// Placeholders and values are matched by position, so both lists must keep the same order.
QString OsErrorText(const QString &Message, int Code)
{
    return ReplacePlaceholders(Tr(TStr::Trans_MainForm_LastOsErrorOccoured), {QStringLiteral("%MSG%"), QStringLiteral("%CODE%")},
                               {Message, QString::number(Code)});
}

} // namespace

// The form's file views and the menu must exist before this runs, because Connect looks them up at
// once. The dialogs are held as replaceable functions, so the commands below do not depend on how
// a question is shown.
TFileCommands::TFileCommands(TMainForm *Form, TMainMenu *Menu)
    : QObject(Form)
    , FForm(Form)
    , FMenu(Menu)
{
    // Value goes in as the suggested text and comes back as the answer; callers stop when the
    // result is false.
    Ask = [this](const QString &Caption, const QString &Prompt, QString &Value) {
        return InputBox(FForm, Caption, Prompt, Value);
    };
    Confirm = [this](const QString &Question) { return MessageBox(FForm, Question, mkConfirmation) == idYes; };
    ShowSystemContextMenu = [this](const QStringList &Paths, const QPoint &GlobalPos) {
        SystemContextMenu(Paths, GlobalPos);
    };
    Connect();
}

TFileList *TFileCommands::List() const
{
    return FForm->FileList(FForm->ActiveFileView());
}

// Row is -1 while the list loads as well as when nothing is focused, so a caller that tests Row <
// 0 also keeps its hands off a half-loaded list. Name and IsFolder mean something only when Row is
// 0 or more.
TFileCommands::TFocus TFileCommands::Focus() const
{
    TFocus Focus;
    const TFileList *L = List();
    Focus.Row = L->Loading() ? -1 : L->FocusedRow();
    if (Focus.Row < 0)
        return Focus;
    const TFileListModel::TItem &Item = L->Model()->Item(Focus.Row);
    Focus.Name = Item.Data.Name;
    Focus.IsFolder = TFileListModel::IsFolderItem(Item);
    return Focus;
}

void TFileCommands::Connect()
{
    auto On = [this](const QString &Name, std::function<void()> Handler) { FMenu->On(Name, this, std::move(Handler)); };
    auto OnEach = [&](std::initializer_list<const char *> Names, const std::function<void()> &Handler) {
        for (const char *Name : Names)
            On(QString::fromLatin1(Name), Handler);
    };
    OnEach({"EditMenu_Open", "FilePopup_Run"}, [this] { FilePopup_RunClick(); });
    OnEach({"FileMenu_Edit"}, [this] { FileMenu_EditClick(); });
    OnEach({"FileMenu_CopyTo"}, [this] { CopyMoveTo(false, PopupPos()); });
    OnEach({"FileMenu_MoveTo"}, [this] { CopyMoveTo(true, PopupPos()); });
    OnEach({"EditMenu_Copy", "FilePopup_Copy"}, [this] { FilePopup_CopyClick(); });
    OnEach({"EditMenu_Paste", "FilePopup_Paste"}, [this] { FilePopup_PasteClick(); });
    OnEach({"EditMenu_Move", "FilePopup_Move"}, [this] { FilePopup_MoveClick(); });
    OnEach({"FileMenu_Delete", "EditMenu_Delete", "FilePopup_Delete"}, [this] { FilePopup_DeleteClick(); });
    OnEach({"FileMenu_Rename", "FilePopup_Rename"}, [this] { FilePopup_RenameClick(); });
    OnEach({"FilePopup_New_Folder"}, [this] { FilePopup_New_FolderClick(); });
    OnEach({"FilePopup_New_File"}, [this] { NewFileClick(nfFile); });
    OnEach({"FilePopup_New_Textfile"}, [this] { NewFileClick(nfTextFile); });
    OnEach({"FilePopup_New_HTMLFile"}, [this] { NewFileClick(nfHTMLFile); });
    OnEach({"FilePopup_New_ZipFile"}, [this] { NewFileClick(nfZipFile); });
    OnEach({"FilePopup_ShareFolder"}, [this] { FilePopup_ShareFolderClick(); });
    OnEach({"EditMenu_GoToFolder_Select"}, [this] { Edit_GoToFolder_SelectClick(); });
    OnEach({"EditMenu_GoToFolder_Orvanel"}, [this] { OpenGoToFolder(ProgramFolders().ApplicationFolder); });
    OnEach({"EditMenu_GoToFolder_Windows"}, [this] { OpenGoToFolder(SystemFolder()); });
    OnEach({"EditMenu_GoToParentFolder"}, [this] { List()->ChangeToParentFolder(); });
    OnEach({"EditMenu_GoToRootFolder"}, [this] { Edit_GoToRootFolderClick(); });
    // Items with a tag above 0 stand for special folders and share one handler that gets the tag.
    // The untagged ones in this submenu have their own handlers above.
    for (QAction *Item : FMenu->Menu(QStringLiteral("EditMenu_GoToFolder"))->actions())
        if (MenuTag(Item) > 0)
            On(Item->objectName(), [this, Item] { Edit_GoToSpecialFolderClick(MenuTag(Item)); });
    OnEach({"DriveOptions_DriveProperties"}, [this] { DriveOptions_DrivePropertiesClick(); });
    OnEach({"DriveOptions_ConnectNetDrive"}, [this] { DriveOptions_ConnectNetDriveClick(); });
    OnEach({"DriveOptions_DisconnectNetDrive"}, [this] { DriveOptions_DisconnectNetDriveClick(); });
    OnEach({"DriveOptions_FormatDrive"}, [this] { DriveOptions_FormatDriveClick(); });
    OnEach({"DriveOptions_EjectDrive"}, [this] { DriveOptions_EjectDriveClick(); });
    // N is captured by value, so each handler keeps its own window number after the loop has moved
    // on.
    for (int N = 1; N <= 4; ++N) {
        On(QStringLiteral("CopyMovePopup_Window%1").arg(N), [this, N] { CopyMovePopup_WindowClick(N); });
        On(QStringLiteral("EditMenu_FastCompare_Window%1").arg(N), [this, N] { Edit_FastCompareClick(N); });
        // The context menu's window items do what the View menu's do.
        On(QStringLiteral("FilePopup_Swap_Window%1").arg(N), [this, N] { List()->SwapFolderWith(*FForm->FileList(N)); });
        On(QStringLiteral("FilePopup_SameFolder_Window%1").arg(N),
           [this, N] { List()->SetCurrentFolder(FForm->FileList(N)->CurrentFolder()); });
        TFileListView *View = FForm->FileView(N)->FileList();
        connect(View, &TFileListView::ContextMenuRequested, this,
                [this, N](const QPoint &Pos, bool Ctrl) { FileListViewContextPopup(N, Pos, Ctrl); });
        connect(View, &TFileListView::CopyJobEnded, this, &TFileCommands::CopyJobEnded);
        View->ShortCut = [this](const QKeyEvent &Key, bool Run) { return FMenu->ShortCutKey(Key, Run); };
        FForm->FileView(N)->DrivePopup = FMenu->DriveOptionsPopupMenu();
    }
    // Item states are worked out at the moment a menu opens and may be out of date afterwards.
    // That is why handlers such as delete, rename and share repeat the checks themselves.
    connect(FMenu->Menu(QStringLiteral("MainMenu_File")), &QMenu::aboutToShow, this, &TFileCommands::FileMenuPopup);
    connect(FMenu->Menu(QStringLiteral("MainMenu_Edit")), &QMenu::aboutToShow, this, &TFileCommands::EditMenuPopup);
    connect(FMenu->FilePopupMenu(), &QMenu::aboutToShow, this, &TFileCommands::FilePopupMenuPopup);
    connect(FMenu->Menu(QStringLiteral("EditMenu_GoToFolder")), &QMenu::aboutToShow, this,
            &TFileCommands::GoToFolderMenuPopup);
    connect(FMenu->Menu(QStringLiteral("EditMenu_FastCompare")), &QMenu::aboutToShow, this,
            [this] { DisableActiveWindowItem(QStringLiteral("EditMenu_FastCompare_Window")); });
    connect(FMenu->DriveOptionsPopupMenu(), &QMenu::aboutToShow, this, &TFileCommands::DriveOptionsMenuPopup);
    // Their windows do not exist yet.
    for (const char *Name :
         {"FileMenu_View", "FileMenu_CreateMD5", "FilePopup_PreviewFile", "FilePopup_PreviewFileWith"})
        FMenu->Item(QString::fromLatin1(Name))->setEnabled(false);
    // Formatting is no service of this system: the item would always fail.
    SetVisible("DriveOptions_FormatDrive", false);
}

// Prefix plus a number from 1 to 4 must name an existing item. The other three are enabled again
// each time, because the active window may have changed since the menu was last open.
void TFileCommands::DisableActiveWindowItem(const QString &Prefix)
{
    for (int N = 1; N <= 4; ++N)
        FMenu->Item(Prefix + QString::number(N))->setEnabled(N != FForm->ActiveFileView());
}

void TFileCommands::SetVisible(const char *Name, bool Visible)
{
    FMenu->Item(QString::fromLatin1(Name))->setVisible(Visible);
}

// The first line alone decides what kind of source the clipboard holds. The empty test has to come
// first, since front() needs at least one element.
bool TFileCommands::ClipboardWorks(bool Move) const
{
    const QStringList &Clipboard = FForm->FileClipboard;
    return !Clipboard.isEmpty() && TransferWorks(Move, List()->FolderType(), ArchiveLineType(Clipboard.front()));
}

// Asks LocationRefusal the same question as FilePopup_DeleteClick, so the menu state and the
// command agree.
bool TFileCommands::DeleteWorks() const
{
    return Focus().Row >= 0 && LocationRefusal(lcDelete, List()->FolderType()).isEmpty();
}

void TFileCommands::FileMenuPopup()
{
    const TFocus F = Focus();
    // Matches the guard in FileMenu_EditClick: a folder cannot be edited.
    FMenu->Item(QStringLiteral("FileMenu_Edit"))->setEnabled(F.Row >= 0 && !F.IsFolder);
    for (const char *Name : {"FileMenu_CopyTo", "FileMenu_MoveTo", "FileMenu_Rename"})
        FMenu->Item(QString::fromLatin1(Name))->setEnabled(F.Row >= 0);
    FMenu->Item(QStringLiteral("FileMenu_Delete"))->setEnabled(DeleteWorks());
}

void TFileCommands::EditMenuPopup()
{
    // Only the items that act on an entry need a focused row. Paste and move depend on the
    // clipboard and the location, so they also work in an empty folder.
    const bool Selection = Focus().Row >= 0;
    for (const char *Name : {"EditMenu_Open", "EditMenu_Copy"})
        FMenu->Item(QString::fromLatin1(Name))->setEnabled(Selection);
    FMenu->Item(QStringLiteral("EditMenu_Delete"))->setEnabled(DeleteWorks());
    FMenu->Item(QStringLiteral("EditMenu_Paste"))->setEnabled(ClipboardWorks(false));
    FMenu->Item(QStringLiteral("EditMenu_Move"))->setEnabled(ClipboardWorks(true));
}

// This menu hides what does not apply, where the main menu's File and Edit entries are greyed out.
// Sharing uses both: hidden for anything but a folder in a plain folder, greyed out when sharing
// is not possible at all.
void TFileCommands::FilePopupMenuPopup()
{
    const TFocus F = Focus();
    const bool Selection = F.Row >= 0;
    for (const char *Name : {"FilePopup_Run", "FilePopup_Copy", "FilePopup_Rename"})
        SetVisible(Name, Selection);
    // An empty submenu would only open onto nothing.
    SetVisible("FilePopup_OpenWith", Selection && !FMenu->Menu(QStringLiteral("FilePopup_OpenWith"))->isEmpty());
    SetVisible("FilePopup_Delete", DeleteWorks());
    SetVisible("FilePopup_PreviewFile", Selection && !F.IsFolder);
    SetVisible("FilePopup_PreviewFileWith", Selection && !F.IsFolder);
    SetVisible("FilePopup_Paste", ClipboardWorks(false));
    SetVisible("FilePopup_Move", ClipboardWorks(true));
    SetVisible("FilePopup_ShareFolder", Selection && F.IsFolder && List()->FolderType() == ftFolder);
    FMenu->Item(QStringLiteral("FilePopup_ShareFolder"))->setEnabled(CanShareFolders());
    DisableActiveWindowItem(QStringLiteral("FilePopup_Swap_Window"));
    DisableActiveWindowItem(QStringLiteral("FilePopup_SameFolder_Window"));
}

namespace {

// The test for a negative result matters: -1 has all its bits set, so the mask alone would take a
// missing path for a folder.
bool IsFolder(const QString &Path)
{
    const int Attributes = Path.isEmpty() ? -1 : GetPathAttributes(Path);
    return Attributes >= 0 && (Attributes & faDirectory);
}

} // namespace

QString TFileCommands::SystemFolder()
{
    return QStringLiteral("/usr/");
}

void TFileCommands::GoToFolderMenuPopup()
{
    // Folders with no equivalent on this system are not offered; those not made yet (no
    // ~/Desktop) are shown disabled.
    for (QAction *Item : FMenu->Menu(QStringLiteral("EditMenu_GoToFolder"))->actions())
        if (MenuTag(Item) > 0) {
            const QString Folder = GetShellFolder(SpecialFolderName(MenuTag(Item)));
            Item->setVisible(!Folder.isEmpty());
            Item->setEnabled(IsFolder(Folder));
        }
    FMenu->Item(QStringLiteral("EditMenu_GoToFolder_Orvanel"))
        ->setEnabled(IsFolder(ProgramFolders().ApplicationFolder));
    FMenu->Item(QStringLiteral("EditMenu_GoToFolder_Windows"))->setEnabled(IsFolder(SystemFolder()));
}

// The trailing "/" is needed because paths are built here as current folder plus name: "/usr/" and
// "bin" give "/usr/bin". An empty folder, as for a special folder this system lacks, leaves the
// list where it is.
void TFileCommands::OpenGoToFolder(const QString &Folder)
{
    if (!Folder.isEmpty())
        List()->SetCurrentFolder(IncludeBackslash(Folder));
}

void TFileCommands::DriveOptionsMenuPopup()
{
    const bool Network = List()->FolderType() == ftNetwork;
    FMenu->Item(QStringLiteral("DriveOptions_DriveProperties"))->setEnabled(!Network);
    // Only media can be ejected: "/" or a fixed disk offers no Eject.
    const std::vector<TDrive> Drives = ReadDrives();
    // In a network folder no drive is looked up, and the null pointer leaves Eject disabled.
    const TDrive *Drive = Network ? nullptr : DriveOfPath(List()->CurrentFolder(), Drives);
    FMenu->Item(QStringLiteral("DriveOptions_EjectDrive"))->setEnabled(Drive && CanEject(*Drive));
}

void TFileCommands::FileListViewContextPopup(int WindowNumber, const QPoint &GlobalPos, bool CtrlHeld)
{
    Log(QStringLiteral("MainForm:FileListViewContextPopup"), lkInformation, 5);
    // Has to come before List(), which returns the active window's list. Otherwise a right click
    // in window 3 would open a menu for the entries of the window that was active before.
    FForm->SetActiveFileView(WindowNumber);
    TFileList *L = List();
    // The window has become active by now, but a list that is still loading has no settled entries
    // to offer a menu for.
    if (L->Loading())
        return;
    // With no function set for the system menu, the program's own menu opens instead.
    if (UseSystemContextMenu(ProgramSettings().UseWindowsContextMenu, CtrlHeld) && ShowSystemContextMenu) {
        // The folder itself without a selection, else the selected entries.
        QStringList Paths;
        for (int Row : L->SelectedRows())
            Paths << L->CurrentFolder() + L->Model()->Item(Row).Data.Name;
        if (Paths.isEmpty())
            Paths << ExcludeBackslash(L->CurrentFolder());
        ShowSystemContextMenu(Paths, GlobalPos);
        return;
    }
    FMenu->FilePopupMenu()->popup(GlobalPos);
}

// Shows the menu for one path or for several names in the current folder, then runs the verb it
// returns. Folder is read before the menu opens, so the paths are split by the folder they were
// built from.
void TFileCommands::SystemContextMenu(const QStringList &Paths, const QPoint &GlobalPos)
{
    const QString Folder = List()->CurrentFolder();
    const QPointer<TFileCommands> Self(this);
    QString Verb;
    if (Paths.size() == 1) {
        // Rename renames the focused entry, never the folder the menu shows without a selection.
        Verb = ShowShellMenuForPath(FForm, GlobalPos, Paths.front(), Paths.front() != ExcludeBackslash(Folder));
    } else {
        QStringList Names;
        // Cuts off the folder, which each path starts with because FileListViewContextPopup put it
        // there. With "/home/u/" (8 characters), "/home/u/a.txt" becomes "a.txt".
        for (const QString &Path : Paths)
            Names << Path.mid(Folder.size());
        Verb = ShowShellMenuForNames(FForm, GlobalPos, Folder, Names);
    }
    // The menu's loop may have closed the window meanwhile.
    if (Self)
        RunShellVerb(Verb);
}

// Handles the verbs that need the program's own lists; any other verb, or an empty one, does
// nothing here. Cut and copy both just fill the clipboard list, as copying or moving is decided
// later by the paste or move command.
void TFileCommands::RunShellVerb(const QString &Verb)
{
    if (Verb == QLatin1String("rename")) {
        FilePopup_RenameClick();
    } else if (Verb == QLatin1String("cut") || Verb == QLatin1String("copy")) {
        FilePopup_CopyClick();
    } else if (Verb == QLatin1String("paste")) {
        FForm->PasteSystemClipboardFiles();
        FilePopup_PasteClick();
    }
}

// With nothing selected the list goes up a level, as Return in an empty folder does.
void TFileCommands::FilePopup_RunClick()
{
    List()->OpenSelected();
}

void TFileCommands::FileMenu_EditClick()
{
    // Opens the entry with the application set for plain text, whatever the file's own type is.
    // That lets a script or an HTML file be edited rather than run or displayed.
    const TFocus F = Focus();
    if (F.Row < 0 || F.IsFolder)
        return;
    const QString Path = List()->CurrentFolder() + F.Name;
    QString Error;
    if (!OpenWithDefaultApplication(QStringLiteral("text/plain"), Path, Error))
        LogError(ShellExecuteErrorText(seNoAssociation, Path) + QStringLiteral(" (") + Error + QLatin1Char(')'));
}

// First half of the copy or move to another window: it stores the paths and the direction in the
// form and opens the window menu. CopyMovePopup_WindowClick does the second half. The paths are
// fixed here, so a later change of the selection does not alter what is transferred.
void TFileCommands::CopyMoveTo(bool Move, const QPoint &GlobalPos)
{
    TFileList *L = List();
    const TFocus F = Focus();
    if (F.Row < 0)
        return;
    const QStringList Lines = L->CopyFileList();
    if (Lines.isEmpty())
        return;
    FForm->CopyMoveList = Lines;
    FForm->CopyMoveIsMove = Move;
    int Folders = 0, Files = 0;
    // Counts the selection by kind for the caption; two folders and three files give Folders 2 and
    // Files 3.
    for (int Row : L->SelectedRows())
        ++(TFileListModel::IsFolderItem(L->Model()->Item(Row)) ? Folders : Files);
    FMenu->CopyMoveCaption()->setText(CopyMoveCaption(Move, Folders, Files, F.Name));
    DisableActiveWindowItem(QStringLiteral("CopyMovePopup_Window"));
    FMenu->CopyMovePopupMenu()->popup(GlobalPos);
}

// A command started by a key opens its menu at the list's own position, since the mouse pointer
// may be anywhere on the screen.
QPoint TFileCommands::PopupPos() const
{
    return FMenu->RunningKey() ? FForm->FileView(FForm->ActiveFileView())->FileList()->KeyPopupPos() : QCursor::pos();
}

void TFileCommands::CopyMovePopup_WindowClick(int WindowNumber)
{
    // The source window is no valid target, and an empty list means that CopyMoveTo has stored
    // nothing to transfer.
    if (WindowNumber == FForm->ActiveFileView() || FForm->CopyMoveList.isEmpty())
        return;
    TFileList *Target = FForm->FileList(WindowNumber);
    if (FForm->CopyMoveIsMove)
        Target->MoveFileList(Target->FocusedRow(), FForm->CopyMoveList);
    else
        Target->PasteFileList(Target->FocusedRow(), FForm->CopyMoveList);
}

void TFileCommands::FilePopup_CopyClick()
{
    // Without a focused entry the earlier clipboard contents stay, so a stray copy command does
    // not empty them.
    if (Focus().Row >= 0)
        FForm->FileClipboard = List()->CopyFileList();
}

void TFileCommands::FilePopup_PasteClick()
{
    // The clipboard keeps its paths, so the same entries can be pasted into several folders.
    if (!FForm->FileClipboard.isEmpty())
        List()->PasteFileList(List()->FocusedRow(), FForm->FileClipboard);
}

void TFileCommands::FilePopup_MoveClick()
{
    // The paths are not dropped here, because the move may fail for some of them. CopyJobEnded
    // removes those that have really gone.
    if (!FForm->FileClipboard.isEmpty())
        List()->MoveFileList(List()->FocusedRow(), FForm->FileClipboard);
}

// Drops a path only if the job reports it as moved and nothing exists there any more. With a, b
// and c in the clipboard, a and b reported and b still present, b and c remain for another try.
// Jobs of other kinds leave the clipboard alone.
void TFileCommands::CopyJobEnded(int Kind, const QStringList &Moved)
{
    if (Kind != ckMove)
        return;
    FForm->FileClipboard.removeIf([&](const QString &Path) { return Moved.contains(Path) && !PathExists(Path); });
}

void TFileCommands::FilePopup_DeleteClick()
{
    TFileList *L = List();
    if (Focus().Row < 0)
        return;
    // Checked again here because the menu states date from the last time a menu was opened.
    const QString Refusal = LocationRefusal(lcDelete, L->FolderType());
    if (!Refusal.isEmpty()) {
        LogError(Refusal);
        return;
    }
    // In a ZIP archive a selected folder goes with its own entry and everything below it.
    const QStringList Doomed = L->CopyFileList(L->FolderType() != ftZIP);
    if (!Doomed.isEmpty())
        L->DeleteFileList(Doomed, false);
}

// Runs one change to the ZIP archive that the active list shows: hold the archive, open it, let
// Apply make the edit, commit, then reload the list. Apply gets the folder inside the archive and
// must log its own error before it returns false; nothing is committed then. Failures of the other
// steps are logged here, and the list is reloaded only after a successful commit.
bool TFileCommands::ChangeZip(const std::function<bool(TZipChange &Change, const QString &Inner)> &Apply)
{
    TFileList *L = List();
    const TFolderLocation Place = GetFolderType(L->CurrentFolder());
    // Declared before Change, so on an early return Change is destroyed first, while the archive
    // is still held.
    TArchiveHold Hold(Place.ArchiveFile);
    if (!Hold.Held()) {
        LogError(ArchiveBusyText(ftZIP));
        return false;
    }
    TZipChange Change(Place.ArchiveFile);
    if (!Change.Opened()) {
        LogError(Change.Error());
        return false;
    }
    if (!Apply(Change, Place.InnerFolder))
        return false;
    if (!Change.Commit()) {
        LogError(Change.Error());
        return false;
    }
    // Ends the hold before the reload instead of at the end of the function, so the list reads the
    // archive when it is no longer held.
    Hold.Release();
    L->LoadCurrentFolder();
    return true;
}

void TFileCommands::FilePopup_RenameClick()
{
    TFileList *L = List();
    // Taken before the dialog opens, so the entry whose name the user was shown is the one
    // renamed, even if the focus moves meanwhile.
    const TFocus F = Focus();
    if (F.Row < 0)
        return;
    const QString Refusal = LocationRefusal(lcRename, L->FolderType());
    if (!Refusal.isEmpty()) {
        LogError(Refusal);
        return;
    }
    QString Answer = F.Name;
    if (!Ask(Tr(TStr::Trans_MainForm_Rename_Query_Caption), Tr(TStr::Trans_MainForm_Rename_Query_Title), Answer))
        return;
    const QString Folder = L->CurrentFolder();
    if (L->FolderType() == ftZIP) {
        ChangeZip([&](TZipChange &Change, const QString &Inner) {
            // RenameRefusal works with full paths, while the archive knows only inner ones, so the
            // callback translates. If Folder is "/d/a.zip/docs/" and Inner is "docs/", then
            // "/d/a.zip/docs/b.txt" is looked up as "docs/b.txt". Inner is joined directly to
            // names and so must be empty or end in "/".
            const QString Check = RenameRefusal(Folder, F.Name, Answer, [&](const QString &Path) {
                return Change.Contains(Inner + Path.mid(Folder.size()));
            });
            if (!Check.isEmpty() || !Change.Rename(Inner + F.Name, Inner + Answer)) {
                // An empty Check means that the name was acceptable and the rename itself failed,
                // so the reason comes from Change.
                LogError(Check.isEmpty() ? Change.Error() : Check);
                return false;
            }
            return true;
        });
        return;
    }
    const QString Check = RenameRefusal(Folder, F.Name, Answer, [](const QString &Path) { return PathExists(Path); });
    if (!Check.isEmpty()) {
        LogError(Check);
        return;
    }
    // Another program can create the target between the check above and this call. The rename then
    // reports EEXIST, which gets the same kind of clear message instead of the general one.
    const int Error = RenameNoReplace(Folder + F.Name, Folder + Answer);
    if (Error == EEXIST) {
        LogError(ReplacePlaceholders(Tr(TStr::Trans_MainForm_Rename_FileAlreadyExists),
                                     {QStringLiteral("%DESTFILENAME%")}, {VisibleName(Folder + Answer)}));
    } else if (Error != 0) {
        LogError(ReplacePlaceholders(Tr(TStr::Trans_MainForm_Rename_CouldNotRename),
                                     {QStringLiteral("%SOURCEFILENAME%"), QStringLiteral("%DESTFILENAME%")},
                                     {VisibleName(Folder + F.Name), VisibleName(Folder + Answer)}));
    } else if (!L->Watching()) {
        // A list that watches its folder notices the new name by itself; one that does not has to
        // be refreshed here.
        FForm->FileView(FForm->ActiveFileView())->FileList()->RefreshKeepingPosition();
    }
}

void TFileCommands::FilePopup_New_FolderClick()
{
    TFileList *L = List();
    const QString Refusal = LocationRefusal(lcNewFolder, L->FolderType());
    if (!Refusal.isEmpty()) {
        LogError(Refusal);
        return;
    }
    QString Answer = Tr(TStr::FileListView_CreateFile_DefaultFolderName);
    if (!Ask(Tr(TStr::FileListView_CreateFile_Folder_InputQueryCaption), Tr(TStr::FileListView_CreateFile_Folder_InputQueryText),
             Answer))
        return;
    // Read after the dialog, unlike in the rename command: the new folder's place depends on what
    // is focused once the user has answered.
    const TFocus F = Focus();
    const QString Target = NewEntryTargetFolder(L->CurrentFolder(), F.Name, F.IsFolder);
    if (L->FolderType() == ftZIP) {
        ChangeZip([&](TZipChange &Change, const QString &Inner) {
            // Target below the archive file, as a folder inside it.
            const QString Below = Inner + Target.mid(L->CurrentFolder().size());
            // The result is relative to Target, but the callback receives full paths. With Target
            // "/d/a.zip/docs/" and Below "docs/", the path "/d/a.zip/docs/New" is checked as
            // "docs/New".
            const QString Path = UniqueNewFolderPath(Target, Answer, [&](const QString &P) {
                return Change.Contains(Below + P.mid(Target.size()));
            });
            if (Path.isEmpty() || !Change.AddFolder(Below + Path)) {
                // Without a usable path the message names what the user typed, otherwise the path
                // that could not be created.
                LogError(ReplacePlaceholders(Tr(TStr::FileListView_CreateFile_Folder_Error),
                                             {QStringLiteral("%FILENAME%")},
                                             {VisibleName(Target + (Path.isEmpty() ? Answer : Path))}));
                return false;
            }
            return true;
        });
        return;
    }
    // Outside an archive the same search runs against the file system. An empty result means that
    // no usable name was found, and CreateFolder is then not called.
    const QString Path = UniqueNewFolderPath(Target, Answer, [](const QString &P) { return PathExists(P); });
    if (Path.isEmpty() || !L->CreateFolder(Target + Path))
        LogError(ReplacePlaceholders(Tr(TStr::FileListView_CreateFile_Folder_Error), {QStringLiteral("%FILENAME%")},
                                     {VisibleName(Target + (Path.isEmpty() ? Answer : Path))}));
}

// One routine serves the four file kinds; Kind selects the dialog texts and how NewFileName treats
// the answer.
void TFileCommands::NewFileClick(TNewFileKind Kind)
{
    TFileList *L = List();
    const TNewFileTexts Texts = NewFileTexts(Kind);
    QString Answer = Tr(Texts.Default);
    if (!Ask(Tr(Texts.Caption), Tr(Texts.Prompt), Answer))
        return;
    const TFocus F = Focus();
    const QString Path = NewEntryTargetFolder(L->CurrentFolder(), F.Name, F.IsFolder) + NewFileName(Kind, Answer);
    // Tested from left to right: outside a plain folder or with an empty answer, CreateFile is not
    // reached. The three cases share one error message.
    if (L->FolderType() != ftFolder || Answer.isEmpty() || !L->CreateFile(Path))
        LogError(ReplacePlaceholders(Tr(TStr::FileListView_CreateFile_File_Error), {QStringLiteral("%FILENAME%")},
                                     {VisibleName(Path)}));
}

void TFileCommands::FilePopup_ShareFolderClick()
{
    const TFocus F = Focus();
    // Same conditions as for showing the item in FilePopupMenuPopup, tested again because the list
    // may have changed since.
    if (F.Row < 0 || !F.IsFolder || List()->FolderType() != ftFolder)
        return;
    const QString Path = List()->CurrentFolder() + F.Name;
    // Everyone, guests included, may read the share: the user says so first.
    if (!Confirm(ReplacePlaceholders(Tr(TStr::Trans_FilePopup_ShareFolder_Confirm), {QStringLiteral("%FOLDER%")},
                                     {VisibleName(Path)})))
        return;
    // Filled by ShareFolder when it fails. NotSetUp puts an extra sentence before the detailed
    // message, so the user can tell a system without sharing set up from a failure with this one
    // folder.
    TShareError Error;
    if (ShareFolder(Path, F.Name, QString(), true, &Error))
        Log(Tr(TStr::Trans_FilePopup_ShareFolder_Added), lkInformation, 30);
    else
        LogError(Tr(TStr::Trans_FilePopup_ShareFolder_Failed) + QStringLiteral(": ") +
                 (Error.NotSetUp ? Tr(TStr::Trans_FilePopup_ShareFolder_NotSetUp) + QStringLiteral(". ") : QString()) +
                 Error.Message);
}

void TFileCommands::Edit_FastCompareClick(int WindowNumber)
{
    // A comparison of the active window with itself would be pointless, so that number is ignored.
    if (WindowNumber != FForm->ActiveFileView())
        List()->CompareWith(*FForm->FileList(WindowNumber));
}

void TFileCommands::Edit_GoToFolder_SelectClick()
{
    QString Title = Tr(TStr::Trans_Main_EditMenu_GoToFolder_Select);
    Title.remove(QStringLiteral("...")); // the item's caption without its dots
    const QString Folder = QFileDialog::getExistingDirectory(FForm, Title.trimmed(), List()->CurrentFolder());
    // The dialog returns an empty string when it is cancelled, and the list then stays where it
    // is.
    if (!Folder.isEmpty())
        List()->SetCurrentFolder(IncludeBackslash(Folder));
}

void TFileCommands::Edit_GoToSpecialFolderClick(int Tag)
{
    // The same lookup decides in GoToFolderMenuPopup whether the item is visible, so a tag without
    // a folder yields an empty string and goes nowhere.
    OpenGoToFolder(GetShellFolder(SpecialFolderName(Tag)));
}

void TFileCommands::Edit_GoToRootFolderClick()
{
    FForm->FileView(FForm->ActiveFileView())->FileList()->ChangeToRootFolder();
}

// Reads the drives anew on each call, so media mounted or removed since the last one are taken
// into account.
QString TFileCommands::CurrentDrive() const
{
    return RootFolderOf(List()->CurrentFolder(), ReadDrives());
}

void TFileCommands::DriveOptions_DrivePropertiesClick()
{
    Log(QStringLiteral("MainForm:DrivePropertiesClick"), lkInformation, 5);
    const QString Drive = CurrentDrive();
    if (!Drive.isEmpty() && List()->FolderType() != ftNetwork)
        ShowPropertiesDialog(Drive, FForm);
}

// Starts gio and returns at once; the window stays usable while the mount runs. The process ends
// in one of two ways, and each handler frees it: finished after it ran, errorOccurred when it
// could not start. As a child of this object it is also deleted along with it.
void TFileCommands::RunGioMount(const QStringList &Arguments)
{
    auto *Process = new QProcess(this);
    // Puts error output and normal output into one stream, so readAll below picks up the message
    // whichever way gio wrote it.
    Process->setProcessChannelMode(QProcess::MergedChannels);
    connect(Process, &QProcess::finished, this, [Process](int ExitCode, QProcess::ExitStatus Status) {
        if (Status != QProcess::NormalExit || ExitCode != 0)
            LogError(OsErrorText(QString::fromLocal8Bit(Process->readAll()).trimmed(), ExitCode));
        Process->deleteLater();
    });
    connect(Process, &QProcess::errorOccurred, this, [Process](QProcess::ProcessError Error) {
        // Qt emits no finished signal when a program fails to start, so that case is cleaned up
        // here. After a crash finished still follows; handling it here too would report it twice.
        if (Error != QProcess::FailedToStart)
            return;
        // There is no exit code without a run, so ENOENT fills the code in the message.
        LogError(OsErrorText(Process->errorString(), ENOENT));
        Process->deleteLater();
    });
    Process->start(QStringLiteral("gio"), QStringList{QStringLiteral("mount")} + Arguments);
}

void TFileCommands::DriveOptions_ConnectNetDriveClick()
{
    Log(QStringLiteral("MainForm:ConnectNetDriveClick"), lkInformation, 5);
    QString Address = QStringLiteral("smb://");
    // The "--" ends gio's options, so an address that starts with "-" is still read as an address.
    // A blank answer starts nothing.
    if (Ask(Tr(TStr::Trans_DriveOptions_ConnectNetDrive), Tr(TStr::Trans_DriveOptions_ConnectNetDrive_Prompt), Address)
        && !Address.trimmed().isEmpty())
        RunGioMount({QStringLiteral("--"), Address.trimmed()});
}

void TFileCommands::DriveOptions_DisconnectNetDriveClick()
{
    Log(QStringLiteral("MainForm:DisconnectNetDriveClick"), lkInformation, 5);
    // In a network folder the current location is suggested, so disconnecting it takes just a
    // confirmation.
    QString Address = List()->FolderType() == ftNetwork ? List()->CurrentFolder() : QStringLiteral("smb://");
    // The option -u makes gio unmount the location instead of mounting it.
    if (Ask(Tr(TStr::Trans_DriveOptions_DisconnectNetDrive), Tr(TStr::Trans_DriveOptions_DisconnectNetDrive_Prompt), Address)
        && !Address.trimmed().isEmpty())
        RunGioMount({QStringLiteral("-u"), QStringLiteral("--"), Address.trimmed()});
}

void TFileCommands::DriveOptions_FormatDriveClick()
{
    if (List()->FolderType() != ftNetwork)
        FormatDrive(CurrentDrive());
}

void TFileCommands::DriveOptions_EjectDriveClick()
{
    // Passes the current folder itself, where the properties and format commands pass the root
    // found by CurrentDrive.
    List()->EjectDrive(List()->CurrentFolder());
}
