/*
 * Checks the texts and colours made from a folder's counts and sizes, and the lookup of the drive
 * that holds a location. The item tests fill a TFolderInformation by hand through Folder(), so
 * they read no disk, and compare what FolderInformationItems() returns. The drive tests call
 * ReadDriveInformation(), first with a made-up drive list and then with the drives of the running
 * machine. Both halves share one convention: a negative drive total is a state and not a size.
 */
#include "browser/core/DriveInformationThread.h"
#include "browser/core/FolderInformationText.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// 1.5 * MB is 1572864 bytes and is expected as "1.5 MB", so the displayed units are powers of
// 1024.
constexpr qint64 MB = qint64(1) << 20, GB = qint64(1) << 30;

// Some arguments double as states. The rows below use -2 as Selected for a folder still loading,
// and negative drive sizes for a drive that is being read (-1), has no disc (-2) or gives no
// information (-3 and below). DriveName is left alone, so a test sets it afterwards.
TFolderInformation Folder(int Total, int Selected, qint64 TotalSize, qint64 SelectedSize, qint64 DriveTotal,
                          qint64 DriveFree)
{
    TFolderInformation Info;
    Info.TotalCount = Total;
    Info.SelectedCount = Selected;
    Info.TotalSize = TotalSize;
    Info.SelectedSize = SelectedSize;
    Info.DriveTotal = DriveTotal;
    Info.DriveFree = DriveFree;
    Info.DriveLetter = QStringLiteral("/");
    return Info;
}

QStringList Texts(const std::vector<TFolderInformationItem> &Items)
{
    QStringList Out;
    for (const TFolderInformationItem &Item : Items)
        Out << Item.Text;
    return Out;
}

} // namespace

class tst_FolderInformationText : public QObject
{
    Q_OBJECT
  private slots:
    // The expected texts use a decimal point, as in "1.5 MB"; the C locale keeps them independent
    // of the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void items_data();
    void items();
    void driveTextColour_data();
    void driveTextColour();
    void alternativeTextReplacesCounts();
    void driveOfLocation_data();
    void driveOfLocation();
    void driveOfRealFolder();
};

void tst_FolderInformationText::items_data()
{
    QTest::addColumn<TFolderInformation>("Info");
    QTest::addColumn<QString>("DriveName");
    QTest::addColumn<QStringList>("Expected");
    // 2 GB of 50 GB gives the 4.0%. The drive name appears in brackets here, while the rows with
    // an empty name have no brackets.
    QTest::newRow("no selection") << Folder(12, 0, qint64(1.5 * MB), -1, 50 * GB, 2 * GB) << "System"
                                  << QStringList{"12 object(s)", "size: 1.5 MB",
                                                 "/ (System) total: 50.0 GB free: 2.0 GB (4.0%)"};
    QTest::newRow("3 of 12 selected") << Folder(12, 3, qint64(1.5 * MB), 2048, 50 * GB, 2 * GB) << ""
                                      << QStringList{"3 of 12 object(s)", "2.0 KB of 1.5 MB selected",
                                                     "/ total: 50.0 GB free: 2.0 GB (4.0%)"};
    // With Selected at -2 the total of 250 is read as the number loaded so far, and the size item
    // is left out.
    QTest::newRow("loading") << Folder(250, -2, 0, -1, 50 * GB, 2 * GB) << ""
                             << QStringList{"loading folder (250 done)", "/ total: 50.0 GB free: 2.0 GB (4.0%)"};
    QTest::newRow("drive being read") << Folder(1, 0, 5, -1, -1, -1) << ""
                                      << QStringList{"1 object(s)", "size: 5 B", "/ reading drive information"};
    QTest::newRow("no disc: no counts") << Folder(12, 0, 5, -1, -2, -2) << "" << QStringList{"/ no disc in drive"};
    // The states -3 and -4 share their drive text but differ in the rest: -3 still lists count and
    // size, -4 drops both, as -2 does.
    QTest::newRow("no information: counts kept")
        << Folder(2, 0, 5, -1, -3, -3) << "" << QStringList{"2 object(s)", "size: 5 B", "/ no information available"};
    QTest::newRow("below -3: no counts") << Folder(2, 0, 5, -1, -4, -4) << ""
                                         << QStringList{"/ no information available"};
}

void tst_FolderInformationText::items()
{
    QFETCH(TFolderInformation, Info);
    QFETCH(QString, DriveName);
    Info.DriveName = DriveName;
    QTEST(Texts(FolderInformationItems(Info)), "Expected");
}

