#include "ShellFileType.h"

#include "platform/ProgramFolders.h"

#include <QFileInfo>

namespace {

TShellFileType TextsOf(const QMimeType &Type)
{
    TShellFileType Result{Type.comment(), Type.iconName(), Type.genericIconName()};
    if (Type.inherits(QStringLiteral("inode/directory")))
        Result.IconName = QStringLiteral("folder");
    return Result;
}

QMimeType TypeOf(const QMimeDatabase &Database, const QString &Path, bool ByExtension, bool IsFolder)
{
    if (ByExtension && IsFolder)
        return Database.mimeTypeForName(QStringLiteral("inode/directory"));
    if (ByExtension)
        return Database.mimeTypeForFile(QFileInfo(Path).fileName(), QMimeDatabase::MatchExtension);
    return Database.mimeTypeForFile(ExcludeBackslash(Path));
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
