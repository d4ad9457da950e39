#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

// Raised when a mask cannot be compiled: a set without "]", an empty set, a range without a
// start or an end, or more than 30 "*" elements.
class EMaskException : public std::runtime_error
{
public:
    EMaskException(const QString &Mask, int Position);
    const QString &Mask() const { return FMask; }
    // 1-based character position where compiling stopped (one past the end for a cut-off set).
    int Position() const { return FPosition; }

private:
    QString FMask;
    int FPosition;
};

// A file mask, compiled once and then matched against names without regard to case:
// "?" is one character, "*" any run (a "?" right after a "*" is absorbed by it), "[...]" one
// character of a set with ranges such as "a-z" ("[!...]" negates), any other character itself.
// The whole name must be covered.
class TMask
{
public:
    // Throws EMaskException.
    explicit TMask(const QString &Mask);
    bool Matches(const QString &Name) const;

private:
    enum TKind : std::uint8_t { mkLiteral, mkAnyChar, mkAnyRun, mkSet };
    struct TElement {
        explicit TElement(TKind ElementKind, char32_t Literal = 0)
            : Kind(ElementKind)
            , Char(Literal)
        {
        }
        TKind Kind;
        char32_t Char; // mkLiteral, upper-cased
        bool Negated = false; // mkSet
        std::vector<std::pair<char32_t, char32_t>> Ranges; // mkSet, upper-cased, inclusive
    };
    bool ElementMatches(const TElement &Element, char32_t Char) const;

    std::vector<TElement> FElements;
};

// A ";"-separated mask list, compiled once: blank parts are skipped, each part is trimmed. The
// list "*.*" alone matches every name, also names without a dot; an empty list matches nothing.
// The masks are tried in order and the first match counts, so a mask that does not compile is
// an error only for a name that no mask before it matches.
class TMaskList
{
public:
    explicit TMaskList(const QString &MaskList);
    // Throws EMaskException when the name reaches a mask that does not compile.
    bool Matches(const QString &Name) const;

private:
    bool FMatchesAll = false;
    std::vector<TMask> FMasks;            // the parts before the first that does not compile
    std::optional<EMaskException> FError; // that part's error
};

// TMaskList(MaskList).Matches(Name). Throws EMaskException.
bool MatchesMaskList(const QString &Name, const QString &MaskList);
