#pragma once

#include <QString>

// The target a link file points at: for a symbolic link its target as an absolute path (also
// when the target is gone, so the caller can name it); for a ".desktop" file of type Link its
// URL (a local path for "file://" URLs), of type Application the program of its Exec line,
// looked up on PATH when given without a folder. Empty for anything else.
QString ResolveShellLink(const QString &LinkFile);
