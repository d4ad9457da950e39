#pragma once

// Fixtures shared by the tests of file lists: real files and a list's captions.

#include "browser/core/FileList.h"
#include "browser/core/FileListModel.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

inline void MakeFile(const QString &Path, qint64 Size = 0)
{
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(QByteArray(Size, 'x'));
}

inline QStringList Captions(const TFileList &List)
{
    QStringList Names;
    for (int Row = 0; Row < List.Model()->rowCount(); ++Row)
        Names << List.Model()->Item(Row).Data.Name;
    return Names;
}

// Loads a folder and waits until the list has it all.
inline void Load(TFileList &List, const QString &Folder)
{
    QSignalSpy Done(&List, &TFileList::FolderLoadDone);
    List.SetCurrentFolder(Folder);
    QVERIFY(Done.wait(10000));
}
