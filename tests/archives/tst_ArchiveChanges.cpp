/*
 * Checks that changes to an archive happen completely or not at all. The ZIP tests open a change
 * on a freshly made archive, queue additions, renames and deletions, and write them with a single
 * commit; the move tests hand whole files and folders to one call. Successful results are mostly
 * read back through a separate reader, so that a mistake shared by the program's own reading and
 * writing would show. The failure tests compare the archive byte for byte with what it was before.
 */
#include "ArchiveFixtures.h"
#include "archives/core/ArchiveChanges.h"
#include "base/TranslationStrings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <utime.h>

Q_DECLARE_METATYPE(TFolderType)

namespace {

// "docsold" begins like "docs", so a rename or deletion that compares bare prefixes would catch it
// by mistake. It also has no folder entry of its own, only a file below it.
const QList<TTestEntry> Start{
    {"a.txt", "a"},
    {"docs/", ""},
    {"docs/b.txt", "b"},
    {"docs/sub/", ""},
    {"docs/sub/c.txt", "c"},
    {"docsold/d.txt", "d"},
};

} // namespace

class tst_ArchiveChanges : public QObject
{
    Q_OBJECT
private slots:
    void zipChanges_data();
    void zipChanges();
    void addedEntryIsCompressedAndStampedNow();
    void refusals_data();
    void refusals();
    void failedChangeKeepsTheOriginal();
    void diskFullKeepsTheOriginal();
    void moveInto7zip();
    void failedMoveKeepsTheSources();

private:
    // Shared by all tests and not emptied between them, so tests use archive names of their own or
    // write the file anew.
    QTemporaryDir FDir;
};

void tst_ArchiveChanges::zipChanges_data()
{
    // Op: "add name=content", "folder name", "rename old>new", "delete name".
    QTest::addColumn<QStringList>("Ops");
    QTest::addColumn<QStringList>("Names"); // afterwards, as an independent reader lists them
    QTest::addColumn<QString>("Check");     // "name=content" read back, or empty
    QTest::newRow("add") << QStringList{"add new.txt=n"}
                         << QStringList{"a.txt", "docs/", "docs/b.txt", "docs/sub/", "docs/sub/c.txt", "docsold/d.txt", "new.txt"}
                         << "new.txt=n";
    QTest::newRow("add below a folder") << QStringList{"add docs/sub/e.txt=e"}
                                        << QStringList{"a.txt", "docs/", "docs/b.txt", "docs/sub/", "docs/sub/c.txt", "docsold/d.txt", "docs/sub/e.txt"}
                                        << "docs/sub/e.txt=e";
    // Entry names differ by case: A.TXT joins a.txt instead of replacing it, and the check reads
    // the old entry to prove that its content is intact.
    QTest::newRow("add beside the entry of another case")
        << QStringList{"add A.TXT=new"} << QStringList{"a.txt", "docs/", "docs/b.txt", "docs/sub/", "docs/sub/c.txt", "docsold/d.txt", "A.TXT"}
        << "a.txt=a";
    QTest::newRow("folder entry") << QStringList{"folder empty"}
                                  << QStringList{"a.txt", "docs/", "docs/b.txt", "docs/sub/", "docs/sub/c.txt", "docsold/d.txt", "empty/"}
                                  << "";
    QTest::newRow("rename file") << QStringList{"rename a.txt>z.txt"}
                                 << QStringList{"z.txt", "docs/", "docs/b.txt", "docs/sub/", "docs/sub/c.txt", "docsold/d.txt"}
                                 << "z.txt=a";
    QTest::newRow("rename folder, not its namesake") << QStringList{"rename docs>papers"}
                                   << QStringList{"a.txt", "papers/", "papers/b.txt", "papers/sub/", "papers/sub/c.txt", "docsold/d.txt"}
                                   << "papers/sub/c.txt=c";
    QTest::newRow("delete file") << QStringList{"delete docs/b.txt"}
                                 << QStringList{"a.txt", "docs/", "docs/sub/", "docs/sub/c.txt", "docsold/d.txt"} << "";
    QTest::newRow("delete folder with the entries below")
        << QStringList{"delete docs"} << QStringList{"a.txt", "docsold/d.txt"} << "";
    QTest::newRow("delete a folder below") << QStringList{"delete docs/sub"}
                                            << QStringList{"a.txt", "docs/", "docs/b.txt", "docsold/d.txt"} << "";
    // The rename works on an entry queued by the same change and not yet written, so later steps
    // must see the result of earlier ones.
    QTest::newRow("several in one write") << QStringList{"add x.txt=x", "delete a.txt", "rename x.txt>y.txt"}
                                          << QStringList{"docs/", "docs/b.txt", "docs/sub/", "docs/sub/c.txt", "docsold/d.txt", "y.txt"}
                                          << "y.txt=x";
    // Deleting "docsold" must work although the folder exists only through the file below it. The
    // archive file has to remain, and an empty name list also proves it readable, since
    // ArchiveNames reports an error as an entry.
    QTest::newRow("delete every entry: an empty archive stays")
        << QStringList{"delete a.txt", "delete docs", "delete docsold"} << QStringList{} << "";
}

