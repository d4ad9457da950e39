/*
 * Runs TMemIniFile against real files in a temporary folder: lookups and defaults, rewriting of
 * odd input, escaping of values and failed saves. A typical test writes bytes with Write, loads
 * them into a TMemIniFile, changes a key, saves with UpdateFile and then reads the file back,
 * either raw or through a second object. The second object matters, since the first could answer
 * from memory whatever reached the disk. The test functions share one temporary folder, so file
 * names must differ or be meant for reuse.
 */
#include "../SmallDisk.h"
#include "core/MemIniFile.h"
#include "core/SafeSave.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_MemIniFile : public QObject
{
    Q_OBJECT
private slots:
    void readsWithoutRegardToCase();
    void numbersFallBackToDefault_data();
    void numbersFallBackToDefault();
    void unknownContentSurvivesRewrite();
    void rewriteReadsTheSame_data();
    void rewriteReadsTheSame();
    void newKeysAndSections();
    void floatsWrittenAsShortAsTheyAre_data();
    void floatsWrittenAsShortAsTheyAre();
    void windows1252Fallback();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void unreadableFileIsNeverOverwritten();
    void fullDiskKeepsTheFile();

private:
    // Each call takes a new name, t1.ini, then t2.ini and so on, so a row cannot read what an
    // earlier one left. The QFile is closed when the function returns, which flushes the bytes
    // before the caller opens the name.
    QString Write(const QByteArray &Bytes)
    {
        const QString Name = FDir.filePath(QStringLiteral("t%1.ini").arg(++FCount));
        QFile File(Name);
        File.open(QIODevice::WriteOnly);
        File.write(Bytes);
        return Name;
    }
    // Deleted with its contents when the test object is destroyed, so files stay from one test
    // function and row to the next.
    QTemporaryDir FDir;
    int FCount = 0;
};

void tst_MemIniFile::readsWithoutRegardToCase()
{
    TMemIniFile Ini(Write("[General]\nLanguage=German.lng\n"));
    QCOMPARE(Ini.ReadString("GENERAL", "language", "x"), QString("German.lng"));
    QCOMPARE(Ini.ReadString("general", "Missing", "x"), QString("x"));
    QVERIFY(Ini.SectionExists("gEnErAl"));
}

// The defaults 7 and 0.5 are not the value of any text in the table, so seeing them means that the
// reader fell back.
void tst_MemIniFile::numbersFallBackToDefault_data()
{
    QTest::addColumn<QByteArray>("Text");
    QTest::addColumn<int>("Integer");
    QTest::addColumn<double>("Float");
    QTest::addColumn<bool>("Bool");
    // defaults: integer 7, float 0.5, bool true
    QTest::newRow("one") << QByteArray("1") << 1 << 1.0 << true;
    QTest::newRow("zero") << QByteArray("0") << 0 << 0.0 << false;
    QTest::newRow("negative") << QByteArray("-12") << -12 << -12.0 << true;
    // Each reader judges the text on its own: "0.25" is no integer, so ReadInteger gives 7 and
    // does not cut it to 0, while ReadFloat accepts it.
    QTest::newRow("fraction") << QByteArray("0.25") << 7 << 0.25 << true;
    QTest::newRow("decimal comma") << QByteArray("-0,25") << 7 << -0.25 << true; // another locale's file
    // A single comma counts as the decimal point. With two the text is no number, and reading just
    // "1,2" from it would be wrong.
    QTest::newRow("two commas") << QByteArray("1,2,5") << 7 << 0.5 << true;
    // Hex is for integers only: $1F is 1 * 16 + 15 = 31, while ReadFloat falls back to 0.5.
    QTest::newRow("hex dollar") << QByteArray("$1F") << 31 << 0.5 << true;
    QTest::newRow("hex 0x") << QByteArray("0x10") << 16 << 0.5 << true;
    QTest::newRow("text") << QByteArray("yes") << 7 << 0.5 << true;
    QTest::newRow("empty") << QByteArray("") << 7 << 0.5 << true;
    // The value is above 2147483647, the largest 32-bit int, so ReadInteger returns the default
    // instead of a wrapped or clamped number. A double holds it exactly.
    QTest::newRow("overflow") << QByteArray("99999999999") << 7 << 99999999999.0 << true;
}

