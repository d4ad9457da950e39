#pragma once

#include "platform/DriveList.h"

#include <QIcon>
#include <QString>

// The theme's icon of a drive type (a RAM disk looks like a fixed disk), with Qt's own drive
// pictures where the theme has none. User-interface thread only.
QIcon DriveIcon(TDriveType Type);
// The icon of the network ("smb://").
QIcon NetworkIcon();
// The icon of the user's home folder.
QIcon HomeIcon();
// What a drive button and a top-level tree node read: "Home" for the home folder, else the
// drive's caption (its volume label or the last part of its mount point), as displayed text.
QString DriveCaption(const TDrive &Drive);
