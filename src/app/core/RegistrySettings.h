#pragma once

#include <QString>

struct TConfiguration;

// The desktop entries that mirror three settings (the "registry step"), in the user's XDG folders:
// - start with the session: $XDG_CONFIG_HOME/autostart/orvanel.desktop, removed when off;
// - a folder entry: $XDG_DATA_HOME/applications/orvanel-folder.desktop for inode/directory
//   (offered under "Open with"), removed when off;
// - default action for folders: "inode/directory" in $XDG_CONFIG_HOME/mimeapps.list names that
//   entry while both options are on; otherwise our entry is taken out of it, and another
//   program's setting is never touched.
// Failures are logged and otherwise ignored. ProgramPath is the program file to start.
void ApplyRegistrySettings(const TConfiguration &Config, const QString &ProgramPath);
// Only the folder entry and the default action (the settings dialog's apply).
void ApplyFolderEntrySettings(const TConfiguration &Config, const QString &ProgramPath);

// File names, for the tests and the log.
QString AutostartEntryFile();
QString FolderEntryFile();
QString MimeAppsFile();
inline constexpr char FolderEntryName[] = "orvanel-folder.desktop";
