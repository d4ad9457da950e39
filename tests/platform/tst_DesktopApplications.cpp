/*
 * Builds a private set of desktop entries, a type cache and a defaults list in a temporary folder,
 * then checks what the application functions make of them. The tests ask which applications take a
 * set of content types, what type a path has, and what a started program receives. initTestCase
 * points the XDG variables at the folder and has to run before any lookup; the other tests share
 * its entries through FDir. Launching is observed from outside: a shell script registered as an
 * application writes its arguments to the file named in FRecord.
 */
#include "core/FileNameCodec.h"
#include "platform/DesktopApplications.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The desktop's applications, read from .desktop entries the test writes into its own XDG
// folders (nothing of the machine's own is seen), and a recording program started with files.
class tst_DesktopApplications : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase();
    void applicationsDefaultFirst_data();
    void applicationsDefaultFirst();
    void contentTypes_data();
    void contentTypes();
    void launchHandsEachFileWhole();
    void launchFailures();

  private:
    void WriteEntry(const QString &Id, const QString &Name, const QString &Exec, const QString &Types);

    QTemporaryDir FDir;
    QString FRecord; // where the recording program writes its arguments
};

// Writes one minimal entry; the folder data/applications has to exist already. File is flushed and
// closed when it goes out of scope, so the entry is complete on return.
void tst_DesktopApplications::WriteEntry(const QString &Id, const QString &Name, const QString &Exec,
                                         const QString &Types)
{
    QFile File(FDir.filePath("data/applications/" + Id));
    QVERIFY(File.open(QIODevice::WriteOnly));
    // The three values are filled in by a single arg call, which replaces in one pass, so a
    // percent sign inside a value is not taken for another place marker.
    File.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nMimeType=%3\nIcon=text-x-generic\n")
                   .arg(Name, Exec, Types)
                   .toUtf8());
}

