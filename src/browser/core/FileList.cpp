/*
 * Runs one file list: loading a folder, sorting it, finding icons and sizes, watching for changes,
 * and selecting, opening and transferring items. A load goes from LoadCurrentFolder to a fill
 * thread, whose batches wait in FPendingEntries until LoadStep moves them into the model;
 * FinishLoad then has the list sorted, and SortDone leads on to the icons. A new load cancels the
 * workers of the old one and raises FGeneration, by which delayed calls notice that they are out
 * of date. Paste, move and delete only check the request and pass a job to StartCopyJob.
 */
#include "FileList.h"

#include "CalcListViewFolderSize.h"
#include "DriveEjectThread.h"
#include "EntryIconIndexThread.h"
#include "FileListSort.h"
#include "FillListViewThread.h"
#include "FolderWatchThread.h"
#include "RefreshFileListViewThread.h"
#include "archives/core/ArchiveBusy.h"
#include "archives/core/ArchiveChanges.h"
#include "archives/core/FileListViewFill_Archive.h"
#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "fileops/core/TransferList.h"
#include "folders/core/ExecuteThread.h"
#include "folders/core/Mask.h"
#include "folders/core/ShellLink.h"
#include "folders/core/helper_functions.h"
#include "platform/DriveList.h"
#include "platform/ProgramFolders.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include <archive.h>

namespace {

// Network locations are "smb://..."; the root is "smb://" itself.
bool IsNetworkRoot(const QString &Path)
{
    return Path.compare(QLatin1String("smb://"), Qt::CaseInsensitive) == 0;
}

// An empty ZIP archive: libarchive writes the end record of an archive with no entries.
bool WriteEmptyZip(const QString &Path)
{
    archive *Archive = archive_write_new();
    const QByteArray Name = EncodeFileName(Path);
    bool Ok = archive_write_set_format_zip(Archive) == ARCHIVE_OK && archive_write_open_filename(Archive, Name.constData()) == ARCHIVE_OK;
    // The close stands first in the expression so that it runs even after a failed open. Its own
    // result counts too, because the end record is written only then.
    Ok = archive_write_close(Archive) == ARCHIVE_OK && Ok;
    archive_write_free(Archive);
    return Ok && PathExists(Path);
}

} // namespace

// Sets up the four timers, all single-shot: a step that has work left must start its timer again.
// The two step timers have interval 0, so each step runs in a later pass of the event loop and
// input is handled in between.
TFileList::TFileList(int WindowNumber, QObject *Parent)
    : QObject(Parent)
    , FWindowNumber(WindowNumber)
    , FModel(new TFileListModel(this))
    , FSelection(new QItemSelectionModel(FModel, this))
    , FSelectionTimer(new QTimer(this))
    , FLoadStepTimer(new QTimer(this))
    , FShowLoadedTimer(new QTimer(this))
    , FSortStepTimer(new QTimer(this))
{
    Log(QStringLiteral("MainForm:FileListView:Create"), lkInformation, 5);
    FSelectionTimer->setInterval(100);
    FSelectionTimer->setSingleShot(true);
    connect(FSelectionTimer, &QTimer::timeout, this, &TFileList::SelectionTimerTimer);
    FLoadStepTimer->setInterval(0);
    FLoadStepTimer->setSingleShot(true);
    connect(FLoadStepTimer, &QTimer::timeout, this, &TFileList::LoadStep);
    FShowLoadedTimer->setInterval(ShowLoadedMs);
    FShowLoadedTimer->setSingleShot(true);
    connect(FShowLoadedTimer, &QTimer::timeout, this, &TFileList::ShowLoaded);
    FSortStepTimer->setInterval(0);
    FSortStepTimer->setSingleShot(true);
    connect(FSortStepTimer, &QTimer::timeout, this, &TFileList::SortStep);
    connect(FSelection, &QItemSelectionModel::selectionChanged, this, &TFileList::SelectionChanged);
    FModel->TransferList = [this] { return CopyFileList(); };
    // Rows drawn in one paint are looked at in one pass, after the running one.
    FModel->ContentWanted = [this](quint64) {
        // Only the first request sets the flag and plans a pass; further ones find it set and do
        // nothing. If an icon thread is still running when that pass comes, the flag stays set and
        // FillIconThreadTerminated starts the next pass.
        if (!std::exchange(FContentWanted, true))
            InNextPass([this] {
                if (!FIconThread && !Loading())
                    CreateFillIconThread();
            });
    };
}

// The workers' handlers capture this list, so each worker is detached before the members go. The
// model must still exist here, since cancelling the size thread also clears marks in it.
TFileList::~TFileList()
{
    Trace(QStringLiteral("Destroy"), lkSystem, 5);
    FSelectionTimer->stop();
    CancelWatchFolderThread();
    CancelFillListThread();
    CancelFillIconThread();
    CancelCalcSubFolderSizeThread();
    CancelRefreshFolderThread();
    CancelSortThread();
}

// A zero-time single shot would be a posted call, run in the same pass as the paint and the
// calls posted before it; a timer waits for the next pass.
void TFileList::InNextPass(std::function<void()> Call)
{
    QTimer::singleShot(1, this, std::move(Call));
}

void TFileList::Trace(const QString &Operation, int Kind, int Importance) const
{
    Log(QStringLiteral("MainForm:FileListView%1:").arg(FWindowNumber) + Operation, Kind, Importance);
}

void TFileList::SetCurrentFolder(const QString &Path)
{
    ChangeFolder(Path, QString());
}

void TFileList::ChangeFolder(const QString &Path, const QString &SelectName)
{
    Trace(QStringLiteral("SetCurrentFolder"));
    // Only the load this call starts may select that name; a load cancelled before its end never
    // clears it.
    FSelectName = SelectName;
    if (Path.trimmed().isEmpty())
        return;
    // With the closing slash added, "/home/user" and "/home/user/" compare as the same folder, and
    // an item's path is simply FCurrentFolder plus its name.
    const QString Folder = IncludeBackslash(Path);
    if (Folder == FCurrentFolder) // names are case-sensitive: "Docs/" and "docs/" are two folders
        return;
    // Checked before FCurrentFolder changes, so that a refused archive leaves the list in the
    // folder it shows.
    if (BusyRefusal(GetFolderType(Folder)))
        return;
    FCurrentFolder = Folder;
    LoadCurrentFolder();
}

