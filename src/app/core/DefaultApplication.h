#pragma once

#include <QString>

// Opens Path with the desktop's default application for MimeType (e.g. the text editor for
// "text/plain"), whatever the file's own type. The path reaches the program as one argument of
// its own bytes, never through a shell. False, with the reason in Error, when there is no such
// application or it could not be started.
bool OpenWithDefaultApplication(const QString &MimeType, const QString &Path, QString &Error);