void tst_DesktopApplications::initTestCase()
{
    // GIO reads these once, on first use.
    QDir().mkpath(FDir.filePath("data/applications"));
    QDir().mkpath(FDir.filePath("config"));
    qputenv("XDG_DATA_HOME", FDir.filePath("data").toUtf8());
    // The folder "none" is not created, so no system-wide entries turn up. Leaving the variable
    // empty would not do, since XDG then falls back to its standard system folders.
    qputenv("XDG_DATA_DIRS", FDir.filePath("none").toUtf8());
    qputenv("XDG_CONFIG_HOME", FDir.filePath("config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", FDir.filePath("none").toUtf8());
    FRecord = FDir.filePath("arguments");
    const QString Script = FDir.filePath("record.sh");
    QFile File(Script);
    QVERIFY(File.open(QIODevice::WriteOnly));
    // Each argument ended by a NUL; the finished file appears at once by its rename.
    File.write(
        QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '%1.part'\nmv '%1.part' '%1'\n")
            .arg(FRecord)
            .toUtf8());
    File.close();
    QVERIFY(File.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The field code %F passes all files to one run as separate path arguments, which is what the
    // script records. This entry takes both test types and the viewer only text/plain, so the two
    // can be told apart by type.
    WriteEntry("ov-recorder.desktop", "Recorder", Script + " %F", "text/plain;application/x-ovtest;");
    WriteEntry("ov-viewer.desktop", "Viewer", "true %U", "text/plain;");
    WriteEntry("ov-missing.desktop", "Missing", FDir.filePath("no-such-program") + " %F", "text/x-ovmissing;");
    // What an installation's desktop database holds: GIO finds applications of a type there.
    QFile Cache(FDir.filePath("data/applications/mimeinfo.cache"));
    QVERIFY(Cache.open(QIODevice::WriteOnly));
    Cache.write(
        "[MIME Cache]\ntext/plain=ov-recorder.desktop;ov-viewer.desktop;\napplication/x-ovtest=ov-recorder.desktop;\n"
        "text/x-ovmissing=ov-missing.desktop;\n");
    Cache.close();
    // The cache names the recorder first for text/plain, while this list makes the viewer the
    // default. An answer that starts with the viewer therefore has to come from here and not from
    // the cache order.
    QFile Defaults(FDir.filePath("config/mimeapps.list"));
    QVERIFY(Defaults.open(QIODevice::WriteOnly));
    Defaults.write("[Default Applications]\ntext/plain=ov-viewer.desktop\n");
}

void tst_DesktopApplications::applicationsDefaultFirst_data()
{
    QTest::addColumn<QStringList>("Types");
    QTest::addColumn<QStringList>("Ids");
    QTest::newRow("the default first") << QStringList{"text/plain"}
                                       << QStringList{"ov-viewer.desktop", "ov-recorder.desktop"};
    // For text/plain both applications qualify, for application/x-ovtest only the recorder, so
    // what remains for the pair is the recorder alone, although it is not the default.
    QTest::newRow("only those that take every type")
        << QStringList{"text/plain", "application/x-ovtest"} << QStringList{"ov-recorder.desktop"};
    QTest::newRow("a type no one takes") << QStringList{"application/x-nobody"} << QStringList();
    QTest::newRow("no types") << QStringList() << QStringList();
}

void tst_DesktopApplications::applicationsDefaultFirst()
{
    QFETCH(QStringList, Types);
    QStringList Ids;
    for (const TDesktopApplication &Application : ApplicationsForTypes(Types))
        Ids << Application.Id;
    QTEST(Ids, "Ids");
    // The rows without a result have no front element to look at. Every entry gets the same icon
    // from WriteEntry, so it does not matter which one comes first.
    if (!Ids.isEmpty()) {
        QCOMPARE(ApplicationsForTypes(Types).front().IconName, QString("text-x-generic"));
        QCOMPARE(DefaultApplicationForType("text/plain"), QString("ov-viewer.desktop"));
    }
}

void tst_DesktopApplications::contentTypes_data()
{
    QTest::addColumn<QByteArray>("Name");
    QTest::addColumn<QString>("Type");
    QTest::newRow("by extension") << QByteArray("a.txt") << "text/plain";
    // The name has no extension, so the type has to come from the text written into the file.
    QTest::newRow("by content, not UTF-8") << QByteArray("bad-\xff") << "text/plain";
    QTest::newRow("folder") << QByteArray("folder") << "inode/directory";
    // Opening a FIFO for reading would wait for a writer that never comes.
    QTest::newRow("FIFO, never opened") << QByteArray("fifo") << "inode/fifo";
    QTest::newRow("missing") << QByteArray("missing") << QString();
}

void tst_DesktopApplications::contentTypes()
{
    QFETCH(QByteArray, Name);
    // The name is joined as raw bytes, because the byte 0xff is not valid UTF-8 and would not
    // survive an ordinary conversion to QString.
    const QByteArray Path = QFile::encodeName(FDir.filePath("types/")) + Name;
    QDir().mkpath(FDir.filePath("types"));
    if (Name == "folder")
        QVERIFY(mkdir(Path.constData(), 0755) == 0 || errno == EEXIST);
    else if (Name == "fifo")
        QVERIFY(mkfifo(Path.constData(), 0644) == 0 || errno == EEXIST);
    else if (Name != "missing") {
        const int Fd = open(Path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(Fd >= 0);
        QCOMPARE(write(Fd, "plain words\n", 12), ssize_t(12));
        close(Fd);
    }
    // An empty type is what the missing row expects, so a path that cannot be examined is told by
    // its empty answer.
    QTEST(ContentTypeOfPath(DecodeFileName(Path)), "Type");
}

// Each path reaches the program as one argument with its exact bytes; nothing in a name is run.
void tst_DesktopApplications::launchHandsEachFileWhole()
{
    const QString Folder = FDir.filePath("launch");
    QDir().mkpath(Folder);
    // The names hold what a shell would split or run: quotes, blanks, a semicolon and a command
    // substitution. The second adds a byte that is not UTF-8, the third a line break.
    const QStringList Paths{Folder + "/a\"b $(touch x);c.txt",
                            DecodeFileName(QFile::encodeName(Folder) + "/bad-\xff 'q'.txt"),
                            Folder + "/two\nlines.txt"};
    QString Error;
    QVERIFY2(LaunchApplication("ov-recorder.desktop", Paths, Error), qPrintable(Error));
    // The program runs on its own after the launch, so its record is waited for, up to ten
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(FRecord), 10000);
    QFile Record(FRecord);
    QVERIFY(Record.open(QIODevice::ReadOnly));
    QByteArray Expected;
    // A NUL cannot occur in a path, while the line break in the third name could be mistaken for a
    // separator. Three paths give three byte strings, each closed by one NUL.
    for (const QString &Path : Paths)
        Expected += EncodeFileName(Path) + '\0';
    QCOMPARE(Record.readAll(), Expected);
    // If the substitution in the first name were run, touch would leave a file x in the program's
    // working folder, so the likely ones are searched.
    for (const QString &Where : {Folder, QDir::currentPath(), FDir.path()})
        QVERIFY2(!QFile::exists(Where + "/x"), qPrintable(Where));
}

void tst_DesktopApplications::launchFailures()
{
    QString Error;
    QVERIFY(!LaunchApplication("ov-nothing.desktop", {FDir.filePath("a.txt")}, Error));
    QVERIFY(!Error.isEmpty());
    // Emptied so that the message of the first failure cannot satisfy the check on the second: an
    // unknown entry there, here a known entry whose program does not exist.
    Error.clear();
    QVERIFY(!LaunchApplication("ov-missing.desktop", {FDir.filePath("a.txt")}, Error));
    QVERIFY(!Error.isEmpty());
}

QTEST_GUILESS_MAIN(tst_DesktopApplications)
#include "tst_DesktopApplications.moc"
