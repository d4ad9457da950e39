/*
 * Checks how MatchesMaskList compares a name with a list of masks separated by semicolons, and how
 * it reports a malformed mask. The list is worked through from left to right and stops at the
 * first match, so a bad mask raises EMaskException only if it is reached. Both tests are
 * table-driven: one compares the returned bool, the other the mask and position held by the
 * exception.
 */
#include "folders/core/Mask.h"

#include <QtTest>

class tst_Mask : public QObject
{
    Q_OBJECT
private slots:
    void matches_data();
    void matches();
    void invalidMaskRaises_data();
    void invalidMaskRaises();
};

void tst_Mask::matches_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("MaskList");
    QTest::addColumn<bool>("Matches");
    QTest::newRow("list, other case") << "Readme.TXT"
                                      << "*.exe; *.txt" << true;
    QTest::newRow("empty list") << "a"
                                << "" << false;
    // Parts that hold only blanks are dropped and match nothing.
    QTest::newRow("blank parts only") << "a"
                                      << " ; ;" << false;
    // Standing alone, this mask matches a name without a dot; as one part of a list, as in the
    // next row, its dot must be present.
    QTest::newRow("*.* alone, no dot") << "x"
                                       << "*.*" << true;
    QTest::newRow("*.* inside a list wants a dot") << "x"
                                                   << "*.*;*.txt" << false;
    QTest::newRow("? is one character") << "abc"
                                        << "a?c" << true;
    QTest::newRow("? is not none") << "ac"
                                   << "a?c" << false;
    QTest::newRow("* may be empty") << "ac"
                                    << "a*c" << true;
    QTest::newRow("whole name must match") << "abcd"
                                           << "a*c" << false;
    // The first * takes X and the second has to stretch over YbZ to reach the final c.
    QTest::newRow("backtracks to latest *") << "aXbYbZc"
                                            << "a*b*c" << true;
    // The attempt at the first abc fails on its c, so the * grows to take abc and the match
    // succeeds at the second try.
    QTest::newRow("backtracks over a near miss") << "abcabd"
                                                 << "*abd" << true;
    // Directly after a * the ? needs no character of its own, unlike in a?c above.
    QTest::newRow("? after * is absorbed") << "a"
                                           << "a*?" << true;
    QTest::newRow("set with range") << "b.txt"
                                    << "[a-c].txt" << true;
    QTest::newRow("set is case-insensitive") << "B.txt"
                                             << "[a-c].txt" << true;
    QTest::newRow("outside the set") << "d.txt"
                                     << "[a-c].txt" << false;
    QTest::newRow("negated set") << "d.txt"
                                 << "[!a-c].txt" << true;
    QTest::newRow("negated set, inside") << "a.txt"
                                         << "[!a-c].txt" << false;
    QTest::newRow("letters beyond ASCII") << "äbc"
                                          << "Ä*" << true;
    // The first character is a surrogate pair, two QChars in the string, yet one ? has to cover
    // it.
    QTest::newRow("? takes a character outside the BMP") << QString::fromUtf8("\xF0\x9F\x98\x80x") << "?x" << true;
    QTest::newRow("30 stars are allowed") << "aaa" << QString("*").repeated(30) + "a" << true;
    // Adjacent stars count as one, so 40 of them pass, while 31 stars kept apart by letters raise
    // an exception.
    QTest::newRow("a run of stars counts once") << "a" << QString("*").repeated(40) << true;
    // The name matches the first mask, so the malformed second one is never looked at.
    QTest::newRow("first match ends before a bad mask") << "a.txt" << "*.txt;[a-" << true;
}

void tst_Mask::matches()
{
    QFETCH(QString, Name);
    QFETCH(QString, MaskList);
    QTEST(MatchesMaskList(Name, MaskList), "Matches");
}

void tst_Mask::invalidMaskRaises_data()
{
    QTest::addColumn<QString>("MaskList");
    QTest::addColumn<QString>("Mask");
    // Counted from 1 within the single mask, not within the whole list. Where the mask ends too
    // early, it is one past the last character: 4 for the three characters of [a-.
    QTest::addColumn<int>("Position");
    QTest::newRow("range cut off") << "[a-"
                                   << "[a-" << 4;
    QTest::newRow("set without ]") << "[abc"
                                   << "[abc" << 5;
    QTest::newRow("empty set") << "x[]"
                               << "x[]" << 3;
    QTest::newRow("negated empty set") << "[!]"
                                       << "[!]" << 3;
    QTest::newRow("range without start") << "[-a]"
                                         << "[-a]" << 2;
    QTest::newRow("range without end") << "[a-]"
                                       << "[a-]" << 4;
    // Thirty pairs of *a fill positions 1 to 60, so the star that exceeds the limit is at 61.
    QTest::newRow("31 stars") << "*a" + QString("*a").repeated(30) << "*a" + QString("*a").repeated(30) << 61;
    // The reported mask comes without the blank that precedes it in the list, and the position
    // ignores the earlier part.
    QTest::newRow("bad part of a list") << "*.txt; [a-"
                                        << "[a-" << 4;
    QTest::newRow("bad part before a match") << "[a-;*"
                                             << "[a-" << 4;
}

void tst_Mask::invalidMaskRaises()
{
    QFETCH(QString, MaskList);
    QFETCH(QString, Mask);
    QFETCH(int, Position);
    try {
        // The name abc does not match *.txt, so the row with that mask first goes on to the bad
        // part.
        MatchesMaskList("abc", MaskList);
        // Reached only if nothing was thrown.
        QFAIL("no EMaskException");
    } catch (const EMaskException &Error) {
        QCOMPARE(Error.Mask(), Mask);
        QCOMPARE(Error.Position(), Position);
        QVERIFY(QString::fromStdString(Error.what()).contains(Mask));
    }
}

QTEST_GUILESS_MAIN(tst_Mask)
#include "tst_Mask.moc"
