#pragma once

#include "platform/DriveList.h"

#include <QString>

#include <vector>

// One row of the drive list window.
struct TDriveInfoRecord {
    TDrive Drive;
    TDriveSize Size;      // -1 each when the drive cannot be read (no disc)
    bool Answered = true; // false: the drive did not answer in time (a stalled mount)

    bool NoDisc() const { return Size.Total < 0; }
};

// The order of the drive list window's columns (0 drive, 1 volume name, 2 total, 3 free, 4 used,
// 5 free share, 6 file system): texts ascending by the locale's comparison, sizes largest first;
// drives without disc (or not answering) last in every column but the first.
bool DriveInfoLess(const TDriveInfoRecord &A, const TDriveInfoRecord &B, int Column);

// What the drive column shows: a virtual drive's "X:", else its mount point.
QString DriveInfoName(const TDrive &Drive);
// "12.5%" of free / total (the locale's number with 1 decimal); empty when the total is not
// above 0, since a size of 0 has no share.
QString FreePercentText(const TDriveSize &Size);
// The red of the warning colour of a drive's row: (1 - 10 * free / total) * 255, rounded half to
// even and clamped to 0..255, so 0 while a tenth or more is free; 0 for a total that is not above 0.
int WarningRed(const TDriveSize &Size);
// "Total space: ... Free space: ... Used space: ..." summed over the rows (sizes that could be
// read), each as FormatSize with 2 decimals and an automatic unit. Always English.
QString DriveListStatus(const std::vector<const TDriveInfoRecord *> &Rows);
