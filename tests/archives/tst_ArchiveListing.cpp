/*
 * Checks what the archive listing engine reports for ZIP, 7z and RAR archives: names, sizes,
 * folder sums, entry counts and error messages. ZIP and 7z files are written on the spot from one
 * shared entry tree, while RAR rows read stored fixtures. A helper runs the engine, collects its
 * callbacks into a plain result, and the tests compare that with literal text lines. Two further
 * tests work below the engine: one on reuse of a kept listing, the other on turning a folder into
 * a list of transfer lines.
 */
#include "ArchiveFixtures.h"
#include "archives/core/FileListViewFill_Archive.h"
#include "base/TranslationStrings.h"
#include "folders/core/helper_functions.h"

#include <QTemporaryDir>
#include <QtTest>

#include <utime.h>

// QFETCH and addColumn carry values through QVariant, so the enum must be known to the meta-type
// system before the test functions use it.
Q_DECLARE_METATYPE(TFolderType)

namespace {

// Flattens one engine run into comparable values, so a mismatch in order, name or size shows up in
// a single QCOMPARE of string lists.
struct TFillResult {
    QStringList Shown; // "name size" for files, "name/ size" for folders, in reporting order
    qint64 EntryCount = 0;
    QStringList Messages;
    QSet<QString> FolderNames;
};

// The default mask also has to let through names without a dot, as the RAR rows expecting
// "testlink 0" show.
TFillResult Fill(TFolderType Type, const QString &Archive, const QString &Inner, const QString &Mask = "*.*")
{
    TFileListViewFill_Archive Engine(Type, Archive, QString(), Mask, Inner);
    TFillResult Result;
    // The callbacks must be in place before Fill() runs, since they are the sole source of Shown
    // and Messages. They capture Result by reference, and the bool argument is left untouched.
    Engine.OnAddEntry = [&Result](const TFillEntry &Entry, bool &) {
        const bool Folder = Entry.Attributes & faDirectory;
        Result.Shown << Entry.Name + (Folder ? "/ " : " ") + QString::number(Entry.Size);
    };
    Engine.OnMessage = [&Result](const QString &Text, int) { Result.Messages << Text; };
    Engine.Fill();
    // Read after Fill(), because the count and the folder names are results of the run.
    Result.EntryCount = Engine.EntryCount;
    Result.FolderNames = Engine.FolderNames;
    return Result;
}

// a.txt (3), docs/b.txt (5), docs/sub/c.txt (7), Docs/x.doc (11) in another case,
// docsold/d.txt (13) beside docs, and an empty folder that has only its own entry.
const QList<TTestEntry> Tree{
    {"a.txt", "aaa"},
    {"docs/b.txt", "bbbbb"},
    {"docs/sub/c.txt", "ccccccc"},
    {"Docs/x.doc", "xxxxxxxxxxx"},
    {"docsold/d.txt", "ddddddddddddd"},
    {"empty/", ""}, // last: the 7-Zip writer puts entries without data at the end
};

} // namespace

// Qt Test runs each slot once per row of the _data slot with the same name; a slot without one
// runs once.
class tst_ArchiveListing : public QObject
{
    Q_OBJECT
private slots:
    void folders_data();
    void folders();
    void rarFixtures_data();
    void rarFixtures();
    void corruptArchives_data();
    void corruptArchives();
    void listingIsKeptUntilTheFileChanges();
    void transferListTakesOnlyTheFolder_data();
    void transferListTakesOnlyTheFolder();

private:
    // Shared by all tests and deleted with the test object. Each test uses its own file names,
    // while folders() writes tree.zip or tree.7z anew for every row.
    QTemporaryDir FDir;
};

