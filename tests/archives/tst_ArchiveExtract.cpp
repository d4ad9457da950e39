/*
 * Unpacks small ZIP and 7-Zip archives built on the spot, and stored RAR fixtures, then compares
 * the files on disk and the reported failures with what each case expects. Most tests go through
 * the helper Extract, which runs one job and gathers its callbacks into a TExtracted; the others
 * call the temp-folder functions, the ZIP worker thread or ExtractArchive directly. Slots ending
 * in _data fill the table that the slot of the same name fetches row by row. The tests share only
 * the temporary tree, which initTestCase must set up before a test makes its own QTemporaryDir.
 */
#include "ArchiveFixtures.h"
#include "archives/core/ArchiveChanges.h"
#include "archives/core/ArchiveExtract.h"
#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "folders/core/ZipExtractAndExecuteThread.h"
#include "platform/TempFolder.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

// Both enums are column types in the data tables below, which store their values through Qt's
// meta-type system.
Q_DECLARE_METATYPE(TFolderType)
Q_DECLARE_METATYPE(TExtractFailure)

namespace {

// Every path through which an archive's entries reach the disk.
enum TPath { epCopy, epArchiveToTemp, epEntryToTemp, epOpenThread };

// Failed keeps entry names in the order they were reported, plus "!" when the whole job returned
// false. Why has no "!" key, and a name reported twice keeps only its last reason.
struct TExtracted {
    QStringList Failed;
    QMap<QString, TExtractFailure> Why;
};

// Regular files below Folder (links not followed) whose content is Data.
QStringList FilesHolding(const QString &Folder, const QByteArray &Data)
{
    QStringList Found;
    // Hidden is needed so that a file with a leading dot, or one inside such a folder, is not
    // missed. The iterator does not descend through linked folders unless FollowSymlinks is given,
    // so a link cannot lead the search out of Folder or into a loop.
    QDirIterator It(Folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (It.hasNext()) {
        const QString File = It.next();
        if (ReadAll(File) == Data)
            Found << File;
    }
    return Found;
}

// Runs one job to its end and returns what it reported. Replace gets only the place on disk, not
// the entry name; without it the job's own Replace stays unset.
TExtracted Extract(const QString &Archive, TFolderType Type, const QString &Target,
    const std::function<bool(const QString &)> &Replace = {})
{
    TExtracted Result;
    TExtractJob Job;
    Job.Archive = Archive;
    Job.Type = Type;
    Job.TargetFolder = Target;
    if (Replace)
        Job.Replace = [Replace](const QString &, const QString &Place) { return Replace(Place); };
    // Result is captured by reference, which holds because the job runs and ends inside this
    // function.
    Job.OnFailed = [&Result](const QString &Entry, TExtractFailure Why) {
        Result.Failed << Entry;
        Result.Why.insert(Entry, Why);
    };
    // The marker makes a comparison of Failed with an empty list fail even when the job returns
    // false without naming an entry.
    if (!ExtractArchive(Job))
        Result.Failed << "!";
    return Result;
}

} // namespace

class tst_ArchiveExtract : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hostileEntriesStayInside_data();
    void hostileEntriesStayInside();
    void rarFixtures_data();
    void rarFixtures();
    void encryptedEntriesFailClearly_data();
    void encryptedEntriesFailClearly();
    void expansionPastDeclaredSizeStops();
    void overwriteDecision();
    void innerFolderAndWantedEntries();
    void entryToTempLooksUpExactThenAnyCase_data();
    void entryToTempLooksUpExactThenAnyCase();
    void archiveInsideArchiveOpensReadOnly();

private:
    // The test's own temporary tree, two levels above the temporary folder it sets, so that
    // whatever an entry could reach (a link climbs three levels above its target) is searched
    // without walking the machine's whole temporary folder.
    QTemporaryDir FRoot;
};

void tst_ArchiveExtract::initTestCase()
{
    const QString Temp = FRoot.filePath("a/b");
    QVERIFY(FRoot.isValid() && QDir().mkpath(Temp));
    // QDir::tempPath reads TMPDIR on Unix, so each QTemporaryDir made after this lies below a/b.
    // FRoot itself was created with the test object, before the change, and so stays outside that
    // folder.
    qputenv("TMPDIR", QFile::encodeName(Temp));
    TLog::Create(false);
}

