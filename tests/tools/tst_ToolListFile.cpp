/*
 * Builds tool list files byte by byte and checks what loading, parsing and saving make of whole,
 * damaged, cut, missing and too deeply nested ones. A TTool is encoded into a record, finished
 * records are wrapped into folder records, and the magic number goes in front, so a tree is put
 * together from its innermost record outward. Flatten turns a tree that was read into a plain list
 * of names to compare with the expected one. The tests share one log and one temporary folder: the
 * log is emptied before each test and each data row, but files stay, so a test that needs a fresh
 * start removes "Config" itself. The last two tests work on trees in memory only.
 */
#include "../TestFiles.h"
#include "FileBytes.h"
#include "base/Log.h"
#include "base/LogRows.h"
#include "core/FileNameCodec.h"
#include "tools/core/ToolListEntry.h"
#include "tools/core/ToolListFile.h"

#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// The fields of one tool as raw bytes, not QString, so that a test can also store text that is not
// valid UTF-8.
struct TTool {
    int Version = 2;
    QByteArray FileName, DisplayName, ExecuteParam, DefaultFolder, Comment;
    int ShowCommand = 1;
    bool CommentShow = false;
    QByteArray Before, After;
    bool ScriptOnly = false;
    // Holds encoded records, not TTool values, so a nested tool can have another version than its
    // parent.
    QList<QByteArray> BeforeList, AfterList; // records
};

// The order of the calls is the file layout. With a one-letter caption and everything else at its
// default a version-2 record takes 49 bytes, the last 8 of them the two list counts; the offsets
// in the damage tests rest on this.
QByteArray ToolRecord(const TTool &T)
{
    TFileBytes B;
    B.I32(T.Version).S32(T.FileName).S32(T.DisplayName).S32(T.ExecuteParam).S32(T.DefaultFolder).S32(T.Comment);
    B.I32(T.ShowCommand).U8(0).U8(1).U8(T.CommentShow).S32(T.Before).S32(T.After);
    // A version-1 record has no such byte: the before count follows the two scripts directly.
    if (T.Version == 2)
        B.U8(T.ScriptOnly);
    B.I32(int(T.BeforeList.size()));
    for (const QByteArray &R : T.BeforeList)
        B.Raw(R);
    B.I32(int(T.AfterList.size()));
    for (const QByteArray &R : T.AfterList)
        B.Raw(R);
    return B.Data;
}

// Tools come before subfolders, each list behind its own count. The counts are taken from the
// lists, so they are right here; a wrong one has to be patched in afterwards.
QByteArray FolderRecord(const QByteArray &Name, const QByteArray &Comment, const QList<QByteArray> &Tools,
                        const QList<QByteArray> &Folders)
{
    TFileBytes B;
    B.I32(1).S32(Name).S32(Comment).I32(int(Tools.size()));
    for (const QByteArray &R : Tools)
        B.Raw(R);
    B.I32(int(Folders.size()));
    for (const QByteArray &R : Folders)
        B.Raw(R);
    return B.Data;
}

QByteArray ToolFile(const QByteArray &Root)
{
    return TFileBytes().I32(521243).Raw(Root).Data;
}

// Folder names and tool captions in file order: what a damaged file kept.
void Flatten(const TToolListEntry &Tool, QStringList &Names)
{
    Names << Tool.DisplayName;
    for (int I = 0; I < Tool.BeforeExecuteList.Count(); ++I)
        Flatten(*Tool.BeforeExecuteList.At(I), Names);
    for (int I = 0; I < Tool.AfterExecuteList.Count(); ++I)
        Flatten(*Tool.AfterExecuteList.At(I), Names);
}
// Visits a folder's own tools before its subfolders, as FolderRecord writes them. Thus the names
// read from a damaged file can be compared with the first part of the full list.
void Flatten(const TToolFolderEntry &Folder, QStringList &Names)
{
    Names << Folder.FolderName;
    for (int I = 0; I < Folder.Tools.Count(); ++I)
        Flatten(*Folder.Tools.At(I), Names);
    for (int I = 0; I < Folder.SubFolders.Count(); ++I)
        Flatten(*Folder.SubFolders.At(I), Names);
}
// The root's name is added even when it is empty, so the result has at least one element.
QStringList Flatten(const TToolFolderEntry &Root)
{
    QStringList Names;
    Flatten(Root, Names);
    return Names;
}