void tst_ArchiveListing::folders_data()
{
    QTest::addColumn<TFolderType>("Type");
    QTest::addColumn<QString>("Inner");
    QTest::addColumn<QString>("Mask");
    QTest::addColumn<QStringList>("Shown");
    QTest::addColumn<qint64>("EntryCount");
    // Both formats must meet identical expectations. The top row's docs sum is 5 + 7 + 11 = 23,
    // taking in the nested c.txt and the Docs variant. Its count of 2 fits a.txt and empty/, the
    // two entries stored directly at that level.
    for (const TFolderType Type : {ftZIP, ft7zip}) {
        const char *Name = Type == ftZIP ? "zip" : "7z";
        // Folders without an entry of their own show; case variants make one folder with one sum.
        QTest::addRow("%s top", Name) << Type << "" << "*.*"
                                      << QStringList{"a.txt 3", "docs/ 23", "docsold/ 13", "empty/ 0"} << qint64(2);
        QTest::addRow("%s docs", Name) << Type << "docs/" << "*.*" << QStringList{"b.txt 5", "x.doc 11", "sub/ 7"}
                                       << qint64(2);
        QTest::addRow("%s docs in another case", Name)
            << Type << "DOCS/" << "*.*" << QStringList{"b.txt 5", "x.doc 11", "sub/ 7"} << qint64(2);
        // The mask hides x.doc but it still counts, and folders show regardless.
        QTest::addRow("%s mask", Name) << Type << "docs/" << "*.txt" << QStringList{"b.txt 5", "sub/ 7"} << qint64(2);
        QTest::addRow("%s deepest", Name) << Type << "docs/sub/" << "*.*" << QStringList{"c.txt 7"} << qint64(1);
        // The folder's own entry must not appear as its child, hence no lines and a count of 0.
        QTest::addRow("%s empty folder", Name) << Type << "empty/" << "*.*" << QStringList{} << qint64(0);
    }
}

void tst_ArchiveListing::folders()
{
    QFETCH(TFolderType, Type);
    QFETCH(QString, Inner);
    QFETCH(QString, Mask);
    QFETCH(QStringList, Shown);
    QFETCH(qint64, EntryCount);
    const QString Archive = FDir.filePath(Type == ftZIP ? "tree.zip" : "tree.7z");
    QVERIFY(MakeArchive(Archive, Type, Tree));
    const TFillResult Result = Fill(Type, Archive, Inner, Mask);
    QCOMPARE(Result.Shown, Shown);
    QCOMPARE(Result.EntryCount, EntryCount);
    QVERIFY(Result.Messages.isEmpty());
    // For "docs/ 23" the section before the slash is "docs", which must be among the folder names.
    // "a.txt 3" has no slash, so the whole line is looked up and must be absent.
    for (const QString &Line : Shown)
        QCOMPARE(Result.FolderNames.contains(Line.section('/', 0, 0)), Line.contains("/ "));
}

void tst_ArchiveListing::rarFixtures_data()
{
    QTest::addColumn<QString>("Fixture");
    QTest::addColumn<QString>("Inner");
    QTest::addColumn<QStringList>("Shown");
    QTest::newRow("files, a link and folders") << "rar.rar" << "" << QStringList{"test.txt 20", "testlink 0", "testdir/ 20", "testemptydir/ 0"};
    QTest::newRow("inside a folder") << "rar.rar" << "testdir/" << QStringList{"test.txt 20"};
    QTest::newRow("unicode names") << "rar_unicode.rar" << "" << QStringList{"abcdefghijklmnopqrsテスト.txt 16", "表だよ/ 5"};
    // These sizes add up to 5 + 0 + 0, the folder sum expected in the row above.
    QTest::newRow("unicode folder") << "rar_unicode.rar" << "表だよ/"
                                    << QStringList{"漢字長いファイル名long-filename-in-漢字.txt 5", "ファイル 0", "新しいフォルダ/ 0"};
    // Encrypted data still lists.
    QTest::newRow("encrypted rar4") << "rar4_encrypted.rar" << "" << QStringList{"a.txt 18", "b.txt 18", "c.txt 18", "d.txt 18"};
    QTest::newRow("rar5") << "rar5_multiple_files.rar" << "" << QStringList{"test1.bin 4096", "test2.bin 4096", "test3.bin 4096", "test4.bin 4096"};
}

void tst_ArchiveListing::rarFixtures()
{
    QFETCH(QString, Fixture);
    QFETCH(QString, Inner);
    QFETCH(QStringList, Shown);
    const TFillResult Result = Fill(ftRAR, RarFixture(Fixture), Inner);
    QCOMPARE(Result.Shown, Shown);
    QVERIFY(Result.Messages.isEmpty());
}

