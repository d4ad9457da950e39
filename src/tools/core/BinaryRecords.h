#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>

// Little-endian records of the program's own binary files ("tools.tsav", "bookmarks.bsav").
// The reader checks every length and count against the bytes left before anything is made of
// it, and stops at the first fault: from then on every read fails and DamageOffset() says where
// the item that could not be read starts.
class TRecordReader
{
  public:
    explicit TRecordReader(QByteArrayView Data)
        : FData(Data)
    {
    }

    bool Int32(std::int32_t &Value);
    bool Byte(std::uint8_t &Value);
    bool Double(double &Value);
    // A 32- or 16-bit length, then that many bytes; a length past the end faults at the length.
    bool Bytes32(QByteArray &Value);
    bool Bytes16(QByteArray &Value);
    // A count of records that each take at least MinRecordSize bytes: a negative count, or one
    // that the bytes left cannot hold, is a fault.
    bool Count(std::int32_t &Value, qsizetype MinRecordSize);
    // Marks a fault at the item that starts at Offset (a record whose content is wrong).
    bool Fail(qsizetype Offset);
    // The file must end here: trailing bytes are a fault.
    bool End();

    bool Damaged() const { return FDamageOffset >= 0; }
    qsizetype DamageOffset() const { return FDamageOffset; }
    qsizetype Offset() const { return FOffset; }

  private:
    bool Take(qsizetype Size, const char *&At);
    bool BytesAfter(qsizetype LengthOffset, std::int64_t Length, QByteArray &Value);

    QByteArrayView FData;
    qsizetype FOffset = 0;
    qsizetype FDamageOffset = -1;
};

class TRecordWriter
{
  public:
    void Int32(std::int32_t Value);
    void Byte(std::uint8_t Value);
    void Double(double Value);
    // A 32-bit length and the bytes.
    void Bytes32(QByteArrayView Value);
    // A 16-bit length and the bytes; the caller has cut them to 65,535.
    void Bytes16(QByteArrayView Value);
    const QByteArray &Data() const { return FData; }

  private:
    QByteArray FData;
};

// Encode(Text) cut to at most MaxBytes, at a character boundary: the encoded form of the longest
// leading run of whole characters that fits. Encode is EncodeFileName or the UTF-8 of a text.
QByteArray CutEncoded(const QString &Text, qsizetype MaxBytes, QByteArray (*Encode)(QStringView));
// Texts (not paths) of these files are written as UTF-8 (DecodeSystemText reads them back).
QByteArray EncodeRecordText(QStringView Text);
