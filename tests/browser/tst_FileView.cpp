/*
 * Drives a file view, its list, its path box and its information bar through their public calls
 * and through simulated keys and clicks, then checks what they show and what they store. Folder
 * loads finish through the event loop, so a test sets up a signal spy first, starts the load and
 * then waits for FolderLoadDone. The tests build their own views, temporary folders and ini files,
 * so nothing but the log created at the start is shared between them. The number given to a view
 * picks its ini section, which lets a second view read back what the first one saved.
 */
#include "base/Log.h"
#include "browser/core/DriveInformationThread.h"
#include "browser/core/FileList.h"
#include "browser/ui/FileListView_main.h"
#include "browser/ui/FileView_main.h"
#include "browser/ui/FolderInformationBar.h"
#include "core/MemIniFile.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The spy has to exist before the folder is set, and its wait counts only signals that arrive
// while it waits, so this relies on the load ending after SetCurrentFolder has returned. Gives
// false when no load ends within 10 seconds.
bool Load(TFileView &View, const QString &Folder)
{
    QSignalSpy Done(View.FileList()->List(), &TFileList::FolderLoadDone);
    View.FileList()->List()->SetCurrentFolder(Folder);
    return Done.wait(10000);
}

// The parent folder must already exist, because QFile creates none. A failed open skips the write
// and gives false; the file is closed, and its buffer written out, when File goes out of scope.
bool MakeFile(const QString &Path, int Size)
{
    QFile File(Path);
    return File.open(QIODevice::WriteOnly) && File.write(QByteArray(Size, 'x')) == Size;
}

