/*
 * Opens the properties dialog on real files and folders in a temporary directory and reads its
 * rows back through the form layout, by caption. Two tests share one large tree, which BigTree()
 * builds on first use and which holds a link loop and a bind mount; both are skipped when the
 * mount cannot be made. They check the totals of the finished count and that closing the dialog
 * stops a running one. The last test fills in the properties itself, to see that names looking
 * like markup are shown as plain text. The expected numbers depend on the locale set before the
 * first test.
 */
#include "../FaultMounts.h"
#include "../PlainTextCheck.h"
#include "core/WorkerThread.h"
#include "folders/core/PathProperties.h"
#include "folders/ui/PropertiesDialog.h"

#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Caption -> value label of every row of the dialog.
QMap<QString, QLabel *> RowLabels(const QDialog *Dialog)
{
    // Keyed by the caption's text, so of two rows with the same caption the later one stays. Rows
    // whose caption or value is not a QLabel are left out, and a dialog without a form gives an
    // empty map.
    QMap<QString, QLabel *> Out;
    const auto *Form = Dialog->findChild<QFormLayout *>();
    for (int Row = 0; Form && Row < Form->rowCount(); ++Row) {
        // Both cells of a row must be filled, because itemAt() gives null for an empty one.
        const auto *Caption = qobject_cast<QLabel *>(Form->itemAt(Row, QFormLayout::LabelRole)->widget());
        auto *Value = qobject_cast<QLabel *>(Form->itemAt(Row, QFormLayout::FieldRole)->widget());
        if (Caption && Value)
            Out.insert(Caption->text(), Value);
    }
    return Out;
}

// Caption -> value of every row of the dialog.
QMap<QString, QString> Rows(const QDialog *Dialog)
{
    // A copy of the texts at this moment. A test that waits for a row to change has to call this
    // again each time.
    QMap<QString, QString> Out;
    const QMap<QString, QLabel *> Labels = RowLabels(Dialog);
    for (auto It = Labels.begin(); It != Labels.end(); ++It)
        Out.insert(It.key(), It.value()->text());
    return Out;
}

} // namespace

class tst_PropertiesDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fileRows();
    void folderCountsWithoutEnteringMountsOrLoops();
    void opensAtOnceAndClosesMidCount();
    void missingPathShowsNothing();
    void rowsShowPlainText_data() { AddHostileNames(); }
    void rowsShowPlainText();

private:
  // 100 folders of 1,000 one-byte files, a link to its own top and the top bound into itself;
  // empty when the bind mount cannot be made (FBigWhy says why).
  QString BigTree();

  QTemporaryDir FDir;
  // Declared after FDir and so destroyed before it: the mount object goes before the temporary
  // directory is removed.
  std::optional<TTestMount> FBind;
  QString FBigWhy;
};

