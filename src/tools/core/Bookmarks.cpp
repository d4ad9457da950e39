/*
 * Keeps the bookmark groups in memory and turns them into the bytes of the bookmark file and back.
 * Loading passes the stored bytes to Parse, which drives TBookmarkReader group by group; saving
 * passes FileBytes to SaveStoredFile together with a check that parses them. Reader and writer
 * must agree on the order and size of every field. Visit times are held as fractional days since
 * 1899-12-30, which DateTimeNow produces and VisitTime converts back.
 */
#include "Bookmarks.h"

#include "BinaryRecords.h"
#include "core/FileNameCodec.h"
#include "core/SystemText.h"
#include "folders/core/helper_functions.h"
#include "platform/ProgramFolders.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr std::int32_t BookmarkFileVersion = 1;
constexpr std::int32_t GroupVersion = 1;
constexpr qsizetype MaxText = 0xFFFF;
// The fixed fields of a group with an empty caption and no entries: version, expanded flag,
// caption length, entry count, 11 bytes in all. An entry takes at least 16. A minimum set above
// the real size would make Count refuse valid files.
constexpr qsizetype MinGroupRecord = 4 + 1 + 2 + 4;
constexpr qsizetype MinEntryRecord = 2 + 2 + 8 + 4;

const QDate &DateTimeEpoch()
{
    static const QDate Epoch(1899, 12, 30);
    return Epoch;
}

// Reads the file's header with Start, then one group per call of Group. R is public because Parse
// also needs its End and DamageOffset.
class TBookmarkReader
{
  public:
    explicit TBookmarkReader(const QByteArray &Bytes)
        : R(Bytes)
    {
    }

    // False when the version is wrong: nothing is replaced then.
    bool Start(std::int32_t &Count)
    {
        std::int32_t Version = 0;
        if (!R.Int32(Version))
            return false;
        if (Version != BookmarkFileVersion)
            return R.Fail(0);
        return R.Count(Count, MinGroupRecord);
    }
    bool Group(QList<TBookmarkGroupData> &Groups)
    {
        // Remembered so that a wrong version is reported at the group's first byte, not after the
        // version field.
        const qsizetype Start = R.Offset();
        std::int32_t Version = 0;
        if (!R.Int32(Version))
            return false;
        if (Version != GroupVersion)
            return R.Fail(Start);
        TBookmarkGroupData Group;
        std::uint8_t Expanded = 0;
        std::int32_t Count = 0;
        if (!R.Byte(Expanded) || !Text(Group.Caption) || !R.Count(Count, MinEntryRecord))
            return false;
        Group.Expanded = Expanded != 0;
        // Appended before its entries are read, so that a fault in a later entry still leaves the
        // group with the entries read up to there.
        Groups.append(Group);
        for (std::int32_t I = 0; I < Count; ++I) {
            TBookmarkEntry Entry;
            QByteArray Path;
            if (!Text(Entry.Name) || !R.Bytes16(Path) || !R.Double(Entry.LastVisit) || !R.Int32(Entry.Visits))
                return false;
            Entry.Path = DecodeFileName(Path);
            Groups.last().Entries.append(Entry);
        }
        return true;
    }

    TRecordReader R;

  private:
    bool Text(QString &Value)
    {
        QByteArray Bytes;
        if (!R.Bytes16(Bytes))
            return false;
        Value = DecodeSystemText(Bytes);
        return true;
    }
};

// Parses into a list of its own, so the list being saved stays untouched.
bool ReadsWholeBookmarks(const QByteArray &Bytes)
{
    TBookmarkList List;
    return List.Parse(Bytes).Whole;
}

} // namespace

bool TBookmarkEntry::operator==(const TBookmarkEntry &Other) const
{
    // Bit for bit: a date kept as read may be NaN.
    return Name == Other.Name && Path == Other.Path && Visits == Other.Visits &&
           std::memcmp(&LastVisit, &Other.LastVisit, sizeof LastVisit) == 0;
}

// The old groups are dropped only once the header has been accepted; after that, a fault keeps
// whatever was read before it. DamageOffset is -1 when nothing was wrong.
TBookmarkParse TBookmarkList::Parse(const QByteArray &Bytes)
{
    TBookmarkReader Reader(Bytes);
    std::int32_t Count = 0;
    TBookmarkParse Result;
    if (Reader.Start(Count)) {
        Groups.clear();
        std::int32_t I = 0;
        while (I < Count && Reader.Group(Groups))
            ++I;
        // All counted groups must have been read and no byte may follow them.
        Result.Whole = I == Count && Reader.R.End();
    }
    Result.DamageOffset = Reader.R.DamageOffset();
    return Result;
}

