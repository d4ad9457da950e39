#include "base/Log.h"
#include "browser/core/FileList.h"
#include "browser/ui/FileListView_main.h"

#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTreeView>
#include <QtTest>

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
};

void tst_FileListView::colours_data()
{
    QTest::addColumn<QColor>("Given");
    QTest::addColumn<QColor>("Stored");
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
    QCOMPARE(Changed.size(), 3);
}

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
    View.List()->SelectAll();
    QCOMPARE(View.ViewStyle(), vsReport);
    QVERIFY(qobject_cast<QTreeView *>(View.CurrentView()));
    for (TViewStyle Style : {vsLargeIcons, vsSmallIcons, vsList}) {
        View.SetViewStyle(Style);
        auto *Icons = qobject_cast<QListView *>(View.CurrentView());
        QVERIFY(Icons);
        QCOMPARE(Icons->selectionModel()->selectedRows().size(), 3);
    }
}

void tst_FileListView::headerClickSorts()
{
    TFileListView View(1);
    View.show();
    QTest::mouseClick(View.ReportView()->header()->viewport(), Qt::LeftButton, {},
                      QPoint(View.ReportView()->header()->sectionViewportPosition(3) + 5, 5));
    QCOMPARE(View.List()->SortType(), fsFileSize);
}

QTEST_MAIN(tst_FileListView)
#include "tst_FileListView.moc"
