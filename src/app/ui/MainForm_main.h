#pragma once

#include "app/core/GeneralTimerSchedule.h"
#include "app/core/ViewLayout.h"
#include "core/WorkerThread.h"
#include "tools/core/Bookmarks.h"
#include "tools/core/ToolListEntry.h"

#include <QMainWindow>
#include <QStringList>
#include <array>
#include <chrono>

class QSystemTrayIcon;
class TFileList;
class TFileView;
class QTimer;
class TBrowsingArea;
class TFileCommands;
class TLogWindow_Form;
class TMainMenu;
class TMemIniFile;

// The main window: four browser windows in a browsing area, the bookmark panel on the right,
// the desktop bars at the bottom, the main menu and the one-second timer.
class TMainForm : public QMainWindow
{
    Q_OBJECT
public:
    // Runs the creation steps (FormCreate); LogWindow is the program's log window.
    explicit TMainForm(TLogWindow_Form *LogWindow);
    ~TMainForm() override; // FormDestroy

    // The window number (1..4) of the active browser window; 1 when none is selected.
    int ActiveFileView() const;
    void SetActiveFileView(int WindowNumber);
    TFileView *FileView(int WindowNumber) const { return FFileViews.at(size_t(WindowNumber - 1)); }
    TFileList *FileList(int WindowNumber) const;
    void FormResize();
    void ProcessConfiguration(bool Save, bool Force);
    // Extras > Command prompt: the desktop's terminal in the active window's folder (also the
    // shortcut's command); nothing when no terminal is installed or the window shows no folder.
    void Extras_DosCommandClick();
    void ApplyTranslation();
    // Loads another language file at run time (the settings dialog's way) and re-applies the
    // texts of the main window and of every window built so far.
    void SwitchLanguage(const QString &FileName);
    // Logs an unhandled exception; the log window opens, no dialog is shown.
    void ApplicationEventsException(const QString &Message);

    TBrowsingArea *BrowsingArea() const { return FBrowsingArea; }
    TMainMenu *MainMenu() const { return FMainMenu; }
    TFileCommands *FileCommands() const { return FFileCommands; }
    // The user's tool tree and bookmark groups, loaded with the configuration.
    TToolFolderEntry &ToolRoot() { return FToolRoot; }
    TBookmarkList &Bookmarks() { return FBookmarks; }
    bool Minimized() const { return FMinimized; }
    bool Closing() const { return FClosing; }

    void View_ViewStyleClick(int Tag);
    void View_SplitViewClick(TSplitGroup Group, int Tag);
    void View_LogClick();
    void EditMenu_SelectMaskClick();
    void MainMenu_CloseClick();
    // The one way the program ends (close box, menu, console, SIGTERM): with AskToStopJobs it
    // first asks once whether to stop the jobs still running, and a No keeps everything as it
    // was. Then every job is stopped and awaited, every progress window closed, the temporary
    // folder removed and the configuration saved, and ProgramClosed follows. Inside a hand-over
    // it answers the questions jobs wait for with "change nothing" and runs after the hand-over.
    void CloseProgram(bool AskToStopJobs);

    // When the system clipboard holds local files, they replace FileClipboard, whole and in
    // their order (a cut there is a copy here).
    void PasteSystemClipboardFiles();

    QStringList FileClipboard; // the program's own file clipboard
    QStringList CopyMoveList;  // the selection of a pending "Copy to ..."/"Move to ..."
    bool CopyMoveIsMove = false;
    // How long the close waits for the workers, and then for the temporary folder's removal.
    std::chrono::milliseconds ExitWaitLimit = TWorkerThread::ExitWait;

signals:
    // The close is done; the program's event loop ends on it.
    void ProgramClosed();

protected:
    void closeEvent(QCloseEvent *Event) override; // FormCloseQuery
    void changeEvent(QEvent *Event) override;     // minimize and restore

private:
    void FormCreate();
    void CreateLayout();
    void CreateFileViews();
    void ConnectMenu();
    void GeneralTimerTimer();
    void ApplicationEventsMinimize();
    void ApplicationEventsRestore();
    void AboutMenu_HelpClick();
    void AboutMenu_AboutClick();
    QString CommandPromptProgram() const;
    void Configuration_SettingsClick();
    void ApplyDesktopBars();
    void LoadFileViewSettings(const TMemIniFile &Ini);
    void SaveFileViewSettings(TMemIniFile &Ini) const;

    TLogWindow_Form *FLogWindow;
    TBrowsingArea *FBrowsingArea = nullptr;
    QWidget *FBrowsingWindowRight = nullptr;
    QWidget *FBrowsingWindowBottom = nullptr;
    TMainMenu *FMainMenu = nullptr;
    TFileCommands *FFileCommands = nullptr;
    QTimer *FGeneralTimer = nullptr;
    QSystemTrayIcon *FTrayIcon = nullptr;
    TGeneralTimerSchedule FSchedule;
    TToolFolderEntry FToolRoot;
    TBookmarkList FBookmarks;
    std::array<TFileView *, 4> FFileViews{};
    bool FMinimized = false;
    bool FClosing = false;
    bool FAskingToStop = false; // the stop question is open
};
