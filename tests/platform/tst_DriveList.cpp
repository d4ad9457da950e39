/*
 * Checks how the kernel's mount table becomes a list of drives and what is worked out from that
 * list: the drives shown on the desktop, ejecting, the drive or root folder of a path, virtual
 * drives, sizes and changes between scans. Most tests are tables that feed fixed text, fixture
 * files or hand-built TDrive values to one function. Describe turns drives into strings so that
 * whole lists, order included, are compared at once. A few tests read the live system, and the
 * last one mounts a file system and needs root.
 */
#include "core/FileNameCodec.h"
#include "platform/DriveList.h"
#include "platform/ProgramFolders.h"

#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

// Qt Test pairs each slot with the one of the same name ending in _data, which fills the rows it
// is run with. A slot renamed without its partner loses its rows.
class tst_DriveList : public QObject
{
    Q_OBJECT
private slots:
    void parseMountInfo_data();
    void parseMountInfo();
    void parseFixtureFiles_data();
    void parseFixtureFiles();
    void desktopDrives_data();
    void desktopDrives();
    void canEject_data();
    void canEject();
    void diskLabel_data();
    void diskLabel();
    void driveOfPath_data();
    void driveOfPath();
    void rootFolder_data();
    void rootFolder();
    void virtualDrives();
    void driveSize();
    void changeList();
    void volumeList();
    void mountedTmpfsIsNoticed();
};

namespace {

// "Id TYPE Caption Device" for each drive, in list order.
QStringList Describe(const std::vector<TDrive> &Drives)
{
    // The five fields are joined by bars with the file system last. An empty field keeps its bar,
    // so a drive without a known file system ends in one, as the dangling link in virtualDrives
    // does.
    QStringList Lines;
    for (const TDrive &Drive : Drives)
        Lines << QStringList{Drive.Id, DriveTypeWord(Drive.Type), Drive.Caption, Drive.Device, Drive.FileSystem}.join(QLatin1Char('|'));
    return Lines;
}

// In this format the fifth field is the mount point, and the type and device follow the lone dash.
// The fourth field is the folder inside the file system that is mounted, which is "/" unless it is
// a bind mount or the like.
const QByteArray Root = "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n";
// For other drives the Id is the mount point with a slash added and the caption its last part. The
// root keeps its single slash as both.
const QString RootLine = "/|FIXED|/|/dev/vda|ext4";

} // namespace