void TFileList::SetDisplayMask(const QString &Mask)
{
    Trace(QStringLiteral("SetDisplayMask"));
    // The mask is only stored and announced here; the fill and refresh threads get it when they
    // are made, so a thread already running keeps the old one.
    FDisplayMask = Mask == QLatin1String("*") ? QStringLiteral("*.*") : Mask;
    emit DisplayMaskChanged();
}

void TFileList::SetSortType(TFileSortType SortType)
{
    Trace(QStringLiteral("SetSortType"));
    FSortType = SortType;
    SortList();
}

void TFileList::SetShowHiddenFiles(bool Show)
{
    if (Show == FShowHiddenFiles)
        return;
    // Hidden entries are left out by the threads that read the folder, not by the model, so a
    // change of this setting needs a new load.
    FShowHiddenFiles = Show;
    LoadCurrentFolder();
}

void TFileList::SetEnableColoring(bool Enable)
{
    Trace(QStringLiteral("SetEnableColoring"));
    FEnableColoring = Enable;
    emit ColorChanged();
}

void TFileList::SetCalcSubFolderSize(bool Calc)
{
    Trace(QStringLiteral("SetCalcSubFolderSize"));
    // During a load the call below starts nothing; the stored flag makes FinishLoad start the
    // count instead.
    FCalcSubFolderSize = Calc;
    if (Calc)
        CreateCalcSubFolderSizeThread();
    else
        CancelCalcSubFolderSizeThread();
    emit CalcSubFolderSizeChanged();
}

void TFileList::SetWatchFolder(bool Watch)
{
    Trace(QStringLiteral("SetWatchFolder"));
    // The exchange stores the new value even when there is no folder yet; FinishLoad reads it
    // after the next load.
    if (std::exchange(FWatchFolder, Watch) == Watch || FCurrentFolder.isEmpty())
        return;
    if (Watch)
        CreateWatchFolderThread();
    else
        CancelWatchFolderThread();
}

// The fill thread's end is not the end of the load: batches may still wait in FPendingEntries. The
// active step timer covers that time, which is why LoadStep restarts it before it takes anything
// in.
bool TFileList::Loading() const
{
    return FFillThread != nullptr || FLoadStepTimer->isActive();
}

// Starts the current folder's listing from nothing. All workers are cancelled before the shared
// state is reset, so none of their handlers can put entries, icons or sizes of the old listing
// into the emptied model.
void TFileList::LoadCurrentFolder()
{
    if (FCurrentFolder.isEmpty())
        return;
    Trace(QStringLiteral("LoadCurrentFolder ") + FCurrentFolder, lkSystem, 20);
    if (BusyRefusal(GetFolderType(FCurrentFolder)))
        return;
    emit InformationMessage(QString());
    emit InformationChanged(0, -2, 0, -1);
    CancelSortThread();
    CancelWatchFolderThread();
    CancelFillIconThread();
    CancelFillListThread();
    CancelCalcSubFolderSizeThread();
    CancelRefreshFolderThread();
    FLoadDonePending = false;
    FPendingEntries.clear();
    FLoadIconRequests.clear();
    FLoadEnding = false;
    FLoadStepTimer->stop();
    FShowLoadedTimer->stop();
    FSelectKey.reset();
    ClearView();
    FCurrentFolderSize = 0;
    FSelectedSize = 0;
    // Handlers and delayed calls made before this point hold the old number, compare it with this
    // one and drop out. Cancelling alone would not stop the calls planned with InNextPass.
    ++FGeneration;
    // Taken before the folder is read, so that the time given to the watch thread is not later
    // than the listing it belongs to.
    FListedAt = QDateTime::currentDateTimeUtc();
    CreateFillListThread(FCurrentFolder);
}

void TFileList::ClearView()
{
    Trace(QStringLiteral("ClearView"));
    FModel->Clear();
    FFolderNames.clear();
}

void TFileList::SortList()
{
    SortList(true);
}

// A sort after a refresh keeps the view where the user left it.
void TFileList::SortList(bool ScrollToCurrent)
{
    Trace(QStringLiteral("SortList"));
    // Nothing is sorted during a load; FinishLoad sorts once, by whatever FSortType is then.
    if (Loading())
        return;
    // A new sort replaces one still being gathered or sorted. FLoadDonePending is left alone, so
    // if the replaced sort was the one that ends a load, the new one ends it in its place.
    CancelSortThread();
    // A small list sorts at once; a large one on a worker, so the window never stalls.
    if (FModel->NextKey() < SortOnWorkerFrom) {
        FModel->ApplyOrder(SortOrder(FModel->SortInput(FSortType)));
        SortDone(ScrollToCurrent);
        return;
    }
    FSortInput = TSortInput();
    FSortInput.SortType = FSortType;
    // Remembered so that SortStep and the sorted handler can tell whether items came or went after
    // the gathering began.
    FSortInputVersion = FModel->Version();
    FSortScrollToCurrent = ScrollToCurrent;
    FSortStepTimer->start();
}

// What a large list sorts by is gathered a part per pass of the event loop, for a few
// milliseconds at most, and sorted on a worker, which also works out the rows.
void TFileList::SortStep()
{
    if (FModel->Version() != FSortInputVersion) { // items came or went meanwhile
        FSortInput = TSortInput();
        FSortInput.SortType = FSortType;
        FSortInputVersion = FModel->Version();
    }
    QElapsedTimer Spent;
    Spent.start();
    bool Complete = false;
    // The time is checked only after a part has been added, so every pass makes progress even when
    // a single part takes longer than SortStepMs.
    while (!(Complete = FModel->AddSortInput(FSortInput, SortPartSize)) && !Spent.hasExpired(SortStepMs)) {
    }
    if (!Complete) {
        FSortStepTimer->start();
        return;
    }
    auto *Thread = new TSortThread(std::exchange(FSortInput, TSortInput()), this);
    Thread->OnSorted = [this, Version = FSortInputVersion,
                        ScrollToCurrent = FSortScrollToCurrent](TRowLayout &&Layout) {
        // A layout worked out for other items does not fit the model's rows, so it is applied only
        // while the version is unchanged. SortDone runs either way, because a pending load must
        // still be brought to its end.
        if (Version == FModel->Version())
            FModel->ApplyLayout(std::move(Layout));
        SortDone(ScrollToCurrent);
    };
    FSortThread = Thread;
    Thread->Start();
}

