/*
 * Drives the overwrite dialog on its own, without a copy job: a test fills a TOverrideForm through
 * SetMode or ShowFiles where it needs to, presses its widgets by object name, and reads back
 * Mode(), the labels and the lists. The answer is a number: 0 to 11 for the rows of the overwrite
 * list, 12 to 14 for those of the keep list, 15 for Cancel. The form is opened with show() and not
 * exec(), so the test keeps control. Boxes that a click opens in turn are answered by a handler
 * that has to be set up before that click.
 */
#include "../ModalDialog.h"
#include "../PlainTextCheck.h"
#include "core/FileNameCodec.h"
#include "fileops/ui/Copy_Override.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Expected for the first row of either list, modes 0 and 12, which settle one file only. The hints
// are compared whole, so a change of wording in the form has to be made here too.
const QString AppearsAgain =
    QStringLiteral("This dialog will appear again in this copy process, if another file is going to be replaced");
const QString NotAgain =
    QStringLiteral("This dialog will NOT appear again in this copy process, if another file is going to be replaced");

// A file of Size bytes modified at Seconds after the epoch.
void WriteFile(const QString &Path, qint64 Size, qint64 Seconds)
{
    QFile File(Path);
    // QVERIFY leaves only the function it stands in, so a failure here ends the helper while the
    // calling test goes on to its next line.
    QVERIFY(File.open(QIODevice::WriteOnly));
    File.write(QByteArray(Size, 'x'));
    // Closed before the time is set: bytes still buffered would be written at a later close and
    // move the modification time to now.
    File.close();
    // The first entry is the access time, the second the modification time; whole seconds, so they
    // match QDateTime::fromSecsSinceEpoch exactly.
    const timespec Times[2] = {{Seconds, 0}, {Seconds, 0}};
    QCOMPARE(utimensat(AT_FDCWD, EncodeFileName(Path).constData(), Times, 0), 0);
}

// Gives null when no child has both this name and this type. The callers use the result unchecked,
// so a renamed widget in the form crashes the test instead of failing a comparison.
template <typename T> T *Child(QObject *Form, const char *Name)
{
    return Form->findChild<T *>(QString::fromLatin1(Name));
}

QString Label(QObject *Form, const char *Name)
{
    return Child<QLabel>(Form, Name)->text();
}

// The second column of the top-level rows in their order, so an index in the result is a row
// number: 0 the file name, 1 its folder with a closing slash, 2 the size.
QStringList Values(QTreeWidget *List)
{
    QStringList Out;
    for (int Row = 0; Row < List->topLevelItemCount(); ++Row)
        Out << List->topLevelItem(Row)->text(1);
    return Out;
}

// Looked up as QAbstractButton so that one helper serves push buttons and radio buttons alike.
void Click(QObject *Form, const char *Button)
{
    QTest::mouseClick(Child<QAbstractButton>(Form, Button), Qt::LeftButton);
}

// Answers the rename input box with Name, or cancels it when Name is empty; Then runs after.
void AnswerRename(const QString &Name, const std::function<void()> &Then = {})
{
    // Name and Then are captured by value because the handler runs during a later click, when this
    // function has returned and its parameters are gone.
    WhenModal([Name, Then](QDialog *Dialog) {
        auto *Input = qobject_cast<QInputDialog *>(Dialog);
        QVERIFY(Input);
        // The cancelled case returns early, so Then is not run for it.
        if (Name.isEmpty()) {
            Input->reject();
            return;
        }
        Input->setTextValue(Name);
        Input->accept();
        // Runs after accept() but before the input box's own event loop has returned to the form,
        // which is the moment to set up an answer for a box the form opens next.
        if (Then)
            Then();
    });
}

} // namespace

class tst_Copy_Override : public QObject
{
    Q_OBJECT
  private slots:
    // Qt Test pairs a slot with its table by the suffix _data, so the two have to be renamed
    // together.
    void choiceGivesMode_data();
    void choiceGivesMode();
    void startingMode_data();
    void startingMode();
    void comparison_data();
    void comparison();
    void archiveEntrySource();
    void missingFileLeavesListEmpty();
    void onlyButtonsEndIt();
    void renameExisting();
    void showsNamesAsPlainText();
};

