#pragma once

#include <QByteArray>
#include <QString>

// Text files of the program ("system code page" files) are written as UTF-8 and read as
// UTF-8 when the bytes are valid UTF-8, else as Windows-1252. A leading BOM is dropped.
QString DecodeSystemText(const QByteArray &Bytes);
