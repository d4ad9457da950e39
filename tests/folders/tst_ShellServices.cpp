/*
 * Checks the desktop services on real files: registering the program as a folder handler, finding
 * well-known folders by name, and the way sharing, formatting and writing report failure. Before
 * the first test the home and XDG directories are moved into a temporary directory, from which the
 * expected paths are built. The two key files, the list of default applications and the program's
 * desktop entry, are removed before each data row. The tests write and read them as raw bytes, so
 * they see what really is on the disk and not what the services say about it.
 */
#include "../SmallDisk.h"
#include "LogText.h"
#include "base/Log.h"
#include "base/LogRows.h"
#include "folders/core/ShellServices.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that cannot be opened reads as empty, so FolderDefault() then reports no default instead
// of failing.
QByteArray ReadAll(const QString &FileName)
{
    QFile File(FileName);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

bool WriteAll(const QString &FileName, const QByteArray &Data)
{
    // The config and data directories do not exist at first, and opening a file does not create
    // its folder.
    QDir().mkpath(QFileInfo(FileName).path());
    QFile File(FileName);
    return File.open(QIODevice::WriteOnly) && File.write(Data) == Data.size();
}

// The folder default of a mimeapps.list: the value of "inode/directory=", without a final ";".
QString FolderDefault(const QByteArray &List)
{
    // The capture is as short as possible, so the optional ";" stays outside it:
    // "a.desktop;b.desktop;" gives "a.desktop;b.desktop". The multiline option lets "^" and "$"
    // match at every line, and the first matching line counts.
    const QRegularExpressionMatch Match
        = QRegularExpression("^inode/directory=(.*?);?$", QRegularExpression::MultilineOption)
              .match(QString::fromUtf8(List));
    return Match.hasMatch() ? Match.captured(1) : QString();
}

} // namespace

class tst_ShellServices : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void folderContextMenu_data();
    void folderContextMenu();
    void unreadableDefaultsAreNotRewritten();
    void shellFolders_data();
    void shellFolders();
    void failingServices();
    void fullDiskKeepsKeyFiles_data();
    void fullDiskKeepsKeyFiles();

private:
    QString MimeApps() const { return FDir.filePath("config/mimeapps.list"); }
    QString FolderEntry() const { return FDir.filePath("data/applications/orvanel-folder.desktop"); }
    QTemporaryDir FDir;
};

void tst_ShellServices::initTestCase()
{
    QVERIFY(FDir.isValid());
    // Has to come before any service is called, or the tests would read and change the real
    // settings of whoever runs them.
    qputenv("HOME", FDir.filePath("home").toUtf8());
    qputenv("XDG_CONFIG_HOME", FDir.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", FDir.filePath("data").toUtf8());
    qputenv("XDG_CACHE_HOME", FDir.filePath("cache").toUtf8());
}

void tst_ShellServices::init()
{
    // Without this the result of one row would be the starting state of the next, and the "no
    // file" rows would find a file.
    QFile::remove(MimeApps());
    QFile::remove(FolderEntry());
}

void tst_ShellServices::folderContextMenu_data()
{
    QTest::addColumn<QString>("Before"); // the folder default before; "-" when there is no file
    QTest::addColumn<bool>("Enabled");
    QTest::addColumn<bool>("AsDefault");
    QTest::addColumn<QString>("After");
    const QString Ours = "orvanel-folder.desktop";
    QTest::newRow("no file, enable as default") << "-" << true << true << Ours;
    QTest::newRow("no file, enable only") << "-" << true << false << "";
    QTest::newRow("other default, enable only") << "other.desktop" << true << false << "other.desktop";
    // The program goes to the front and the earlier default stays behind it, so a later disable
    // can bring that one back.
    QTest::newRow("other default, enable as default") << "other.desktop" << true << true << Ours + ";other.desktop";
    QTest::newRow("other default, disable") << "other.desktop" << false << false << "other.desktop";
    // AsDefault has no effect when disabling: the program's entry leaves the list either way.
    QTest::newRow("ours first, disable") << Ours + ";other.desktop" << false << true << "other.desktop";
    // Enabling without the default takes the program out of the list again, although its desktop
    // entry stays.
    QTest::newRow("ours first, enable only") << Ours + ";other.desktop" << true << false << "other.desktop";
    QTest::newRow("ours alone, disable") << Ours << false << false << "";
    // An entry that is already there must not be added a second time.
    QTest::newRow("ours already default") << Ours << true << true << Ours;
}

void tst_ShellServices::folderContextMenu()
{
    QFETCH(QString, Before);
    QFETCH(bool, Enabled);
    QFETCH(bool, AsDefault);
    const QByteArray Comment = "# kept comment\n";
    const QByteArray Other = "[Added Associations]\ntext/plain=editor.desktop;\n";
    if (Before != "-")
        QVERIFY(WriteAll(
            MimeApps(), Comment + Other + "\n[Default Applications]\ninode/directory=" + Before.toUtf8() + ";\n"));
    QVERIFY(SetFolderContextMenu(Enabled, AsDefault));
    const QByteArray List = ReadAll(MimeApps());
    QTEST(FolderDefault(List), "After");
    // Only the folder default may change; the comment at the top and the other section must come
    // through as they were.
    if (Before != "-")
        QVERIFY(List.startsWith(Comment) && List.contains(Other));
    // The desktop entry depends on Enabled alone, whatever was chosen for the default.
    QCOMPARE(QFile::exists(FolderEntry()), Enabled);
    if (Enabled) {
        const QString Entry = QString::fromUtf8(ReadAll(FolderEntry()));
        QVERIFY(Entry.contains("MimeType=inode/directory;"));
        // The quotes keep a program path with spaces together as one argument; "%f" stands for the
        // folder to open.
        QVERIFY(Entry.contains("Exec=\"" + QCoreApplication::applicationFilePath() + "\" %f"));
    }
}

void tst_ShellServices::unreadableDefaultsAreNotRewritten()
{
    const QByteArray Garbage = "this is not a key file\n";
    QVERIFY(WriteAll(MimeApps(), Garbage));
    QVERIFY(!SetFolderContextMenu(true, true));
    // A text without any section cannot be changed sensibly, so the call must fail and leave every
    // byte in place.
    QCOMPARE(ReadAll(MimeApps()), Garbage);
}

void tst_ShellServices::shellFolders_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Folder");
    QTest::newRow("desktop") << "Desktop" << FDir.filePath("home/Desktop");
    // The lookup ignores case, and this name leads to the documents folder.
    QTest::newRow("any case") << "pErSoNaL" << FDir.filePath("home/Documents");
    QTest::newRow("start-up programs") << "Startup" << FDir.filePath("config/autostart");
    QTest::newRow("downloads") << "Downloads" << FDir.filePath("home/Downloads");
    QTest::newRow("videos") << "Videos" << FDir.filePath("home/Videos");
    QTest::newRow("public") << "Public" << FDir.filePath("home/Public");
    QTest::newRow("trash") << "Trash" << FDir.filePath("data/Trash/files");
    // A known name without a counterpart and an unknown name both give an empty string, so callers
    // cannot tell them apart.
    QTest::newRow("no equivalent") << "Cookies"
                                   << "";
    QTest::newRow("unknown") << "Nonsense"
                             << "";
}

