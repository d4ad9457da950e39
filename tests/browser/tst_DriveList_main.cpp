/*
 * Fills the drive list window with drives and checks its rows, sorting, status line, popup menu
 * and layout through the window's own view, model and menu. Fill() hands over the drives and
 * returns once the last row is there; only the refresh case lets the window read the machine's
 * real drives. The fixture has one drive with a real size, one file system of size 0 and one drive
 * that cannot be read, and these give different rows. Cases find a row by its drive id where the
 * order is not what they test.
 */
#include "base/TranslationStrings.h"
#include "browser/ui/DriveList_main.h"
#include "folders/core/helper_functions.h"

#include <QtTest>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QTreeView>

class tst_DriveList_main : public QObject
{
    Q_OBJECT
private slots:
    // Keeps the number format in the expected texts independent of the environment.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void rowsOfDrives();
    void sortAndStatus();
    void popupItems();
    void refreshReadsTheDriveList();
    void opensCentredWithFittingColumns();

  private:
    // Fills the window with Drives and waits for the last row.
    static bool Fill(TDriveList_Form &Form, const std::vector<TDrive> &Drives)
    {
        // The spy is there before the fill starts, and its count is looked at first: had the
        // signal come within FillDrives(), wait() alone would miss it and time out.
        QSignalSpy Done(&Form, &TDriveList_Form::FillDone);
        Form.FillDrives(Drives);
        return Done.count() > 0 || Done.wait(10000);
    }
    static QString Cell(const TDriveList_Form &Form, int Row, int Column)
    {
        return Form.Model()->index(Row, Column).data().toString();
    }
    // Gives -1 when no row has this id, which the refresh case uses to show that a drive is
    // absent.
    static int RowOf(const TDriveList_Form &Form, const QString &Id)
    {
        for (int Row = 0; Row < Form.Model()->rowCount(); ++Row)
            if (Form.Model()->Record(Row).Drive.Id == Id)
                return Row;
        return -1;
    }
};

namespace {

// The root (a real size), /proc (a file system of size 0), and a drive that cannot be read.
std::vector<TDrive> FixtureDrives()
{
    // The unreadable drive is also the only dtCDROM one, as popupItems() needs a drive that can be
    // ejected.
    return {{"/", "root", dtFixed, "/dev/vda", "ext4"}, {"/proc/", "proc", dtFixed, "proc", "proc"},
        {"/no/such/drive/", "gone", dtCDROM, "/dev/sr0", "iso9660"}};
}

} // namespace

