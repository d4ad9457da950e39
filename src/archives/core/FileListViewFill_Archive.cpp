/*
 * Turns an archive's flat list of entry paths into the view of one folder inside it. Fill cuts the
 * inner folder off each path and looks for a "/" in what is left: without one a file is reported
 * at once, with one its size goes to a sub-folder's sum in TFolderSums. Sub-folders are reported
 * after the loop, because their sums are complete only then. Rows, messages and progress leave
 * through callbacks, and a cancelled or terminated fill stops where it is. ListFolderEntries works
 * on a listing by itself and returns paths instead of rows.
 */
#include "FileListViewFill_Archive.h"

#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "folders/core/Mask.h"
#include "folders/core/helper_functions.h"

#include <QElapsedTimer>
#include <QHash>

#include <utility>
#include <vector>

namespace {

constexpr qint64 ProgressIntervalMs = 300;

QString EngineName(TFolderType Type)
{
    switch (Type) {
    case ftRAR:
        return QStringLiteral("RAR");
    case ft7zip:
        return QStringLiteral("7zip");
    default:
        return QStringLiteral("ZIP");
    }
}

// The implied sub-folders of one level: first-met order, a case-folded hash to find them.
class TFolderSums
{
public:
    void Add(const QString &Name, qint64 Size)
    {
        const QString Key = Name.toCaseFolded();
        auto Found = FIndex.constFind(Key);
        if (Found == FIndex.cend()) {
            // The size before push_back is the index the new folder is about to get. The hash
            // keeps indexes because the vector may move its elements as it grows.
            Found = FIndex.insert(Key, FFolders.size());
            FFolders.push_back({Name, 0});
        }
        FFolders[*Found].second += Size;
    }
    const std::vector<std::pair<QString, qint64>> &Folders() const { return FFolders; }

private:
    std::vector<std::pair<QString, qint64>> FFolders;
    QHash<QString, size_t> FIndex;
};

} // namespace

QString CorruptArchiveText(TFolderType Type)
{
    switch (Type) {
    case ftRAR:
        return Tr(TStr::FileListView_Rar_CorruptRarFile);
    case ft7zip:
        return Tr(TStr::FileListView_7Zip_Corrupt7zipFile);
    default:
        return Tr(TStr::FileListView_Zip_CorruptZipFile);
    }
}

TFileListViewFill_Archive::TFileListViewFill_Archive(TFolderType Type, const QString &ArchiveFile,
    const QString &SelectName, const QString &DisplayMask, const QString &InnerFolder)
    : FType(Type)
    , FArchiveFile(ArchiveFile)
    , FSelectName(SelectName)
    , FDisplayMask(DisplayMask)
    , FInnerFolder(InnerFolder)
{
    Log(QStringLiteral("MainForm:FileListView:Using %1 folder engine").arg(EngineName(Type)), lkInformation, 10);
}

void TFileListViewFill_Archive::Fill()
{
    QElapsedTimer SinceProgress;
    SinceProgress.start();
    const auto Listing = KeptArchiveListing(FArchiveFile, FType);
    if (Listing->Corrupt && OnMessage)
        OnMessage(CorruptArchiveText(FType), 0);
    const TMaskList Mask(FDisplayMask);
    // A mask that raises an exception matches nothing, so a malformed one hides the files but does
    // not end the fill.
    const auto Matches = [&Mask](const QString &Name) {
        try {
            return Mask.Matches(Name);
        } catch (const EMaskException &) {
            return false;
        }
    };
    // Taken once, so that all rows of one fill carry the same time.
    const QDateTime Now = QDateTime::currentDateTime();
    const qsizetype InnerLength = FInnerFolder.size();
    TFolderSums Folders;
    bool Cancel = false;
    for (const TArchiveEntry &Entry : Listing->Entries) {
        if (Terminated && Terminated())
            return;
        if (InnerLength > 0 && !Entry.Path.startsWith(FInnerFolder, Qt::CaseInsensitive))
            continue;
        // With the inner folder "docs/", "docs/a/b.txt" leaves "a/b.txt" and counts towards
        // sub-folder "a", while "docs/c.txt" leaves "c.txt", a file of this level.
        const QStringView Rest = QStringView(Entry.Path).mid(InnerLength);
        if (Rest.isEmpty())
            continue; // the inner folder's own entry
        const qsizetype Slash = Rest.indexOf(QLatin1Char('/'));
        if (Slash >= 0) {
            Folders.Add(Rest.left(Slash).toString(), Entry.Size);
            continue;
        }
        // Entries deeper down have already left the loop pass, so a sub-folder known only from
        // them is not counted.
        ++EntryCount;
        if (Entry.Folder) {
            // Size 0 only makes sure that the folder gets a row, even when it is empty; its sum
            // comes from the entries below it.
            Folders.Add(Rest.toString(), 0);
        } else if (OnAddEntry && Matches(Rest.toString())) {
            TFillEntry Fill;
            Fill.Name = Rest.toString();
            Fill.Attributes = faArchive;
            Fill.Modified = Entry.Modified;
            Fill.Size = Entry.Size;
            Fill.Created = Now;
            Fill.Accessed = Now;
            Fill.ArchiveEntry = Entry.Path;
            OnAddEntry(Fill, Cancel);
            // Returning here also skips the sub-folder rows and leaves FolderNames unfilled.
            if (Cancel)
                return;
        }
        if (SinceProgress.elapsed() > ProgressIntervalMs) {
            if (OnProgress)
                OnProgress(*this);
            SinceProgress.restart();
        }
    }
    // The display mask is not applied to sub-folders, and FolderNames receives their names even
    // when no OnAddEntry is set.
    for (const auto &[Name, Size] : Folders.Folders()) {
        TFillEntry Fill;
        Fill.Name = Name;
        Fill.Attributes = faDirectory;
        Fill.Size = Size;
        Fill.Modified = Now;
        Fill.Created = Now;
        Fill.Accessed = Now;
        FolderNames.insert(Name);
        if (OnAddEntry)
            OnAddEntry(Fill, Cancel);
        if (Cancel)
            return;
    }
}

QStringList ListFolderEntries(const TArchiveListing &Listing, const QString &Folder, const QString &Prefix)
{
    const QString Own = NormalizedEntryPath(Folder);
    // The added "/" keeps the match at a folder boundary. For the whole archive Below stays empty,
    // and every path starts with an empty text.
    const QString Below = Own.isEmpty() ? Own : Own + QLatin1Char('/');
    QStringList Lines;
    // Folder entries come too, the folder's own included, so that empty folders are created.
    for (const TArchiveEntry &Entry : Listing.Entries)
        if (Entry.Path.startsWith(Below, Qt::CaseInsensitive) ||
            (Entry.Folder && Entry.Path.compare(Own, Qt::CaseInsensitive) == 0))
            Lines << Prefix + Entry.Path;
    return Lines;
}