// The common end of both ways to sort. Only the first sort after a load finds FLoadDonePending set
// and goes on to FolderLoadDone and the icons; a sort by the user or after a refresh stops before
// that.
void TFileList::SortDone(bool ScrollToCurrent)
{
    FSortThread = nullptr;
    if (ScrollToCurrent && FSelection->currentIndex().isValid())
        emit ScrollToRow(FSelection->currentIndex().row());
    if (!std::exchange(FLoadDonePending, false))
        return;
    emit FolderLoadDone();
    // In a pass of its own, once the view has laid out the sorted rows: the icons of the rows
    // shown first.
    InNextPass([this, Generation = FGeneration] {
        // The folder may have changed, or been loaded again, before this pass came; that load
        // plans its own icon pass.
        if (Generation == FGeneration && !Loading())
            CreateFillIconThread();
    });
}

// A large sort has two phases, gathering on the timer and sorting on the thread, and either may be
// the one under way. The gathered input is dropped as well, to free its memory.
void TFileList::CancelSortThread()
{
    FSortStepTimer->stop();
    FSortInput = TSortInput();
    Cancel(FSortThread, "CancelSortThread");
}

void TFileList::ReadTotalFolderSize()
{
    Trace(QStringLiteral("ReadTotalFolderSize"));
    FCurrentFolderSize = FModel->TotalSize();
}

// Splits the path at its last slash and has the folder just left selected in its parent.
// "/home/user/docs/" loses its closing slash, the last slash left is at 10, so the list goes to
// "/home/user/" and selects "docs". Leaving an archive's top folder selects the archive file in
// the same way.
void TFileList::ChangeToParentFolder()
{
    Trace(QStringLiteral("ChangeToParentFolder"));
    if (FCurrentFolder == QLatin1String("/") || IsNetworkRoot(FCurrentFolder) || FCurrentFolder.isEmpty())
        return;
    const QString Here = ExcludeBackslash(FCurrentFolder);
    const qsizetype Slash = Here.lastIndexOf(QLatin1Char('/'));
    ChangeFolder(Here.left(Slash + 1), Here.mid(Slash + 1));
}

void TFileList::CreateFillListThread(const QString &Path)
{
    Trace(QStringLiteral("CreateFillListThread"), lkInformation, 10);
    // A listener may change the folder again from within this signal. That nested load has then
    // started its own fill thread, and the check below keeps this outer call from starting a
    // second one for the old path.
    emit FolderChanged();
    if (FFillThread)
        return;
    auto *Thread = new TFillListViewThread(Path, FSelectName, FDisplayMask, FShowHiddenFiles, this);
    const quint64 Generation = FGeneration;
    Thread->OnAddEntries = [this, Generation](std::vector<TFillEntry> &&Batch) {
        if (Generation != FGeneration)
            return;
        // The handler only queues the batch. The worker waits for nothing more than that, and the
        // model is filled later, in LoadStep.
        FPendingEntries.push_back(std::move(Batch));
        FLoadStepTimer->start();
    };
    Thread->OnProgress = [this, Generation](qint64 Count) {
        if (Generation == FGeneration)
            emit InformationChanged(Count, -2, 0, -1);
    };
    Thread->OnMessage = [this, Generation](const QString &Text, int) {
        if (Generation == FGeneration)
            emit InformationMessage(Text);
    };
    // Needs no generation check: a cancelled thread is detached, so this runs only for the fill
    // that FFillThread still points to.
    Thread->OnTerminate = [this](TWorkerThread *Ended) { FillListThreadTerminated(static_cast<TFillListViewThread *>(Ended)); };
    FFillThread = Thread;
    Thread->Start();
}

void TFileList::AddEntries(std::vector<TFillEntry> &&Batch)
{
    if (!FSelectName.isEmpty() && !FSelectKey)
        for (size_t I = 0; I < Batch.size(); ++I)
            if (Batch[I].Name == FSelectName) {
                // Relies on TakeEntries numbering its entries in order from NextKey: with NextKey
                // at 500, a match at index 3 gets key 503. It must be worked out before the batch
                // is moved away below. A key is kept, not a row, because the entry has no row
                // until it is shown.
                FSelectKey = FModel->NextKey() + I;
                break;
            }
    FModel->TakeEntries(std::move(Batch));
}

