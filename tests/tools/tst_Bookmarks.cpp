/*
 * Checks how the bookmark list reads, repairs, saves and counts, against files assembled byte by
 * byte by Entry, Group and BookmarkFile. Most tests pass such bytes to LoadFromFile or Parse and
 * compare the groups, then save and compare again. The log is shared state: it is created once,
 * cleared before each test row, and searched for the messages of a damaged file. The file tests
 * use one path in a common folder, so the damage test empties that folder first.
 */
#include "../TestFiles.h"
#include "FileBytes.h"
#include "base/Log.h"
#include "base/LogRows.h"
#include "core/FileNameCodec.h"
#include "platform/ProgramFolders.h"
#include "tools/core/Bookmarks.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Copies the representation rather than the value, so NaN and the infinities reach the file
// unchanged.
std::uint64_t Bits(double Value)
{
    std::uint64_t B = 0;
    std::memcpy(&B, &Value, sizeof B);
    return B;
}

// Two texts with 16-bit lengths, 8 bytes of date and 4 of visits: Entry("a", "/a/", 1, 1) takes 3
// + 5 + 8 + 4 = 20 bytes.
QByteArray Entry(const QByteArray &Name, const QByteArray &Path, double LastVisit, std::int32_t Visits)
{
    return TFileBytes().S16(Name).S16(Path).F64(Bits(LastVisit)).I32(Visits).Data;
}

// Version (4 bytes), expanded flag (1), caption with a 16-bit length, entry count (4), then the
// entries. With a caption of two letters the entries start 13 bytes in.
QByteArray Group(bool Expanded, const QByteArray &Caption, const QList<QByteArray> &Entries)
{
    TFileBytes B;
    B.I32(1).U8(Expanded).S16(Caption).I32(int(Entries.size()));
    for (const QByteArray &E : Entries)
        B.Raw(E);
    return B.Data;
}

// The version and the group count take 8 bytes, so the first group starts at offset 8.
QByteArray BookmarkFile(const QList<QByteArray> &Groups)
{
    TFileBytes B;
    B.I32(1).I32(int(Groups.size()));
    for (const QByteArray &G : Groups)
        B.Raw(G);
    return B.Data;
}

// Captions and names in file order.
QStringList Flatten(const TBookmarkList &List)
{
    QStringList Names;
    for (const TBookmarkGroupData &G : List.Groups) {
        Names << G.Caption;
        for (const TBookmarkEntry &E : G.Entries)
            Names << E.Name;
    }
    return Names;
}

QString LogText()
{
    return TLog::Instance()->Rows()->SaveText();
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

} // namespace

class tst_Bookmarks : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase() { TLog::Create(false); }
    // Qt Test calls this before each data row as well, so a row sees only its own messages.
    void init() { TLog::Instance()->Rows()->Clear(); }
    void byteExactFile();
    void damagedFileKeepsItsPrefix_data();
    void damagedFileKeepsItsPrefix();
    void cutAtEveryOffset();
    void longTextsAreCutAtACharacter();
    void visitFolder_data();
    void visitFolder();
    void visitTime_data();
    void visitTime();
    void defaultGroups();

  private:
    QString File() const { return FDir.filePath("Config/bookmarks.bsav"); }
    QTemporaryDir FDir;
};

