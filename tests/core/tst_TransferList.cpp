/*
 * Checks how a list of file paths travels through QMimeData. roundTrip stores paths with
 * SetTransferList and expects TransferListFromMimeData to return them unchanged and in order,
 * while foreignLists feeds in raw URI lists as other programs may write them.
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
};

void tst_TransferList::roundTrip_data()
{
    QTest::addColumn<QStringList>("Paths");
    QTest::newRow("plain") << QStringList{"/tmp/a.txt", "/tmp/b c/"};
    QTest::newRow("line break and tab") << QStringList{"/tmp/two\nlines", "/tmp/tab\there", "/tmp/cr\r"};
    QTest::newRow("not UTF-8") << QStringList{DecodeFileName("/tmp/bad-\xff.txt"), DecodeFileName("/tmp/bad-\xfe.txt")};
    // Percent, hash and question mark have a meaning in URLs. Unencoded, "#x?y" would be read as a
    // fragment and cut off the path.
    QTest::newRow("URL characters") << QStringList{"/tmp/100%", "/tmp/#x?y", QString::fromUtf8("/tmp/gr\xc3\xbc\xc3\x9f")};
}

void tst_TransferList::roundTrip()
{
    QFETCH(QStringList, Paths);
    QMimeData Data;
    SetTransferList(Data, Paths);
    QCOMPARE(TransferListFromMimeData(Data), Paths);
    // Other programs read the same list as URLs of the same files.
    const QList<QUrl> Urls = Data.urls();
    QCOMPARE(Urls.size(), Paths.size());
    for (qsizetype I = 0; I < Paths.size(); ++I) {
        QVERIFY(Urls[I].isLocalFile());
        // The two are equal only if the name holds no escaped bytes. Names with such bytes are
        // checked for being local URLs, but not for their QUrl path.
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
    // Unusable lines are skipped one by one, so the valid entry after them still arrives.
    QTest::newRow("comments and other URLs left out")
        << QByteArray("# from a browser\r\nhttp://example.invalid/x\r\nfile://otherhost/y\r\nfile:///z\r\n")
        << QStringList{"/z"};
    QTest::newRow("nothing") << QByteArray() << QStringList();
}

void tst_TransferList::foreignLists()
{
    QFETCH(QByteArray, List);
    QMimeData Data;
    // Setting the bytes directly bypasses SetTransferList, so the reader meets line ends and
    // spellings of others.
    Data.setData(UriListMimeType, List);
    QTEST(TransferListFromMimeData(Data), "Paths");
}

QTEST_GUILESS_MAIN(tst_TransferList)
#include "tst_TransferList.moc"
