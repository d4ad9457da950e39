#pragma once

#include <QString>

// The counts and sizes line of a browser window's information bar: the loading text while
// SelectedCount is negative, else the objects and sizes texts (SelectedSize -1: no selection).
QString FolderInformationText(qint64 TotalCount, qint64 SelectedCount, qint64 TotalSize, qint64 SelectedSize);