void tst_DriveList::parseMountInfo_data()
{
    QTest::addColumn<QByteArray>("Text");
    QTest::addColumn<QStringList>("Drives");
    QTest::newRow("root alone") << Root << QStringList{RootLine};
    // The lines come in as /srv, /data, / and leave as /, /data/, /srv/, so the order of the table
    // does not show in the list.
    QTest::newRow("root first, then by path")
        << "30 27 8:2 / /srv rw - ext4 /dev/vdb rw\n29 27 8:1 / /data rw - xfs /dev/vdc rw\n" + Root
        << QStringList{RootLine, "/data/|FIXED|data|/dev/vdc|xfs", "/srv/|FIXED|srv|/dev/vdb|ext4"};
    // /runner begins with the same letters as the excluded /run but is a drive, so system folders
    // have to be matched by whole path parts.
    QTest::newRow("pseudo file systems and system folders")
        << Root + "21 27 0:20 / /proc rw - proc proc rw\n22 27 0:21 / /sys rw - sysfs sysfs rw\n"
                  "25 23 0:23 / /dev/shm rw - tmpfs tmpfs rw\n28 27 0:25 / /run rw - tmpfs tmpfs rw\n"
                  "41 31 0:38 / /cgroup rw - cgroup2 cgroup2 rw\n42 27 0:39 / /auto rw - autofs systemd-1 rw\n"
                  "43 27 0:40 / /runner rw - ext4 /dev/vdd rw\n"
        << QStringList{RootLine, "/runner/|FIXED|runner|/dev/vdd|ext4"};
    // The same file system type is dropped under /run and /dev in the row above, so it is the
    // place that excludes those mounts, not tmpfs itself.
    QTest::newRow("tmpfs is a RAM disk") << Root + "50 27 0:44 / /tmp rw - tmpfs tmpfs rw\n"
                                         << QStringList{RootLine, "/tmp/|RAMDISK|tmp|tmpfs|tmpfs"};
    QTest::newRow("network mounts")
        << Root + "60 27 0:40 / /nas rw - nfs4 nas:/export rw\n61 27 0:41 / /share rw - cifs //srv/public rw\n"
                  "62 27 0:42 / /remote rw - fuse.sshfs u@host: rw\n"
        << QStringList{RootLine, "/nas/|REMOTE|nas|nas:/export|nfs4", "/remote/|REMOTE|remote|u@host:|fuse.sshfs",
               "/share/|REMOTE|share|//srv/public|cifs"};
    // Two things make a drive removable here. STICK and CARD lie in media folders, while /mnt/usb
    // counts because parseMountInfo passes its device /dev/sdc1 in the set of removable ones.
    QTest::newRow("removable media folders and devices")
        << Root + "80 27 8:17 / /run/media/u/STICK rw - vfat /dev/sdb1 rw\n81 27 8:18 / /media/u/CARD rw - exfat /dev/mmcblk0p1 rw\n"
                  "82 27 8:19 / /mnt/usb rw - ext4 /dev/sdc1 rw\n"
        << QStringList{RootLine, "/media/u/CARD/|REMOVE|CARD|/dev/mmcblk0p1|exfat", "/mnt/usb/|REMOVE|usb|/dev/sdc1|ext4",
               "/run/media/u/STICK/|REMOVE|STICK|/dev/sdb1|vfat"};
    // /media/cdrom lies in a media folder as well, yet it comes out as CDROM, so the optical check
    // has to win over the one for removable media.
    QTest::newRow("optical drives")
        << Root + "90 27 11:0 / /media/cdrom ro - iso9660 /dev/sr0 ro\n91 27 11:1 / /mnt/dvd ro - udf /dev/sr1 ro\n"
        << QStringList{RootLine, "/media/cdrom/|CDROM|cdrom|/dev/sr0|iso9660", "/mnt/dvd/|CDROM|dvd|/dev/sr1|udf"};
    // The table writes awkward characters as three octal digits: \040 is a blank, \011 a tab and
    // \134 a backslash. The mount point decodes to "/mnt/my disk", a tab, "tab", a backslash and
    // "back"; the device is decoded in the same way.
    QTest::newRow("octal escapes in mount point and device")
        << Root + "70 27 8:1 / /mnt/my\\040disk\\011tab\\134back rw - ext4 /dev/disk\\040x rw\n"
        << QStringList{RootLine, "/mnt/my disk\ttab\\back/|FIXED|my disk\ttab\\back|/dev/disk x|ext4"};
    // In \08 the second digit is not octal, and \0 at the end has too few digits, so both are kept
    // as they stand.
    QTest::newRow("a backslash without three octal digits stays")
        << Root + "70 27 8:1 / /mnt/a\\08b\\0 rw - ext4 /dev/x rw\n" << QStringList{RootLine, "/mnt/a\\08b\\0/|FIXED|a\\08b\\0|/dev/x|ext4"};
    // \377 is the byte 0xff, which is not valid UTF-8. It has to come out as the string
    // DecodeFileName gives for that byte, so that the path can be turned back into the real name.
    QTest::newRow("invalid UTF-8 in a mount point is kept as bytes")
        << Root + "70 27 8:1 / /mnt/\\377name rw - ext4 /dev/x rw\n"
        << QStringList{RootLine, "/mnt/" + DecodeFileName("\xff") + "name/|FIXED|" + DecodeFileName("\xff") + "name|/dev/x|ext4"};
    // The number of optional fields varies, three here and none in the other rows, so the type has
    // to be found from the dash and not by counting from the start.
    QTest::newRow("optional fields before the separator")
        << Root + "70 27 8:1 / /opt rw shared:1 master:2 propagate_from:3 - ext4 /dev/x rw\n"
        << QStringList{RootLine, "/opt/|FIXED|opt|/dev/x|ext4"};
    // Both lines name /mnt. The later mount covers the earlier one, so one drive is listed, with
    // the type and device of the tmpfs.
    QTest::newRow("the last of stacked mounts is visible")
        << Root + "70 27 8:1 / /mnt rw - ext4 /dev/x rw\n71 70 0:50 / /mnt rw - tmpfs tmpfs rw\n"
        << QStringList{RootLine, "/mnt/|RAMDISK|mnt|tmpfs|tmpfs"};
    // Both lines mount a part of /dev/vda, as their fourth field shows. /work is in the folder
    // list of parseMountInfo and stays; /etc/hosts is not, so it is taken for a file and left out.
    QTest::newRow("bind mount of a folder and of a file")
        << Root + "72 27 254:0 /home/u/p /work rw - ext4 /dev/vda rw\n73 27 254:0 /var/x/hosts /etc/hosts rw - ext4 /dev/vda rw\n"
        << QStringList{RootLine, "/work/|FIXED|work|/dev/vda|ext4"};
    // The same kind of image is listed at /mnt/image, so the place under /snap decides and not
    // squashfs or the loop device.
    QTest::newRow("snap images are no drives")
        << Root + "83 27 7:3 / /snap/core22/1380 ro - squashfs /dev/loop3 ro\n84 27 7:4 / /mnt/image ro - squashfs /dev/loop4 ro\n"
        << QStringList{RootLine, "/mnt/image/|FIXED|image|/dev/loop4|squashfs"};
    // In turn: too few fields, twice; nothing after the dash; no dash at all; a mount point that
    // is not absolute; an empty line. The good line at the end proves that parsing goes on after
    // each of them.
    QTest::newRow("malformed lines are skipped")
        << QByteArray("garbage\n1 2 3\n70 27 8:1 / /x rw - \n71 27 8:1 / /y rw ext4 /dev/x\n72 27 8:1 / relative rw - ext4 /dev/x rw\n\n")
               + Root
        << QStringList{RootLine};
    QTest::newRow("empty") << QByteArray() << QStringList{};
}

