#include "ShellFileType.h"

#include "core/FileNameCodec.h"
#include "platform/ProgramFolders.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TShellFileType TextsOf(const QMimeType &Type)
{
    TShellFileType Result{Type.comment(), Type.iconName(), Type.genericIconName()};
    if (Type.inherits(QStringLiteral("inode/directory")))
        Result.IconName = QStringLiteral("folder");
    return Result;
}

// Qt opens a path through its own lossy encoding, which would look at another file (or none) for a
// name that is not valid UTF-8; such a file is opened with its own bytes and its content given.
QMimeType TypeOfRawPath(const QMimeDatabase &Database, const QString &Path)
{
    const QString Name = DisplayFileName(QFileInfo(Path).fileName());
    const int Fd = open(EncodeFileName(Path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat St {
    };
    if (Fd < 0 || fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
        if (Fd >= 0)
            close(Fd);
        if (S_ISDIR(St.st_mode))
            return Database.mimeTypeForName(QStringLiteral("inode/directory"));
        return Database.mimeTypeForFile(Name, QMimeDatabase::MatchExtension);
    }
    QFile File;
    File.open(Fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    return Database.mimeTypeForFileNameAndData(Name, &File);
}

QMimeType TypeOf(const QMimeDatabase &Database, const QString &Path, bool ByExtension, bool IsFolder)
{
    if (ByExtension && IsFolder)
        return Database.mimeTypeForName(QStringLiteral("inode/directory"));
    if (ByExtension)
        return Database.mimeTypeForFile(QFileInfo(Path).fileName(), QMimeDatabase::MatchExtension);
    const QString File = ExcludeBackslash(Path);
    if (DisplayFileName(File) == File)
        return Database.mimeTypeForFile(File);
    return TypeOfRawPath(Database, File);
}

} // namespace

TShellFileType GetShellFileType(const QString &Path, bool ByExtension, bool IsFolder)
{
    return TextsOf(TypeOf(QMimeDatabase(), Path, ByExtension, IsFolder));
}

const TShellFileType &TShellFileTypes::Texts(const QMimeType &Type)
{
    auto Found = FTexts.constFind(Type.name());
    if (Found == FTexts.constEnd())
        Found = FTexts.insert(Type.name(), TextsOf(Type));
    return *Found;
}

TShellFileType TShellFileTypes::OfPath(const QString &Path, bool IsFolder)
{
    return Texts(TypeOf(FDatabase, Path, false, IsFolder));
}

TShellFileType TShellFileTypes::OfExtension(const QString &Name, bool IsFolder)
{
    return Texts(TypeOf(FDatabase, Name, true, IsFolder));
}

std::optional<TShellFileType> TShellFileTypes::OfName(const QString &Name, bool IsFolder)
{
    if (IsFolder)
        return OfExtension(Name, true);
    // Matching a name against every pattern is slow when no simple extension pattern fits; an
    // extension that no type claims is known after its first name, and its names wait for their
    // content (which also settles whole-name patterns such as "Makefile").
    const qsizetype Dot = Name.lastIndexOf(QLatin1Char('.'));
    if (Dot < 0 || Dot == Name.size() - 1)
        return std::nullopt;
    const QString Extension = Name.mid(Dot + 1);
    auto Claimed = FClaimedExtensions.constFind(Extension);
    if (Claimed == FClaimedExtensions.constEnd())
        Claimed = FClaimedExtensions.insert(
            Extension, !FDatabase.mimeTypesForFileName(QStringLiteral("x.") + Extension).isEmpty());
    if (!*Claimed)
        return std::nullopt;
    // The whole name, as a look at a regular file matches it: a single match is the answer.
    const QList<QMimeType> Types = FDatabase.mimeTypesForFileName(Name);
    if (Types.size() != 1)
        return std::nullopt;
    return Texts(Types.front());
}
