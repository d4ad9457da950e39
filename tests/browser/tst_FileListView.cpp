/*
 * Drives the file list widget with real mouse clicks, key presses and files on disk, and checks
 * colours, selection, sorting, column widths, opening of folders and the scroll position. Folders
 * load asynchronously, so a test attaches a spy to FolderLoadDone, sets the folder and then lets
 * the event loop run until the signal arrives; Load() wraps these steps for the tests that need
 * nothing more. Model, selection and folder are read through View.List(), while clicks and
 * geometry go to the view currently shown. Tests that need files make their own temporary folder,
 * and each test builds its own view.
 */
#include "../PlainTextCheck.h"
#include "base/Log.h"
#include "browser/core/FileList.h"
#include "browser/ui/FileListView_main.h"
#include "browser/ui/FileView_main.h"
#include "browser/ui/FolderInformationBar.h"

#include <QComboBox>
#include <QHeaderView>
#include <QListView>
#include <QProxyStyle>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>
#include <memory>

namespace {

// A desktop style that opens items with a single click.
class TSingleClickStyle : public QProxyStyle
{
public:
    // Answers this one hint itself and hands all others to the underlying desktop style, so the
    // view is otherwise drawn and measured as usual.
    int styleHint(StyleHint Hint, const QStyleOption *Option, const QWidget *Widget,
                  QStyleHintReturn *Return) const override
    {
        if (Hint == QStyle::SH_ItemView_ActivateItemOnSingleClick)
            return 1;
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }
};

// Shows Folder in View and waits until it has loaded.
bool Load(TFileListView &View, const QString &Folder)
{
    // The spy must be connected before the folder is set. wait() counts only signals that arrive
    // while it runs, so this relies on the load ending through the event loop and not inside
    // SetCurrentFolder(). It returns false after 10 seconds without the signal.
    QSignalSpy Done(View.List(), &TFileList::FolderLoadDone);
    View.List()->SetCurrentFolder(Folder);
    return Done.wait(10000);
}

// A folder of Count empty files "f000.txt" ...
QString FolderOfFiles(const QTemporaryDir &Dir, const QString &Name, int Count)
{
    // The returned path keeps its trailing slash because callers append file names to it directly.
    const QString Folder = Dir.filePath(Name) + '/';
    QDir().mkpath(Folder);
    // Numbers are padded to three digits, so 7 gives "f007.txt" and sorting by name equals sorting
    // by number. Tests rely on this to find f105.txt in row 105; with more than 1000 files the two
    // orders would part.
    for (int I = 0; I < Count; ++I)
        QFile(Folder + QStringLiteral("f%1.txt").arg(I, 3, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
    return Folder;
}

// Gives the row under a point just inside the upper left corner of the viewport, which is the
// topmost visible row. Where no item lies there the index is invalid and the result is -1.
int TopRow(const TFileListView &View)
{
    return View.CurrentView()->indexAt(QPoint(4, 4)).row();
}

} // namespace

// Qt Test runs the private slots as tests in the order declared. A slot ending in _data is no
// test: it supplies the rows for the slot of the same name, which then runs once per row.
class tst_FileListView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TLog::Create(false); }
    void colours_data();
    void colours();
    void backgroundGivesRowColour_data();
    void backgroundGivesRowColour();
    void viewStylesShareOneSelection();
    void headerClickSorts();
    void columnsFitTheirTexts_data();
    void columnsFitTheirTexts();
    // The shared helper has to supply a column called "Name", since the test fetches it under that
    // name.
    void folderLineShowsPlainText_data() { AddHostileNames(); }
    void folderLineShowsPlainText();
    void opening_data();
    void opening();
    void shortCutsComeFirst();
    void createdFileKeepsSelectionAndScroll();
    void refreshKeepsTopRow_data();
    void refreshKeepsTopRow();
};

