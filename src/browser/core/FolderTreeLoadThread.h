#pragma once

#include "core/WorkerThread.h"

#include <QString>

#include <functional>
#include <vector>

// One sub-folder as the folder tree shows it.
struct TTreeFolder {
    QString Name;
    int Attributes = 0;         // fa* bits of the folder (a link's are its target's)
    bool HasSubFolders = false; // it holds at least one folder: the node gets an expand button
    bool IsLink = false;        // a symbolic link to a folder
};

// The sub-folders of Folder (ending in "/"), hidden ones included, in the order read. Each is
// probed only for the presence of one sub-folder of its own. A link that leads back to the folder
// itself or one above it is listed without sub-folders, so the tree never opens a cycle. Any
// thread; Stop (when given) is asked between entries. Error (when given) gets the errno of
// opening Folder (ENOENT: it is gone), 0 when it was read.
std::vector<TTreeFolder> ReadSubFolders(const QString &Folder, const std::function<bool()> &Stop = {},
                                        int *Error = nullptr);

// Reads the sub-folders of one folder for the tree at "lower" priority. OnLoaded, set before
// Start(), runs on the user-interface thread with the complete list unless the thread was
// terminated or detached first (a load that took too long); OnTerminate follows it.
class TFolderTreeLoadThread : public TWorkerThread
{
    Q_OBJECT
public:
    TFolderTreeLoadThread(const QString &Folder, QObject *Owner = nullptr);

    // Error as ReadSubFolders gives it.
    std::function<void(std::vector<TTreeFolder> &&Folders, int Error)> OnLoaded;

  protected:
    void Execute() override;

private:
    const QString FFolder; // set at construction, read by the worker
};
