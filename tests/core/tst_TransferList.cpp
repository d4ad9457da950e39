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
};

void tst_TransferList::roundTrip_data()
{
    QTest::addColumn<QStringList>("Paths");
    QTest::newRow("plain") << QStringList{"/tmp/a.txt", "/tmp/b c/"};
    QTest::newRow("line break and tab") << QStringList{"/tmp/two\nlines", "/tmp/tab\there", "/tmp/cr\r"};
    QTest::newRow("not UTF-8") << QStringList{DecodeFileName("/tmp/bad-\xff.txt"), DecodeFileName("/tmp/bad-\xfe.txt")};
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
        if (DisplayFileName(Paths[I]) == Paths[I])
            QCOMPARE(Urls[I].toLocalFile(), Paths[I]);
    }
}

void tst_TransferList::foreignLists_data()
{
    QTest::addColumn<QByteArray>("List");
    QTest::addColumn<QStringList>("Paths");
    QTest::newRow("bare line feeds, no last one") << QByteArray("file:///a\nfile:///b") << QStringList{"/a", "/b"};
    QTest::newRow("localhost and scheme case") << QByteArray("file://localhost/a%20b\r\nFILE:///c\r\n")
                                               << QStringList{"/a b", "/c"};
    QTest::newRow("comments and other URLs left out")
        << QByteArray("# from a browser\r\nhttp://example.invalid/x\r\nfile://otherhost/y\r\nfile:///z\r\n")
        << QStringList{"/z"};
    QTest::newRow("nothing") << QByteArray() << QStringList();
}

void tst_TransferList::foreignLists()
{
    QFETCH(QByteArray, List);
    QMimeData Data;
    Data.setData(UriListMimeType, List);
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
    Damaged.chop(3);
    Data.setData(ProgramTransferListMimeType, Damaged);
    QCOMPARE(ProgramTransferListFromMimeData(Data), QStringList());
    QCOMPARE(ProgramTransferListFromMimeData(QMimeData()), QStringList());
}

QTEST_GUILESS_MAIN(tst_TransferList)
#include "tst_TransferList.moc"
