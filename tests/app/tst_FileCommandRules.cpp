/*
 * Checks the rules behind the file commands by calling plain functions and comparing their results
 * with tables. For each test, Qt Test first runs the function ending in _data to fill the rows,
 * then runs the test once per row. The disk is never touched: where a rule asks whether an entry
 * exists, the test passes a lambda that answers from made-up paths. Enum values travel through the
 * tables as int and are cast back before the call.
 */
#include "app/core/FileCommandRules.h"
#include "base/TranslationStrings.h"

#include <QSet>
#include <QtTest>

// The file commands' rules that need no window: names of new entries, rename checks, the copy/move
// caption and the refusals of each location type.
class tst_FileCommandRules : public QObject
{
    Q_OBJECT
private slots:
    void targetFolder_data();
    void targetFolder();
    void newFolderPath_data();
    void newFolderPath();
    void newFileName_data();
    void newFileName();
    void renameRefusal_data();
    void renameRefusal();
    void copyMoveCaption_data();
    void copyMoveCaption();
    void locationRefusals_data();
    void locationRefusals();
    void transferWorks_data();
    void transferWorks();
    void contextMenuChoice_data();
    void contextMenuChoice();
};

// A focused folder becomes the target itself, while a focused file, or nothing, leaves the current
// folder. Results end with a slash, so "/data/" and "Projects" give "/data/Projects/" and a name
// can be appended directly.
void tst_FileCommandRules::targetFolder_data()
{
    QTest::addColumn<QString>("Focused");
    QTest::addColumn<bool>("IsFolder");
    QTest::addColumn<QString>("Target");
    QTest::newRow("nothing selected") << "" << false << "/data/";
    QTest::newRow("a file focused") << "notes.txt" << false << "/data/";
    QTest::newRow("a folder focused") << "Projects" << true << "/data/Projects/";
}

void tst_FileCommandRules::targetFolder()
{
    QFETCH(QString, Focused);
    QFETCH(bool, IsFolder);
    QFETCH(QString, Target);
    QCOMPARE(NewEntryTargetFolder("/data/", Focused, IsFolder), Target);
}

void tst_FileCommandRules::newFolderPath_data()
{
    QTest::addColumn<QStringList>("Existing");
    QTest::addColumn<QString>("Answer");
    QTest::addColumn<QString>("Path");
    QTest::newRow("free name") << QStringList() << "Projects" << "Projects";
    // The number goes on the first level and the deeper levels keep their names, since they will
    // lie in a folder that is new.
    QTest::newRow("levels, first exists") << QStringList{"/t/Projects"} << "Projects/2024/Q1" << "Projects 1/2024/Q1";
    // Counting starts at 1 and stops at the first free number: the plain name, 1 and 2 are taken,
    // so 3 is used.
    QTest::newRow("numbers taken") << QStringList{"/t/New folder", "/t/New folder 1", "/t/New folder 2"} << "New folder"
                                   << "New folder 3";
    QTest::newRow("leading slashes dropped") << QStringList() << "//a/b" << "a/b";
    QTest::newRow("only the first level is made unique") << QStringList{"/t/a", "/t/a/b"} << "a/b" << "a 1/b";
    // An answer made of slashes alone leaves no name, which is reported as an empty path.
    QTest::newRow("nothing left") << QStringList() << "///" << "";
}

void tst_FileCommandRules::newFolderPath()
{
    QFETCH(QStringList, Existing);
    QFETCH(QString, Answer);
    QFETCH(QString, Path);
    const QSet<QString> Entries(Existing.begin(), Existing.end());
    // The callback is asked about full paths such as "/t/Projects", while the returned path is
    // relative to "/t/".
    QCOMPARE(UniqueNewFolderPath("/t/", Answer, [&](const QString &P) { return Entries.contains(P); }), Path);
}

// An extension is added unless the answer already ends with the one for its kind. Letter case is
// ignored in that comparison and the typed form is kept.
void tst_FileCommandRules::newFileName_data()
{
    QTest::addColumn<int>("Kind");
    QTest::addColumn<QString>("Answer");
    QTest::addColumn<QString>("Name");
    QTest::newRow("text added") << int(nfTextFile) << "readme" << "readme.txt";
    QTest::newRow("text in capitals kept") << int(nfTextFile) << "README.TXT" << "README.TXT";
    // A different extension is not replaced: the new one goes after it.
    QTest::newRow("text after another extension") << int(nfTextFile) << "notes.md" << "notes.md.txt";
    QTest::newRow("html added") << int(nfHTMLFile) << "index" << "index.html";
    QTest::newRow("html kept") << int(nfHTMLFile) << "Index.Html" << "Index.Html";
    QTest::newRow("zip added") << int(nfZipFile) << "backup" << "backup.zip";
    QTest::newRow("zip kept") << int(nfZipFile) << "backup.ZIP" << "backup.ZIP";
    // nfFile has no extension of its own, so the answer passes through as typed.
    QTest::newRow("plain file unchanged") << int(nfFile) << "Makefile" << "Makefile";
}