TTool Named(const char *Name)
{
    TTool T;
    T.DisplayName = Name;
    return T;
}

// Overwrites four bytes in place. The size does not change, so offsets worked out for the good
// file still hold for the patched one.
void Patch(QByteArray &Bytes, qsizetype At, std::int32_t Value)
{
    Bytes.replace(At, 4, TFileBytes().I32(Value).Data);
}

QString LogText()
{
    return TLog::Instance()->Rows()->SaveText();
}

} // namespace

class tst_ToolListFile : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase() { TLog::Create(false); }
    // QtTest calls this before each data row too, so LogText() holds only what the current row has
    // logged.
    void init() { TLog::Instance()->Rows()->Clear(); }
    void byteExactFile();
    void damagedFileKeepsItsPrefix_data();
    void damagedFileKeepsItsPrefix();
    void cutAtEveryOffset();
    void missingFileBuildsTheFirstList();
    void tooDeepTreeIsNotSaved();
    void folderOperations();
    void assignFromOwnDescendant();

  private:
    QString File() const { return FDir.filePath("Config/tools.tsav"); }
    QTemporaryDir FDir;
};

// Every kind of record, built byte by byte, reads into the expected tree and saves back as the
// same bytes, except that a version-1 tool is written as version 2 and a Windows-1252 text as
// UTF-8.
void tst_ToolListFile::byteExactFile()
{
    TTool Gimp;
    Gimp.FileName = "/usr/bin/gimp";
    Gimp.DisplayName = "GIMP";
    Gimp.ExecuteParam = "-n |%s1|";
    Gimp.DefaultFolder = "/srv/\xFF\xFE/"; // not UTF-8
    // The literal is split because a hex escape takes in all hex digits that follow: the "c" of
    // "cher" would become part of \xBC.
    Gimp.Comment = "B\xC3\xBC"
                   "cher"; // UTF-8
    Gimp.ShowCommand = 5;
    Gimp.CommentShow = true;
    Gimp.Before = "echo before";
    Gimp.After = "echo after";
    TTool Old = Named("Caf\xE9"); // Windows-1252
    Old.Version = 1;
    Old.FileName = "/usr/bin/caf\xE9";
    TTool Script = Named("Script");
    Script.ScriptOnly = true;
    Script.Before = "Window 2 Goto /tmp/";
    TTool Child = Named("Child");
    Child.ExecuteParam = "|%s0|";
    TTool OldChild = Named("Old child");
    OldChild.Version = 1;
    TTool Parent = Named("Parent");
    Parent.FileName = "/bin/true";
    Parent.BeforeList = {ToolRecord(Child)};
    Parent.AfterList = {ToolRecord(OldChild)};
    // Gives the input file for false and the file expected after a save for true. Sharing one
    // builder keeps the two apart only where a save is meant to change something.
    const auto Build = [&](bool AsWritten) {
        TTool O = Old, OC = OldChild;
        TTool P = Parent;
        if (AsWritten) {
            // The caption becomes UTF-8, but the file name keeps its single byte E9: file names
            // have to come back as the same bytes, whatever their encoding.
            O.Version = OC.Version = 2;
            O.DisplayName = "Caf\xC3\xA9";
            P.AfterList = {ToolRecord(OC)};
        }
        const QByteArray Deep = FolderRecord("Tief", "", {ToolRecord(P)}, {});
        const QByteArray Books = FolderRecord("B\xC3\xBC"
                                              "cher",
                                              "Notiz", {ToolRecord(Script)}, {Deep});
        return ToolFile(
            FolderRecord("", "", {ToolRecord(Gimp), ToolRecord(O)}, {Books, FolderRecord("Leer", "", {}, {})}));
    };
    WriteFile(File(), Build(false));

    // The same tree through the entry classes. A field not set here stays at the entry's own
    // default, while the file carries TTool's default for it.
    TToolFolderEntry Expected;
    TToolListEntry *E = Expected.Tools.Add();
    E->FileName = "/usr/bin/gimp";
    E->DisplayName = "GIMP";
    E->ExecuteParam = "-n |%s1|";
    E->DefaultFolder = DecodeFileName("/srv/\xFF\xFE/");
    E->Comment = QString::fromUtf8("B\xC3\xBC"
                                   "cher");
    E->ShowCommand = 5;
    E->CommentShow = true;
    E->BeforeExecuteScript = "echo before";
    E->AfterExecuteScript = "echo after";
    E = Expected.Tools.Add();
    E->DisplayName = QString::fromUtf8("Caf\xC3\xA9");
    E->FileName = DecodeFileName("/usr/bin/caf\xE9");
    TToolFolderEntry *Books = Expected.SubFolders.Add();
    Books->FolderName = QString::fromUtf8("B\xC3\xBC"
                                          "cher");
    Books->FolderComment = "Notiz";
    E = Books->Tools.Add();
    E->DisplayName = "Script";
    E->IsScriptOnly = true;
    E->BeforeExecuteScript = "Window 2 Goto /tmp/";
    TToolFolderEntry *Deep = Books->SubFolders.Add();
    Deep->FolderName = "Tief";
    E = Deep->Tools.Add();
    E->DisplayName = "Parent";
    E->FileName = "/bin/true";
    E->BeforeExecuteList.Add()->DisplayName = "Child";
    E->BeforeExecuteList.At(0)->ExecuteParam = "|%s0|";
    E->AfterExecuteList.Add()->DisplayName = "Old child";
    Expected.SubFolders.Add()->FolderName = "Leer";

    TToolFolderEntry Root;
    QCOMPARE(LoadToolList(File(), Root), sfRead);
    QCOMPARE(Flatten(Root), Flatten(Expected));
    QVERIFY(Root == Expected);
    // Old versions and Windows-1252 text must load without a log row that names the file.
    QVERIFY2(!LogText().contains(File()), qPrintable(LogText()));
    QVERIFY(SaveToolList(File(), Root));
    QCOMPARE(ReadFile(File()).toHex(), Build(true).toHex());
    QVERIFY(!QFile::exists(File() + ".damaged")); // a version-1 file is no damage
}

