#pragma once

#include "core/WorkerThread.h"
#include "platform/DriveList.h"

#include <QString>

// Ejects the medium of one drive at "lower" priority and logs the outcome: UDisks2 on the system
// bus (unmount, then eject), else the CD-ROM eject request on the device. Runs on its own, with no
// owner, and frees itself.
class TDriveEjectThread : public TWorkerThread
{
    Q_OBJECT
  public:
    explicit TDriveEjectThread(const TDrive &Drive);

    // The system service that ejects Device ("/dev/sr0"); true on success. Replaced only by tests,
    // which have no drive to eject.
    using TEjectService = bool (*)(const QString &Device);
    static void SetEjectService(TEjectService Service);

  protected:
    void Execute() override;

  private:
    const TDrive FDrive; // set at construction, read by the worker
};
