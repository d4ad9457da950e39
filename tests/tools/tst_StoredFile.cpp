#include "../FaultMounts.h"
#include "../TestFiles.h"
#include "../Unprivileged.h"
#include "base/Log.h"
#include "base/LogRows.h"
#include "tools/core/Bookmarks.h"
#include "tools/core/ToolListEntry.h"
#include "tools/core/ToolListFile.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// The two stored files, each as a load and a save of some content.
enum TFormat : int { fmTools, fmBookmarks };

// Content of about Size bytes.
bool Save(TFormat Format, const QString &FileName, int Size)
{
    if (Format == fmTools) {
        TToolFolderEntry Root;
        Root.Tools.Add()->DisplayName = QString(Size, 't');
        return SaveToolList(FileName, Root);
    }
    TBookmarkList List;
    List.Groups = {{"g", true, {}}};
    for (int Done = 0; Done < Size; Done += 1000)
        List.Groups[0].Entries.append({QString(1000, 'b'), "/b/", 1, 0});
    return List.SaveToFile(FileName);
}

// What Load found, and whether it read a whole file.
TStoredFileState Load(TFormat Format, const QString &FileName, bool &Whole)
{
    const int Rows = TLog::Instance()->Rows()->rowCount();
    TStoredFileState State;
    if (Format == fmTools) {
        TToolFolderEntry Root;
        State = LoadToolList(FileName, Root);
    } else {
        TBookmarkList List;
        State = List.LoadFromFile(FileName);
    }
    Whole = State == sfRead && TLog::Instance()->Rows()->rowCount() == Rows;
    return State;
}

void AddFormats(const char *Case)
{
    QTest::newRow(qPrintable(QStringLiteral("tools.tsav %1").arg(Case))) << int(fmTools) << "tools.tsav";
    QTest::newRow(qPrintable(QStringLiteral("bookmarks.bsav %1").arg(Case))) << int(fmBookmarks) << "bookmarks.bsav";
}

QByteArray Path(const QString &Name)
{
    return QFile::encodeName(Name);
}

} // namespace

class tst_StoredFile : public QObject
{
    Q_OBJECT
  private slots:
    void init()
    {
        TLog::Create(false);
        FLogFile = FDir.filePath(QStringLiteral("Log%1.txt").arg(++FRun));
    }
    void cleanup() { TLog::Shutdown(FLogFile); }
    void fifoIsNeitherReadNorReplaced_data();
    void fifoIsNeitherReadNorReplaced();
    void damagedFileTakesAFreeName_data();
    void damagedFileTakesAFreeName();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void readOnlyFolderKeepsTheOldFile_data();
    void readOnlyFolderKeepsTheOldFile();

  private:
    QByteArray LoggedText() const { return ReadFile(FLogFile); }
    QTemporaryDir FDir;
    QString FLogFile;
    int FRun = 0;
};

// A FIFO under the file's name: start-up reads nothing and goes on at once; the next save keeps
// the FIFO as "<name>.damaged" and writes a regular file.
void tst_StoredFile::fifoIsNeitherReadNorReplaced_data()
{
    QTest::addColumn<int>("Format");
    QTest::addColumn<QString>("Name");
    AddFormats("FIFO");
}

void tst_StoredFile::fifoIsNeitherReadNorReplaced()
{
    QFETCH(int, Format);
    QFETCH(QString, Name);
    const QString File = FDir.filePath("fifo/" + Name);
    QVERIFY(QDir().mkpath(FDir.filePath("fifo")));
    QCOMPARE(mkfifo(Path(File).constData(), 0600), 0);
    QElapsedTimer Timer;
    Timer.start();
    bool Whole = true;
    QCOMPARE(Load(TFormat(Format), File, Whole), sfUnreadable);
    QVERIFY(Timer.elapsed() < 5000);
    QVERIFY(TLog::Instance()->Rows()->SaveText().contains(File));
    QVERIFY(Save(TFormat(Format), File, 10));
    struct stat St {
    };
    QVERIFY(lstat(Path(File + ".damaged").constData(), &St) == 0 && S_ISFIFO(St.st_mode));
    QCOMPARE(Load(TFormat(Format), File, Whole), sfRead);
    QVERIFY(Whole);
}