void TFileList::ShowLoaded()
{
    FModel->ShowTaken();
    if (!FSelectKey)
        return;
    // The row can be looked up only after ShowTaken. The exchange clears the key, so the entry is
    // selected once and later showings of the same load leave the user's selection alone.
    const QModelIndex Index = FModel->index(FModel->RowOfKey(*std::exchange(FSelectKey, std::nullopt)), 0);
    FSelection->setCurrentIndex(Index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit ScrollToRow(Index.row());
}

// Takes over what the fill thread found out while the thread object is still at hand. The load
// goes on: FLoadEnding and the started timer keep Loading() true until LoadStep has emptied the
// queue and calls FinishLoad.
void TFileList::FillListThreadTerminated(TFillListViewThread *Thread)
{
    Trace(QStringLiteral("FillListThreadTerminated"), lkInformation, 10);
    FFolderNames = Thread->FolderNames();
    FFolderType = Thread->FolderType();
    FVirtualEntries = Thread->VirtualEntries();
    FLoadIconRequests = Thread->TakeIconRequests();
    FFillThread = nullptr;
    FLoadEnding = true;
    FLoadStepTimer->start();
}

// Batches queue up while the window paints; each pass of the event loop takes in those that
// waited, for a few milliseconds at most, so that a huge folder costs few paints and input never
// waits long. The load's end comes in a pass of its own, after the last batch.
void TFileList::LoadStep()
{
    // An empty queue means this pass has only the load's end to deal with. The exchange makes sure
    // that FinishLoad runs once for each load.
    if (FPendingEntries.empty()) {
        if (std::exchange(FLoadEnding, false))
            FinishLoad();
        return;
    }
    FLoadStepTimer->start(); // before the batches, so that the list counts as loading meanwhile
    QElapsedTimer Spent;
    Spent.start();
    do {
        // A part of a batch at a time, so that a pass never runs long past LoadStepMs.
        std::vector<TFillEntry> &Batch = FPendingEntries.front();
        std::vector<TFillEntry> Part;
        if (Batch.size() <= LoadPartSize) {
            // The whole batch is moved out before its place in the queue is removed; Batch refers
            // into the queue and must not be used after that.
            Part = std::move(Batch);
            FPendingEntries.pop_front();
        } else {
            const auto PartEnd = Batch.begin() + LoadPartSize;
            // Cuts a part off the front and leaves the rest as the queue's first batch, which
            // keeps the entries in order. If LoadPartSize were 1000, a batch of 2500 would go in
            // as 1000, 1000 and 500.
            Part.assign(std::make_move_iterator(Batch.begin()), std::make_move_iterator(PartEnd));
            Batch.erase(Batch.begin(), PartEnd);
        }
        AddEntries(std::move(Part));
    } while (!FPendingEntries.empty() && !Spent.hasExpired(LoadStepMs));
    // The first rows of a folder show at once, and so do the last, while the list still counts
    // as loading; those between wait for the next showing.
    if (FModel->rowCount() == 0 || (FPendingEntries.empty() && FLoadEnding))
        ShowLoaded();
    else if (!FShowLoadedTimer->isActive())
        FShowLoadedTimer->start();
    // Restarted, so that timers that came due during the pass run before the next one.
    if (FLoadStepTimer->isActive())
        FLoadStepTimer->start();
}

// Runs with the fill thread gone and the step timer at rest, so Loading() is false and the watch
// and size threads started here pass their own checks.
void TFileList::FinishLoad()
{
    FShowLoadedTimer->stop();
    ShowLoaded(); // what the last pass took in, when the fill ended only after that pass
    // The name was meant for this load alone; kept, it would select that entry again at the next
    // reload of the folder.
    FSelectName.clear();
    FSelectionTimer->start();
    if (FWatchFolder)
        CreateWatchFolderThread();
    // An empty folder has nothing to sort, sum or find icons for, so its load is done at once.
    if (FModel->rowCount() == 0) {
        emit FolderLoadDone();
        return;
    }
    ReadTotalFolderSize();
    if (FCalcSubFolderSize)
        CreateCalcSubFolderSizeThread();
    // Marks the items that FLoadIconRequests was made for. CreateFillIconThread uses those
    // requests only while the model still has this version, and otherwise gathers new ones.
    FLoadIconVersion = FModel->Version();
    FLoadDonePending = true; // the load is done once its items are in order; then icons follow
    // In a pass of its own: the end of a huge load is a pass's work already.
    InNextPass([this, Generation = FGeneration] {
        if (Generation == FGeneration)
            SortList();
    });
}

// Detaches before terminating, so that no handler of the old thread reaches the list any more. Its
// OnTerminate does not run either, which is why the pointer is cleared here; the Create methods
// refuse to start a thread while it is set.
void TFileList::Cancel(QPointer<TWorkerThread> &Thread, const char *Operation)
{
    if (!Thread)
        return;
    Trace(QString::fromLatin1(Operation), lkNotice, 10);
    Thread->Detach();
    Thread->Terminate();
    Thread = nullptr;
}

void TFileList::CancelFillListThread()
{
    Cancel(FFillThread, "CancelFillListThread");
}

void TFileList::CreateFillIconThread()
{
    Trace(QStringLiteral("CreateFillIconThread"), lkInformation, 10);
    if (FIconThread)
        return;
    // Cleared before the items are gathered: a row that asks for its content from now on sets it
    // again and gets a further pass.
    FContentWanted = false;
    // Visible rows first, so the icons the user sees arrive first; their files are looked at.
    // Other items follow in the order added, typed by name alone, and those whose name says
    // nothing wait until a view draws their row.
    const int Count = FModel->rowCount();
    auto [FirstVisible, LastVisible] = VisibleRows ? VisibleRows() : std::pair<int, int>(0, -1);
    // Keeps the view's rows within the model: with 10 items, 8 to 15 becomes 8 to 9. With no items
    // the range becomes 0 to -1, as it does without a VisibleRows handler in a filled list, and
    // the loop below does nothing.
    FirstVisible = qBound(0, FirstVisible, Count);
    LastVisible = qBound(FirstVisible - 1, LastVisible, Count - 1);
    std::vector<TIconRequest> Shown, Others;
    auto Add = [](std::vector<TIconRequest> &Requests, const TFileListModel::TItem &Item, bool IsShown) {
        // Skips items that have their icon already, and those whose name decides nothing until a
        // view has asked for their content or shows them now.
        if (Item.HasIcon || (Item.ContentDecides && !Item.ContentAsked && !IsShown))
            return;
        const bool LookAtFile = IsShown || Item.ContentDecides || (Item.Data.Attributes & faSysFile);
        Requests.push_back({Item.Key, Item.Data.Name, TFileListModel::IsFolderItem(Item), LookAtFile});
    };
    for (int Row = FirstVisible; Row <= LastVisible; ++Row)
        Add(Shown, FModel->Item(Row), true);
    if (!FLoadIconRequests.empty() && FModel->Version() == FLoadIconVersion) {
        // Right after a load no item has its type yet, and the fill made the requests already.
        Others = std::move(FLoadIconRequests);
    } else {
        // This gathers the visible rows a second time, which does no harm: the thread skips a key
        // it has already looked up as shown.
        Others.reserve(size_t(Count));
        FModel->ForEachItem([&](const TFileListModel::TItem &Item, int) { Add(Others, Item, false); });
    }
    // The load's requests serve one pass at most. They are freed even when they were not used, as
    // they can be large.
    FLoadIconRequests = {};
    if (Shown.empty() && Others.empty())
        return;
    auto *Thread = new TEntryIconIndexThread(FCurrentFolder, FVirtualEntries, std::move(Shown), std::move(Others), this);
    const quint64 Generation = FGeneration;
    Thread->OnIcons = [this, Generation](std::vector<TIconResult> &&Icons) {
        if (Generation == FGeneration)
            FModel->SetIcons(std::move(Icons));
    };
    Thread->OnTerminate = [this](TWorkerThread *) { FillIconThreadTerminated(); };
    FIconThread = Thread;
    Thread->Start();
}

void TFileList::FillIconThreadTerminated()
{
    Trace(QStringLiteral("FillIconThreadTerminated"), lkInformation, 10);
    FIconThread = nullptr;
    // Set while the thread ran, either by rows drawn meanwhile or by a refresh that added items.
    // The new pass clears it, so this does not repeat without a new request.
    if (FContentWanted)
        CreateFillIconThread();
}

void TFileList::CancelFillIconThread()
{
    Cancel(FIconThread, "CancelFillIconThread");
}

void TFileList::CreateWatchFolderThread()
{
    Trace(QStringLiteral("CreateWatchFolderThread"), lkInformation, 10);
    // Only a plain folder is watched. The load must be over, because FFolderType is known only
    // once the fill thread has ended.
    if (FWatchThread || Loading() || FFolderType != ftFolder)
        return;
    auto *Thread = new TFolderWatchThread(FCurrentFolder, FListedAt, this);
    Thread->OnFolderChanged = [this] { FolderWatchThreadFolderChanged(); };
    // CancelWatchFolderThread detaches the thread first, so this runs only when the watch ended by
    // itself; hence the error kind in the log.
    Thread->OnTerminate = [this](TWorkerThread *) {
        Trace(QStringLiteral("FolderWatchThreadTerminated"), lkError, 10);
        FWatchThread = nullptr;
    };
    FWatchThread = Thread;
    Thread->Start();
}

void TFileList::CancelWatchFolderThread()
{
    Cancel(FWatchThread, "CancelWatchFolderThread");
}

void TFileList::FolderWatchThreadFolderChanged()
{
    Trace(QStringLiteral("FolderWatchThreadFolderChanged"), lkSystem, 15);
    // What changes while a refresh reads the folder may be missed by it: one more follows.
    if (FRefreshThread)
        FRefreshAgain = true;
    else
        CreateRefreshFolderThread();
}

void TFileList::CreateRefreshFolderThread()
{
    Trace(QStringLiteral("CreateRefreshFolderThread"), lkInformation, 10);
    if (FRefreshThread || Loading() || FFolderType != ftFolder)
        return;
    // Cleared before the thread reads the folder, so that a change reported from here on sets it
    // again and leads to one more refresh.
    FRefreshAgain = false;
    auto *Thread = new TRefreshFileListViewThread(FCurrentFolder, FDisplayMask, FShowHiddenFiles, this);
    Thread->OnSnapshot = [this] { return RefreshSnapshot(*FModel); };
    Thread->OnChanges = [this](TFileListModel::TChanges &&Changes) {
        // The folder names come first: they are worked out from the changes together with the
        // items the model still holds, and the next line moves the changes away.
        UpdateFolderNames(FFolderNames, *FModel, Changes);
        FModel->ApplyChanges(std::move(Changes));
    };
    Thread->OnMessage = [this](const QString &Text) { emit InformationMessage(Text); };
    Thread->OnTerminate = [this](TWorkerThread *Ended) {
        RefreshFolderThreadTerminated(static_cast<TRefreshFileListViewThread *>(Ended)->ChangeFlags());
    };
    FRefreshThread = Thread;
    Thread->Start();
}

void TFileList::CancelRefreshFolderThread()
{
    FRefreshAgain = false;
    Cancel(FRefreshThread, "CancelRefreshFolderThread");
}

// Does only what the changes call for. Deleted items leave the others in order, so a deletion
// alone needs no sort but does need new totals. The icon pass and a repeated refresh come last,
// after the list is back in order.
void TFileList::RefreshFolderThreadTerminated(unsigned ChangeFlags)
{
    Trace(QStringLiteral("RefreshFolderThreadTerminated"), lkInformation, 10);
    FRefreshThread = nullptr;
    // The change that can move rows under the present order. Sorted by date, a new size alone
    // gives rcModified no match, so the rows stay and only the totals are read again. For the
    // remaining columns the value is 0, and only added items cause a sort.
    const unsigned SortKeyChange = FSortType == fsFileSize       ? rcSize
                                   : FSortType == fsFileDate     ? rcModified
                                   : FSortType == fsFileAttr     ? rcAttributes
                                   : FSortType == fsFileCreated  ? rcCreated
                                   : FSortType == fsFileAccessed ? rcAccessed
                                                                 : 0;
    if (ChangeFlags & (rcAdded | SortKeyChange))
        SortList(false);
    if (ChangeFlags & (rcAdded | rcDeleted | rcSize)) {
        ReadTotalFolderSize();
        FSelectionTimer->start(); // the information bar's counts
    }
    if (ChangeFlags & rcAdded) {
        if (FIconThread)
            FContentWanted = true; // the running one started before these items came
        else
            CreateFillIconThread();
    }
    if (FRefreshAgain)
        CreateRefreshFolderThread();
}

void TFileList::CreateCalcSubFolderSizeThread()
{
    Trace(QStringLiteral("CreateCalcSubFolderSizeThread"), lkInformation, 10);
    if (FSizeThread || Loading() || FFolderType != ftFolder)
        return;
    std::vector<TFolderSizeRecord> Records;
    // The records follow the rows from top to bottom, so the folders are counted in the order they
    // stood in when the count began. Results find their item by key and so survive a later sort.
    for (int Row = 0; Row < FModel->rowCount(); ++Row) {
        const TFileListModel::TItem &Item = FModel->Item(Row);
        if (TFileListModel::IsFolderItem(Item)) {
            Records.push_back({Item.Key, Item.Data.Name});
            FModel->SetFolderSize(Item.Key, 0, 0, 0, true);
        }
    }
    if (Records.empty())
        return;
    auto *Thread = new TCalcListViewFolderSize(FCurrentFolder, std::move(Records), this);
    Thread->OnShow = [this](const TFolderSizeRecord &Record) {
        // The worker shows a record only while counting it or when done, so the first showing
        // takes away the waiting mark set above.
        FModel->SetFolderSize(Record.Key, Record.Size, Record.Files, Record.Folders,
                              Record.State == TFolderSizeRecord::fsWaiting);
    };
    Thread->OnTerminate = [this](TWorkerThread *) { CalcSubFolderSizeThreadTerminated(); };
    FSizeThread = Thread;
    Thread->Start();
}

void TFileList::CancelCalcSubFolderSizeThread()
{
    Cancel(FSizeThread, "CancelCalcSubFolderSizeThread");
    // Folders the count had not reached would otherwise stay marked as waiting for a result that
    // no longer comes.
    FModel->ClearSizeWaiting();
}

void TFileList::CalcSubFolderSizeThreadTerminated()
{
    Trace(QStringLiteral("CalcSubFolderSizeThreadTerminated"), lkInformation, 10);
    FSizeThread = nullptr;
    ReadTotalFolderSize();
    FSelectionTimer->start();
    // These orders depend on what was just counted. The view is not scrolled, as the user did not
    // ask for this sort.
    if (FSortType == fsSubFolderCount || FSortType == fsSubFileCount || FSortType == fsFileSize)
        SortList(false);
}

void TFileList::EjectDrive(const QString &Path)
{
    const std::vector<TDrive> Drives = ReadDrives();
    // Path may lie anywhere on the drive, so its root is looked up first and compared with the
    // drives' ids.
    const QString Root = RootFolderOf(Path, Drives);
    for (const TDrive &Drive : Drives)
        if (Drive.Id == Root && CanEject(Drive)) {
            (new TDriveEjectThread(Drive))->Start();
            return;
        }
    // A fixed disk or the root has no medium to eject: said as a failed eject says it.
    Log(QStringLiteral("MainForm:FileListView:DiskEject:Could not eject drive ") + Root, lkError, 50);
}

void TFileList::SelectionChanged()
{
    // Each change restarts the 100 ms timer, so a run of quick changes ends in one update after
    // the last of them. During a load nothing is started here; FinishLoad does it once.
    if (!Loading())
        FSelectionTimer->start();
}

// Works out the information bar's numbers once the selection has come to rest. While a load runs,
// the two counts are sent as -2 since they are not final.
void TFileList::SelectionTimerTimer()
{
    emit SelectedFileChanged();
    // Summed from the selection itself, so a running total can never drift.
    const QList<int> Rows = SelectedRows();
    FSelectedSize = 0;
    for (int Row : Rows)
        FSelectedSize += FModel->Item(Row).Data.Size;
    // Keeps "nothing selected" apart from a selection of empty files, whose sum is 0.
    if (Rows.isEmpty())
        FSelectedSize = -1;
    if (Loading())
        emit InformationChanged(-2, -2, FCurrentFolderSize, FSelectedSize);
    else
        emit InformationChanged(FModel->rowCount(), Rows.size(), FCurrentFolderSize, FSelectedSize);
}

// Turns the selection's ranges into single rows. Ranges may come in any order and share rows when
// they cover different columns: 4 to 6 and 2 to 4 give 2, 3, 4, 5, 6. Callers rely on each row
// coming once, as sizes are summed over them.
QList<int> TFileList::SelectedRows() const
{
    QList<int> Rows;
    for (const QItemSelectionRange &Range : FSelection->selection())
        for (int Row = Range.top(); Row <= Range.bottom(); ++Row)
            Rows << Row;
    std::sort(Rows.begin(), Rows.end());
    Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
    return Rows;
}

// The current row counts only while it is selected, since the current index can stay on a row
// after it was deselected. Otherwise the topmost selected row is taken, and -1 stands for no
// selection.
int TFileList::FocusedRow() const
{
    const QModelIndex Current = FSelection->currentIndex();
    if (Current.isValid() && FSelection->isRowSelected(Current.row()))
        return Current.row();
    const QList<int> Rows = SelectedRows();
    return Rows.isEmpty() ? -1 : Rows.first();
}

// The focused item decides what happens: a folder, an archive or a link to a folder is entered,
// and anything else runs the selected files. With nothing selected, or during a load, the list
// goes up to the parent folder.
void TFileList::OpenSelected(bool ShiftHeld)
{
    const int Row = FocusedRow();
    if (Loading() || Row < 0) {
        ChangeToParentFolder();
        return;
    }
    const TFileListModel::TItem &Item = FModel->Item(Row);
    const QString Path = FCurrentFolder + Item.Data.Name;
    if (TFileListModel::IsFolderItem(Item)) {
        SetCurrentFolder(Path);
        return;
    }
    if (FFolderType != ftFolder)
        return; // stored files of archives open with their engines
    // An archive is entered like a folder; with Shift held it goes on to be run as an ordinary
    // file.
    if (ArchiveTypeOfName(Item.Data.Name) != ftFolder && !ShiftHeld) {
        SetCurrentFolder(Path);
        return;
    }
    // A link with a missing target is reported and goes no further. A link to a file falls
    // through, and the link's own path is run, not its target.
    const QString Target = ResolveShellLink(Path);
    if (!Target.isEmpty()) {
        if (!PathExists(Target)) {
            Log(ReplacePlaceholders(Tr(TStr::FileListView_LinkFile_FileDoesNotExist), {QStringLiteral("%FILENAME%")},
                                    {VisibleName(Target)}),
                lkError, 1000);
            return;
        }
        if (GetPathAttributes(Target) & faDirectory) {
            SetCurrentFolder(Target);
            return;
        }
    }
    // All selected files run, not just the focused one; folders among them are left out.
    QStringList Paths;
    for (int Selected : SelectedRows())
        if (!TFileListModel::IsFolderItem(FModel->Item(Selected)))
            Paths << FCurrentFolder + FModel->Item(Selected).Data.Name;
    RunFiles(Paths);
}

void TFileList::RunFiles(const QStringList &Paths)
{
    if (Paths.isEmpty())
        return;
    StartShellExecute(Paths.first(), QString(), FCurrentFolder, 1);
    // The rest start one second after the first, as one group.
    if (Paths.size() > 1)
        QTimer::singleShot(1000, this, [this, Rest = Paths.mid(1)] {
            for (const QString &Path : Rest)
                StartShellExecute(Path, QString(), FCurrentFolder, 1);
        });
}

// True means refused and already logged, so a caller has only to return.
bool TFileList::BusyRefusal(const TFolderLocation &Place) const
{
    const QString Busy = BusyText(Place);
    if (Busy.isEmpty())
        return false;
    Log(Busy, lkError, 1000);
    return true;
}

// Gives the selection as the lines that paste, move and drop take: full paths in a plain folder,
// and in an archive the lines ArchiveTransferList makes from the inner paths. An empty list means
// that nothing is selected, a load is running, or the reason was logged.
QStringList TFileList::CopyFileList(bool ExpandFolders)
{
    Trace(QStringLiteral("CopyFileList"), lkSystem, 20);
    if (Loading())
        return {};
    if (FFolderType == ftFolder) {
        QStringList Lines;
        for (int Row : SelectedRows())
            Lines << FCurrentFolder + FModel->Item(Row).Data.Name;
        return Lines;
    }
    if (FFolderType == ftNetwork) {
        Log(Tr(TStr::FileListView_CopyFileList_Error_Network), lkError, 1000);
        return {};
    }
    const TFolderLocation Place = GetFolderType(FCurrentFolder);
    // The path is examined anew and may give another type than the load did, for instance when the
    // archive was replaced since. The entries shown would then not belong to the file, so nothing
    // is copied.
    if (Place.FolderType != FFolderType) {
        Log(Tr(FFolderType == ftZIP   ? TStr::Trans_MainForm_Delete_ZIPInternalError
               : FFolderType == ftRAR ? TStr::Trans_MainForm_Delete_RARInternalError
                                      : TStr::Trans_MainForm_Delete_7zipInternalError),
            lkError, 1000);
        return {};
    }
    if (BusyRefusal(Place))
        return {};
    // A selected folder stands for every file below it, unless the folder itself is wanted.
    const auto Listing = KeptArchiveListing(Place.ArchiveFile, Place.FolderType);
    QStringList Entries;
    for (int Row : SelectedRows()) {
        const TFileListModel::TItem &Item = FModel->Item(Row);
        const QString Path = Place.InnerFolder + Item.Data.Name;
        if (ExpandFolders && TFileListModel::IsFolderItem(Item))
            Entries << ListFolderEntries(*Listing, Path, QString());
        else
            Entries << Path;
    }
    return ArchiveTransferList(Place.FolderType, FWindowNumber, Place.ArchiveFile, Place.InnerFolder, Entries);
}

// Returns the reason why the lines may not come here, or an empty text when they may. The first
// line alone tells whether they come from an archive, so a list must not mix sources.
QString TFileList::TransferRefusal(const QStringList &List, bool Move) const
{
    const TFolderType From = ArchiveLineType(List.value(0));
    const bool FromArchive = From != ftFolder;
    const TFolderLocation Place = GetFolderType(FCurrentFolder);
    const QString Busy = BusyText(Place);
    switch (FFolderType) {
    case ftFolder:
        if (!FromArchive)
            return {};
        if (Move)
            return Tr(From == ftZIP   ? TStr::FileListView_Zip_CanNotMoveFromZip
                      : From == ftRAR ? TStr::Trans_MainForm_Delete_RARIsReadOnly
                                      : TStr::FileListView_7zip_CanNotMoveFromZip);
        // Lines may come from several archives, and one of them being busy is enough to refuse the
        // whole list.
        for (const TArchiveSource &Source : ArchiveSources(List))
            if (ArchiveBusy(Source.Archive))
                return ArchiveBusyText(Source.Type);
        return {};
    case ftNetwork:
        return Tr(TStr::Trans_MainForm_Delete_NetworkReadOnly);
    case ftRAR:
        return Tr(TStr::Trans_MainForm_Delete_RARIsReadOnly);
    case ftZIP:
        if (FromArchive)
            return Tr(TStr::FileListView_Paste_Error_InternalArchiveMove);
        if (ArchiveReadOnly(Place.ArchiveFile))
            return Tr(TStr::FileListView_Paste_Error_ZipFileIsReadOnly);
        // Comes last, so that a lasting reason is told before a passing one; the text is empty
        // when the archive is not busy.
        return Busy;
    case ft7zip:
        if (!Move)
            return Tr(TStr::FileListView_Paste_Error_7zipReadOnly);
        if (FromArchive)
            return Tr(TStr::FileListView_Paste_Error_InternalArchiveMove);
        return Busy;
    }
    return {};
}

QString TFileList::BusyText(const TFolderLocation &Place)
{
    if (Place.FolderType == ftFolder || Place.ArchiveFile.isEmpty() || !ArchiveBusy(Place.ArchiveFile))
        return {};
    return ArchiveBusyText(Place.FolderType);
}

// A folder's row gives that folder, everything else the current one: on the row of "docs" in
// "/home/user/" the target is "/home/user/docs/", while a file's row or -1 gives "/home/user/".
QString TFileList::TargetFolderOf(int TargetRow) const
{
    // Inside an archive the target carries the archive's prefix.
    const QString Prefix = FFolderType == ftZIP || FFolderType == ft7zip ? ArchiveLinePrefix(FFolderType) : QString();
    if (TargetRow >= 0 && TargetRow < FModel->rowCount() && TFileListModel::IsFolderItem(FModel->Item(TargetRow)))
        return Prefix + FCurrentFolder + FModel->Item(TargetRow).Data.Name + QLatin1Char('/');
    return Prefix + FCurrentFolder;
}

void TFileList::PasteFileList(int TargetRow, const QStringList &List)
{
    Trace(QStringLiteral("PasteFileList"), lkSystem, 20);
    const QString Refusal = TransferRefusal(List, false);
    if (!Refusal.isEmpty())
        Log(Refusal, lkError, 1000);
    else if (!List.isEmpty() && StartCopyJob)
        StartCopyJob({ckCopy, List, TargetFolderOf(TargetRow), true, FFolderType != ftFolder});
}

void TFileList::MoveFileList(int TargetRow, const QStringList &List)
{
    Trace(QStringLiteral("MoveFileList"), lkSystem, 20);
    const QString Refusal = TransferRefusal(List, true);
    if (!Refusal.isEmpty())
        Log(Refusal, lkError, 1000);
    else if (!List.isEmpty() && StartCopyJob)
        StartCopyJob({ckMove, List, TargetFolderOf(TargetRow), true, FFolderType != ftFolder});
}

// Only plain folders and ZIP archives take deletions; in other places the call does nothing and
// logs nothing, unless the archive is busy.
void TFileList::DeleteFileList(const QStringList &List, bool Force)
{
    Trace(QStringLiteral("DeleteFileList"), lkSystem, 20);
    const QString Busy = BusyText(GetFolderType(FCurrentFolder));
    if (!Busy.isEmpty())
        Log(Busy, lkError, 1000);
    else if ((FFolderType == ftFolder || FFolderType == ftZIP) && !List.isEmpty() && StartCopyJob)
        StartCopyJob({ckDelete, List, QString(), !Force, FFolderType == ftZIP});
}

bool TFileList::AcceptsDrop(const QStringList &List, bool FromThisList, int TargetRow) const
{
    if (Loading() || List.isEmpty())
        return false;
    // Plain files from elsewhere into a ZIP archive that may be written; never from an archive.
    if (FFolderType == ftZIP)
        return !FromThisList && ArchiveLineType(List.front()) == ftFolder &&
               !ArchiveReadOnly(GetFolderType(FCurrentFolder).ArchiveFile);
    if (FFolderType != ftFolder)
        return false;
    if (!FromThisList)
        return true;
    // Within one list only a folder row can be the target, and it must not be dragged itself. When
    // all rows are dragged, say 5 of 5, no row is left to take them.
    if (List.size() >= FModel->rowCount() || TargetRow < 0 || TargetRow >= FModel->rowCount())
        return false;
    const TFileListModel::TItem &Item = FModel->Item(TargetRow);
    // The comparison works because CopyFileList builds its lines in just this way, without a
    // closing slash.
    return TFileListModel::IsFolderItem(Item) && !List.contains(FCurrentFolder + Item.Data.Name);
}

bool TFileList::CreateFile(const QString &Path)
{
    if (Path.isEmpty() || FFolderType != ftFolder)
        return false;
    if (PathExists(Path)) {
        const QString Question = ReplacePlaceholders(Tr(TStr::FileListView_CreateFile_AlreadyExist),
                                                     {QStringLiteral("%FILENAME%")}, {VisibleName(Path)});
        // Without a handler to ask, the answer counts as no and the existing file stays.
        if (!AskYesNo || !AskYesNo(Question))
            return false;
        // Fails on a folder of that name, which is therefore kept, and the call returns false.
        if (unlink(EncodeFileName(Path).constData()) != 0)
            return false;
    }
    bool Created = false;
    if (QFileInfo(Path).suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0) {
        Created = WriteEmptyZip(Path);
    } else {
        // O_EXCL makes the call fail when something of that name has appeared since the check
        // above, instead of opening it.
        const int Fd = open(EncodeFileName(Path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        Created = Fd >= 0;
        if (Created)
            close(Fd);
    }
    if (Created)
        Log(QStringLiteral("MainForm:FileListView:File created ") + VisibleName(Path.mid(Path.lastIndexOf(QLatin1Char('/')) + 1)), lkSystem,
            10);
    return Created;
}

bool TFileList::CreateFolder(const QString &Path)
{
    if (Path.isEmpty() || FFolderType != ftFolder || !CreateFolderPath(Path))
        return false;
    // Without its closing slash the path's last part is the name: "/home/user/new/" logs "new",
    // where the slash would leave an empty text.
    const QString Folder = ExcludeBackslash(Path);
    Log(QStringLiteral("MainForm:FileListView:Folder created: ") +
            VisibleName(Folder.mid(Folder.lastIndexOf(QLatin1Char('/')) + 1)),
        lkSystem, 10);
    return true;
}

// Replaces the selection by the rows the function accepts, joining neighbours into ranges: rows 0,
// 1, 2 and 5 become 0 to 2 and 5 to 5. The function is asked twice about the row that ends a run,
// so it must give the same answer each time.
void TFileList::SelectRows(const std::function<bool(int Row)> &Selected)
{
    QItemSelection Selection;
    const int Count = FModel->rowCount();
    for (int Row = 0; Row < Count; ++Row) {
        if (!Selected(Row))
            continue;
        int Last = Row;
        while (Last + 1 < Count && Selected(Last + 1))
            ++Last;
        Selection.select(FModel->index(Row, 0), FModel->index(Last, TFileListModel::ColumnCount - 1));
        Row = Last;
    }
    // Set in one go at the end, so the view hears of one change, and a function that throws leaves
    // the old selection as it was.
    FSelection->select(Selection, QItemSelectionModel::ClearAndSelect);
}

// Selects in each list the names the other lacks: with a and b here and b and c there, a is
// selected here and c there. Only names count, not sizes or dates.
void TFileList::CompareWith(TFileList &Other)
{
    if (&Other == this) {
        SelectNone();
        return;
    }
    auto Names = [](const TFileList &List) {
        QSet<QString> Set;
        for (int Row = 0; Row < List.FModel->rowCount(); ++Row)
            Set.insert(List.FModel->Item(Row).Data.Name);
        return Set;
    };
    // Names from disk compare exactly: "Docs" and "docs" are two different entries here.
    const QSet<QString> Mine = Names(*this), Theirs = Names(Other);
    SelectRows([&](int Row) { return !Theirs.contains(FModel->Item(Row).Data.Name); });
    Other.SelectRows([&](int Row) { return !Mine.contains(Other.FModel->Item(Row).Data.Name); });
}

void TFileList::SwapFolderWith(TFileList &Other)
{
    if (&Other == this)
        return;
    // Copied first, because the next line replaces FCurrentFolder.
    const QString Mine = FCurrentFolder;
    SetCurrentFolder(Other.FCurrentFolder);
    Other.SetCurrentFolder(Mine);
}

void TFileList::SelectAll()
{
    SelectRows([](int) { return true; });
}

void TFileList::SelectNone()
{
    FSelection->clearSelection();
}

void TFileList::InvertSelection()
{
    const QList<int> Rows = SelectedRows();
    // A copy of the old selection, which the function can ask while the new one is being built.
    const QSet<int> Was(Rows.begin(), Rows.end());
    SelectRows([&](int Row) { return !Was.contains(Row); });
}

void TFileList::SelectWithMask(const QString &MaskList)
{
    const TMaskList Masks(MaskList);
    try {
        // If Matches throws for the mask, SelectRows has not touched the selection yet, so it
        // stays and only the message is logged.
        SelectRows([&](int Row) { return Masks.Matches(FModel->Item(Row).Data.Name); });
    } catch (const EMaskException &) {
        Log(Tr(TStr::Trans_Search_Error_EmptyFileMask) + QStringLiteral(": ") + MaskList, lkError, 1000);
    }
}

QString TFileList::SelectWithMaskProposal() const
{
    const int Row = FocusedRow();
    if (Row < 0 || TFileListModel::IsFolderItem(FModel->Item(Row)))
        return QStringLiteral("*"); // programs have no extension of their own here
    // "*." would match nothing: a name without an extension proposes every file.
    const QString Extension = QFileInfo(FModel->Item(Row).Data.Name).suffix();
    // Only the part after the last dot counts: "notes.tar.gz" proposes "*.gz".
    return Extension.isEmpty() ? QStringLiteral("*") : QStringLiteral("*.") + Extension;
}

void TFileList::ApplyTranslation()
{
    Trace(QStringLiteral("ApplyTranslation"));
    FModel->Retranslate();
}
