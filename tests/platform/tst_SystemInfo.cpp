/*
 * Tests the version text, the system name, the memory figures and the drive list. The parsers get
 * literal text in the form of Linux's os-release, meminfo and mountinfo, which keeps their
 * expected values independent of the machine. PhysicalMemory and ReadDrives query the running
 * system, so the tests ask no more than a non-empty result of them.
 */
#include "platform/DriveList.h"
#include "platform/SystemInfo.h"

#include <QtTest>

class tst_SystemInfo : public QObject
{
    Q_OBJECT
private slots:
    void versionText();
    void osName_data();
    void osName();
    void memory();
    void mountInfo();
};

void tst_SystemInfo::versionText()
{
    QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(VersionText()).hasMatch());
}

void tst_SystemInfo::osName_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QString>("Name");
    // PRETTY_NAME wins although NAME comes first in the text, and the quotes are removed.
    QTest::newRow("pretty") << "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                            << "Debian GNU/Linux 12 (bookworm)";
    QTest::newRow("name only") << "NAME='Alpine'\n" << "Alpine";
    QTest::newRow("empty") << "" << "Linux";
}

void tst_SystemInfo::osName()
{
    QFETCH(QString, Text);
    QTEST(OperatingSystemNameFrom(Text, "Linux"), "Name");
}

void tst_SystemInfo::memory()
{
    // Figures in kB are scaled by 1024, so 2048 kB gives 2097152 bytes. MemFree has a different
    // value to show that Available comes from MemAvailable.
    const TMemoryStatus S = PhysicalMemoryFrom("MemTotal:       16384 kB\nMemFree: 1 kB\nMemAvailable:    2048 kB\n");
    QCOMPARE(S.Total, 16384LL * 1024);
    QCOMPARE(S.Available, 2048LL * 1024);
    QVERIFY(PhysicalMemory().Total > 0);
}

void tst_SystemInfo::mountInfo()
{
    // The fifth field is the mount point, where \040 is an octal escape for a space; the file
    // system type and the source follow the lone dash. The proc, devtmpfs and cgroup2 mounts must
    // be dropped, while tmpfs on /tmp stays.
    const QByteArray Text =
        "22 1 0:21 / /proc rw - proc proc rw\n"
        "30 1 8:17 / /media/My\\040Stick rw - vfat /dev/sdb1 rw\n"
        "25 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "26 25 0:5 / /dev rw - devtmpfs udev rw\n"
        "27 25 0:30 / /run/media/u/CD rw - iso9660 /dev/sr0 ro\n"
        "28 25 0:31 / /mnt/share rw - cifs //srv/share rw\n"
        "29 25 0:32 / /tmp rw - tmpfs tmpfs rw\n"
        "31 25 0:33 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";
    const std::vector<TDrive> Drives = ParseMountInfo(Text);
    QStringList Ids, Captions;
    for (const TDrive &D : Drives) {
        Ids << D.Id;
        Captions << D.Caption;
    }
    // The order is by path, not by input: /mnt/share/ precedes the CD that was listed before it.
    // The type checks below index into this order.
    QCOMPARE(Ids, QStringList({"/", "/media/My Stick/", "/mnt/share/", "/run/media/u/CD/", "/tmp/"}));
    QCOMPARE(Captions, QStringList({"/", "My Stick", "share", "CD", "tmp"}));
    QCOMPARE(Drives[2].Type, dtRemote);
    QCOMPARE(Drives[3].Type, dtCDROM);
    QCOMPARE(Drives[4].Type, dtRAMDisk);
    QVERIFY(!ReadDrives().empty());
}

QTEST_GUILESS_MAIN(tst_SystemInfo)
#include "tst_SystemInfo.moc"
