#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

struct statx;

// Attribute bits of a path or an archive entry. On disk: R = the owner may not write, H = the
// name starts with ".", S = a device, FIFO or socket, D = a directory (after following a link),
// C = the file system's compressed flag; V never, A never (A is kept for archive entries).
enum TFileAttribute : int {
    faReadOnly = 0x1,
    faHidden = 0x2,
    faSysFile = 0x4,
    faVolumeID = 0x8,
    faDirectory = 0x10,
    faArchive = 0x20,
    faCompressed = 0x800,
};

// Paths and files, reaching the file system with the paths' own bytes (EncodeFileName). Each
// follows a symbolic link; a dangling link is found as the link itself. All may be called from
// any thread.

// The size in bytes of a regular file; 0 for a folder or any other kind of entry; -1 when
// nothing is found.
qint64 GetFileSize64(const QString &Path);
// True when the path names an entry of any kind (file, folder, link, device).
bool PathExists(const QString &Path);
// The fa* bits of the path; -1 when nothing is found.
int GetPathAttributes(const QString &Path);
// Creates the absolute folder Path and every missing folder above it; true when it is a folder
// afterwards. A relative path is refused.
bool CreateFolderPath(const QString &Path);
// The fa* bits of an entry named Name (its last path component) whose status St holds
// STATX_MODE; the one mapping that every folder listing shares.
int AttributesOf(const struct statx &St, QStringView Name);
// 1-based position of Sub in Text without regard to case; 0 when absent or Sub is empty.
int PosNoCase(const QString &Sub, const QString &Text);
// The folder that stands in for the system folder: "/usr/".
QString GetWindowsFolder();

// Texts. Numbers and dates use the default QLocale's separators and formats.

// Size texts: AutoUnit false gives Size / 1024 with Decimals and " KB"; AutoUnit true picks TB,
// GB, MB or KB only when Size is strictly above 2^40, 2^30, 2^20 or 1024 bytes, else the byte
// count and " B". Units are language strings.
QString FormatSize(int Decimals, bool AutoUnit, qint64 Size);
// The letters of the set bits in the order R H S V D A, then C when WithCompressed; the letters
// are language strings. A negative value (an attribute query that found nothing) gives "".
QString AttributeLetters(int Attributes, bool WithCompressed);
// The locale's short date (with a four-digit year), a blank and its long time without the time
// zone; empty for an invalid value.
QString DateTimeText(const QDateTime &DateTime);

// The packed DOS date-time (2-second resolution) of a time in local time; 0 when the local year
// lies outside 1980-2107, the range the DOS form can hold, or the time is invalid.
std::uint32_t FileTimeToDosTime(const QDateTime &FileTime);
// The local time a packed DOS date-time stands for; invalid when the value is no real date.
QDateTime DosDateTimeToDateTime(std::uint32_t DosDateTime);
// DateTimeText of a packed DOS date-time; empty when it is no real date (0 included).
QString DosDateText(std::uint32_t DosDateTime);
// A file time as the file list shows it: the DOS form inside 1980-2107, the exact local time
// outside that range; empty for an invalid value.
QString FileDateTimeText(const QDateTime &FileTime);

// Reads a size text "n KB" back: drops the unit and the blank before it, removes the locale's
// group separators and reads the rest with its decimal separator; 0 when that fails.
double KBTextToNumber(const QString &Text);
