/*
 * Sums up folder sizes on a worker and reports them as it goes. Execute takes the records one
 * after the other; Count walks a folder's tree and adds to its record, and Show passes the record
 * to OnShow through Synchronize. FSinceShown, shared by all three, spaces out the interim reports.
 */
#include "CalcListViewFolderSize.h"

#include "core/FileNameCodec.h"
#include "platform/FolderWalker.h"

TCalcListViewFolderSize::TCalcListViewFolderSize(const QString &Folder, std::vector<TFolderSizeRecord> Records,
                                                 QObject *Owner)
    : TWorkerThread(Owner)
    , FFolder(Folder)
    , FRecords(std::move(Records))
{
    SetThreadPriority(tpLower);
}

void TCalcListViewFolderSize::Execute()
{
    FSinceShown.start();
    for (TFolderSizeRecord &Record : FRecords) {
        if (Terminated())
            return;
        Record.State = TFolderSizeRecord::fsCounting;
        Count(Record);
        if (Terminated())
            return;
        Record.State = TFolderSizeRecord::fsDone;
        Show(Record);
    }
}

void TCalcListViewFolderSize::Show(const TFolderSizeRecord &Record)
{
    // Restarted on every showing, so the next interim report comes ShowEveryMs after the last one
    // of either kind.
    FSinceShown.start();
    if (!Terminated())
        Synchronize([&] {
            if (OnShow)
                OnShow(Record);
        });
}

void TCalcListViewFolderSize::Count(TFolderSizeRecord &Record)
{
    TFolderWalker Walker;
    std::vector<TWalkFolder> Path(1); // the open folders from the record's folder down to the current one
    // When the top folder cannot be entered the record keeps its zeros, and Execute still marks it
    // done.
    if (Walker.OpenTop(EncodeFileName(FFolder + Record.Name), Path.back(), 0) != TFolderWalker::weEntered)
        return;
    TWalkEntry Entry;
    while (!Path.empty() && !Terminated()) {
        if (!Path.back().Next(Entry)) {
            // This folder is read to its end; the walk goes on in its parent where it left off.
            Path.pop_back();
            continue;
        }
        if (Entry.Kind == wkFolder) {
            ++Record.Folders;
            TWalkFolder Child;
            if (Walker.Enter(Path.back(), Entry, Child) == TFolderWalker::weEntered)
                Path.push_back(std::move(Child));
        } else {
            ++Record.Files;
            Record.Size += Entry.Size;
        }
        if (FSinceShown.hasExpired(ShowEveryMs))
            Show(Record);
    }
}
