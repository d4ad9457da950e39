#pragma once

#include "folders/core/FolderType.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One entry of a test archive: a file with Data, a folder ("name/" or Kind 'd'), or a symbolic
// link (Kind 'l') to the path in Data.
struct TTestEntry {
    QByteArray Name;
    QByteArray Data;
    char Kind = 'f';
};

// Writes a ZIP (through libzip) or 7-Zip archive (through libarchive) holding Entries in order.
bool MakeArchive(const QString &File, TFolderType Type, const QList<TTestEntry> &Entries);
// The entry names of any archive as libarchive reads them, in archive order: a reader
// independent of the one the program lists ZIP files with. "!" + error text when unreadable.
QStringList ArchiveNames(const QString &File);
// The data of one entry as libarchive reads it; a null array when it is missing.
QByteArray ArchiveData(const QString &File, const QString &Name);
// The path of a RAR fixture (data/rar/README.md says what each holds).
QString RarFixture(const QString &Name);
QByteArray ReadAll(const QString &File);
bool WriteAll(const QString &File, const QByteArray &Data);
