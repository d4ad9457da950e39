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
