#pragma once

#include "app/core/FileCommandRules.h"

#include <QObject>
#include <QPoint>
#include <QStringList>

#include <functional>

class QAction;
class TZipChange;
class QMenu;
class TFileList;
class TMainForm;
class TMainMenu;

// The file commands of the main window's File and Edit menus, of the list's context menu, of the
// target-window menu of "Copy to"/"Move to" and of the drive menu. Each acts on the active
// browser window; menu states are set as each menu opens. Owned by the main form.
class TFileCommands : public QObject
{
    Q_OBJECT
public:
    TFileCommands(TMainForm *Form, TMainMenu *Menu);

    // Asks for a text (caption, prompt, value to edit); true on OK. The input box by default.
    std::function<bool(const QString &Caption, const QString &Prompt, QString &Value)> Ask;
    // A Yes/No question; the confirmation box by default.
    std::function<bool(const QString &Question)> Confirm;
    // The desktop's context menu for Paths (the current folder itself, or selected entries of
    // it) at GlobalPos; TShellContextMenu by default, then the chosen verb runs.
    std::function<void(const QStringList &Paths, const QPoint &GlobalPos)> ShowSystemContextMenu;

    // A right click in the list of window WindowNumber.
    void FileListViewContextPopup(int WindowNumber, const QPoint &GlobalPos, bool CtrlHeld);

    void FilePopup_RunClick();
    void FileMenu_EditClick();
    void CopyMoveTo(bool Move, const QPoint &GlobalPos);
    void CopyMovePopup_WindowClick(int WindowNumber);
    void FilePopup_CopyClick();
    void FilePopup_PasteClick();
    void FilePopup_MoveClick();
    void FilePopup_DeleteClick();
    void FilePopup_RenameClick();
    void FilePopup_New_FolderClick();
    void NewFileClick(TNewFileKind Kind);
    void FilePopup_ShareFolderClick();
    void Edit_FastCompareClick(int WindowNumber);
    void Edit_GoToFolder_SelectClick();
    void Edit_GoToSpecialFolderClick(int Tag);
    void Edit_GoToRootFolderClick();
    void DriveOptions_DrivePropertiesClick();
    void DriveOptions_ConnectNetDriveClick();
    void DriveOptions_DisconnectNetDriveClick();
    void DriveOptions_FormatDriveClick();
    void DriveOptions_EjectDriveClick();

private:
    struct TFocus {
        int Row = -1;
        QString Name;
        bool IsFolder = false;
    };
    TFileList *List() const;
    TFocus Focus() const;
    // Where a pop-up of a command opens: at the focused row for a key, else at the mouse.
    QPoint PopupPos() const;
    // Whether Paste (Move false) or Move of the clipboard can work in the active window.
    bool ClipboardWorks(bool Move) const;
    // Whether Delete can work on the active window's selection.
    bool DeleteWorks() const;
    void Connect();
    void FileMenuPopup();
    void EditMenuPopup();
    void FilePopupMenuPopup();
    void GoToFolderMenuPopup();
    void OpenGoToFolder(const QString &Folder);
    // The folder of "Windows folder": the installed programs' /usr.
    static QString SystemFolder();
    void DriveOptionsMenuPopup();
    void DisableActiveWindowItem(const QString &Prefix);
    void SetVisible(const char *Name, bool Visible);
    QString CurrentDrive() const;
    // Runs "gio mount" with Arguments; a failure logs the OS-error text with its output.
    void RunGioMount(const QStringList &Arguments);
    // One change of the ZIP archive the active list shows (Inner: the list's folder inside it),
    // refused while a job holds the archive; Apply logs its own refusal. The list then reloads.
    bool ChangeZip(const std::function<bool(TZipChange &Change, const QString &Inner)> &Apply);
    void SystemContextMenu(const QStringList &Paths, const QPoint &GlobalPos);
    // What the program does with a verb the system context menu gave back.
    void RunShellVerb(const QString &Verb);
    // Moved entries leave the file clipboard once the move job has ended.
    void CopyJobEnded(int Kind, const QStringList &Moved);

    TMainForm *FForm;
    TMainMenu *FMenu;
};
