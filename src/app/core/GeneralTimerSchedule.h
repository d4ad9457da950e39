#pragma once

// The counters of the main window's one-second timer and what each tick has to do.
class TGeneralTimerSchedule
{
public:
    struct TActions {
        bool CleanPreviews = false;  // about every 30 minutes
        bool StartChecks = false;    // once, at the 21st tick: update check, then weather
        bool CheckVolumes = false;   // about every 31 s while not minimized
        bool CheckDrives = false;    // about every 5 s while not minimized
        bool SampleMonitor = false;  // every tick while not minimized
    };

    TActions Tick(bool Minimized);

private:
    int FTempCounter = 0;
    int FStartCounter = 0;
    int FVolumeCounter = 0;
    int FDriveCounter = 0;
};
