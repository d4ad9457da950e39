#pragma once

#include "platform/DriveList.h"

#include <QIcon>

// The theme's icon of a drive type (a RAM disk looks like a fixed disk), with Qt's own drive
// pictures where the theme has none. User-interface thread only.
QIcon DriveIcon(TDriveType Type);
// The icon of the network ("smb://").
QIcon NetworkIcon();
