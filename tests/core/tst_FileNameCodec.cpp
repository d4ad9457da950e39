/*
 * Checks the two-way conversion between the raw bytes of a file name and a QString, and the two
 * ways such a name is shown to a user. Each byte that is not part of valid UTF-8 decodes to a lone
 * low surrogate, 0xDC00 plus the byte, so encoding can restore the exact bytes. The _data slots
 * fill tables, and Qt Test runs the slot of the matching name once per row. DisplayFileName puts
 * U+FFFD for an escaped byte, and VisibleName also spells out control characters.
 */
#include "core/FileNameCodec.h"

#include <QtTest>

class tst_FileNameCodec : public QObject
{
    Q_OBJECT
  private slots:
    void roundTrip_data();
    void roundTrip();
    void foreignSurrogates();
    void visibleName_data();
    void visibleName();
};

void tst_FileNameCodec::roundTrip_data()
{
    QTest::addColumn<QByteArray>("Raw");
    QTest::addColumn<QString>("Decoded");
    QTest::addColumn<QString>("Shown");
    // DisplayFileName gives one U+FFFD per escaped byte, so the number of Bad in a row equals the
    // number of bytes the decoder rejects.
    const QString Bad = QString(QChar(0xFFFD));
    QTest::newRow("ascii") << QByteArray("plain.txt") << "plain.txt"
                           << "plain.txt";
    QTest::newRow("valid UTF-8") << QByteArray("gr\xc3\xbc\xc3\x9f e\xe2\x82\xac \xf0\x9f\x98\x80")
                                 << QString::fromUtf8("gr\xc3\xbc\xc3\x9f e\xe2\x82\xac \xf0\x9f\x98\x80")
                                 << QString::fromUtf8("gr\xc3\xbc\xc3\x9f e\xe2\x82\xac \xf0\x9f\x98\x80");
    // 0xDC00 + 0xFF = 0xDCFF. The display form loses which byte it was, so it cannot be encoded
    // back to the name on disk.
    QTest::newRow("\\xff") << QByteArray("bad-\xff.txt") << QString("bad-") + QChar(0xDCFF) + ".txt"
                           << "bad-" + Bad + ".txt";
    QTest::newRow("\\xfe") << QByteArray("bad-\xfe.txt") << QString("bad-") + QChar(0xDCFE) + ".txt"
                           << "bad-" + Bad + ".txt";
    QTest::newRow("lone continuation") << QByteArray("\x80") << QString(QChar(0xDC80)) << Bad;
    // E2 82 starts a three-byte character that never ends. Both bytes are escaped one by one, not
    // as a single bad sequence, or the length would be lost.
    QTest::newRow("truncated sequence") << QByteArray("a\xe2\x82") << QString("a") + QChar(0xDCE2) + QChar(0xDC82)
                                        << "a" + Bad + Bad;
    QTest::newRow("truncated then ascii")
        << QByteArray("\xe2\x82z") << QString(QChar(0xDCE2)) + QChar(0xDC82) + "z" << Bad + Bad + "z";
    // A lax decoder would compute 0x2F from C0 AF and so put a path separator into a name that has
    // none on disk.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QString(QChar(0xDCC0)) + QChar(0xDCAF) << Bad + Bad;
    QTest::newRow("overlong three bytes")
        << QByteArray("\xe0\x80\xaf") << QString(QChar(0xDCE0)) + QChar(0xDC80) + QChar(0xDCAF) << Bad + Bad + Bad;
    // These bytes would give U+110000, one past the last code point, so all four are escaped.
    QTest::newRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80")
                                     << QString(QChar(0xDCF4)) + QChar(0xDC90) + QChar(0xDC80) + QChar(0xDC80)
                                     << Bad + Bad + Bad + Bad;
    // The UTF-8 form of an escape itself (U+DCFF) is invalid UTF-8, so it is escaped byte by
    // byte and cannot be mistaken for the byte 0xFF.
    QTest::newRow("encoded escape ED B3 BF")
        << QByteArray("\xed\xb3\xbf") << QString(QChar(0xDCED)) + QChar(0xDCB3) + QChar(0xDCBF) << Bad + Bad + Bad;
    // U+1F600 is itself stored as two surrogates, D83D DE00. The encoder has to take those as a
    // pair and only then read the DCFF after them as an escape.
    QTest::newRow("escape after astral") << QByteArray("\xf0\x9f\x98\x80\xff")
                                         << QString::fromUtf8("\xf0\x9f\x98\x80") + QChar(0xDCFF)
                                         << QString::fromUtf8("\xf0\x9f\x98\x80") + Bad;
    QTest::newRow("empty") << QByteArray() << QString() << QString();
}

