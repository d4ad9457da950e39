#pragma once

#include "core/WorkerThread.h"
#include "platform/DriveList.h"

#include <functional>
#include <vector>

// Reads the drive list (ReadDrives) off the user-interface thread, at "lowest" priority.
// OnChecked, set before Start(), runs on the user-interface thread with the complete list unless
// the thread was terminated or detached first; OnTerminate follows it.
class TDriveCheckThread : public TWorkerThread
{
    Q_OBJECT
public:
    explicit TDriveCheckThread(QObject *Owner = nullptr);

    std::function<void(std::vector<TDrive> &&Drives)> OnChecked;

protected:
    void Execute() override;
};

// Reads the sizes of one drive (ReadDriveSize), which blocks as long as its file system does.
// OnSize, set before Start(), runs on the user-interface thread unless terminated or detached.
class TDriveSizeThread : public TWorkerThread
{
    Q_OBJECT
public:
    TDriveSizeThread(const QString &Id, QObject *Owner = nullptr);

    std::function<void(const TDriveSize &Size)> OnSize;

protected:
    void Execute() override;

private:
    const QString FId; // set at construction, read by the worker
};
