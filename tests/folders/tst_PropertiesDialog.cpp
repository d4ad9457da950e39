#include "folders/ui/PropertiesDialog.h"

#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Caption -> value of every row of the dialog.
QMap<QString, QString> Rows(const QDialog *Dialog)
{
    QMap<QString, QString> Out;
    const auto *Form = Dialog->findChild<QFormLayout *>();
    for (int Row = 0; Form && Row < Form->rowCount(); ++Row) {
        const auto *Caption = qobject_cast<QLabel *>(Form->itemAt(Row, QFormLayout::LabelRole)->widget());
        const auto *Value = qobject_cast<QLabel *>(Form->itemAt(Row, QFormLayout::FieldRole)->widget());
        if (Caption && Value)
            Out.insert(Caption->text(), Value->text());
    }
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

private:
    QTemporaryDir FDir;
};

void tst_PropertiesDialog::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_PropertiesDialog::fileRows()
{
    const QString Path = FDir.filePath("notes.txt");
    QFile File(Path);
    QVERIFY(File.open(QIODevice::WriteOnly) && File.write(QByteArray(2048, 'x')) == 2048);
    File.close();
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

void tst_PropertiesDialog::folderHasNoSize()
{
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

QTEST_MAIN(tst_PropertiesDialog)
#include "tst_PropertiesDialog.moc"
