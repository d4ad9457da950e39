/*
 * Checks the icon and type name GetShellIconAndType gives for a path, either from its extension or
 * from the file itself. The rows name a MIME type, and the test compares with that type's comment
 * from QMimeDatabase, so the expected words follow the system's own database and language.
 */
#include "folders/ui/ShellIcons.h"

#include <QApplication>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QtTest>

class tst_ShellIcons : public QObject
{
    Q_OBJECT
private slots:
    void iconAndType_data();
    void iconAndType();

private:
    QTemporaryDir FDir;
};

void tst_ShellIcons::iconAndType_data()
{
    QTest::addColumn<QString>("Path");
    QTest::addColumn<bool>("ByExtension");
    QTest::addColumn<bool>("IsFolder");
    QTest::addColumn<QString>("MimeType");
    // A PDF known only by its contents: its name has no extension.
    const QString Pdf = FDir.filePath("report");
    QFile File(Pdf);
    QVERIFY(File.open(QIODevice::WriteOnly) && File.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n") > 0);
    File.close();
    // The ending .txt must not count once IsFolder is true, and the path need not exist.
    QTest::newRow("folder by extension") << "/nowhere/x.txt" << true << true << "inode/directory";
    QTest::newRow("file by extension") << FDir.filePath("gone.txt") << true << false << "text/plain";
    // Pdf holds a PDF header, so application/octet-stream here shows that ByExtension keeps the
    // contents out of the decision; the next row reads the same file.
    QTest::newRow("file by extension, never read") << Pdf << true << false << "application/octet-stream";
    QTest::newRow("file by its contents") << Pdf << false << false << "application/pdf";
    QTest::newRow("missing file falls back to name") << FDir.filePath("gone.png") << false << false << "image/png";
    QTest::newRow("folder by path") << FDir.path() + "/" << false << true << "inode/directory";
}

void tst_ShellIcons::iconAndType()
{
    QFETCH(QString, Path);
    QFETCH(bool, ByExtension);
    QFETCH(bool, IsFolder);
    QFETCH(QString, MimeType);
    const TShellIconAndType Result = GetShellIconAndType(Path, ByExtension, IsFolder);
    QCOMPARE(Result.TypeName, QMimeDatabase().mimeTypeForName(MimeType).comment());
    QVERIFY(!Result.Icon.pixmap(16).isNull());
    if (IsFolder) // from the icon theme, also on a bare display
        QCOMPARE(Result.Icon.name(), QString("folder"));
}

QTEST_MAIN(tst_ShellIcons)
#include "tst_ShellIcons.moc"
