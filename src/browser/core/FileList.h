#pragma once

#include "FileEntryData.h"
#include "FileListModel.h"
#include "core/WorkerThread.h"
#include "fileops/core/Copy_thread.h"
#include "folders/core/FolderType.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

class QItemSelectionModel;
class QTimer;
class TEntryIconIndexThread;
class TFillListViewThread;

// The engine of one file list: its location, loading through worker threads, sorting, selection
// bookkeeping and the commands on its entries. The windows show Model() with Selection().
// User-interface thread only; the workers hand their results over to it.
class TFileList : public QObject
{
    Q_OBJECT
public:
    explicit TFileList(int WindowNumber, QObject *Parent = nullptr);
    ~TFileList() override;

    int WindowNumber() const { return FWindowNumber; }
    TFileListModel *Model() const { return FModel; }
    QItemSelectionModel *Selection() const { return FSelection; }

    QString CurrentFolder() const { return FCurrentFolder; }
    void SetCurrentFolder(const QString &Path);
    QString DisplayMask() const { return FDisplayMask; }
    void SetDisplayMask(const QString &Mask);
    TFileSortType SortType() const { return FSortType; }
    void SetSortType(TFileSortType SortType);
    bool ShowHiddenFiles() const { return FShowHiddenFiles; }
    void SetShowHiddenFiles(bool Show);
    bool EnableColoring() const { return FEnableColoring; }
    void SetEnableColoring(bool Enable);
    bool CalcSubFolderSize() const { return FCalcSubFolderSize; }
    void SetCalcSubFolderSize(bool Calc);
    bool WatchFolder() const { return FWatchFolder; }
    void SetWatchFolder(bool Watch);

    qint64 CurrentFolderSize() const { return FCurrentFolderSize; }
    qint64 SelectedSize() const { return FSelectedSize; }
    // Also while batches the worker handed over wait to be taken in, and until the load's end ran.
    bool Loading() const;
    TFolderType FolderType() const { return FFolderType; }
    bool VirtualEntries() const { return FVirtualEntries; }
    const QSet<QString> &FolderNames() const { return FFolderNames; }

    void LoadCurrentFolder();
    void ClearView();
    void SortList();
    void ReadTotalFolderSize();
    void ChangeToParentFolder();
    // Enters the focused folder or archive, or runs the selected files; ShiftHeld opens an
    // archive file with its application instead of entering it.
    void OpenSelected(bool ShiftHeld = false);
    QList<int> SelectedRows() const;
    // The row of the focused entry when it is selected, else the first selected row; -1 without
    // a selection.
    int FocusedRow() const;
    // The transfer list of the selection (empty when refused). In an archive a selected folder
    // stands for the files below it; with ExpandFolders off (a delete) for itself.
    QStringList CopyFileList(bool ExpandFolders = true);
    bool CreateFile(const QString &Path);
    bool CreateFolder(const QString &Path);
    void CompareWith(TFileList &Other);
    void SwapFolderWith(TFileList &Other);
    void SelectAll();
    void SelectNone();
    void InvertSelection();
    void SelectWithMask(const QString &MaskList);
    // The mask the select-with-mask question starts with: "*" + the focused file's extension.
    QString SelectWithMaskProposal() const;
    void ApplyTranslation();

    void CreateFillListThread(const QString &Path);
    void CancelFillListThread();
    void CreateFillIconThread();
    void CancelFillIconThread();
    void CancelSortThread();

    // Following the folder on disk: the watch starts a refresh after each burst of changes, and
    // folder items get their content counted while CalcSubFolderSize is on. Plain folders only.
    void CreateWatchFolderThread();
    void CancelWatchFolderThread();
    void CreateRefreshFolderThread();
    void CancelRefreshFolderThread();
    void CreateCalcSubFolderSizeThread();
    void CancelCalcSubFolderSizeThread();
    bool Refreshing() const { return FRefreshThread != nullptr; }
    bool Watching() const { return FWatchThread != nullptr; }
    bool CountingFolderSizes() const { return FSizeThread != nullptr; }
    // Ejects the medium of the drive holding Path, on its own worker; a drive that has none to
    // eject (CanEject) is logged as not ejected.
    void EjectDrive(const QString &Path);
    // Counts the loads; FolderLoadDone of a later load comes with a different number.
    quint64 LoadNumber() const { return FGeneration; }

    // Lists from this many items on are sorted on a worker.
    static constexpr size_t SortOnWorkerFrom = 5000;
    static constexpr qint64 LoadStepMs = 6;     // batches taken in per pass of the event loop
    static constexpr size_t LoadPartSize = 100; // entries taken in between two looks at the clock
    static constexpr int ShowLoadedMs = 100;    // rows taken in are shown at most this often
    static constexpr qint64 SortStepMs = 6;     // a large list's sort input gathered per pass
    static constexpr size_t SortPartSize = 5000; // items gathered between two looks at the clock

