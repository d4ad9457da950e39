#pragma once

#include "core/WorkerThread.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// The counted content of one folder item of a list.
struct TFolderSizeRecord {
    enum TState : std::uint8_t { fsWaiting, fsCounting, fsDone };
    quint64 Key = 0; // the list item's key
    QString Name;
    qint64 Size = 0, Folders = 0, Files = 0;
    TState State = fsWaiting;
};

// Sums, at "lower" priority, the size and counts files and folders below each folder item of a
// list, in list order; hidden entries count too. Symbolic links are counted as files of their
// own size and never followed; a mount root below the folder (another file system, or a bind
// mount of this one) is counted as a folder but not entered, and no folder is entered twice
// (TFolderWalker); the walk holds one open folder per level and nothing per entry, so a huge tree
// costs no memory. A sub-folder that cannot be read counts as empty.
//
// OnShow (user-interface thread, never after a Detach) receives a record's current values about
// every ShowEveryMs while it is counted and once when it is done.
class TCalcListViewFolderSize : public TWorkerThread
{
    Q_OBJECT
  public:
    static constexpr qint64 ShowEveryMs = 500;

    // Folder ends in "/"; Records in list order, all waiting.
    TCalcListViewFolderSize(const QString &Folder, std::vector<TFolderSizeRecord> Records, QObject *Owner);

    std::function<void(const TFolderSizeRecord &Record)> OnShow;

  protected:
    void Execute() override;

  private:
    void Count(TFolderSizeRecord &Record);
    void Show(const TFolderSizeRecord &Record);

    const QString FFolder;                   // set at construction, read by the worker
    std::vector<TFolderSizeRecord> FRecords; // worker only; copies are handed over
    QElapsedTimer FSinceShown;               // worker only
};