void tst_FolderInformationText::driveTextColour_data()
{
    QTest::addColumn<qint64>("Total");
    QTest::addColumn<qint64>("Free");
    QTest::addColumn<int>("Red");
    // Red grows as free space falls below a tenth: (1 - 10 * 2 / 50) * 255 = 0.6 * 255 = 153.
    QTest::newRow("2 of 50 free") << 50 * GB << 2 * GB << 153;
    QTest::newRow("a tenth free") << qint64(1000) << qint64(100) << 0;
    // The same formula would give 1 - 10 * 0.5 = -4 here, so the result has to be limited to 0.
    QTest::newRow("half free") << qint64(1000) << qint64(500) << 0;
    QTest::newRow("nothing free") << qint64(1000) << qint64(0) << 255;
    QTest::newRow("2.5 rounds to even") << qint64(5100) << qint64(505) << 2; // (1 - 10 * 505 / 5100) * 255 = 2.5
    // Without a disc the text is fully red, although no ratio can be formed from -2 and -2; a
    // drive being read stays at 0.
    QTest::newRow("no disc") << qint64(-2) << qint64(-2) << 255;
    QTest::newRow("being read") << qint64(-1) << qint64(-1) << 0;
}

void tst_FolderInformationText::driveTextColour()
{
    QFETCH(qint64, Total);
    QFETCH(qint64, Free);
    // The drive text is the last item, whatever comes before it, which is why back() finds it for
    // the error states too.
    const std::vector<TFolderInformationItem> Items = FolderInformationItems(Folder(1, 0, 0, -1, Total, Free));
    QTEST(Items.back().Red, "Red");
    QVERIFY(!Items.back().Separated);
}

void tst_FolderInformationText::alternativeTextReplacesCounts()
{
    // A total of -2 would drop the counts by itself; the test shows that the alternative text
    // still comes first and the drive item stays.
    TFolderInformation Info = Folder(12, 0, 5, -1, -2, -2);
    Info.AlternativeText = QStringLiteral("Permission denied (error code: 13)");
    const std::vector<TFolderInformationItem> Items = FolderInformationItems(Info);
    QCOMPARE(Texts(Items), QStringList({"Permission denied (error code: 13)", "/ no disc in drive"}));
    QCOMPARE(Items.front().Red, 255);
    QVERIFY(Items.front().Bold && Items.front().Separated);
}

void tst_FolderInformationText::driveOfLocation_data()
{
    QTest::addColumn<QString>("Location");
    QTest::addColumn<QString>("Letter");
    QTest::addColumn<QString>("Name");
    QTest::addColumn<qint64>("Total");
    // The fixture drives are not mounted here, so their sizes cannot be read.
    QTest::newRow("network root") << "smb://"
                                  << "smb://"
                                  << "" << qint64(-3);
    // The scheme is matched without regard to case and returned in lower case; server, share and
    // folder play no part in the result.
    QTest::newRow("share") << "SMB://srv/share/dir/"
                           << "smb://"
                           << "" << qint64(-3);
    // Letter comes back without the trailing slash that the drive list has. A removable or optical
    // drive that cannot be read counts as empty (-2), a fixed one as without information (-3).
    QTest::newRow("removable without medium") << "/media/ov-test-stick/docs/"
                                              << "/media/ov-test-stick"
                                              << "" << qint64(-2);
    QTest::newRow("optical without disc") << "/media/ov-test-cd/"
                                          << "/media/ov-test-cd"
                                          << "" << qint64(-2);
    // The location runs on into an archive, yet the drive is still found by its leading path.
    // "Data" is returned as the name, while the captions equal to the last part of their path come
    // back empty.
    QTest::newRow("fixed drive gone") << "/mnt/ov-test-disk/a.zip/inner/"
                                      << "/mnt/ov-test-disk"
                                      << "Data" << qint64(-3);
}

void tst_FolderInformationText::driveOfLocation()
{
    QFETCH(QString, Location);
    // "/" is listed first and is a prefix of each local path in the rows, so a lookup that stopped
    // at the first match would fail them.
    const std::vector<TDrive> Drives = {
        {"/", "/", dtFixed, "/dev/sda1", "ext4"},
        {"/media/ov-test-stick/", "ov-test-stick", dtRemovable, "/dev/sdb1", "vfat"},
        {"/media/ov-test-cd/", "ov-test-cd", dtCDROM, "/dev/sr0", "iso9660"},
        {"/mnt/ov-test-disk/", "Data", dtFixed, "/dev/sdc1", "ext4"},
    };
    const TDriveInformation Info = ReadDriveInformation(Location, Drives);
    QTEST(Info.Letter, "Letter");
    QTEST(Info.Name, "Name");
    QTEST(Info.Total, "Total");
    // When the sizes cannot be read, both fields carry the same state number.
    QCOMPARE(Info.Free, Info.Total);
}

void tst_FolderInformationText::driveOfRealFolder()
{
    QTemporaryDir Dir;
    const std::vector<TDrive> Drives = ReadDrives();
    const TDriveInformation Info = ReadDriveInformation(Dir.path() + "/", Drives);
    // At least 1 rules out all the negative states. Free may be 0, since a full disk is a valid
    // answer.
    QVERIFY(Info.Total >= 1);
    QVERIFY(Info.Free >= 0 && Info.Free <= Info.Total);
    QVERIFY((Dir.path() + "/").startsWith(Info.Letter));
}

QTEST_GUILESS_MAIN(tst_FolderInformationText)
#include "tst_FolderInformationText.moc"
