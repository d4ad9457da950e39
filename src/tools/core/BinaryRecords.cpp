/*
 * Reads and writes the little-endian values of the binary files. Every read ends in Take, which
 * checks the bytes left and moves the offset on; the first failure is kept in the reader and makes
 * later reads fail too. The writer appends to one byte array in the layout the reader expects, and
 * CutEncoded shortens a text beforehand to fit a length field.
 */
#include "BinaryRecords.h"

#include <QtEndian>
#include <cstring>

bool TRecordReader::Take(qsizetype Size, const char *&At)
{
    if (Damaged())
        return false;
    // Compared with the bytes left rather than by adding Size to the offset, which could overflow
    // for a huge Size.
    if (Size < 0 || Size > FData.size() - FOffset)
        return Fail(FOffset);
    At = FData.data() + FOffset;
    FOffset += Size;
    return true;
}

// Keeps the offset of the first fault only, and always returns false so that a caller can return
// its result directly.
bool TRecordReader::Fail(qsizetype Offset)
{
    if (!Damaged())
        FDamageOffset = Offset;
    return false;
}

bool TRecordReader::Int32(std::int32_t &Value)
{
    const char *At = nullptr;
    if (!Take(4, At))
        return false;
    Value = qFromLittleEndian<std::int32_t>(At);
    return true;
}

bool TRecordReader::Byte(std::uint8_t &Value)
{
    const char *At = nullptr;
    if (!Take(1, At))
        return false;
    Value = std::uint8_t(*At);
    return true;
}

bool TRecordReader::Double(double &Value)
{
    const char *At = nullptr;
    if (!Take(8, At))
        return false;
    const quint64 Bits = qFromLittleEndian<quint64>(At);
    std::memcpy(&Value, &Bits, sizeof Value);
    return true;
}

bool TRecordReader::BytesAfter(qsizetype LengthOffset, std::int64_t Length, QByteArray &Value)
{
    const char *At = nullptr;
    // Checked here although Take checks again: Take would put the fault after the length field,
    // not at it.
    if (Length < 0 || Length > FData.size() - FOffset)
        return Fail(LengthOffset);
    if (!Take(qsizetype(Length), At))
        return false;
    Value = QByteArray(At, qsizetype(Length));
    return true;
}

bool TRecordReader::Bytes32(QByteArray &Value)
{
    const qsizetype Start = FOffset;
    std::int32_t Length = 0;
    return Int32(Length) && BytesAfter(Start, Length, Value);
}

bool TRecordReader::Bytes16(QByteArray &Value)
{
    const qsizetype Start = FOffset;
    const char *At = nullptr;
    if (!Take(2, At))
        return false;
    return BytesAfter(Start, qFromLittleEndian<quint16>(At), Value);
}

bool TRecordReader::Count(std::int32_t &Value, qsizetype MinRecordSize)
{
    const qsizetype Start = FOffset;
    if (!Int32(Value))
        return false;
    // Dividing avoids the overflow of a multiplication: with 30 bytes left and records of at least
    // 11, a count of 2 passes and 3 faults at the count. MinRecordSize must not be 0.
    if (Value < 0 || Value > (FData.size() - FOffset) / MinRecordSize)
        return Fail(Start);
    return true;
}

bool TRecordReader::End()
{
    return FOffset == FData.size() || Fail(FOffset);
}

void TRecordWriter::Int32(std::int32_t Value)
{
    char Bytes[4];
    qToLittleEndian(Value, Bytes);
    FData.append(Bytes, 4);
}

void TRecordWriter::Byte(std::uint8_t Value)
{
    FData.append(char(Value));
}

void TRecordWriter::Double(double Value)
{
    quint64 Bits = 0;
    std::memcpy(&Bits, &Value, sizeof Value);
    char Bytes[8];
    qToLittleEndian(Bits, Bytes);
    FData.append(Bytes, 8);
}

void TRecordWriter::Bytes32(QByteArrayView Value)
{
    Int32(std::int32_t(Value.size()));
    FData.append(Value);
}

void TRecordWriter::Bytes16(QByteArrayView Value)
{
    char Bytes[2];
    qToLittleEndian(quint16(Value.size()), Bytes);
    FData.append(Bytes, 2);
    FData.append(Value);
}

QByteArray EncodeRecordText(QStringView Text)
{
    return Text.toUtf8();
}

QByteArray CutEncoded(const QString &Text, qsizetype MaxBytes, QByteArray (*Encode)(QStringView))
{
    QByteArray Whole = Encode(Text);
    if (Whole.size() <= MaxBytes)
        return Whole;
    // Both encodings are made character by character, so the prefix is cut where a whole
    // character would no longer fit.
    qsizetype Size = 0;
    qsizetype Index = 0;
    while (Index < Text.size()) {
        // A surrogate pair is encoded as one character. With MaxBytes 5, "ab" and a character of
        // four UTF-8 bytes stop at Size 2, since 2 + 4 exceeds 5, and "ab" is returned.
        const qsizetype Length =
            Text.at(Index).isHighSurrogate() && Index + 1 < Text.size() && Text.at(Index + 1).isLowSurrogate() ? 2 : 1;
        const qsizetype Bytes = Encode(QStringView(Text).mid(Index, Length)).size();
        if (Size + Bytes > MaxBytes)
            break;
        Size += Bytes;
        Index += Length;
    }
    return Encode(QStringView(Text).left(Index));
}