// Encoding starts from the expected string, not from the decoder's result, so two errors that
// cancel each other out cannot pass.
void tst_FileNameCodec::roundTrip()
{
    QFETCH(QByteArray, Raw);
    QFETCH(QString, Decoded);
    QCOMPARE(DecodeFileName(Raw), Decoded);
    QCOMPARE(EncodeFileName(Decoded), Raw);
    QTEST(DisplayFileName(Decoded), "Shown");
}

void tst_FileNameCodec::foreignSurrogates()
{
    // Lone surrogates that no decoding makes are not bytes of a name: written as U+FFFD.
    QCOMPARE(EncodeFileName(QString(QChar(0xD800)) + "a"), QByteArray("\xef\xbf\xbd"
                                                                      "a"));
    // DC10 would stand for the byte 0x10, but that is ASCII and decodes as itself. Escapes
    // therefore start at DC80.
    QCOMPARE(EncodeFileName(QString(QChar(0xDC10))), QByteArray("\xef\xbf\xbd"));
    // Two different bad bytes stay two different names.
    QVERIFY(DecodeFileName("bad-\xff.txt") != DecodeFileName("bad-\xfe.txt"));
}

void tst_FileNameCodec::visibleName_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Shown");
    QTest::newRow("plain") << "plain.txt"
                           << "plain.txt";
    QTest::newRow("line break") << "two\nnames.txt"
                                << "two\\nnames.txt";
    QTest::newRow("carriage return and tab") << "a\r\tb"
                                             << "a\\r\\tb";
    // Only the escape character is spelled out. With it gone, a terminal prints "[31m" as text and
    // does not switch colour.
    QTest::newRow("escape") << "\x1b[31mred"
                            << "\\x1B[31mred";
    // The NUL comes from a QChar because a string literal would end at it.
    QTest::newRow("NUL and unit separator") << QString(QChar(0)) + "\x1f"
                                            << "\\x00\\x1F";
    QTest::newRow("DEL") << "a\x7f"
                         << "a\\x7F";
    QTest::newRow("C1 next line and CSI") << QString("a") + QChar(0x85) + QChar(0x9b) + "b"
                                          << "a\\x85\\x9Bb";
    QTest::newRow("line and paragraph separators")
        << QString("a") + QChar(0x2028) + "b" + QChar(0x2029) << "a\\u2028b\\u2029";
    // A right-to-left override shows "harmless\u202Etxt.exe" as if it ended in ".txt".
    QTest::newRow("bidirectional override") << QString("harmless") + QChar(0x202E) + "txt.exe"
                                            << "harmless\\u202Etxt.exe";
    QTest::newRow("bidirectional isolates and marks")
        << QString(QChar(0x2066)) + QChar(0x2069) + QChar(0x200F) + QChar(0x061C) << "\\u2066\\u2069\\u200F\\u061C";
    // Letters, accents and emoji of other scripts are names, not controls.
    QTest::newRow("other scripts stay")
        << QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xc3\xa9 \xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x92\xbb")
        << QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xc3\xa9 \xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x92\xbb");
    // The input is a decoded name: its U+DCFF is shown as U+FFFD, as in DisplayFileName, while the
    // line break is spelled out.
    QTest::newRow("invalid byte and line break")
        << DecodeFileName("bad-\xff\n.txt") << QString("bad-") + QChar(0xFFFD) + "\\n.txt";
    QTest::newRow("empty") << QString() << QString();
}

void tst_FileNameCodec::visibleName()
{
    QFETCH(QString, Name);
    QTEST(VisibleName(Name), "Shown");
}

// The guiless main needs no display. The .moc include has to follow because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_FileNameCodec)
#include "tst_FileNameCodec.moc"
