/*
 * Runs the eject thread against a fake eject function and reads the outcome from the log. Each
 * data row sets the device and the fake's answer, starts one thread, waits until no worker is
 * alive and then checks the logged line, its kind and which devices were asked for. The fake and
 * the test share two globals, which eject() sets anew before each thread starts.
 */
#include "base/Log.h"
#include "base/LogRows.h"
#include "browser/core/DriveEjectThread.h"

#include <QtTest>

namespace {

// The eject service of the test: no drive is ever touched.
QStringList Asked;
bool ServiceAnswer = false;
// Records the request and gives the answer of the current row. The test reads Asked only after the
// worker has ended.
bool FakeEject(const QString &Device)
{
    Asked << Device;
    return ServiceAnswer;
}

} // namespace

class tst_DriveEjectThread : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase();
    void cleanupTestCase() { TDriveEjectThread::SetEjectService(nullptr); }
    void eject_data();
    void eject();
};

void tst_DriveEjectThread::initTestCase()
{
    TLog::Create(false);
    TLog::Instance()->SetVerboseLevel(0);
    TDriveEjectThread::SetEjectService(FakeEject);
}

void tst_DriveEjectThread::eject_data()
{
    QTest::addColumn<QString>("Device");
    QTest::addColumn<bool>("Answer");
    QTest::addColumn<QStringList>("Asked");
    QTest::addColumn<QString>("Line");
    QTest::addColumn<int>("Kind");
    QTest::newRow("ejected") << "/dev/sr0" << true << QStringList{"/dev/sr0"}
                             << "MainForm:FileListView:DiskEject:Drive /media/cd/ ejected" << int(lkInformation);
    QTest::newRow("empty drive") << "/dev/sr0" << false << QStringList{"/dev/sr0"}
                                 << "MainForm:FileListView:DiskEject:Could not eject drive /media/cd/" << int(lkError);
    // The answer is true here, yet an error is expected and Asked stays empty: a device that is no
    // device node must be refused before the service is called.
    QTest::newRow("no device node") << "tmpfs" << true << QStringList()
                                    << "MainForm:FileListView:DiskEject:Could not eject drive /media/cd/"
                                    << int(lkError);
}

void tst_DriveEjectThread::eject()
{
    QFETCH(QString, Device);
    QFETCH(bool, Answer);
    QFETCH(QString, Line);
    Asked.clear();
    ServiceAnswer = Answer;
    TDrive Drive;
    Drive.Id = QStringLiteral("/media/cd/");
    Drive.Type = dtCDROM;
    Drive.Device = Device;
    // Two rows expect the same failure line, so an entry left from the row before could pass for
    // the new one.
    TLog::Instance()->Rows()->Clear();
    (new TDriveEjectThread(Drive))->Start();
    QTRY_VERIFY(TWorkerThread::LiveCount() == 0);
    QTRY_VERIFY(TLog::Instance()->Rows()->SaveText().contains(Line));
    const QString Log = TLog::Instance()->Rows()->SaveText();
    QVERIFY(Log.contains("MainForm:FileListView:DiskEject:trying to eject /media/cd/"));
    // The outcome must be the last entry of the log, after the "trying to eject" line.
    QTEST(TLog::Instance()->Rows()->EntryKind(TLog::Instance()->Rows()->rowCount() - 1), "Kind");
    QTEST(Asked, "Asked");
}

QTEST_MAIN(tst_DriveEjectThread)
#include "tst_DriveEjectThread.moc"