void tst_DriveList::parseMountInfo()
{
    QFETCH(QByteArray, Text);
    const QSet<QString> Removable{"/dev/sdc1"};
    const QStringList Folders{"/work"};
    // The callback stands in for asking the disk whether a mount point is a folder. Rows such as
    // /srv are not in Folders and are still listed, so its answer matters for mounts of a part of
    // a file system, not for whole ones.
    QTEST(Describe(ParseMountInfo(Text, Removable, [&](const QString &Point) { return Folders.contains(Point); })), "Drives");
}

void tst_DriveList::parseFixtureFiles_data()
{
    QTest::addColumn<QString>("File");
    QTest::addColumn<QStringList>("Drives");
    QTest::newRow("container with an overlay root")
        << "mountinfo_container.txt"
        << QStringList{"/|FIXED|/|overlay|overlay", "/tmp/|RAMDISK|tmp|tmpfs|tmpfs", "/work/|FIXED|work|/dev/vda1|ext4"};
    QTest::newRow("desktop") << "mountinfo_desktop.txt"
                             << QStringList{"/|FIXED|/|/dev/nvme0n1p2|ext4", "/boot/efi/|FIXED|efi|/dev/nvme0n1p1|vfat",
                                    "/home/user/nas/|REMOTE|nas|nas.local:/export/home|nfs4",
                                    "/media/cdrom/|CDROM|cdrom|/dev/sr0|iso9660", "/mnt/backup/|FIXED|backup|/dev/sdc1|ext4",
                                    "/mnt/win share/|REMOTE|win share|//srv/public|cifs",
                                    "/run/media/user/USB STICK/|REMOVE|USB STICK|/dev/sdb1|vfat"};
}