void tst_ArchiveChanges::zipChanges()
{
    QFETCH(QStringList, Ops);
    QFETCH(QStringList, Names);
    QFETCH(QString, Check);
    const QString Zip = FDir.filePath("change.zip");
    QVERIFY(MakeArchive(Zip, ftZIP, Start));
    // The null pointer means there is no earlier listing to compare the archive with; refusals()
    // passes a stamp instead.
    TZipChange Change(Zip, nullptr);
    QVERIFY(Change.Opened());
    for (const QString &Op : Ops) {
        const QString Verb = Op.section(' ', 0, 0);
        const QString Arg = Op.section(' ', 1);
        bool Ok = false;
        if (Verb == "add") {
            // The source has to stay in place until Commit, as failedChangeKeepsTheOriginal shows.
            // A row with two adds would therefore need two source files, not this one name twice.
            const QString Source = FDir.filePath("source");
            QVERIFY(WriteAll(Source, Arg.section('=', 1).toUtf8()));
            Ok = Change.AddFile(Arg.section('=', 0, 0), Source);
        } else if (Verb == "folder") {
            Ok = Change.AddFolder(Arg);
        } else if (Verb == "rename") {
            Ok = Change.Rename(Arg.section('>', 0, 0), Arg.section('>', 1));
        } else {
            // Whatever is not one of the three verbs above ends up here, so a mistyped verb in a
            // row would delete.
            Ok = Change.Delete(Arg);
        }
        QVERIFY2(Ok, qPrintable(Change.Error()));
    }
    QVERIFY2(Change.Commit(), qPrintable(Change.Error()));
    QVERIFY(QFileInfo::exists(Zip));
    QStringList Read = ArchiveNames(Zip);
    // Both lists are sorted, so a row states which entries exist and not their order in the
    // archive.
    Read.sort();
    Names.sort();
    QCOMPARE(Read, Names);
    if (!Check.isEmpty())
        QCOMPARE(ArchiveData(Zip, Check.section('=', 0, 0)), Check.section('=', 1).toUtf8());
}

void tst_ArchiveChanges::addedEntryIsCompressedAndStampedNow()
{
    const QString Zip = FDir.filePath("stamp.zip");
    QVERIFY(MakeArchive(Zip, ftZIP, Start));
    const QString Source = FDir.filePath("big.txt");
    QVERIFY(WriteAll(Source, QByteArray(100000, 'z')));
    QVERIFY(utime(QFile::encodeName(Source).constData(), nullptr) == 0);
    // ZIP files commonly store times in steps of two seconds, so an entry stamped now can read
    // back slightly earlier than the clock. The two seconds taken off here allow for that.
    const QDateTime Before = QDateTime::currentDateTime().addSecs(-2);
    TZipChange Change(Zip);
    QVERIFY(Change.AddFile("big.txt", Source) && Change.Commit());
    const auto Listing = ReadArchiveListing(Zip, ftZIP);
    const auto Entry = std::find_if(Listing->Entries.begin(), Listing->Entries.end(),
        [](const TArchiveEntry &E) { return E.Path == "big.txt"; });
    QVERIFY(Entry != Listing->Entries.end());
    QCOMPARE(Entry->Size, 100000);
    QVERIFY(Entry->Modified >= Before);
    QVERIFY(QFileInfo(Zip).size() < 10000); // deflated, not stored
}