QString tst_PropertiesDialog::BigTree()
{
    const QString Top = FDir.filePath("big");
    // A set FBind means the tree has been built, whether or not the mount succeeded, so later
    // calls only repeat the answer.
    if (FBind)
        return FBind->Mounted() ? Top : QString();
    const QByteArray Bytes = QFile::encodeName(Top);
    mkdir(Bytes.constData(), 0755);
    for (int Folder = 0; Folder < 100; ++Folder) {
        const QByteArray Sub = Bytes + "/d" + QByteArray::number(Folder);
        mkdir(Sub.constData(), 0755);
        for (int File = 0; File < 1000; ++File) {
            const int Fd =
                open((Sub + "/f" + QByteArray::number(File)).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            // The totals are compared exactly, so a single file that is missing or empty must end
            // the run.
            if (Fd < 0 || write(Fd, "x", 1) != 1)
                qFatal("cannot make the tree");
            close(Fd);
        }
    }
    // The target is relative to d0, so ".." leads back to the top, and following the link would
    // never end.
    symlink("..", (Bytes + "/d0/loop").constData());
    mkdir((Bytes + "/bound").constData(), 0755);
    // Bound last, when the tree is complete: a count that entered the mount would meet the files a
    // second time.
    FBind.emplace(TTestMount::Bind(Top, Top + "/bound"));
    FBigWhy = FBind->Why();
    return FBind->Mounted() ? Top : QString();
}

void tst_PropertiesDialog::initTestCase()
{
    // Fixes the decimal point and the thousands separator that the expected sizes and counts
    // contain.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_PropertiesDialog::fileRows()
{
    const QString Path = FDir.filePath("notes.txt");
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly) && File.write(QByteArray(2048, 'x')) == 2048);
    File.close();
    // Without any write permission the attribute row shows "R" and the mode is 0444.
    QVERIFY(File.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QPointer<TPropertiesDialog> Dialog = ShowPropertiesDialog(Path);
    QVERIFY(Dialog && Dialog->isVisible());
    QCOMPARE(Dialog->windowTitle(), QString("notes.txt"));
    const QMap<QString, QString> Values = Rows(Dialog);
    QCOMPARE(Values.value("File:"), QString("notes.txt"));
    QCOMPARE(Values.value("Folder:"), FDir.path() + "/");
    QCOMPARE(Values.value("Size:"), QString("2.00 KB (2,048 B)"));
    QCOMPARE(Values.value("Attribute:"), QString("R"));
    QCOMPARE(Values.value("Permissions:"), QString("-r--r--r-- (0444)"));
    QVERIFY(!Values.value("Type:").isEmpty());
    QVERIFY(!Values.value("Changed on:").isEmpty());
    Dialog->close();
    QTRY_VERIFY(Dialog.isNull()); // deletes itself
}

// The link counts as a file of its own size and the bind mount as a folder; neither is entered.
void tst_PropertiesDialog::folderCountsWithoutEnteringMountsOrLoops()
{
    const QString Top = BigTree();
    if (Top.isEmpty())
        QSKIP(qPrintable(FBigWhy));
    // The dialog is not closed here, so it does not delete itself and the pointer has to.
    std::unique_ptr<TPropertiesDialog> Dialog(ShowPropertiesDialog(Top + "/"));
    QVERIFY(Dialog);
    QCOMPARE(Rows(Dialog.get()).value("Attribute:"), QString("D"));
    // Reads the row afresh on every try, while the event loop lets the count deliver its result.
    QTRY_VERIFY_WITH_TIMEOUT(!Rows(Dialog.get()).value("Contains:").contains("counting"), 60000);
    const QMap<QString, QString> Values = Rows(Dialog.get());
    // 100 x 1,000 files and the link make 100,001; the 100 numbered folders and the mount point
    // make 101.
    QCOMPARE(Values.value("Contains:"), QString("100,001 files, 101 folders"));
    // 100,000 files of one byte and the link, whose size is the length of its target "..", 2
    // bytes. Divided by 1,024 that is 97.66.
    QCOMPARE(Values.value("Size:"), QString("97.66 KB (100,002 B)"));
}

// The dialog shows before the count ends, and closing it ends the count: the worker goes.
void tst_PropertiesDialog::opensAtOnceAndClosesMidCount()
{
    const QString Top = BigTree();
    if (Top.isEmpty())
        QSKIP(qPrintable(FBigWhy));
    // Workers of earlier tests may still be alive, so only the difference from this number is
    // checked.
    const int Workers = TWorkerThread::LiveCount();
    QPointer<TPropertiesDialog> Dialog = ShowPropertiesDialog(Top + "/");
    QVERIFY(Dialog && Dialog->isVisible());
    // Relies on the tree being large enough for the count to be still running here.
    QVERIFY(Rows(Dialog).value("Contains:").contains("counting"));
    QCOMPARE(TWorkerThread::LiveCount(), Workers + 1);
    Dialog->close();
    QTRY_VERIFY(Dialog.isNull());
    // Waited for apart from the dialog, since the thread may need a little longer to end.
    QTRY_COMPARE_WITH_TIMEOUT(TWorkerThread::LiveCount(), Workers, 10000);
}

void tst_PropertiesDialog::missingPathShowsNothing()
{
    QVERIFY(!ShowPropertiesDialog(FDir.filePath("missing")));
}

void tst_PropertiesDialog::rowsShowPlainText()
{
    QFETCH(QString, Name);
    // Made before both dialogs and read after them, so it is there for the whole life of each.
    TRichTextGuard Guard;
    TPathProperties Properties;
    Properties.Exists = true;
    Properties.Name = Name;
    Properties.Folder = "/" + Name + "/";
    Properties.TypeName = Properties.Permissions = Properties.Owner = Name;
    // The rows for the volume name and the file system are looked up in this first dialog, which
    // is built as a drive.
    Properties.IsDrive = true;
    Properties.VolumeName = Properties.FileSystem = Name;
    QStringList Rich, NotLiteral;
    QString Title;
    {
        TPropertiesDialog Dialog(Properties);
        Rich = RichLabels(&Dialog);
        // The literal check runs only when no label is rich, so a rich label is reported once and
        // not again as a text mismatch.
        if (Rich.isEmpty()) {
            const QMap<QString, QLabel *> Labels = RowLabels(&Dialog);
            for (const char *Caption : {"File:", "Type:", "Permissions:", "Owner:", "Volume name:", "File system:"})
                if (!ShowsLiterally(Labels.value(Caption), Name))
                    NotLiteral << Caption;
            if (!ShowsLiterally(Labels.value("Folder:"), Properties.Folder))
                NotLiteral << "Folder:";
        }
    }
    Properties.IsDrive = false; // titled with the name
    {
        TPropertiesDialog Dialog(Properties);
        Rich << RichLabels(&Dialog);
        Dialog.winId(); // gives it the title it would show
        Title = Dialog.windowHandle()->title();
    }
    // Compared only now, when both dialogs are gone, because a failing QCOMPARE leaves the
    // function at once.
    QCOMPARE(Rich, QStringList());
    QCOMPARE(NotLiteral, QStringList());
    QCOMPARE(Title, Name);
    QCOMPARE(Guard.Offenders, QStringList());
}

QTEST_MAIN(tst_PropertiesDialog)
#include "tst_PropertiesDialog.moc"