void tst_ToolListFile::damagedFileKeepsItsPrefix_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QStringList>("Kept");
    QTest::addColumn<qsizetype>("Offset");

    // Root "R" with tools A, B, C and folder "F" holding tool D.
    const QByteArray A = ToolRecord(Named("A")), B = ToolRecord(Named("B")), C = ToolRecord(Named("C"));
    const QByteArray F = FolderRecord("F", "", {ToolRecord(Named("D"))}, {});
    const QByteArray Good = ToolFile(FolderRecord("R", "", {A, B, C}, {F}));
    // In numbers: 4 bytes magic, 4 folder version, 5 for "R" with its length and 4 for the empty
    // comment put the tool count at 17 and A at 21. With 49 bytes per tool, B is at 70, C at 119,
    // the folder count at 168 and F at 172.
    const qsizetype ToolCountAt = 4 + 4 + 5 + 4, AAt = ToolCountAt + 4, BAt = AAt + A.size(), CAt = BAt + B.size();
    const qsizetype FolderCountAt = CAt + C.size(), FAt = FolderCountAt + 4;
    const QStringList All = {"R", "A", "B", "C", "F", "D"};

    QByteArray Bytes = Good;
    // The caption's length comes after the version and the empty file name's length, 8 bytes into
    // the record. C is lost with its caption, and F after it is not read although its bytes are
    // good.
    Patch(Bytes, CAt + 8, 1000000); // C's caption
    QTest::newRow("length past the end") << Bytes << All.mid(0, 3) << CAt + 8;
    Bytes = Good;
    Patch(Bytes, CAt + 8, -5);
    QTest::newRow("negative length") << Bytes << All.mid(0, 3) << CAt + 8;
    Bytes = Good;
    Patch(Bytes, ToolCountAt, 0x7FFFFFFF);
    QTest::newRow("tool count 0x7FFFFFFF") << Bytes << All.mid(0, 1) << ToolCountAt;
    Bytes = Good;
    Patch(Bytes, FolderCountAt, -1);
    QTest::newRow("folder count -1") << Bytes << All.mid(0, 4) << FolderCountAt;
    Bytes = Good;
    // A's caption and scripts come before its counts, so A itself stays. B and C are dropped, as
    // reading does not resume after damage.
    Patch(Bytes, BAt - 8, -1); // A's before count
    QTest::newRow("before count -1") << Bytes << All.mid(0, 2) << BAt - 8;
    Bytes = Good;
    Patch(Bytes, BAt, 3);
    QTest::newRow("tool version 3") << Bytes << All.mid(0, 2) << BAt;
    Bytes = Good;
    Patch(Bytes, FAt, 2);
    QTest::newRow("folder version 2") << Bytes << All.mid(0, 4) << FAt;
    Bytes = Good;
    Patch(Bytes, 0, 521244);
    // Nothing is read, so the root stays as constructed and Flatten gives its one empty name.
    QTest::newRow("wrong magic") << Bytes << QStringList{""} << qsizetype(0);
    // The tree is complete here, yet the file still counts as damaged, from the first byte after
    // the tree.
    QTest::newRow("trailing byte") << Good + '\0' << All << Good.size();

    // Folders inside folders, 100,000 deep: the first 100 levels stay.
    TFileBytes Nested;
    Nested.I32(521243);
    // Each level takes 20 bytes: version, two empty texts and two counts. The root is level 1, so
    // the refused level 101 starts at 4 + 100 * 20 = 2004.
    for (int I = 0; I < 100000; ++I)
        Nested.I32(1).S32("").S32("").I32(0).I32(1);
    // Closes the chain properly, which leaves the depth as the only thing wrong with this file.
    Nested.I32(1).S32("").S32("").I32(0).I32(0);
    QTest::newRow("folders 100,000 deep") << Nested.Data << QStringList(100, QString()) << qsizetype(4 + 100 * 20);
    // Tools in before lists, 100,000 deep: the root and 99 tools.
    TTool Empty = Named("t");
    QByteArray Inner = ToolRecord(Empty);
    Inner.chop(8); // its two counts
    TFileBytes Tools;
    Tools.I32(521243).I32(1).S32("R").S32("").I32(1);
    // Each level is the 41 bytes of Inner and a before count of 1. The root folder is a level too,
    // so 99 tools fit and the next one starts at 21 + 99 * 45 = 4476. The after counts are left
    // out, since reading has to stop long before them.
    for (int I = 0; I < 100000; ++I)
        Tools.Raw(Inner).I32(1);
    QTest::newRow("tools 100,000 deep") << Tools.Data << QStringList{"R"} + QStringList(99, "t")
                                        << qsizetype(4 + 4 + 5 + 4 + 4 + 99 * (Inner.size() + 4));
}

