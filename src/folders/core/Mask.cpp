/*
 * Compiles file masks into a list of elements and matches names against them without regard to
 * case. Both sides are upper-cased code point by code point, the mask once when it is compiled and
 * the name on each match. A mask list holds the compiled masks up to the first bad one and keeps
 * that error, which is thrown only when a name gets that far.
 */
#include "Mask.h"

#include <QList>

namespace {

constexpr int MaxAnyRuns = 30;

char32_t Upper(uint Char)
{
    return QChar::toUpper(char32_t(Char));
}

} // namespace

EMaskException::EMaskException(const QString &Mask, int Position)
    : std::runtime_error(QStringLiteral("Invalid mask \"%1\" at position %2").arg(Mask).arg(Position).toStdString())
    , FMask(Mask)
    , FPosition(Position)
{
}

TMask::TMask(const QString &Mask)
{
    // Code points, so that "?" takes a whole character even outside the basic plane.
    const QList<uint> Chars = Mask.toUcs4();
    const qsizetype Count = Chars.size();
    // Positions count code points from 1. Fail always throws, so the code after a call to it never
    // reads past the end.
    const auto Fail = [&Mask](qsizetype Index) { throw EMaskException(Mask, int(Index) + 1); };
    int AnyRuns = 0;
    qsizetype I = 0;
    while (I < Count) {
        const char32_t Char = Chars[I++];
        const bool AfterAnyRun = !FElements.empty() && FElements.back().Kind == mkAnyRun;
        if (Char == U'*' || Char == U'?') {
            // This comes before the count, so "**" uses up one of the 30 runs, not two. Only what
            // follows a "*" is dropped: "?*" keeps both elements and needs at least one character.
            if (AfterAnyRun)
                continue;
            if (Char == U'*' && ++AnyRuns > MaxAnyRuns)
                Fail(I - 1);
            FElements.emplace_back(Char == U'*' ? mkAnyRun : mkAnyChar);
        } else if (Char == U'[') {
            TElement Set(mkSet);
            if (I < Count && Chars[I] == U'!') {
                Set.Negated = true;
                ++I;
            }
            for (;;) {
                if (I >= Count)
                    Fail(I);
                if (Chars[I] == U']') {
                    // An empty set is refused, also after "!": "[]" fails at position 2 and "[!]"
                    // at position 3.
                    if (Set.Ranges.empty())
                        Fail(I);
                    ++I;
                    break;
                }
                if (Chars[I] == U'-')
                    Fail(I);
                const char32_t Low = Upper(Chars[I++]);
                char32_t High = Low;
                if (I < Count && Chars[I] == U'-') {
                    // A range needs an end before the "]": "[a-]" fails at position 4.
                    if (++I >= Count || Chars[I] == U']')
                        Fail(I);
                    High = Upper(Chars[I++]);
                }
                Set.Ranges.emplace_back(Low, High);
            }
            FElements.push_back(std::move(Set));
        } else {
            FElements.emplace_back(mkLiteral, Upper(Char));
        }
    }
}

bool TMask::ElementMatches(const TElement &Element, char32_t Char) const
{
    switch (Element.Kind) {
    case mkLiteral:
        return Element.Char == Char;
    case mkAnyChar:
        return true;
    case mkSet:
        for (const auto &[Low, High] : Element.Ranges)
            if (Char >= Low && Char <= High)
                return !Element.Negated;
        return Element.Negated;
    case mkAnyRun:
        break;
    }
    return false;
}

// Tracing "*ab" against "aab": "*" first takes nothing, "a" fits, then "b" meets the second "a".
// The walk returns to the element after "*" with StarP raised to 1, and "ab" fits the rest.
bool TMask::Matches(const QString &Name) const
{
    QList<uint> Chars = Name.toUcs4();
    for (uint &Char : Chars)
        Char = Upper(Char);
    const size_t Count = FElements.size();
    size_t E = 0;
    qsizetype P = 0;
    // Every element but "*" takes exactly one character, so on a mismatch it is enough to let
    // the latest "*" take one character more.
    size_t StarE = Count;
    qsizetype StarP = 0;
    while (P < Chars.size()) {
        // This test must come first, since ElementMatches returns false for a "*".
        if (E < Count && FElements[E].Kind == mkAnyRun) {
            StarE = E++;
            StarP = P;
        } else if (E < Count && ElementMatches(FElements[E], Chars[P])) {
            ++E;
            ++P;
        } else if (StarE < Count) {
            E = StarE + 1;
            P = ++StarP;
        } else {
            return false;
        }
    }
    // A "*" left over at the end matches the empty run, so "a*" accepts "a".
    while (E < Count && FElements[E].Kind == mkAnyRun)
        ++E;
    return E == Count;
}

TMaskList::TMaskList(const QString &MaskList)
{
    // Compiled as a mask, "*.*" would demand a dot. Only the exact text gets this shortcut; as a
    // part of a longer list it is an ordinary mask.
    if (MaskList == QLatin1String("*.*")) {
        FMatchesAll = true;
        return;
    }
    for (const QString &Part : MaskList.split(QLatin1Char(';'))) {
        const QString Mask = Part.trimmed();
        if (Mask.isEmpty())
            continue;
        try {
            FMasks.emplace_back(Mask);
        } catch (const EMaskException &Error) {
            FError = Error; // no name gets past it, so the parts after it never count
            return;
        }
    }
}

bool TMaskList::Matches(const QString &Name) const
{
    if (FMatchesAll)
        return true;
    for (const TMask &Mask : FMasks)
        if (Mask.Matches(Name))
            return true;
    // For "*.txt;[;*.c" the name "a.txt" matches before the error counts, while "a.c" throws. A
    // copy is thrown, so the list can be used again.
    if (FError)
        throw *FError;
    return false;
}

// The list is compiled anew on each call; to test many names, keep one TMaskList.
bool MatchesMaskList(const QString &Name, const QString &MaskList)
{
    return TMaskList(MaskList).Matches(Name);
}
