#include "FolderInformationText.h"

#include "base/TranslationStrings.h"
#include "folders/core/helper_functions.h"

QString FolderInformationText(qint64 TotalCount, qint64 SelectedCount, qint64 TotalSize, qint64 SelectedSize)
{
    if (SelectedCount < 0)
        return ReplacePlaceholders(Tr(TStr::FolderInformationBar_LoadingFolder), {QStringLiteral("%LOADEDFILES%")},
                                   {QString::number(qMax<qint64>(TotalCount, 0))});
    const QString Objects = ReplacePlaceholders(
        Tr(SelectedCount == 0 ? TStr::FolderInformationBar_Objects_OnlyTotal : TStr::FolderInformationBar_Objects_SelectedTotal),
        {QStringLiteral("%OBJECTS:TOTAL%"), QStringLiteral("%OBJECTS:SELECTED%")},
        {QString::number(TotalCount), QString::number(SelectedCount)});
    const QString Sizes = ReplacePlaceholders(
        Tr(SelectedSize == -1 ? TStr::FolderInformationBar_Sizes_OnlyTotal : TStr::FolderInformationBar_Sizes_SelectedTotal),
        {QStringLiteral("%SIZE:TOTAL%"), QStringLiteral("%SIZE:SELECTED%")},
        {FormatSize(1, true, TotalSize), FormatSize(1, true, SelectedSize)});
    return Objects + QStringLiteral(" | ") + Sizes;
}
