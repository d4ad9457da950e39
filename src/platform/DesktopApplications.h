#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The desktop's applications for kinds of files (its .desktop entries, through GIO), and
// starting one with files. Any thread.

struct TDesktopApplication {
    QString Id;       // the desktop entry's id, e.g. "org.gnome.TextEditor.desktop"
    QString Name;     // its name in the user's language
    QString IconName; // a theme icon name; empty when it has none
};

// The MIME type the desktop gives Path from its name and content; a folder is
// "inode/directory", a FIFO, socket or device gets its kind without being opened. Empty when
// the path does not exist.
QString ContentTypeOfPath(const QString &Path);

// The applications that take files of every one of the MIME types, the default of the first
// type first; empty when Types is.
QList<TDesktopApplication> ApplicationsForTypes(const QStringList &Types);

// The id of the default application for MimeType; empty when there is none.
QString DefaultApplicationForType(const QString &MimeType);

// Starts the application Id with Paths, each handed over as a file of its own bytes, never as
// part of a command line that a shell or the entry's quoting could split. False, with the
// reason in Error, when there is no such application or it could not be started.
bool LaunchApplication(const QString &Id, const QStringList &Paths, QString &Error);
