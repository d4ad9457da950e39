/*
 * Converts file-name bytes to UTF-16 text and back, and prepares such text for showing. Decoding
 * tries one strict UTF-8 sequence at each position; where that fails, it escapes a single byte as
 * a low surrogate and resumes at the next. Encoding reverses this, telling a real surrogate pair
 * from an escaped byte by the high surrogate in front. The display functions draw the same
 * distinction, and what they return may no longer encode to the name's bytes. No state is kept
 * between calls.
 */
#include "FileNameCodec.h"

#include <algorithm>

namespace {

constexpr char16_t EscapeBase = 0xDC00; // byte B (>= 0x80) is kept as EscapeBase + B
constexpr char16_t Replacement = 0xFFFD;

// The low half of a real pair can fall in this range too, so a caller must also rule out a high
// surrogate in front.
bool IsEscapedByte(char16_t Unit)
{
    return Unit >= 0xDC80 && Unit <= 0xDCFF;
}

// The controls (C0, DEL, C1), the line and paragraph separators, and the bidirectional controls
// that can show a name's end first.
bool IsHiddenControl(char16_t Unit)
{
    return Unit < 0x20 || (Unit >= 0x7F && Unit <= 0x9F) || Unit == 0x061C || Unit == 0x200E || Unit == 0x200F ||
           (Unit >= 0x2028 && Unit <= 0x202E) || (Unit >= 0x2066 && Unit <= 0x2069);
}

// The code point of the strict UTF-8 sequence at Bytes[0..Available), and its length in Length;
// 0 for Length when the sequence is invalid (overlong, a surrogate, above U+10FFFF, cut off).
char32_t DecodeSequence(const unsigned char *Bytes, qsizetype Available, int &Length)
{
    const unsigned char Lead = Bytes[0];
    char32_t Code = 0;
    // The smallest code point that needs this length; a lower result is overlong. E0 80 AF gives
    // 0x2F, below 0x800, and is refused.
    char32_t Least = 0;
    // C0 and C1 could only start overlong forms, 80..BF are continuation bytes, and F5 upwards
    // would pass U+10FFFF.
    if (Lead >= 0xC2 && Lead <= 0xDF) {
        Length = 2, Code = Lead & 0x1F, Least = 0x80;
    } else if (Lead >= 0xE0 && Lead <= 0xEF) {
        Length = 3, Code = Lead & 0x0F, Least = 0x800;
    } else if (Lead >= 0xF0 && Lead <= 0xF4) {
        Length = 4, Code = Lead & 0x07, Least = 0x10000;
    } else {
        Length = 0;
        return 0;
    }
    // Must come before the loop, which would otherwise read past the end of a name cut off in
    // mid-sequence.
    if (Length > Available) {
        Length = 0;
        return 0;
    }
    for (int I = 1; I < Length; ++I) {
        if ((Bytes[I] & 0xC0) != 0x80) {
            Length = 0;
            return 0;
        }
        Code = Code << 6 | (Bytes[I] & 0x3F);
    }
    // Refusing surrogates keeps the escapes unambiguous: ED B2 80 would give U+DC80, the same unit
    // as a stray byte 0x80. The code is still returned then, so callers must test Length.
    if (Code < Least || (Code >= 0xD800 && Code <= 0xDFFF) || Code > 0x10FFFF)
        Length = 0;
    return Code;
}

void AppendUtf8(QByteArray &Out, char32_t Code)
{
    if (Code < 0x80) {
        Out += char(Code);
    } else if (Code < 0x800) {
        Out += char(0xC0 | Code >> 6);
        Out += char(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Out += char(0xE0 | Code >> 12);
        Out += char(0x80 | (Code >> 6 & 0x3F));
        Out += char(0x80 | (Code & 0x3F));
    } else {
        Out += char(0xF0 | Code >> 18);
        Out += char(0x80 | (Code >> 12 & 0x3F));
        Out += char(0x80 | (Code >> 6 & 0x3F));
        Out += char(0x80 | (Code & 0x3F));
    }
}

} // namespace

QString DecodeFileName(QByteArrayView Raw)
{
    const auto *Bytes = reinterpret_cast<const unsigned char *>(Raw.data());
    const qsizetype Count = Raw.size();
    // A byte never gives more than one UTF-16 unit, so the result fits the byte count.
    QString Text(Count, Qt::Uninitialized);
    char16_t *Out = reinterpret_cast<char16_t *>(Text.data());
    const char16_t *const Start = Out;
    for (qsizetype I = 0; I < Count;) {
        const unsigned char Byte = Bytes[I];
        if (Byte < 0x80) {
            *Out++ = Byte;
            ++I;
            continue;
        }
        int Length = 0;
        const char32_t Code = DecodeSequence(Bytes + I, Count - I, Length);
        // Only one byte is consumed on failure, so valid text right after it survives: E2 82 41
        // becomes DCE2, DC82, "A".
        if (Length == 0) {
            *Out++ = char16_t(EscapeBase + Byte);
            ++I;
        } else if (Code >= 0x10000) {
            *Out++ = char16_t(0xD800 + ((Code - 0x10000) >> 10));
            *Out++ = char16_t(0xDC00 + ((Code - 0x10000) & 0x3FF));
            // Two units for four bytes: U+1F600 less 0x10000 is 0xF600, giving D83D and DE00.
            I += Length;
        } else {
            *Out++ = char16_t(Code);
            I += Length;
        }
    }
    // Drops the tail that was never written, whose contents are uninitialized.
    Text.truncate(Out - Start);
    return Text;
}

QByteArray EncodeFileName(QStringView Path)
{
    const auto Surrogate = std::find_if(Path.begin(), Path.end(), [](QChar Char) { return Char.isSurrogate(); });
    if (Surrogate == Path.end())
        return Path.toUtf8();
    QByteArray Bytes;
    // Enough for any input: one unit gives at most three bytes, and a pair gives four for its two
    // units.
    Bytes.reserve(Path.size() * 3);
    const qsizetype Count = Path.size();
    for (qsizetype I = 0; I < Count; ++I) {
        const char16_t Unit = Path[I].unicode();
        if (Unit < 0x80) {
            Bytes += char(Unit);
        } else if (QChar::isHighSurrogate(Unit) && I + 1 < Count && QChar::isLowSurrogate(Path[I + 1].unicode())) {
            // Pairs are tested before escapes because U+1F480 is D83D DC80, whose second unit
            // alone would be written as byte 0x80. The increment skips that unit.
            AppendUtf8(Bytes, QChar::surrogateToUcs4(Unit, Path[++I].unicode()));
        } else if (IsEscapedByte(Unit)) {
            Bytes += char(Unit - EscapeBase);
        } else {
            AppendUtf8(Bytes, QChar::isSurrogate(Unit) ? Replacement : Unit);
        }
    }
    return Bytes;
}

QString DisplayFileName(const QString &Name)
{
    // Looks at Name, which stays unchanged while Shown is edited; each replacement is one unit for
    // one, so the indexes agree.
    const auto IsLone = [&Name](qsizetype I) {
        return IsEscapedByte(Name[I].unicode()) && !(I > 0 && Name[I - 1].isHighSurrogate());
    };
    qsizetype First = 0;
    while (First < Name.size() && !IsLone(First))
        ++First;
    if (First == Name.size())
        return Name;
    QString Shown = Name;
    for (qsizetype I = First; I < Shown.size(); ++I)
        if (IsLone(I))
            Shown[I] = QChar(Replacement);
    return Shown;
}

bool IsPlainName(QStringView Name)
{
    // The dot names are refused only as the whole name; "..a" passes.
    return !Name.isEmpty() && Name != u"." && Name != u".." && !Name.contains(u'/') && !Name.contains(QChar(0));
}

// Escapes rather than the U+2400 control pictures: Debian's default fonts (DejaVu) have no
// glyphs for those, so they would show as empty boxes.
QString VisibleName(const QString &Name)
{
    // Runs first, so an invalid raw byte 0x85 shows as U+FFFD, while a properly encoded U+0085
    // becomes an escape below.
    const QString Shown = DisplayFileName(Name);
    const auto Hidden = std::find_if(Shown.begin(), Shown.end(), [](QChar C) { return IsHiddenControl(C.unicode()); });
    if (Hidden == Shown.end())
        return Shown;
    QString Visible = Shown.first(Hidden - Shown.begin());
    for (auto It = Hidden; It != Shown.end(); ++It) {
        const char16_t Unit = It->unicode();
        if (!IsHiddenControl(Unit))
            Visible += *It;
        else if (Unit == u'\n')
            Visible += QLatin1String("\\n");
        else if (Unit == u'\t')
            Visible += QLatin1String("\\t");
        else if (Unit == u'\r')
            Visible += QLatin1String("\\r");
        else
            Visible += (Unit < 0x100 ? QLatin1String("\\x") : QLatin1String("\\u")) +
                       QString::number(uint(Unit), 16).toUpper().rightJustified(Unit < 0x100 ? 2 : 4, QLatin1Char('0'));
    }
    return Visible;
}
