/*
 * Writes path lists into a QMimeData and reads them back, then feeds the reader lists written by
 * hand in the forms other programs use. TransferListFromMimeData gives local paths from whichever
 * form it recognises, while ProgramTransferListFromMimeData gives the program's own form, which
 * also carries entries that are not local files. Each test fills its own QMimeData, so the
 * desktop's clipboard is never touched and no state passes between tests.
 */
#include "core/FileNameCodec.h"
#include "core/TransferList.h"

#include <QMimeData>
#include <QUrl>
#include <QtTest>

class tst_TransferList : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void foreignLists_data();
    void foreignLists();
    void archiveListInProgramFormOnly();
    void clipboardRoundTrip_data();
    void clipboardRoundTrip();
    void fileManagerClipboards_data();
    void fileManagerClipboards();
};

void tst_TransferList::roundTrip_data()
{
    QTest::addColumn<QStringList>("Paths");
    // The slash at the end of the second path has to come back as well.
    QTest::newRow("plain") << QStringList{"/tmp/a.txt", "/tmp/b c/"};
    // The URL list is separated by line breaks, so a raw one in a name would split that path in
    // two; it has to travel encoded.
    QTest::newRow("line break and tab") << QStringList{"/tmp/two\nlines", "/tmp/tab\there", "/tmp/cr\r"};
    // The bytes ff and fe never occur in UTF-8. Two names differing only there would become equal
    // if bad bytes were replaced by one common character.
    QTest::newRow("not UTF-8") << QStringList{DecodeFileName("/tmp/bad-\xff.txt"), DecodeFileName("/tmp/bad-\xfe.txt")};
    // These characters have a meaning in URLs: left unencoded, "/tmp/#x?y" would read as the path
    // "/tmp/" with a fragment "x?y".
    QTest::newRow("URL characters") << QStringList{"/tmp/100%", "/tmp/#x?y", QString::fromUtf8("/tmp/gr\xc3\xbc\xc3\x9f")};
}

void tst_TransferList::roundTrip()
{
    QFETCH(QStringList, Paths);
    QMimeData Data;
    SetTransferList(Data, Paths);
    QCOMPARE(TransferListFromMimeData(Data), Paths);
    QCOMPARE(ProgramTransferListFromMimeData(Data), Paths);
    // Other programs read the same list as URLs of the same files.
    const QList<QUrl> Urls = Data.urls();
    QCOMPARE(Urls.size(), Paths.size());
    for (qsizetype I = 0; I < Paths.size(); ++I) {
        QVERIFY(Urls[I].isLocalFile());
        // Where the display form differs from the path, the text QUrl returns is not compared;
        // such a path still has to count as a local file.
        if (DisplayFileName(Paths[I]) == Paths[I])
            QCOMPARE(Urls[I].toLocalFile(), Paths[I]);
    }
}

void tst_TransferList::foreignLists_data()
{
    QTest::addColumn<QByteArray>("List");
    QTest::addColumn<QStringList>("Paths");
    QTest::newRow("bare line feeds, no last one") << QByteArray("file:///a\nfile:///b") << QStringList{"/a", "/b"};
    // The host "localhost" means the same as no host, and the scheme is matched without regard to
    // case.
    QTest::newRow("localhost and scheme case") << QByteArray("file://localhost/a%20b\r\nFILE:///c\r\n")
                                               << QStringList{"/a b", "/c"};
    // Of the four lines only the last remains: a file URL naming another host is no local path
    // either.
    QTest::newRow("comments and other URLs left out")
        << QByteArray("# from a browser\r\nhttp://example.invalid/x\r\nfile://otherhost/y\r\nfile:///z\r\n")
        << QStringList{"/z"};
    // Empty data means an empty list, not a list with one empty path.
    QTest::newRow("nothing") << QByteArray() << QStringList();
}

void tst_TransferList::foreignLists()
{
    QFETCH(QByteArray, List);
    QMimeData Data;
    Data.setData(UriListMimeType, List);
    // QTEST compares with the "Paths" column of the current row, so that column needs no QFETCH.
    QTEST(TransferListFromMimeData(Data), "Paths");
}

// The entries of an archive have no local path: outside programs get none of them, the program's
// own windows the whole list with its header lines; a damaged program form counts as none.
void tst_TransferList::archiveListInProgramFormOnly()
{
    const QStringList List{QStringLiteral("ZIP://|FROMFILE|1"), QStringLiteral("ZIP://|ROOTFOLDER|/"),
                           QStringLiteral("ZIP:///data/a.zip/docs/x.txt"),
                           QStringLiteral("ZIP:///data/a.zip/") + DecodeFileName("bad-\xff")};
    QMimeData Data;
    SetTransferList(Data, List);
    QCOMPARE(TransferListFromMimeData(Data), QStringList());
    QCOMPARE(ProgramTransferListFromMimeData(Data), List);
    QByteArray Damaged = Data.data(ProgramTransferListMimeType);
    // Three bytes short, the list must be refused as a whole, not returned without its last entry.
    Damaged.chop(3);
    Data.setData(ProgramTransferListMimeType, Damaged);
    QCOMPARE(ProgramTransferListFromMimeData(Data), QStringList());
    QCOMPARE(ProgramTransferListFromMimeData(QMimeData()), QStringList());
}

