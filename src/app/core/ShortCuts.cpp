/*
 * Maps key presses to menu items through a fixed table of settings whose values the configuration
 * can override. LoadShortCuts fills Values from the "ShortCut" section and rebuilds the list that
 * the lookups search. A key press goes through ShortCutValue, which packs key and modifiers into
 * one number, and FindShortCut turns that number into a list entry; ShortCutText goes the other
 * way and makes the text to display. The numbers use Windows virtual-key codes, so Qt's keys have
 * to be translated first. Until a configuration is loaded, the defaults of the table apply.
 */
#include "ShortCuts.h"

#include "base/TranslationStrings.h"
#include "core/MemIniFile.h"

#include <array>

namespace {

// One row of the table. The name in the configuration and the name of the menu item are kept apart
// because they do not follow from each other: "..._GoToFolder_Search", for one, belongs to
// "EditMenu_GoToFolder_Select".
struct TSetting {
    const char *Name;
    // Key code in the low byte, modifiers above it: in the table Shift adds 8192, Ctrl 16384 and
    // Alt 32768, so Ctrl+Alt+P is 16384 + 32768 + 80 = 49232. 0 means no shortcut.
    int Default;
    const char *MenuItem; // nullptr: read, bound to nothing
};

// The settings in table order; the order decides which of two equal values wins.
constexpr TSetting Settings[] = {
    {"MainForm_MainMenu_FileMenu_Rename", 113, "FileMenu_Rename"},                           // F2
    {"MainForm_MainMenu_FileMenu_View", 114, "FileMenu_View"},                               // F3
    {"MainForm_MainMenu_FileMenu_Edit", 115, "FileMenu_Edit"},                               // F4
    {"MainForm_MainMenu_FileMenu_CopyTo", 116, "FileMenu_CopyTo"},                           // F5
    {"MainForm_MainMenu_FileMenu_MoveTo", 117, "FileMenu_MoveTo"},                           // F6
    {"MainForm_MainMenu_FileMenu_Delete", 119, "FileMenu_Delete"},                           // F8
    {"MainForm_MainMenu_FileMenu_Close", 32883, "MainMenu_Close"},                           // Alt+F4
    {"MainForm_MainMenu_EditMenu_Open", 13, "EditMenu_Open"},                                // Return
    {"MainForm_MainMenu_EditMenu_GoToFolder_Search", 8310, "EditMenu_GoToFolder_Select"},    // Shift+F7
    {"MainForm_MainMenu_EditMenu_GoToFolder_OVFolder", 8228, "EditMenu_GoToFolder_Orvanel"}, // Shift+Home
    {"MainForm_MainMenu_EditMenu_GoToFolder_WindowsFolder", 0, "EditMenu_GoToFolder_Windows"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_AdministrativeTools", 0, nullptr},
    {"MainForm_MainMenu_EditMenu_GoToFolder_ApplicationData", 0, nullptr},
    {"MainForm_MainMenu_EditMenu_GoToFolder_Cache", 0, "EditMenu_GoToFolder_Cache"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_Cockies", 0, "EditMenu_GoToFolder_Cockies"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_Desktop", 0, "EditMenu_GoToFolder_Desktop"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_Favorites", 0, "EditMenu_GoToFolder_Favorites"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_Fonts", 0, "EditMenu_GoToFolder_Fonts"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_History", 0, "EditMenu_GoToFolder_History"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_LocalAppData", 0, "EditMenu_GoToFolder_LocalAppData"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_LocalSettings", 0, "EditMenu_GoToFolder_LocalSettings"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_MyPictures", 0, "EditMenu_GoToFolder_MyPictures"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_NetHood", 0, "EditMenu_GoToFolder_NetHood"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_PersonalData", 0, "EditMenu_GoToFolder_PersonalData"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_PrintHood", 0, nullptr},
    {"MainForm_MainMenu_EditMenu_GoToFolder_Programs", 0, "EditMenu_GoToFolder_Programs"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_Recent", 0, "EditMenu_GoToFolder_Recent"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_SendTo", 0, "EditMenu_GoToFolder_SendTo"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_StartMenu", 0, "EditMenu_GoToFolder_StartMenu"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_Startup", 0, "EditMenu_GoToFolder_StartUp"},
    {"MainForm_MainMenu_EditMenu_GoToFolder_Templates", 0, "EditMenu_GoToFolder_Templates"},
    {"MainForm_MainMenu_EditMenu_GoToParentFolder", 8, "EditMenu_GoToParentFolder"},            // Backspace
    {"MainForm_MainMenu_EditMenu_GoToRootFolder", 16392, "EditMenu_GoToRootFolder"},            // Ctrl+Backspace
    {"MainForm_MainMenu_EditMenu_SelectAll", 16449, "EditMenu_SelectAll"},                      // Ctrl+A
    {"MainForm_MainMenu_EditMenu_SelectNone", 109, "EditMenu_SelectNone"},                      // Num -
    {"MainForm_MainMenu_EditMenu_InvertSelection", 106, "EditMenu_InvertSelection"},            // Num *
    {"MainForm_MainMenu_EditMenu_SelectWithMask", 107, "EditMenu_SelectMask"},                  // Num +
    {"MainForm_MainMenu_EditMenu_FastCompare_Window_1", 24625, "EditMenu_FastCompare_Window1"}, // Shift+Ctrl+1
    {"MainForm_MainMenu_EditMenu_FastCompare_Window_2", 24626, "EditMenu_FastCompare_Window2"}, // Shift+Ctrl+2
    {"MainForm_MainMenu_EditMenu_FastCompare_Window_3", 24627, "EditMenu_FastCompare_Window3"}, // Shift+Ctrl+3
    {"MainForm_MainMenu_EditMenu_FastCompare_Window_4", 24628, "EditMenu_FastCompare_Window4"}, // Shift+Ctrl+4
    {"MainForm_MainMenu_EditMenu_Copy", 16451, "EditMenu_Copy"},                                // Ctrl+C
    {"MainForm_MainMenu_EditMenu_Paste", 16470, "EditMenu_Paste"},                              // Ctrl+V
    {"MainForm_MainMenu_EditMenu_Move", 16472, "EditMenu_Move"},                                // Ctrl+X
    {"MainForm_MainMenu_EditMenu_Delete", 46, "EditMenu_Delete"},                               // Delete
    {"MainForm_MainMenu_View_Console", 57411, "View_Console"},                                  // Shift+Ctrl+Alt+C
    {"MainForm_MainMenu_View_ColorScheme_Default", 57393, "View_Themes_Default"},               // Shift+Ctrl+Alt+1
    {"MainForm_MainMenu_View_ColorScheme_Black", 57394, "View_Themes_Black"},                   // Shift+Ctrl+Alt+2
    {"MainForm_MainMenu_View_ColorScheme_Classic", 57395, "View_Themes_Classic"},               // Shift+Ctrl+Alt+3
    {"MainForm_MainMenu_View_Refresh", 16466, "View_Refresh"},                                  // Ctrl+R
    {"MainForm_MainMenu_View_RefreshAll", 24658, "View_Refresh_All"},                           // Shift+Ctrl+R
    {"MainForm_MainMenu_View_FilePreview", 16464, "View_Previews"},                             // Ctrl+P
    {"MainForm_MainMenu_View_ViewStyle_OneWindow", 0, "View_ViewStyle_OneWindow"},
    {"MainForm_MainMenu_View_ViewStyle_TwoWindows", 0, "View_ViewStyle_TwoWindows"},
    {"MainForm_MainMenu_View_ViewStyle_ThreeWindows", 0, "View_ViewStyle_ThreeWindows"},
    {"MainForm_MainMenu_View_ViewStyle_FourWindows", 0, "View_ViewStyle_FourWindows"},
    {"MainForm_MainMenu_View_Devide_VerticalLeft_0", 0, "View_SplitView_LeftVertical_0"},
    {"MainForm_MainMenu_View_Devide_VerticalLeft_50", 0, "View_SplitView_LeftVertical_50"},
    {"MainForm_MainMenu_View_Devide_VerticalLeft_100", 0, "View_SplitView_LeftVertical_100"},
    {"MainForm_MainMenu_View_Devide_VerticalRight_0", 0, "View_SplitView_RightVertical_0"},
    {"MainForm_MainMenu_View_Devide_VerticalRight_50", 0, "View_SplitView_RightVertical_50"},
    {"MainForm_MainMenu_View_Devide_VerticalRight_100", 0, "View_SplitView_RightVertical_100"},
    {"MainForm_MainMenu_View_Devide_Horizontal_0", 0, "View_SplitView_Horizontal_0"},
    {"MainForm_MainMenu_View_Devide_Horizontal_50", 0, "View_SplitView_Horizontal_50"},
    {"MainForm_MainMenu_View_Devide_Horizontal_100", 0, "View_SplitView_Horizontal_100"},
    {"MainForm_MainMenu_View_SwapFolders_Window1", 49201, "View_Swap_Window1"},       // Ctrl+Alt+1
    {"MainForm_MainMenu_View_SwapFolders_Window2", 49202, "View_Swap_Window2"},       // Ctrl+Alt+2
    {"MainForm_MainMenu_View_SwapFolders_Window3", 49203, "View_Swap_Window3"},       // Ctrl+Alt+3
    {"MainForm_MainMenu_View_SwapFolders_Window4", 49204, "View_Swap_Window4"},       // Ctrl+Alt+4
    {"MainForm_MainMenu_View_SameFolders_Window1", 49264, "View_SameFolder_Window1"}, // Ctrl+Alt+F1
    {"MainForm_MainMenu_View_SameFolders_Window2", 49265, "View_SameFolder_Window2"}, // Ctrl+Alt+F2
    {"MainForm_MainMenu_View_SameFolders_Window3", 49266, "View_SameFolder_Window3"}, // Ctrl+Alt+F3
    {"MainForm_MainMenu_View_SameFolders_Window4", 49267, "View_SameFolder_Window4"}, // Ctrl+Alt+F4
    {"MainForm_MainMenu_View_LogWindow", 57420, "View_Log"},                          // Shift+Ctrl+Alt+L
    {"MainForm_MainMenu_Tools_EditToolList", 32852, "Tools_Edit"},                    // Alt+T
    {"MainForm_MainMenu_Extras_ProcessList", 49232, "Extras_ProcessList"},            // Ctrl+Alt+P
    {"MainForm_MainMenu_Extras_SoftwareList", 49235, "Extras_SoftwareList"},          // Ctrl+Alt+S
    {"MainForm_MainMenu_Extras_DosCommand", 16452, "Extras_DosCommand"},              // Ctrl+D
    {"MainForm_MainMenu_Extras_SyncFolders", 24659, "Extras_SynchronizeFolders"},     // Shift+Ctrl+S
    {"MainForm_MainMenu_Extras_SearchFiles", 16454, "Extras_Search"},                 // Ctrl+F
    {"MainForm_MainMenu_Extras_SplitFile", 16467, "Extras_FileSplit"},                // Ctrl+S
    {"MainForm_MainMenu_Extras_DriveList", 0, "Extras_DriveList"},
    {"MainForm_MainMenu_Extras_VirtualDrive", 49238, "Extras_VirtualDrives"}, // Ctrl+Alt+V
    {"MainForm_MainMenu_HelpMenu_Help", 112, "AboutMenu_Help"},               // F1
    {"MainForm_MainMenu_HelpMenu_UpdateOV", 0, "AboutMenu_UpdateOV"},
    {"MainForm_MainMenu_HelpMenu_About", 0, "AboutMenu_About"},
    {"MainForm_FilePopup_PreviewFile", 114, "FilePopup_PreviewFile"},                            // F3
    {"MainForm_FilePopup_PreviewFileWith_TextPreview", 57456, "FilePopup_PreviewFileWith_Text"}, // Shift+Ctrl+Alt+F1
    {"MainForm_FilePopup_PreviewFileWith_HexPreview", 57457, "FilePopup_PreviewFileWith_Hex"},   // Shift+Ctrl+Alt+F2
    {"MainForm_FilePopup_PreviewFileWith_PicturePreview", 57458,
     "FilePopup_PreviewFileWith_Picture"},                                                         // Shift+Ctrl+Alt+F3
    {"MainForm_FilePopup_PreviewFileWith_MediaPreview", 57459, "FilePopup_PreviewFileWith_Media"}, // Shift+Ctrl+Alt+F4
    {"MainForm_FilePopup_PreviewFileWith_HTMLPreview", 57460, "FilePopup_PreviewFileWith_HTML"},   // Shift+Ctrl+Alt+F5
    {"MainForm_FilePopup_Rename", 113, "FilePopup_Rename"},                                        // F2
    {"MainForm_FilePopup_New_Folder", 118, "FilePopup_New_Folder"},                                // F7
    {"MainForm_FilePopup_New_File", 120, "FilePopup_New_File"},                                    // F9
    {"MainForm_FilePopup_New_TextFile", 0, "FilePopup_New_Textfile"},
    {"MainForm_FilePopup_New_HTMLFile", 0, "FilePopup_New_HTMLFile"},
    {"MainForm_FilePopup_New_ZipFile", 8312, "FilePopup_New_ZipFile"}, // Shift+F9
    {"MainForm_FilePopup_ShareFolder", 0, "FilePopup_ShareFolder"},
    {"MainForm_ListOptions_CountFolderSize", 32888, "ListOptions_SubFolderSize"}, // Alt+F9
    {"MainForm_ListOptions_ShowHiddenFiles", 0, "ListOptions_ShowHiddenFiles"},
    {"MainForm_ListOptions_TreeVisible", 49273, "ListOptions_TreeVisible"}, // Ctrl+Alt+F10
    {"MainForm_ListOptions_Coloring_Enabled", 0, "ListOptions_Coloring_Enabled"},
    {"MainForm_ListOptions_Coloring_Folders", 0, "ListOptions_Coloring_Folder"},
    {"MainForm_ListOptions_Coloring_Hidden", 0, "ListOptions_Coloring_Hidden"},
    {"MainForm_ListOptions_Coloring_System", 0, "ListOptions_Coloring_System"},
    {"MainForm_ListOptions_Coloring_SortHighlight", 0, "ListOptions_Coloring_SortHighlight"},
    {"MainForm_ListOptions_GridCells", 0, "ListOptions_GridCells"},
    {"MainForm_ListOptions_ViewStyle_BigSymbols", 16496, "ListOptions_ViewStyle_BigSymbols"},     // Ctrl+F1
    {"MainForm_ListOptions_ViewStyle_SmallSymbols", 16497, "ListOptions_ViewStyle_SmallSymbols"}, // Ctrl+F2
    {"MainForm_ListOptions_ViewStyle_List", 16498, "ListOptions_ViewStyle_List"},                 // Ctrl+F3
    {"MainForm_ListOptions_ViewStyle_Report", 16499, "ListOptions_ViewStyle_Report"},             // Ctrl+F4
    {"MainForm_ListOptions_Sort_FileName", 16500, "ListOptions_Sort_FileNames"},                  // Ctrl+F5
    {"MainForm_ListOptions_Sort_SubFiles", 0, "ListOptions_Sort_SubFiles"},
    {"MainForm_ListOptions_Sort_SubFolders", 0, "ListOptions_Sort_SubFolders"},
    {"MainForm_ListOptions_Sort_FileSize", 16501, "ListOptions_Sort_Size"},         // Ctrl+F6
    {"MainForm_ListOptions_Sort_FileDate", 16502, "ListOptions_Sort_FileDate"},     // Ctrl+F7
    {"MainForm_ListOptions_Sort_FileType", 16503, "ListOptions_Sort_FileType"},     // Ctrl+F8
    {"MainForm_ListOptions_Sort_FileAttr", 16504, "ListOptions_Sort_FileAttr"},     // Ctrl+F9
    {"MainForm_ListOptions_Sort_CreateDate", 16505, "ListOptions_Sort_CreateDate"}, // Ctrl+F10
    {"MainForm_ListOptions_Sort_AccessDate", 16506, "ListOptions_Sort_AccessDate"}, // Ctrl+F11
    {"MainForm_ListOptions_WatchFolder", 0, "ListOptions_WatchFolder"},
    {"MainForm_DriveOptions_DrivePropteries", 49165, "DriveOptions_DriveProperties"}, // Ctrl+Alt+Return
    {"MainForm_DriveOptions_ConnectNetDrive", 0, "DriveOptions_ConnectNetDrive"},
    {"MainForm_DriveOptions_DisconnectNetDrive", 0, "DriveOptions_DisconnectNetDrive"},
    {"MainForm_DriveOptions_FormatDrive", 0, "DriveOptions_FormatDrive"},
    {"MainForm_DriveOptions_EjectDrive", 49221, "DriveOptions_EjectDrive"}, // Ctrl+Alt+E
};
constexpr int SettingCount = int(std::size(Settings));
// Pins the length of the table: a row added or lost by accident stops the build until this number
// is changed too.
static_assert(SettingCount == 127);

// User-interface thread only: written by LoadShortCuts, read by the key handler and the menus.
std::array<int, SettingCount> Values = [] {
    // Values runs parallel to Settings, index by index, so a row and its current value are found
    // with the same I.
    std::array<int, SettingCount> Defaults{};
    for (int I = 0; I < SettingCount; ++I)
        Defaults[size_t(I)] = Settings[I].Default;
    return Defaults;
}();

// Joins the rows of Settings with their current Values, in table order. Rows without a menu item
// are left out, so an index into the list is not an index into Settings or Values: the two part
// ways from the first such row on. The result is a snapshot, and a later change of Values shows up
// only after another call.
std::vector<TShortCut> BuildList()
{
    std::vector<TShortCut> List;
    for (int I = 0; I < SettingCount; ++I)
        if (Settings[I].MenuItem)
            List.push_back({Settings[I].Name, Settings[I].MenuItem, Values[size_t(I)]});
    return List;
}

std::vector<TShortCut> &List()
{
    // Built on first use, so lookups made before LoadShortCuts already find the defaults. The
    // vector object itself stays the same for the whole run; LoadShortCuts replaces only its
    // contents.
    static std::vector<TShortCut> TheList = BuildList();
    return TheList;
}

// Keys whose virtual-key code does not depend on the number pad.
struct TKeyCode {
    // The Qt::Key value as it arrives in a key event.
    int Key;
    // The virtual-key code, never 0 in these tables, because CodeIn returns 0 for a key it does
    // not find.
    int Code;
};
// Several keys may share one code. Qt reports the character a key produces, so the semicolon key
// arrives as Key_Semicolon or, with Shift, as Key_Colon, and both have to give 186. The pairs
// follow the US layout. Return and the pad's Enter also share their code, 13, so a shortcut cannot
// tell them apart.
constexpr TKeyCode KeyCodes[] = {
    {Qt::Key_Backspace, 8},      {Qt::Key_Tab, 9},          {Qt::Key_Return, 13},      {Qt::Key_Enter, 13},
    {Qt::Key_Pause, 19},         {Qt::Key_CapsLock, 20},    {Qt::Key_Escape, 27},      {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},        {Qt::Key_PageDown, 34},    {Qt::Key_End, 35},         {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},          {Qt::Key_Up, 38},          {Qt::Key_Right, 39},       {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},         {Qt::Key_Insert, 45},      {Qt::Key_Delete, 46},      {Qt::Key_Menu, 93},
    {Qt::Key_NumLock, 144},      {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186},  {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},        {Qt::Key_Plus, 187},       {Qt::Key_Comma, 188},      {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},        {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},     {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},        {Qt::Key_Question, 191},   {Qt::Key_QuoteLeft, 192},  {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219},  {Qt::Key_BraceLeft, 219},  {Qt::Key_Backslash, 220},  {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222}, {Qt::Key_QuoteDbl, 222},
};

// The number pad's operators; its digits are 96 to 105.
constexpr TKeyCode KeypadCodes[] = {{Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
                                    {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111}};

// Linear search over the range from Begin up to but not including End; the first match wins. 0
// stands for "not found", which lets callers test the result directly.
int CodeIn(const TKeyCode *Begin, const TKeyCode *End, int Key)
{
    for (const TKeyCode *Entry = Begin; Entry != End; ++Entry)
        if (Entry->Key == Key)
            return Entry->Code;
    return 0;
}

// Turns a Qt key into its virtual-key code, or 0 when it has none here. The order of the tests
// matters: the number pad comes first, because its digits and operators arrive with the same Qt
// keys as those of the main block but have codes of their own. Then comes the digit row by its
// position on the keyboard, and last the keys that are known by their Qt value alone.
int KeyCode(int Key, bool Keypad, quint32 NativeScanCode)
{
    if (Keypad) {
        // Pad digits are numbered from 96: the pad's 5 gives 101, while the 5 of the digit row
        // gives 53.
        if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
            return 96 + (Key - Qt::Key_0);
        // Has to come before the general table, which also knows plus, minus, comma, period and
        // slash, with other codes: plus is 107 on the pad but 187 there.
        if (const int Code = CodeIn(std::begin(KeypadCodes), std::end(KeypadCodes), Key))
            return Code;
        // Without Num Lock the pad's keys are the cursor keys.
    } else if (NativeScanCode >= 10 && NativeScanCode <= 19) {
        // The scan codes 10 to 19 are the digit row from 1 to 0 under X11 numbering. With Shift
        // the key arrives as the character it types, on a US layout Key_Exclam for 1, which no
        // table here holds. The position still gives the digit: scan code 10 yields '1' (49), so
        // Shift+Ctrl+1 can match 8192 + 16384 + 49 = 24625. The 0 sits at the end of the row and
        // needs its own case.
        return NativeScanCode == 19 ? '0' : int('1' + NativeScanCode - 10);
    }
    if ((Key >= Qt::Key_0 && Key <= Qt::Key_9) || (Key >= Qt::Key_A && Key <= Qt::Key_Z))
        return Key; // the same codes as their characters
    // Both numberings run without gaps, F1 at 112 to F24 at 135; F5, for example, gives 112 + 4 =
    // 116.
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
        return 112 + (Key - Qt::Key_F1);
    // Also serves the pad's keys that the branch above did not settle, such as Home (36) or Enter
    // (13). A key missing here gives 0 and so can be no shortcut.
    return CodeIn(std::begin(KeyCodes), std::end(KeyCodes), Key);
}

// Pairs a code with the language string that names it. This is needed only for keys whose name is
// a word; letters, digits, function keys and punctuation are named in KeyName without a
// translation.
struct TKeyName {
    int Code;
    TStr Name;
};
// Works from code to name, so each code appears once, unlike in KeyCodes, where several Qt keys
// may lead to the same code.
constexpr TKeyName KeyNames[] = {
    {8, TStr::Trans_General_ShortCut_Backspace},    {9, TStr::Trans_General_ShortCut_Tab},
    {13, TStr::Trans_General_ShortCut_Return},      {19, TStr::Trans_General_ShortCut_Pause},
    {20, TStr::Trans_General_ShortCut_CapsLock},    {27, TStr::Trans_General_ShortCut_Esc},
    {32, TStr::Trans_General_ShortCut_Space},       {33, TStr::Trans_General_ShortCut_PageUp},
    {34, TStr::Trans_General_ShortCut_PageDown},    {35, TStr::Trans_General_ShortCut_End},
    {36, TStr::Trans_General_ShortCut_Home},        {37, TStr::Trans_General_ShortCut_Left},
    {38, TStr::Trans_General_ShortCut_Up},          {39, TStr::Trans_General_ShortCut_Right},
    {40, TStr::Trans_General_ShortCut_Down},        {44, TStr::Trans_General_ShortCut_PrintScreen},
    {45, TStr::Trans_General_ShortCut_Insert},      {46, TStr::Trans_General_ShortCut_Delete},
    {93, TStr::Trans_General_ShortCut_Application}, {106, TStr::Trans_General_ShortCut_NumMultiply},
    {107, TStr::Trans_General_ShortCut_NumAdd},     {109, TStr::Trans_General_ShortCut_NumSubtract},
    {110, TStr::Trans_General_ShortCut_NumDecimal}, {111, TStr::Trans_General_ShortCut_NumDivide},
    {144, TStr::Trans_General_ShortCut_NumLock},    {145, TStr::Trans_General_ShortCut_ScrollLock},
};

// The punctuation keys of a US keyboard, named by their unshifted character.
struct TKeyCharacter {
    // Matches the punctuation codes in KeyCodes; a code added there without a row here or in
    // KeyNames has no text, and ShortCutText then returns an empty string for it.
    int Code;
    char Character;
};
constexpr TKeyCharacter KeyCharacters[] = {{186, ';'}, {187, '='}, {188, ','},  {189, '-'}, {190, '.'}, {191, '/'},
                                           {192, '`'}, {219, '['}, {220, '\\'}, {221, ']'}, {222, '\''}};

// The reverse of KeyCode for display: takes the key code alone, without modifier bits, and returns
// its name, or an empty string when the code is unknown. The ranges that can be computed come
// first, then the two tables.
QString KeyName(int Code)
{
    // These codes equal their characters: 65 gives "A" and 48 gives "0".
    if ((Code >= '0' && Code <= '9') || (Code >= 'A' && Code <= 'Z'))
        return QString(QChar(Code));
    // Pad digits are shown like those of the digit row: 101 and 53 both read "5", although they
    // are different shortcuts.
    if (Code >= 96 && Code <= 105)
        return QString(QChar('0' + Code - 96));
    // 112 is F1, so the number is the code less 111: 115 gives "F4".
    if (Code >= 112 && Code <= 135)
        return QStringLiteral("F%1").arg(Code - 111);
    for (const TKeyName &Entry : KeyNames)
        if (Entry.Code == Code)
            return Tr(Entry.Name);
    for (const TKeyCharacter &Entry : KeyCharacters)
        if (Entry.Code == Code)
            return QString(QLatin1Char(Entry.Character));
    // The empty name tells ShortCutText that there is nothing to show.
    return {};
}

} // namespace

// Hands out the live list, not a copy. The reference stays usable after LoadShortCuts, but
// pointers and iterators to its entries do not, because the entries are replaced.
const std::vector<TShortCut> &ShortCutList()
{
    return List();
}

// Reads every row of the table, also those bound to no menu item, and then rebuilds the list. Each
// value is taken from the file or from the defaults, not from what was set before, so a second
// load leaves nothing behind from the first.
void LoadShortCuts(const TMemIniFile &Ini)
{
    const QString Section = QStringLiteral("ShortCut");
    for (int I = 0; I < SettingCount; ++I) {
        // A missing key gives the default of its row, so a configuration without this section
        // yields the standard shortcuts.
        const int Value = Ini.ReadInteger(Section, QLatin1String(Settings[I].Name), Settings[I].Default);
        // Anything outside 16 bits, such as -1 or 70000, falls back to the default. 0 is inside
        // the range and is kept, which is how a configuration switches off a shortcut that has a
        // default.
        Values[size_t(I)] = Value >= 0 && Value <= 0xFFFF ? Value : Settings[I].Default;
    }
    // Must follow the loop, because the list copies the numbers out of Values. The assignment ends
    // the life of the old entries: a pointer got earlier from FindShortCut or FindShortCutOfItem
    // must not be used after this.
    List() = BuildList();
}

// Finds the entry for a number made by ShortCutValue, or nullptr when nothing is bound to it. The
// first match in table order wins: with the defaults 113 (F2) belongs to both "FileMenu_Rename"
// and "FilePopup_Rename", and the first is returned. The pointer is valid until the next
// LoadShortCuts.
const TShortCut *FindShortCut(int Value)
{
    // Unbound entries hold 0, the same number ShortCutValue returns for a key that is no shortcut.
    // Without this test such a key would match the first unbound entry, by default
    // "EditMenu_GoToFolder_Windows".
    if (Value == 0)
        return nullptr;
    for (const TShortCut &Entry : List())
        if (Entry.Value == Value)
            return &Entry;
    return nullptr;
}

// Looks up by menu item instead of by key; the comparison is exact, including letter case. An
// entry is returned even when its Value is 0, so callers have to expect an item without a
// shortcut. nullptr means that the list does not know the item.
const TShortCut *FindShortCutOfItem(const QString &MenuItem)
{
    for (const TShortCut &Entry : List())
        if (MenuItem == QLatin1String(Entry.MenuItem))
            return &Entry;
    return nullptr;
}

// Packs a key press into the number form of the table, or returns 0 when it can be no shortcut.
// Ctrl+C, for example, becomes 16384 + 67 = 16451. The result is meant for FindShortCut, which
// treats 0 as "no entry", so the two can be chained without a test in between.
int ShortCutValue(int Key, Qt::KeyboardModifiers Modifiers, quint32 NativeScanCode)
{
    // Shift+Tab arrives as its own key.
    if (Key == Qt::Key_Backtab) {
        // Rewritten as Tab with Shift, so the key gets the code 9 and the result is 8192 + 9 =
        // 8201. KeyCode has no entry for Key_Backtab and would return 0.
        Key = Qt::Key_Tab;
        Modifiers |= Qt::ShiftModifier;
    }
    // A combination with a modifier the value cannot hold is no shortcut of the table.
    if (Modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier))
        return 0;
    // The pad modifier only steers the choice of the code and leaves no bit of its own in the
    // result: plus on the pad is 107, plus on the main block 187.
    const int Code = KeyCode(Key, Modifiers & Qt::KeypadModifier, NativeScanCode);
    // Without a key code, the modifiers alone must not produce a number, or pressing just Ctrl
    // would look like a shortcut.
    if (Code == 0)
        return 0;
    // The parts can be joined with "|" because they do not overlap: the largest code is 222 and
    // fits the low byte, while the modifiers use the bits from 8192 up.
    return Code | (Modifiers & Qt::ShiftModifier ? smShift : 0) | (Modifiers & Qt::ControlModifier ? smCtrl : 0) |
           (Modifiers & Qt::AltModifier ? smAlt : 0);
}

// The text of a stored number for display, or an empty string for 0 and for a key code without a
// name. 24625, for example, splits into the low byte 49, which is "1", and the bits for Shift and
// Ctrl.
QString ShortCutText(int Value)
{
    const QString Name = KeyName(Value & 0xFF);
    // Decided by the key alone: a number that holds only modifiers shows nothing instead of an
    // unfinished combination.
    if (Name.isEmpty())
        return {};
    // Modifiers come in the fixed order Shift, Ctrl, Alt and the key last. Nothing is put between
    // the parts here, so a separator such as "+" has to be part of the translated modifier texts.
    QString Text;
    if (Value & smShift)
        Text += Tr(TStr::Trans_General_ShortCut_Shift);
    if (Value & smCtrl)
        Text += Tr(TStr::Trans_General_ShortCut_Ctrl);
    if (Value & smAlt)
        Text += Tr(TStr::Trans_General_ShortCut_Alt);
    return Text + Name;
}
