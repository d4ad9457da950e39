#include "MemIniFile.h"

#include "SafeSave.h"
#include "SystemText.h"

#include <QFile>
#include <QLocale>
#include <charconv>

namespace {

// A value the file cannot hold as one line of UTF-8 text (a line break, a control character,
// a byte of a non-UTF-8 path as FileNameCodec carries it) is stored behind this marker with
// backslash escapes; so is a value that starts with the marker itself. Every other value is
// stored as it is, so files of earlier versions and of other programs read unchanged.
const QString EscapedMarker = QStringLiteral("@Escaped:");

bool NeedsEscape(const QString &Value)
{
    if (Value.startsWith(EscapedMarker))
        return true;
    for (QChar C : Value)
        if ((C.unicode() < 0x20 && C != QLatin1Char('\t')) || (C.unicode() >= 0xDC80 && C.unicode() <= 0xDCFF))
            return true;
    return false;
}

QString EscapeValue(const QString &Value)
{
    if (!NeedsEscape(Value))
        return Value;
    QString Out = EscapedMarker;
    for (QChar C : Value) {
        const char16_t U = C.unicode();
        if (U == '\\')
            Out += QLatin1String("\\\\");
        else if (U == '\n')
            Out += QLatin1String("\\n");
        else if (U == '\r')
            Out += QLatin1String("\\r");
        else if ((U < 0x20 && U != '\t') || (U >= 0xDC80 && U <= 0xDCFF))
            Out += QStringLiteral("\\x%1").arg(U & 0xFF, 2, 16, QLatin1Char('0'));
        else
            Out += C;
    }
    return Out;
}

int HexDigit(QChar C)
{
    return C.unicode() < 128 ? int(QByteArrayLiteral("0123456789abcdef").indexOf(char(C.toLower().unicode()))) : -1;
}

QString UnescapeValue(const QString &Stored)
{
    if (!Stored.startsWith(EscapedMarker))
        return Stored;
    QString Out;
    for (qsizetype I = EscapedMarker.size(); I < Stored.size(); ++I) {
        const QStringView Rest = QStringView(Stored).mid(I);
        if (Rest.startsWith(QLatin1String("\\\\")) || Rest.startsWith(QLatin1String("\\n")) || Rest.startsWith(QLatin1String("\\r"))) {
            Out += Rest[1] == QLatin1Char('n') ? QChar('\n') : Rest[1] == QLatin1Char('r') ? QChar('\r') : Rest[1];
            ++I;
        } else if (Rest.size() >= 4 && Rest.startsWith(QLatin1String("\\x")) && HexDigit(Rest[2]) >= 0 && HexDigit(Rest[3]) >= 0) {
            const int Byte = HexDigit(Rest[2]) * 16 + HexDigit(Rest[3]);
            Out += QChar(char16_t(Byte >= 0x80 ? 0xDC00 + Byte : Byte)); // FileNameCodec's form of a raw byte
            I += 3;
        } else {
            Out += Rest[0]; // a stray backslash stays as it was
        }
    }
    return Out;
}

} // namespace

TMemIniFile::TMemIniFile(const QString &FileName)
    : FFileName(FileName)
{
    QFile File(FileName);
    if (!File.exists())
        return;
    if (!File.open(QIODevice::ReadOnly)) {
        FReadOk = false;
        return;
    }
    const QByteArray Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError) {
        FReadOk = false;
        return;
    }
    Parse(DecodeSystemText(Bytes));
}

void TMemIniFile::Parse(const QString &Text)
{
    std::vector<TLine> *Target = &FPreamble;
    for (QString Line : Text.split(QLatin1Char('\n'))) {
        // Every CR before the LF: a file converted to CR LF twice must not leave a CR in a value
        // that the next rewrite would drop.
        while (Line.endsWith(QLatin1Char('\r')))
            Line.chop(1);
        // Byte order marks among the blanks that start a line (files joined together) are not
        // text either; kept, they would hide a section or name a key that the next read loses.
        for (qsizetype Lead = 0; Lead < Line.size() && (Line[Lead].isSpace() || Line[Lead] == QChar(0xFEFF));) {
            if (Line[Lead] == QChar(0xFEFF))
                Line.remove(Lead, 1);
            else
                ++Lead;
        }
        const QString Trimmed = Line.trimmed();
        if (Trimmed.isEmpty())
            continue;
        if (Trimmed.startsWith(QLatin1Char('[')) && Trimmed.endsWith(QLatin1Char(']'))) {
            const QString Name = Trimmed.mid(1, Trimmed.size() - 2).trimmed();
            FSections.push_back({Name, {}});
            Target = &FSections.back().Lines;
            continue;
        }
        const qsizetype Eq = Line.indexOf(QLatin1Char('='));
        const QString Name = Eq > 0 ? Line.left(Eq).trimmed() : QString();
        // A line without a key name (" =x") is kept whole like a comment: written back as its
        // value alone it could become a key on the next read.
        if (Name.isEmpty() || Trimmed.startsWith(QLatin1Char(';'))) {
            Target->push_back({QString(), Line});
            continue;
        }
        Target->push_back({Name, Line.mid(Eq + 1)});
    }
}

const TMemIniFile::TSection *TMemIniFile::FindSection(const QString &Section) const
{
    for (const TSection &S : FSections)
        if (S.Name.compare(Section, Qt::CaseInsensitive) == 0)
            return &S;
    return nullptr;
}

TMemIniFile::TSection &TMemIniFile::SectionForWrite(const QString &Section)
{
    if (const TSection *S = FindSection(Section))
        return const_cast<TSection &>(*S);
    FSections.push_back({Section, {}});
    return FSections.back();
}