void tst_DriveList::parseFixtureFiles()
{
    QFETCH(QString, File);
    QFile Fixture(qEnvironmentVariable("OV_TEST_DATA") + "/" + File);
    QVERIFY(Fixture.open(QIODevice::ReadOnly));
    // No device is given as removable, so /mnt/backup on /dev/sdc1 is FIXED here, while the table
    // above has the same device as REMOVE.
    QTEST(Describe(ParseMountInfo(Fixture.readAll(), {}, [](const QString &Point) { return Point == "/work"; })), "Drives");
}

void tst_DriveList::desktopDrives_data()
{
    QTest::addColumn<QString>("File");
    QTest::addColumn<QString>("Home");
    QTest::addColumn<QString>("User");
    QTest::addColumn<bool>("Root");
    QTest::addColumn<QStringList>("Shown");
    // Every list ends with what ReadDrives adds to the mounts: a gvfs share and a virtual drive.
    const QStringList Added{"/run/user/1000/gvfs/smb-share:server=srv,share=pub/", "/opt/ov/VirtualDrives/X/"};
    // The home folder is no mount in this fixture. It is added as a drive of its own and takes its
    // place in path order, between "/" and the share below it.
    QTest::newRow("desktop: /boot/efi and snap images are left out") << "mountinfo_desktop.txt"
                                                                     << "/home/user/"
                                                                     << "user" << false
                                                                     << QStringList{"/",
                                                                                    "/home/user/ HOME",
                                                                                    "/home/user/nas/",
                                                                                    "/media/cdrom/",
                                                                                    "/mnt/backup/",
                                                                                    "/mnt/win share/",
                                                                                    "/run/media/user/USB STICK/"} +
                                                                            Added;
    QTest::newRow("container: no overlay, no tmpfs, no bind mounts of the project")
        << "mountinfo_container.txt"
        << "/root/"
        << "root" << true << QStringList{"/", "/root/ HOME"} + Added;
    // The media of another user, /run/media/bob/DISK/, are missing from this list and present in
    // the next, which reads the same fixture as root.
    QTest::newRow("busy machine as a user")
        << "mountinfo_busy.txt"
        << "/home/anna/"
        << "anna" << false
        << QStringList{"/",           "/home/anna/ HOME",     "/home/anna/remote/", "/media/anna/CARD/", "/mnt/ram/",
                       "/net/share/", "/run/media/anna/USB/", "/srv/dvd/",          "/srv/usb/"} +
               Added;
    QTest::newRow("busy machine as root: every user's media")
        << "mountinfo_busy.txt"
        << "/root/"
        << "root" << true
        << QStringList{"/",         "/root/ HOME", "/home/anna/remote/",   "/media/anna/CARD/",
                       "/mnt/ram/", "/net/share/", "/run/media/anna/USB/", "/run/media/bob/DISK/",
                       "/srv/dvd/", "/srv/usb/"} +
               Added;
    // /mnt/backup/ is already a drive, so it gets the mark itself and keeps its place; a second
    // entry for the same Id would show it twice.
    QTest::newRow("a home that is a mount of its own is marked, not repeated")
        << "mountinfo_desktop.txt"
        << "/mnt/backup/"
        << "user" << false
        << QStringList{"/",
                       "/home/user/nas/",
                       "/media/cdrom/",
                       "/mnt/backup/ HOME",
                       "/mnt/win share/",
                       "/run/media/user/USB STICK/"} +
               Added;
    // The root drive stays unmarked even though its Id equals the home folder.
    QTest::newRow("home at the root: no home drive") << "mountinfo_container.txt"
                                                     << "/"
                                                     << "nobody" << false << QStringList{"/"} + Added;
}

