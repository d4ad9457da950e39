/*
 * Tests unpacking a ZIP archive, first through ExtractArchive directly and then through the worker
 * thread that unpacks and afterwards opens a file with a program. Each test starts in a new
 * temporary folder whose target holds two links leading outside, and with a fresh log that cleanup
 * shuts down. Shell scripts act as the program and leave a file behind as proof that they ran. The
 * worker tests wait with the QTRY macros, which keep the event loop running.
 */
#include "LogText.h"
#include "archives/core/ArchiveExtract.h"
#include "folders/core/ZipExtractAndExecuteThread.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

namespace {

// Writes a ZIP archive with the given entries (name, data) in order; a name ending in "/" is a
// folder entry.
bool MakeZip(const QString &FileName, const QList<QPair<QByteArray, QByteArray>> &Entries)
{
    int Error = 0;
    zip_t *Archive = zip_open(QFile::encodeName(FileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &Error);
    if (!Archive)
        return false;
    bool Ok = true;
    // After one failure Ok short-circuits the later additions, but the loop ends normally so that
    // the archive is still closed.
    for (const auto &[Name, Data] : Entries) {
        if (Name.endsWith('/')) {
            Ok = Ok && zip_dir_add(Archive, Name.constData(), ZIP_FL_ENC_UTF_8) >= 0;
            continue;
        }
        // The buffers are read at zip_close, while Entries still holds them.
        zip_source_t *Source = zip_source_buffer(Archive, Data.constData(), zip_uint64_t(Data.size()), 0);
        Ok = Ok && Source && zip_file_add(Archive, Name.constData(), Source, ZIP_FL_ENC_UTF_8) >= 0;
    }
    // zip_close stands first so that it runs even when Ok is already false.
    return zip_close(Archive) == 0 && Ok;
}

QStringList FilesBelow(const QString &Folder)
{
    QStringList Files;
    // Links are listed but not entered, so "out" shows up without the contents of the folder it
    // leads to. QDir::System is needed for a dangling link such as "outfile" to be listed.
    QDirIterator It(
        Folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    while (It.hasNext())
        Files << It.next().mid(Folder.size() + 1);
    Files.sort();
    return Files;
}

// Failed may be null; then refused entries are just ignored. The result is true even when single
// entries were refused, as entriesStayInsideTarget relies on.
bool ExtractZip(const QString &Zip, const QString &Target, QStringList *Failed = nullptr)
{
    TExtractJob Job;
    Job.Archive = Zip;
    Job.TargetFolder = Target;
    Job.OnFailed = [Failed](const QString &Entry, TExtractFailure) {
        if (Failed)
            *Failed << Entry;
    };
    return ExtractArchive(Job);
}

} // namespace

class tst_ZipExtractAndExecuteThread : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void entriesStayInsideTarget_data();
    void entriesStayInsideTarget();
    void replacesExistingFiles();
    void unpacksThenOpensWithProgram();
    void detachedWorkerOpensNothing();
    void missingArchiveDoesNothing();
    void corruptArchiveIsLogged();

private:
    QString FTarget; // the folder entries go to
    QString FOutside; // a sibling folder that must stay empty
    // Replaced for each test, which deletes the folder of the one before.
    std::unique_ptr<QTemporaryDir> FDir;
};

// An executable shell script with Body as its one command.
static bool WriteScript(const QString &Path, const QByteArray &Body)
{
    QFile Script(Path);
    return Script.open(QIODevice::WriteOnly) && Script.write("#!/bin/sh\n" + Body + "\n") > 0
        && Script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void tst_ZipExtractAndExecuteThread::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    FTarget = FDir->filePath("target");
    FOutside = FDir->filePath("outside");
    QVERIFY(QDir().mkpath(FTarget) && QDir().mkpath(FOutside));
    // Links a user could have left in the target: one to a folder and one to a file outside.
    QVERIFY(QFile::link(FOutside, FTarget + "/out"));
    // evil.txt does not exist, so writing through this link would create it in FOutside.
    QVERIFY(QFile::link(FOutside + "/evil.txt", FTarget + "/outfile"));
    TLog::Create(false);
}

void tst_ZipExtractAndExecuteThread::cleanup()
{
    TLog::Shutdown(FDir->filePath("log.txt"));
}

void tst_ZipExtractAndExecuteThread::entriesStayInsideTarget_data()
{
    QTest::addColumn<QByteArray>("Entry");
    QTest::addColumn<QString>("Written"); // below the target; empty when refused
    QTest::newRow("plain") << QByteArray("docs/a.txt") << "docs/a.txt";
    QTest::newRow("dot segments") << QByteArray("./docs/./b.txt") << "docs/b.txt";
    QTest::newRow("folder entry") << QByteArray("empty/") << "empty";
    QTest::newRow("parent") << QByteArray("../evil.txt") << "";
    QTest::newRow("parent deeper") << QByteArray("a/../../evil.txt") << "";
    // This would end up at evil.txt inside the target, yet it is refused all the same for its
    // "..".
    QTest::newRow("parent that stays inside") << QByteArray("a/../evil.txt") << "";
    QTest::newRow("absolute") << QByteArray("/evil.txt") << "";
    QTest::newRow("through a link to a folder") << QByteArray("out/evil.txt") << "";
    QTest::newRow("folder through a link") << QByteArray("out/sub/") << "";
    QTest::newRow("onto a dangling link") << QByteArray("outfile") << "";
}

void tst_ZipExtractAndExecuteThread::entriesStayInsideTarget()
{
    QFETCH(QByteArray, Entry);
    QFETCH(QString, Written);
    QByteArray Name = Entry;
    // Qt Test calls the data method before init, when FOutside is not yet set, so the absolute
    // name is completed here: "/evil.txt" becomes the path of FOutside plus "/evil.txt".
    if (Name == "/evil.txt")
        Name = QFile::encodeName(FOutside) + Name;
    const QString Zip = FDir->filePath("a.zip");
    QVERIFY(MakeZip(Zip, {{Name, "data"}}));
    QStringList Failed;
    QVERIFY(ExtractZip(Zip, FTarget, &Failed));
    QVERIFY(FilesBelow(FOutside).isEmpty());
    QCOMPARE(Failed, Written.isEmpty() ? QStringList{QString::fromUtf8(Name)} : QStringList());
    QStringList Expected{"out", "outfile"};
    // Adds the entry and the folders above it: "docs/a.txt" gives "docs/a.txt", then "docs", and
    // stops as the path of "docs" is ".".
    for (QString Part = Written; !Part.isEmpty();
         Part = QFileInfo(Part).path() == "." ? QString() : QFileInfo(Part).path())
        Expected << Part;
    Expected.sort();
    QCOMPARE(FilesBelow(FTarget), Expected);
}

void tst_ZipExtractAndExecuteThread::replacesExistingFiles()
{
    const QString Zip = FDir->filePath("a.zip");
    QVERIFY(MakeZip(Zip, {{"same.txt", "new"}}));
    QFile Old(FTarget + "/same.txt");
    // Longer than "new", so a file overwritten without being truncated would keep a tail and fail.
    QVERIFY(Old.open(QIODevice::WriteOnly) && Old.write("old content") > 0);
    Old.close();
    QVERIFY(ExtractZip(Zip, FTarget));
    QVERIFY(Old.open(QIODevice::ReadOnly));
    QCOMPARE(Old.readAll(), QByteArray("new"));
}

void tst_ZipExtractAndExecuteThread::unpacksThenOpensWithProgram()
{
    const QString Zip = FDir->filePath("help.zip");
    QVERIFY(MakeZip(Zip, {{"index.html", "<html/>"}, {"../evil.txt", "x"}}));
    // The "program" records its arguments and working folder.
    const QString Program = FDir->filePath("viewer.sh");
    // Writing to .tmp and renaming makes .out appear complete, so the wait below cannot read half
    // of it.
    QVERIFY(WriteScript(Program, "printf '%s\\n' \"$@\" \"$PWD\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\""));
    const QString Target = FDir->filePath("help \"quoted\" folder");

    (new TZIPExtractAndExecuteThread(Zip, Target, "index.html", Program))->Start();
    QTRY_VERIFY(QFile::exists(Program + ".out"));
    QFile Out(Program + ".out");
    QVERIFY(Out.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(Out.readAll()).split('\n', Qt::SkipEmptyParts),
        QStringList({Target + "/index.html", Target}));
    // The refused entry would have landed beside Target; it is logged and does not keep index.html
    // from being opened.
    QVERIFY(!QFile::exists(FDir->filePath("evil.txt")));
    QVERIFY(LogText().contains("Could not decompress ../evil.txt to " + Target + "/"));
}

void tst_ZipExtractAndExecuteThread::detachedWorkerOpensNothing()
{
    const QString Zip = FDir->filePath("help.zip");
    QVERIFY(MakeZip(Zip, {{"index.html", "<html/>"}}));
    const QString Program = FDir->filePath("viewer.sh");
    QVERIFY(WriteScript(Program, "touch \"$0.out\""));
    auto *Worker = new TZIPExtractAndExecuteThread(Zip, FTarget, "index.html", Program);
    Worker->Start();
    // The owner goes away (or the program exits) after the unpacking, before anything is opened.
    QVERIFY(Worker->wait(10000));
    // wait blocks without running the event loop, so nothing queued for this thread has been
    // delivered when Detach is called.
    Worker->Detach();
    QTRY_COMPARE(TWorkerThread::LiveCount(), 0);
    QVERIFY(QFile::exists(FTarget + "/index.html"));
    QTest::qWait(200); // a program started anyway would have written its mark by now
    QVERIFY(!QFile::exists(Program + ".out"));
}

void tst_ZipExtractAndExecuteThread::missingArchiveDoesNothing()
{
    auto *Worker = new TZIPExtractAndExecuteThread(FDir->filePath("none.zip"), FDir->filePath("made"), "x", QString());
    bool Ended = false;
    // The callback holds a reference to the local Ended, so the test must not return before it has
    // run.
    Worker->OnTerminate = [&Ended](TWorkerThread *) { Ended = true; };
    Worker->Start();
    QTRY_VERIFY(Ended);
    QVERIFY(!QFile::exists(FDir->filePath("made")));
}

void tst_ZipExtractAndExecuteThread::corruptArchiveIsLogged()
{
    const QString Zip = FDir->filePath("broken.zip");
    QFile File(Zip);
    QVERIFY(File.open(QIODevice::WriteOnly) && File.write("PK not an archive") > 0);
    File.close();
    (new TZIPExtractAndExecuteThread(Zip, FTarget, QString(), QString()))->Start();
    QTRY_VERIFY(LogText().contains("This ZIP file is corrupt"));
}

QTEST_GUILESS_MAIN(tst_ZipExtractAndExecuteThread)
#include "tst_ZipExtractAndExecuteThread.moc"
