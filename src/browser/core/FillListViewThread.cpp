#include "FillListViewThread.h"

#include "FileListViewFill_DefaultFolder.h"
#include "archives/core/FileListViewFill_Archive.h"
#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "folders/core/helper_functions.h"

#include <exception>

TFillListViewThread::TFillListViewThread(const QString &Folder, const QString &SelectName,
    const QString &DisplayMask, bool ShowHidden, QObject *Owner)
    : TWorkerThread(Owner)
    , FFolder(Folder)
    , FSelectName(SelectName)
    , FDisplayMask(DisplayMask)
    , FShowHidden(ShowHidden)
{
    SetThreadPriority(tpLower);
}

void TFillListViewThread::Execute()
{
    HandOverProgress(0);
    Log(QStringLiteral("MainForm:FileListView:FillThread:Getting folder information"), lkInformation, 1);
    const TFolderLocation Location = GetFolderType(FFolder);
    FFolderType = Location.FolderType;
    FVirtualEntries = Location.FolderType != ftFolder;
    std::unique_ptr<TFileListViewFill> Engine;
    try {
        Engine = CreateEngine(Location);
        if (Engine)
            RunEngine(*Engine);
        else
            HandOverMessage(Tr(TStr::FolderInformationBar_Drive_NoInformationAvailable), 0);
    } catch (const std::exception &Error) {
        Log(QStringLiteral("MainForm:FileListView:FillThread:Error: ") + QString::fromLocal8Bit(Error.what()),
            lkError, 1000);
    } catch (...) {
        Log(QStringLiteral("MainForm:FileListView:FillThread:Error"), lkError, 1000);
    }
    // Also after an error: the names are those of the folders already handed over.
    if (Engine)
        FFolderNames = std::move(Engine->FolderNames);
    HandOverEntries();
}

// Network locations have no engine yet; they are reported, not listed.
std::unique_ptr<TFileListViewFill> TFillListViewThread::CreateEngine(const TFolderLocation &Location)
{
    if (Location.FolderType == ftZIP || Location.FolderType == ftRAR || Location.FolderType == ft7zip)
        return std::make_unique<TFileListViewFill_Archive>(
            Location.FolderType, Location.ArchiveFile, FSelectName, FDisplayMask, Location.InnerFolder);
    if (Location.FolderType != ftFolder)
        return nullptr;
    auto Engine = std::make_unique<TFileListViewFill_DefaultFolder>(FFolder, FShowHidden, FSelectName, FDisplayMask);
    Log(QStringLiteral("MainForm:FileListView:FillThread:Executing default folder engine"), lkSystem, 10);
    return Engine;
}

void TFillListViewThread::RunEngine(TFileListViewFill &Engine)
{
    Engine.OnAddEntry = [this](const TFillEntry &Entry, bool &Cancel) { AddEntry(Entry, Cancel); };
    Engine.OnProgress = [this](TFileListViewFill &Source) { HandOverProgress(Source.EntryCount); };
    Engine.OnMessage = [this](const QString &Text, int Code) { HandOverMessage(Text, Code); };
    Engine.Terminated = [this] { return Terminated(); };
    Engine.Fill();
}

void TFillListViewThread::AddEntry(const TFillEntry &Entry, bool &Cancel)
{
    Cancel = Terminated();
    if (Cancel)
        return;
    FEntries.Add(TFillEntry(Entry));
    // Its type is not known yet; a system file (a device, FIFO or socket) is looked at itself.
    FIconRequests.push_back({quint64(FIconRequests.size()), Entry.Name, bool(Entry.Attributes & faDirectory),
                             bool(Entry.Attributes & faSysFile)});
    if (FEntries.Due())
        HandOverEntries();
}

// Hand-overs are queued, not waited for: the worker reads on while the window takes in a batch,
// and batches that queue up while the window paints are taken in before its next paint.
void TFillListViewThread::HandOverEntries()
{
    if (FEntries.Empty() || Terminated())
        return;
    Queue([this, Batch = std::make_shared<std::vector<TFillEntry>>(FEntries.Take())] {
        if (OnAddEntries)
            OnAddEntries(std::move(*Batch));
    });
}

void TFillListViewThread::HandOverProgress(qint64 EntryCount)
{
    HandOverEntries();
    if (!Terminated())
        Queue([this, EntryCount] {
            if (OnProgress)
                OnProgress(EntryCount);
        });
}

void TFillListViewThread::HandOverMessage(const QString &Text, int Code)
{
    HandOverEntries();
    if (!Terminated())
        Queue([this, Text, Code] {
            if (OnMessage)
                OnMessage(Text, Code);
        });
}
