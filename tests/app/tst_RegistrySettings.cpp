/*
 * Checks how a TConfiguration turns into three desktop files: the autostart entry, the folder
 * entry and the list of default applications. The tests put known bytes into these files, call
 * ApplyRegistrySettings or ApplyFolderEntrySettings, and read the files back, so what is on disk
 * carries the state from step to step. init deletes all three before each row. The last test
 * repeats the call on a full disk, where the old bytes must survive.
 */
#include "../SmallDisk.h"
#include "../folders/LogText.h"
#include "app/core/Configuration.h"
#include "app/core/RegistrySettings.h"

#include <QtTest>

// Runs with a private HOME and XDG folders (the test runner's), so only files there are written.
class tst_RegistrySettings : public QObject
{
    Q_OBJECT
  private slots:
    void init();
    void entries_data();
    void entries();
    void execLineQuotesThePath_data();
    void execLineQuotesThePath();
    void dialogApplyLeavesAutostart();
    void fullDiskKeepsEntries_data();
    void fullDiskKeepsEntries();

  private:
    // A file that can't be opened gives "(none)", which the data tables use for "no file"; an
    // existing empty file gives an empty array instead.
    static QByteArray Read(const QString &FileName)
    {
        QFile File(FileName);
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray("(none)");
    }
    static void Write(const QString &FileName, const QByteArray &Bytes)
    {
        // QFile creates a file but not its folders.
        QDir().mkpath(QFileInfo(FileName).absolutePath());
        QFile File(FileName);
        QVERIFY(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
    }
};

void tst_RegistrySettings::init()
{
    // Ends the row before anything is deleted if a path lies outside the home directory.
    QVERIFY(AutostartEntryFile().startsWith(QDir::homePath() + "/"));
    QVERIFY(MimeAppsFile().startsWith(QDir::homePath() + "/"));
    for (const QString &File : {AutostartEntryFile(), FolderEntryFile(), MimeAppsFile()})
        QFile::remove(File);
}

void tst_RegistrySettings::entries_data()
{
    QTest::addColumn<bool>("Run");
    QTest::addColumn<bool>("Context");
    QTest::addColumn<bool>("Default");
    QTest::addColumn<QByteArray>("MimeApps");         // before; "(none)": no file
    QTest::addColumn<QByteArray>("ExpectedMimeApps"); // after
    const QByteArray Ours = "[Default Applications]\ninode/directory=orvanel-folder.desktop;\n";
    // The last line has no closing semicolon. A rewritten list gets one, so unchanged bytes show
    // that the file was left alone.
    const QByteArray Other = "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
                             "inode/directory=nautilus.desktop\n";
    QTest::newRow("all off, no file") << false << false << false << QByteArray("(none)") << QByteArray("(none)");
    QTest::newRow("run only") << true << false << false << QByteArray("(none)") << QByteArray("(none)");
    QTest::newRow("context entry") << false << true << false << Other << Other;
    QTest::newRow("default, no file") << false << true << true << QByteArray("(none)") << Ours + "\n";
    // Our entry goes to the front and the former default stays behind it as the second choice; the
    // other group keeps its content.
    QTest::newRow("default over another program")
        << false << true << true << Other
        << QByteArray("[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
                      "inode/directory=orvanel-folder.desktop;nautilus.desktop;\n\n");
    // A rewrite ends the group with a blank line, which Ours lacks, so equal bytes mean that
    // nothing was written.
    QTest::newRow("default already ours") << false << true << true << Ours << Ours;
    // Without the context entry the default action goes, even with the default box checked.
    QTest::newRow("context off clears ours")
        << false << false << true << Ours << QByteArray("[Default Applications]\n\n");
    // Our name alone leaves the list, and nautilus.desktop moves up to first place.
    QTest::newRow("default off clears ours only")
        << false << true << false
        << QByteArray("[Default Applications]\ninode/directory=orvanel-folder.desktop;nautilus.desktop;\n")
        << QByteArray("[Default Applications]\ninode/directory=nautilus.desktop;\n\n");
    QTest::newRow("another program's default stays") << false << false << false << Other << Other;
}

void tst_RegistrySettings::entries()
{
    QFETCH(bool, Run);
    QFETCH(bool, Context);
    QFETCH(bool, Default);
    QFETCH(QByteArray, MimeApps);
    // Stale entries of an earlier run: each must go when its option is off.
    Write(AutostartEntryFile(), "stale");
    Write(FolderEntryFile(), "stale");
    if (MimeApps != "(none)")
        Write(MimeAppsFile(), MimeApps);
    TConfiguration C;
    C.RunOVWithWindows = Run;
    C.AddOVToShellContext = Context;
    C.SetOrvanelAsDefaultExplorer = Default;
    ApplyRegistrySettings(C, "/opt/orvanel/orvanel");

    const QByteArray Autostart = Read(AutostartEntryFile());
    QCOMPARE(Autostart != "(none)", Run);
    // The line breaks in the pattern pin the whole line: the autostart command takes no %f, while
    // the folder entry below needs it to receive the folder.
    if (Run)
        QVERIFY(Autostart.contains("\nExec=\"/opt/orvanel/orvanel\"\n"));
    const QByteArray Folder = Read(FolderEntryFile());
    QCOMPARE(Folder != "(none)", Context);
    if (Context) {
        QVERIFY(Folder.startsWith("[Desktop Entry]\n"));
        QVERIFY(Folder.contains("\nExec=\"/opt/orvanel/orvanel\" %f\n"));
        QVERIFY(Folder.contains("\nMimeType=inode/directory;\n"));
    }
    QTEST(Read(MimeAppsFile()), "ExpectedMimeApps");
}

void tst_RegistrySettings::execLineQuotesThePath_data()
{
    QTest::addColumn<QString>("Path");
    QTest::addColumn<QByteArray>("Exec");
    QTest::newRow("blank") << "/opt/my apps/orvanel" << QByteArray("Exec=\"/opt/my apps/orvanel\" %f");
    // Two escapes stack up. Quoting puts a backslash before the character, then the string rule of
    // desktop files doubles that backslash, so $ ends up as \\$ in the file.
    QTest::newRow("quote and dollar") << "/opt/a\"$HOME`x`/o"
                                      << QByteArray("Exec=\"/opt/a\\\\\"\\\\$HOME\\\\`x\\\\`/o\" %f");
    // One backslash becomes two by quoting and four by the string rule, which the C++ literal
    // spells as eight.
    QTest::newRow("backslash") << "/opt/a\\b/o" << QByteArray("Exec=\"/opt/a\\\\\\\\b/o\" %f");
    // A launcher would take %u for a field code, so the percent sign is doubled; the final %f
    // stays a real code.
    QTest::newRow("field code") << "/opt/100%u/o" << QByteArray("Exec=\"/opt/100%%u/o\" %f");
}

void tst_RegistrySettings::execLineQuotesThePath()
{
    QFETCH(QString, Path);
    QFETCH(QByteArray, Exec);
    TConfiguration C;
    C.AddOVToShellContext = true;
    ApplyFolderEntrySettings(C, Path);
    QVERIFY2(Read(FolderEntryFile()).split('\n').contains(Exec), Read(FolderEntryFile()).constData());
}

// With Run off, ApplyRegistrySettings deletes a stale autostart entry, as the entries test shows.
// ApplyFolderEntrySettings gets the same kind of configuration and must leave that file alone.
void tst_RegistrySettings::dialogApplyLeavesAutostart()
{
    Write(AutostartEntryFile(), "mine");
    TConfiguration C; // run with the session off, but the settings dialog changes the folder entry only
    C.AddOVToShellContext = true;
    ApplyFolderEntrySettings(C, "/opt/orvanel/orvanel");
    QCOMPARE(Read(AutostartEntryFile()), QByteArray("mine"));
    QVERIFY(QFileInfo::exists(FolderEntryFile()));
}

// Each desktop file on a full disk of its own: the old file stays as it was, and the log says why.
void tst_RegistrySettings::fullDiskKeepsEntries_data()
{
    QTest::addColumn<QString>("FileName");
    QTest::addColumn<bool>("Run");
    QTest::addColumn<bool>("Context");
    QTest::addColumn<QByteArray>("Old");
    QTest::newRow("autostart entry") << AutostartEntryFile() << true << false
                                     << QByteArray("[Desktop Entry]\nExec=\"/old/orvanel\"\n");
    QTest::newRow("folder entry") << FolderEntryFile() << false << true
                                  << QByteArray("[Desktop Entry]\nExec=\"/old/orvanel\" %f\n");
    QTest::newRow("mimeapps.list") << MimeAppsFile() << false << true
                                   << QByteArray("[Default Applications]\ninode/directory=other.desktop;\n");
}

void tst_RegistrySettings::fullDiskKeepsEntries()
{
    QFETCH(QString, FileName);
    QFETCH(bool, Run);
    QFETCH(bool, Context);
    QFETCH(QByteArray, Old);
    // The order counts: a disk mounted after Write would hide the old file, and one filled before
    // it would have no room for it.
    OV_MOUNT_SMALL_DISK(Disk, QFileInfo(FileName).absolutePath());
    Write(FileName, Old);
    QVERIFY(Disk.Fill());
    // Taken after the filling, so that the filling itself does not count as a change.
    const auto Before = Disk.Digests();
    TLog::Create(false);
    // Shuts the log down on each way out, including the return inside a failed check.
    const auto Shutdown = qScopeGuard([] { TLog::Shutdown(QDir::temp().filePath("log.txt")); });
    TConfiguration C;
    C.RunOVWithWindows = Run;
    C.AddOVToShellContext = Context;
    // Without effect in the autostart row: Context is off there, and then no default is set.
    C.SetOrvanelAsDefaultExplorer = true;
    ApplyRegistrySettings(C, "/opt/orvanel/orvanel");
    QCOMPARE(Disk.Digests(), Before);
    QVERIFY2(LogText().contains(FileName + ": " + qt_error_string(ENOSPC)), qPrintable(LogText()));
}

// No windows are made here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_RegistrySettings)
#include "tst_RegistrySettings.moc"
