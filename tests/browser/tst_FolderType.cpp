/*
 * Checks how a path is sorted into plain folder, network location or archive, and how an archive
 * path is split into the archive file and the folder inside it. The fixture is made once in
 * initTestCase() and then only read by the rows. GetFolderType() depends on what exists on disk,
 * while ArchiveTypeOfName() is tested with names that need no file behind them.
 */
#include "folders/core/FolderType.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Lets the enum be stored in the columns of the test tables and fetched from them.
Q_DECLARE_METATYPE(TFolderType)

class tst_FolderType : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void getFolderType_data();
    void getFolderType();
    void archiveTypeOfName_data();
    void archiveTypeOfName();

private:
    QTemporaryDir FDir;
};

void tst_FolderType::initTestCase()
{
    QVERIFY(FDir.isValid());
    const QString D = FDir.path() + QLatin1Char('/');
    QVERIFY(QDir().mkpath(D + "dir"));
    // Classification goes by the name of a regular file; the contents are the engine's business.
    for (const char *Name : {"a.zip", "t.txt", "dir/b.7z", "c.RAR"})
        QVERIFY(QFile(D + Name).open(QIODevice::WriteOnly));
    QVERIFY(QFile::link(D + "dir", D + "dirlink"));
    QVERIFY(QFile::link(D + "a.zip", D + "link.zip"));
    // Its name says archive, but it is no regular file. Opening a FIFO for reading can block until
    // a writer appears, so it must be told apart by its kind.
    QVERIFY(mkfifo(QFile::encodeName(D + "fifo.zip").constData(), 0644) == 0);
}

void tst_FolderType::getFolderType_data()
{
    QTest::addColumn<QString>("Path");
    QTest::addColumn<TFolderType>("Type");
    QTest::addColumn<QString>("ArchiveFile");
    QTest::addColumn<QString>("InnerFolder");
    const QString D = FDir.path() + QLatin1Char('/');
    QTest::newRow("empty") << "" << ftFolder << "" << "";
    QTest::newRow("root") << "/" << ftFolder << "" << "";
    QTest::newRow("folder") << D + "dir/" << ftFolder << "" << "";
    QTest::newRow("folder without slash") << D + "dir" << ftFolder << "" << "";
    QTest::newRow("link to a folder") << D + "dirlink/" << ftFolder << "" << "";
    // The path is cut after the regular file: "a.zip/docs/sub/" gives the archive "a.zip" and the
    // inner folder "docs/sub/". The archive itself gives an empty inner folder.
    QTest::newRow("archive root") << D + "a.zip/" << ftZIP << D + "a.zip" << "";
    QTest::newRow("archive inner folder") << D + "a.zip/docs/" << ftZIP << D + "a.zip" << "docs/";
    QTest::newRow("archive deeper folder") << D + "a.zip/docs/sub/" << ftZIP << D + "a.zip" << "docs/sub/";
    // The archive is reported under the path of the link, not under that of its target.
    QTest::newRow("archive through a link") << D + "link.zip/x/" << ftZIP << D + "link.zip" << "x/";
    QTest::newRow("7-Zip in a folder") << D + "dir/b.7z/" << ft7zip << D + "dir/b.7z" << "";
    QTest::newRow("RAR, upper-case extension") << D + "c.RAR/in/" << ftRAR << D + "c.RAR" << "in/";
    // ArchiveFile is filled here although the type is ftFolder, so a caller has to test the type
    // and not whether ArchiveFile is empty.
    QTest::newRow("plain file") << D + "t.txt/" << ftFolder << D + "t.txt" << "";
    QTest::newRow("path below a plain file") << D + "t.txt/sub/" << ftFolder << D + "t.txt" << "sub/";
    // Nothing on this path exists as a file, so both parts stay empty, unlike a path below a plain
    // file.
    QTest::newRow("path below a missing folder") << D + "missing/deeper/" << ftFolder << "" << "";
    QTest::newRow("relative missing path") << "missing/deeper/" << ftFolder << "" << "";
    // Handled like a plain file: the path is split at it, but the type does not become ftZIP.
    QTest::newRow("FIFO with an archive name") << D + "fifo.zip/x/" << ftFolder << D + "fifo.zip" << "x/";
    QTest::newRow("network root") << "smb://" << ftNetwork << "" << "";
    QTest::newRow("network root, upper case") << "SMB://" << ftNetwork << "" << "";
    // The root and a server are network locations; from the share on, a path counts as an ordinary
    // folder. The scheme may be in any case.
    QTest::newRow("server") << "smb://srv/" << ftNetwork << "" << "";
    QTest::newRow("share") << "smb://srv/share/" << ftFolder << "" << "";
    QTest::newRow("folder of a share") << "Smb://srv/share/dir/" << ftFolder << "" << "";
}

void tst_FolderType::getFolderType()
{
    QFETCH(QString, Path);
    const TFolderLocation Location = GetFolderType(Path);
    QTEST(Location.FolderType, "Type");
    QTEST(Location.ArchiveFile, "ArchiveFile");
    QTEST(Location.InnerFolder, "InnerFolder");
}

void tst_FolderType::archiveTypeOfName_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<TFolderType>("Type");
    QTest::newRow("zip") << "a.zip" << ftZIP;
    QTest::newRow("ZIP") << "A.ZIP" << ftZIP;
    QTest::newRow("gro") << "a.gro" << ftZIP;
    QTest::newRow("pkr") << "/d/a.Pkr" << ftZIP;
    QTest::newRow("rar") << "a.rar" << ftRAR;
    QTest::newRow("7z") << "a.7Z" << ft7zip;
    // Only the text after the last dot decides, so a ZIP name with ".txt" added is no archive.
    QTest::newRow("last extension counts") << "a.zip.txt" << ftFolder;
    QTest::newRow("tar.gz") << "a.tar.gz" << ftFolder;
    QTest::newRow("no extension") << "zip" << ftFolder;
    // The dot belongs to a folder in the path and must not lend its extension to "readme".
    QTest::newRow("dot only in a folder") << "/d/x.zip/readme" << ftFolder;
    // A name that starts with its only dot still counts as having an extension.
    QTest::newRow("extension alone") << ".zip" << ftZIP;
}

void tst_FolderType::archiveTypeOfName()
{
    QFETCH(QString, Name);
    QTEST(ArchiveTypeOfName(Name), "Type");
}

QTEST_GUILESS_MAIN(tst_FolderType)
#include "tst_FolderType.moc"