void tst_TransferList::clipboardRoundTrip_data()
{
    QTest::addColumn<QString>("Path");
    QTest::addColumn<bool>("Cut");
    const QString Long = "/tmp/" + QString(290, 'L') + ".txt";
    const QList<std::pair<const char *, QString>> Names{
        {"blank", "/tmp/a b.txt"},
        {"percent", "/tmp/50%.txt"},
        {"hash", "/tmp/#x"},
        {"umlauts", QString::fromUtf8("/tmp/\xc3\x9cn\xc3\xaf")},
        {"line break", "/tmp/two\nlines"},
        {"not UTF-8", DecodeFileName("/tmp/bad-\xff\xfe.txt")},
        {"300 characters", Long},
    };
    for (const auto &[Tag, Path] : Names) {
        QTest::addRow("%s, copy", Tag) << Path << false;
        QTest::addRow("%s, cut", Tag) << Path << true;
    }
}

// A copy or cut read back in each of the forms the desktop's file managers read: the same exact
// bytes, whole, with the cut told apart from the copy.
void tst_TransferList::clipboardRoundTrip()
{
    QFETCH(QString, Path);
    QFETCH(bool, Cut);
    // Two names differing only in case are different files; folding case or merging duplicates
    // would lose one.
    const QStringList Paths{Path, "/tmp/a.txt", "/tmp/A.txt"};
    QMimeData Data;
    SetClipboardTransferList(Data, Paths, Cut);
    QCOMPARE(TransferListFromMimeData(Data), Paths);
    // A copy is marked too, with "0", not by leaving the format out.
    QCOMPARE(Data.data(KdeCutSelectionMimeType), QByteArray(Cut ? "1" : "0"));
    const QByteArray Gnome = Data.data(GnomeCopiedFilesMimeType);
    const QList<QByteArray> Lines = Gnome.split('\n');
    // The word and three URLs, with no line break at the end. In the "line break" rows a raw one
    // in the path would make this five.
    QCOMPARE(Lines.size(), 4);
    QCOMPARE(Lines.front(), QByteArray(Cut ? "cut" : "copy"));
    // A reader that knows only the GNOME form.
    QMimeData GnomeOnly;
    GnomeOnly.setData(GnomeCopiedFilesMimeType, Gnome);
    QCOMPARE(TransferListFromMimeData(GnomeOnly), Paths);
}

void tst_TransferList::fileManagerClipboards_data()
{
    QTest::addColumn<QString>("Format");
    QTest::addColumn<QByteArray>("List");
    QTest::addColumn<QStringList>("Paths");
    const QStringList Two{"/home/u/a b.txt", QString::fromUtf8("/home/u/\xc3\x9c")};
    QTest::newRow("GNOME, files copied") << GnomeCopiedFilesMimeType
                                         << QByteArray("copy\nfile:///home/u/a%20b.txt\nfile:///home/u/%C3%9C") << Two;
    // The line break at the end must not add an empty path.
    QTest::newRow("GNOME, files cut, last line ended")
        << GnomeCopiedFilesMimeType << QByteArray("cut\nfile:///home/u/a%20b.txt\n") << Two.mid(0, 1);
    QTest::newRow("GNOME, other URIs skipped")
        << GnomeCopiedFilesMimeType << QByteArray("copy\nsftp://host/x\ntrash:///y\nfile:///home/u/a%20b.txt")
        << Two.mid(0, 1);
    // Plain text counts as a file list only when its first line names the clipboard format; the
    // next row has the same layout without that line and gives nothing.
    QTest::newRow("GNOME as plain text")
        << "text/plain"
        << QByteArray("x-special/nautilus-clipboard\ncopy\nfile:///home/u/a%20b.txt\nfile:///home/u/%C3%9C\n") << Two;
    QTest::newRow("any other plain text")
        << "text/plain" << QByteArray("copy\nfile:///home/u/a%20b.txt") << QStringList();
    // KDE's file managers write the list with CR LF and mark a cut beside it.
    QTest::newRow("KDE") << UriListMimeType << QByteArray("file:///home/u/a%20b.txt\r\nfile:///home/u/%C3%9C\r\n")
                         << Two;
    // Raw UTF-8 bytes are accepted and give the same path as their encoded form %C3%9C.
    QTest::newRow("unencoded UTF-8") << UriListMimeType << QByteArray("file:///home/u/\xc3\x9c\r\n") << Two.mid(1);
}

void tst_TransferList::fileManagerClipboards()
{
    QFETCH(QString, Format);
    QFETCH(QByteArray, List);
    QMimeData Data;
    Data.setData(Format, List);
    // Set for each row, even those that copy: the mark must neither change which paths are read
    // nor turn ordinary text into a list.
    Data.setData(KdeCutSelectionMimeType, "1");
    QTEST(TransferListFromMimeData(Data), "Paths");
}

// QMimeData and QUrl belong to QtCore, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_TransferList)
#include "tst_TransferList.moc"