void tst_FileListView::colours_data()
{
    QTest::addColumn<QColor>("Given");
    QTest::addColumn<QColor>("Stored");
    // Pure blue is stored with green raised by one as folder and hidden file colour, while the
    // other colour comes back as it was given.
    QTest::newRow("pure blue") << QColor(0, 0, 255) << QColor(0, 1, 255);
    QTest::newRow("other") << QColor(10, 36, 106) << QColor(10, 36, 106);
}

void tst_FileListView::colours()
{
    QFETCH(QColor, Given);
    TFileListView View(1);
    QSignalSpy Changed(View.List(), &TFileList::ColorChanged);
    View.SetFolderFileColor(Given);
    View.SetHiddenFileColor(Given);
    QTEST(View.FolderFileColor(), "Stored");
    QTEST(View.HiddenFileColor(), "Stored");
    View.SetSortHightlightColor(QColor(0, 0, 255)); // stored unchanged
    QCOMPARE(View.SortHightlightColor(), QColor(0, 0, 255));
    // Three setter calls, three signals: folder colour, hidden file colour and sort highlight
    // colour.
    QCOMPARE(Changed.size(), 3);
}

// The row colour is derived from the background but differs from it slightly. Here blue goes up by
// one, 0 to 1 and 254 to 255; a blue of 255 has no room above and becomes 253. White is a case of
// its own and loses one step of red and green instead.
void tst_FileListView::backgroundGivesRowColour_data()
{
    QTest::addColumn<QColor>("Background");
    QTest::addColumn<QColor>("Row");
    QTest::newRow("white") << QColor(255, 255, 255) << QColor(254, 254, 255);
    QTest::newRow("black") << QColor(0, 0, 0) << QColor(0, 0, 1);
    QTest::newRow("blue channel at 254") << QColor(10, 20, 254) << QColor(10, 20, 255);
    QTest::newRow("one step below") << QColor(10, 20, 255) << QColor(10, 20, 253);
}

void tst_FileListView::backgroundGivesRowColour()
{
    QFETCH(QColor, Background);
    TFileListView View(1);
    View.SetBackgroundColor(Background);
    QTEST(View.RowColor(), "Row");
    // The background reads back as given: deriving the row colour must not alter it.
    QCOMPARE(View.BackgroundColor(), Background);
}

void tst_FileListView::viewStylesShareOneSelection()
{
    QTemporaryDir Dir;
    for (const char *Name : {"a", "b", "c"})
        QFile(Dir.filePath(Name)).open(QIODevice::WriteOnly);
    TFileListView View(1);
    QSignalSpy Done(View.List(), &TFileList::FolderLoadDone);
    View.List()->SetCurrentFolder(Dir.path());
    QVERIFY(Done.wait(10000));
    // The selection is made once, while the report view is shown. The icon and list styles below
    // must then find it in their own view without selecting anything again.
    View.List()->SelectAll();
    QCOMPARE(View.ViewStyle(), vsReport);
    QVERIFY(qobject_cast<QTreeView *>(View.CurrentView()));
    for (TViewStyle Style : {vsLargeIcons, vsSmallIcons, vsList}) {
        View.SetViewStyle(Style);
        auto *Icons = qobject_cast<QListView *>(View.CurrentView());
        QVERIFY(Icons);
        // selectedRows() counts a row only if all its columns are selected, so 3 also shows that
        // whole rows were selected.
        QCOMPARE(Icons->selectionModel()->selectedRows().size(), 3);
    }
}

void tst_FileListView::headerClickSorts()
{
    TFileListView View(1);
    View.show();
    // Item views take mouse events on their viewport, so the click goes there and not to the
    // header itself. The point lies 5 pixels inside section 3, which must be the size column for
    // the expected sort type. No folder has to be loaded for this.
    QTest::mouseClick(View.ReportView()->header()->viewport(), Qt::LeftButton, {},
                      QPoint(View.ReportView()->header()->sectionViewportPosition(3) + 5, 5));
    QCOMPARE(View.List()->SortType(), fsFileSize);
}

// The count columns show only while folder sizes are counted (else they would read 0 in every
// row); the size column is wide enough for every size it shows, counted folders included.
void tst_FileListView::columnsFitTheirTexts_data()
{
    QTest::addColumn<bool>("FolderSizes");
    QTest::newRow("a large file") << false;
    QTest::newRow("a folder of large files counted") << true;
}

