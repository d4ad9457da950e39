/*
 * Turns a snapshot of counts, sizes and drive state into the coloured texts of an information bar.
 * FolderInformationItems decides which items appear and in what order, while the helpers fill
 * translated templates and WarningRed sets the colour of the drive text. Nothing is kept between
 * calls, so each call needs the whole state.
 */
#include "FolderInformationText.h"

#include "base/TranslationStrings.h"
#include "folders/core/helper_functions.h"

#include <QLocale>

namespace {

QString CountsText(const TFolderInformation &Info)
{
    return ReplacePlaceholders(Tr(Info.SelectedCount == 0 ? TStr::FolderInformationBar_Objects_OnlyTotal
                                                          : TStr::FolderInformationBar_Objects_SelectedTotal),
                               {QStringLiteral("%OBJECTS:TOTAL%"), QStringLiteral("%OBJECTS:SELECTED%")},
                               {QString::number(Info.TotalCount), QString::number(Info.SelectedCount)});
}

QString SizesText(const TFolderInformation &Info)
{
    // Only -1 drops the selected size; a selection of 0 bytes still shows it.
    return ReplacePlaceholders(Tr(Info.SelectedSize == -1 ? TStr::FolderInformationBar_Sizes_OnlyTotal
                                                          : TStr::FolderInformationBar_Sizes_SelectedTotal),
                               {QStringLiteral("%SIZE:TOTAL%"), QStringLiteral("%SIZE:SELECTED%")},
                               {FormatSize(1, true, Info.TotalSize), FormatSize(1, true, Info.SelectedSize)});
}

// (1 - 10 * Free / Total) * 255, rounded half to even and clamped to 0..255: black while a tenth or
// more is free, fully red as the free space runs out. Exact in integers, so a half is a half.
int WarningRed(qint64 Total, qint64 Free)
{
    if (Free <= 0)
        return 255;
    // Needs 128 bits: Free times 2550 leaves the qint64 range from about 3.6 PB.
    const __int128 Numerator = (__int128(Total) - __int128(Free) * 10) * 255;
    if (Numerator <= 0)
        return 0;
    // Total must be positive. With Total 1000 and Free 50 the numerator is 127500, the quotient
    // 127 and twice the remainder 1000: an exact half, and as 127 is odd it becomes 128.
    const __int128 Quotient = Numerator / Total, Twice = (Numerator % Total) * 2;
    const __int128 Rounded = Twice > Total || (Twice == Total && (Quotient & 1)) ? Quotient + 1 : Quotient;
    return int(qMin<__int128>(Rounded, 255));
}

TFolderInformationItem DriveItem(const TFolderInformation &Info)
{
    TFolderInformationItem Item;
    // The states are tested from the lowest up, so the third branch sees only -1 and 0, and the
    // last one a Total of at least 1, which makes both divisions by it valid.
    if (Info.DriveTotal <= -3) {
        Item.Text = Tr(TStr::FolderInformationBar_Drive_NoInformationAvailable);
    } else if (Info.DriveTotal == -2) {
        Item.Text = Tr(TStr::FolderInformationBar_Drive_NoDiscInDrive);
        Item.Red = 255;
    } else if (Info.DriveTotal <= 0) {
        Item.Text = Tr(TStr::FolderInformationBar_Drive_LoadingDrive);
    } else {
        const double FreeShare = double(Info.DriveFree) / double(Info.DriveTotal);
        Item.Text = ReplacePlaceholders(Tr(TStr::FolderInformationBar_Drive_SelectedTotal),
                                        {QStringLiteral("%DRIVE:TOTALSIZE%"), QStringLiteral("%DRIVE:FREESIZE%"),
                                         QStringLiteral("%DRIVE:FREEPERCENT%")},
                                        {FormatSize(1, true, Info.DriveTotal), FormatSize(1, true, Info.DriveFree),
                                         QLocale().toString(100.0 * FreeShare, 'f', 1) + QLatin1Char('%')});
        Item.Red = WarningRed(Info.DriveTotal, Info.DriveFree);
    }
    // Gives "/data " without a volume name and "/data (Backup) " with one, in front of state texts
    // too.
    const QString Prefix = Info.DriveName.isEmpty()
                               ? Info.DriveLetter + QLatin1Char(' ')
                               : Info.DriveLetter + QStringLiteral(" (") + Info.DriveName + QStringLiteral(") ");
    Item.Text = Prefix + Item.Text;
    return Item;
}

} // namespace

std::vector<TFolderInformationItem> FolderInformationItems(const TFolderInformation &Info)
{
    std::vector<TFolderInformationItem> Items;
    // An alternative text replaces the counts and sizes but not the drive item. Without one, -3
    // still shows them, while -2 and values below -3 leave the drive item alone.
    if (!Info.AlternativeText.isEmpty()) {
        Items.push_back({Info.AlternativeText, 255, true, true});
    } else if (Info.DriveTotal >= -1 || Info.DriveTotal == -3) {
        // Must come before CountsText, which would print a negative count as a selection.
        if (Info.SelectedCount < 0) {
            Items.push_back({ReplacePlaceholders(Tr(TStr::FolderInformationBar_LoadingFolder),
                                                 {QStringLiteral("%LOADEDFILES%")}, {QString::number(Info.TotalCount)}),
                             0, false, true});
        } else {
            Items.push_back({CountsText(Info), 0, false, true});
            Items.push_back({SizesText(Info), 0, false, true});
        }
    }
    Items.push_back(DriveItem(Info));
    return Items;
}