void tst_MemIniFile::numbersFallBackToDefault()
{
    QFETCH(QByteArray, Text);
    TMemIniFile Ini(Write("[S]\nK=" + Text + "\n"));
    QTEST(Ini.ReadInteger("S", "K", 7), "Integer");
    QTEST(Ini.ReadFloat("S", "K", 0.5), "Float");
    QTEST(Ini.ReadBool("S", "K", true), "Bool");
}

void tst_MemIniFile::unknownContentSurvivesRewrite()
{
    const QString Name = Write("; made by hand\n[Other]\nZeta=1\nalpha=2\n; note\n[General]\nLanguage=a.lng\nUnknown=keep\n");
    TMemIniFile Ini(Name);
    // The case differs from the file on purpose: the existing line has to be found and changed,
    // not a second section or key added.
    Ini.WriteString("GENERAL", "language", "b.lng");
    QVERIFY(Ini.UpdateFile());
    QFile File(Name);
    QVERIFY(File.open(QIODevice::ReadOnly));
    // The file's own spelling "Language" stays, as do the order of keys and the comments. The
    // rewrite adds one blank line after each section, but none after the comment that stands
    // before the first section.
    QCOMPARE(File.readAll(), QByteArray("; made by hand\n[Other]\nZeta=1\nalpha=2\n; note\n\n"
                                        "[General]\nLanguage=b.lng\nUnknown=keep\n\n"));
}

void tst_MemIniFile::rewriteReadsTheSame_data()
{
    QTest::addColumn<QByteArray>("File");
    QTest::addColumn<QByteArray>("Written");
    // With nothing but blanks before the "=" there is no key, so the line is kept exactly as it
    // is, blanks included.
    QTest::newRow("blank before =") << QByteArray("[S]\n  =x\n") << QByteArray("[S]\n  =x\n\n");
    // not a setting after a rewrite either
    QTest::newRow("blank before a pair") << QByteArray("[S]\n =Language=b.lng\n")
                                         << QByteArray("[S]\n =Language=b.lng\n\n");
    // two files joined, each with its byte order mark
    QTest::newRow("byte order mark inside")
        << QByteArray("[A]\nK=1\n\xEF\xBB\xBF[B]\nK=2\n") << QByteArray("[A]\nK=1\n\n[B]\nK=2\n\n");
    // the rows below were found by fuzz_MemIniFile
    QTest::newRow("carriage return before =") << QByteArray("\r=") << QByteArray("\r=\n");
    // Both carriage returns have to go. If one stayed in the value, the rewritten line would end
    // in CR LF, and the next load would drop it and differ from this one.
    QTest::newRow("value before CR CR LF") << QByteArray("[S]\nK=v\r\r\n") << QByteArray("[S]\nK=v\n\n");
    QTest::newRow("comment before CR CR LF") << QByteArray("[S]\nl\r\r\n") << QByteArray("[S]\nl\n\n");
    QTest::newRow("byte order mark on a line") << QByteArray("\n\xEF\xBB\xBF") << QByteArray("");
    // The mark is removed but the vertical tab stays, because the line has no key and is kept as
    // it stands.
    QTest::newRow("byte order mark after a blank, no key")
        << QByteArray("\v\xEF\xBB\xBF=") << QByteArray("\v=\n");
    // Without the mark this is a normal pair, so the blank before the key goes too, unlike in the
    // row above.
    QTest::newRow("byte order mark after a blank, key") << QByteArray("[S]\n \xEF\xBB\xBFK=1\n")
                                                        << QByteArray("[S]\nK=1\n\n");
    QTest::newRow("byte order mark after a blank, section") << QByteArray("\f\xEF\xBB\xBF[=]")
                                                            << QByteArray("[=]\n\n");
}

// The first check pins the text after one load, so lost content is noticed. The second loads that
// text again and expects no further change, which means that repeated saves cannot alter a file
// bit by bit.
void tst_MemIniFile::rewriteReadsTheSame()
{
    QFETCH(QByteArray, File);
    const TMemIniFile Ini(Write(File));
    QTEST(Ini.Text().toUtf8(), "Written");
    const TMemIniFile Again(Write(Ini.Text().toUtf8()));
    QCOMPARE(Again.Text(), Ini.Text());
}

