/*
 * Answers questions about paths and turns sizes, attributes and times into display text. The path
 * queries share StatPath, so they agree on what exists, and AttributesOf turns its result into
 * attribute bits. Displayed file times normally pass through the packed DOS form and back, which
 * gives them its two-second steps. Nothing is cached: each query asks the file system again, and
 * the texts follow the current language and default locale.
 */
#include "helper_functions.h"

#include "base/TranslationStrings.h"
#include "core/FileNameCodec.h"
#include "core/LocaleText.h"
#include "platform/ProgramFolders.h"

#include <QLocale>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A dangling link is still a name in its folder, so it is found as the link itself.
bool StatPath(const QString &Path, struct statx &St)
{
    const QByteArray Name = EncodeFileName(Path);
    if (Name.isEmpty())
        return false;
    // The first call follows links. ENOENT or ELOOP may mean a dangling or circular link, so the
    // second call looks at the link itself; other errors, such as a denied folder, count as not
    // found.
    const unsigned Mask = STATX_TYPE | STATX_MODE | STATX_SIZE;
    if (statx(AT_FDCWD, Name.constData(), AT_STATX_SYNC_AS_STAT, Mask, &St) == 0)
        return true;
    return (errno == ENOENT || errno == ELOOP)
        && statx(AT_FDCWD, Name.constData(), AT_SYMLINK_NOFOLLOW, Mask, &St) == 0;
}

