#pragma once

#include <QDateTime>
#include <QString>

// What the properties dialog shows of a path, read once (callable from any thread).
struct TPathProperties {
    bool Exists = false;
    QString Name; // last component; "/" for the root
    QString Folder; // the folder holding it, ending in "/"
    QString TypeName;
    bool IsFolder = false;
    qint64 Size = -1; // regular files only
    QDateTime Modified, Created, Accessed; // local times; Created falls back to Modified
    int Attributes = -1; // GetPathAttributes
    QString Permissions; // e.g. "-rw-r--r-- (0644)"
    QString Owner; // "user:group"
    // A drive (a mount point of the drive list) also shows its sizes and file system.
    bool IsDrive = false;
    QString VolumeName;
    QString FileSystem;
    qint64 DriveTotal = -1;
    qint64 DriveFree = -1;
};

TPathProperties ReadPathProperties(const QString &Path);

// "drwxr-x---" with the octal mode: "drwxr-x--- (0750)".
QString PermissionText(unsigned Mode);
