/*
 * Tests password-based text encryption and its Base64 form against results reached by a second
 * route. Known Twofish vectors first confirm Botan's block cipher, on which BotanCfb8 then builds
 * the expected ciphertexts. Further tests change single bytes to show how far a difference spreads
 * through the feedback, and check the round trip. The Base64 tests also fix the special cases: the
 * form of empty data, characters outside the alphabet, and lengths that raise EBase64Error.
 */
#include "utilities/core/TextEncryption.h"

#include <QtTest>
#include <botan/block_cipher.h>
#include <botan/cipher_mode.h>
#include <botan/hash.h>

namespace {

// Copies the bytes, so the result outlives the vector; passing the size keeps zero bytes inside
// the data.
QByteArray FromBotan(const Botan::secure_vector<uint8_t> &Bytes)
{
    return QByteArray(reinterpret_cast<const char *>(Bytes.data()), qsizetype(Bytes.size()));
}

// The same construction through Botan's own CFB mode: a second path to every expected value.
QByteArray BotanCfb8(const QByteArray &Password, const QByteArray &Plaintext)
{
    const auto Sha1 = Botan::HashFunction::create_or_throw("SHA-1");
    Sha1->update(reinterpret_cast<const uint8_t *>(Password.constData()), size_t(Password.size()));
    Botan::secure_vector<uint8_t> Key = Sha1->final();
    // SHA-1 yields 20 bytes; four zero bytes fill them up to the 24 of a 192-bit Twofish key.
    Key.resize(24, 0);
    const auto Twofish = Botan::BlockCipher::create_or_throw("Twofish");
    Twofish->set_key(Key);
    // The IV is a zero block encrypted in place with the same key, so it has to be made after
    // set_key and before the mode starts.
    std::vector<uint8_t> Iv(16, 0);
    Twofish->encrypt(Iv.data());
    // The 8 sets the feedback to one byte per step. Plain CFB feeds back whole blocks and would
    // give other ciphertext from the second byte on.
    const auto Mode = Botan::Cipher_Mode::create_or_throw("Twofish/CFB(8)", Botan::ENCRYPTION);
    Mode->set_key(Key);
    Mode->start(Iv);
    Botan::secure_vector<uint8_t> Data(Plaintext.begin(), Plaintext.end());
    // finish encrypts Data in place; CFB needs no padding, so the length stays that of the
    // plaintext.
    Mode->finish(Data);
    return FromBotan(Data);
}

// Gives repeatable test bytes: 11, 48, 85 and so on. As 37 is odd, 256 bytes in a row contain each
// byte value exactly once, which the Base64 test with Text(256) relies on.
QByteArray Text(int Size)
{
    QByteArray Bytes;
    for (int I = 0; I < Size; ++I)
        Bytes.append(char((I * 37 + 11) & 0xFF));
    return Bytes;
}

} // namespace

class tst_TextEncryption : public QObject
{
    Q_OBJECT
  private slots:
    void twofishKnownAnswers_data();
    void twofishKnownAnswers();
    void encryptMatchesCfb8_data();
    void encryptMatchesCfb8();
    void changedPlaintextByte();
    void changedCiphertextByte();
    void emptyText();
    void base64Encode_data();
    void base64Encode();
    void base64Decode_data();
    void base64Decode();
    void base64IllegalLength_data();
    void base64IllegalLength();
};

// Published Twofish vectors for 192-bit keys (ECB, one block).
void tst_TextEncryption::twofishKnownAnswers_data()
{
    QTest::addColumn<QByteArray>("Key");
    QTest::addColumn<QByteArray>("Plain");
    QTest::addColumn<QByteArray>("Cipher");
    QTest::newRow("zero key, zero block")
        << QByteArray(24, 0) << QByteArray(16, 0) << QByteArray::fromHex("EFA71F788965BD4453F860178FC19101");
    QTest::newRow("zero key, chained block")
        << QByteArray(24, 0) << QByteArray::fromHex("EFA71F788965BD4453F860178FC19101")
        << QByteArray::fromHex("88B2B2706B105E36B446BB6D731A1E88");
    // The rows are chained: this key is the first row's ciphertext followed by eight zero bytes,
    // and this block is the second row's ciphertext.
    QTest::newRow("chained key") << QByteArray::fromHex("EFA71F788965BD4453F860178FC191010000000000000000")
                                 << QByteArray::fromHex("88B2B2706B105E36B446BB6D731A1E88")
                                 << QByteArray::fromHex("39DA69D6BA4997D585B6DC073CA341B2");
    QTest::newRow("counting key") << QByteArray::fromHex("0123456789ABCDEFFEDCBA98765432100011223344556677")
                                  << QByteArray(16, 0) << QByteArray::fromHex("CFD1D2E5A9BE9CDF501F13B892BD2248");
}