// Builds a list entry with no file behind it, for feeding the model directly. The three times are
// equal, so they can't tell two entries apart by themselves.
TFillEntry Entry(const QString &Name, qint64 Size)
{
    TFillEntry Out;
    Out.Name = Name;
    Out.Size = Size;
    Out.Modified = Out.Created = Out.Accessed = QDateTime::currentDateTime();
    return Out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared; a slot ending in _data fills the
// table for the test of the same name, which then runs once per row.
class tst_FileView : public QObject
{
    Q_OBJECT
  private slots:
    // Runs once before the first test, so the log exists before any view is built.
    void initTestCase() { TLog::Create(false); }
    void history_data();
    void history();
    void historyLengthAndStoredPart();
    void openingAFolderAgainMovesItToTheTop();
    void pathBoxEnterOpensTypedPath();
    void pathBoxEnterOpensExactlyWhatWasTyped_data();
    void pathBoxEnterOpensExactlyWhatWasTyped();
    void deletedFolderEmptiesTheList_data();
    void deletedFolderEmptiesTheList();
    void settingsRoundTrip();
    void badSettingsFallBack();
    void pathBoxColours_data();
    void pathBoxColours();
    void informationBarTotals();
    void informationBarWaitsForARedraw();
    void longTextsShowAsDots();
    void barButtons();
    void driveReadReplacedByNewerOne();
    void treePlaceKeepsItsShare();
};

void tst_FileView::history_data()
{
    QTest::addColumn<QStringList>("Added");
    QTest::addColumn<QStringList>("Expected");
    QTest::newRow("most recent first") << QStringList{"/a/", "/b/", "/c/"} << QStringList{"/c/", "/b/", "/a/"};
    QTest::newRow("repeat moves to the top") << QStringList{"/a/", "/b/", "/a/"} << QStringList{"/a/", "/b/"};
    QTest::newRow("names differing in case are two") << QStringList{"/x/a/", "/x/A/"} << QStringList{"/x/A/", "/x/a/"};
    // A path of spaces and an empty one are both dropped, so only "/a/" and "/b/" remain, newest
    // first.
    QTest::newRow("blank ignored") << QStringList{"/a/", "  ", "", "/b/"} << QStringList{"/b/", "/a/"};
}

void tst_FileView::history()
{
    QFETCH(QStringList, Added);
    TFileView View(1);
    // Adding at position 0 puts each path on top; with true as the last argument the path box is
    // expected to show it too.
    for (const QString &Path : Added)
        View.AddToHistory(0, Path, true);
    QTEST(View.History(), "Expected");
    QCOMPARE(View.PathBox()->currentText(),
             QTest::currentDataTag() == QByteArray("blank ignored") ? "/b/" : Added.last());
}

// The history kept in memory and the part written to the ini file have different limits:
// HistoryLength entries in memory, 20 in the file.
void tst_FileView::historyLengthAndStoredPart()
{
    QTemporaryDir Dir;
    TFileView View(2);
    QStringList Paths;
    for (int I = 0; I < 60; ++I) {
        // Prepending keeps Paths newest first, the order History() is expected to have, so after
        // the loop it runs from /folder-59/ down to /folder-0/.
        Paths.prepend(QStringLiteral("/folder-%1/").arg(I));
        View.AddToHistory(0, Paths.first(), false);
    }
    QCOMPARE(View.History(), Paths.mid(0, TFileView::HistoryLength));

    TMemIniFile Ini(Dir.filePath("config.ini"));
    View.SaveSettings(Ini);
    // The view's number 2 gives the section FileView2. Entry 0 is the newest, folder 59, so entry
    // 19 is folder 59 - 19 = 40, and there is no entry 20.
    QCOMPARE(Ini.ReadString("FileView2", "HistoryEntry0", ""), "/folder-59/");
    QCOMPARE(Ini.ReadString("FileView2", "HistoryEntry19", ""), "/folder-40/");
    QVERIFY(!Ini.ValueExists("FileView2", "HistoryEntry20"));
    TFileView Restored(2);
    // The test doesn't wait for the load, so the history must be complete when LoadSettings
    // returns. The folder passed in takes the top place, hence mid(1) in the comparison.
    Restored.LoadSettings(Ini, Dir.path() + "/");
    // The stored 20 come back in their order, below the folder just opened.
    QCOMPARE(Restored.History().mid(1), Paths.mid(0, 20));
}

// Opens a, b and a again: the second visit must move a up rather than list it twice, leaving two
// entries.
void tst_FileView::openingAFolderAgainMovesItToTheTop()
{
    QTemporaryDir Dir;
    QVERIFY(QDir(Dir.path()).mkpath("a") && QDir(Dir.path()).mkpath("b"));
    TFileView View(1);
    const QString A = Dir.path() + "/a/", B = Dir.path() + "/b/";
    for (const QString &Folder : {A, B, A})
        QVERIFY(Load(View, Folder));
    QCOMPARE(View.History(), QStringList({A, B}));
    QCOMPARE(View.PathBox()->currentText(), A);
}

void tst_FileView::pathBoxEnterOpensTypedPath()
{
    QTemporaryDir Dir;
    QVERIFY(QDir(Dir.path()).mkpath("typed"));
    TFileView View(1);
    View.show();
    QVERIFY(Load(View, Dir.path() + "/"));
    // Created after the first load has ended, so the waits below can only be met by the folders
    // opened from the box.
    QSignalSpy Done(View.FileList()->List(), &TFileList::FolderLoadDone);
    // Typed without a closing slash; the current folder is still expected to end in one.
    View.PathBox()->lineEdit()->setText(Dir.path() + "/typed");
    // The key goes where the focus is: the box, which hands it to its edit.
    QTest::keyClick(View.PathBox(), Qt::Key_Return);
    QVERIFY(Done.wait(10000));
    QCOMPARE(View.FileList()->List()->CurrentFolder(), Dir.path() + "/typed/");
    // An entry chosen from the drop-down list opens that path.
    View.PathBox()->activated(View.PathBox()->findText(Dir.path() + "/"));
    QVERIFY(Done.wait(10000));
    QCOMPARE(View.FileList()->List()->CurrentFolder(), Dir.path() + "/");
}

// Typing offers the history in a drop-down; nothing is appended to the text, and Enter opens
// the typed text, never a history entry that merely starts with it or differs in case.
void tst_FileView::pathBoxEnterOpensExactlyWhatWasTyped_data()
{
    QTest::addColumn<QString>("History"); // below the temporary folder
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<QString>("Opened");
    QTest::addColumn<bool>("Offered"); // the drop-down lists the history entry
    // With the history entry Downloads/documents.zip/ the typed Downloads is a true prefix, so the
    // entry is offered, yet Enter must open Downloads/ and not the longer path.
    QTest::newRow("a longer entry") << "Downloads/documents.zip/"
                                    << "Downloads"
                                    << "Downloads/" << true;
    // Matching respects case, so typing music/ doesn't bring up Music/ and the drop-down stays
    // closed.
    QTest::newRow("an entry differing in case") << "Music/"
                                                << "music/"
                                                << "music/" << false;
    QTest::newRow("the entry itself") << "Music/"
                                      << "Music/"
                                      << "Music/" << true;
}

void tst_FileView::pathBoxEnterOpensExactlyWhatWasTyped()
{
    QFETCH(QString, History);
    QFETCH(QString, Typed);
    QFETCH(QString, Opened);
    QFETCH(bool, Offered);
    QTemporaryDir Dir;
    // Music and music must be two separate folders for the case row to mean anything, which takes
    // a file system that respects case.
    for (const char *Name : {"Downloads", "Music", "music"})
        QVERIFY(QDir(Dir.path()).mkpath(Name));
    QVERIFY(MakeFile(Dir.filePath("Downloads/documents.zip"), 10));
    TFileView View(1);
    View.resize(600, 300);
    View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&View));
    QVERIFY(Load(View, Dir.path() + "/"));
    // Position 1 puts the entry below the folder just opened, and false leaves the text of the box
    // alone.
    View.AddToHistory(1, Dir.path() + "/" + History, false);
    QComboBox *Box = View.PathBox();
    Box->setFocus();
    Box->lineEdit()->clear();
    QTest::keyClicks(Box, Dir.path() + "/" + Typed);
    QCOMPARE(Box->lineEdit()->text(), Dir.path() + "/" + Typed);
    // Inline completion would add the rest of an entry as selected text, so the text must equal
    // what was typed and have no selection.
    QVERIFY(!Box->lineEdit()->hasSelectedText());
    QCompleter *Completer = Box->lineEdit()->completer();
    QVERIFY(Completer);
    QCOMPARE(Completer->completionMode(), QCompleter::PopupCompletion);
    QCOMPARE(Completer->popup()->isVisible(), Offered);
    if (Completer->popup()->isVisible())
        QCOMPARE(Completer->popup()->model()->index(0, 0).data().toString(), Dir.path() + "/" + History);
    // Both spies start after the first load, so they count only what Enter causes.
    QSignalSpy Changed(View.FileList()->List(), &TFileList::FolderChanged);
    QSignalSpy Done(View.FileList()->List(), &TFileList::FolderLoadDone);
    // With the drop-down open the key goes to it, and it hands it on to the box.
    QTest::keyClick(Completer->popup()->isVisible() ? static_cast<QWidget *>(Completer->popup()) : Box, Qt::Key_Return);
    QVERIFY(Done.wait(10000));
    // Leaves time for a second opening to show up; without the pause the count of 1 below could
    // pass too early.
    QTest::qWait(50);
    QCOMPARE(View.FileList()->List()->CurrentFolder(), Dir.path() + "/" + Opened);
    QCOMPARE(Changed.size(), 1); // opened once
}

