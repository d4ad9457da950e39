/*
 * Reads the drive list on a worker and turns the result into signals. Check starts one thread at a
 * time; OnChecked hands the list to Checked, which filters it, compares it with the previous one
 * and emits what changed. OnTerminate then clears FThread, without which no later Check would
 * start.
 */
#include "DriveChangeNotifier.h"

#include "DriveCheckThread.h"
#include "base/Log.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

TDriveChangeNotifier *TDriveChangeNotifier::Instance()
{
    // The application object owns the notifier, so the pointer turns null when that object deletes
    // it, rather than dangling.
    static QPointer<TDriveChangeNotifier> Notifier;
    if (!Notifier)
        Notifier = new TDriveChangeNotifier(QCoreApplication::instance());
    return Notifier;
}

TDriveChangeNotifier::TDriveChangeNotifier(QObject *Parent, const TDesktopUser &User)
    : QObject(Parent)
    , FUser(User)
{
    Check();
}

TDriveChangeNotifier::~TDriveChangeNotifier()
{
    if (FThread) {
        FThread->Detach();
        FThread->Terminate();
    }
}

void TDriveChangeNotifier::Check()
{
    if (FThread)
        return;
    FThread = new TDriveCheckThread(this);
    FThread->OnChecked = [this](std::vector<TDrive> &&List) { Checked(std::move(List)); };
    FThread->OnTerminate = [this](TWorkerThread *) { FThread = nullptr; };
    // Ties the timer to this one check: if it has ended, or a later one is running, nothing is
    // logged.
    const QPointer<TDriveCheckThread> Running(FThread);
    QTimer::singleShot(SlowCheck, this, [this, Running] {
        if (Running && Running == FThread)
            Log(QStringLiteral("DriveChangeNotifier:The drive list could not be read in time"), lkError, 1000);
    });
    FThread->Start();
}

void TDriveChangeNotifier::Checked(std::vector<TDrive> &&Drives)
{
    const bool First = !FReady;
    FReady = true;
    FDrives = DesktopDrives(Drives, FUser);
    const bool Changed = FChanges.Check(FDrives);
    const std::vector<TDrive> Renamed = FVolumes.Check(FDrives);
    if (First || Changed) {
        if (!First)
            Log(QStringLiteral("MainForm:DriveChangeNotifier:BroadcastDriveChanged"), lkNotice, 20);
        emit DrivesChanged(FDrives);
    }
    if (!Renamed.empty())
        emit VolumesChanged(Renamed);
}