const TMemIniFile::TLine *TMemIniFile::FindKey(const QString &Section, const QString &Ident) const
{
    const TSection *S = FindSection(Section);
    if (!S)
        return nullptr;
    for (const TLine &L : S->Lines)
        if (!L.Name.isEmpty() && L.Name.compare(Ident, Qt::CaseInsensitive) == 0)
            return &L;
    return nullptr;
}

QString TMemIniFile::ReadString(const QString &Section, const QString &Ident,
                                const QString &Default) const
{
    const TLine *L = FindKey(Section, Ident);
    return L ? UnescapeValue(L->Value) : Default;
}

qint64 TMemIniFile::ReadInt64(const QString &Section, const QString &Ident, qint64 Default) const
{
    QString Text = ReadString(Section, Ident, QString()).trimmed();
    bool Ok = false;
    qint64 Value = 0;
    // Hexadecimal as "$1F" or "0x1F", as the program's files have always allowed.
    if (Text.startsWith(QLatin1Char('$')))
        Value = Text.mid(1).toLongLong(&Ok, 16);
    else if (Text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        Value = Text.mid(2).toLongLong(&Ok, 16);
    else
        Value = Text.toLongLong(&Ok, 10);
    return Ok ? Value : Default;
}

int TMemIniFile::ReadInteger(const QString &Section, const QString &Ident, int Default) const
{
    const qint64 Value = ReadInt64(Section, Ident, Default);
    return (Value < INT_MIN || Value > INT_MAX) ? Default : static_cast<int>(Value);
}

double TMemIniFile::ReadFloat(const QString &Section, const QString &Ident, double Default) const
{
    QString Text = ReadString(Section, Ident, QString()).trimmed();
    // Floats are written in the locale's notation without group separators, so a lone "," is
    // the decimal separator of a file written under another locale.
    if (Text.count(QLatin1Char(',')) == 1 && !Text.contains(QLatin1Char('.')))
        Text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool Ok = false;
    double Value = QLocale::c().toDouble(Text, &Ok);
    if (!Ok)
        Value = QLocale().toDouble(Text, &Ok);
    return Ok ? Value : Default;
}

bool TMemIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default) const
{
    return ReadInt64(Section, Ident, Default ? 1 : 0) != 0;
}

void TMemIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value)
{
    const QString Stored = EscapeValue(Value);
    if (const TLine *L = FindKey(Section, Ident)) {
        const_cast<TLine *>(L)->Value = Stored;
        return;
    }
    SectionForWrite(Section).Lines.push_back({Ident, Stored});
}

void TMemIniFile::WriteInteger(const QString &Section, const QString &Ident, qint64 Value)
{
    WriteString(Section, Ident, QString::number(Value));
}

void TMemIniFile::WriteFloat(const QString &Section, const QString &Ident, double Value)
{
    QLocale Locale;
    Locale.setNumberOptions(QLocale::OmitGroupSeparator);
    WriteString(Section, Ident, Locale.toString(Value, 'g', 15));
}

void TMemIniFile::WriteFloat(const QString &Section, const QString &Ident, float Value)
{
    char Text[32];
    const auto Written = std::to_chars(Text, Text + sizeof Text, Value);
    QString Stored = QString::fromLatin1(Text, Written.ptr - Text);
    Stored.replace(QLatin1Char('.'), QLocale().decimalPoint()); // the locale's notation, as for doubles
    WriteString(Section, Ident, Stored);
}

void TMemIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value)
{
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TMemIniFile::SectionExists(const QString &Section) const
{
    return FindSection(Section) != nullptr;
}

bool TMemIniFile::ValueExists(const QString &Section, const QString &Ident) const
{
    return FindKey(Section, Ident) != nullptr;
}

QStringList TMemIniFile::ReadSections() const
{
    QStringList Names;
    for (const TSection &S : FSections)
        Names << S.Name;
    return Names;
}

QStringList TMemIniFile::ReadSection(const QString &Section) const
{
    QStringList Keys;
    if (const TSection *S = FindSection(Section))
        for (const TLine &L : S->Lines)
            if (!L.Name.isEmpty())
                Keys << L.Name;
    return Keys;
}

void TMemIniFile::EraseSection(const QString &Section)
{
    std::erase_if(FSections, [&](const TSection &S) {
        return S.Name.compare(Section, Qt::CaseInsensitive) == 0;
    });
}

void TMemIniFile::DeleteKey(const QString &Section, const QString &Ident)
{
    if (const TSection *S = FindSection(Section))
        std::erase_if(const_cast<TSection *>(S)->Lines, [&](const TLine &L) {
            return !L.Name.isEmpty() && L.Name.compare(Ident, Qt::CaseInsensitive) == 0;
        });
}

QString TMemIniFile::Text() const
{
    QString Out;
    auto AppendLines = [&Out](const std::vector<TLine> &Lines) {
        for (const TLine &L : Lines)
            Out += (L.Name.isEmpty() ? L.Value : L.Name + QLatin1Char('=') + L.Value)
                   + QLatin1Char('\n');
    };
    AppendLines(FPreamble);
    for (const TSection &S : FSections) {
        Out += QLatin1Char('[') + S.Name + QLatin1String("]\n");
        AppendLines(S.Lines);
        Out += QLatin1Char('\n');
    }
    return Out;
}

bool TMemIniFile::UpdateFile(bool OwnerOnly) const
{
    if (!FReadOk || FFileName.isEmpty())
        return false;
    TSaveOptions Options{.MakeFolders = true};
    // Also narrows an older file that others could read.
    if (OwnerOnly)
        Options.NewFileMode = Options.ModeMask = 0600;
    return SaveFileWhole(FFileName, Text().toUtf8(), Options);
}
