#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// Text encryption as the program's files hold it: Twofish keyed with the SHA-1 digest of the
// password, in 8-bit cipher feedback whose IV is the encryption of a zero block. Ciphertext is
// exactly as long as the plaintext; there is no salt and no integrity check, so a wrong
// password gives wrong bytes, never an error. Any thread.
QByteArray EncryptString(const QByteArray &Password, const QByteArray &Plaintext);
QByteArray DecryptString(const QByteArray &Password, const QByteArray &Ciphertext);

// The program's own Base64: the standard alphabet without line breaks, except that an empty
// input encodes as "A===" (which decodes back to nothing).
QString Base64Encode(const QByteArray &Bytes);

class EBase64Error : public std::runtime_error
{
  public:
    EBase64Error();
};

// Throws EBase64Error ("Base64ToStr: illegal input length!") unless the text is longer than
// three characters and a multiple of four long. A character outside the alphabet, "=" too,
// counts as 61; as many bytes as trailing "=" are dropped at the end.
QByteArray Base64Decode(const QString &Text);
