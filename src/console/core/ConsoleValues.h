#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The value parsers and reply formats that every console command shares. Colours are 32-bit
// values 0x00BBGGRR (red in the low byte), as scripts and replies write them.

// A complete 32-bit integer literal: optional leading blanks, an optional sign, then decimal
// digits, or hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing may follow.
bool IsInteger(const QString &Text);
// The value of such a literal, Default for any other text.
int StrToIntDef(const QString &Text, int Default);

// Index of the first name of List ("(False, True)") at which the rest of the list starts with
// Text, ignoring case; the last name's index when none does (so unknown words mean the last).
int IndexOfName(const QString &Text, const QString &List);
// The Index-th name of List as written; empty when out of range.
QString NameOfIndex(int Index, const QString &List);
int NameCount(const QString &List);

inline const QString BooleanList = QStringLiteral("(False, True)");
// An ordinal (non-zero is true) or a name of BooleanList, where every unknown word means True.
bool ParseBoolean(const QString &Text);
QString BooleanName(bool Value);

std::uint32_t ColorOfIndex(int Index);
// An integer, else a name of the colour list; an unknown name gives a random colour.
std::uint32_t ParseColor(const QString &Text);
// r, g, b from the first three arguments, each 255 when not a number and cut to its low byte.
std::uint32_t RGBTriple(const QStringList &Args);
QString FormatRGB(std::uint32_t Color);

// The argument text of a line cut into its arguments (blanks stand for the script's commas),
// with the escapes "%20" (blank), "%21" ("(") and "%22" (")") decoded.
QStringList SplitArguments(const QString &ArgumentText);
// The text form of an argument list: every argument followed by a line break.
QString ArgumentsText(const QStringList &Arguments);

// One script line cut into the object name (upper case), the command name and the argument text.
struct TScriptLine {
    QString Object;
    QString Command;
    QString Arguments;
};
// DefaultPrefix names the object of a line without "." (it ends with ".").
TScriptLine SplitScriptLine(const QString &Line, const QString &DefaultPrefix);
// The script's lines as they run: trimmed, without empty lines and "//" comments.
QStringList ScriptLines(const QString &Text);
