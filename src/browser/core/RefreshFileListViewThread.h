#pragma once

#include "FileListModel.h"
#include "core/WorkerThread.h"
#include "folders/core/FileListViewFill.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// One list item as a refresh compares it with the folder.
struct TRefreshFileListViewItem {
    quint64 Key = 0;
    QString Name;
    qint64 Size = 0;
    quint32 Attributes = 0;
    QDateTime Modified, Created, Accessed;
};

// What a refresh changed; the list re-sorts and re-sums by them.
enum TRefreshChange : std::uint8_t {
    rcSize = 1,
    rcModified = 2,
    rcAttributes = 4,
    rcCreated = 8,
    rcAccessed = 16,
    rcAdded = 32,
    rcDeleted = 64,
};

// The list's items now. User-interface thread.
std::vector<TRefreshFileListViewItem> RefreshSnapshot(const TFileListModel &Model);
// The differences between the list (Snapshot) and the folder (Scan), with the TRefreshChange bits
// they make in Flags. Names match exactly, as the file system tells them apart ("a.txt" and
// "A.txt" are two entries), and one entry never matches two items. A folder's size is never
// compared: the list shows its counted size.
TFileListModel::TChanges CompareRefresh(const std::vector<TRefreshFileListViewItem> &Snapshot,
                                        std::vector<TFillEntry> &&Scan, unsigned &Flags);
// Keeps the list's folder names in step with Changes; before the model applies them.
void UpdateFolderNames(QSet<QString> &FolderNames, const TFileListModel &Model,
                       const TFileListModel::TChanges &Changes);

// Re-reads a plain folder a list shows and hands over only what differs, at "lower" priority.
// Handlers, set by the owner before Start(), run on the user-interface thread while the worker
// waits, never after a Detach():
// - OnSnapshot first, returning RefreshSnapshot of the list;
// - then OnChanges once with all the differences (not called when there are none);
// - when the folder could not be read completely (it is gone, say), the differences remove every
//   item, and OnMessage follows with the error text: the list shows nothing that may be gone.
// The completion handler may read ChangeFlags().
class TRefreshFileListViewThread : public TWorkerThread
{
    Q_OBJECT
  public:
    TRefreshFileListViewThread(const QString &Folder, const QString &DisplayMask, bool ShowHidden, QObject *Owner);

    std::function<std::vector<TRefreshFileListViewItem>()> OnSnapshot;
    std::function<void(TFileListModel::TChanges &&Changes)> OnChanges;
    std::function<void(const QString &Text)> OnMessage;

    // Written by the worker, read by the completion handler.
    unsigned ChangeFlags() const { return FChangeFlags; }

  protected:
    void Execute() override;

  private:
    // Set at construction, read by the worker.
    const QString FFolder;
    const QString FDisplayMask;
    const bool FShowHidden;
    unsigned FChangeFlags = 0;
};