void tst_DriveList::desktopDrives()
{
    QFETCH(QString, File);
    QFETCH(QString, Home);
    QFETCH(QString, User);
    QFETCH(bool, Root);
    QFile Fixture(qEnvironmentVariable("OV_TEST_DATA") + "/" + File);
    QVERIFY(Fixture.open(QIODevice::ReadOnly));
    // Each mount point is called a folder here, so the parser lets bind mounts through and leaving
    // them out falls to DesktopDrives.
    std::vector<TDrive> Drives = ParseMountInfo(Fixture.readAll(), {"/dev/sdd1"}, [](const QString &) { return true; });
    TDrive Share{"/run/user/1000/gvfs/smb-share:server=srv,share=pub/",
                 "smb-share:server=srv,share=pub",
                 dtRemote,
                 {},
                 "fuse.gvfsd-fuse"};
    TDrive Virtual{"/opt/ov/VirtualDrives/X/", "X:", dtFixed, "/data/x/", "xfs", true};
    // Appended after the sorted mounts, the share before the virtual drive. The expected lists
    // keep them last in this order, although /opt would sort before /run, so DesktopDrives must
    // not sort the whole list anew.
    Drives.push_back(Share);
    Drives.push_back(Virtual);
    const size_t All = Drives.size();
    QStringList Shown;
    for (const TDrive &Drive : DesktopDrives(Drives, {Home, User, Root}))
        Shown << Drive.Id + (Drive.Home ? " HOME" : "");
    QTEST(Shown, "Shown");
    QCOMPARE(Drives.size(), All); // the drive list itself stays whole
}

void tst_DriveList::canEject_data()
{
    QTest::addColumn<int>("Type");
    QTest::addColumn<bool>("Virtual");
    QTest::addColumn<bool>("Ejectable");
    QTest::newRow("stick") << int(dtRemovable) << false << true;
    QTest::newRow("disc") << int(dtCDROM) << false << true;
    QTest::newRow("fixed disk") << int(dtFixed) << false << false;
    QTest::newRow("network") << int(dtRemote) << false << false;
    QTest::newRow("RAM disk") << int(dtRAMDisk) << false << false;
    // A virtual drive can have the type of the medium its folder lies on, but it is only a link,
    // so the type alone must not make it ejectable.
    QTest::newRow("virtual drive on a stick") << int(dtRemovable) << true << false;
}

void tst_DriveList::canEject()
{
    QFETCH(int, Type);
    QFETCH(bool, Virtual);
    TDrive Drive;
    // The table carries the type as an int, which Qt Test can store without the enum being
    // registered.
    Drive.Type = TDriveType(Type);
    Drive.Virtual = Virtual;
    QTEST(CanEject(Drive), "Ejectable");
}

void tst_DriveList::diskLabel_data()
{
    QTest::addColumn<QString>("LinkName");
    QTest::addColumn<QString>("Label");
    QTest::newRow("plain") << "BACKUP" << "BACKUP";
    // The link name writes a byte as \x and two hex digits: \x20 is a blank and \x2f a slash,
    // which no file name could hold itself.
    QTest::newRow("blank and slash") << "My\\x20Stick\\x2fA" << "My Stick/A";
    // The two escapes together form one character, so the bytes have to be gathered before they
    // are read as UTF-8. Decoding them one at a time would give two wrong characters.
    QTest::newRow("UTF-8 bytes") << "Fotos\\xc3\\xa4" << QString::fromUtf8("Fotos\xc3\xa4");
    // ZZ are no hex digits and \x4 has only one, so the text passes through unchanged.
    QTest::newRow("not an escape") << "a\\xZZ\\x4" << "a\\xZZ\\x4";
}

void tst_DriveList::diskLabel()
{
    QFETCH(QString, LinkName);
    QTEST(DecodeDiskLabel(LinkName), "Label");
}

