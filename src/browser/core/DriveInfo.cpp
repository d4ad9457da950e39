/*
 * Orders, formats and sums the rows of a drive list. The sort, the percent text and the warning
 * colour all take their ratio from FreeShare, while negative sizes, which mean unreadable, are
 * sorted out before they can reach a text, a colour or a sum.
 */
#include "DriveInfo.h"

#include "folders/core/helper_functions.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Gives 0 instead of dividing by a zero total, which would yield NaN and break the sort's
// ordering.
double FreeShare(const TDriveSize &Size)
{
    return Size.Total > 0 ? double(Size.Free) / double(Size.Total) : 0.0;
}

} // namespace

bool DriveInfoLess(const TDriveInfoRecord &A, const TDriveInfoRecord &B, int Column)
{
    if (Column == 0)
        return QString::localeAwareCompare(DriveInfoName(A.Drive), DriveInfoName(B.Drive)) < 0;
    // When just one of the two has no disc, the other goes first, whatever the column.
    if (A.NoDisc() != B.NoDisc())
        return B.NoDisc();
    switch (Column) {
    case 1:
        return QString::localeAwareCompare(A.Drive.Caption, B.Drive.Caption) < 0;
    case 2:
        return A.Size.Total > B.Size.Total;
    case 3:
        return A.Size.Free > B.Size.Free;
    case 4:
        return A.Size.Total - A.Size.Free > B.Size.Total - B.Size.Free;
    case 5:
        return FreeShare(A.Size) > FreeShare(B.Size);
    default:
        return QString::localeAwareCompare(A.Drive.FileSystem, B.Drive.FileSystem) < 0;
    }
}

QString DriveInfoName(const TDrive &Drive)
{
    return Drive.Virtual ? Drive.Caption : Drive.Id;
}

QString FreePercentText(const TDriveSize &Size)
{
    if (Size.Total <= 0 || Size.Free < 0)
        return QString();
    return QLocale().toString(100.0 * FreeShare(Size), 'f', 1) + QLatin1Char('%');
}

int WarningRed(const TDriveSize &Size)
{
    if (Size.Total <= 0 || Size.Free < 0)
        return 0;
    // With 5 of 100 free the share is 0.05, so (1 - 0.5) * 255 = 127.5 rounds to 128; with 20 free
    // the result is -255, clamped to 0.
    const double Red = std::nearbyint((1.0 - 10.0 * FreeShare(Size)) * 255.0); // the default rounding is half to even
    return int(std::clamp(Red, 0.0, 255.0));
}

QString DriveListStatus(const std::vector<const TDriveInfoRecord *> &Rows)
{
    qint64 Total = 0, Free = 0, Used = 0;
    for (const TDriveInfoRecord *Row : Rows) {
        if (Row->Size.Total >= 0)
            Total += Row->Size.Total;
        if (Row->Size.Free >= 0)
            Free += Row->Size.Free;
        // Used space needs both sizes; a -1 in the difference would falsify the sum.
        if (Row->Size.Total >= 0 && Row->Size.Free >= 0)
            Used += Row->Size.Total - Row->Size.Free;
    }
    return QStringLiteral("Total space: %1 Free space: %2 Used space: %3")
        .arg(FormatSize(2, true, Total), FormatSize(2, true, Free), FormatSize(2, true, Used));
}