void tst_FileCommandRules::newFileName()
{
    QFETCH(int, Kind);
    QFETCH(QString, Answer);
    QFETCH(QString, Name);
    QCOMPARE(NewFileName(TNewFileKind(Kind), Answer), Name);
}

void tst_FileCommandRules::renameRefusal_data()
{
    // An empty Refusal means that the rename may go ahead. The messages carry full paths, put
    // together from the folder "/d/" and the new name.
    const QString Exists = "Could not rename file because %1 already exists.";
    const QString CouldNot = "Could not rename /d/a.txt to %1.";
    QTest::addColumn<QString>("NewName");
    QTest::addColumn<QString>("Refusal");
    // Keeping the old name is refused like a clash, since an entry of that name exists.
    QTest::newRow("unchanged name") << "a.txt" << Exists.arg("/d/a.txt");
    QTest::newRow("another entry's name") << "b.txt" << Exists.arg("/d/b.txt");
    // The lambda reports "/d/A.TXT" as existing, yet the rename has to pass: a name that differs
    // from the old one just in case is the same entry.
    QTest::newRow("case change of the same entry") << "A.TXT" << "";
    QTest::newRow("free name") << "c.txt" << "";
    // With no name the target is the folder itself, so the message ends in "/d/".
    QTest::newRow("empty") << "" << CouldNot.arg("/d/");
    QTest::newRow("slash") << "x/y" << CouldNot.arg("/d/x/y");
    QTest::newRow("dot dot") << ".." << CouldNot.arg("/d/..");
    // The NUL is appended as a QChar because a string literal would end there. The message has to
    // show it as the four characters \x00.
    QTest::newRow("NUL, shown visibly") << QString("x") + QChar(0) << CouldNot.arg("/d/x\\x00");
    QTest::newRow("line break in a refused name") << "x/\ny" << CouldNot.arg("/d/x/\\ny");
    // A line break is allowed in a name; it is written as \n just in the text of a refusal, as in
    // the row above.
    QTest::newRow("line break in a free name") << "two\nlines"
                                               << "";
}

void tst_FileCommandRules::renameRefusal()
{
    QFETCH(QString, NewName);
    QFETCH(QString, Refusal);
    // A file system that ignores case: "A.TXT" names the entry "a.txt".
    const auto Exists = [](const QString &Path) {
        return Path.compare("/d/a.txt", Qt::CaseInsensitive) == 0 || Path == "/d/b.txt";
    };
    QCOMPARE(RenameRefusal("/d/", "a.txt", NewName, Exists), Refusal);
}

void tst_FileCommandRules::copyMoveCaption_data()
{
    QTest::addColumn<bool>("Move");
    QTest::addColumn<int>("Folders");
    QTest::addColumn<int>("Files");
    QTest::addColumn<QString>("Caption");
    // With both kinds present each gets its count, and 1 takes the singular: "1 folder and 2
    // files".
    QTest::newRow("two files and one folder") << false << 1 << 2 << "copy 1 folder and 2 files";
    QTest::newRow("one folder") << false << 1 << 0 << "copy one folder \"x y\"";
    QTest::newRow("one file, moved") << true << 0 << 1 << "move one file \"x y\"";
    QTest::newRow("folders only") << true << 3 << 0 << "move 3 folders";
    QTest::newRow("files only") << false << 0 << 2 << "copy 2 files";
    QTest::newRow("both, plural") << false << 2 << 5 << "copy 2 folders and 5 files";
}

void tst_FileCommandRules::copyMoveCaption()
{
    QFETCH(bool, Move);
    QFETCH(int, Folders);
    QFETCH(int, Files);
    QFETCH(QString, Caption);
    // The name is passed in every row but shows up just where a single entry is copied or moved;
    // with more entries the counts replace it.
    QCOMPARE(CopyMoveCaption(Move, Folders, Files, "x y"), Caption);
}