void tst_Copy_Override::choiceGivesMode_data()
{
    QTest::addColumn<bool>("Keep");
    QTest::addColumn<int>("Index");
    QTest::addColumn<int>("Mode");
    QTest::addColumn<QString>("Hint");
    const char *Overwrite[] = {"only this file",   "every file",     "older",  "smaller",          "smaller and older",
                               "older and bigger", "newer",          "bigger", "newer and bigger", "newer and smaller",
                               "older or smaller", "newer or bigger"};
    // In the overwrite list the row is the mode: "older" is row 2 and mode 2. The loop bound has
    // to match the number of names above.
    for (int Index = 0; Index < 12; ++Index)
        QTest::newRow(Overwrite[Index]) << false << Index << Index << (Index == 0 ? AppearsAgain : NotAgain);
    // The keep list goes on where the overwrite list stops, mode = 12 + row, so "keep every file"
    // is 12 + 1 = 13. Row 2 is left to renameExisting, since its Continue opens an input box.
    QTest::newRow("keep this file") << true << 0 << 12 << AppearsAgain;
    QTest::newRow("keep every file") << true << 1 << 13 << NotAgain;
}

// A choice shows its hint at once and Continue returns its mode.
void tst_Copy_Override::choiceGivesMode()
{
    QFETCH(bool, Keep);
    QFETCH(int, Index);
    TOverrideForm Form;
    Form.show();
    // The radio button comes first because it decides which of the two lists is enabled and which
    // one Continue reads.
    Click(&Form, Keep ? "DoNotOverwrite_RadioButton" : "DoOverwrite_RadioButton");
    auto *List = Child<QComboBox>(&Form, Keep ? "NoOverwriteOptions_ComboBox" : "OverwriteOptions_ComboBox");
    QVERIFY(List->isEnabled());
    QVERIFY(!Child<QComboBox>(&Form, Keep ? "OverwriteOptions_ComboBox" : "NoOverwriteOptions_ComboBox")->isEnabled());
    // A combo box already at this row emits no change signal, so for row 0 the hint has to be
    // right without one.
    List->setCurrentIndex(Index);
    QTEST(Label(&Form, "DialogApperance_Label"), "Hint");
    Click(&Form, "Continue_Button");
    QTEST(Form.Mode(), "Mode");
    QCOMPARE(Form.result(), int(QDialog::Accepted));
    QVERIFY(!Form.isVisible());
}

void tst_Copy_Override::startingMode_data()
{
    QTest::addColumn<int>("Mode");
    QTest::addColumn<bool>("Keep");
    QTest::addColumn<QString>("Hint");
    // Both modes are the first row of their list (12 - 12 = 0), hence the single expected index 0
    // in the test.
    QTest::newRow("ask, overwrite") << 0 << false << AppearsAgain;
    QTest::newRow("ask, keep") << 12 << true << AppearsAgain;
}

// The job's current mode preselects its list; Cancel answers 15 whatever is chosen.
void tst_Copy_Override::startingMode()
{
    QFETCH(int, Mode);
    QFETCH(bool, Keep);
    TOverrideForm Form;
    Form.SetMode(Mode);
    Form.show();
    QCOMPARE(Child<QRadioButton>(&Form, "DoNotOverwrite_RadioButton")->isChecked(), Keep);
    QCOMPARE(Child<QRadioButton>(&Form, "DoOverwrite_RadioButton")->isChecked(), !Keep);
    QCOMPARE(Child<QComboBox>(&Form, "OverwriteOptions_ComboBox")->isEnabled(), !Keep);
    QCOMPARE(
        Child<QComboBox>(&Form, Keep ? "NoOverwriteOptions_ComboBox" : "OverwriteOptions_ComboBox")->currentIndex(), 0);
    // No widget has been touched yet, so the hint must come from SetMode alone.
    QTEST(Label(&Form, "DialogApperance_Label"), "Hint");
    Click(&Form, "Continue_Button");
    QCOMPARE(Form.Mode(), Mode);

    TOverrideForm Cancelled;
    Cancelled.SetMode(Mode);
    Cancelled.show();
    // Row 5 would answer 5 on Continue, so a 15 shows that Cancel ignores the choice. In the keep
    // case this list is disabled, but setting it from code still works.
    Child<QComboBox>(&Cancelled, "OverwriteOptions_ComboBox")->setCurrentIndex(5);
    Click(&Cancelled, "Cancel_Button");
    QCOMPARE(Cancelled.Mode(), 15);
    QVERIFY(!Cancelled.isVisible());
}