// Groups built byte by byte read into the expected groups, dates kept bit for bit (NaN too), and
// save back as the same bytes, a Windows-1252 name as UTF-8.
void tst_Bookmarks::byteExactFile()
{
    // Only the bytes of one name vary: "\xE9" for the file that is read, "\xC3\xA9" for the bytes
    // expected after saving.
    const auto Build = [](const QByteArray &Cafe) {
        // The literals are split before "cher" because a hex escape takes as many hex digits as
        // follow, and "c" is one.
        return BookmarkFile({Group(true, "Orvanel",
                                   {Entry("Home", "/root/", 45000.25, 3), Entry(Cafe, "/srv/\xFF\xFE/", NaN, 0),
                                    Entry("B\xC3\xBC"
                                          "cher",
                                          "/b\xC3\xBC"
                                          "cher/",
                                          -1.25, 7)}),
                             Group(false, "Zu", {}), Group(true, "", {Entry("", "", Inf, -1)})});
    };
    WriteFile(File(), Build("Caf\xE9"));
    TBookmarkList List;
    QCOMPARE(List.LoadFromFile(File()), sfRead);
    // A message naming the file would mean that it was taken for damaged.
    QVERIFY2(!LogText().contains(File()), qPrintable(LogText()));
    QList<TBookmarkGroupData> Expected = {
        {"Orvanel",
         true,
         {{"Home", "/root/", 45000.25, 3},
          {QString::fromUtf8("Caf\xC3\xA9"), DecodeFileName("/srv/\xFF\xFE/"), NaN, 0},
          {QString::fromUtf8("B\xC3\xBC"
                             "cher"),
           QString::fromUtf8("/b\xC3\xBC"
                             "cher/"),
           -1.25, 7}}},
        {"Zu", false, {}},
        {"", true, {{"", "", Inf, -1}}}};
    // NaN is not equal to itself as a plain double, so this can hold only if the comparison of
    // entries allows for that.
    QVERIFY(List.Groups == Expected);
    QVERIFY(List.SaveToFile(File()));
    QCOMPARE(ReadFile(File()).toHex(), Build("Caf\xC3\xA9").toHex());
    // The copy is for damaged files only; the single-byte name does not make the file one.
    QVERIFY(!QFile::exists(File() + ".damaged"));
}

void tst_Bookmarks::damagedFileKeepsItsPrefix_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QStringList>("Kept");
    QTest::addColumn<qsizetype>("Offset");

    const QByteArray G1 = Group(true, "G1", {Entry("a", "/a/", 1, 1), Entry("b", "/b/", 2, 2)});
    const QByteArray G2 = Group(true, "G2", {Entry("c", "/c/", 3, 3)});
    const QByteArray Good = BookmarkFile({G1, G2});
    // G1 is 13 + 20 + 20 = 53 bytes long, so G2 starts at 8 + 53 = 61; entry "b" starts at 8 + 13
    // + 20 = 41.
    const qsizetype G1At = 8, G2At = G1At + G1.size(), BAt = G1At + 4 + 1 + 4 + 4 + Entry("a", "/a/", 1, 1).size();
    const QStringList All = {"G1", "a", "b", "G2", "c"};
    // Overwrites as many bytes as it inserts, so the offsets above stay valid.
    const auto Patched = [&Good](qsizetype At, const QByteArray &With) {
        QByteArray B = Good;
        B.replace(At, With.size(), With);
        return B;
    };
    // The bytes read as the length 0x7FFF, 32,767, far more than is left. Reading stops there:
    // "G1" and "a" stay, and the intact G2 behind the damage is dropped. The reported offset is
    // that of the length itself.
    QTest::newRow("length past the end") << Patched(BAt, "\xFF\x7F") << All.mid(0, 2) << BAt;
    QTest::newRow("group count 0x7FFFFFFF")
        << Patched(4, TFileBytes().I32(0x7FFFFFFF).Data) << QStringList() << qsizetype(4);
    QTest::newRow("group count -1") << Patched(4, TFileBytes().I32(-1).Data) << QStringList() << qsizetype(4);
    // The count follows 4 + 1 + 4 = 9 bytes into G2, at offset 70. A group whose count is unusable
    // is dropped entirely, though its caption was readable.
    QTest::newRow("entry count 0x7FFFFFFF")
        << Patched(G2At + 9, TFileBytes().I32(0x7FFFFFFF).Data) << All.mid(0, 3) << G2At + 9;
    QTest::newRow("entry count -1") << Patched(G2At + 9, TFileBytes().I32(-1).Data) << All.mid(0, 3) << G2At + 9;
    QTest::newRow("group version 2") << Patched(G2At, TFileBytes().I32(2).Data) << All.mid(0, 3) << G2At;
    QTest::newRow("wrong version") << Patched(0, TFileBytes().I32(2).Data) << QStringList() << qsizetype(0);
    // Everything is kept, yet the extra byte counts as damage, reported at the first offset after
    // the last group.
    QTest::newRow("trailing byte") << Good + 'x' << All << Good.size();
}