void tst_FileCommandRules::locationRefusals_data()
{
    // An empty text means that the command is allowed there. Texts are compared letter for letter,
    // so rewording a message means changing its row too.
    QTest::addColumn<int>("Type");
    QTest::addColumn<QString>("NewFolder");
    QTest::addColumn<QString>("Rename");
    QTest::addColumn<QString>("Delete");
    QTest::newRow("folder") << int(ftFolder) << "" << "" << "";
    QTest::newRow("network") << int(ftNetwork) << "Network idetifier folders are read only!"
                             << "Network idetifier folders are read only!" << "Network identifier folders are read only";
    // ZIP is the one archive type here that allows all three commands, like an ordinary folder.
    QTest::newRow("zip") << int(ftZIP) << "" << "" << "";
    QTest::newRow("rar") << int(ftRAR) << "Sorry, but RAR files are read only!" << "Sorry, but RAR files are read only!"
                         << "Sorry, but RAR files are read only!";
    QTest::newRow("7zip") << int(ft7zip) << "Can not create emtpy folder in 7zip file"
                          << "Sorry, but Orvanel can not rename files in 7zip files"
                          << "Sorry, but Orvanel can not delete files from 7zip archives";
}

void tst_FileCommandRules::locationRefusals()
{
    QFETCH(int, Type);
    QFETCH(QString, NewFolder);
    QFETCH(QString, Rename);
    QFETCH(QString, Delete);
    QCOMPARE(LocationRefusal(lcNewFolder, TFolderType(Type)), NewFolder);
    QCOMPARE(LocationRefusal(lcRename, TFolderType(Type)), Rename);
    QCOMPARE(LocationRefusal(lcDelete, TFolderType(Type)), Delete);
}

void tst_FileCommandRules::transferWorks_data()
{
    QTest::addColumn<int>("Target");
    QTest::addColumn<int>("From");
    QTest::addColumn<bool>("Paste");
    QTest::addColumn<bool>("Move");
    QTest::newRow("files into a folder") << int(ftFolder) << int(ftFolder) << true << true;
    QTest::newRow("files into a ZIP") << int(ftZIP) << int(ftFolder) << true << true;
    // A 7-Zip target tells the two commands apart: files from a folder can be moved into it but
    // not pasted.
    QTest::newRow("files into a 7-Zip") << int(ft7zip) << int(ftFolder) << false << true;
    QTest::newRow("files into a RAR") << int(ftRAR) << int(ftFolder) << false << false;
    QTest::newRow("files into the network") << int(ftNetwork) << int(ftFolder) << false << false;
    // Three archive types with four targets give twelve rows. Entries from an archive can be
    // pasted into a folder and nowhere else, and are never offered for a move.
    for (const auto &[Name, Type] : {std::pair{"ZIP", ftZIP}, std::pair{"RAR", ftRAR}, std::pair{"7-Zip", ft7zip}}) {
        QTest::addRow("%s entries into a folder", Name) << int(ftFolder) << int(Type) << true << false;
        QTest::addRow("%s entries into a ZIP", Name) << int(ftZIP) << int(Type) << false << false;
        QTest::addRow("%s entries into a 7-Zip", Name) << int(ft7zip) << int(Type) << false << false;
        QTest::addRow("%s entries into a RAR", Name) << int(ftRAR) << int(Type) << false << false;
    }
}

// Paste and Move are offered only where their job can run.
void tst_FileCommandRules::transferWorks()
{
    QFETCH(int, Target);
    QFETCH(int, From);
    // The first argument picks the command: false asks about Paste, true about Move. Each result
    // is compared with the column of that name.
    QTEST(TransferWorks(false, TFolderType(Target), TFolderType(From)), "Paste");
    QTEST(TransferWorks(true, TFolderType(Target), TFolderType(From)), "Move");
}

// Ctrl turns the setting round, so the system menu appears when exactly one of the two is true.
void tst_FileCommandRules::contextMenuChoice_data()
{
    QTest::addColumn<bool>("Setting");
    QTest::addColumn<bool>("Ctrl");
    QTest::addColumn<bool>("System");
    QTest::newRow("own menu") << false << false << false;
    QTest::newRow("own menu, Ctrl") << false << true << true;
    QTest::newRow("system menu") << true << false << true;
    QTest::newRow("system menu, Ctrl") << true << true << false;
}

void tst_FileCommandRules::contextMenuChoice()
{
    QFETCH(bool, Setting);
    QFETCH(bool, Ctrl);
    QFETCH(bool, System);
    QCOMPARE(UseSystemContextMenu(Setting, Ctrl), System);
}

// Starts a QCoreApplication without a GUI, so these tests need no display.
QTEST_GUILESS_MAIN(tst_FileCommandRules)
#include "tst_FileCommandRules.moc"