void tst_ShellServices::shellFolders()
{
    QFETCH(QString, Name);
    QTEST(GetShellFolder(Name), "Folder");
}

void tst_ShellServices::failingServices()
{
    // The log must exist before the calls, because the failure of FormatDrive() is read from its
    // rows.
    TLog::Create(false);
    TShareError Error;
    QVERIFY(!ShareFolder(FDir.filePath("no such folder"), "ov-test", QString(), true, &Error));
    QVERIFY(!Error.Message.isEmpty()); // what net said, or that it could not run
    // The reason can be checked only where the net tool is installed and its directory for user
    // shares is absent.
    if (!QStandardPaths::findExecutable("net").isEmpty() && !QFileInfo::exists("/var/lib/samba/usershares"))
        QVERIFY(Error.NotSetUp);
    QVERIFY(!FormatDrive("/"));
    const TLogRows *Rows = TLog::Instance()->Rows();
    // One row for two failed calls: the sharing error comes back through Error alone, and only the
    // formatting error is logged.
    QCOMPARE(Rows->rowCount(), 1);
    QCOMPARE(Rows->index(0, TLogRows::colLog).data().toString(),
        QString("An OS error has occurred: %1 (error code: %2) ").arg(qt_error_string(ENOTSUP)).arg(ENOTSUP));
    QCOMPARE(Rows->EntryKind(0), int(lkError));
    TLog::Shutdown(FDir.filePath("log.txt"));
}

void tst_ShellServices::fullDiskKeepsKeyFiles_data()
{
    QTest::addColumn<QString>("FileName");
    QTest::addColumn<QByteArray>("Old");
    // Each row puts a different key file on the full disk, so both writes of
    // SetFolderContextMenu() are made to fail in turn.
    QTest::newRow("folder entry") << FolderEntry() << QByteArray("[Desktop Entry]\nExec=\"/old/orvanel\" %f\n");
    QTest::newRow("mimeapps.list") << MimeApps()
                                   << QByteArray("[Default Applications]\ninode/directory=other.desktop;\n");
}

void tst_ShellServices::fullDiskKeepsKeyFiles()
{
    QFETCH(QString, FileName);
    QFETCH(QByteArray, Old);
    OV_MOUNT_SMALL_DISK(Disk, QFileInfo(FileName).absolutePath());
    // The old content has to be written before the disk is filled, as there is no room for it
    // afterwards.
    QVERIFY(WriteAll(FileName, Old));
    QVERIFY(Disk.Fill());
    const auto Before = Disk.Digests();
    TLog::Create(false);
    // QVERIFY and QCOMPARE return from the function on failure, so the log is closed by a guard.
    // Declared after Disk, the guard also runs before Disk is destroyed.
    const auto Shutdown = qScopeGuard([this] { TLog::Shutdown(FDir.filePath("log.txt")); });
    QVERIFY(!SetFolderContextMenu(true, true));
    // The failed call must leave the disk as it was, with the old file neither shortened nor
    // replaced.
    QCOMPARE(Disk.Digests(), Before);
    // The log has to name the file together with the system's text for a full disk, so a failure
    // for another reason does not pass.
    QVERIFY2(LogText().contains(FileName + ": " + qt_error_string(ENOSPC)), qPrintable(LogText()));
}

// Nothing here needs a window, so a plain QCoreApplication is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(tst_ShellServices)
#include "tst_ShellServices.moc"