// A folder that goes away while a window shows it leaves an empty list under the error text,
// however it went: removed by another program, moved away, or deleted by another window.
void tst_FileView::deletedFolderEmptiesTheList_data()
{
    QTest::addColumn<QString>("How");
    QTest::newRow("removed by another program") << "remove";
    QTest::newRow("moved away") << "move";
    QTest::newRow("deleted by another window") << "window";
    QTest::newRow("its parent deleted by another window") << "window, parent";
}

// One view shows a folder while it disappears by one of four routes. The view must notice, empty
// its list, zero its totals and still be able to leave the folder.
void tst_FileView::deletedFolderEmptiesTheList()
{
    QFETCH(QString, How);
    QTemporaryDir Dir;
    const QString Parent = Dir.path() + "/parent", Shown = Parent + "/shown";
    QVERIFY(QDir().mkpath(Shown + "/inner"));
    QVERIFY(MakeFile(Shown + "/a.txt", 100) && MakeFile(Shown + "/b.txt", 200));
    TFileView Other(1), View(2);
    View.resize(800, 300);
    View.show();
    QVERIFY(Load(View, Shown + "/"));
    // Three rows: the folder inner and the files a.txt and b.txt.
    QCOMPARE(View.FileList()->List()->Model()->rowCount(), 3);
    // The folder must be watched before it goes, or the change could happen with nothing there to
    // report it.
    QTRY_VERIFY(View.FileList()->List()->Watching());
    if (How == "remove") {
        QVERIFY(QDir(Shown).removeRecursively());
    } else if (How == "move") {
        QVERIFY(QDir().rename(Shown, Dir.path() + "/elsewhere"));
    } else {
        Other.resize(800, 300);
        Other.show();
        // The second view opens the folder that holds the one to be deleted: the temporary folder
        // when the parent goes, otherwise the parent.
        QVERIFY(Load(Other, How.endsWith("parent") ? Dir.path() + "/" : Parent + "/"));
        Other.FileList()->List()->DeleteFileList({How.endsWith("parent") ? Parent : Shown}, true);
    }
    QTRY_COMPARE_WITH_TIMEOUT(View.FileList()->List()->Model()->rowCount(), 0, 10000);
    TFolderInformationBar *Bar = View.FolderInfoBar();
    QTRY_VERIFY(!Bar->Information().AlternativeText.isEmpty());
    QCOMPARE(Bar->Information().TotalCount, 0);
    QCOMPARE(Bar->Information().TotalSize, 0);
    QVERIFY(View.FileList()->List()->FolderNames().isEmpty());
    QVERIFY(!QFileInfo::exists(Shown));
    // Going up still works from there.
    QSignalSpy Done(View.FileList()->List(), &TFileList::FolderLoadDone);
    View.FileList()->List()->ChangeToParentFolder();
    QVERIFY(Done.wait(10000));
    // Only checks that the view has left the folder, since in the last row the parent is gone too
    // and can't be the place it lands in.
    QVERIFY(View.FileList()->List()->CurrentFolder() != Shown + "/");
}