// A damaged file keeps what was read whole and logs one error with the file and the offset; the
// next save keeps the original bytes in "tools.tsav.damaged".
void tst_ToolListFile::damagedFileKeepsItsPrefix()
{
    QFETCH(QByteArray, Bytes);
    QFETCH(QStringList, Kept);
    QFETCH(qsizetype, Offset);
    // Also removes the "tools.tsav.damaged" of the row before. With that name taken, this row's
    // bytes would be kept under another one.
    QDir(FDir.filePath("Config")).removeRecursively();
    WriteFile(File(), Bytes);
    const int Rows = TLog::Instance()->Rows()->rowCount();
    TToolFolderEntry Root;
    // QFAIL returns from the lambda only, but the failure is still recorded for the running test.
    QCOMPARE(LoadToolList(File(), Root, [](TToolFolderEntry &) { QFAIL("a damaged file is no missing file"); }),
             sfRead);
    QCOMPARE(Flatten(Root), Kept);
    QCOMPARE(TLog::Instance()->Rows()->rowCount(), Rows + 1);
    // The colon ends the number, so an expected offset of 17 is not satisfied by "byte 170:".
    QVERIFY2(LogText().contains(File()) && LogText().contains(QStringLiteral("byte %1:").arg(Offset)),
             qPrintable(LogText()));

    QVERIFY(SaveToolList(File(), Root));
    QCOMPARE(ReadFile(File() + ".damaged"), Bytes);
    QVERIFY(LogText().contains(File() + ".damaged"));
    TToolFolderEntry Again;
    // Parses the bytes directly, as Whole tells of damage without a look at the log.
    const TToolListParse Parse = ParseToolList(ReadFile(File()), Again);
    QVERIFY(Parse.Whole);
    QVERIFY(Again == Root);
}

