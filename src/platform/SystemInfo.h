#pragma once

#include <QString>

// "%d.%d.%d.%d": major, minor, release, build of the program.
QString VersionText();

// The kernel's name, release and build, e.g. "Linux 6.1.0-18-amd64 (Build #1 SMP ...)".
QString OperatingSystemVersionText();
// PRETTY_NAME of /etc/os-release, else NAME, else the kernel name.
QString OperatingSystemName();
// Reads os-release text; exposed for tests.
QString OperatingSystemNameFrom(const QString &OsReleaseText, const QString &Fallback);

struct TMemoryStatus {
    qint64 Total = 0;     // bytes, 0 when unknown
    qint64 Available = 0; // bytes
};
TMemoryStatus PhysicalMemory();
TMemoryStatus PhysicalMemoryFrom(const QString &MemInfoText);