// Sets values on one view, saves them, checks the raw text and key order in the ini file, then
// loads them into a second view with the same number and compares each setting.
void tst_FileView::settingsRoundTrip()
{
    QTemporaryDir Dir;
    QVERIFY(QDir(Dir.path()).mkpath("shown"));
    const QString Shown = Dir.path() + "/shown/";
    TMemIniFile Ini(Dir.filePath("config.ini"));
    QFont Font(QStringLiteral("Monospace"), 13);
    Font.setBold(true);
    Font.setItalic(true);
    {
        // The inner block destroys this view before the second one is built, so the values can
        // reach the second one only through Ini.
        TFileView View(3);
        QVERIFY(Load(View, Shown));
        TFileListView *ListView = View.FileList();
        TFileList *List = ListView->List();
        List->SetDisplayMask("*.txt");
        List->SetSortType(fsFileSize);
        List->SetCalcSubFolderSize(true);
        List->SetShowHiddenFiles(false);
        List->SetEnableColoring(false);
        List->SetWatchFolder(false);
        ListView->SetSystemFileColor(QColor(1, 2, 3));
        ListView->SetFolderFileColor(QColor(10, 20, 30));
        ListView->SetHiddenFileColor(QColor(40, 50, 60));
        ListView->SetDefaultFileColor(QColor(70, 80, 90));
        ListView->SetSortHightlightColor(QColor(200, 210, 220));
        ListView->SetBackgroundColor(QColor(230, 240, 250));
        ListView->SetViewStyle(vsList);
        ListView->SetGridLines(true);
        ListView->setFont(Font);
        View.SetTreeVisible(false);
        View.AddToHistory(1, "/older/", false);
        View.SaveSettings(Ini);
    }
    // Colours are 0x00BBGGRR integers; the keys are written in the file's order.
    QCOMPARE(Ini.ReadString("FileView3", "SystemFileColor", ""), QString::number(0x030201));
    // Enumerations are stored as their numbers: vsList as 2 and fsFileSize as 3. Reordering either
    // enumeration would change the meaning of files already saved.
    QCOMPARE(Ini.ReadString("FileView3", "ViewStyle", ""), "2");
    QCOMPARE(Ini.ReadString("FileView3", "SortType", ""), "3");
    QCOMPARE(Ini.ReadString("FileView3", "SplitDevider", ""), "0.3"); // as short as the value is
    const QStringList Keys = Ini.ReadSection("FileView3");
    QCOMPARE(Keys.mid(0, 3), QStringList({"Folder", "DisplayMask", "SortType"}));
    // Starts at Font.Name and takes ten keys, so a key added, dropped or moved within this stretch
    // fails the comparison.
    QCOMPARE(Keys.mid(Keys.indexOf("Font.Name"), 10),
             QStringList({"Font.Name", "Font.Size", "Font.Style.Bold", "Font.Style.Underline", "Font.Style.StrikeOut",
                          "Font.Style.Italic", "Font.Charset", "Font.Color", "SplitDevider", "TreeVisible"}));

    TFileView View(3);
    // LoadSettings itself starts loading the stored folder, so the spy has to be in place before
    // it.
    QSignalSpy Done(View.FileList()->List(), &TFileList::FolderLoadDone);
    View.LoadSettings(Ini);
    QVERIFY(Done.wait(10000));
    const TFileListView *ListView = View.FileList();
    const TFileList *List = ListView->List();
    QCOMPARE(List->CurrentFolder(), Shown);
    QCOMPARE(List->DisplayMask(), "*.txt");
    QCOMPARE(List->SortType(), fsFileSize);
    QCOMPARE(List->CalcSubFolderSize(), true);
    QCOMPARE(List->ShowHiddenFiles(), false);
    QCOMPARE(List->EnableColoring(), false);
    QCOMPARE(List->WatchFolder(), false);
    QCOMPARE(ListView->SystemFileColor(), QColor(1, 2, 3));
    QCOMPARE(ListView->FolderFileColor(), QColor(10, 20, 30));
    QCOMPARE(ListView->HiddenFileColor(), QColor(40, 50, 60));
    QCOMPARE(ListView->DefaultFileColor(), QColor(70, 80, 90));
    QCOMPARE(ListView->SortHightlightColor(), QColor(200, 210, 220));
    QCOMPARE(ListView->BackgroundColor(), QColor(230, 240, 250));
    QCOMPARE(ListView->ViewStyle(), vsList);
    QCOMPARE(ListView->GridLines(), true);
    QCOMPARE(ListView->font().family(), Font.family());
    QCOMPARE(ListView->font().pointSize(), 13);
    QVERIFY(ListView->font().bold() && ListView->font().italic());
    QVERIFY(!ListView->font().underline() && !ListView->font().strikeOut());
    QCOMPARE(View.TreeVisible(), false);
    // The shown folder is both stored in the history and opened again by the load, but must appear
    // once, on top.
    QCOMPARE(View.History(), QStringList({Shown, "/older/"}));
}