    // Paste, move and delete: the list decides by its location whether the job may run, logs a
    // refusal, and hands an allowed job to StartCopyJob (the view opens its progress window).
    // TargetRow is the item under the mouse or the focused item (-1: none); a folder there is
    // the target, else the current folder.
    struct TCopyJob {
        TCopyKind Kind;
        QStringList List;
        QString Target;  // empty for a delete
        bool Ask = true; // a delete follows the "AskBeforeDelete" setting; false forces it
        bool Reload = false; // the job changes the archive this list shows: reload it afterwards
    };
    std::function<void(const TCopyJob &Job)> StartCopyJob;
    void PasteFileList(int TargetRow, const QStringList &List);
    void MoveFileList(int TargetRow, const QStringList &List);
    void DeleteFileList(const QStringList &List, bool Force);
    // Whether a drag of List may drop here: from elsewhere into a plain folder (files or archive
    // entries, which are extracted), plain files into a ZIP archive that may be written; inside
    // this list only onto a folder item that is not dragged itself, and not with every item dragged.
    bool AcceptsDrop(const QStringList &List, bool FromThisList, int TargetRow) const;

    // Asks a Yes/No question (the program's confirmation box); without one the answer is No.
    std::function<bool(const QString &Question)> AskYesNo;
    // Rows the views show now; their icons are looked up first.
    std::function<std::pair<int, int>()> VisibleRows;

signals:
    void FolderChanged();
    void FolderLoadDone();
    void DisplayMaskChanged();
    void SelectedFileChanged();
    void ColorChanged();
    void CalcSubFolderSizeChanged();
    // Counts and sizes for the information bar; -2 counts while loading, -1 size with no selection.
    void InformationChanged(qint64 TotalCount, qint64 SelectedCount, qint64 TotalSize, qint64 SelectedSize);
    // A status or error text of the location, shown instead of the counts; empty clears it.
    void InformationMessage(const QString &Text);
    void ScrollToRow(int Row);

private:
    void Trace(const QString &Operation, int Kind = 0, int Importance = 5) const;
    void InNextPass(std::function<void()> Call);
    // SetCurrentFolder, selecting SelectName once the new folder is loaded.
    void ChangeFolder(const QString &Path, const QString &SelectName);
    void FillListThreadTerminated(TFillListViewThread *Thread);
    void LoadStep();
    void FinishLoad();
    void ShowLoaded();
    void FillIconThreadTerminated();
    void SortDone(bool ScrollToCurrent);
    void SortList(bool ScrollToCurrent);
    void SortStep();
    void FolderWatchThreadFolderChanged();
    void RefreshFolderThreadTerminated(unsigned ChangeFlags);
    void CalcSubFolderSizeThreadTerminated();
    void AddEntries(std::vector<TFillEntry> &&Batch);
    void SelectionChanged();
    void SelectionTimerTimer();
    void SelectRows(const std::function<bool(int Row)> &Selected);
    void Cancel(QPointer<TWorkerThread> &Thread, const char *Operation);
    void RunFiles(const QStringList &Paths);
    // The refusal of a paste or move into this location, or of a list from an archive; empty
    // when the job may run.
    QString TransferRefusal(const QStringList &List, bool Move) const;
    // The busy text when a job holds the archive of Place; empty otherwise.
    static QString BusyText(const TFolderLocation &Place);
    // Logs the busy text and returns true when a job holds the archive of Place.
    bool BusyRefusal(const TFolderLocation &Place) const;
    QString TargetFolderOf(int TargetRow) const;

    const int FWindowNumber;
    TFileListModel *FModel;
    QItemSelectionModel *FSelection;
    QTimer *FSelectionTimer;
    QTimer *FLoadStepTimer;   // runs while a load has batches or its end to take in
    QTimer *FShowLoadedTimer; // runs while a load has items taken in but not shown
    QTimer *FSortStepTimer;   // runs while a large list's sort input is gathered
    TSortInput FSortInput;    // gathered so far, for the model's version FSortInputVersion
    quint64 FSortInputVersion = 0;
    bool FSortScrollToCurrent = false;
    QString FCurrentFolder;
    QString FDisplayMask = QStringLiteral("*.*");
    QString FSelectName;
    std::optional<quint64> FSelectKey; // the item of FSelectName, once taken in and until shown
    TFileSortType FSortType = fsFileName;
    bool FShowHiddenFiles = true;
    bool FEnableColoring = true;
    bool FCalcSubFolderSize = false;
    bool FWatchFolder = true;
    bool FVirtualEntries = false;
    TFolderType FFolderType = ftFolder;
    QSet<QString> FFolderNames;
    qint64 FCurrentFolderSize = 0;
    qint64 FSelectedSize = 0;
    // Bumped by every load; a hand-over of an older load is dropped.
    quint64 FGeneration = 0;
    // The running workers; null when idle, and when one was ended from outside (program exit).
    QPointer<TWorkerThread> FFillThread;
    QPointer<TWorkerThread> FIconThread;
    QPointer<TWorkerThread> FSortThread;
    QPointer<TWorkerThread> FWatchThread;
    QPointer<TWorkerThread> FRefreshThread;
    QPointer<TWorkerThread> FSizeThread;
    bool FRefreshAgain = false;    // the folder changed while a refresh ran
    QDateTime FListedAt;           // when the current load started reading
    bool FLoadDonePending = false; // FolderLoadDone follows the sort that ends a load
    bool FContentWanted = false;   // shown rows wait for a look at their files
    std::deque<std::vector<TFillEntry>> FPendingEntries; // handed over, not yet in the model
    bool FLoadEnding = false; // the fill worker ended; the load ends after its last batch
    // The fill's icon requests, good while the model holds just what that load added.
    std::vector<TIconRequest> FLoadIconRequests;
    quint64 FLoadIconVersion = 0;
};