// With "<name>.damaged" taken, the next free name keeps the damaged bytes; nothing is replaced.
void tst_StoredFile::damagedFileTakesAFreeName_data()
{
    QTest::addColumn<int>("Format");
    QTest::addColumn<QString>("Name");
    AddFormats("damaged twice");
}

void tst_StoredFile::damagedFileTakesAFreeName()
{
    QFETCH(int, Format);
    QFETCH(QString, Name);
    const QString File = FDir.filePath("twice/" + Name);
    WriteFile(File + ".damaged", "first");
    WriteFile(File, "second");
    bool Whole = true;
    QCOMPARE(Load(TFormat(Format), File, Whole), sfRead);
    QVERIFY(!Whole);
    QVERIFY(Save(TFormat(Format), File, 10));
    QCOMPARE(ReadFile(File + ".damaged"), "first");
    QCOMPARE(ReadFile(File + ".damaged.2"), "second");
    QVERIFY(Load(TFormat(Format), File, Whole) == sfRead && Whole);
}

void tst_StoredFile::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<int>("Format");
    QTest::addColumn<QString>("Name");
    AddFormats("full disk");
}

// A save that meets a full disk leaves the old file byte-identical and says so in Log.txt.
void tst_StoredFile::fullDiskKeepsTheOldFile()
{
    QFETCH(int, Format);
    QFETCH(QString, Name);
    const TTestMount Full = TTestMount::Tmpfs(FDir.filePath("full" + QString::number(Format)), "64k");
    OV_SKIP_UNLESS_MOUNTED(Full);
    const QString File = Full.Path() + "/" + Name;
    QVERIFY(Save(TFormat(Format), File, 100));
    const QByteArray Old = ReadFile(File);
    // The rest of the disk goes to a filler, so the new file finds no room.
    QFile Filler(Full.Path() + "/filler");
    QVERIFY(Filler.open(QIODevice::WriteOnly));
    const QByteArray Block(4096, 'f');
    while (Filler.write(Block) == Block.size() && Filler.flush()) {
    }
    Filler.close();
    QVERIFY(!Save(TFormat(Format), File, 20000));
    QCOMPARE(ReadFile(File), Old);
    QCOMPARE(LeftTemporaryFiles(Path(Full.Path())), QList<QByteArray>());
    TLog::Shutdown(FLogFile);
    QVERIFY2(LoggedText().contains(File.toUtf8()), LoggedText().constData());
    TLog::Create(false);
}

void tst_StoredFile::readOnlyFolderKeepsTheOldFile_data()
{
    QTest::addColumn<int>("Format");
    QTest::addColumn<QString>("Name");
    QTest::addColumn<bool>("Damaged");
    QTest::newRow("tools.tsav") << int(fmTools) << "tools.tsav" << false;
    QTest::newRow("bookmarks.bsav") << int(fmBookmarks) << "bookmarks.bsav" << false;
    QTest::newRow("damaged tools.tsav") << int(fmTools) << "tools.tsav" << true;
    QTest::newRow("damaged bookmarks.bsav") << int(fmBookmarks) << "bookmarks.bsav" << true;
}

// A folder the user may not write to: the old file stays as it was (a damaged one is not set
// aside either), and Log.txt names it.
void tst_StoredFile::readOnlyFolderKeepsTheOldFile()
{
    if (!RunsUnprivileged()) {
        OV_RERUN_UNPRIVILEGED(tst_StoredFile, readOnlyFolderKeepsTheOldFile);
        return;
    }
    QFETCH(int, Format);
    QFETCH(QString, Name);
    QFETCH(bool, Damaged);
    const QString Folder = FDir.filePath("locked");
    const QString File = Folder + "/" + Name;
    QVERIFY(Save(TFormat(Format), File, 100));
    if (Damaged)
        WriteFile(File, "damaged");
    const QByteArray Old = ReadFile(File);
    QCOMPARE(chmod(Path(Folder).constData(), 0555), 0);
    const auto Restore = qScopeGuard([&] { chmod(Path(Folder).constData(), 0755); });
    QVERIFY(!Save(TFormat(Format), File, 200));
    QCOMPARE(ReadFile(File), Old);
    QVERIFY(!QFile::exists(File + ".damaged"));
    TLog::Shutdown(FLogFile);
    QVERIFY2(LoggedText().contains(File.toUtf8()), LoggedText().constData());
    TLog::Create(false);
}

QTEST_GUILESS_MAIN(tst_StoredFile)
#include "tst_StoredFile.moc"
