#pragma once

#include <QByteArray>
#include <cstdint>

// Builds the bytes of a stored file by hand, little-endian, independently of the writer under
// test: each call appends one item.
struct TFileBytes {
    QByteArray Data;
    TFileBytes &I32(std::int32_t V)
    {
        const auto U = std::uint32_t(V);
        for (int Shift = 0; Shift < 32; Shift += 8)
            Data.append(char((U >> Shift) & 0xFF));
        return *this;
    }
    TFileBytes &U8(std::uint8_t V)
    {
        Data.append(char(V));
        return *this;
    }
    TFileBytes &S32(const QByteArray &Text) // 32-bit length and bytes
    {
        I32(std::int32_t(Text.size()));
        Data.append(Text);
        return *this;
    }
    TFileBytes &S16(const QByteArray &Text) // 16-bit length and bytes
    {
        U8(std::uint8_t(Text.size() & 0xFF)).U8(std::uint8_t(Text.size() >> 8));
        Data.append(Text);
        return *this;
    }
    TFileBytes &F64(std::uint64_t Bits) // a double given by its bits
    {
        for (int Shift = 0; Shift < 64; Shift += 8)
            Data.append(char((Bits >> Shift) & 0xFF));
        return *this;
    }
    TFileBytes &Raw(const QByteArray &Bytes)
    {
        Data.append(Bytes);
        return *this;
    }
};