void tst_Copy_Override::comparison_data()
{
    QTest::addColumn<qint64>("ExistingSize");
    QTest::addColumn<qint64>("ExistingTime");
    QTest::addColumn<qint64>("SourceSize");
    QTest::addColumn<qint64>("SourceTime");
    QTest::addColumn<QStringList>("Existing");
    QTest::addColumn<QStringList>("Source");
    QTest::addColumn<QStringList>("SizesShown"); // existing, replacing
    const QString Bigger = QStringLiteral("This file is bigger"), Smaller = QStringLiteral("This file is smaller"),
                  SameSize = QStringLiteral("This file has the same size"),
                  Older = QStringLiteral("This file is older"), Younger = QStringLiteral("This file is younger"),
                  SameDate = QStringLiteral("This file has the same date");
    // Times are seconds since the epoch, so the larger number is the younger file: 2000000000
    // against 1000000000 makes the existing one younger.
    QTest::newRow("bigger and younger") << 3000LL << 2000000000LL << 10LL << 1000000000LL
                                        << QStringList{Bigger, Younger} << QStringList{Smaller, Older}
                                        << QStringList{"3 KB", "0 KB"};
    QTest::newRow("smaller and older") << 10LL << 1000000000LL << 3000LL << 2000000000LL << QStringList{Smaller, Older}
                                       << QStringList{Bigger, Younger} << QStringList{"0 KB", "3 KB"};
    // Equal sizes may both read "0 KB" without the bytes added, as the label beside them says the
    // same.
    QTest::newRow("same size and date") << 500LL << 1500000000LL << 500LL << 1500000000LL
                                        << QStringList{SameSize, SameDate} << QStringList{SameSize, SameDate}
                                        << QStringList{"0 KB", "0 KB"};
    // "0 KB" against "0 KB" beside "smaller" would read as a contradiction: the bytes tell.
    QTest::newRow("sizes that read alike") << 10LL << 1500000000LL << 20LL << 1500000000LL
                                           << QStringList{Smaller, SameDate} << QStringList{Bigger, SameDate}
                                           << QStringList{"0 KB (10 B)", "0 KB (20 B)"};
}