// Every cut of a good file reads a prefix of its tree, with the damage at or before the cut.
void tst_ToolListFile::cutAtEveryOffset()
{
    // The sample has a before list, an after list, a nested folder and an empty one, so the cuts
    // fall into each kind of record.
    TTool WithLists = Named("L");
    WithLists.BeforeList = {ToolRecord(Named("L1"))};
    WithLists.AfterList = {ToolRecord(Named("L2"))};
    const QByteArray Good =
        ToolFile(FolderRecord("R", "c", {ToolRecord(Named("A")), ToolRecord(WithLists)},
                              {FolderRecord("F", "", {ToolRecord(Named("D"))}, {FolderRecord("G", "", {}, {})})}));
    TToolFolderEntry Full;
    QVERIFY(ParseToolList(Good, Full).Whole);
    const QStringList All = Flatten(Full);
    // Starts with no bytes at all and ends one byte short of the whole file, so no cut may count
    // as whole.
    for (qsizetype Cut = 0; Cut < Good.size(); ++Cut) {
        TToolFolderEntry Root;
        const TToolListParse Parse = ParseToolList(Good.left(Cut), Root);
        QVERIFY(!Parse.Whole);
        QVERIFY(Parse.DamageOffset >= 0 && Parse.DamageOffset <= Cut);
        const QStringList Names = Flatten(Root);
        // The second case is a cut before the root's name was read, such as after the 4 bytes of
        // the magic number: the only name is then empty instead of "R".
        QVERIFY2(Names == All.mid(0, Names.size()) || (Names.size() == 1 && Names[0].isEmpty()),
                 qPrintable(QString::number(Cut) + ": " + Names.join(',')));
    }
}

// Without a file the first tool list is built and saved; with one, never.
void tst_ToolListFile::missingFileBuildsTheFirstList()
{
    QDir(FDir.filePath("Config")).removeRecursively();
    const auto Build = [](TToolFolderEntry &Root) { Root.Tools.Add()->DisplayName = "Orvanel 5"; };
    TToolFolderEntry Root;
    // The state still says that the file was missing, although Root is filled afterwards.
    QCOMPARE(LoadToolList(File(), Root, Build), sfMissing);
    QCOMPARE(Flatten(Root), (QStringList{"", "Orvanel 5"}));
    TToolFolderEntry Again;
    // Reading succeeds only because the first load also saved what it had built.
    QCOMPARE(LoadToolList(File(), Again, [](TToolFolderEntry &) { QFAIL("built again"); }), sfRead);
    QVERIFY(Again == Root);
}

