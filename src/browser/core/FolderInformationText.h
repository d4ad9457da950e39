#pragma once

#include <QString>
#include <vector>

// What a browser window's information bar shows. DriveTotal is a size from 1 on, else a state:
// 0 and -1 the drive is being read, -2 no disc in the drive, -3 and below no information.
struct TFolderInformation {
    int SelectedCount = 0;    // negative while the folder loads
    int TotalCount = 0;       // while loading: the entries loaded so far
    qint64 SelectedSize = -1; // -1: no selection size
    qint64 TotalSize = 0;
    qint64 DriveTotal = 0;
    qint64 DriveFree = 0;
    QString DriveLetter;     // the drive's place in texts: its mount point, "smb://" on the network
    QString DriveName;       // the volume name; empty when it has none
    QString AlternativeText; // an error or status text shown instead of the counts
};

// One text of the bar, left to right. A separated item is followed by a dividing line.
struct TFolderInformationItem {
    QString Text;
    int Red = 0; // the text colour's red channel; green and blue are 0
    bool Bold = false;
    bool Separated = false;
};

// The items of the bar: the alternative text or the counts and sizes (left out while the drive
// has no disc or gives no information), then the drive text.
std::vector<TFolderInformationItem> FolderInformationItems(const TFolderInformation &Information);