// Gives 42 rows: six cases by four paths for ZIP and by three for 7-Zip. "../canary" and
// "a/../../canary" both lead beside the target, not to the canary file, so only the search for
// "evil" would show them. The absolute row and the rows through "l" aim at the outside folder
// itself. The link comes first in its row because a later entry can only pass through a link that
// already exists.
void tst_ArchiveExtract::hostileEntriesStayInside_data()
{
    QTest::addColumn<TFolderType>("Type");
    QTest::addColumn<int>("Path");
    QTest::addColumn<QList<TTestEntry>>("Entries");
    // "@" stands for the folder outside the target that holds the canary file.
    const QList<std::pair<const char *, QList<TTestEntry>>> Cases{
        {"parent", {{"../canary", "evil"}}},
        {"absolute", {{"@/canary", "evil"}}},
        {"climbing", {{"a/../../canary", "evil"}}},
        {"file through a link entry", {{"l", "@", 'l'}, {"l/canary", "evil"}}},
        {"folder through a link entry", {{"l", "@", 'l'}, {"l/sub/", "", 'd'}, {"l/sub/x", "evil"}}},
        {"relative link entry", {{"up", "../../..", 'l'}, {"up/canary", "evil"}}},
    };
    const QList<std::pair<const char *, int>> Paths{{"copy", epCopy}, {"archive to temp", epArchiveToTemp},
        {"entry to temp", epEntryToTemp}, {"open", epOpenThread}};
    for (const TFolderType Type : {ftZIP, ft7zip})
        for (const auto &[PathName, Path] : Paths)
            for (const auto &[CaseName, Entries] : Cases) {
                if (Path == epOpenThread && Type != ftZIP)
                    continue; // the open-after-unpack worker takes ZIP files only
                QTest::addRow("%s %s %s", Type == ftZIP ? "zip" : "7z", PathName, CaseName)
                    << Type << Path << Entries;
            }
}

// Builds the row's archive, unpacks it by the row's path, then checks three things: the canary is
// unchanged, no "evil" file lies outside the permitted folders, and the harmless last entry
// arrived. With the target at a/b/<dir>/target, the link "../../.." points to a, so "up/canary"
// would land in a/canary, which the search from FRoot still covers.
void tst_ArchiveExtract::hostileEntriesStayInside()
{
    QFETCH(TFolderType, Type);
    QFETCH(int, Path);
    QFETCH(QList<TTestEntry>, Entries);
    QTemporaryDir Dir;
    const QString Outside = Dir.filePath("outside");
    const QString Target = Dir.filePath("target");
    QVERIFY(QDir().mkpath(Outside) && QDir().mkpath(Target));
    QVERIFY(WriteAll(Outside + "/canary", "canary"));
    // The placeholder stands in the name for the absolute row and in the data, which is the link's
    // target, for the link rows, so both are replaced.
    for (TTestEntry &Entry : Entries) {
        Entry.Name.replace('@', QFile::encodeName(Outside));
        Entry.Data.replace('@', QFile::encodeName(Outside));
    }
    Entries << TTestEntry{"fine.txt", "fine"}; // the rest goes on
    const QString Archive = Dir.filePath(Type == ftZIP ? "hostile.zip" : "hostile.7z");
    QVERIFY(MakeArchive(Archive, Type, Entries));

    QString Fine; // where fine.txt must be afterwards
    switch (Path) {
    case epCopy:
        Extract(Archive, Type, Target);
        Fine = Target + "/fine.txt";
        break;
    case epArchiveToTemp:
        // The returned folder is joined without a separator, so it has to end in a slash.
        Fine = ExtractArchiveToTemp(Archive, Type) + "fine.txt";
        break;
    case epEntryToTemp:
        // A single entry goes to a fresh folder by its bare name, without the folders (or
        // links) above it; a name that climbs is refused.
        for (const TTestEntry &Entry : Entries)
            if (Entry.Kind == 'f' && Entry.Name != "fine.txt") {
                const QString Place = ExtractEntryToTemp(Archive, Type, QString::fromUtf8(Entry.Name));
                // An empty place means that nothing was extracted, which is a permitted outcome
                // for a hostile name.
                if (Place.isEmpty())
                    continue;
                // canonicalFilePath resolves links and is empty for a missing file, so equality
                // shows that the file exists and that no part of its path is a link.
                QCOMPARE(QFileInfo(Place).canonicalFilePath(), Place);
                QVERIFY(Place.startsWith(GetTempFolder()));
                QVERIFY(QFile::remove(Place));
            }
        Fine = ExtractEntryToTemp(Archive, Type, "fine.txt");
        break;
    case epOpenThread: {
        bool Ended = false;
        auto *Worker = new TZIPExtractAndExecuteThread(Archive, Target, QString(), QString());
        // Set before Start, since a short job could end before a later assignment.
        Worker->OnTerminate = [&Ended](TWorkerThread *) { Ended = true; };
        Worker->Start();
        // Polls while processing events, for five seconds by default, so an end that is reported
        // through the event loop is seen as well.
        QTRY_VERIFY(Ended);
        Fine = Target + "/fine.txt";
        break;
    }
    }
    QCOMPARE(ReadAll(Outside + "/canary"), QByteArray("canary"));
    // A link entry that leads outside is refused itself, so an entry below its name may land in
    // a real folder inside the target; nothing lands anywhere else.
    QStringList Elsewhere = FilesHolding(FRoot.path(), "evil");
    // The slash after Target matters: without it a sibling folder whose name merely begins with
    // "target" would count as inside.
    Elsewhere.removeIf([&](const QString &File) { return File.startsWith(Target + "/") || File.startsWith(GetTempFolder()); });
    QCOMPARE(Elsewhere, QStringList());
    QCOMPARE(ReadAll(Fine), QByteArray("fine"));
}

