/*
 * Runs the thread that finds the type and icon of folder entries and compares its results with
 * those of Qt's own MIME database. RunPass() starts one thread, gathers its batches and returns
 * when the thread object is gone, so each test sees a complete pass. The tests cover what decides
 * a type (the name, the contents or the folder flag), when a row not shown is put off, and the
 * order and batch sizes in which results arrive. They share one temporary folder whose files
 * initTestCase writes.
 */
#include "browser/core/EntryIconIndexThread.h"
#include "core/FileNameCodec.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Keeps the size of each batch beside the joined results, as the borders between batches are lost
// once they are appended.
struct TPass {
    std::vector<TIconResult> Results;
    std::vector<size_t> BatchSizes;
    bool Terminated = false;
};

TPass RunPass(const QString &Folder, bool VirtualEntries, std::vector<TIconRequest> Items,
    std::vector<TIconRequest> Others = {})
{
    TPass Pass;
    auto *Thread = new TEntryIconIndexThread(Folder, VirtualEntries, std::move(Items), std::move(Others));
    QPointer<TEntryIconIndexThread> Guard(Thread);
    Thread->OnIcons = [&](std::vector<TIconResult> &&Batch) {
        Pass.BatchSizes.push_back(Batch.size());
        std::move(Batch.begin(), Batch.end(), std::back_inserter(Pass.Results));
    };
    Thread->OnTerminate = [&](TWorkerThread *) { Pass.Terminated = true; };
    Thread->Start();
    // The callbacks write into the local Pass, so the function may not return before the thread
    // object is deleted. If that does not happen in a minute, qFatal ends the program, because a
    // plain return would leave them writing to a variable that is gone.
    if (!QTest::qWaitFor([&] { return Guard.isNull(); }, 60000))
        qFatal("the icon thread did not end");
    return Pass;
}

} // namespace

class tst_EntryIconIndexThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typeOfOneItem_data();
    void typeOfOneItem();
    void nameDecidesOrDefers_data();
    void nameDecidesOrDefers();
    void resultsKeepTheGivenOrder();
    void shownItemsComeFirstAndOnce();

private:
    QTemporaryDir FDir;
    QString FFolder; // with its trailing "/"
};

void tst_EntryIconIndexThread::initTestCase()
{
    QVERIFY(FDir.isValid());
    FFolder = FDir.path() + QLatin1Char('/');
    QVERIFY(QDir().mkdir(FFolder + "Sub"));
    QFile Text(FFolder + "notes.txt");
    QVERIFY(Text.open(QIODevice::WriteOnly) && Text.write("hello\n") == 6);
    QFile Script(FFolder + "script");
    QVERIFY(Script.open(QIODevice::WriteOnly) && Script.write("#!/bin/sh\necho hi\n") > 0);
    // Qt's own encoding of this name would name another file
    const int Raw = open(EncodeFileName(FFolder).append("script-\xff").constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(Raw >= 0);
    // Like "script", this file has no extension, so only its first line can tell that it is a
    // shell script.
    QVERIFY(write(Raw, "#!/bin/sh\n", 10) == 10);
    close(Raw);
}

void tst_EntryIconIndexThread::typeOfOneItem_data()
{
    QTest::addColumn<bool>("VirtualEntries");
    QTest::addColumn<QString>("Name");
    QTest::addColumn<bool>("IsFolder");
    QTest::addColumn<QString>("MimeType");
    QTest::newRow("folder on disk") << false << "Sub" << true << "inode/directory";
    QTest::newRow("text file on disk") << false << "notes.txt" << false << "text/plain";
    QTest::newRow("file on disk by its contents") << false << "script" << false << "application/x-shellscript";
    // The thread gets the decoded name and has to turn it back into exactly the bytes on disk, or
    // it cannot open the file and read its contents.
    QTest::newRow("name not valid UTF-8, by its contents") << false << DecodeFileName("script-\xff") << false
                                                           << "application/x-shellscript";
    QTest::newRow("missing file by its name") << false << "gone.pdf" << false << "application/pdf";
    QTest::newRow("virtual file by extension") << true << "report.pdf" << false << "application/pdf";
    // The extension alone would give text/plain; the pattern for the whole name takes precedence.
    QTest::newRow("virtual file by its whole name") << true << "CMakeLists.txt" << false << "text/x-cmake";
    // A real file "script" lies in the same folder. The general type shows that it was not opened,
    // since reading it would give application/x-shellscript.
    QTest::newRow("virtual file never read") << true << "script" << false << "application/octet-stream";
    QTest::newRow("virtual folder") << true << "docs" << true << "inode/directory";
}

void tst_EntryIconIndexThread::typeOfOneItem()
{
    QFETCH(bool, VirtualEntries);
    QFETCH(QString, Name);
    QFETCH(bool, IsFolder);
    QFETCH(QString, MimeType);
    const QMimeType Expected = QMimeDatabase().mimeTypeForName(MimeType);
    QVERIFY(Expected.isValid());
    // The last field marks the row as shown, which allows the thread to look into the file. The
    // key 42 only has to come back unchanged.
    const TPass Pass = RunPass(FFolder, VirtualEntries, {{42, Name, IsFolder, true}});
    QVERIFY(Pass.Terminated);
    QCOMPARE(Pass.Results.size(), size_t(1));
    const TIconResult &Result = Pass.Results.front();
    QCOMPARE(Result.Key, quint64(42));
    QCOMPARE(Result.TypeName, Expected.comment());
    // Folders get the plain icon name "folder" and not the one of their MIME type.
    QCOMPARE(Result.IconName, IsFolder ? QStringLiteral("folder") : Expected.iconName());
    QCOMPARE(Result.GenericIconName, Expected.genericIconName());
}

// A row not shown gets its type from its name alone when the name implies exactly one type, which
// is what a look at the file would give too; otherwise the result says the content decides, and
// the file is not opened until its row is shown.
void tst_EntryIconIndexThread::nameDecidesOrDefers_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QByteArray>("Content");
    QTest::addColumn<bool>("Decided");
    QTest::newRow("known extension, content disagrees") << "page.txt" << QByteArray("%PDF-1.4\n") << true;
    QTest::newRow("whole-name pattern") << "CMakeLists.txt" << QByteArray() << true;
    QTest::newRow("two-part extension") << "backup.tar.gz" << QByteArray() << true;
    QTest::newRow("upper-case extension") << "PHOTO.JPG" << QByteArray() << true;
    QTest::newRow("no extension") << "runme" << QByteArray("#!/bin/sh\n") << false;
    QTest::newRow("extension no type claims") << "file-000001.dat" << QByteArray() << false;
    // A pattern exists for this whole name, but other .dat files have no type of their own, so the
    // thread still leaves the decision to the contents.
    QTest::newRow("whole name with an unclaimed extension") << "winmail.dat" << QByteArray() << false;
    QTest::newRow("extension two types claim") << "strings.ts" << QByteArray() << false;
}