void tst_DriveList::driveOfPath_data()
{
    QTest::addColumn<QString>("Path");
    QTest::addColumn<QString>("Id");
    QTest::newRow("root") << "/" << "/";
    QTest::newRow("file on the root drive") << "/home/u/a.txt" << "/";
    QTest::newRow("mount point without slash") << "/media/stick" << "/media/stick/";
    QTest::newRow("deepest of nested drives") << "/media/stick/inner/x/" << "/media/stick/inner/";
    // "/media/sticks/" does not begin with "/media/stick/"; the slash at the end of each Id is
    // what keeps the two apart.
    QTest::newRow("a name that only begins like a drive") << "/media/sticks/" << "/";
    QTest::newRow("relative path") << "media/stick/" << "";
}

void tst_DriveList::driveOfPath()
{
    QFETCH(QString, Path);
    // The order is mixed on purpose of the check: taking the first match would give "/" for
    // /media/stick, and taking the last would give the outer drive for a path in the inner one.
    // The longest matching Id has to win.
    std::vector<TDrive> Drives(3);
    Drives[0].Id = "/media/stick/inner/";
    Drives[1].Id = "/";
    Drives[2].Id = "/media/stick/";
    const TDrive *Drive = DriveOfPath(Path, Drives);
    // No drive holds a relative path, so the pointer is null there and an empty Id stands for it
    // in the table.
    QTEST(Drive ? Drive->Id : QString(), "Id");
}

