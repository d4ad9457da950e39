/*
 * Checks a bar of drive buttons with a mask field: which buttons a list of drives gives, which one
 * is checked for a location, and how the bar and a file list keep folder and mask in step.
 * Captions() writes the buttons as texts with "*" behind a checked one, so one comparison covers
 * names, order and state. Except in the last case the bar has no notifier and shows just the
 * drives the test hands it. The last case mounts a real file system and needs a notifier to find
 * it, to report it to the bar and to notice when it is gone.
 */
#include "base/TranslationStrings.h"
#include "browser/core/DriveChangeNotifier.h"
#include "browser/core/FileList.h"
#include "browser/ui/DriveSelectionBar.h"
#include "core/FileNameCodec.h"

#include <QtTest>

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

class tst_DriveSelectionBar : public QObject
{
    Q_OBJECT
private slots:
    void buttonsForDrives();
    void currentDrive_data();
    void currentDrive();
    void clickOpensDrive();
    void maskText_data();
    void maskText();
    void mountedTmpfsGetsAButton();
};

namespace {

std::vector<TDrive> FixtureDrives()
{
    std::vector<TDrive> Drives(4);
    // Every other path in this list starts with "/" as well. The current drive therefore has to be
    // the longest path that matches, not the first.
    Drives[0] = {"/", "/", dtFixed, "/dev/vda", "ext4"};
    Drives[1] = {"/media/cdrom/", "DISC 1", dtCDROM, "/dev/sr0", "iso9660"};
    Drives[2] = {"/mnt/nas/", "nas", dtRemote, "nas:/export", "nfs4"};
    Drives[3] = {"/run/media/u/A&B/", "A&B", dtRemovable, "/dev/sdb1", "vfat"};
    return Drives;
}

QStringList Captions(const TDriveSelectionBar &Bar)
{
    QStringList Texts;
    for (QAction *Button : Bar.DriveButtons())
        Texts << Button->text() + (Button->isChecked() ? "*" : "");
    return Texts;
}

} // namespace

void tst_DriveSelectionBar::buttonsForDrives()
{
    TDriveSelectionBar Bar(nullptr);
    QSignalSpy Rebuilt(&Bar, &TDriveSelectionBar::DriveCountChanged);
    Bar.RebuildDriveButtons(FixtureDrives());
    // One signal for the whole rebuild, not one per button.
    QCOMPARE(Rebuilt.count(), 1);
    // A caption's "&" is shown, not taken for a mnemonic.
    QCOMPARE(Captions(Bar), (QStringList{"/", "DISC 1", "nas", "A&&B", "smb://"}));
    const QList<QAction *> Buttons = Bar.DriveButtons();
    for (QAction *Button : Buttons)
        QVERIFY(!Button->icon().isNull());
    QCOMPARE(Buttons[1]->toolTip(), "/media/cdrom/");
    // The network button is not among the drives passed in: four drives give five buttons, with
    // this one at the end.
    QCOMPARE(Buttons.last()->toolTip(), Tr(TStr::DroveSelectionBar_Network_Hint));
    QCOMPARE(Bar.MaskEdit()->text(), "*.*");
    QCOMPARE(Bar.MaskEdit()->toolTip(), Tr(TStr::DriveSelectionBar_MaskEdit_Hint));

    // A drive that went away loses its button; the checked drive stays checked.
    Bar.SetDrive("/mnt/nas/dir/");
    std::vector<TDrive> Fewer = FixtureDrives();
    // Takes out the disc, which moves "nas" from place 2 to place 1. The check has to follow the
    // drive and not the position.
    Fewer.erase(Fewer.begin() + 1);
    Bar.RebuildDriveButtons(Fewer);
    QCOMPARE(Captions(Bar), (QStringList{"/", "nas*", "A&&B", "smb://"}));
    QCOMPARE(Rebuilt.count(), 2);
}

void tst_DriveSelectionBar::currentDrive_data()
{
    QTest::addColumn<QString>("Location");
    QTest::addColumn<QString>("Drive");
    QTest::addColumn<QStringList>("Captions");
    // No drive has a path that begins /home/u/, so the root is left as the only match.
    QTest::newRow("root") << "/home/u/" << "/" << QStringList{"/*", "DISC 1", "nas", "A&&B", "smb://"};
    QTest::newRow("deepest drive") << "/media/cdrom/docs/" << "/media/cdrom/" << QStringList{"/", "DISC 1*", "nas", "A&&B", "smb://"};
    // The location goes on inside an archive, but the beginning of the path still decides the
    // drive.
    QTest::newRow("archive on a drive") << "/mnt/nas/a.zip/x/" << "/mnt/nas/" << QStringList{"/", "DISC 1", "nas*", "A&&B", "smb://"};
    QTest::newRow("network") << "smb://srv/share/" << "smb://" << QStringList{"/", "DISC 1", "nas", "A&&B", "smb://*"};
    QTest::newRow("no location: nothing checked") << "" << "" << QStringList{"/", "DISC 1", "nas", "A&&B", "smb://"};
}

void tst_DriveSelectionBar::currentDrive()
{
    QFETCH(QString, Location);
    TDriveSelectionBar Bar(nullptr);
    Bar.RebuildDriveButtons(FixtureDrives());
    // Checks one drive first, so that the rows also show the old check going away, above all for
    // the empty location.
    Bar.SetDrive("/media/cdrom/");
    Bar.SetDrive(Location);
    QTEST(Bar.Drive(), "Drive");
    QTEST(Captions(Bar), "Captions");
}

