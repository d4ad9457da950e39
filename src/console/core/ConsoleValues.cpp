/*
 * Turns script text into lines, a line into object, command and arguments, and single words into
 * integers, booleans and colours, and writes such values out for replies. SplitArguments expects
 * the blank-separated text that SplitScriptLine makes, so the two must agree on what a blank and a
 * "_" mean. ParseBoolean and ParseColor try ParseInteger first and fall back on IndexOfName, so a
 * number wins over a name. A word that is neither still gives a value, not an error.
 */
#include "ConsoleValues.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <limits>

namespace {

// Blanks and control characters, as the script reader trims them.
QString TrimControls(const QString &Text)
{
    qsizetype First = 0, Last = Text.size();
    while (First < Last && Text.at(First).unicode() <= 0x20)
        ++First;
    while (Last > First && Text.at(Last - 1).unicode() <= 0x20)
        --Last;
    return Text.mid(First, Last - First);
}

// "(A, B, C)" as "A,B,C".
QString PlainList(QString List)
{
    return List.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char(' '));
}

QStringList Names(const QString &List)
{
    return PlainList(List).split(QLatin1Char(','));
}

const QString ColorList = QStringLiteral(
    "(clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray, clSilver, clRed, clLime, clYellow, "
    "clBlue, clFuchsia, clAqua, clLtGray, clDkGray, clWhite, clMoneyGreen, clSkyBlue, clCream, clMedGray, clRandom)");

// Value is written only on success. A lone sign or a bare "$" or "0x" fails, as does a trailing
// blank. "x1F" gives 31 and "-$1" gives -1.
bool ParseInteger(const QString &Text, int &Value)
{
    qsizetype I = 0;
    const qsizetype N = Text.size();
    while (I < N && Text.at(I) == QLatin1Char(' '))
        ++I;
    bool Negative = false;
    if (I < N && (Text.at(I) == QLatin1Char('-') || Text.at(I) == QLatin1Char('+')))
        Negative = Text.at(I++) == QLatin1Char('-');
    int Base = 10;
    if (I < N && (Text.at(I) == QLatin1Char('$') || Text.at(I) == QLatin1Char('x') || Text.at(I) == QLatin1Char('X'))) {
        Base = 16;
        ++I;
    } else if (I + 1 < N && Text.at(I) == QLatin1Char('0') &&
               (Text.at(I + 1) == QLatin1Char('x') || Text.at(I + 1) == QLatin1Char('X'))) {
        Base = 16;
        I += 2;
    }
    if (I >= N)
        return false;
    // Decimal literals must fit a signed 32-bit value; hexadecimal ones fill the 32 bits.
    const quint64 Limit = Base == 16 ? 0xFFFFFFFFull : quint64(std::numeric_limits<int>::max()) + (Negative ? 1 : 0);
    quint64 Magnitude = 0;
    for (; I < N; ++I) {
        // digitValue also accepts the decimal digits of other scripts, so the test below 128 keeps
        // the literal to ASCII digits.
        const int Digit = Text.at(I).unicode() < 128 ? QChar(Text.at(I)).digitValue() : -1;
        const char16_t C = Text.at(I).toLower().unicode();
        const int Hex = (C >= u'a' && C <= u'f') ? C - u'a' + 10 : -1;
        const int D = Base == 16 ? (Digit >= 0 ? Digit : Hex) : Digit;
        if (D < 0)
            return false;
        // Checked after every digit, so Magnitude never grows past 36 bits and cannot wrap,
        // however long the text is.
        Magnitude = Magnitude * quint64(Base) + quint64(D);
        if (Magnitude > Limit)
            return false;
    }
    // Negating as unsigned avoids signed overflow: "-2147483648" has the magnitude 0x80000000,
    // whose negation is the same bits, the smallest int. "$FFFFFFFF" gives -1 in the same way.
    const auto Bits = quint32(Magnitude);
    Value = int(Negative ? 0u - Bits : Bits);
    return true;
}

} // namespace

bool IsInteger(const QString &Text)
{
    int Value = 0;
    return ParseInteger(Text, Value);
}

int StrToIntDef(const QString &Text, int Default)
{
    int Value = 0;
    return ParseInteger(Text, Value) ? Value : Default;
}

int IndexOfName(const QString &Text, const QString &List)
{
    // The wanted text is matched against the rest of the list from each name on, so it may run
    // on into the names after it ("clblack,clm" still finds clBlack), as scripts expect.
    const QString All = PlainList(List.toLower());
    const QString Wanted = Text.toLower();
    int Index = 0;
    // Start is the position of a name and Index its number. After the last comma indexOf gives -1,
    // which ends the loop with Index equal to the number of names. Empty text matches nothing and
    // so also ends at the last name.
    for (qsizetype Start = 0; Start >= 0; ++Index) {
        if (!Wanted.isEmpty() && QStringView(All).mid(Start).startsWith(Wanted))
            return Index;
        Start = All.indexOf(QLatin1Char(','), Start);
        if (Start >= 0)
            ++Start;
    }
    return Index - 1;
}

QString NameOfIndex(int Index, const QString &List)
{
    return Names(List).value(Index);
}

