#include "FolderType.h"

#include "core/FileNameCodec.h"
#include "platform/ProgramFolders.h"

#include <sys/stat.h>

namespace {

const QLatin1String NetworkScheme("smb://");

enum TEntryKind : std::uint8_t { ekMissing, ekFolder, ekRegularFile, ekOther };

TEntryKind KindOf(const QString &Path)
{
    struct stat St {
    };
    if (stat(EncodeFileName(Path).constData(), &St) != 0)
        return ekMissing;
    if (S_ISDIR(St.st_mode))
        return ekFolder;
    return S_ISREG(St.st_mode) ? ekRegularFile : ekOther;
}

// "smb://" and "smb://server/" are the network; a share or a folder below it is mounted and
// browsed as a folder. Never looked up on disk: "smb:" would name a folder of the working folder.
TFolderType NetworkPathType(const QString &Path)
{
    const QStringView Rest = QStringView(Path).mid(NetworkScheme.size());
    const qsizetype Slash = Rest.indexOf(QLatin1Char('/'));
    return Rest.isEmpty() || Slash == Rest.size() - 1 ? ftNetwork : ftFolder;
}

} // namespace

TFolderType ArchiveTypeOfName(const QString &FileName)
{
    const qsizetype Dot = FileName.lastIndexOf(QLatin1Char('.'));
    if (Dot < 0 || FileName.indexOf(QLatin1Char('/'), Dot) >= 0)
        return ftFolder;
    const QStringView Extension = QStringView(FileName).mid(Dot);
    for (const char *Zip : {".zip", ".gro", ".pkr"})
        if (Extension.compare(QLatin1String(Zip), Qt::CaseInsensitive) == 0)
            return ftZIP;
    if (Extension.compare(QLatin1String(".rar"), Qt::CaseInsensitive) == 0)
        return ftRAR;
    if (Extension.compare(QLatin1String(".7z"), Qt::CaseInsensitive) == 0)
        return ft7zip;
    return ftFolder;
}

TFolderLocation GetFolderType(const QString &Path)
{
    if (Path.isEmpty() || Path == QLatin1String("/"))
        return {};
    if (Path.startsWith(NetworkScheme, Qt::CaseInsensitive))
        return {NetworkPathType(Path), {}, {}};
    QString Existing = ExcludeBackslash(Path);
    TEntryKind Kind = KindOf(Existing);
    while (Kind == ekMissing) {
        const qsizetype Slash = Existing.lastIndexOf(QLatin1Char('/'));
        if (Slash <= 0)
            return {};
        Existing.truncate(Slash);
        while (Existing.size() > 1 && Existing.endsWith(QLatin1Char('/')))
            Existing.chop(1);
        Kind = KindOf(Existing);
    }
    if (Kind == ekFolder)
        return {};
    // Only a regular file is opened as an archive: a FIFO or a device named "x.zip" would block
    // or stream for ever, so it lists as an empty folder like any other non-archive file.
    const TFolderType Type = Kind == ekRegularFile ? ArchiveTypeOfName(Existing) : ftFolder;
    return {Type, Existing, Path.mid(Existing.size() + 1)};
}