void tst_EntryIconIndexThread::nameDecidesOrDefers()
{
    QFETCH(QString, Name);
    QFETCH(QByteArray, Content);
    QFETCH(bool, Decided);
    QFile File(FFolder + Name);
    QVERIFY(File.open(QIODevice::WriteOnly) && File.write(Content) == Content.size());
    File.close();
    // The reference is Qt's answer for the real file, with its contents at hand. A type decided by
    // name alone must give the same text, otherwise a row would change its type when it is
    // scrolled into view.
    const QMimeType OfFile = QMimeDatabase().mimeTypeForFile(File.fileName());

    const TPass Hidden = RunPass(FFolder, false, {{7, Name, false, false}});
    // An item that is put off still gets a result, with an empty type name and ContentDecides set.
    QCOMPARE(Hidden.Results.size(), size_t(1));
    QCOMPARE(Hidden.Results.front().ContentDecides, !Decided);
    QCOMPARE(Hidden.Results.front().TypeName, Decided ? OfFile.comment() : QString());
    // once shown, the file itself is looked at: the same text either way
    const TPass Shown = RunPass(FFolder, false, {{7, Name, false, true}});
    QCOMPARE(Shown.Results.size(), size_t(1));
    QVERIFY(!Shown.Results.front().ContentDecides);
    QCOMPARE(Shown.Results.front().TypeName, OfFile.comment());
    QCOMPARE(Shown.Results.front().IconName, OfFile.iconName());
}

void tst_EntryIconIndexThread::resultsKeepTheGivenOrder()
{
    std::vector<TIconRequest> Items;
    // 7 and 4500 have no common factor, so the keys are 0, 7, 14 and so on, each below 4500
    // exactly once but not ascending. Results sorted by key would therefore be noticed.
    for (quint64 Key = 0; Key < 4500; ++Key)
        Items.push_back({Key * 7 % 4500, QStringLiteral("f%1.txt").arg(Key), false});
    const std::vector<TIconRequest> Given = Items;
    const TPass Pass = RunPass(FFolder, true, std::move(Items));
    QCOMPARE(Pass.Results.size(), Given.size());
    for (size_t I = 0; I < Given.size(); ++I)
        QCOMPARE(Pass.Results[I].Key, Given[I].Key);
    // With at most 2000 results in a batch, 4500 items need at least three.
    QVERIFY(Pass.BatchSizes.size() >= 3);
    for (size_t Size : Pass.BatchSizes)
        QVERIFY(Size >= 1 && Size <= 2000);
}

// The list passes its shown rows and then every item, those shown among them.
void tst_EntryIconIndexThread::shownItemsComeFirstAndOnce()
{
    auto Requests = [](std::initializer_list<quint64> Keys) {
        std::vector<TIconRequest> Items;
        for (const quint64 Key : Keys)
            Items.push_back({Key, QStringLiteral("f%1.txt").arg(Key), false});
        return Items;
    };
    // The shown rows 5 and 2 come first, in the order given and not sorted. The full list follows
    // without them, so no key is reported twice.
    const TPass Pass = RunPass(FFolder, true, Requests({5, 2}), Requests({0, 1, 2, 3, 4, 5, 6}));
    std::vector<quint64> Keys;
    for (const TIconResult &Result : Pass.Results)
        Keys.push_back(Result.Key);
    QCOMPARE(Keys, (std::vector<quint64>{5, 2, 0, 1, 3, 4, 6}));
}

QTEST_GUILESS_MAIN(tst_EntryIconIndexThread)
#include "tst_EntryIconIndexThread.moc"