// A damaged file keeps the groups and entries read whole (a wrong version or count keeps none)
// and logs one error with the file and the offset; the next save keeps the original bytes in
// "bookmarks.bsav.damaged".
void tst_Bookmarks::damagedFileKeepsItsPrefix()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(QStringList, Kept);
    QFETCH(qsizetype, Offset);
    // Removes the ".damaged" copy of an earlier row, which could otherwise stand in for a missing
    // one below.
    QDir(FDir.filePath("Config")).removeRecursively();
    WriteFile(File(), Bytes);
    const int Rows = TLog::Instance()->Rows()->rowCount();
    TBookmarkList List;
    // Damage is not a failed read: the status is the same as for a whole file, and only the log
    // tells them apart here.
    QCOMPARE(List.LoadFromFile(File()), sfRead);
    QCOMPARE(Flatten(List), Kept);
    QCOMPARE(TLog::Instance()->Rows()->rowCount(), Rows + 1);
    // The colon ends the number, so an expected 4 does not match a logged 41.
    QVERIFY2(LogText().contains(File()) && LogText().contains(QStringLiteral("byte %1:").arg(Offset)),
             qPrintable(LogText()));
    QVERIFY(List.SaveToFile(File()));
    QCOMPARE(ReadFile(File() + ".damaged"), Bytes);
    TBookmarkList Again;
    // What was saved must be a sound file with the same kept groups, so the damage is not met
    // again at the next start.
    QVERIFY(Again.Parse(ReadFile(File())).Whole);
    QVERIFY(Again.Groups == List.Groups);
}

void tst_Bookmarks::cutAtEveryOffset()
{
    const QByteArray Good = BookmarkFile({Group(true, "G1", {Entry("a", "/a/", 1, 1), Entry("b", "/b/", 2, 2)}),
                                          Group(false, "G2", {Entry("c", "/c/", NaN, 3)})});
    TBookmarkList Full;
    QVERIFY(Full.Parse(Good).Whole);
    const QStringList All = Flatten(Full);
    // Tries each proper prefix, from the empty file to one byte short. None may pass as whole, the
    // offset must lie within the bytes given, and the names read must be the beginning of the full
    // list, with nothing invented.
    for (qsizetype Cut = 0; Cut < Good.size(); ++Cut) {
        TBookmarkList List;
        const TBookmarkParse Parse = List.Parse(Good.left(Cut));
        QVERIFY(!Parse.Whole);
        QVERIFY(Parse.DamageOffset >= 0 && Parse.DamageOffset <= Cut);
        const QStringList Names = Flatten(List);
        QVERIFY2(Names == All.mid(0, Names.size()), qPrintable(QString::number(Cut) + ": " + Names.join(',')));
    }
}

// A 16-bit length holds at most 65,535 bytes: longer texts lose whole characters at the end.
void tst_Bookmarks::longTextsAreCutAtACharacter()
{
    TBookmarkList List;
    const QString Name = QString(65534, 'a') + QString::fromUtf8("\xC3\xA9"); // 65,536 bytes
    // 1 + 65,533 + 2 = 65,536 bytes, one too many. A byte that is not UTF-8 is one character here,
    // so dropping the last one is enough, and the first 0xFF stays.
    const QString Path = "/" + QString(65533, 'p') + DecodeFileName("\xFF\xFF");
    // U+20AC takes three bytes in UTF-8, so 65,535 / 3 = 21,845 of the 70,000 fit exactly.
    List.Groups = {{QString(70000, QChar(0x20AC)), true, {{Name, Path, 1, 1}}}};
    TBookmarkList Read;
    QVERIFY(Read.Parse(List.FileBytes()).Whole);
    QCOMPARE(Read.Groups[0].Caption, QString(21845, QChar(0x20AC)));
    QCOMPARE(Read.Groups[0].Entries[0].Name, QString(65534, 'a'));
    QCOMPARE(Read.Groups[0].Entries[0].Path, Path.left(Path.size() - 1));
}

void tst_Bookmarks::visitFolder_data()
{
    QTest::addColumn<QString>("Bookmark");
    QTest::addColumn<QString>("Visited");
    QTest::addColumn<int>("Counted");
    QTest::newRow("same") << "/srv/X/"
                          << "/srv/X/" << 1;
    // A missing final slash on either side makes no difference; the "not UTF-8" row has it missing
    // from the visited path.
    QTest::newRow("final slash added") << "/srv/X"
                                       << "/srv/X/" << 1;
    QTest::newRow("other case") << "/srv/X/"
                                << "/srv/x/" << 0;
    QTest::newRow("longer") << "/srv/X/"
                            << "/srv/X/y/" << 0;
    QTest::newRow("not UTF-8") << DecodeFileName("/srv/\xFF/") << DecodeFileName("/srv/\xFF") << 1;
    QTest::newRow("another byte") << DecodeFileName("/srv/\xFF/") << DecodeFileName("/srv/\xFE/") << 0;
}

