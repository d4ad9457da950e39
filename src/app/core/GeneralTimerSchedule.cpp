/*
 * Spreads periodic work over the ticks with counters that fire and restart once past their limit;
 * FStartCounter instead fires at 21 and rests at 22.
 */
#include "GeneralTimerSchedule.h"

TGeneralTimerSchedule::TActions TGeneralTimerSchedule::Tick(bool Minimized)
{
    TActions Actions;
    if (++FTempCounter > 1800) {
        FTempCounter = 0;
        Actions.CleanPreviews = true;
    }
    if (FStartCounter < 22 && ++FStartCounter == 21)
        Actions.StartChecks = true;
    // The counter also grows while minimized, so an overdue check runs on the first tick after
    // restoring.
    if (++FVolumeCounter > 30 && !Minimized) {
        FVolumeCounter = 0;
        Actions.CheckVolumes = true;
    }
    if (++FDriveCounter > 4 && !Minimized) {
        FDriveCounter = 0;
        Actions.CheckDrives = true;
    }
    Actions.SampleMonitor = !Minimized;
    return Actions;
}
