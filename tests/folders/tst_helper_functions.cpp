/*
 * Tests small helpers for sizes, attribute letters, file queries, folder creation, text search and
 * dates, mainly as tables of rows. initTestCase fixes the locale to US English, on which the
 * separators and date texts depend, and fills a temporary folder with a file, a folder, links, a
 * fifo and entries with special modes for the file queries. createFolderPath works in a folder of
 * its own per row, since it leaves folders behind.
 */
#include "core/FileNameCodec.h"
#include "folders/core/helper_functions.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class tst_helper_functions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void formatSize_data();
    void formatSize();
    void attributeLetters_data();
    void attributeLetters();
    void kbTextRoundTrip_data();
    void kbTextRoundTrip();
    void kbTextThatIsNoNumber();
    void fileQueries_data();
    void fileQueries();
    void createFolderPath_data();
    void createFolderPath();
    void posNoCase_data();
    void posNoCase();
    void fileDateTimeText_data();
    void fileDateTimeText();
    void dosDateTextOfNoDate();

private:
    QTemporaryDir FDir;
};

void tst_helper_functions::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QVERIFY(FDir.isValid());
    const QString D = FDir.path() + QLatin1Char('/');
    QFile File(D + "five.bin");
    QVERIFY(File.open(QIODevice::WriteOnly) && File.write("12345") == 5);
    File.close();
    QVERIFY(QDir().mkdir(D + "folder"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QVERIFY(QFile(D + ".hidden").open(QIODevice::WriteOnly));
    QVERIFY(QFile(D + "readonly").open(QIODevice::WriteOnly));
    QVERIFY(chmod(QFile::encodeName(D + "readonly").constData(), 0444) == 0);
    // Opening a fifo for reading would block without a writer, so a query that opened its path
    // would hang here.
    QVERIFY(mkfifo(QFile::encodeName(D + "fifo").constData(), 0644) == 0);
    QVERIFY(QFile::link(D + "gone", D + "dangling"));
    QVERIFY(QFile::link(D + "folder", D + "folderlink"));
}

void tst_helper_functions::formatSize_data()
{
    QTest::addColumn<int>("Decimals");
    QTest::addColumn<bool>("AutoUnit");
    QTest::addColumn<qint64>("Size");
    QTest::addColumn<QString>("Text");
    const qint64 K = 1024;
    QTest::newRow("zero") << 0 << true << qint64(0) << "0 B";
    // A unit is left only above 1,024 of it: 1,024 bytes stay bytes, 1,025 / 1,024 shows as 1.00
    // KB. Bytes are shown without decimals whatever Decimals says.
    QTest::newRow("exactly 1024 stays bytes") << 2 << true << K << "1,024 B";
    QTest::newRow("1025 is KB") << 2 << true << K + 1 << "1.00 KB";
    QTest::newRow("exactly 1 MiB stays KB") << 2 << true << K * K << "1,024.00 KB";
    QTest::newRow("one above 1 MiB is MB") << 2 << true << K * K + 1 << "1.00 MB";
    QTest::newRow("GB") << 1 << true << 5 * K * K * K + 1 << "5.0 GB";
    // 3 is multiplied up first, since 3 / 2 in integers would be 1 and lose the half.
    QTest::newRow("TB") << 2 << true << 3 * K * K * K * K / 2 << "1.50 TB";
    // 1,536 / 1,024 = 1.5, which rounds up to 2.
    QTest::newRow("fixed KB rounds") << 0 << false << qint64(1536) << "2 KB";
    QTest::newRow("fixed KB, thousands") << 2 << false << 10 * K * K << "10,240.00 KB";
    QTest::newRow("fixed KB below one") << 2 << false << qint64(100) << "0.10 KB";
    QTest::newRow("negative count in bytes") << 2 << true << qint64(-1) << "-1 B";
    // -1 / 1,024 is about -0.001 and rounds to zero, where plain number formatting would keep the
    // minus sign.
    QTest::newRow("tiny negative is no -0") << 2 << false << qint64(-1) << "0.00 KB";
}

void tst_helper_functions::formatSize()
{
    QFETCH(int, Decimals);
    QFETCH(bool, AutoUnit);
    QFETCH(qint64, Size);
    QTEST(FormatSize(Decimals, AutoUnit, Size), "Text");
}

void tst_helper_functions::attributeLetters_data()
{
    QTest::addColumn<int>("Attributes");
    QTest::addColumn<bool>("WithCompressed");
    QTest::addColumn<QString>("Letters");
    const int All = faReadOnly | faHidden | faSysFile | faVolumeID | faDirectory | faArchive | faCompressed;
    QTest::newRow("none") << 0 << true << "";
    // The letters follow R, H, S, V, D, A, C, not the order in which the flags are given.
    QTest::newRow("fixed order") << (faDirectory | faReadOnly | faHidden) << false << "RHD";
    QTest::newRow("all with C") << All << true << "RHSVDAC";
    QTest::newRow("all without C") << All << false << "RHSVDA";
    QTest::newRow("other bits ignored") << (0x40 | 0x100 | faArchive) << true << "A";
    // -1 is what GetPathAttributes returns for a missing path. As it has each bit set, it must be
    // caught first or it would show every letter.
    QTest::newRow("nothing found") << -1 << true << "";
}

void tst_helper_functions::attributeLetters()
{
    QFETCH(int, Attributes);
    QFETCH(bool, WithCompressed);
    QTEST(AttributeLetters(Attributes, WithCompressed), "Letters");
}

void tst_helper_functions::kbTextRoundTrip_data()
{
    QTest::addColumn<qint64>("Size");
    QTest::newRow("zero") << qint64(0);
    QTest::newRow("below one KB") << qint64(512);
    QTest::newRow("thousands separator") << qint64(5'000'000);
    // 3,000,000,000 / 1,024 = 2,929,687.5, shown as "2,929,687.50 KB".
    QTest::newRow("two separators") << qint64(3'000'000'000);
}

void tst_helper_functions::kbTextRoundTrip()
{
    QFETCH(qint64, Size);
    const QString Text = FormatSize(2, false, Size);
    // FormatSize has kept two decimals, so the expected number is rounded alike: 5,000,000 bytes
    // are 4,882.8125 KB, read back as 4,882.81.
    QCOMPARE(KBTextToNumber(Text), std::round(Size / 1024.0 * 100) / 100);
}

void tst_helper_functions::kbTextThatIsNoNumber()
{
    QCOMPARE(KBTextToNumber("abc KB"), 0.0);
    QCOMPARE(KBTextToNumber("KB"), 0.0);
    QCOMPARE(KBTextToNumber(""), 0.0);
}

void tst_helper_functions::fileQueries_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<qint64>("Size");
    QTest::addColumn<int>("Attributes");
    QTest::newRow("file") << "five.bin" << qint64(5) << 0;
    QTest::newRow("folder reports 0") << "folder" << qint64(0) << int(faDirectory);
    QTest::newRow("folder with slash") << "folder/" << qint64(0) << int(faDirectory);
    QTest::newRow("link to folder is a folder") << "folderlink" << qint64(0) << int(faDirectory);
    QTest::newRow("dot name is hidden") << ".hidden" << qint64(0) << int(faHidden);
    QTest::newRow("no owner write is read-only") << "readonly" << qint64(0) << int(faReadOnly);
    QTest::newRow("fifo is a system entry") << "fifo" << qint64(0) << int(faSysFile);
    // The query must fall back to the link itself here; following it finds nothing, and -1 is kept
    // for a path that does not exist at all.
    QTest::newRow("dangling link is found") << "dangling" << qint64(0) << 0;
    QTest::newRow("missing") << "missing" << qint64(-1) << -1;
}

void tst_helper_functions::fileQueries()
{
    QFETCH(QString, Name);
    QFETCH(qint64, Size);
    QFETCH(int, Attributes);
    const QString Path = FDir.filePath(Name);
    QCOMPARE(GetFileSize64(Path), Size);
    QCOMPARE(GetPathAttributes(Path), Attributes);
    // -1 is the size of a missing path, so any size from 0 up means the path exists.
    QCOMPARE(PathExists(Path), Size >= 0);
}

void tst_helper_functions::createFolderPath_data()
{
    QTest::addColumn<QByteArray>("Below"); // under the temporary folder; empty for a relative path
    QTest::addColumn<QByteArray>("Path");
    QTest::addColumn<bool>("Created");
    QTest::newRow("missing levels") << QByteArray("/") << QByteArray("new/a/b/") << true;
    QTest::newRow("exists already") << QByteArray("/") << QByteArray("made") << true;
    QTest::newRow("names that are not UTF-8") << QByteArray("/") << QByteArray("x-\xff/y-\xfe") << true;
    QTest::newRow("a file in the way") << QByteArray("/") << QByteArray("file/sub") << false;
    QTest::newRow("relative path refused") << QByteArray() << QByteArray("ov-relative-folder") << false;
}

void tst_helper_functions::createFolderPath()
{
    QFETCH(QByteArray, Below);
    QFETCH(QByteArray, Path);
    QTemporaryDir Dir;
    QVERIFY(QFile(Dir.filePath("file")).open(QIODevice::WriteOnly));
    QVERIFY(QDir().mkdir(Dir.filePath("made")));
    // An empty Below leaves Path relative, as in "ov-relative-folder"; else the parts make an
    // absolute path, such as the temporary folder + "/" + "new/a/b/".
    const QByteArray Full = (Below.isEmpty() ? QByteArray() : QFile::encodeName(Dir.path()) + Below) + Path;
    // Runs on each way out, also when a check returns early, and before Dir is destroyed because
    // it is declared after it. Qt cannot name these folders, so they go by raw bytes, the inner
    // one first since rmdir takes only empty folders.
    const auto Remove = qScopeGuard([&] {
        if (Path.startsWith("x-")) {
            rmdir((QFile::encodeName(Dir.path()) + "/x-\xff/y-\xfe").constData());
            rmdir((QFile::encodeName(Dir.path()) + "/x-\xff").constData());
        }
    });
    QTEST(CreateFolderPath(DecodeFileName(Full)), "Created");
    struct stat St {
    };
    QFETCH(bool, Created);
    // stat with the raw bytes checks the disk apart from Qt; for "file/sub" it fails because a
    // file is in the way.
    QCOMPARE(stat(Full.constData(), &St) == 0 && S_ISDIR(St.st_mode), Created);
}

void tst_helper_functions::posNoCase_data()
{
    QTest::addColumn<QString>("Sub");
    QTest::addColumn<QString>("Text");
    QTest::addColumn<int>("Position");
    QTest::newRow("first") << "ab"
                           << "ABC" << 1;
    // Positions count from 1: in "readme.txt" the "t" after the dot is the eighth character. 0
    // means not found, also for an empty Sub.
    QTest::newRow("later, other case") << "TXT"
                                       << "readme.txt" << 8;
    QTest::newRow("absent") << "x"
                            << "abc" << 0;
    QTest::newRow("empty sub") << ""
                               << "abc" << 0;
    QTest::newRow("beyond ASCII") << "Ä"
                                  << "xxä" << 3;
}

void tst_helper_functions::posNoCase()
{
    QFETCH(QString, Sub);
    QFETCH(QString, Text);
    QTEST(PosNoCase(Sub, Text), "Position");
}

void tst_helper_functions::fileDateTimeText_data()
{
    QTest::addColumn<QDateTime>("FileTime");
    QTest::addColumn<QDateTime>("Shown");
    const QDate Day(2001, 2, 3);
    // DOS times store seconds in steps of two, so 7 is shown as 6.
    QTest::newRow("odd second drops to even") << QDateTime(Day, QTime(4, 5, 7)) << QDateTime(Day, QTime(4, 5, 6));
    QTest::newRow("even second kept") << QDateTime(Day, QTime(4, 5, 8)) << QDateTime(Day, QTime(4, 5, 8));
    QTest::newRow("first DOS day") << QDateTime(QDate(1980, 1, 1), QTime(0, 0, 1))
                                   << QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    QTest::newRow("last DOS year") << QDateTime(QDate(2107, 12, 31), QTime(23, 59, 59))
                                   << QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
    // DOS dates run from 1980 to 2107 (1980 + 127), so times outside that range are not rounded:
    // second 5 stays 5.
    QTest::newRow("before 1980 exact") << QDateTime(QDate(1970, 1, 2), QTime(3, 4, 5))
                                       << QDateTime(QDate(1970, 1, 2), QTime(3, 4, 5));
    QTest::newRow("after 2107 exact") << QDateTime(QDate(2200, 6, 7), QTime(8, 9, 11))
                                      << QDateTime(QDate(2200, 6, 7), QTime(8, 9, 11));
    QTest::newRow("invalid shows nothing") << QDateTime() << QDateTime();
}

void tst_helper_functions::fileDateTimeText()
{
    QFETCH(QDateTime, FileTime);
    QFETCH(QDateTime, Shown);
    QCOMPARE(FileDateTimeText(FileTime), DateTimeText(Shown));
    QCOMPARE(FileDateTimeText(FileTime.toUTC()), DateTimeText(Shown)); // UTC file times show local
}

void tst_helper_functions::dosDateTextOfNoDate()
{
    QCOMPARE(DateTimeText(QDateTime(QDate(1999, 12, 31), QTime(13, 4, 5))).left(11), QString("12/31/1999 "));
    QCOMPARE(DosDateText(0), QString());
    // The trip through the DOS format turns second 5 into 4.
    QCOMPARE(DosDateText(FileTimeToDosTime(QDateTime(QDate(1999, 12, 31), QTime(13, 4, 5)))),
        DateTimeText(QDateTime(QDate(1999, 12, 31), QTime(13, 4, 4))));
}

QTEST_GUILESS_MAIN(tst_helper_functions)
#include "tst_helper_functions.moc"