void tst_DriveList::rootFolder_data()
{
    QTest::addColumn<QString>("Location");
    QTest::addColumn<QString>("Root");
    QTest::newRow("root") << "/" << "/";
    // Unlike driveOfPath, which can answer that there is no drive, this function has a folder for
    // every row; an empty location gives "/".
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
    // The scheme is recognised in capitals but returned as it was written.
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

void tst_DriveList::virtualDrives()
{
    QTemporaryDir Temp;
    const QString Links = Temp.path() + "/VirtualDrives/";
    QVERIFY(QDir().mkpath(Links));
    QVERIFY(QDir().mkpath(Temp.path() + "/data/docs"));
    QVERIFY(QFile::link(Temp.path() + "/data/docs", Links + "X"));
    // The target does not exist, yet the link still makes a drive: FIXED, with no file system, as
    // no mount but the root holds its path.
    QVERIFY(QFile::link("/nowhere/at/all", Links + "M"));
    // An ordinary file among the links must not become a drive.
    QFile Plain(Links + "notalink");
    QVERIFY(Plain.open(QIODevice::WriteOnly));
    std::vector<TDrive> Mounts(2);
    Mounts[0].Id = "/";
    Mounts[1].Id = Temp.path() + "/data/";
    Mounts[1].Type = dtRemovable;
    Mounts[1].FileSystem = "vfat";
    // The caption is the link's name with a colon and the device is its target. X points into
    // Temp/data/, so it takes REMOVE and vfat from that mount. M comes before X although X was
    // created first.
    const QStringList Expected{Links + "M/|FIXED|M:|/nowhere/at/all/|", Links + "X/|REMOVE|X:|" + Temp.path() + "/data/docs/|vfat"};
    const std::vector<TDrive> Drives = ReadVirtualDrives(Links, Mounts);
    QCOMPARE(Describe(Drives), Expected);
    QVERIFY(Drives[0].Virtual);
    // A path inside a virtual drive belongs to it, not to the mount its link lies on.
    QCOMPARE(DriveOfPath(Links + "X/sub/", Drives)->Caption, "X:");
    QVERIFY(ReadVirtualDrives(Temp.path() + "/missing/", Mounts).empty());

    // VirtualDrivesFolder takes no argument, so this setting holds for the whole process and also
    // decides where ReadDrives looks below.
    SetProgramFolders({Temp.path() + "/", {}, {}, {}, {}, {}, {}});
    QCOMPARE(VirtualDrivesFolder(), Links);
    const std::vector<TDrive> All = ReadDrives();
    // What lies between depends on the machine, so only the ends are compared: the root mount
    // first, the virtual drives after the mounts.
    QCOMPARE(All.front().Id, "/");
    QCOMPARE(All.back().Caption, "X:");
}

void tst_DriveList::driveSize()
{
    const TDriveSize Root = ReadDriveSize("/");
    QVERIFY(Root.Total > 0);
    QVERIFY(Root.Free >= 0 && Root.Free <= Root.Total);
    const TDriveSize Missing = ReadDriveSize("/no/such/folder/");
    // A size of -1 means unknown, which keeps an unreadable folder apart from a drive that is full
    // and has 0 free.
    QCOMPARE(Missing.Total, -1);
    QCOMPARE(Missing.Free, -1);
}

void tst_DriveList::changeList()
{
    std::vector<TDrive> Drives(2);
    Drives[0].Id = "/";
    Drives[1].Id = "/mnt/";
    TDriveChangeList List;
    QVERIFY(!List.Check(Drives)); // the baseline
    QVERIFY(!List.Check(Drives));
    Drives[1].Caption = "renamed"; // a volume name is no drive change
    QVERIFY(!List.Check(Drives));
    // The type does count as a change, unlike the caption. The expected lines hold just the Id and
    // the type word.
    Drives[1].Type = dtRAMDisk;
    QVERIFY(List.Check(Drives));
    QCOMPARE(List.Lines(), (QStringList{"/ FIXED", "/mnt/ RAMDISK"}));
    Drives.pop_back();
    QVERIFY(List.Check(Drives));
    // A change is reported once: the check before has already taken the shorter list as its new
    // baseline.
    QVERIFY(!List.Check(Drives));
}

void tst_DriveList::volumeList()
{
    std::vector<TDrive> Drives(2);
    Drives[0].Id = "/";
    Drives[1].Id = "/mnt/";
    Drives[1].Caption = "old";
    TDriveVolumeList List;
    Drives[1].Caption = "first";
    QVERIFY(List.Check(Drives).empty()); // the first scan reports nothing
    Drives[1].Caption = "second";
    // Drives are compared by caption under the same Id, and the result carries the new name,
    // "second", not the one it replaced.
    const std::vector<TDrive> Changed = List.Check(Drives);
    QCOMPARE(Changed.size(), 1u);
    QCOMPARE(Changed[0].Caption, "second");
    // The copy has a caption but an Id not met before, so there is no earlier name to compare it
    // with.
    Drives.push_back(Drives[1]);
    Drives.back().Id = "/new/";
    QVERIFY(List.Check(Drives).empty()); // a new drive is no renamed one
}

void tst_DriveList::mountedTmpfsIsNoticed()
{
    if (geteuid() != 0)
        QSKIP("mounting needs root");
    QTemporaryDir Temp;
    // The blank in the name makes the kernel write an escape into its table, so decoding is tested
    // on real input too.
    const QString Point = Temp.path() + "/ram disk";
    QVERIFY(QDir().mkpath(Point));
    TDriveChangeList List;
    List.Check(ReadDrives());
    if (mount("tmpfs", EncodeFileName(Point).constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("tmpfs cannot be mounted here");
    // The list is read and the mount removed before anything is checked, because a failed check
    // returns at once and would leave the tmpfs mounted.
    const std::vector<TDrive> Mounted = ReadDrives();
    umount(EncodeFileName(Point).constData());
    QVERIFY(List.Check(Mounted));
    const TDrive *Drive = DriveOfPath(Point + "/x", Mounted);
    QVERIFY(Drive);
    QCOMPARE(Drive->Id, Point + "/");
    QCOMPARE(Drive->Type, dtRAMDisk);
    QCOMPARE(Drive->Caption, "ram disk");
    // With the mount gone the drive has vanished again, which is a second change against the list
    // checked above.
    QVERIFY(List.Check(ReadDrives()));
}

QTEST_GUILESS_MAIN(tst_DriveList)
#include "tst_DriveList.moc"