void tst_FileView::badSettingsFallBack()
{
    QTemporaryDir Dir;
    QFile File(Dir.filePath("config.ini"));
    QVERIFY(File.open(QIODevice::WriteOnly));
    // SortType 12 and ViewStyle -1 lie outside their enumerations, and the other bad values are
    // not numbers or are a font size of 0. The folder colour is a valid one: -2147483643 is
    // 0x80000005 as an unsigned number, a system colour index with the high bit set.
    File.write("[FileView1]\nFolder=" + Dir.path().toUtf8() +
               "/\nSortType=12\nViewStyle=-1\nSplitDevider=oops\n"
               "FolderFileColor=-2147483643\nSystemFileColor=nonsense\nFont.Size=0\n");
    // Closing writes out the buffered text before the ini object reads the file by name.
    File.close();
    TMemIniFile Ini(File.fileName());
    TFileView View(1);
    // The colour and font size are read before loading, because a bad value for them must leave
    // the view's current one in place.
    const QColor System = View.FileList()->SystemFileColor();
    const int FontSize = View.FileList()->font().pointSize();
    View.LoadSettings(Ini);
    QCOMPARE(View.FileList()->List()->SortType(), fsFileName);
    QCOMPARE(View.FileList()->ViewStyle(), vsReport);
    QCOMPARE(View.SplitDevider(), 0.3f);
    QCOMPARE(View.FileList()->SystemFileColor(), System);
    QCOMPARE(View.FileList()->font().pointSize(), FontSize);
    // A system colour (the window colour) maps to the palette.
    QCOMPARE(View.FileList()->FolderFileColor(), QPalette().color(QPalette::Base));
    QCOMPARE(View.FileList()->List()->CurrentFolder(), Dir.path() + "/");
}

