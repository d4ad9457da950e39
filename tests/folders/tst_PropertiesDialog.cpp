/*
 * Opens the properties dialog for a file, a folder and a missing path and checks the rows it
 * shows, then fills a dialog with hostile names to check that they appear as plain text.
 * RowLabels() walks the dialog's form layout and pairs each caption with its value label; Rows()
 * reduces that to texts. The first tests go through ShowPropertiesDialog with a real path, while
 * the last builds TPathProperties by hand, since it needs the same text in many fields at once.
 */
#include "../PlainTextCheck.h"
#include "folders/core/PathProperties.h"
#include "folders/ui/PropertiesDialog.h"

#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Caption -> value label of every row of the dialog.
QMap<QString, QLabel *> RowLabels(const QDialog *Dialog)
{
    QMap<QString, QLabel *> Out;
    // Without a form layout the loop does not run and the map stays empty, so the checks on the
    // values fail instead of a null pointer being used.
    const auto *Form = Dialog->findChild<QFormLayout *>();
    for (int Row = 0; Form && Row < Form->rowCount(); ++Row) {
        const auto *Caption = qobject_cast<QLabel *>(Form->itemAt(Row, QFormLayout::LabelRole)->widget());
        auto *Value = qobject_cast<QLabel *>(Form->itemAt(Row, QFormLayout::FieldRole)->widget());
        // Rows in which either side is not a label are left out. If a caption occurred twice, the
        // later row would replace the earlier one.
        if (Caption && Value)
            Out.insert(Caption->text(), Value);
    }
    return Out;
}

// Caption -> value of every row of the dialog.
QMap<QString, QString> Rows(const QDialog *Dialog)
{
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
    void folderHasNoSize();
    void missingPathShowsNothing();
    // Supplies the rows from which the test fetches its Name column.
    void rowsShowPlainText_data() { AddHostileNames(); }
    void rowsShowPlainText();

private:
    QTemporaryDir FDir;
};

void tst_PropertiesDialog::initTestCase()
{
    // Fixes the separators in the expected size text, such as the comma in 2,048, whatever locale
    // the machine uses.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_PropertiesDialog::fileRows()
{
    const QString Path = FDir.filePath("notes.txt");
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly) && File.write(QByteArray(2048, 'x')) == 2048);
    // Flushes the buffered data, so the file has its full size when the dialog reads it.
    File.close();
    // Read permission for owner, group and others is 0444, and the missing write permission is
    // expected to show as attribute R.
    QVERIFY(File.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QPointer<TPropertiesDialog> Dialog = ShowPropertiesDialog(Path);
    QVERIFY(Dialog && Dialog->isVisible());
    QCOMPARE(Dialog->windowTitle(), QString("notes.txt"));
    const QMap<QString, QString> Values = Rows(Dialog);
    QCOMPARE(Values.value("File:"), QString("notes.txt"));
    QCOMPARE(Values.value("Folder:"), FDir.path() + "/");
    // 2048 bytes divided by 1024 are 2.00 KB.
    QCOMPARE(Values.value("Size:"), QString("2.00 KB (2,048 B)"));
    QCOMPARE(Values.value("Attribute:"), QString("R"));
    QCOMPARE(Values.value("Permissions:"), QString("-r--r--r-- (0444)"));
    QVERIFY(!Values.value("Type:").isEmpty());
    QVERIFY(!Values.value("Changed on:").isEmpty());
    Dialog->close();
    // QPointer turns null when the dialog is destroyed; polling runs the event loop, which a
    // deferred deletion needs.
    QTRY_VERIFY(Dialog.isNull()); // deletes itself
}

void tst_PropertiesDialog::folderHasNoSize()
{
    // This dialog is never closed, so the unique_ptr has to delete it.
    std::unique_ptr<TPropertiesDialog> Dialog(ShowPropertiesDialog(FDir.path() + "/"));
    QVERIFY(Dialog);
    const QMap<QString, QString> Values = Rows(Dialog.get());
    QVERIFY(!Values.contains("Size:"));
    QCOMPARE(Values.value("Attribute:"), QString("D"));
}

void tst_PropertiesDialog::missingPathShowsNothing()
{
    QVERIFY(!ShowPropertiesDialog(FDir.filePath("missing")));
}

void tst_PropertiesDialog::rowsShowPlainText()
{
    QFETCH(QString, Name);
    // Declared before the dialogs and read after both are gone, so that its lifetime spans them.
    TRichTextGuard Guard;
    TPathProperties Properties;
    Properties.Exists = true;
    Properties.Name = Name;
    Properties.Folder = "/" + Name + "/";
    Properties.TypeName = Properties.Permissions = Properties.Owner = Name;
    // The first dialog describes a drive, so that the volume name and file system rows are checked
    // as well.
    Properties.IsDrive = true;
    Properties.VolumeName = Properties.FileSystem = Name;
    QStringList Rich, NotLiteral;
    QString Title;
    {
        TPropertiesDialog Dialog(Properties);
        Rich = RichLabels(&Dialog);
        // Once a rich label is found the test fails anyway, so the literal comparison is left out.
        if (Rich.isEmpty()) {
            const QMap<QString, QLabel *> Labels = RowLabels(&Dialog);
            for (const char *Caption : {"File:", "Type:", "Permissions:", "Owner:", "Volume name:", "File system:"})
                if (!ShowsLiterally(Labels.value(Caption), Name))
                    NotLiteral << Caption;
            // Checked apart from the loop because its text is the name between slashes, not the
            // name alone.
            if (!ShowsLiterally(Labels.value("Folder:"), Properties.Folder))
                NotLiteral << "Folder:";
        }
    }
    Properties.IsDrive = false; // titled with the name
    {
        TPropertiesDialog Dialog(Properties);
        Rich << RichLabels(&Dialog);
        Dialog.winId(); // gives it the title it would show
        // windowHandle() returns null until winId() has created the native window, so the two
        // calls cannot be swapped.
        Title = Dialog.windowHandle()->title();
    }
    // The findings are compared with empty lists only here, after both dialogs have been
    // destroyed, because a failing QCOMPARE returns from the function at once.
    QCOMPARE(Rich, QStringList());
    QCOMPARE(NotLiteral, QStringList());
    QCOMPARE(Title, Name);
    QCOMPARE(Guard.Offenders, QStringList());
}

QTEST_MAIN(tst_PropertiesDialog)
#include "tst_PropertiesDialog.moc"