void tst_ToolListFile::tooDeepTreeIsNotSaved()
{
    QDir(FDir.filePath("Config")).removeRecursively();
    TToolFolderEntry Root;
    TToolListEntry *Tool = Root.Tools.Add();
    // The root folder is level 1 and its tool level 2, so the loop starts at 3 and leaves Tool at
    // the deepest level allowed.
    for (int Level = 3; Level <= ToolNestingLimit; ++Level)
        Tool = Tool->AfterExecuteList.Add();
    QVERIFY(SaveToolList(File(), Root)); // 100 levels
    const QByteArray Saved = ReadFile(File());
    TToolFolderEntry Read;
    QVERIFY(ParseToolList(Saved, Read).Whole);
    QVERIFY(Read == Root);
    // One level more, this time through a before list: both kinds of list count towards the limit.
    // The refused save must leave the earlier file untouched.
    Tool->BeforeExecuteList.Add();
    QVERIFY(!SaveToolList(File(), Root));
    QCOMPARE(ReadFile(File()), Saved);
    QVERIFY(LogText().contains(File()));
}

void tst_ToolListFile::folderOperations()
{
    TToolFolderEntry Root;
    for (const char *Name : {"a", "b", "c"})
        Root.SubFolders.Add()->FolderName = Name;
    const auto Names = [&Root] {
        QString S;
        for (int I = 0; I < Root.SubFolders.Count(); ++I)
            S += Root.SubFolders.At(I)->FolderName;
        return S;
    };
    // The second argument is a distance, not a target index: 0 + 3 is past the last index, 2.
    Root.SubFolders.Move(0, 3); // out of range: ignored
    QCOMPARE(Names(), "abc");
    Root.SubFolders.Move(0, 2);
    QCOMPARE(Names(), "bca");
    // "a" is now at index 2, and 2 - 2 takes it back to the front.
    Root.SubFolders.Move(Root.SubFolders.At(2), -2);
    QCOMPARE(Names(), "abc");
    Root.SubFolders.Move(Root.SubFolders.At(0), -1);
    QCOMPARE(Names(), "abc");
    Root.SubFolders.Delete(Root.SubFolders.At(1));
    // An index that does not exist is ignored, so only "b" is gone.
    Root.SubFolders.Delete(5);
    QCOMPARE(Names(), "ac");
    // Two folders are left, so index 2 is just past the end; At gives null there and for a
    // negative index.
    QVERIFY(!Root.SubFolders.At(2) && !Root.SubFolders.At(-1));
}

// A folder or tool given its own child keeps a whole copy of it, and a copy is independent.
void tst_ToolListFile::assignFromOwnDescendant()
{
    TToolFolderEntry Root;
    TToolFolderEntry *Child = Root.SubFolders.Add();
    Child->FolderName = "child";
    Child->Tools.Add()->DisplayName = "t";
    Child->SubFolders.Add()->FolderName = "grandchild";
    // The source belongs to the list that is being replaced, so it must be copied before that list
    // is cleared. Child is not used after this call, since its old owner has given it up.
    Root.Assign(*Child);
    QCOMPARE(Flatten(Root), (QStringList{"child", "t", "grandchild"}));

    TToolListEntry Tool;
    Tool.BeforeExecuteList.Add()->DisplayName = "sub";
    Tool.BeforeExecuteList.At(0)->AfterExecuteList.Add()->DisplayName = "subsub";
    // The same for tools, where the source's own after list must survive as well.
    Tool.Assign(*Tool.BeforeExecuteList.At(0));
    QCOMPARE(Tool.DisplayName, "sub");
    QCOMPARE(Tool.AfterExecuteList.At(0)->DisplayName, "subsub");

    TToolFolderEntry Copy;
    Copy.Assign(Root);
    // Changes a nested tool, as a copy that shared its entries with Root would show up only there.
    Copy.Tools.At(0)->DisplayName = "changed";
    QCOMPARE(Root.Tools.At(0)->DisplayName, "t");
}

QTEST_GUILESS_MAIN(tst_ToolListFile)
#include "tst_ToolListFile.moc"
