#pragma once

#include <QString>
#include <Qt>
#include <cstdint>
#include <vector>

class TMemIniFile;

// A shortcut value: a virtual-key code in the low byte plus the modifier bits below; 0 is none.
// config.ini stores it as a decimal number in the section "ShortCut".
enum TShortCutModifier : std::uint16_t { smShift = 0x2000, smCtrl = 0x4000, smAlt = 0x8000 };

// One entry of the shortcut list: the config key, its current value and the main menu's item
// (by object name) that the value triggers.
struct TShortCut {
    const char *Name;
    const char *MenuItem;
    int Value;
};

// The list in table order, with the built-in defaults until LoadShortCuts runs. Three of the 127
// settings are read but bound to no item: they are not in the list and trigger nothing.
const std::vector<TShortCut> &ShortCutList();
// Reads every setting with its default; a value that is not a number from 0 to 65535 keeps the
// default. Nothing writes them back: the file's section stays as the user wrote it.
void LoadShortCuts(const TMemIniFile &Ini);

// The first entry whose value equals Value (an earlier entry wins over a later one with the
// same value); nullptr for none and for 0.
const TShortCut *FindShortCut(int Value);
// The entry of a menu item; nullptr when the item has none.
const TShortCut *FindShortCutOfItem(const QString &MenuItem);

// The value of a key as Qt reports it, or 0 when the table cannot map the key (it is then no
// shortcut at all). The number pad's digits and operators count only with Qt::KeypadModifier;
// the digit row is taken from the X11 key code (10 to 19) where there is one, since with Shift
// X11 reports the shifted symbol (Shift+1 as Key_Exclam).
int ShortCutValue(int Key, Qt::KeyboardModifiers Modifiers, quint32 NativeScanCode = 0);

// The display text: "Shift+", "Ctrl+", "Alt+" (language strings, in that order) and the key's
// name; empty for 0 and for a key without a name.
QString ShortCutText(int Value);