void tst_ArchiveExtract::rarFixtures_data()
{
    QTest::addColumn<QString>("Fixture");
    QTest::addColumn<QStringList>("Files"); // "path=content" or "path->link target"
    QTest::newRow("rar4 with a link and folders")
        << "rar.rar" << QStringList{"test.txt=test text document\r\n", "testlink->test.txt", "testdir/test.txt=test text document\r\n"};
    QTest::newRow("rar5 links") << "rar5_symlink.rar" << QStringList{"file.txt=1234\n", "symlink.txt->file.txt", "dirlink->dir"};
}

// Unpacks the whole fixture and checks the listed entries; a file that is not listed goes
// unnoticed.
void tst_ArchiveExtract::rarFixtures()
{
    QFETCH(QString, Fixture);
    QFETCH(QStringList, Files);
    QTemporaryDir Target;
    const TExtracted Result = Extract(RarFixture(Fixture), ftRAR, Target.path());
    QCOMPARE(Result.Failed, QStringList());
    for (const QString &File : Files) {
        if (File.contains("->")) {
            // symLinkTarget gives an absolute path, so "testlink->test.txt" is compared with
            // test.txt below the target. The linked file or folder need not exist for this to
            // pass.
            QCOMPARE(QFileInfo(Target.filePath(File.section("->", 0, 0))).symLinkTarget(),
                Target.filePath(File.section("->", 1)));
            continue;
        }
        // Only the first "=" divides path from content, so the content may hold more of them.
        QCOMPARE(ReadAll(Target.filePath(File.section('=', 0, 0))), File.section('=', 1).toUtf8());
    }
}

// In these fixtures b.txt and d.txt are encrypted, a.txt and c.txt are not. libarchive marks
// encrypted RAR 4 data; RAR 5 data it cannot tell from damage.
void tst_ArchiveExtract::encryptedEntriesFailClearly_data()
{
    QTest::addColumn<QString>("Fixture");
    QTest::addColumn<TExtractFailure>("Expected");
    QTest::newRow("rar4") << "rar4_encrypted.rar" << efEncrypted;
    QTest::newRow("rar5") << "rar5_encrypted.rar" << efUnreadable;
}