// Calls Botan directly, not EncryptString, so a failure here points to the cipher beneath both
// encryption routes.
void tst_TextEncryption::twofishKnownAnswers()
{
    QFETCH(QByteArray, Key);
    QFETCH(QByteArray, Plain);
    const auto Twofish = Botan::BlockCipher::create_or_throw("Twofish");
    Twofish->set_key(reinterpret_cast<const uint8_t *>(Key.constData()), size_t(Key.size()));
    QByteArray Out(16, 0);
    Twofish->encrypt(reinterpret_cast<const uint8_t *>(Plain.constData()), reinterpret_cast<uint8_t *>(Out.data()));
    QTEST(Out, "Cipher");
}

void tst_TextEncryption::encryptMatchesCfb8_data()
{
    QTest::addColumn<QByteArray>("Password");
    QTest::addColumn<QByteArray>("Plain");
    QTest::newRow("one byte") << QByteArray("secret") << QByteArray("x");
    QTest::newRow("pass phrase, text") << QByteArray("Lm4pZk7tbVn") << QByteArray("proxy password");
    QTest::newRow("one-letter password, long text") << QByteArray("a") << Text(1000);
    // The password is hashed, so its length does not change the key size. The 33 bytes of text are
    // two blocks and one byte, a length that padding would alter.
    QTest::newRow("long password") << QByteArray(200, 'p') << Text(33);
    // The explicit lengths are needed because QByteArray would otherwise stop at the first zero
    // byte.
    QTest::newRow("binary password and text") << QByteArray("\0\xff\x80", 3) << QByteArray("\0\0\0\xff", 4);
}

void tst_TextEncryption::encryptMatchesCfb8()
{
    QFETCH(QByteArray, Password);
    QFETCH(QByteArray, Plain);
    const QByteArray Cipher = EncryptString(Password, Plain);
    QCOMPARE(Cipher, BotanCfb8(Password, Plain));
    QCOMPARE(Cipher.size(), Plain.size());
    QCOMPARE(EncryptString(Password, Plain), Cipher); // the IV depends on the password only
    QCOMPARE(DecryptString(Password, Cipher), Plain);
    // For a one-byte text, another password could give the same byte by chance, about once in 256.
    // The inputs are fixed, so the outcome repeats, but a new short row may hit such a match.
    QVERIFY(DecryptString(Password + "x", Cipher) != Plain); // a wrong password gives other bytes
    const QString Printable = Base64Encode(Cipher);
    // The integer division rounds up to whole groups: 14 bytes give 16 / 3 = 5 groups, or 20
    // characters. Empty text does not fit this formula, as it encodes to four characters.
    QCOMPARE(Printable.size(), 4 * ((Plain.size() + 2) / 3));
    QCOMPARE(DecryptString(Password, Base64Decode(Printable)), Plain);
}

void tst_TextEncryption::changedPlaintextByte()
{
    const QByteArray Plain = Text(60);
    QByteArray Changed = Plain;
    Changed[20] = char(Changed[20] ^ 0x01);
    const QByteArray A = EncryptString("pw", Plain), B = EncryptString("pw", Changed);
    // A ciphertext byte depends on the plaintext up to its own position, so the first 20 bytes
    // must agree.
    QCOMPARE(A.left(20), B.left(20));
    QVERIFY(A[20] != B[20]);
    // Every later byte is fed back, so the rest of the stream differs.
    int Equal = 0;
    for (int I = 21; I < 60; ++I)
        Equal += A[I] == B[I];
    // Of the 39 later bytes a few may agree by chance, about 39 / 256 on average, so up to three
    // matches are accepted.
    QVERIFY2(Equal < 4, qPrintable(QString::number(Equal)));
}