void tst_ArchiveListing::corruptArchives_data()
{
    QTest::addColumn<TFolderType>("Type");
    QTest::addColumn<QString>("File"); // a RAR fixture, or a new file with text
    QTest::addColumn<TStr>("Text");
    QTest::newRow("zip") << ftZIP << "" << TStr::FileListView_Zip_CorruptZipFile;
    QTest::newRow("7z") << ft7zip << "" << TStr::FileListView_7Zip_Corrupt7zipFile;
    QTest::newRow("rar") << ftRAR << "" << TStr::FileListView_Rar_CorruptRarFile;
    QTest::newRow("truncated rar") << ftRAR << "rar_invalid1.rar" << TStr::FileListView_Rar_CorruptRarFile;
}

void tst_ArchiveListing::corruptArchives()
{
    QFETCH(TFolderType, Type);
    QFETCH(QString, File);
    QFETCH(TStr, Text);
    QString Archive = RarFixture(File);
    if (File.isEmpty()) {
        // The type number in the name gives each format its own file.
        Archive = FDir.filePath(QString("not-an-archive-%1").arg(int(Type)));
        QVERIFY(WriteAll(Archive, "This is plain text, not an archive.\n"));
    }
    const TFillResult Result = Fill(Type, Archive, "");
    // Comparing the whole list demands exactly one message, so a repeated or additional report
    // fails too.
    QCOMPARE(Result.Messages, QStringList{Tr(Text)});
}

void tst_ArchiveListing::listingIsKeptUntilTheFileChanges()
{
    const QString Archive = FDir.filePath("kept.7z");
    QVERIFY(MakeArchive(Archive, ft7zip, {{"a.txt", "a"}}));
    const auto First = KeptArchiveListing(Archive, ft7zip);
    // Compares the returned handles themselves, not the entries behind them: an equal but newly
    // read listing would fail.
    QCOMPARE(KeptArchiveListing(Archive, ft7zip), First); // another folder of it: not read again
    QVERIFY(MakeArchive(Archive, ft7zip, {{"a.txt", "a"}, {"b.txt", "b"}}));
    // Gives the rewritten file a modification time far from the one it had at the first read, so
    // the test need not wait for the clock to move on.
    utimbuf Times{1600000000, 1600000000}; // a change within the same second still shows
    QCOMPARE(utime(QFile::encodeName(Archive).constData(), &Times), 0);
    const auto Second = KeptArchiveListing(Archive, ft7zip);
    QVERIFY(Second != First);
    QCOMPARE(Second->Entries.size(), size_t(2));
}

void tst_ArchiveListing::transferListTakesOnlyTheFolder_data()
{
    QTest::addColumn<QString>("Folder");
    QTest::addColumn<QStringList>("Lines");
    // Matching ignores case but stops at a whole path component: Docs/x.doc is taken with its
    // stored spelling, docsold/d.txt is left out.
    QTest::newRow("docs, not docsold") << "docs" << QStringList{"P/docs/b.txt", "P/docs/sub/c.txt", "P/Docs/x.doc"};
    QTest::newRow("leading slash") << "/docs/sub" << QStringList{"P/docs/sub/c.txt"};
    // A lone slash selects everything, in archive order. The entry "empty/" comes out as
    // "P/empty", without its trailing slash.
    QTest::newRow("whole archive") << "/" << QStringList{"P/a.txt",      "P/docs/b.txt",    "P/docs/sub/c.txt",
                                                         "P/Docs/x.doc", "P/docsold/d.txt", "P/empty"};
    QTest::newRow("empty folder: its own entry") << "empty" << QStringList{"P/empty"};
}

void tst_ArchiveListing::transferListTakesOnlyTheFolder()
{
    QFETCH(QString, Folder);
    QFETCH(QStringList, Lines);
    const QString Archive = FDir.filePath("transfer.zip");
    QVERIFY(MakeArchive(Archive, ftZIP, Tree));
    // "P/" is put in front of each stored path, which stays complete: asking for docs/sub still
    // yields P/docs/sub/c.txt.
    QCOMPARE(ListFolderEntries(*ReadArchiveListing(Archive, ftZIP), Folder, "P/"), Lines);
}

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_ArchiveListing)
#include "tst_ArchiveListing.moc"