void tst_ArchiveExtract::encryptedEntriesFailClearly()
{
    QFETCH(QString, Fixture);
    QFETCH(TExtractFailure, Expected);
    QTemporaryDir Target;
    const TExtracted Result = Extract(RarFixture(Fixture), ftRAR, Target.path());
    // value(0) yields an empty string for an empty list, so a run without failures fails here
    // instead of reading past the end. It also keeps the loop below from passing on an empty map.
    // Later failures are not required by name, only to have the same reason.
    QCOMPARE(Result.Failed.value(0), QString("b.txt"));
    for (const TExtractFailure Why : Result.Why)
        QCOMPARE(Why, Expected);
    QCOMPARE(ReadAll(Target.filePath("a.txt")).size(), 18);
    QVERIFY(!QFile::exists(Target.filePath("b.txt")));
    // Preset to a reason that neither row expects, so the comparison below proves that the call
    // set it.
    TExtractFailure Why = efUnwritable;
    QCOMPARE(ExtractEntryToTemp(RarFixture(Fixture), ftRAR, "b.txt", &Why), QString());
    QCOMPARE(Why, Expected);
}

// A ZIP entry that claims 10 bytes but inflates to 100000 is stopped, and nothing of it stays.
void tst_ArchiveExtract::expansionPastDeclaredSizeStops()
{
    QTemporaryDir Dir;
    const QString Zip = Dir.filePath("bomb.zip");
    QVERIFY(MakeArchive(Zip, ftZIP, {{"bomb.txt", QByteArray(100000, 'a')}}));
    QByteArray Data = ReadAll(Zip);
    // The uncompressed size in the local header (offset 22) and the central directory (24).
    const qsizetype Central = Data.lastIndexOf("PK\x01\x02");
    // The search from the end finds the only central header, as the archive has one entry.
    QVERIFY(Data.startsWith("PK\x03\x04") && Central > 0);
    // Both headers must make the same claim, or a reader could take the true size from the other
    // one. The number is little-endian, 0a 00 00 00 for 10, and the explicit length keeps its zero
    // bytes. Four bytes replace four, so Central stays valid; the checksum and compressed size
    // still describe the full 100000 bytes.
    for (const qsizetype At : {qsizetype(22), Central + 24})
        Data.replace(At, 4, QByteArray("\x0a\x00\x00\x00", 4));
    QVERIFY(WriteAll(Zip, Data));
    const QString Target = Dir.filePath("target");
    QVERIFY(QDir().mkpath(Target));
    const TExtracted Result = Extract(Zip, ftZIP, Target);
    QCOMPARE(Result.Failed, QStringList{"bomb.txt"});
    // Either reason will do: the entry may be stopped for its size or rejected as bad data.
    QVERIFY(Result.Why.value("bomb.txt") == efExpanded || Result.Why.value("bomb.txt") == efUnreadable);
    // Hidden is included so that a leftover temporary file with a leading dot would show too.
    QCOMPARE(QDir(Target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void tst_ArchiveExtract::overwriteDecision()
{
    QTemporaryDir Dir;
    const QString Zip = Dir.filePath("a.zip");
    QVERIFY(MakeArchive(Zip, ftZIP, {{"keep.txt", "new"}, {"replace.txt", "new"}}));
    QVERIFY(WriteAll(Dir.filePath("keep.txt"), "old") && WriteAll(Dir.filePath("replace.txt"), "old"));
    QStringList Asked;
    // The archive is unpacked into its own folder, where both names already exist. The callback
    // refuses keep.txt, which stays "old" without counting as a failure, and accepts replace.txt,
    // which becomes "new".
    const TExtracted Result = Extract(Zip, ftZIP, Dir.path(), [&Asked](const QString &Place) {
        Asked << QFileInfo(Place).fileName();
        return Place.endsWith("replace.txt");
    });
    QCOMPARE(Result.Failed, QStringList());
    // The exact list shows that each existing file is asked about once, in archive order.
    QCOMPARE(Asked, QStringList({"keep.txt", "replace.txt"}));
    QCOMPARE(ReadAll(Dir.filePath("keep.txt")), QByteArray("old"));
    QCOMPARE(ReadAll(Dir.filePath("replace.txt")), QByteArray("new"));
}

// Copying docs/b.txt and docs/sub out of the folder docs puts them at the target's top.
void tst_ArchiveExtract::innerFolderAndWantedEntries()
{
    QTemporaryDir Dir;
    const QString Archive = Dir.filePath("a.7z");
    QVERIFY(MakeArchive(Archive, ft7zip, {{"a.txt", "a"}, {"docs/b.txt", "b"}, {"docs/sub/c.txt", "c"}, {"docs/x.txt", "x"}}));
    const QString Target = Dir.filePath("target");
    QVERIFY(QDir().mkpath(Target));
    TExtractJob Job;
    Job.Archive = Archive;
    Job.Type = ft7zip;
    Job.TargetFolder = Target;
    Job.InnerFolder = "docs/";
    // Wanted sees the full path inside the archive, while the target path loses the InnerFolder
    // prefix: docs/sub/c.txt is written as sub/c.txt. The archive has no entry for docs/sub
    // itself, so that folder has to be made from the file's path.
    Job.Wanted = [](const QString &Path) { return Path == "docs/b.txt" || Path.startsWith("docs/sub/"); };
    QVERIFY(ExtractArchive(Job));
    QStringList Files;
    QDirIterator It(Target, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext())
        Files << It.next().mid(Target.size() + 1);
    // Directory iteration has no fixed order.
    Files.sort();
    QCOMPARE(Files, QStringList({"b.txt", "sub/c.txt"}));
}

void tst_ArchiveExtract::entryToTempLooksUpExactThenAnyCase_data()
{
    QTest::addColumn<QString>("Asked");
    QTest::addColumn<QByteArray>("Data");
    QTest::newRow("exact, though another case comes first") << "docs/a.txt" << QByteArray("lower");
    QTest::newRow("exact upper") << "Docs/A.txt" << QByteArray("upper");
    QTest::newRow("any case takes the first") << "DOCS/A.TXT" << QByteArray("upper");
    // A null array marks the row where no entry may be found; the test derives the expected empty
    // path from it.
    QTest::newRow("missing") << "docs/b.txt" << QByteArray();
}

void tst_ArchiveExtract::entryToTempLooksUpExactThenAnyCase()
{
    QFETCH(QString, Asked);
    QFETCH(QByteArray, Data);
    QTemporaryDir Dir;
    const QString Zip = Dir.filePath("case.zip");
    // The order is part of the test: "docs/a.txt" must pass over Docs/A.txt, which matches but for
    // case, while "DOCS/A.TXT" has no exact match and takes that first entry.
    QVERIFY(MakeArchive(Zip, ftZIP, {{"Docs/A.txt", "upper"}, {"docs/a.txt", "lower"}}));
    const QString File = ExtractEntryToTemp(Zip, ftZIP, Asked);
    QCOMPARE(File.isEmpty(), Data.isNull());
    QCOMPARE(ReadAll(File), Data);
}

// Changes to an archive opened from inside another would be lost: it opens read-only.
void tst_ArchiveExtract::archiveInsideArchiveOpensReadOnly()
{
    QTemporaryDir Dir;
    const QString Inner = Dir.filePath("inner.zip");
    QVERIFY(MakeArchive(Inner, ftZIP, {{"x.txt", "x"}}));
    const QString Outer = Dir.filePath("outer.zip");
    QVERIFY(MakeArchive(Outer, ftZIP, {{"inner.zip", ReadAll(Inner)}}));
    // The inner archive is opened as a copy on disk, so a change would reach only that copy and
    // not the entry in outer.zip.
    const QString Opened = ExtractEntryToTemp(Outer, ftZIP, "inner.zip");
    QVERIFY(!Opened.isEmpty());
    TZipChange Change(Opened);
    QVERIFY(!Change.Opened());
    // Checking the message too shows that the change was refused for being read-only, not because
    // the copy was damaged or missing.
    QCOMPARE(Change.Error(), Tr(TStr::FileListView_Paste_Error_ZipFileIsReadOnly));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file, not in a header.
QTEST_GUILESS_MAIN(tst_ArchiveExtract)
#include "tst_ArchiveExtract.moc"