// Visits count only for the same bytes; every bookmark of the folder counts.
void tst_Bookmarks::visitFolder()
{
    QFETCH(QString, Bookmark);
    QFETCH(QString, Visited);
    QFETCH(int, Counted);
    TBookmarkList List;
    // The same folder is in two groups, one of them collapsed, and both must count. "other" must
    // not change.
    List.Groups = {{"A", true, {{"a", Bookmark, 1, 4}, {"other", "/other/", 1, 0}}},
                   {"B", false, {{"b", Bookmark, 1, 0}}}};
    // The result is the number of bookmarks counted: 2 for a match, 0 otherwise. A bookmark that
    // does not match keeps its old date of 1.
    QCOMPARE(List.VisitFolder(Visited, 50000.5), 2 * Counted);
    QCOMPARE(List.Groups[0].Entries[0].Visits, 4 + Counted);
    QCOMPARE(List.Groups[1].Entries[0].Visits, Counted);
    QCOMPARE(List.Groups[1].Entries[0].LastVisit, Counted ? 50000.5 : 1.0);
    QCOMPARE(List.Groups[0].Entries[1].Visits, 0);
}

void tst_Bookmarks::visitTime_data()
{
    QTest::addColumn<double>("LastVisit");
    QTest::addColumn<QDateTime>("Time");
    QTest::newRow("epoch") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    QTest::newRow("noon 2000") << 36526.5 << QDateTime(QDate(2000, 1, 1), QTime(12, 0));
    // The whole part gives the day and the fraction is added forward even below zero: day -1 is 29
    // December, and 0.25 makes it 06:00, not 18:00 on the 28th.
    QTest::newRow("before the epoch") << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
    // The first day that is accepted; one day less falls in year 99 and gives an invalid time.
    QTest::newRow("year 100") << -657434.0 << QDateTime(QDate(100, 1, 1), QTime(0, 0));
    QTest::newRow("year 99") << -657435.0 << QDateTime();
    // The first day past 9999, the last year accepted.
    QTest::newRow("year 10000") << 2958466.0 << QDateTime();
    QTest::newRow("NaN") << NaN << QDateTime();
    QTest::newRow("+Inf") << Inf << QDateTime();
    QTest::newRow("-Inf") << -Inf << QDateTime();
}

// A date that is no real time shows as "Never visited" (invalid), and is kept as read.
void tst_Bookmarks::visitTime()
{
    QFETCH(double, LastVisit);
    QFETCH(QDateTime, Time);
    QCOMPARE(TBookmarkList::VisitTime(LastVisit), Time);
}

void tst_Bookmarks::defaultGroups()
{
    TProgramFolders Folders;
    Folders.ApplicationFolder = "/opt/orvanel/";
    Folders.HelpFolder = "/opt/orvanel/Help/";
    Folders.LanguagesFolder = "/opt/orvanel/Languages/";
    // Must come before CreateDefaultGroups, whose Help entry is expected to point to the folder
    // set here.
    SetProgramFolders(Folders);
    TBookmarkList List;
    List.Groups = {{"old", true, {}}};
    List.CreateDefaultGroups();
    // The group "old" is gone, so the defaults replace the list instead of adding to it. Flatten
    // mixes captions and names, so the index checks below pin which entry sits in which group.
    QCOMPARE(Flatten(List), (QStringList{"Orvanel", "Orvanel 5", "Help", "Languages", "System", "Windows folder"}));
    QCOMPARE(List.Groups[0].Entries[1].Path, Folders.HelpFolder);
    QCOMPARE(List.Groups[1].Entries[0].Path, "/usr/");
    QCOMPARE(List.Groups[1].Entries[0].Visits, 0);
}

QTEST_GUILESS_MAIN(tst_Bookmarks)
#include "tst_Bookmarks.moc"