// Writes the fields in the order Start and Group read them. A new field has to be added on both
// sides and to the minimum record sizes.
QByteArray TBookmarkList::FileBytes() const
{
    TRecordWriter W;
    W.Int32(BookmarkFileVersion);
    W.Int32(std::int32_t(Groups.size()));
    for (const TBookmarkGroupData &Group : Groups) {
        W.Int32(GroupVersion);
        W.Byte(Group.Expanded ? 1 : 0);
        // The length field has 16 bits: 65,536 bytes would be written as length 0 and shift
        // everything after it.
        W.Bytes16(CutEncoded(Group.Caption, MaxText, EncodeRecordText));
        W.Int32(std::int32_t(Group.Entries.size()));
        for (const TBookmarkEntry &Entry : Group.Entries) {
            W.Bytes16(CutEncoded(Entry.Name, MaxText, EncodeRecordText));
            W.Bytes16(CutEncoded(Entry.Path, MaxText, EncodeFileName));
            W.Double(Entry.LastVisit);
            W.Int32(Entry.Visits);
        }
    }
    return W.Data();
}

// A damaged file still returns sfRead, with the readable part in Groups and the damage logged. In
// any other state Groups stays as it was.
TStoredFileState TBookmarkList::LoadFromFile(const QString &FileName)
{
    const TStoredFile File = ReadStoredFile(FileName, true);
    if (File.State == sfRead) {
        const TBookmarkParse Result = Parse(File.Bytes);
        if (!Result.Whole)
            LogDamagedFile(FileName, Result.DamageOffset);
    }
    return File.State;
}

bool TBookmarkList::SaveToFile(const QString &FileName) const
{
    return SaveStoredFile(FileName, FileBytes(), ReadsWholeBookmarks);
}

void TBookmarkList::CreateDefaultGroups()
{
    const TProgramFolders &Folders = ProgramFolders();
    const double Now = DateTimeNow();
    Groups.clear();
    const auto Entry = [Now](const char *Name, const QString &Path) {
        return TBookmarkEntry{QString::fromUtf8(Name), Path, Now, 0};
    };
    Groups.append({QStringLiteral("Orvanel"),
                   true,
                   {Entry("Orvanel 5", Folders.ApplicationFolder), Entry("Help", Folders.HelpFolder),
                    Entry("Languages", Folders.LanguagesFolder)}});
    Groups.append({QStringLiteral("System"), true, {Entry("Windows folder", GetWindowsFolder())}});
}

// Both sides get a trailing "/" before the comparison, so "/a/b" matches "/a/b/". A folder
// bookmarked in several groups is counted in each, and the result is the number of entries
// changed.
int TBookmarkList::VisitFolder(const QString &Folder, double Now)
{
    const QString Visited = IncludeBackslash(Folder);
    int Counted = 0;
    for (TBookmarkGroupData &Group : Groups)
        for (TBookmarkEntry &Entry : Group.Entries)
            if (IncludeBackslash(Entry.Path) == Visited) {
                Entry.LastVisit = Now;
                if (Entry.Visits < std::numeric_limits<std::int32_t>::max()) // a count read from the file
                    ++Entry.Visits;
                ++Counted;
            }
    return Counted;
}

double TBookmarkList::DateTimeNow()
{
    const QDateTime Now = QDateTime::currentDateTime();
    // Local time as days and a fraction: 18:00 on 1900-01-01 gives 2.75.
    return double(DateTimeEpoch().daysTo(Now.date())) + Now.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime TBookmarkList::VisitTime(double LastVisit)
{
    static const double First = double(DateTimeEpoch().daysTo(QDate(100, 1, 1)));
    static const double End = double(DateTimeEpoch().daysTo(QDate(10000, 1, 1)));
    // Tested before the conversion to qint64, which is undefined for NaN and for values out of
    // range. Years 100 to 9999 pass; anything else gives an invalid QDateTime.
    if (!std::isfinite(LastVisit) || LastVisit < First || LastVisit >= End)
        return {};
    // Before the epoch the whole part counts back and the fraction is still the time of day.
    const double Day = std::trunc(LastVisit);
    // For -1.25, Day is -1 (1899-12-29) and the fraction 0.25 is 06:00. Rounding can reach a full
    // 86,400,000, which addMSecs carries into the next day.
    const int Msecs = int(std::lround(std::fabs(LastVisit - Day) * 86400000.0));
    return QDateTime(DateTimeEpoch().addDays(qint64(Day)), QTime(0, 0)).addMSecs(Msecs);
}