void tst_ArchiveChanges::refusals_data()
{
    QTest::addColumn<QString>("Case");
    QTest::addColumn<QString>("Error");
    QTest::newRow("read-only zip") << "readonly" << Tr(TStr::FileListView_Paste_Error_ZipFileIsReadOnly);
    QTest::newRow("changed since listed") << "stale" << Tr(TStr::Archive_Change_Error_Stale);
    QTest::newRow("missing entry") << "missing"
                                   << ReplacePlaceholders(Tr(TStr::Archive_Change_Error_EntryMissing), {"%SOURCEFILENAME%"}, {"none.txt"});
}

void tst_ArchiveChanges::refusals()
{
    QFETCH(QString, Case);
    QFETCH(QString, Error);
    const QString Zip = FDir.filePath("refuse-" + Case + ".zip");
    QVERIFY(MakeArchive(Zip, ftZIP, Start));
    // The stamp is taken before the archive is tampered with, just as a listing would be older
    // than a change made elsewhere.
    const TArchiveStamp Listed = ArchiveStampOf(Zip);
    if (Case == "readonly")
        QVERIFY(QFile::setPermissions(Zip, QFile::ReadOwner | QFile::ReadGroup));
    if (Case == "stale") {
        QVERIFY(MakeArchive(Zip, ftZIP, {{"other.txt", "changed by someone else"}}));
        // The replaced archive gets a fixed time long past. Without it, both versions could be
        // written so close together that their times agree.
        utimbuf Times{1600000000, 1600000000};
        QCOMPARE(utime(QFile::encodeName(Zip).constData(), &Times), 0);
    }
    const QByteArray Before = ReadAll(Zip);
    TZipChange Change(Zip, &Listed);
    // An archive may be refused on opening or at the first change; the missing entry can come up
    // only at the Delete. In that case nothing has been queued, so Commit may succeed, while the
    // other two cases must fail there too. The bytes stay the same in all three.
    QVERIFY(!Change.Opened() || !Change.Delete("none.txt"));
    QCOMPARE(Change.Error(), Error);
    QVERIFY(!Change.Commit() || Case == "missing");
    QCOMPARE(ReadAll(Zip), Before);
}

// A source that vanishes before the archive is written makes the write fail as a whole.
void tst_ArchiveChanges::failedChangeKeepsTheOriginal()
{
    const QString Zip = FDir.filePath("keep.zip");
    QVERIFY(MakeArchive(Zip, ftZIP, Start));
    const QByteArray Before = ReadAll(Zip);
    const QString Source = FDir.filePath("vanishing.txt");
    QVERIFY(WriteAll(Source, "soon gone"));
    TZipChange Change(Zip);
    // The deletion is valid by itself, so the byte comparison below also shows that no half of a
    // failed change is written.
    QVERIFY(Change.Delete("docs") && Change.AddFile("v.txt", Source));
    QVERIFY(QFile::remove(Source));
    QVERIFY(!Change.Commit());
    QVERIFY(!Change.Error().isEmpty());
    QCOMPARE(ReadAll(Zip), Before);
    QCOMPARE(QDir(FDir.path()).entryList({"keep.zip*"}), QStringList{"keep.zip"}); // no temporary left
}