QString LastComponent(const QString &Path)
{
    const QString Trimmed = ExcludeBackslash(Path);
    // Without a slash lastIndexOf gives -1, so mid starts at 0 and keeps the whole text.
    return Trimmed.mid(Trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

QString NumberText(double Value, int Decimals)
{
    // Negative counts of decimals act as 0. With 2 decimals, -0.004 scales to 0.4 and becomes
    // zero, while -0.006 scales to 0.6 and prints as -0.01.
    Decimals = qMax(Decimals, 0);
    // A tiny negative value must not come out as "-0.00".
    if (std::abs(Value) * std::pow(10.0, Decimals) < 0.5)
        Value = 0.0;
    return QLocale().toString(Value, 'f', Decimals);
}

// Two-digit years cannot tell 1990 from 2090, and DOS times span both.
QString DateFormatWithFullYear(QString Format)
{
    // The check matters because replacing "yy" in a format that already has "yyyy" would double it
    // to eight letters. "dd.MM.yy" becomes "dd.MM.yyyy".
    if (!Format.contains(QLatin1String("yyyy")))
        Format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return Format;
}

} // namespace

qint64 GetFileSize64(const QString &Path)
{
    struct statx St {
    };
    if (!StatPath(Path, St))
        return -1;
    return S_ISREG(St.stx_mode) ? qint64(St.stx_size) : 0;
}

bool PathExists(const QString &Path)
{
    struct statx St {
    };
    return StatPath(Path, St);
}

int GetPathAttributes(const QString &Path)
{
    struct statx St {
    };
    if (!StatPath(Path, St))
        return -1;
    // The name comes from the path given, not from a link's target, so a link called .x is hidden
    // even when it leads to a visible file.
    return AttributesOf(St, LastComponent(Path));
}

bool CreateFolderPath(const QString &Path)
{
    const QByteArray Raw = EncodeFileName(Path);
    if (!Raw.startsWith('/'))
        return false;
    // Level by level from the top; a level that exists already is fine, the end check tells
    // whether it was a folder.
    for (qsizetype Slash = Raw.indexOf('/', 1); Slash > 0; Slash = Raw.indexOf('/', Slash + 1))
        if (mkdir(Raw.left(Slash).constData(), 0777) != 0 && errno != EEXIST)
            return false;
    // Makes the last level. For "/a/b/" the loop has already made /a/b, and EEXIST here is
    // harmless.
    if (mkdir(Raw.constData(), 0777) != 0 && errno != EEXIST)
        return false;
    // EEXIST also arises when a plain file has the name, so the result is checked. A link to a
    // folder passes, as the query follows it.
    const int Attributes = GetPathAttributes(Path);
    return Attributes >= 0 && (Attributes & faDirectory);
}

int AttributesOf(const struct statx &St, QStringView Name)
{
    const mode_t Mode = St.stx_mode;
    int Attributes = 0;
    // Tests the owner's permission bit, not whether the current user may write.
    if (!(Mode & S_IWUSR))
        Attributes |= faReadOnly;
    if (Name.startsWith(QLatin1Char('.')))
        Attributes |= faHidden;
    if (S_ISCHR(Mode) || S_ISBLK(Mode) || S_ISFIFO(Mode) || S_ISSOCK(Mode))
        Attributes |= faSysFile;
    if (S_ISDIR(Mode))
        Attributes |= faDirectory;
    // The mask tells which attributes the file system reports at all; a bit counts when it is both
    // supported and set.
    if (St.stx_attributes_mask & St.stx_attributes & STATX_ATTR_COMPRESSED)
        Attributes |= faCompressed;
    return Attributes;
}

int PosNoCase(const QString &Sub, const QString &Text)
{
    if (Sub.isEmpty())
        return 0;
    // The absent case, -1, becomes 0 and a match at the very start becomes 1.
    return int(Text.indexOf(Sub, 0, Qt::CaseInsensitive)) + 1;
}

QString GetWindowsFolder()
{
    return QStringLiteral("/usr/");
}

QString FormatSize(int Decimals, bool AutoUnit, qint64 Size)
{
    if (!AutoUnit)
        return NumberText(double(Size) / 1024.0, Decimals) + QLatin1Char(' ') + Tr(TStr::FileListView_KB);
    struct TUnit {
        qint64 Limit;
        TStr Key;
    };
    static constexpr TUnit Units[]
        = {{qint64(1) << 40, TStr::FileListView_TB}, {qint64(1) << 30, TStr::FileListView_GB},
            {qint64(1) << 20, TStr::FileListView_MB}, {qint64(1) << 10, TStr::FileListView_KB}};
    // Limits run from largest to smallest, so the first one exceeded is the right unit. 1536 with
    // one decimal gives 1.5 KB, while exactly 1048576 is not above the MB limit and gives 1024 KB.
    // From 1024 bytes down, the plain count is shown and Decimals has no effect.
    for (const TUnit &Unit : Units)
        if (Size > Unit.Limit)
            return NumberText(double(Size) / double(Unit.Limit), Decimals) + QLatin1Char(' ') + Tr(Unit.Key);
    return QLocale().toString(Size) + QLatin1Char(' ') + Tr(TStr::FileListView_B);
}

QString AttributeLetters(int Attributes, bool WithCompressed)
{
    // Without this check -1, which has all bits set, would produce every letter.
    if (Attributes < 0)
        return QString();
    struct TLetter {
        int Bit;
        TStr Key;
    };
    static constexpr TLetter Letters[]
        = {{faReadOnly, TStr::FileListView_ReadOnly}, {faHidden, TStr::FileListView_HiddenFile},
            {faSysFile, TStr::FileListView_SystemFile}, {faVolumeID, TStr::FileListView_VolumeFile},
            {faDirectory, TStr::FileListView_DirectoryFile}, {faArchive, TStr::FileListView_ArchiveFile}};
    QString Text;
    for (const TLetter &Letter : Letters)
        if (Attributes & Letter.Bit)
            Text += Tr(Letter.Key);
    if (WithCompressed && (Attributes & faCompressed))
        Text += Tr(TStr::FileListView_CompressedFile);
    return Text;
}

QString DateTimeText(const QDateTime &DateTime)
{
    if (!DateTime.isValid())
        return QString();
    const QLocale Locale;
    return Locale.toString(DateTime.date(), DateFormatWithFullYear(Locale.dateFormat(QLocale::ShortFormat)))
        + QLatin1Char(' ')
        + LongTimeText(DateTime.time());
}

std::uint32_t FileTimeToDosTime(const QDateTime &FileTime)
{
    if (!FileTime.isValid())
        return 0;
    const QDateTime Local = FileTime.toLocalTime();
    const QDate Date = Local.date();
    const QTime Time = Local.time();
    if (Date.year() < 1980 || Date.year() > 2107)
        return 0;
    // Seven bits hold the year from 1980, so 127 is the year 2107. 2024-03-15 10:30:45 packs as
    // year 44, month 3, day 15, hour 10, minute 30 and 22 for the seconds: 0x586F53D6. Halving
    // drops the odd second.
    return std::uint32_t(Date.year() - 1980) << 25 | std::uint32_t(Date.month()) << 21 | std::uint32_t(Date.day()) << 16
        | std::uint32_t(Time.hour()) << 11 | std::uint32_t(Time.minute()) << 5 | std::uint32_t(Time.second() / 2);
}

QDateTime DosDateTimeToDateTime(std::uint32_t DosDateTime)
{
    // Undoes the packing of FileTimeToDosTime. A value of 0 yields month 0 and day 0, hence an
    // invalid date; a seconds field of 30 or 31 gives 60 or 62 and an invalid time.
    const QDate Date(int(DosDateTime >> 25) + 1980, int(DosDateTime >> 21 & 0xF), int(DosDateTime >> 16 & 0x1F));
    const QTime Time(int(DosDateTime >> 11 & 0x1F), int(DosDateTime >> 5 & 0x3F), int(DosDateTime & 0x1F) * 2);
    if (!Date.isValid() || !Time.isValid())
        return QDateTime();
    return QDateTime(Date, Time);
}

QString DosDateText(std::uint32_t DosDateTime)
{
    return DateTimeText(DosDateTimeToDateTime(DosDateTime));
}

QString FileDateTimeText(const QDateTime &FileTime)
{
    const std::uint32_t Dos = FileTimeToDosTime(FileTime);
    // Zero can safely mean "does not fit", since a packed real date has a month of at least 1. A
    // time ending in 45 seconds is shown with 44, but one outside the DOS years keeps its exact
    // second.
    return Dos ? DosDateText(Dos) : DateTimeText(FileTime.isValid() ? FileTime.toLocalTime() : QDateTime());
}

double KBTextToNumber(const QString &Text)
{
    // The unit's length depends on the language, so it is measured. With "KB" three characters are
    // dropped: in an English locale "1,234.5 KB" leaves "1,234.5", which reads as 1234.5 once the
    // comma is gone.
    const qsizetype Drop = Tr(TStr::FileListView_KB).size() + 1;
    if (Text.size() <= Drop)
        return 0;
    const QLocale Locale;
    QString Number = Text.left(Text.size() - Drop);
    Number.remove(Locale.groupSeparator());
    bool Ok = false;
    const double Value = Locale.toDouble(Number, &Ok);
    return Ok ? Value : 0;
}