void tst_FileView::pathBoxColours_data()
{
    QTest::addColumn<bool>("Active");
    QTest::addColumn<QString>("Mask");
    QTest::addColumn<bool>("Focused");
    QTest::addColumn<QColor>("Background"); // invalid: the palette's own
    QTest::addColumn<QColor>("Text");
    // Own is a default QColor, which is invalid; the test takes that as a request to compare with
    // the style's palette.
    const QColor Navy(0, 0, 128), Gray(128, 128, 128), White(Qt::white), Red(Qt::red), Own;
    QTest::newRow("active") << true << "*.*" << false << Navy << White;
    QTest::newRow("active, focused") << true << "*.*" << true << Own << Own;
    QTest::newRow("active, filter") << true << "*.txt" << false << Navy << Red;
    QTest::newRow("active, filter, focused") << true << "*.txt" << true << White << Red;
    // The mask "*" must count as no filter, just as "*.*" does, so the text is white and not red.
    QTest::newRow("inactive") << false << "*" << false << Gray << White;
    QTest::newRow("inactive, focused") << false << "*.*" << true << Own << Own;
    QTest::newRow("inactive, filter") << false << "*.txt" << false << Gray << Red;
    QTest::newRow("inactive, filter, focused") << false << "*.txt" << true << White << Red;
}

void tst_FileView::pathBoxColours()
{
    QFETCH(bool, Active);
    QFETCH(QString, Mask);
    QFETCH(bool, Focused);
    QFETCH(QColor, Background);
    QFETCH(QColor, Text);
    TFileView View(1);
    View.show();
    // Keyboard focus is only granted in an active window, so the view must become active before
    // the focus is set.
    QApplication::setActiveWindow(&View);
    QVERIFY(QTest::qWaitForWindowActive(&View));
    View.SetSelected(Active);
    View.FileList()->List()->SetDisplayMask(Mask);
    QLineEdit *Edit = View.PathBox()->lineEdit();
    (Focused ? static_cast<QWidget *>(Edit) : static_cast<QWidget *>(View.FileList()->CurrentView()))->setFocus();
    QTRY_COMPARE(Edit->hasFocus(), Focused);
    // Taken from the style and not from the box, whose own palette may already carry the colours
    // under test.
    const QPalette Own = View.PathBox()->style()->standardPalette();
    QTRY_COMPARE(Edit->palette().color(QPalette::Base), Background.isValid() ? Background : Own.color(QPalette::Base));
    QCOMPARE(Edit->palette().color(QPalette::Text), Text.isValid() ? Text : Own.color(QPalette::Text));
    QVERIFY(!Edit->hasSelectedText());
}