// Both files are read from disk, and the labels compare them.
void tst_Copy_Override::comparison()
{
    QFETCH(qint64, ExistingSize);
    QFETCH(qint64, ExistingTime);
    QFETCH(qint64, SourceSize);
    QFETCH(qint64, SourceTime);
    QTemporaryDir Dir;
    const QString Existing = Dir.path() + QStringLiteral("/target/a.txt");
    const QString Source = Dir.path() + QStringLiteral("/source/a.txt");
    // Opening a QFile for writing does not create missing folders, so both are made first.
    QVERIFY(QDir().mkpath(Dir.path() + QStringLiteral("/target")) &&
            QDir().mkpath(Dir.path() + QStringLiteral("/source")));
    WriteFile(Existing, ExistingSize, ExistingTime);
    WriteFile(Source, SourceSize, SourceTime);
    TOverrideForm Form;
    Form.ShowFiles({Existing, Source});
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QTEST((QStringList{Label(&Form, "ExistingFileSize_Label"), Label(&Form, "ExistingFileTime_Label")}), "Existing");
    QTEST((QStringList{Label(&Form, "ReplaceFileSize_Label"), Label(&Form, "ReplaceFileTime_Label")}), "Source");
    const QStringList Shown = Values(Child<QTreeWidget>(&Form, "ReplaceFileProperties_ListView"));
    QCOMPARE(Shown.size(), 4);
    QCOMPARE(Shown[0], QStringLiteral("a.txt"));
    QCOMPARE(Shown[1], Dir.path() + QStringLiteral("/source/"));
    QTEST((QStringList{Values(Child<QTreeWidget>(&Form, "ExistingFileProperties_ListView"))[2], Shown[2]}),
          "SizesShown");

    // The same comparison when the existing side is an entry of the target archive: the job
    // gives its size and date, and the entry cannot be renamed by the dialog.
    TOverrideForm IntoArchive;
    // No t.zip is created, so the size and date shown for this side can come only from the two
    // fields set below.
    TOverwriteQuestion Question{Dir.path() + QStringLiteral("/t.zip/docs/a.txt"), Source};
    Question.ExistingSize = ExistingSize;
    Question.ExistingDate = QDateTime::fromSecsSinceEpoch(ExistingTime);
    IntoArchive.ShowFiles(Question);
    QTEST((QStringList{Label(&IntoArchive, "ExistingFileSize_Label"), Label(&IntoArchive, "ExistingFileTime_Label")}),
          "Existing");
    QTEST((QStringList{Label(&IntoArchive, "ReplaceFileSize_Label"), Label(&IntoArchive, "ReplaceFileTime_Label")}),
          "Source");
    const QStringList Entry = Values(Child<QTreeWidget>(&IntoArchive, "ExistingFileProperties_ListView"));
    QCOMPARE(Entry.size(), 4);
    QCOMPARE(Entry.mid(0, 2), (QStringList{QStringLiteral("a.txt"), Dir.path() + QStringLiteral("/t.zip/docs/")}));
    // Compared with the other form's row instead of a fixed text: the same time must read alike
    // whether it came from disk or from the job.
    QCOMPARE(Entry[3], Values(Child<QTreeWidget>(&Form, "ExistingFileProperties_ListView"))[3]);
    auto *Keep = Child<QComboBox>(&IntoArchive, "NoOverwriteOptions_ComboBox");
    auto *Items = qobject_cast<QStandardItemModel *>(Keep->model());
    QVERIFY(Items->item(0)->isEnabled() && Items->item(1)->isEnabled());
    QVERIFY(!Items->item(2)->isEnabled()); // "Rename existing file"
    // The counterpart: with the existing file on disk, the same row stays available.
    QAbstractItemModel *OnDisk = Child<QComboBox>(&Form, "NoOverwriteOptions_ComboBox")->model();
    QVERIFY(OnDisk->flags(OnDisk->index(2, 0)) & Qt::ItemIsEnabled);
}

// An archive entry is described by the job: its name, its folder inside the archive path, its
// size and date; the file on disk is read.
void tst_Copy_Override::archiveEntrySource()
{
    QTemporaryDir Dir;
    const QString Existing = Dir.path() + QStringLiteral("/b.bin");
    WriteFile(Existing, 4096, 1600000000);
    const QDateTime EntryDate = QDateTime::fromSecsSinceEpoch(1700000000);
    TOverrideForm Form;
    // The size and date here belong to the source. Against 4096 bytes at 1600000000, the entry's
    // 1024 bytes at 1700000000 make it smaller and younger.
    Form.ShowFiles({Existing, QStringLiteral("/data/pack.zip/docs/b.bin"), 1024, EntryDate});
    const QStringList Entry = Values(Child<QTreeWidget>(&Form, "ReplaceFileProperties_ListView"));
    QCOMPARE(Entry.mid(0, 2), (QStringList{QStringLiteral("b.bin"), QStringLiteral("/data/pack.zip/docs/")}));
    QVERIFY(Entry[2].startsWith(QLatin1Char('1'))); // 1 KB
    QCOMPARE(Values(Child<QTreeWidget>(&Form, "ExistingFileProperties_ListView")).value(0), QStringLiteral("b.bin"));
    QCOMPARE(Label(&Form, "ReplaceFileSize_Label"), QStringLiteral("This file is smaller"));
    QCOMPARE(Label(&Form, "ReplaceFileTime_Label"), QStringLiteral("This file is younger"));
}

// A file that vanished before the question leaves its side empty and counts as empty and old.
void tst_Copy_Override::missingFileLeavesListEmpty()
{
    QTemporaryDir Dir;
    const QString Source = Dir.path() + QStringLiteral("/c");
    WriteFile(Source, 10, 1600000000);
    TOverrideForm Form;
    Form.ShowFiles({Dir.path() + QStringLiteral("/gone"), Source});
    QCOMPARE(Child<QTreeWidget>(&Form, "ExistingFileProperties_ListView")->topLevelItemCount(), 0);
    // The missing side counts as 0 bytes against 10, hence "smaller" and not an empty label.
    QCOMPARE(Label(&Form, "ExistingFileSize_Label"), QStringLiteral("This file is smaller"));
    QCOMPARE(Label(&Form, "ExistingFileTime_Label"), QStringLiteral("This file is older"));
}