void tst_DriveList_main::rowsOfDrives()
{
    TDriveList_Form Form;
    QVERIFY(Fill(Form, FixtureDrives()));
    QCOMPARE(Form.Model()->rowCount(), 3);
    QCOMPARE(Form.Model()->columnCount(), 7);
    QCOMPARE(Form.Model()->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), Tr(TStr::Trans_DriveList_List_FreePercent));

    const int Root = RowOf(Form, "/");
    const TDriveInfoRecord &Record = Form.Model()->Record(Root);
    QVERIFY(Record.Size.Total > 0);
    QCOMPARE(Cell(Form, Root, 0), "/");
    QCOMPARE(Cell(Form, Root, 1), "root");
    // The expected texts come from the record's own numbers, since the size of the root differs
    // between machines. Column 4 is what is used: the total less what is free.
    QCOMPARE(Cell(Form, Root, 2), FormatSize(2, true, Record.Size.Total));
    QCOMPARE(Cell(Form, Root, 4), FormatSize(2, true, Record.Size.Total - Record.Size.Free));
    QVERIFY(Cell(Form, Root, 5).endsWith("%"));
    QCOMPARE(Cell(Form, Root, 6), "ext4");

    // Size 0: sizes, but no share and no warning colour.
    const int Proc = RowOf(Form, "/proc/");
    QCOMPARE(Form.Model()->Record(Proc).Size.Total, 0);
    QCOMPARE(Cell(Form, Proc, 2), FormatSize(2, true, 0));
    // A share of a total of 0 cannot be worked out, so the cell stays empty instead of showing a
    // number.
    QCOMPARE(Cell(Form, Proc, 5), "");
    QCOMPARE(Form.Model()->index(Proc, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 0));

    // Unreadable: "No disc in drive" in grey, nothing else.
    const int Gone = RowOf(Form, "/no/such/drive/");
    // The message takes the place of the drive's name, "gone".
    QCOMPARE(Cell(Form, Gone, 1), Tr(TStr::Trans_DriveList_NoDiscInDrive));
    QCOMPARE(Cell(Form, Gone, 2), "");
    QCOMPARE(Form.Model()->index(Gone, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
}

void tst_DriveList_main::sortAndStatus()
{
    TDriveList_Form Form;
    QVERIFY(Fill(Form, FixtureDrives()));
    // Sorted by drive after the fill; the no-disc drive sorts last by size, however often clicked.
    QCOMPARE(Form.Model()->Record(0).Drive.Id, "/");
    for (int Click = 0; Click < 2; ++Click) {
        // Calls the header's signal directly, with the same effect as a click on column 3.
        Form.View()->header()->sectionClicked(3);
        QCOMPARE(Form.Model()->SortColumn(), 3);
        // The second click does not turn the order round: the root stays ahead of /proc/ both
        // times.
        QCOMPARE(Form.Model()->Record(0).Drive.Id, "/");
        QCOMPARE(Form.Model()->Record(2).Drive.Id, "/no/such/drive/");
    }
    // The sorted column is tinted, while its neighbour stays white.
    QCOMPARE(Form.Model()->index(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 230));
    QCOMPARE(Form.Model()->index(0, 2).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

    // The status line sums the selection, or every row without one.
    const TDriveSize Root = Form.Model()->Record(0).Size;
    const QString All = Form.StatusLine()->text();
    QVERIFY(All.startsWith("Total space: " + FormatSize(2, true, Root.Total) + " Free space: "));
    // Row 2 is the drive that cannot be read. Selected alone, it gives sums of 0, not an empty
    // line and not the total of all rows.
    Form.View()->selectionModel()->select(Form.Model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(Form.StatusLine()->text(), "Total space: 0 B Free space: 0 B Used space: 0 B");
    Form.View()->selectionModel()->clearSelection();
    QCOMPARE(Form.StatusLine()->text(), All);
}

void tst_DriveList_main::popupItems()
{
    TDriveList_Form Form;
    QVERIFY(Fill(Form, FixtureDrives()));
    const QList<QAction *> Items = Form.PopupMenu()->actions();
    // Both items are taken by their place in the menu, so an item inserted ahead of them would
    // shift these numbers.
    QAction *Properties = Items[1], *Eject = Items[3];
    QCOMPARE(Properties->text(), Tr(TStr::Trans_DriveList_Popup_DriveProperties));
    // Items are enabled or disabled when the menu is about to show. The signal therefore has to be
    // sent again after each change of the selection or of OnEject before the states are read.
    emit Form.PopupMenu()->aboutToShow();
    QVERIFY(!Properties->isEnabled());
    QVERIFY(!Eject->isEnabled());

    // Eject only for a CD-ROM drive, and only once the main window connected the service.
    QList<QString> Ejected;
    const int Cd = RowOf(Form, "/no/such/drive/");
    Form.View()->selectionModel()->select(Form.Model()->index(Cd, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    emit Form.PopupMenu()->aboutToShow();
    QVERIFY(Properties->isEnabled());
    QVERIFY(!Eject->isEnabled());
    Form.OnEject = [&](const TDrive &Drive) { Ejected << Drive.Device; };
    emit Form.PopupMenu()->aboutToShow();
    QVERIFY(Eject->isEnabled());
    Eject->trigger();
    QCOMPARE(Ejected, QList<QString>{"/dev/sr0"});

    // Select only adds rows. Without clearing first, the CD-ROM drive would stay selected next to
    // the root.
    Form.View()->selectionModel()->clearSelection();
    Form.View()->selectionModel()->select(Form.Model()->index(RowOf(Form, "/"), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    emit Form.PopupMenu()->aboutToShow();
    QVERIFY(!Eject->isEnabled());
    QVERIFY(Properties->isEnabled());
}

void tst_DriveList_main::refreshReadsTheDriveList()
{
    TDriveList_Form Form;
    QSignalSpy Done(&Form, &TDriveList_Form::FillDone);
    Form.FillDrives(FixtureDrives());
    Form.RefreshDrives(); // abandons the fill before: its rows never arrive
    QVERIFY(Done.wait(10000));
    // Gives a signal of the abandoned fill time to arrive, so that a count of 1 means something.
    QTest::qWait(100);
    QCOMPARE(Done.count(), 1);
    // The made-up drive is not among the machine's own, so its absence shows that the rows come
    // from the refresh.
    QCOMPARE(RowOf(Form, "/no/such/drive/"), -1);
    QVERIFY(RowOf(Form, "/") >= 0);
}

void tst_DriveList_main::opensCentredWithFittingColumns()
{
    QWidget Main;
    Main.setGeometry(200, 150, 1000, 700);
    Main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Main));
    auto *Form = new TDriveList_Form(&Main);
    const QString Long = "/run/media/someone/A volume with a very long name indeed/and a folder below it/";
    std::vector<TDrive> Drives = FixtureDrives();
    Drives.push_back({Long, "A volume with a very long name indeed", dtRemovable, "/dev/sdb1", "vfat"});
    Form->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form));
    // Filled only once the window is on screen, when the view has a real width for the columns to
    // fit.
    QVERIFY(Fill(*Form, Drives));
    // Over the main window's middle, not at the screen's corner.
    QVERIFY2((Form->geometry().center() - Main.geometry().center()).manhattanLength() < 40,
             qPrintable(QString("%1,%2").arg(Form->geometry().center().x()).arg(Form->geometry().center().y())));
    QHeaderView *Header = Form->View()->header();
    // The columns together may not be wider than the view, or it would have to scroll sideways.
    // The layout may settle a little later, hence the repeated try.
    QTRY_VERIFY(Header->length() <= Form->View()->viewport()->width());
    // Every header reads whole, "Free percent" included.
    for (int Column = 2; Column < TDriveListModel::ColumnCount; ++Column)
        QVERIFY2(Header->sectionSize(Column) >=
                     Header->fontMetrics().horizontalAdvance(
                         Form->Model()->headerData(Column, Qt::Horizontal, Qt::DisplayRole).toString()),
                 qPrintable(QString::number(Column)));
    // A path too long for its column is shortened in the middle; the tooltip holds it whole.
    QCOMPARE(Form->View()->textElideMode(), Qt::ElideMiddle);
    const QModelIndex Cell = Form->Model()->index(RowOf(*Form, Long), 0);
    QCOMPARE(Cell.data(Qt::ToolTipRole).toString(), Long);
    // Makes sure that the path really is wider than its cell; otherwise nothing would have to be
    // shortened and the checks above would show little.
    QVERIFY(Form->View()->visualRect(Cell).width() < Form->View()->fontMetrics().horizontalAdvance(Long));
}

QTEST_MAIN(tst_DriveList_main)
#include "tst_DriveList_main.moc"