void tst_FileListView::columnsFitTheirTexts()
{
    QFETCH(bool, FolderSizes);
    QTemporaryDir Dir;
    QVERIFY(QDir(Dir.path()).mkpath("sub"));
    // The two files in "sub" add up to 85899345920 bytes, far more than big.iso, so the counted
    // folder brings the largest size the column has to show. The list itself has two rows, "sub"
    // and "big.iso".
    for (const auto &[Name, Size] :
         {std::pair("big.iso", Q_INT64_C(3145728000)), std::pair("sub/huge.img", Q_INT64_C(42949672960)),
          std::pair("sub/more.img", Q_INT64_C(42949672960))}) {
        QFile File(Dir.filePath(Name));
        QVERIFY(File.open(QIODevice::WriteOnly) && File.resize(Size)); // sparse: no room taken
    }
    TFileListView View(1);
    View.resize(900, 300);
    View.show();
    QTreeView *Report = View.ReportView();
    const auto Width = [&](int Column) { return Report->columnWidth(Column); };
    QCOMPARE(Width(TFileListModel::colFiles), 0);
    QCOMPARE(Width(TFileListModel::colSubFolders), 0);
    QVERIFY(Load(View, Dir.path() + "/"));
    if (FolderSizes) {
        // The count columns must open during this call: their widths are checked right after it,
        // before the event loop has run again. They need at least the room their header texts ask
        // for.
        View.List()->SetCalcSubFolderSize(true);
        for (const int Column : {TFileListModel::colFiles, TFileListModel::colSubFolders})
            QVERIFY(Width(Column) >= Report->header()->sectionSizeHint(Column));
        // Counting goes on in the background, so the number is read only once it has ended. Row 0
        // must be "sub", the one folder here, which holds two files.
        QTRY_VERIFY_WITH_TIMEOUT(!View.List()->CountingFolderSizes(), 10000);
        QCOMPARE(View.List()->Model()->index(0, TFileListModel::colFiles).data().toString(), "2");
    }
    TFileListModel *Model = View.List()->Model();
    QCOMPARE(Model->rowCount(), 2);
    const QFontMetrics Metrics(Report->font());
    // Checks the texts as the model gives them, in the view's own font, with 4 pixels to spare. A
    // failure prints the text that did not fit.
    for (int Row = 0; Row < Model->rowCount(); ++Row) {
        const QString Text = Model->index(Row, TFileListModel::colSize).data().toString();
        QVERIFY2(Metrics.horizontalAdvance(Text) + 4 <= Width(TFileListModel::colSize), qPrintable(Text));
    }
    // Switching the counting off closes the columns again; in the row that did not switch it on,
    // they must simply stay closed.
    View.List()->SetCalcSubFolderSize(false);
    QCOMPARE(Width(TFileListModel::colFiles), 0);
    QCOMPARE(Width(TFileListModel::colSubFolders), 0);
}

void tst_FileListView::folderLineShowsPlainText()
{
    QFETCH(QString, Name);
    // Declared before the view, so it still exists while the view is built, used and destroyed.
    // What it collected is compared at the very end.
    TRichTextGuard Guard;
    QTemporaryDir Dir;
    // "<img src="/dev/zero">" is the nested folders "<img src="", "dev" and "zero">".
    QVERIFY(QDir(Dir.path()).mkpath(Name));
    // The results live outside the inner block because the view is already destroyed when they are
    // compared.
    QStringList Rich;
    bool FolderLiteral = false, MessageLiteral = false;
    {
        TFileView View(1);
        View.resize(900, 300);
        View.show();
        TFileList *List = View.FileList()->List();
        QSignalSpy Done(List, &TFileList::FolderLoadDone);
        List->SetCurrentFolder(Dir.path() + "/" + Name + "/");
        QVERIFY(Done.wait(10000));
        // Makes sure the name reached the list unchanged; otherwise the label checks below would
        // test some other text.
        QVERIFY(List->CurrentFolder().endsWith("/" + Name + "/"));
        // Emitted on the list's behalf, so the name travels the way of a real message to the
        // information bar.
        emit List->InformationMessage(Name);
        Rich = RichLabels(&View);
        // The literal texts are read only if no label was rich. If one was, the comparison of Rich
        // below fails first, so the flags left at false do not matter.
        if (Rich.isEmpty()) {
            FolderLiteral = View.PathBox()->currentText() == List->CurrentFolder();
            // value(0) gives an empty string if nothing was drawn, so a missing message fails the
            // check instead of reading past the end.
            MessageLiteral = View.FolderInfoBar()->DrawnTexts().value(0) == Name;
        }
    }
    QCOMPARE(Rich, QStringList());
    QVERIFY(FolderLiteral);
    QVERIFY(MessageLiteral);
    QCOMPARE(Guard.Offenders, QStringList());
}

