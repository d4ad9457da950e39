#pragma once

#include <QString>
#include <QStringList>

// The program's private temporary folder: QDir::tempPath() + "/OV_5_Temp-<uid>/" (mode 0700,
// owned by the user), with one sub-folder per running instance so that two instances never
// delete each other's files. All functions act on this instance's folder only.

// The instance folder, ending in "/", created on first use; empty when it cannot be made safe
// (the shared folder belongs to someone else or is not a real folder).
QString GetTempFolder();
// The instance folders whose process is gone; the start-up removes them (silent delete).
QStringList StaleTempFolders();

// The kernel's start time of a process (field 22 of /proc/<pid>/stat), empty when it does not
// run: with the pid it names one process for good, so a reused pid is not taken for a live one.
QString ProcessStartTime(const QString &Pid);
