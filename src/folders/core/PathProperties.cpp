/*
 * Gathers what is shown of one path. ReadPathProperties takes the basic facts from a single statx
 * call, then adds the type, attributes, permission text and account names, and for a folder asks
 * ReadDrive whether it is a mount point. A path that statx cannot find gives a result still
 * holding its defaults, with Exists false.
 */
#include "PathProperties.h"

#include "ShellFileType.h"
#include "core/FileNameCodec.h"
#include "helper_functions.h"
#include "platform/DriveList.h"
#include "platform/ProgramFolders.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <vector>

namespace {

// The type inside S_IFMT is a number, not a set of flags: a socket's 0140000 contains a folder's
// 0040000. The masked value is therefore compared whole.
QChar TypeLetter(unsigned Mode)
{
    switch (Mode & S_IFMT) {
    case S_IFDIR:
        return QLatin1Char('d');
    case S_IFLNK:
        return QLatin1Char('l');
    case S_IFCHR:
        return QLatin1Char('c');
    case S_IFBLK:
        return QLatin1Char('b');
    case S_IFIFO:
        return QLatin1Char('p');
    case S_IFSOCK:
        return QLatin1Char('s');
    default:
        return QLatin1Char('-');
    }
}

QDateTime LocalTime(const struct statx_timestamp &Time)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(Time.tv_sec) * 1000 + Time.tv_nsec / 1000000).toLocalTime();
}

// The account's name, else its number.
template <typename TEntry, typename TLookUp> QString AccountName(unsigned Id, TLookUp LookUp, char *TEntry::*Name)
{
    TEntry Entry{};
    TEntry *Found = nullptr;
    std::vector<char> Buffer(16384);
    // The lookup returns 0 with Found null when no such account exists, so both are checked. The
    // name points into Buffer and has to be copied before the function returns.
    if (LookUp(Id, &Entry, Buffer.data(), Buffer.size(), &Found) == 0 && Found && Found->*Name)
        return QString::fromLocal8Bit(Found->*Name);
    return QString::number(Id);
}

void ReadDrive(const QByteArray &Path, TPathProperties &Properties)
{
    // Resolving links and ".." first lets a link to a mount point count as that drive.
    char Resolved[PATH_MAX];
    if (!realpath(Path.constData(), Resolved))
        return;
    const QString Id = IncludeBackslash(DecodeFileName(QByteArray(Resolved)));
    for (const TDrive &Drive : ReadDrives()) {
        if (Drive.Id != Id)
            continue;
        Properties.IsDrive = true;
        Properties.VolumeName = Drive.Caption;
        Properties.FileSystem = Drive.FileSystem;
        struct statvfs Fs {
        };
        if (statvfs(Resolved, &Fs) == 0) {
            // f_blocks and f_bavail count units of f_frsize: 1000 blocks of 4096 give 4096000
            // bytes. f_bavail leaves out the blocks reserved for root. When statvfs fails, both
            // sizes stay -1.
            Properties.DriveTotal = qint64(Fs.f_blocks) * qint64(Fs.f_frsize);
            Properties.DriveFree = qint64(Fs.f_bavail) * qint64(Fs.f_frsize);
        }
    }
}

} // namespace

QString PermissionText(unsigned Mode)
{
    static const char Letters[] = "rwxrwxrwx";
    QString Text(TypeLetter(Mode));
    // The mask runs from 0400 (owner read) down to 0001 (others execute), so 0640 gives
    // "rw-r-----".
    for (int Bit = 0; Bit < 9; ++Bit)
        Text += (Mode & (0400u >> Bit)) ? QLatin1Char(Letters[Bit]) : QLatin1Char('-');
    // Set-user-ID, set-group-ID and sticky bits show only in the octal part: a folder with 01777
    // gives "drwxrwxrwx (1777)".
    return Text + QStringLiteral(" (%1)").arg(Mode & 07777, 4, 8, QLatin1Char('0'));
}

TPathProperties ReadPathProperties(const QString &Path)
{
    TPathProperties Properties;
    const QString Trimmed = ExcludeBackslash(Path);
    const QByteArray Bytes = EncodeFileName(Trimmed);
    struct statx St {
    };
    // Links are followed, so a dangling link counts as not existing.
    if (statx(AT_FDCWD, Bytes.constData(), AT_NO_AUTOMOUNT, STATX_BASIC_STATS | STATX_BTIME, &St) != 0)
        return Properties;
    Properties.Exists = true;
    const qsizetype Slash = Trimmed.lastIndexOf(QLatin1Char('/'));
    // "/home/a.txt" splits into "a.txt" and "/home/", and "/etc" into "etc" and "/". The root is
    // handled apart because nothing follows its slash.
    Properties.Name = Trimmed == QLatin1String("/") ? Trimmed : Trimmed.mid(Slash + 1);
    Properties.Folder = IncludeBackslash(Slash > 0 ? Trimmed.left(Slash) : QStringLiteral("/"));
    Properties.IsFolder = S_ISDIR(St.stx_mode);
    Properties.TypeName = GetShellFileType(Trimmed, false, Properties.IsFolder).TypeName;
    Properties.Size = S_ISREG(St.stx_mode) ? qint64(St.stx_size) : -1;
    Properties.Modified = LocalTime(St.stx_mtime);
    // Not every file system records a creation time; stx_mask tells whether stx_btime was filled
    // in.
    Properties.Created = (St.stx_mask & STATX_BTIME) ? LocalTime(St.stx_btime) : Properties.Modified;
    Properties.Accessed = LocalTime(St.stx_atime);
    Properties.Attributes = GetPathAttributes(Trimmed);
    Properties.Permissions = PermissionText(St.stx_mode);
    Properties.Owner = AccountName<passwd>(St.stx_uid, getpwuid_r, &passwd::pw_name) + QLatin1Char(':') +
                       AccountName<group>(St.stx_gid, getgrgid_r, &group::gr_name);
    if (Properties.IsFolder)
        ReadDrive(Bytes, Properties);
    return Properties;
}