void tst_ArchiveChanges::diskFullKeepsTheOriginal()
{
    QTemporaryDir Mount;
    // A nonzero result also covers a mount program that cannot be started, so the test is skipped
    // instead of failing.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=2m", "tmpfs", Mount.path()}) != 0)
        QSKIP("mounting a small tmpfs needs root rights in a mount namespace that allows it");
    // Runs on every way out of the test, including a failed check. It is declared after Mount and
    // so runs before the temporary folder is removed.
    const auto Unmount = qScopeGuard([&Mount] { QProcess::execute("umount", {Mount.path()}); });
    const QString Zip = Mount.filePath("full.zip");
    QVERIFY(MakeArchive(Zip, ftZIP, Start));
    const QByteArray Before = ReadAll(Zip);
    // Random data does not compress: 3 MB cannot fit in 2 MB.
    const QString Source = FDir.filePath("random.bin");
    QByteArray Random(3 * 1024 * 1024, '\0');
    for (char &Byte : Random)
        Byte = char(QRandomGenerator::global()->generate());
    QVERIFY(WriteAll(Source, Random));
    TZipChange Change(Zip);
    QVERIFY(Change.AddFile("random.bin", Source));
    QVERIFY(!Change.Commit());
    // Compares just the part of the message before its first placeholder, because the rest depends
    // on the cause.
    QVERIFY(Change.Error().startsWith(Tr(TStr::Archive_Change_Error_Failed).section('%', 0, 0)));
    QCOMPARE(ReadAll(Zip), Before);
}

// Files and a folder moved into a 7-Zip archive land at their relative paths; the sources go
// only once the new archive is in place.
void tst_ArchiveChanges::moveInto7zip()
{
    const QString Archive = FDir.filePath("move.7z");
    QVERIFY(MakeArchive(Archive, ft7zip, {{"old.txt", "old"}, {"inner/keep.txt", "k"}}));
    const QString Sources = FDir.filePath("sources");
    QVERIFY(QDir().mkpath(Sources + "/folder/sub"));
    QVERIFY(WriteAll(Sources + "/one.txt", "1") && WriteAll(Sources + "/folder/sub/two.txt", "2"));
    QString Error;
    QVERIFY2(MoveIntoArchive(Archive, ft7zip, {Sources + "/one.txt", Sources + "/folder"}, "inner/", Error),
        qPrintable(Error));
    QStringList Names = ArchiveNames(Archive);
    Names.sort();
    // Each source keeps its own name below "inner/", and folders get entries of their own.
    // "inner/" has none, as the archive had none before and the move does not add it.
    QCOMPARE(Names, QStringList({"inner/folder/", "inner/folder/sub/", "inner/folder/sub/two.txt", "inner/keep.txt",
                        "inner/one.txt", "old.txt"}));
    QCOMPARE(ArchiveData(Archive, "inner/folder/sub/two.txt"), QByteArray("2"));
    QCOMPARE(ArchiveData(Archive, "old.txt"), QByteArray("old"));
    // Both moved items are gone from the folder that held them, while that folder itself was not
    // part of the move.
    QCOMPARE(QDir(Sources).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}


void tst_ArchiveChanges::failedMoveKeepsTheSources()
{
    // An unreadable archive must be reported for either type, not replaced by a new one holding
    // just the source. The source is the only copy of its data, so it has to survive.
    for (const TFolderType Type : {ftZIP, ft7zip}) {
        const QString Archive = FDir.filePath(Type == ftZIP ? "broken.zip" : "broken.7z");
        QVERIFY(WriteAll(Archive, "not an archive at all"));
        const QString Source = FDir.filePath("stays.txt");
        QVERIFY(WriteAll(Source, "s"));
        QString Error;
        QVERIFY(!MoveIntoArchive(Archive, Type, {Source}, "", Error));
        QVERIFY(!Error.isEmpty());
        QCOMPARE(ReadAll(Source), QByteArray("s"));
        QCOMPARE(ReadAll(Archive), QByteArray("not an archive at all"));
    }
}

// The generated main creates an application object without a GUI, so widgets cannot be used in
// these tests.
QTEST_GUILESS_MAIN(tst_ArchiveChanges)
#include "tst_ArchiveChanges.moc"
