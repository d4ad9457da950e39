#pragma once

#include "ControlBindings.h"

#include <functional>

class TFileList;
class TFileListView;

// What the file-list and application commands reach in the running program.
struct TConsoleHost {
    QPointer<QWidget> MainWindow;
    // The file list view of browser window 1..4.
    std::function<TFileListView *(int WindowNumber)> FileListView;
    QStringList *FileClipboard = nullptr;
    // Closes the program the normal way (configuration saved, workers ended), as the user's
    // close does: it may ask first whether to stop running jobs.
    std::function<void()> Close;
    // The same end without any question.
    std::function<void()> Terminate;
    // True once the program closes: waiting scripts end.
    std::function<bool()> Closing;
    // The program's information box, for ShowMessage.
    std::function<void(const QString &Text)> ShowMessage;
    // The file-save dialog of SaveLanguage; an empty name means cancelled.
    std::function<QString(const QString &InitialName)> AskLanguageFile;
};

// A browser window's file list. Commands that change the folder wait for its load, processing
// events; when the list has gone meanwhile they end without a reply.
class TFileListViewComponent : public TListViewComponent
{
  public:
    TFileListViewComponent(TConsole *Console, TFileListView *View, const TConsoleHost &Host);
    bool Dispatch(const QString &Name, QString &Args) override;
    void ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const override;

  protected:
    bool GridLines() const override;
    void SetGridLines(bool Show) override;
    int ViewStyle() const override;
    void SetViewStyle(int Style) override;

  private:
    void SortList(QString &Args);
    void ReadTotalFolderSize(QString &Args);
    void LoadCurrentFolder(QString &Args);
    void ChangeToParentFolder(QString &Args);
    void CopyFileList(QString &Args);
    void PasteFileList(QString &Args);
    void DeleteFiles(QString &Args);
    void DeleteFilesForce(QString &Args);
    void EjectDrive(QString &Args);
    void CreateFile(QString &Args);
    void CreateAndOpenZip(QString &Args);
    void CreateFolder(QString &Args);
    void ClearView(QString &Args);
    void ApplyTranslatedCaptions(QString &Args);
    void Folder(QString &Args);
    void DisplayMask(QString &Args);
    void SortType(QString &Args);
    void CalcSubFolderSize(QString &Args);
    void EnableColoring(QString &Args);
    void SystemFileColor(QString &Args);
    void FolderFileColor(QString &Args);
    void HiddenFileColor(QString &Args);
    void DefaultFileColor(QString &Args);
    void SortColumnColor(QString &Args);
    void WatchFolder(QString &Args);
    void ShowHiddenFiles(QString &Args);
    void SelectAll(QString &Args);
    void SelectNone(QString &Args);
    void InvertSelection(QString &Args);
    void SelectWithMask(QString &Args);
    void UnSelectWithMask(QString &Args);
    void Color(QString &Args);
    void ZipHandler(QString &Args);
    void RarHandler(QString &Args);
    void FolderType(QString &Args);
    void CompareWith(QString &Args);
    void SwapFolderWith(QString &Args);
    void SameFolderAs(QString &Args);
    void CreateServerVersionFile(QString &Args);

    // Waits for the list's load; false when the list or the program went away meanwhile.
    bool WaitLoaded();
    // The argument list's text form with the given characters replaced, line breaks removed.
    QString TextForm(const QString &Args, const QString &Underscore, bool EscapedUnderscore) const;
    void Mask(const char *Name, QString &Args, bool Select);
    // The other window of CompareWith, SwapFolderWith and SameFolderAs, after their replies.
    void WithWindow(const char *Name, QString &Args, const std::function<void(TFileListView &Other)> &Run, bool Wait);
    void FileColor(const char *Name, QString &Args, QColor (TFileListView::*Get)() const,
                   void (TFileListView::*Set)(const QColor &));
    void ListBoolean(const char *Name, QString &Args, bool (TFileList::*Get)() const, void (TFileList::*Set)(bool));
    QList<int> SelectedRows() const;

    QPointer<TFileListView> FView;
    const TConsoleHost &FHost;
};

// The application and the main window; the default object of the running console.
class TApplicationComponent : public TMainComponent
{
  public:
    TApplicationComponent(TConsole *Console, const TConsoleHost &Host);
    bool Dispatch(const QString &Name, QString &Args) override;
    void ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const override;

  private:
    void ExecuteFile(QString &Args);
    void BringToFront(QString &Args);
    void SendToBack(QString &Args);
    void Minimize(QString &Args);
    void Restore(QString &Args);
    void Terminate(QString &Args);
    void Wait(QString &Args);
    void Sleep(QString &Args);
    void Close(QString &Args);
    void SaveLanguage(QString &Args);
    // Wait and Sleep: the argument checks, then Pause with the milliseconds; no reply when
    // Pause was cut short by the program's end.
    void Delay(const char *Name, QString &Args, const std::function<bool(int Ms)> &Pause);
    void MainWindowDone(const char *Reply, void (QWidget::*Action)());

    const TConsoleHost &FHost;
};
