#pragma once

#include <QString>

// Desktop services that stand in for the system shell's. Each returns its failure value when
// the service is missing or fails.

// The user's folder for a name of the system's special-folder list (without regard to case):
// "Desktop", "Personal", "My Pictures", "Fonts", "Templates", "Cache", "AppData",
// "Local AppData", "Local Settings", "Programs", "Start Menu", "Startup", and the desktop's own
// "Downloads", "Music", "Videos", "Public" and "Trash" (the files in the home's trash). Names with no
// equivalent here ("Cookies", "Favorites", "History", "NetHood", "PrintHood", "Recent",
// "SendTo") and unknown names give "". The path has no trailing "/".
QString GetShellFolder(const QString &Name);

// Shares a folder through Samba user shares ("net usershare add"): read-only or full access for
// everyone, guests admitted only when no password is given (user shares know no share
// password, so with one only the server's own accounts get in). False when the share was not
// made; Error (when given) then says why.
struct TShareError {
    bool NotSetUp = false; // Samba user shares are not set up (or switched off) on this computer
    QString Message;       // what "net" said, or why it could not be run
};
bool ShareFolder(const QString &Path, const QString &ShareName, const QString &Password, bool ReadOnly,
                 TShareError *Error = nullptr);
// Whether folders can be shared at all: the "net" program is installed.
bool CanShareFolders();

// No drive formatting is offered: logs the "An OS error has occurred" text (kind 1, importance
// 1000) and returns false.
bool FormatDrive(const QString &DriveId);

// The folder entry of the desktop's "Open with" list: Enabled writes
// <data home>/applications/orvanel-folder.desktop (MimeType=inode/directory) to start this
// program with the folder; AsDefault makes it the first default for inode/directory in
// <config home>/mimeapps.list. Disabling, or enabling without AsDefault, takes only our entry
// out of that default; another program's entry is never removed, and a mimeapps.list that
// cannot be read is never rewritten. Returns false when a file could not be written.
bool SetFolderContextMenu(bool Enabled, bool AsDefault);
