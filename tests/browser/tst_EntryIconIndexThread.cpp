#include "browser/core/EntryIconIndexThread.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct TPass {
    std::vector<TIconResult> Results;
    std::vector<size_t> BatchSizes;
    bool Terminated = false;
};

TPass RunPass(const QString &Folder, bool VirtualEntries, std::vector<TIconRequest> Items)
{
    TPass Pass;
    auto *Thread = new TEntryIconIndexThread(Folder, VirtualEntries, std::move(Items));
    QPointer<TEntryIconIndexThread> Guard(Thread);
    Thread->OnIcons = [&](std::vector<TIconResult> &&Batch) {
        Pass.BatchSizes.push_back(Batch.size());
        std::move(Batch.begin(), Batch.end(), std::back_inserter(Pass.Results));
    };
    Thread->OnTerminate = [&](TWorkerThread *) { Pass.Terminated = true; };
    Thread->Start();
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
    void resultsKeepTheGivenOrder();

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
    QTest::newRow("missing file by its name") << false << "gone.pdf" << false << "application/pdf";
    QTest::newRow("virtual file by extension") << true << "report.pdf" << false << "application/pdf";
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
    const TPass Pass = RunPass(FFolder, VirtualEntries, {{42, Name, IsFolder}});
    QVERIFY(Pass.Terminated);
    QCOMPARE(Pass.Results.size(), size_t(1));
    const TIconResult &Result = Pass.Results.front();
    QCOMPARE(Result.Key, quint64(42));
    QCOMPARE(Result.TypeName, Expected.comment());
    QCOMPARE(Result.IconName, IsFolder ? QStringLiteral("folder") : Expected.iconName());
    QCOMPARE(Result.GenericIconName, Expected.genericIconName());
}

void tst_EntryIconIndexThread::resultsKeepTheGivenOrder()
{
    std::vector<TIconRequest> Items;
    for (quint64 Key = 0; Key < 4500; ++Key)
        Items.push_back({Key * 7 % 4500, QStringLiteral("f%1.txt").arg(Key), false});
    const std::vector<TIconRequest> Given = Items;
    const TPass Pass = RunPass(FFolder, true, std::move(Items));
    QCOMPARE(Pass.Results.size(), Given.size());
    for (size_t I = 0; I < Given.size(); ++I)
        QCOMPARE(Pass.Results[I].Key, Given[I].Key);
    QVERIFY(Pass.BatchSizes.size() >= 3);
    for (size_t Size : Pass.BatchSizes)
        QVERIFY(Size >= 1 && Size <= 2000);
}

QTEST_GUILESS_MAIN(tst_EntryIconIndexThread)
#include "tst_EntryIconIndexThread.moc"