int NameCount(const QString &List)
{
    return int(Names(List).size());
}

bool ParseBoolean(const QString &Text)
{
    int Value = 0;
    // "0" is false and "2" is true. "f" matches the start of "false" and is false, while "no"
    // matches nothing and falls to the last name, True.
    return ParseInteger(Text, Value) ? Value != 0 : IndexOfName(Text, BooleanList) == 1;
}

QString BooleanName(bool Value)
{
    return NameOfIndex(Value ? 1 : 0, BooleanList);
}

std::uint32_t ColorOfIndex(int Index)
{
    // The rows follow the order of ColorList, which has one name more: clRandom, at index 22, just
    // past the 22 rows. A new colour must go into both lists at the same place, before clRandom.
    static constexpr std::uint32_t Colors[] = {
        0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00,
        0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xC0C0C0, 0x808080, 0xFFFFFF, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};
    constexpr int Random = int(std::size(Colors));
    if (Index >= 0 && Index < Random)
        return Colors[Index];
    if (Index == Random) {
        QRandomGenerator *Generator = QRandomGenerator::global();
        const std::uint32_t Blue = Generator->bounded(256), Green = Generator->bounded(256),
                            Red = Generator->bounded(256);
        return Red | Green << 8 | Blue << 16;
    }
    // Reached by a negative index or one above 22. The value has a bit above the three colour
    // bytes, so it equals no row and no random colour.
    return 0x20000000;
}

std::uint32_t ParseColor(const QString &Text)
{
    int Value = 0;
    // A number is taken as it is, without a cut to 24 bits: "-1" gives 0xFFFFFFFF. A name may be
    // shortened, and the first match wins: "clbl" is clBlack, "clblu" is clBlue.
    if (ParseInteger(Text, Value))
        return std::uint32_t(Value);
    return ColorOfIndex(IndexOfName(Text, ColorList));
}

std::uint32_t RGBTriple(const QStringList &Args)
{
    // A missing argument reads as empty text and so gives 255. "256" becomes 0 and "-1" becomes
    // 255.
    const auto Part = [&Args](int I) { return std::uint32_t(StrToIntDef(Args.value(I), 255)) & 0xFF; };
    return Part(0) | Part(1) << 8 | Part(2) << 16;
}

QString FormatRGB(std::uint32_t Color)
{
    // The shifts bind tighter than the masks. 0xF0CAA6 gives "R:166 G:202 B:240".
    return QStringLiteral("R:%1 G:%2 B:%3").arg(Color & 0xFF).arg(Color >> 8 & 0xFF).arg(Color >> 16 & 0xFF);
}

QStringList SplitArguments(const QString &ArgumentText)
{
    // The cut comes before the decoding, so a blank written as "%20" stays inside its argument.
    // Runs of blanks count as one, so an empty argument vanishes and the later ones move up.
    QStringList Arguments = ArgumentText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &Argument : Arguments)
        Argument.replace(QLatin1String("%20"), QLatin1String(" "))
            .replace(QLatin1String("%21"), QLatin1String("("))
            .replace(QLatin1String("%22"), QLatin1String(")"));
    return Arguments;
}

QString ArgumentsText(const QStringList &Arguments)
{
    QString Text;
    for (const QString &Argument : Arguments)
        Text += Argument + QLatin1Char('\n');
    return Text;
}

TScriptLine SplitScriptLine(const QString &Line, const QString &DefaultPrefix)
{
    TScriptLine Result;
    const qsizetype Dot = Line.indexOf(QLatin1Char('.'));
    if (Dot < 0) {
        // Without a dot the whole line is the command name; it is not searched for parentheses,
        // and Arguments stays empty.
        Result.Object = DefaultPrefix.chopped(DefaultPrefix.endsWith(QLatin1Char('.')) ? 1 : 0).toUpper();
        Result.Command = Line;
        return Result;
    }
    Result.Object = Line.left(Dot).toUpper();
    const QString Call = Line.mid(Dot + 1);
    const qsizetype Open = Call.indexOf(QLatin1Char('('));
    if (Open < 0 || !Call.contains(QLatin1Char(')'))) {
        Result.Command = Call;
        return Result;
    }
    Result.Command = Call.left(Open);
    // Blanks inside the parentheses survive as "_", and commas become the argument separator.
    Result.Arguments = Call.mid(Open + 1).chopped(Call.size() > Open + 1 ? 1 : 0);
    // Blanks must change before commas, or the new separators would turn into "_" too.
    // "Folder(C:\My Docs,x)" gives the arguments "C:\My_Docs x".
    Result.Arguments.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char(','), QLatin1Char(' '));
    return Result;
}

QStringList ScriptLines(const QString &Text)
{
    static const QRegularExpression LineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList Lines;
    for (const QString &Raw : TrimControls(Text).split(LineBreak)) {
        // Trimmed before the tests, so an indented "//" line is dropped as well. A "//" after a
        // command stays part of its line.
        const QString Line = TrimControls(Raw);
        if (!Line.isEmpty() && !Line.startsWith(QLatin1String("//")))
            Lines << Line;
    }
    return Lines;
}