void tst_MemIniFile::newKeysAndSections()
{
    // Nothing here creates the folder "sub", so UpdateFile has to make it as well as the file.
    const QString Name = FDir.filePath("sub/new.ini");
    TMemIniFile Ini(Name);
    Ini.WriteBool("A", "Flag", true);
    Ini.WriteInteger("A", "Count", -3);
    Ini.WriteFloat("B", "Ratio", 0.75);
    QVERIFY(Ini.UpdateFile());
    TMemIniFile Again(Name);
    QCOMPARE(Again.ReadSections(), QStringList({"A", "B"}));
    // Keys come back in the order and spelling in which they were written, though the section is
    // asked for in another case.
    QCOMPARE(Again.ReadSection("a"), QStringList({"Flag", "Count"}));
    QCOMPARE(Again.ReadString("A", "Flag", ""), QString("1"));
    QCOMPARE(Again.ReadInteger("A", "Count", 0), -3);
    QCOMPARE(Again.ReadFloat("B", "Ratio", 0), 0.75);
    // Section A still holds Count after this, so it stays in the list below, while B goes with all
    // its keys.
    Again.DeleteKey("A", "FLAG");
    Again.EraseSection("b");
    QCOMPARE(Again.ReadSections(), QStringList({"A"}));
    QVERIFY(!Again.ValueExists("A", "Flag"));
}

// A single-precision value (a split ratio) is written as its shortest text, not as the double
// it widens to ("0.300000011920929"), and reads back as the same value.
void tst_MemIniFile::floatsWrittenAsShortAsTheyAre_data()
{
    QTest::addColumn<float>("Value");
    QTest::addColumn<QString>("Text");
    QTest::newRow("0.3") << 0.3f << "0.3";
    QTest::newRow("a dragged ratio") << 0.4213f << "0.4213";
    QTest::newRow("one") << 1.0f << "1";
    QTest::newRow("a half") << 0.5f << "0.5";
    QTest::newRow("small") << 0.00001f << "1e-05";
}

void tst_MemIniFile::floatsWrittenAsShortAsTheyAre()
{
    QFETCH(float, Value);
    // There is no UpdateFile in this test: the values are read from the object that wrote them.
    TMemIniFile Ini(FDir.filePath("floats.ini"));
    Ini.WriteFloat("S", "Float", Value);
    QTEST(Ini.ReadString("S", "Float", ""), "Text");
    // The comparison needs the cast: "0.3" reads as the double 0.3, which differs from 0.3f
    // widened to double but rounds to the same float.
    QCOMPARE(float(Ini.ReadFloat("S", "Float", 0)), Value);
    Ini.WriteFloat("S", "Double", 0.1); // a double keeps its 15 digits
    QCOMPARE(Ini.ReadString("S", "Double", ""), "0.1");
}

void tst_MemIniFile::windows1252Fallback()
{
    // FC followed by "l" is not valid UTF-8, so the text is read as Windows-1252, where FC is ü
    // and 80 is €. In Latin-1 the byte 80 would be a control character.
    TMemIniFile Latin(Write("[S]\nName=M\xfcller \x80\n"));
    QCOMPARE(Latin.ReadString("S", "Name", ""), QString::fromUtf8("Müller €"));
    // The byte order mark must not become part of the first line, or section S would not be found.
    TMemIniFile Utf8(Write("\xEF\xBB\xBF[S]\nName=M\xc3\xbcller\n"));
    QCOMPARE(Utf8.ReadString("S", "Name", ""), QString::fromUtf8("Müller"));
}

void tst_MemIniFile::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("Value");
    QTest::addColumn<QByteArray>("Line"); // as the file holds it
    const QString RawFF = QString("/home/u/dir-") + QChar(0xDCFF) + "/"; // the byte 0xFF (FileNameCodec)
    // Backslashes alone need no escaping, so ordinary Windows paths stay readable. They are
    // doubled only in a value that is escaped for another reason.
    QTest::newRow("plain") << "C:\\Temp\\" << QByteArray("K=C:\\Temp\\");
    QTest::newRow("UTF-8 path") << QString::fromUtf8("/home/u/gr\xc3\xbc\xc3\x9f" "e/")
                                << QByteArray("K=/home/u/gr\xc3\xbc\xc3\x9f" "e/");
    // Blanks at both ends and the tab are stored as they are, so the reader must not trim values.
    QTest::newRow("tab and blanks") << " a\tb " << QByteArray("K= a\tb ");
    QTest::newRow("empty") << "" << QByteArray("K=");
    // A raw FF byte would make the whole file invalid UTF-8 and so change how its other values are
    // read. The escape keeps it plain ASCII.
    QTest::newRow("non-UTF-8 path") << RawFF << QByteArray("K=@Escaped:/home/u/dir-\\xff/");
    QTest::newRow("line feed") << "one\ntwo" << QByteArray("K=@Escaped:one\\ntwo");
    // Unescaped, the part after the line break would start a section [Other] in the file.
    QTest::newRow("CR LF and backslash") << "a\\\r\n[Other]" << QByteArray("K=@Escaped:a\\\\\\r\\n[Other]");
    // Unescaped, the CR would be taken for part of the line end and lost on the next load.
    QTest::newRow("trailing CR") << "v\r" << QByteArray("K=@Escaped:v\\r");
    QTest::newRow("control character") << QString("a") + QChar(0x01) << QByteArray("K=@Escaped:a\\x01");
    // A value that begins with the marker must be escaped itself. Written plainly, its backslash
    // and n would come back as a line feed.
    QTest::newRow("the marker itself") << "@Escaped:\\n" << QByteArray("K=@Escaped:@Escaped:\\\\n");
}