void tst_DriveSelectionBar::clickOpensDrive()
{
    QTemporaryDir Dir;
    TFileList List(1);
    List.SetCurrentFolder(Dir.path() + "/");
    TDriveSelectionBar Bar(nullptr);
    std::vector<TDrive> Drives = FixtureDrives();
    // The temporary folder becomes a drive of its own; otherwise the list would already be on "/"
    // and the click would change nothing.
    Drives.push_back({Dir.path() + "/", "temp", dtRAMDisk, "tmpfs", "tmpfs"});
    Bar.RebuildDriveButtons(Drives);
    Bar.SetFileList(&List);
    // The bar takes over the folder the list is already in, without waiting for a change of
    // folder.
    QCOMPARE(Bar.Drive(), Dir.path() + "/");
    QSignalSpy Chosen(&Bar, &TDriveSelectionBar::DriveChanged);
    Bar.DriveButtons().first()->trigger();
    QCOMPARE(Chosen.count(), 1);
    QCOMPARE(Chosen.first().first().toString(), "/");
    QCOMPARE(List.CurrentFolder(), "/");
    QCOMPARE(Captions(Bar).first(), "/*");
    // No caption here contains "*" itself, so the filter counts checked buttons.
    QCOMPARE(Captions(Bar).filter("*").size(), 1);
}

void tst_DriveSelectionBar::maskText_data()
{
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QString>("Mask");
    QTest::newRow("as typed") << "*.c" << "*.c";
    QTest::newRow("list") << "*.c;*.h" << "*.c;*.h";
    QTest::newRow("empty") << "" << "*.*";
    QTest::newRow("blanks") << "  " << "*.*";
    QTest::newRow("star") << " * " << "*.*";
    // The mask is a list parted by semicolons. A single part "*.*" lets everything through, so the
    // whole list shrinks to it, wherever that part stands.
    QTest::newRow("all among others at the end") << "*.txt;*.*" << "*.*";
    QTest::newRow("all first") << "*.*;*.txt" << "*.*";
    QTest::newRow("all in the middle") << "*.c;*.*;*.h" << "*.*";
    // Only a whole part counts: this one begins with "*.*" but still limits the names.
    QTest::newRow("all-like name is kept") << "*.*x" << "*.*x";
}

void tst_DriveSelectionBar::maskText()
{
    QFETCH(QString, Typed);
    QTemporaryDir Dir;
    TFileList List(1);
    List.SetCurrentFolder(Dir.path() + "/");
    TDriveSelectionBar Bar(nullptr);
    Bar.SetFileList(&List);
    Bar.MaskEdit()->setText(Typed);
    // Return applies the text, and the field then shows the mask as the list took it, for example
    // "*.*" for an empty field.
    QTest::keyClick(Bar.MaskEdit(), Qt::Key_Return);
    QTEST(Bar.MaskEdit()->text(), "Mask");
    QTEST(List.DisplayMask(), "Mask");
    // The list's mask set elsewhere shows in the field.
    List.SetDisplayMask("*.md");
    QCOMPARE(Bar.MaskEdit()->text(), "*.md");
}

void tst_DriveSelectionBar::mountedTmpfsGetsAButton()
{
    if (geteuid() != 0)
        QSKIP("mounting needs root");
    QTemporaryDir Dir;
    // A name of its own: other tests mount file systems of their own meanwhile.
    const QString Stick = "stick-" + QString::number(getpid());
    const QString Point = Dir.path() + "/" + Stick;
    QVERIFY(QDir().mkpath(Point));
    TDriveChangeNotifier Notifier;
    TDriveSelectionBar Bar(&Notifier);
    // The first reading of the drives has to be over before the mount. A drive already in that
    // reading would not appear as a change later.
    QTRY_VERIFY(Notifier.Ready());
    const QStringList Before = Captions(Bar);
    QVERIFY(Before.contains("/"));
    QSignalSpy Rebuilt(&Bar, &TDriveSelectionBar::DriveCountChanged);

    if (mount("tmpfs", EncodeFileName(Point).constData(), "tmpfs", 0, "size=1m") != 0)
        QSKIP("tmpfs cannot be mounted here");
    // Like the timer's ticks: a tick while a check runs does nothing.
    const auto Ticks = [&](const std::function<bool()> &Done) {
        // Starts a check and looks at the result again and again for up to ten seconds; qWaitFor()
        // runs the event loop in between, so that a finished check can reach the bar.
        return QTest::qWaitFor([&] {
            Notifier.Check();
            return Done();
        }, 10000);
    };
    const bool Appeared = Ticks([&] { return Captions(Bar).contains(Stick); });
    // Unmounted before the first check that can fail, since a failing QVERIFY returns and would
    // leave the mount inside the temporary folder.
    umount(EncodeFileName(Point).constData());
    QVERIFY(Appeared);
    QVERIFY(Rebuilt.count() >= 1);
    // The button is still there although the file system is gone, because no check has run since.
    QCOMPARE(Bar.DriveButtons()[Captions(Bar).indexOf(Stick)]->toolTip(), Point + "/");

    // Unmounted, the next check takes its button away again.
    const int RebuiltBefore = Rebuilt.count();
    QVERIFY(Ticks([&] { return !Captions(Bar).contains(Stick); }));
    QVERIFY(Rebuilt.count() > RebuiltBefore);
}

QTEST_MAIN(tst_DriveSelectionBar)
#include "tst_DriveSelectionBar.moc"