void tst_FileView::informationBarTotals()
{
    QTemporaryDir Dir;
    // Files of 100, 200 and 300 bytes, which gives the 600 B expected below.
    for (int I = 1; I <= 3; ++I)
        QVERIFY(MakeFile(Dir.filePath(QStringLiteral("f%1").arg(I)), I * 100));
    TFileView View(1);
    // Wide enough for the texts to be drawn in full, since a text that doesn't fit is shown as
    // dots.
    View.resize(1200, 300);
    View.show();
    QVERIFY(Load(View, Dir.path() + "/"));
    TFolderInformationBar *Bar = View.FolderInfoBar();
    QTRY_COMPARE(Bar->DrawnTexts().mid(0, 2), QStringList({"3 object(s)", "size: 600 B"}));
    TFileListModel *Model = View.FileList()->List()->Model();
    std::vector<TFillEntry> Added{Entry("g1", 1000), Entry("g2", 24)};
    // Goes straight into the model with no files on disk: 600 + 1000 + 24 = 1624 bytes, shown as
    // 1.6 KB. The bar must follow the model, not only folder loads.
    Model->AddEntries(std::move(Added));
    QTRY_COMPARE(Bar->DrawnTexts().mid(0, 2), QStringList({"5 object(s)", "size: 1.6 KB"}));
    View.FileList()->List()->SelectAll();
    QTRY_COMPARE(Bar->DrawnTexts().mid(0, 2), QStringList({"5 of 5 object(s)", "1.6 KB of 1.6 KB selected"}));
    Model->Clear();
    QTRY_COMPARE(Bar->DrawnTexts().mid(0, 1), QStringList({"0 object(s)"}));
}

void tst_FileView::informationBarWaitsForARedraw()
{
    TFolderInformationBar Bar;
    Bar.resize(1000, 19);
    Bar.show();
    Bar.SetCounts(4, 0, 10, -1);
    QCOMPARE(Bar.DrawnTexts().value(0), "4 object(s)");
    // Setting this text doesn't redraw the bar by itself; it waits for the next redraw, while
    // SetCounts above showed its result at once.
    Bar.SetAlternativeText("gone");
    QCOMPARE(Bar.DrawnTexts().value(0), "4 object(s)");
    Bar.BeginUpdate();
    Bar.BeginUpdate();
    Bar.SetCounts(5, 0, 10, -1);
    // Closes only the inner of two nested blocks, so the new counts stay undrawn until the outer
    // one ends.
    Bar.EndUpdate();
    QCOMPARE(Bar.DrawnTexts().value(0), "4 object(s)");
    Bar.EndUpdate();
    // The redraw at the end of the outer block shows the alternative text in place of the count of
    // 5.
    QCOMPARE(Bar.DrawnTexts().value(0), "gone");
    Bar.EndUpdate(); // never below 0: the next block still holds
    Bar.BeginUpdate();
    Bar.SetAlternativeText(QString());
    Bar.SetCounts(6, 0, 10, -1);
    // Had the extra EndUpdate taken the counter to -1, BeginUpdate would only have brought it back
    // to 0 and the bar would now show 6 objects.
    QCOMPARE(Bar.DrawnTexts().value(0), "gone");
}

void tst_FileView::longTextsShowAsDots()
{
    TFolderInformationBar Bar;
    Bar.resize(300, 19);
    Bar.show();
    Bar.SetDrive({QStringLiteral("/"), QString(), -3, -3});
    Bar.SetAlternativeText(QString(200, 'x'));
    // This call makes the bar draw, as the alternative text alone would not. 200 letters don't fit
    // into 300 pixels, so dots appear; at 3000 pixels the full text returns.
    Bar.SetCounts(1, 0, 1, -1);
    QCOMPARE(Bar.DrawnTexts().value(0), "...");
    Bar.resize(3000, 19);
    QTRY_COMPARE(Bar.DrawnTexts().value(0), QString(200, 'x'));
}