// A double-click on a folder enters it, one on empty space goes to the parent, and a single click
// leaves the list where it is. From "top/" the parent is the test folder itself, hence the empty
// expected path.
void tst_FileListView::opening_data()
{
    QTest::addColumn<QString>("Folder"); // where the list starts, below the test folder
    QTest::addColumn<QString>("Action");
    QTest::addColumn<TViewStyle>("Style");
    QTest::addColumn<bool>("SingleClickDesktop");
    QTest::addColumn<QString>("Expected"); // where it is then, below the test folder
    QTest::newRow("double-click on a folder") << "top/" << "double-click on sub" << vsReport << false << "top/sub/";
    QTest::newRow("double-click in an empty folder") << "top/sub/" << "double-click on empty space" << vsReport << false
                                                     << "top/";
    QTest::newRow("double-click on empty space") << "top/" << "double-click on empty space" << vsReport << false << "";
    QTest::newRow("icons: double-click on a folder") << "top/" << "double-click on sub" << vsLargeIcons << false
                                                     << "top/sub/";
    QTest::newRow("icons: double-click on empty space") << "top/" << "double-click on empty space" << vsLargeIcons
                                                        << false << "";
    QTest::newRow("double-click, single-click desktop") << "top/" << "double-click on sub" << vsReport << true
                                                        << "top/sub/";
    QTest::newRow("click never opens") << "top/" << "click on sub" << vsReport << false << "top/";
    QTest::newRow("click never opens, single-click desktop") << "top/"
                                                             << "click on sub" << vsReport << true << "top/";
}

void tst_FileListView::opening()
{
    QFETCH(QString, Folder);
    QFETCH(QString, Action);
    QFETCH(TViewStyle, Style);
    QFETCH(bool, SingleClickDesktop);
    QTemporaryDir Dir;
    QVERIFY(QDir(Dir.path()).mkpath("top/sub"));
    QVERIFY(QFile(Dir.filePath("top/file.txt")).open(QIODevice::WriteOnly));
    TSingleClickStyle SingleClick;
    TFileListView View(1);
    // The style comes first because it decides which widget CurrentView() returns: a tree for the
    // report, a list view for icons.
    View.SetViewStyle(Style);
    QAbstractItemView *Items = View.CurrentView();
    if (SingleClickDesktop) {
        // setStyle() does not take ownership. SingleClick is declared before View and so is
        // destroyed after it, which keeps the style alive as long as the view uses it.
        Items->setStyle(&SingleClick);
        // Without this check the single-click rows could pass although the style never took
        // effect.
        QVERIFY(Items->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick));
    }
    View.resize(400, 300);
    View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&View));
    QVERIFY(Load(View, Dir.path() + "/" + Folder));
    Items->setFocus();
    // Stays a null rectangle when the list starts in "top/sub/", which is empty. That row clicks
    // on empty space and does not use it.
    QRect Sub;
    for (int Row = 0; Row < View.List()->Model()->rowCount(); ++Row)
        if (View.List()->Model()->index(Row, 0).data().toString() == "sub")
            Sub = Items->visualRect(View.List()->Model()->index(Row, 0));
    // 10 pixels above the lower edge. The check below makes sure that the few items really leave
    // this spot free.
    const QPoint EmptySpace(20, Items->viewport()->height() - 10);
    QVERIFY(!Items->indexAt(EmptySpace).isValid());

    QWidget *Viewport = Items->viewport();
    if (Action.startsWith("double-click")) {
        const QPoint At = Action.endsWith("sub") ? Sub.center() : EmptySpace;
        // A double-click reaches a widget as press, release, double-click and release, and these
        // calls send that order. On the single-click desktop too, the whole sequence must end in
        // "top/sub/".
        QTest::mouseClick(Viewport, Qt::LeftButton, {}, At);
        QTest::mouseDClick(Viewport, Qt::LeftButton, {}, At);
        QTest::mouseRelease(Viewport, Qt::LeftButton, {}, At);
    } else if (Action == "click on sub") {
        QTest::mouseClick(Viewport, Qt::LeftButton, {}, Sub.center());
    }
    // Cuts off the test folder and the slash after it: with "/tmp/x" as test folder,
    // "/tmp/x/top/sub/" becomes "top/sub/". It is read straight after the clicks, so the folder
    // must change at once and not when the load ends.
    QTEST(View.List()->CurrentFolder().mid(Dir.path().size() + 1), "Expected");
    QTRY_VERIFY(!View.List()->Loading()); // no worker outlives the folder
}

