/*
 * Encrypts and decrypts byte strings with one shared cipher loop, and turns bytes into text and
 * back. The two halves do not call each other: a caller that stores text encrypts first and
 * encodes the result, then decodes before decrypting. No state outlives a call, since key,
 * register and stream are built anew each time.
 */
#include "TextEncryption.h"

#include <algorithm>
#include <botan/block_cipher.h>
#include <botan/hash.h>
#include <botan/secmem.h>
#include <cstring>

namespace {

constexpr size_t BlockSize = 16;
constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

enum TDirection : bool { cdEncrypt, cdDecrypt };

// CFB-8 over Twofish. The key is the 20-byte SHA-1 digest, which Twofish zero-pads to 192 bits.
QByteArray Cfb8(const QByteArray &Password, const QByteArray &Input, TDirection Direction)
{
    // secure_vector wipes itself when freed, and clear() wipes the key schedule.
    Botan::secure_vector<uint8_t> Key(24, 0);
    {
        const auto Sha1 = Botan::HashFunction::create_or_throw("SHA-1");
        Sha1->update(reinterpret_cast<const uint8_t *>(Password.constData()), size_t(Password.size()));
        Sha1->final(Key.data());
    }
    const auto Cipher = Botan::BlockCipher::create_or_throw("Twofish");
    Cipher->set_key(Key);
    Botan::secure_vector<uint8_t> Register(BlockSize, 0), Stream(BlockSize, 0);
    Cipher->encrypt(Register.data(), Register.data()); // the IV depends on the password only

    QByteArray Output(Input.size(), Qt::Uninitialized);
    for (qsizetype I = 0; I < Input.size(); ++I) {
        // A whole block is encrypted for each byte, but only its first byte is used. Decryption
        // also runs the cipher forwards, because XOR with the same stream undoes itself.
        Cipher->encrypt(Register.data(), Stream.data());
        const auto In = static_cast<uint8_t>(Input[I]);
        const auto Out = static_cast<uint8_t>(In ^ Stream[0]);
        Output[I] = static_cast<char>(Out);
        std::copy(Register.begin() + 1, Register.end(), Register.begin());
        // The register takes the ciphertext byte in both directions: the output when encrypting,
        // the input when decrypting. With the plaintext byte here, the two sides would drift apart
        // after the first byte.
        Register[BlockSize - 1] = Direction == cdEncrypt ? Out : In;
    }
    Cipher->clear();
    return Output;
}

int Base64Value(QChar C)
{
    // strchr also finds the terminating zero, so a null character needs the *Found test to end up
    // as 61.
    const char *Found = C.unicode() < 128 ? std::strchr(Alphabet, C.toLatin1()) : nullptr;
    return Found && *Found ? int(Found - Alphabet) : 61;
}

} // namespace

QByteArray EncryptString(const QByteArray &Password, const QByteArray &Plaintext)
{
    return Cfb8(Password, Plaintext, cdEncrypt);
}

QByteArray DecryptString(const QByteArray &Password, const QByteArray &Ciphertext)
{
    return Cfb8(Password, Ciphertext, cdDecrypt);
}

QString Base64Encode(const QByteArray &Bytes)
{
    QByteArray Padded = Bytes;
    // Empty input grows to three zero bytes, so Added is 3 and "AAAA" becomes "A===". One byte
    // 0x41 gets two zeros and gives "QQ==".
    Padded.append(std::max<qsizetype>(3 - Padded.size(), 0), '\0');
    Padded.append((3 - Padded.size() % 3) % 3, '\0');
    const qsizetype Added = Padded.size() - Bytes.size();
    QString Text;
    Text.reserve(Padded.size() / 3 * 4);
    for (qsizetype I = 0; I < Padded.size(); I += 3) {
        const uint32_t Group =
            uint32_t(uint8_t(Padded[I])) << 16 | uint32_t(uint8_t(Padded[I + 1])) << 8 | uint8_t(Padded[I + 2]);
        for (int Shift = 18; Shift >= 0; Shift -= 6)
            Text += QLatin1Char(Alphabet[(Group >> Shift) & 0x3F]);
    }
    Text.replace(Text.size() - Added, Added, QString(Added, QLatin1Char('=')));
    return Text;
}

EBase64Error::EBase64Error()
    : std::runtime_error("Base64ToStr: illegal input length!")
{
}

QByteArray Base64Decode(const QString &Text)
{
    if (Text.size() <= 3 || Text.size() % 4 != 0)
        throw EBase64Error();
    qsizetype Trailing = 0;
    while (Trailing < Text.size() && Text[Text.size() - 1 - Trailing] == QLatin1Char('='))
        ++Trailing;
    QByteArray Bytes;
    Bytes.reserve(Text.size() / 4 * 3);
    for (qsizetype I = 0; I < Text.size(); I += 4) {
        uint32_t Group = 0;
        for (int J = 0; J < 4; ++J)
            Group = Group << 6 | uint32_t(Base64Value(Text[I + J]));
        Bytes.append(char(Group >> 16)).append(char(Group >> 8)).append(char(Group));
    }
    // "====" has four trailing signs but decodes to three bytes, hence the minimum.
    Bytes.chop(std::min(Trailing, Bytes.size()));
    return Bytes;
}
