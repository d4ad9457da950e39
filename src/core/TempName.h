#pragma once

#include <QByteArray>

// The one prefix of every temporary file the program creates in users' folders (copies under
// way, saves, archives being rewritten), so that a user who finds one left by a crash can tell
// what it is.
inline constexpr char TempNamePrefix[] = ".ovtmp-";

// TempNamePrefix and 10 random base-36 characters: short enough beside any 255-byte name.
QByteArray NewTempName();
// True when Name (a last path component) has the form NewTempName gives.
bool IsTempName(const QByteArray &Name);