void tst_FileListView::shortCutsComeFirst()
{
    QTemporaryDir Dir;
    QVERIFY(QDir(Dir.path()).mkpath("top/sub"));
    QVERIFY(QFile(Dir.filePath("top/file.txt")).open(QIODevice::WriteOnly));
    TFileListView View(1);
    QStringList Seen;
    // Stands in for the main window's shortcut table. It claims the A key by returning true and
    // lets other keys pass. Only calls with Run set are recorded, so a key that is merely asked
    // about does not show up in Seen.
    View.ShortCut = [&](const QKeyEvent &Key, bool Run) {
        if (Run && Key.key() != Qt::Key_Control && Key.key() != Qt::Key_Shift) // the test presses those too
            Seen << QKeySequence(Key.keyCombination()).toString();
        return Key.key() == Qt::Key_A;
    };
    View.show();
    QVERIFY(QTest::qWaitForWindowExposed(&View));
    QVERIFY(Load(View, Dir.filePath("top")));
    QAbstractItemView *Items = View.CurrentView();
    View.setFocus(); // reaches the view
    QTRY_VERIFY(Items->hasFocus());
    // Eaten by the main window's table before the view's own Ctrl+A selects anything.
    QTest::keyClick(Items, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(View.List()->SelectedRows().size(), 0);
    // Not a shortcut: Shift+Return stays the list's and opens the selected folder.
    for (int Row = 0; Row < View.List()->Model()->rowCount(); ++Row)
        if (View.List()->Model()->Item(Row).Data.Name == "sub")
            View.List()->Selection()->setCurrentIndex(View.List()->Model()->index(Row, 0),
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QTest::keyClick(Items, Qt::Key_Return, Qt::ShiftModifier);
    // Both keys were offered exactly once and in this order. Shift+Return was declined, so it went
    // on to the list and opened "sub".
    QCOMPARE(Seen, QStringList({"Ctrl+A", "Shift+Return"}));
    QCOMPARE(View.List()->CurrentFolder(), Dir.filePath("top/sub/"));
    QTRY_VERIFY(!View.List()->Loading());
}

void tst_FileListView::createdFileKeepsSelectionAndScroll()
{
    QTemporaryDir Dir;
    const QString Folder = FolderOfFiles(Dir, "files", 200);
    TFileListView View(1);
    View.resize(500, 300);
    View.show();
    QVERIFY(Load(View, Folder));
    // The new files must appear while the folder is watched, because nothing else in this test
    // asks for a reload.
    QTRY_VERIFY(View.List()->Watching());
    QTreeView *Report = View.ReportView();
    Report->scrollTo(View.List()->Model()->index(100, 0), QAbstractItemView::PositionAtTop);
    View.List()->Selection()->setCurrentIndex(View.List()->Model()->index(105, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Read after the selection is set, since making an item current may itself scroll the view.
    const int Scroll = Report->verticalScrollBar()->value();
    // At 0 the later comparison would prove nothing, as a view thrown back to the top would pass
    // too.
    QVERIFY(Scroll > 0);
    // Lands above the shown rows, and one below them.
    QFile(Folder + "a.txt").open(QIODevice::WriteOnly);
    QFile(Folder + "z.txt").open(QIODevice::WriteOnly);
    // 200 files and the two new ones. The rows can be complete before the refresh has ended, so
    // that is awaited separately.
    QTRY_COMPARE_WITH_TIMEOUT(View.List()->Model()->rowCount(), 202, 8000);
    QTRY_VERIFY(!View.List()->Refreshing());
    QCOMPARE(View.List()->Model()->Item(0).Data.Name, QStringLiteral("a.txt"));
    QCOMPARE(View.List()->Model()->Item(201).Data.Name, QStringLiteral("z.txt"));
    // The scroll position stays, not the file at the top: with a.txt now in row 0, row 100 holds
    // f099.txt instead of f100.txt.
    QCOMPARE(Report->verticalScrollBar()->value(), Scroll);
    const QModelIndexList Selected = View.List()->Selection()->selectedRows();
    QCOMPARE(Selected.size(), 1);
    // The selection follows the file and not the row number: f105.txt has moved from row 105 to
    // 106, and the current item must have moved with it.
    QCOMPARE(View.List()->Model()->Item(Selected.first().row()).Data.Name, QStringLiteral("f105.txt"));
    QCOMPARE(View.List()->Selection()->currentIndex().row(), Selected.first().row());
}

void tst_FileListView::refreshKeepsTopRow_data()
{
    QTest::addColumn<QString>("Then");
    QTest::addColumn<int>("Top");
    QTest::newRow("the same rows at the top") << "" << 120;
    QTest::newRow("the list moved on meanwhile") << "other" << 0;
    // This row returns before the top row is compared, so its -1 is not used.
    QTest::newRow("the list went away meanwhile") << "destroy" << -1;
}

void tst_FileListView::refreshKeepsTopRow()
{
    QFETCH(QString, Then);
    QTemporaryDir Dir;
    const QString Folder = FolderOfFiles(Dir, "files", 300);
    const QString Other = FolderOfFiles(Dir, "other", 300);
    // Held by pointer so that one of the rows can destroy the view while its reload is running.
    auto View = std::make_unique<TFileListView>(1);
    View->resize(500, 300);
    View->show();
    QVERIFY(Load(*View, Folder));
    View->ReportView()->scrollTo(View->List()->Model()->index(120, 0), QAbstractItemView::PositionAtTop);
    QCOMPARE(TopRow(*View), 120);
    // Created after the first load, so it sees only what follows the refresh.
    QSignalSpy Done(View->List(), &TFileList::FolderLoadDone);
    View->RefreshKeepingPosition();
    QVERIFY(View->List()->Loading()); // no waiting inside: the reload is still under way
    if (Then == "destroy") {
        View.reset();
        // Keeps the event loop running for half a second, so that anything the reload still
        // delivers arrives after the view is gone. The row passes if nothing touches the destroyed
        // view.
        QTest::qWait(500);
        return;
    }
    // The kept position belongs to the old folder and must be dropped. Both folders have 300
    // files, so row 120 exists in the new one too, and a position wrongly restored would show.
    if (Then == "other")
        View->List()->SetCurrentFolder(Other);
    QVERIFY(Done.wait(5000));
    // Handles events still queued when the load reported its end, such as a delayed scroll, before
    // the top row is read.
    QCoreApplication::processEvents();
    QTEST(TopRow(*View), "Top");
}

// Provides main() with a full QApplication, which widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_FileListView)
#include "tst_FileListView.moc"
