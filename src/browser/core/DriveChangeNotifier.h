#pragma once

#include "platform/DriveList.h"

#include <QObject>

#include <chrono>
#include <vector>

class TDriveCheckThread;

// The program's one watcher of the drives the drive bars and trees offer (DesktopDrives), driven
// by the main window's timer (its drive and volume ticks): Check reads the drive list on a
// TDriveCheckThread and reports drives that came or went and changed volume names; while a check
// runs, a tick does nothing. Mounts a desktop does not show (another program's test mounts in
// /tmp) come and go unreported.
// The first list, read when the watcher is made, is the baseline and is announced through
// DrivesChanged as well, so that bars made before it arrives get their buttons.
// User-interface thread only.
class TDriveChangeNotifier : public QObject
{
    Q_OBJECT
public:
    // Made on first use, owned by the application object.
    static TDriveChangeNotifier *Instance();
    explicit TDriveChangeNotifier(QObject *Parent = nullptr, const TDesktopUser &User = CurrentDesktopUser());
    ~TDriveChangeNotifier() override;

    // The desktop's drives of the last check; empty until the first one has ended.
    const std::vector<TDrive> &Drives() const { return FDrives; }
    bool Ready() const { return FReady; }
    void Check();

    // A check that takes longer (a hung gvfs daemon) is logged once and left to end on its own.
    static constexpr std::chrono::milliseconds SlowCheck{10000};

signals:
    // Fired after a check that found drives added or removed (and after the first check).
    void DrivesChanged(const std::vector<TDrive> &Drives);
    // Fired with the drives whose volume name changed; never after the first volume check.
    void VolumesChanged(const std::vector<TDrive> &Changed);

private:
    void Checked(std::vector<TDrive> &&Drives);

    const TDesktopUser FUser;
    std::vector<TDrive> FDrives;
    TDriveChangeList FChanges;
    TDriveVolumeList FVolumes;
    TDriveCheckThread *FThread = nullptr; // the running check; cleared by its OnTerminate
    bool FReady = false;
};
