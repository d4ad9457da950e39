#pragma once

#include "core/WorkerThread.h"
#include "platform/DriveList.h"

#include <QString>
#include <functional>
#include <vector>

// The drive part of an information bar. Total is a size from 1 on, -2 when a removable or
// optical drive gives no sizes (no disc), -3 when no information can be had (the network).
struct TDriveInformation {
    QString Letter; // the drive's mount point ("/" for the root), "smb://" for the network
    QString Name;   // the drive's caption where it says more than the mount point
    qint64 Total = -3;
    qint64 Free = -3;
};

// Reads the sizes of the drive that holds Location (the deepest of Drives). The network is never
// asked: it gives no information.
TDriveInformation ReadDriveInformation(const QString &Location, const std::vector<TDrive> &Drives);

// Reads the drive of one location at the lowest priority. OnReport runs on the user-interface
// thread twice: first with the drive's letter and the "being read" state (-1), then with the
// result; neither runs after a Detach, and nothing runs for an empty location.
class TDriveInformationThread : public TWorkerThread
{
    Q_OBJECT
  public:
    explicit TDriveInformationThread(const QString &Location, QObject *Owner = nullptr);

    std::function<void(const TDriveInformation &)> OnReport; // set before Start()

  protected:
    void Execute() override;

  private:
    const QString FLocation; // written before Start(), read by the worker
};