void tst_MemIniFile::valuesRoundTrip()
{
    QFETCH(QString, Value);
    // All rows use this one file, so from the second row on WriteString replaces the values left
    // by the row before.
    const QString Name = FDir.filePath("values.ini");
    TMemIniFile Ini(Name);
    Ini.WriteString("S", "K", Value);
    Ini.WriteString("S", "After", "x");
    QVERIFY(Ini.UpdateFile());
    QFile File(Name);
    QVERIFY(File.open(QIODevice::ReadOnly));
    QTEST(File.readAll().split('\n').value(1), "Line");
    const TMemIniFile Again(Name);
    QCOMPARE(Again.ReadString("S", "K", "default"), Value);
    QCOMPARE(Again.ReadSection("S"), QStringList({"K", "After"})); // nothing leaked into other lines
}

void tst_MemIniFile::unreadableFileIsNeverOverwritten()
{
    // A folder in the file's place cannot be read, even by root.
    const QString Name = FDir.filePath("folder.ini");
    QVERIFY(QDir().mkpath(Name));
    TMemIniFile Ini(Name);
    QVERIFY(!Ini.ReadOk());
    // After the failed load the object knows only this new key, so a save would put it in place of
    // content it never saw.
    Ini.WriteString("S", "K", "2");
    QVERIFY(!Ini.UpdateFile());
    QVERIFY(QFileInfo(Name).isDir());
}

// The saved configuration that a full disk once emptied while the save said it had worked.
void tst_MemIniFile::fullDiskKeepsTheFile()
{
    // Static, so that the lambda can use it without a capture. It is cleared because it outlives a
    // single run of the function.
    static QStringList Reports;
    Reports.clear();
    TSafeSave::SetFailureReporter([](const QString &FileName, const QString &) { Reports << FileName; });
    // QVERIFY and QCOMPARE return from the function when they fail. The guard removes the reporter
    // on those paths too, so later saves do not call it.
    const auto Unset = qScopeGuard([] { TSafeSave::SetFailureReporter(nullptr); });
    OV_MOUNT_SMALL_DISK(Disk, FDir.filePath("disk"));
    const QString Name = Disk.FilePath("config.ini");
    QByteArray Old = "[General]\n";
    // Whole lines are added until the size is reached, so the text may end slightly above 3116
    // bytes.
    for (int I = 0; Old.size() < 3116; ++I)
        Old += "Key" + QByteArray::number(I) + "=value " + QByteArray::number(I) + "\n";
    QFile File(Name);
    QVERIFY(File.open(QIODevice::WriteOnly) && File.write(Old) == Old.size());
    // Closing flushes the buffered bytes, which must be on the disk before the file is loaded and
    // the space is used up.
    File.close();
    TMemIniFile Ini(Name);
    Ini.WriteString("General", "Language", "German.lng");
    // The disk is filled only after the load and the change, so that the save is the step that
    // runs out of space.
    QVERIFY(Disk.Fill());
    // Taken after Fill, so that any difference found below comes from UpdateFile alone.
    const auto Before = Disk.Digests();
    QVERIFY(!Ini.UpdateFile(true));
    QCOMPARE(Disk.Digests(), Before);
    // The failure must be reported exactly once and with this file's name, as a second report
    // would make the lists differ.
    QCOMPARE(Reports, QStringList{Name});
}

QTEST_GUILESS_MAIN(tst_MemIniFile)
#include "tst_MemIniFile.moc"
