/*
 * Checks that SilentDeleteAndWait removes a folder tree and reports success, both when left alone
 * and when TerminateAll runs while it waits.
 */
#include "app/core/SilentDeleteThread.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class tst_SilentDeleteThread : public QObject
{
    Q_OBJECT
private slots:
    void waitEndsWithTheThread_data();
    void waitEndsWithTheThread();
};

void tst_SilentDeleteThread::waitEndsWithTheThread_data()
{
    QTest::addColumn<bool>("Detached"); // by an exit wait that runs meanwhile: no OnTerminate then
    QTest::newRow("plain") << false;
    QTest::newRow("detached on the way") << true;
}

void tst_SilentDeleteThread::waitEndsWithTheThread()
{
    QFETCH(bool, Detached);
    QTemporaryDir Dir;
    const QString Folder = Dir.filePath("temp/");
    QVERIFY(QDir().mkpath(Folder + "Previews/sub"));
    QFile File(Folder + "Previews/sub/a.png");
    QVERIFY(File.open(QIODevice::WriteOnly) && File.write("x") == 1);
    File.close();
    QObject Context;
    // A zero timer fires once events are processed, so TerminateAll can't run before the wait
    // below has begun.
    if (Detached)
        QTimer::singleShot(0, &Context, [] { TWorkerThread::TerminateAll(); });
    QVERIFY(SilentDeleteAndWait({Folder}, std::chrono::seconds(5)));
    QVERIFY(!QFileInfo::exists(Folder));
    // The folder that holds the deleted one must survive, which shows that the deletion doesn't
    // climb above the path it was given.
    QVERIFY(QFileInfo::exists(Dir.path()));
    QCOMPARE(TWorkerThread::TerminateAll(), 0);
}

QTEST_GUILESS_MAIN(tst_SilentDeleteThread)
#include "tst_SilentDeleteThread.moc"
