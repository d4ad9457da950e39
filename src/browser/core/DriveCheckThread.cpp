/*
 * Two workers that make one possibly slow drive query each and pass the result to a callback
 * through Synchronize, which is skipped when termination was asked for while the query ran.
 */
#include "DriveCheckThread.h"

TDriveCheckThread::TDriveCheckThread(QObject *Owner)
    : TWorkerThread(Owner)
{
    SetThreadPriority(tpLowest);
}

void TDriveCheckThread::Execute()
{
    std::vector<TDrive> Drives = ReadDrives();
    if (!Terminated())
        Synchronize([&] {
            if (OnChecked)
                OnChecked(std::move(Drives));
        });
}

TDriveSizeThread::TDriveSizeThread(const QString &Id, QObject *Owner)
    : TWorkerThread(Owner)
    , FId(Id)
{
}

void TDriveSizeThread::Execute()
{
    const TDriveSize Size = ReadDriveSize(FId);
    if (!Terminated())
        Synchronize([&] {
            if (OnSize)
                OnSize(Size);
        });
}
