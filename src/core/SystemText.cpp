/*
 * Decodes a whole text as UTF-8 and, on a single error, decodes all of it again as Windows-1252,
 * so one result never mixes the two.
 */
#include "SystemText.h"

#include <QStringDecoder>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; undefined bytes keep their C1 value.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeCp1252(const QByteArray &Bytes)
{
    QString Text;
    Text.reserve(Bytes.size());
    for (char C : Bytes) {
        const auto B = static_cast<unsigned char>(C);
        // Byte 0x80 takes entry 0 and becomes U+20AC, while 0xE9 lies outside the table and stays
        // U+00E9.
        Text.append(QChar(B >= 0x80 && B < 0xA0 ? Cp1252High[B - 0x80] : char16_t(B)));
    }
    return Text;
}

} // namespace

QString DecodeSystemText(const QByteArray &Bytes)
{
    QByteArray Data = Bytes;
    if (Data.startsWith("\xEF\xBB\xBF"))
        Data.remove(0, 3);
    // Stateless makes a sequence cut off at the end an error.
    QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString Text = Utf8(Data);
    if (!Utf8.hasError())
        return Text;
    return DecodeCp1252(Data);
}