void tst_TextEncryption::changedCiphertextByte()
{
    const QByteArray Plain = Text(60);
    QByteArray Cipher = EncryptString("pw", Plain);
    Cipher[20] = char(Cipher[20] ^ 0x01);
    const QByteArray Back = DecryptString("pw", Cipher);
    QCOMPARE(Back.left(20), Plain.left(20));
    QVERIFY(Back[20] != Plain[20]);
    // Bytes 21 to 36 are decrypted while the changed byte is in the register. They are compared as
    // one block, since a single byte might still match by chance.
    QVERIFY(Back.mid(21, 16) != Plain.mid(21, 16));
    // Once the changed byte has left the 16-byte register, decryption is right again.
    QCOMPARE(Back.mid(37), Plain.mid(37));
}

void tst_TextEncryption::emptyText()
{
    QCOMPARE(EncryptString("pw", QByteArray()), QByteArray());
    // Empty data needs a visible form because Base64Decode rejects text of length zero.
    QCOMPARE(Base64Encode(EncryptString("pw", QByteArray())), QStringLiteral("A==="));
    QCOMPARE(DecryptString("pw", Base64Decode(QStringLiteral("A==="))), QByteArray());
}

void tst_TextEncryption::base64Encode_data()
{
    QTest::addColumn<QByteArray>("Bytes");
    QTest::addColumn<QString>("Expected");
    QTest::newRow("empty") << QByteArray() << "A===";
    QTest::newRow("one byte") << QByteArray("A") << "QQ==";
    QTest::newRow("two bytes") << QByteArray("AB") << "QUI=";
    QTest::newRow("three bytes") << QByteArray("ABC") << "QUJD";
    QTest::newRow("zero byte") << QByteArray(1, '\0') << "AA==";
    // Four bytes make one full group and a padded one, and the values bring the slash of the
    // alphabet into the result.
    QTest::newRow("high bytes") << QByteArray("\xff\xfe\xfd\xfc") << "//79/A==";
    const QByteArray Long = Text(256);
    QTest::newRow("every byte value") << Long << QString::fromLatin1(Long.toBase64()); // standard, no line breaks
}

void tst_TextEncryption::base64Encode()
{
    QFETCH(QByteArray, Bytes);
    QTEST(Base64Encode(Bytes), "Expected");
    QCOMPARE(Base64Decode(Base64Encode(Bytes)), Bytes);
}

void tst_TextEncryption::base64Decode_data()
{
    QTest::addColumn<QString>("Text");
    QTest::addColumn<QByteArray>("Expected");
    QTest::newRow("QUJD") << "QUJD" << QByteArray("ABC");
    // A single A carries six bits, too few for a byte, so nothing is decoded.
    QTest::newRow("A===") << "A===" << QByteArray();
    QTest::newRow("two groups") << "QUJDRA==" << QByteArray("ABCD");
    // Outside the alphabet (and "=" before the end) a character counts as 61, the value of "9".
    QTest::newRow("foreign character") << "Q!JD" << QByteArray::fromBase64("Q9JD");
    // The values are Q = 16, "=" = 61, J = 9 and D = 3, which join to the bytes 43 D2 43 in hex,
    // the same as for Q9JD.
    QTest::newRow("inner =") << "Q=JD" << QByteArray::fromBase64("Q9JD");
    // The two UTF-8 bytes become one QString character, so the text keeps its legal length of four
    // and the letter counts once.
    QTest::newRow("non-Latin character") << QString::fromUtf8("Q\xc3\xa4JD") << QByteArray::fromBase64("Q9JD");
    QTest::newRow("all =") << "====" << QByteArray();
}

void tst_TextEncryption::base64Decode()
{
    QFETCH(QString, Text);
    QTEST(Base64Decode(Text), "Expected");
}

void tst_TextEncryption::base64IllegalLength_data()
{
    QTest::addColumn<QString>("Text");
    // Zero is refused even though it is a multiple of four; the other rows have lengths of 3, 5
    // and 7.
    QTest::newRow("empty") << "";
    QTest::newRow("QUJ") << "QUJ";
    QTest::newRow("five") << "QUJDR";
    QTest::newRow("seven") << "QUJDRA=";
}

void tst_TextEncryption::base64IllegalLength()
{
    QFETCH(QString, Text);
    try {
        Base64Decode(Text);
        // Reached only if Base64Decode returns normally.
        QFAIL("no error");
    } catch (const EBase64Error &Error) {
        // The message is compared word for word, so a change to its text must be made here too.
        QCOMPARE(QString::fromLatin1(Error.what()), QStringLiteral("Base64ToStr: illegal input length!"));
    }
}

QTEST_GUILESS_MAIN(tst_TextEncryption)
#include "tst_TextEncryption.moc"