// Escape and a close request leave the question open.
void tst_Copy_Override::onlyButtonsEndIt()
{
    TOverrideForm Form;
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    QTest::keyClick(&Form, Qt::Key_Escape);
    // close() returns false when the widget refuses the close event.
    QVERIFY(!Form.close());
    QVERIFY(Form.isVisible());
    // Return is Continue.
    QTest::keyClick(Child<QPushButton>(&Form, "Continue_Button"), Qt::Key_Return);
    QVERIFY(!Form.isVisible());
    // Nothing was chosen and no mode was set, so this is also the form's default answer.
    QCOMPARE(Form.Mode(), 0);
}

// "Rename existing file": a taken name and a cancelled input keep the dialog open and the files
// as they were; a free name renames the existing file and answers 14.
void tst_Copy_Override::renameExisting()
{
    QTemporaryDir Dir;
    const QString Existing = Dir.path() + QStringLiteral("/report.txt");
    const QString Other = Dir.path() + QStringLiteral("/other.txt");
    // The sizes 1 and 2 tell the two files apart later, whatever their names are by then.
    WriteFile(Existing, 1, 1600000000);
    WriteFile(Other, 2, 1600000000);
    TOverrideForm Form;
    Form.ShowFiles({Existing, Other});
    // 14 is row 2 of the keep list (12 + 2), so Continue asks for a name before it can end the
    // dialog.
    Form.SetMode(14);
    Form.show();

    AnswerRename(QString());
    Click(&Form, "Continue_Button");
    QVERIFY(Form.isVisible());

    QString ErrorText;
    // Two answers are chained: the first types the taken name, and on its way out sets up the
    // second, which reads and closes the error box. Both run inside the click below, so ErrorText
    // is filled when it returns.
    AnswerRename(QStringLiteral("other.txt"), [&] {
        WhenModal([&](QDialog *Dialog) {
            // qt_msgbox_label is the object name Qt itself gives the text label of a QMessageBox.
            ErrorText = Dialog->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->text();
            Dialog->accept();
        });
    });
    Click(&Form, "Continue_Button");
    QCOMPARE(ErrorText, QStringLiteral("This file name already exist. Please enter a new one"));
    QVERIFY(Form.isVisible());
    // Still 2 bytes: the 1-byte file was not moved over it.
    QCOMPARE(QFileInfo(Other).size(), 2);
    QVERIFY(QFileInfo::exists(Existing));

    AnswerRename(QStringLiteral("report (old).txt"));
    Click(&Form, "Continue_Button");
    QVERIFY(!Form.isVisible());
    QCOMPARE(Form.Mode(), 14);
    QVERIFY(!QFileInfo::exists(Existing));
    // The size of 1 shows that the existing file itself carries the new name.
    QCOMPARE(QFileInfo(Dir.path() + QStringLiteral("/report (old).txt")).size(), 1);
}

// Names that look like markup are shown as they are.
void tst_Copy_Override::showsNamesAsPlainText()
{
    QTemporaryDir Dir;
    // Read as rich text, the tag would vanish and the entity would turn into a bare ampersand, so
    // either change would show in the name.
    const QString Existing = Dir.path() + QStringLiteral("/<b>x &amp;");
    WriteFile(Existing, 1, 1600000000);
    // Made before the form so that it is in place while the labels are filled and shown.
    TRichTextGuard Guard;
    TOverrideForm Form;
    // The same file on both sides puts the name into both halves of the dialog.
    Form.ShowFiles({Existing, Existing});
    Form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form));
    QCOMPARE(Guard.Offenders, QStringList());
    QCOMPARE(Values(Child<QTreeWidget>(&Form, "ExistingFileProperties_ListView")).value(0),
             QStringLiteral("<b>x &amp;"));
}

// Supplies main() with an application object, which widgets need before they can be built. The moc
// include after it is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(tst_Copy_Override)
#include "tst_Copy_Override.moc"