void tst_FileView::barButtons()
{
    QTemporaryDir Dir;
    QVERIFY(QDir(Dir.path()).mkpath("sub"));
    TFileView View(1);
    View.resize(800, 300);
    View.show();
    QVERIFY(Load(View, Dir.path() + "/sub/"));
    QMenu Options, Drive;
    View.OptionsPopup = &Options;
    View.DrivePopup = &Drive;
    TFolderInformationBar *Bar = View.FolderInfoBar();
    QSignalSpy Entered(View.FileList(), &TFileListView::Entered);
    const int Distance = Bar->ButtonDistance();
    // Gives a point 5 pixels inside button K, counted from the right edge. With a distance of 20
    // and a bar 800 wide, button 1 is hit at 800 - 60 + 5 = 745 and button 3 at 785.
    const auto Button = [&](int K) { return QPoint(Bar->width() - (4 - K) * Distance + 5, 9); };
    QTest::mouseMove(Bar, Button(2));
    QTRY_COMPARE(Bar->HoveredButton(), 2);
    // A point at the far left lies on no button, which HoveredButton reports as 0.
    QTest::mouseMove(Bar, QPoint(5, 9));
    QTRY_COMPARE(Bar->HoveredButton(), 0);

    QSignalSpy Done(View.FileList()->List(), &TFileList::FolderLoadDone);
    // Button 1 goes to the parent folder; buttons 2 and 3 open the options and drive menus set
    // above.
    QTest::mouseClick(Bar, Qt::LeftButton, {}, Button(1));
    QVERIFY(Done.wait(10000));
    QCOMPARE(View.FileList()->List()->CurrentFolder(), Dir.path() + "/");
    QVERIFY(Entered.size() >= 1);
    QTest::mouseClick(Bar, Qt::LeftButton, {}, Button(2));
    QTRY_VERIFY(Options.isVisible());
    // The menu is closed before the next click, so that click meets the bar and not an open popup.
    Options.hide();
    QTest::mouseClick(Bar, Qt::LeftButton, {}, Button(3));
    QTRY_VERIFY(Drive.isVisible());
    Drive.hide();
    QVERIFY(Entered.size() >= 3); // each click, and the focus coming back after a menu
    QCOMPARE(Bar->HoveredButton(), 0);
}

void tst_FileView::driveReadReplacedByNewerOne()
{
    QTemporaryDir Dir;
    TFolderInformationBar Bar;
    Bar.resize(1000, 19);
    Bar.show();
    // The network is never asked; the folder's drive is read. Only the later request reports.
    Bar.RefreshDriveInformation(Dir.path() + "/");
    Bar.RefreshDriveInformation("smb://server/share/");
    // Gives the replaced first request time to finish, so a late result from it would overwrite
    // the smb one and be caught.
    QTest::qWait(200);
    QTRY_COMPARE(Bar.Information().DriveLetter, "smb://");
    QCOMPARE(Bar.Information().DriveTotal, -3);
    Bar.RefreshDriveInformation(Dir.path() + "/");
    QTRY_VERIFY(Bar.Information().DriveTotal >= 1);
    // Despite its name DriveLetter holds the start of a path, so the folder's own path must begin
    // with it.
    QVERIFY((Dir.path() + "/").startsWith(Bar.Information().DriveLetter));
    {
        // A bar destroyed while its drive is read is never reported to.
        TFolderInformationBar Gone;
        Gone.RefreshDriveInformation(Dir.path() + "/");
    }
    // Lets the read begun by the destroyed bar end while the test still runs, so a report to the
    // dead object would show up here.
    QTest::qWait(100);
}

void tst_FileView::treePlaceKeepsItsShare()
{
    TFileView View(1);
    View.resize(1000, 400);
    View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&View));
    auto *Tree = new QWidget;
    View.SetFolderTree(Tree);
    // The default share is 0.3: 1000 * 0.3 = 300 here, and 600 * 0.3 = 180 after the resize.
    // Hiding the tree and showing it again must not change the share.
    QTRY_COMPARE(Tree->width(), 300);
    View.resize(600, 400);
    QTRY_COMPARE(Tree->width(), 180);
    View.SetTreeVisible(false);
    QVERIFY(!Tree->isVisible());
    View.SetTreeVisible(true);
    QTRY_COMPARE(Tree->width(), 180);
    auto *Splitter = View.findChild<QSplitter *>("TreeSplitter");
    // The two sizes add up to 597, leaving 3 of the 600 pixels for the handle.
    Splitter->setSizes({300, 297});
    // setSizes doesn't emit splitterMoved, so the signal is sent by hand as a drag would. The
    // share becomes 300 / 600 = 0.5, hence 400 at a width of 800.
    emit Splitter->splitterMoved(300, 1);
    QCOMPARE(View.SplitDevider(), 0.5f);
    View.resize(800, 400);
    QTRY_COMPARE(Tree->width(), 400);
}

// Supplies main with a QApplication, which widgets need. The moc include has to follow because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_FileView)
#include "tst_FileView.moc"
