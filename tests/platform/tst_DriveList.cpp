#include "platform/DriveList.h"

#include <QtTest>

class tst_DriveList : public QObject
{
    Q_OBJECT
private slots:
    void rootFolder_data();
    void rootFolder();
};

void tst_DriveList::rootFolder_data()
{
    QTest::addColumn<QString>("Location");
    QTest::addColumn<QString>("Root");
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("empty") << "" << "/";
    QTest::newRow("on the root drive") << "/home/u/docs/" << "/";
    QTest::newRow("deeper drive wins") << "/media/stick/inner/deep/" << "/media/stick/inner/";
    QTest::newRow("drive itself") << "/media/stick/" << "/media/stick/";
    QTest::newRow("without the trailing slash") << "/media/stick" << "/media/stick/";
    QTest::newRow("name that only begins like a drive") << "/media/sticks/a/" << "/";
    QTest::newRow("archive on a drive") << "/media/stick/a.zip/docs/" << "/media/stick/";
    QTest::newRow("network") << "smb://" << "smb://";
    QTest::newRow("server") << "smb://srv/" << "smb://";
    QTest::newRow("share") << "smb://srv/share/dir/sub/" << "smb://srv/share/";
    QTest::newRow("share without the trailing slash") << "smb://srv/share" << "smb://srv/share/";
    QTest::newRow("scheme in any case") << "SMB://srv/share/dir/" << "SMB://srv/share/";
}

void tst_DriveList::rootFolder()
{
    QFETCH(QString, Location);
    std::vector<TDrive> Drives(3);
    Drives[0].Id = "/";
    Drives[1].Id = "/media/stick/";
    Drives[2].Id = "/media/stick/inner/";
    QTEST(RootFolderOf(Location, Drives), "Root");
}

QTEST_GUILESS_MAIN(tst_DriveList)
#include "tst_DriveList.moc"
