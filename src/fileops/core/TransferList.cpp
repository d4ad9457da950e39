/*
 * Writes the text lines of an archive transfer list and takes them apart again. ArchiveLinePrefix
 * holds the one spelling of each prefix, and both the writing and the reading functions go through
 * it, so the two directions stay in step. Nothing is remembered between calls.
 */
#include "TransferList.h"

namespace {

const QLatin1String RootMarker("|ROOTFOLDER|");
const QLatin1String FromMarker("|FROMFILE|");

} // namespace

TFolderType ArchiveLineType(const QString &Line)
{
    for (const TFolderType Type : {ftZIP, ftRAR, ft7zip})
        if (Line.startsWith(ArchiveLinePrefix(Type)))
            return Type;
    return ftFolder;
}

QString ArchiveLinePrefix(TFolderType Type)
{
    switch (Type) {
    case ftZIP:
        return QStringLiteral("ZIP://");
    case ftRAR:
        return QStringLiteral("RAR://");
    case ft7zip:
        return QStringLiteral("7ZIP://");
    default:
        break;
    }
    return {};
}

QStringList ArchiveTransferList(TFolderType Type, int WindowNumber, const QString &Archive,
    const QString &InnerFolder, const QStringList &EntryPaths)
{
    if (EntryPaths.isEmpty())
        return {};
    const QString Prefix = ArchiveLinePrefix(Type);
    // ArchiveSources knows these two lines by their position, so they must stay in front of the
    // entries.
    QStringList Lines{Prefix + FromMarker + QString::number(WindowNumber),
        Prefix + RootMarker + QLatin1Char('/') + InnerFolder};
    for (const QString &Entry : EntryPaths)
        Lines << Prefix + Archive + QLatin1Char('/') + Entry;
    return Lines;
}

std::vector<TArchiveSource> ArchiveSources(const QStringList &List)
{
    std::vector<TArchiveSource> Sources;
    QString Root;
    for (qsizetype Index = 0; Index < List.size(); ++Index) {
        const QString &Line = List[Index];
        const TFolderType Type = ArchiveLineType(Line);
        if (Type == ftFolder)
            continue;
        const QString Rest = Line.mid(ArchiveLinePrefix(Type).size());
        if (Index < 2) {
            // Line 1 holds the root; the window number of line 0 names no file here.
            if (Index == 1 && Rest.startsWith(RootMarker)) {
                // "|ROOTFOLDER|/docs/" leaves "docs/"; for the archive's top, "/" leaves an empty
                // root.
                Root = Rest.mid(RootMarker.size());
                if (Root.startsWith(QLatin1Char('/')))
                    Root.remove(0, 1);
            }
            continue;
        }
        // The last source is tried first, which spares a GetFolderType call for each further entry
        // of the same archive. The added "/" keeps "/data/a.zip2/x" from matching "/data/a.zip".
        TArchiveSource *Source = Sources.empty() ? nullptr : &Sources.back();
        if (!Source || Source->Type != Type || !Rest.startsWith(Source->Archive + QLatin1Char('/'))) {
            const TFolderLocation Place = GetFolderType(Rest);
            // An archive that is gone: its entries are looked for in the path as it was given.
            const QString Archive = Place.ArchiveFile.isEmpty() ? Rest.left(Rest.lastIndexOf(QLatin1Char('/'))) : Place.ArchiveFile;
            auto Known = std::find_if(Sources.begin(), Sources.end(),
                [&](const TArchiveSource &S) { return S.Type == Type && S.Archive == Archive; });
            Source = Known != Sources.end() ? &*Known : &Sources.emplace_back(TArchiveSource{Type, Archive, Root, {}});
        }
        // With the archive "/data/a.zip" (11 characters), "/data/a.zip/docs/x.txt" loses 12
        // characters and leaves "docs/x.txt".
        Source->Entries << Rest.mid(Source->Archive.size() + 1);
    }
    return Sources;
}

TFolderLocation ArchiveTarget(const QString &Target)
{
    const TFolderType Type = ArchiveLineType(Target);
    if (Type != ftZIP && Type != ft7zip)
        return {};
    TFolderLocation Place = GetFolderType(Target.mid(ArchiveLinePrefix(Type).size()));
    // The prefix and the type found for the path must agree, otherwise the target counts as none
    // inside an archive.
    if (Place.FolderType != Type)
        return {};
    return Place;
}
