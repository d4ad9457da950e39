#include "FileListViewFill_DefaultFolder.h"

#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "folders/core/Mask.h"
#include "folders/core/helper_functions.h"

#include <QElapsedTimer>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr qint64 ProgressIntervalMs = 300;

bool IsDotOrDotDot(const char *Name)
{
    return Name[0] == '.' && (Name[1] == '\0' || (Name[1] == '.' && Name[2] == '\0'));
}

// In UTC: a local time would be converted here, three times per entry, under the process-wide
// time-zone lock that every listing thread then waits for. Only the rows shown are converted.
QDateTime FileTime(const struct statx &St, unsigned Field, const struct statx_timestamp &Time)
{
    if (!(St.stx_mask & Field))
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(Time.tv_sec * 1000 + Time.tv_nsec / 1000000, Qt::UTC);
}

// Follows a link for the type, as the list shows where a link leads; a dangling (or looping)
// link is still a name in the folder, so it is reported as the link itself. Returns the errno of
// the failure, 0 on success.
int StatEntry(int DirFd, const char *Name, struct statx &St)
{
    const int Flags = AT_NO_AUTOMOUNT | AT_STATX_SYNC_AS_STAT;
    const unsigned Mask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_ATIME | STATX_BTIME;
    if (statx(DirFd, Name, Flags, Mask, &St) == 0)
        return 0;
    if (errno == ENOENT || errno == ELOOP)
        if (statx(DirFd, Name, Flags | AT_SYMLINK_NOFOLLOW, Mask, &St) == 0)
            return 0;
    return errno;
}

// A folder that may be read but not searched (r without x) names its entries yet refuses their
// status; they are still listed, with the type readdir gives and no size or times.
void StatusFromDirEntry(const dirent &Found, struct statx &St)
{
    St = {};
    St.stx_mask = STATX_TYPE | STATX_MODE;
    St.stx_mode = (Found.d_type == DT_DIR ? S_IFDIR : S_IFREG) | S_IWUSR;
}

void FillEntry(TFillEntry &Entry, const struct statx &St, int Attributes)
{
    Entry.Attributes = quint32(Attributes);
    Entry.Size = S_ISREG(St.stx_mode) ? qint64(St.stx_size) : 0;
    Entry.Modified = FileTime(St, STATX_MTIME, St.stx_mtime);
    Entry.Created = (St.stx_mask & STATX_BTIME) ? FileTime(St, STATX_BTIME, St.stx_btime) : Entry.Modified;
    Entry.Accessed = FileTime(St, STATX_ATIME, St.stx_atime);
}

} // namespace

TFileListViewFill_DefaultFolder::TFileListViewFill_DefaultFolder(const QString &Folder, bool ShowHidden,
    const QString &SelectName, const QString &DisplayMask)
    : FFolder(Folder)
    , FShowHidden(ShowHidden)
    , FSelectName(SelectName)
    , FDisplayMask(DisplayMask)
{
    Log(QStringLiteral("MainForm:FileListView:Using default folder engine"), lkInformation, 10);
}

void TFileListViewFill_DefaultFolder::ReportError(int Error)
{
    if (OnMessage)
        OnMessage(ReplacePlaceholders(Tr(TStr::FolderInformationBar_Drive_Error),
                      {QStringLiteral("%ERRORSTRING%"), QStringLiteral("%ERRORCODE%")},
                      {qt_error_string(Error), QString::number(Error)}),
            Error);
}

void TFileListViewFill_DefaultFolder::Fill()
{
    FolderNames.clear();
    EntryCount = 0;
    // Compiled once for the whole folder. A file whose test reaches a mask that does not compile
    // is left out, so the folders stay reachable while the user corrects it; said once.
    const TMaskList Mask(FDisplayMask);
    bool MaskErrorReported = false;
    const auto Shown = [&](const QString &Name) {
        try {
            return Mask.Matches(Name);
        } catch (const EMaskException &) {
            if (!std::exchange(MaskErrorReported, true)) {
                const QString Text = Tr(TStr::Trans_Search_Error_EmptyFileMask);
                Log(Text + QStringLiteral(": ") + FDisplayMask, lkError, 1000);
                if (OnMessage)
                    OnMessage(Text, 0);
            }
            return false;
        }
    };

    // A relative path would be read against the working folder, which is no location of a list
    // (a network path before its engine, a start folder given as "Documents").
    if (!FFolder.startsWith(QLatin1Char('/')))
        return ReportError(ENOENT);
    const int DirFd = open(EncodeFileName(FFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DirFd < 0)
        return ReportError(errno);
    const std::unique_ptr<DIR, int (*)(DIR *)> Dir(fdopendir(DirFd), closedir);
    if (!Dir) {
        const int Error = errno;
        close(DirFd);
        return ReportError(Error);
    }

    QElapsedTimer SinceProgress;
    SinceProgress.start();
    TFillEntry Entry; // reused, so that an entry costs no allocation beyond its name
    struct statx St {
    };
    bool Cancel = false;
    while (!Cancel && !(Terminated && Terminated())) {
        errno = 0;
        const dirent *Found = readdir(Dir.get());
        if (!Found) {
            // A read error part-way (a failing disk, a dropped network mount) must not look like
            // the end of a complete listing.
            if (errno != 0)
                ReportError(errno);
            break;
        }
        const char *RawName = Found->d_name;
        if (IsDotOrDotDot(RawName) || (RawName[0] == '.' && !FShowHidden))
            continue;
        const int StatError = StatEntry(DirFd, RawName, St);
        if (StatError == ENOENT)
            continue; // deleted since readdir named it
        if (StatError != 0)
            StatusFromDirEntry(*Found, St);
        Entry.Name = DecodeFileName(RawName);
        const int Attributes = AttributesOf(St, Entry.Name);
        const bool IsFolder = Attributes & faDirectory;
        if (IsFolder || Shown(Entry.Name)) {
            if (IsFolder)
                FolderNames.insert(Entry.Name);
            ++EntryCount;
            FillEntry(Entry, St, Attributes);
            if (OnAddEntry)
                OnAddEntry(Entry, Cancel);
        }
        if (SinceProgress.hasExpired(ProgressIntervalMs)) {
            SinceProgress.start();
            if (OnProgress)
                OnProgress(*this);
        }
    }
}
