/*
 * Builds the menu bar and four popup menus, and ties each item's texts, handler and shortcut to
 * its object name. The Build methods create the actions and register them in FEntries;
 * ApplyTranslation then gives them their texts, so it runs after them and again for another
 * language. Item and Menu look actions up by name, On attaches a handler to a name, and
 * ShortCutKey turns a key into a name and calls the handler that On stored. Items that differ only
 * in a number carry it in their Tag property, which MenuTag reads.
 */
#include "MainMenu.h"

#include "app/core/ShortCuts.h"
#include "base/TranslationStrings.h"
#include "folders/ui/OwnerDrawnMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>

namespace {

// Caption and hint alternate, window 1 first, which is the layout AddWindowItems indexes. The View
// menu and the file popup both use this table, so a change of order here moves the texts in both
// menus.
const TStr SwapTexts[8] = {TStr::Trans_Main_ViewMenu_SwapFolder_Window1, TStr::Trans_Main_ViewMenu_SwapFolder_Window1_Hint,
                           TStr::Trans_Main_ViewMenu_SwapFolder_Window2, TStr::Trans_Main_ViewMenu_SwapFolder_Window2_Hint,
                           TStr::Trans_Main_ViewMenu_SwapFolder_Window3, TStr::Trans_Main_ViewMenu_SwapFolder_Window3_Hint,
                           TStr::Trans_Main_ViewMenu_SwapFolder_Window4, TStr::Trans_Main_ViewMenu_SwapFolder_Window4_Hint};
// Same alternating layout as SwapTexts, and likewise shared by the View menu and the file popup.
const TStr SameFolderTexts[8] = {
    TStr::Trans_Main_ViewMenu_SameFolder_Window1, TStr::Trans_Main_ViewMenu_SameFolder_Window1_Hint,
    TStr::Trans_Main_ViewMenu_SameFolder_Window2, TStr::Trans_Main_ViewMenu_SameFolder_Window2_Hint,
    TStr::Trans_Main_ViewMenu_SameFolder_Window3, TStr::Trans_Main_ViewMenu_SameFolder_Window3_Hint,
    TStr::Trans_Main_ViewMenu_SameFolder_Window4, TStr::Trans_Main_ViewMenu_SameFolder_Window4_Hint};

} // namespace

// The number AddItem stored on the action. A null action gives 0, and so does one without the
// property, such as the action of a submenu, because an invalid QVariant converts to 0. A result
// of 0 therefore doesn't prove that an item was tagged.
int MenuTag(const QAction *Action)
{
    return Action ? Action->property("Tag").toInt() : 0;
}

// Being a child of the menu bar, the object is deleted with it. The four popup menus get the bar
// as their parent too, though they are not added to it. ApplyTranslation has to come last: it
// walks FEntries, and an action registered after it would stay without a text until the next
// language change.
TMainMenu::TMainMenu(QMenuBar *Bar)
    : QObject(Bar)
{
    Build(Bar);
    BuildOptionsPopupMenu(Bar);
    BuildFilePopupMenu(Bar);
    BuildCopyMovePopupMenu(Bar);
    BuildDriveOptionsPopupMenu(Bar);
    ApplyTranslation();
}

// Creates a top-level menu. QMenuBar::addMenu does not take ownership, so the bar is passed as the
// parent as well. The entry has no hint, so ApplyTranslation sets a caption but no status tip.
QMenu *TMainMenu::AddMenu(QMenuBar *Bar, const char *Name, TStr Caption)
{
    auto *Menu = new TOwnerDrawnMenu(Bar);
    Menu->setObjectName(QString::fromLatin1(Name));
    // The lookup goes by the name of the action, not of the menu. Without this line neither Item
    // nor Menu would find the menu, although the QMenu itself has the same name.
    Menu->menuAction()->setObjectName(QString::fromLatin1(Name));
    Bar->addMenu(Menu);
    FEntries.push_back({Menu->menuAction(), Caption, std::nullopt, {}, {}});
    return Menu;
}

// Works like AddMenu, but hangs the new menu into another menu and registers a hint too. It sets
// no Tag, and it returns the menu so that the caller can fill it.
QMenu *TMainMenu::AddSubMenu(QMenu *Parent, const char *Name, TStr Caption, TStr Hint)
{
    auto *Menu = new TOwnerDrawnMenu(Parent);
    Menu->setObjectName(QString::fromLatin1(Name));
    Menu->menuAction()->setObjectName(QString::fromLatin1(Name));
    Parent->addMenu(Menu);
    FEntries.push_back({Menu->menuAction(), Caption, Hint, {}, {}});
    return Menu;
}

// Creates an action owned by Menu and appends it, so the order of the calls is the order on
// screen. The text is left empty here; only the string identifiers go into FEntries. Name must be
// unique among all menus, since Entry stops at the first match.
QAction *TMainMenu::AddItem(QMenu *Menu, const char *Name, TStr Caption, TStr Hint, int Tag)
{
    auto *Action = new QAction(Menu);
    Action->setObjectName(QString::fromLatin1(Name));
    Action->setProperty("Tag", Tag);
    Menu->addAction(Action);
    FEntries.push_back({Action, Caption, Hint, {}, {}});
    return Action;
}

// The string goes into the caption slot of the entry, so ApplyTranslation sets it as the
// separator's text and gives it no status tip. Separators made with QMenu::addSeparator directly
// are not registered and stay without a text.
void TMainMenu::AddSeparator(QMenu *Menu, TStr Hint)
{
    // A separator carries a section text where its language string has one.
    QAction *Separator = Menu->addSeparator();
    FEntries.push_back({Separator, Hint, std::nullopt, {}, {}});
}

// Fills the menu bar from left to right. The names are keys, compared letter by letter by Entry
// and also used to find an item's shortcut, so renaming an item here means renaming it wherever it
// is looked up, odd spellings included.
void TMainMenu::Build(QMenuBar *Bar)
{
    QMenu *File = AddMenu(Bar, "MainMenu_File", TStr::Trans_Main_MainMenu_File);
    AddItem(File, "FileMenu_View", TStr::Trans_Main_FileMenu_View, TStr::Trans_Main_FileMenu_View_Hint);
    AddItem(File, "FileMenu_Edit", TStr::Trans_Main_FileMenu_Edit, TStr::Trans_Main_FileMenu_Edit_Hint);
    File->addSeparator();
    AddItem(File, "FileMenu_CopyTo", TStr::Trans_Main_FileMenu_CopyTo, TStr::Trans_Main_FileMenu_CopyTo_Hint);
    AddItem(File, "FileMenu_MoveTo", TStr::Trans_Main_FileMenu_MoveTo, TStr::Trans_Main_FileMenu_MoveTo_Hint);
    AddItem(File, "FileMenu_Delete", TStr::Trans_Main_FileMenu_Delete, TStr::Trans_Main_FileMenu_Delete_Hint);
    AddItem(File, "FileMenu_Rename", TStr::Trans_Main_FileMenu_Rename, TStr::Trans_Main_FileMenu_Rename_Hint);
    File->addSeparator();
    AddItem(File, "FileMenu_CreateMD5", TStr::Trans_Main_FileMenu_CreateMD5, TStr::Trans_Main_FileMenu_CreateMD5_Hint);
    File->addSeparator();
    AddItem(File, "MainMenu_Close", TStr::Trans_Main_MainMenu_Close, TStr::Trans_Main_MainMenu_Close_Hint);

    QMenu *Edit = AddMenu(Bar, "MainMenu_Edit", TStr::Trans_Main_MainMenu_Edit);
    AddItem(Edit, "EditMenu_Open", TStr::Trans_Main_EditMenu_Open, TStr::Trans_Main_EditMenu_Open_Hint);
    Edit->addSeparator();
    // The next four items borrow the texts of the file popup but have names of their own. To On
    // and to the shortcut lookup they are separate items, so each needs its own handler even where
    // the popup's item does the same.
    AddItem(Edit, "EditMenu_Copy", TStr::Trans_FilePopup_Copy, TStr::Trans_FilePopup_Copy_Hint);
    AddItem(Edit, "EditMenu_Paste", TStr::Trans_FilePopup_Paste, TStr::Trans_FilePopup_Paste_Hint);
    AddItem(Edit, "EditMenu_Move", TStr::Trans_FilePopup_Move, TStr::Trans_FilePopup_Move_Hint);
    AddItem(Edit, "EditMenu_Delete", TStr::Trans_FilePopup_Delete, TStr::Trans_FilePopup_Delete_Hint);
    Edit->addSeparator();
    BuildGoToFolderMenu(Edit);
    Edit->addSeparator();
    AddItem(Edit, "EditMenu_SelectAll", TStr::Trans_Main_EditMenu_SelectAll, TStr::Trans_Main_EditMenu_SelectAll_Hint);
    AddItem(Edit, "EditMenu_SelectNone", TStr::Trans_Main_EditMenu_SelectNone, TStr::Trans_Main_EditMenu_SelectNone_Hint);
    AddItem(Edit, "EditMenu_InvertSelection", TStr::Trans_Main_EditMenu_InvertSelection,
            TStr::Trans_Main_EditMenu_InvertSelection_Hint);
    AddItem(Edit, "EditMenu_SelectMask", TStr::Trans_Main_EditMenu_SelectMask, TStr::Trans_Main_EditMenu_SelectMask_Hint);
    QMenu *Compare = AddSubMenu(Edit, "EditMenu_FastCompare", TStr::Trans_Main_EditMenu_FastCompare,
                                TStr::Trans_Main_EditMenu_FastCompare_Hint);
    // The tags of these four items are window numbers, 1 to 4, counted as in TMainForm::FileView,
    // which subtracts 1 to get the array index.
    AddItem(Compare, "EditMenu_FastCompare_Window1", TStr::Trans_Main_EditMenu_FastCompare_Window1,
            TStr::Trans_Main_EditMenu_FastCompare_Window1_Hint, 1);
    AddItem(Compare, "EditMenu_FastCompare_Window2", TStr::Trans_Main_EditMenu_FastCompare_Window2,
            TStr::Trans_Main_EditMenu_FastCompare_Window2_Hint, 2);
    AddItem(Compare, "EditMenu_FastCompare_Window3", TStr::Trans_Main_EditMenu_FastCompare_Window3,
            TStr::Trans_Main_EditMenu_FastCompare_Window3_Hint, 3);
    AddItem(Compare, "EditMenu_FastCompare_Window4", TStr::Trans_Main_EditMenu_FastCompare_Window4,
            TStr::Trans_Main_EditMenu_FastCompare_Window4_Hint, 4);
    AddSeparator(Edit, TStr::Trans_Main_EditMenu_Seperator_3_Hint);
    AddItem(Edit, "EditMenu_GoToParentFolder", TStr::Trans_Main_EditMenu_GoToParentFolder,
            TStr::Trans_Main_EditMenu_GoToParentFolder_Hint);
    AddItem(Edit, "EditMenu_GoToRootFolder", TStr::Trans_Main_EditMenu_GoToRootFolder,
            TStr::Trans_Main_EditMenu_GoToRootFolder_Hint);

    QMenu *View = AddMenu(Bar, "MainMenu_View", TStr::Trans_Main_MainMenu_View);
    AddItem(View, "View_Console", TStr::Trans_Main_ViewMenu_Console, TStr::Trans_Main_ViewMenu_Console_Hint);
    QMenu *Themes = AddSubMenu(View, "View_Themes", TStr::Trans_Main_ViewMenu_Themes, TStr::Trans_Main_ViewMenu_Themes_Hint);
    AddItem(Themes, "View_Themes_Default", TStr::Trans_Main_ViewMenu_Themes_Default, TStr::Trans_Main_ViewMenu_Themes_Default_Hint);
    AddItem(Themes, "View_Themes_Black", TStr::Trans_Main_ViewMenu_Themes_Black, TStr::Trans_Main_ViewMenu_Themes_Black_Hint);
    AddItem(Themes, "View_Themes_Classic", TStr::Trans_Main_ViewMenu_Themes_Classic, TStr::Trans_Main_ViewMenu_Themes_Classic_Hint);
    // The tags 1 and 2 tell this item from the next one, so one handler can serve both by reading
    // MenuTag.
    AddItem(View, "View_Refresh", TStr::Trans_Main_ViewMenu_Refresh, TStr::Trans_Main_ViewMenu_Refresh_Hint, 1);
    AddItem(View, "View_Refresh_All", TStr::Trans_Main_ViewMenu_RefreshAll, TStr::Trans_Main_ViewMenu_RefreshAll_Hint, 2);
    AddItem(View, "View_Previews", TStr::Trans_Main_ViewMenu_Previews, TStr::Trans_Main_ViewMenu_Previews_Hint);

    QMenu *Style = AddSubMenu(View, "View_ViewStyle", TStr::Trans_Main_ViewMenu_ViewStyle, TStr::Trans_Main_ViewMenu_ViewStyle_Hint);
    // The tag equals the number of windows in the item's name, from 1 to 4.
    AddItem(Style, "View_ViewStyle_OneWindow", TStr::Trans_Main_ViewMenu_ViewStyle_OneWindow, TStr::Trans_Main_ViewMenu_ViewStyle_OneWindow_Hint, 1);
    AddItem(Style, "View_ViewStyle_TwoWindows", TStr::Trans_Main_ViewMenu_ViewStyle_TwoWindows, TStr::Trans_Main_ViewMenu_ViewStyle_TwoWindows_Hint, 2);
    AddItem(Style, "View_ViewStyle_ThreeWindows", TStr::Trans_Main_ViewMenu_ViewStyle_ThreeWindows, TStr::Trans_Main_ViewMenu_ViewStyle_ThreeWindows_Hint, 3);
    AddItem(Style, "View_ViewStyle_FourWindows", TStr::Trans_Main_ViewMenu_ViewStyle_FourWindows, TStr::Trans_Main_ViewMenu_ViewStyle_FourWindows_Hint, 4);
    // Has to follow the last AddItem for this menu, because MakeExclusive takes in only the
    // actions that exist when it is called.
    MakeExclusive(Style);

    QMenu *Split = AddSubMenu(View, "View_SplitView", TStr::Trans_Main_ViewMenu_SplitView, TStr::Trans_Main_ViewMenu_SplitView_Hint);
    // One row for each split group: the submenu's name, the names of its three items, then the
    // submenu's caption and hint. The items' own texts are the same in each group and come from
    // Percent below.
    const struct {
        const char *Menu, *Items[3];
        TStr Caption, Hint;
    } Groups[] = {
        {"View_SplitView_LeftVertical", {"View_SplitView_LeftVertical_0", "View_SplitView_LeftVertical_50", "View_SplitView_LeftVertical_100"},
         TStr::Trans_Main_ViewMenu_SplitView_V1, TStr::Trans_Main_ViewMenu_SplitView_V1_Hint},
        {"View_SplitView_RightVertical", {"View_SplitView_RightVertical_0", "View_SplitView_RightVertical_50", "View_SplitView_RightVertical_100"},
         TStr::Trans_Main_ViewMenu_SplitView_V2, TStr::Trans_Main_ViewMenu_SplitView_V2_Hint},
        {"View_SplitView_Horizontal", {"View_SplitView_Horizontal_0", "View_SplitView_Horizontal_50", "View_SplitView_Horizontal_100"},
         TStr::Trans_Main_ViewMenu_SplitView_H, TStr::Trans_Main_ViewMenu_SplitView_H_Hint},
    };
    // Caption and hint for the three positions, in the same order as the names in Items. Both are
    // read with the index Tag - 1, so a new position has to be added to both and to the loop's
    // upper limit.
    const TStr Percent[3][2] = {{TStr::Trans_Main_ViewMenu_SplitView_0Perc, TStr::Trans_Main_ViewMenu_SplitView_0Perc_Hint},
                                {TStr::Trans_Main_ViewMenu_SplitView_50Perc, TStr::Trans_Main_ViewMenu_SplitView_50Perc_Hint},
                                {TStr::Trans_Main_ViewMenu_SplitView_100Perc, TStr::Trans_Main_ViewMenu_SplitView_100Perc_Hint}};
    for (const auto &Group : Groups) {
        QMenu *Sub = AddSubMenu(Split, Group.Menu, Group.Caption, Group.Hint);
        // The tag is the position's ordinal, not its percentage: Tag 2 takes Items[1], the name
        // ending in _50, and the texts in Percent[1]. The tags 1 to 3 repeat in each group, so a
        // handler must also know which submenu the item belongs to, as the Group parameter of
        // TMainForm::View_SplitViewClick shows.
        for (int Tag = 1; Tag <= 3; ++Tag)
            AddItem(Sub, Group.Items[Tag - 1], Percent[Tag - 1][0], Percent[Tag - 1][1], Tag);
    }

    QMenu *Swap = AddSubMenu(View, "View_Swap", TStr::Trans_Main_ViewMenu_SwapFolder, TStr::Trans_Main_ViewMenu_SwapFolder_Hint);
    AddWindowItems(Swap, "View_Swap_Window", SwapTexts);
    QMenu *Same = AddSubMenu(View, "View_SameFolder", TStr::Trans_Main_ViewMenu_SameFolder, TStr::Trans_Main_ViewMenu_SameFolder_Hint);
    AddWindowItems(Same, "View_SameFolder_Window", SameFolderTexts);
    AddItem(View, "View_Log", TStr::Trans_Main_ViewMenu_Log, TStr::Trans_Main_ViewMenu_Log_Hint);

    QMenu *Tools = AddMenu(Bar, "MainMenu_Tools", TStr::Trans_Main_MainMenu_Tools);
    AddItem(Tools, "Tools_Edit", TStr::Trans_Main_ToolsMenu_Edit, TStr::Trans_Main_ToolsMenu_Edit_Hint);
    // This separator is the last thing added to the menu here, so actions appended to it later
    // stand below the separator, apart from the edit item.
    AddSeparator(Tools, TStr::Trans_Main_ToolsMenu_Seperator_1_Hint);

    QMenu *Extras = AddMenu(Bar, "MainMenu_Extras", TStr::Trans_Main_MainMenu_Extras);
    AddItem(Extras, "Extras_ProcessList", TStr::Trans_Main_ExtrasMenu_ProcessList, TStr::Trans_Main_ExtrasMenu_ProcessList_Hint);
    AddItem(Extras, "Extras_SoftwareList", TStr::Trans_Main_ExtrasMenu_SoftwareList, TStr::Trans_Main_ExtrasMenu_SoftwareList_Hint);
    AddItem(Extras, "Extras_DosCommand", TStr::Trans_Main_ExtrasMenu_DosCommand, TStr::Trans_Main_ExtrasMenu_DosCommand_Hint);
    AddItem(Extras, "Extras_SynchronizeFolders", TStr::Trans_Main_ExtrasMenu_SyncFolders, TStr::Trans_Main_ExtrasMenu_SyncFolders_Hint);
    AddItem(Extras, "Extras_Search", TStr::Trans_Main_ExtrasMenu_Search, TStr::Trans_Main_ExtrasMenu_Search_Hint);
    AddItem(Extras, "Extras_FileSplit", TStr::Trans_Main_ExtrasMenu_FileSplit, TStr::Trans_Main_ExtrasMenu_FileSplit_Hint);
    AddItem(Extras, "Extras_DriveList", TStr::Trans_Main_ExtrasMenu_DriveList, TStr::Trans_Main_ExtrasMenu_DriveList_Hint);
    AddItem(Extras, "Extras_VirtualDrives", TStr::Trans_Main_ExtrasMenu_VirtualDrive, TStr::Trans_Main_ExtrasMenu_VirtualDrive_Hint);

    QMenu *Configuration = AddMenu(Bar, "MainMenu_Configuration", TStr::Trans_Main_MainMenu_Configuration);
    AddItem(Configuration, "Configuration_Settings", TStr::Trans_Main_Configuration_Settings, TStr::Trans_Main_Configuration_Settings_Hint);

    // The about menu has no caption of its own in the language strings: it shows "?".
    auto *About = new TOwnerDrawnMenu(Bar);
    // The title is set directly and the menu is not registered in FEntries. ApplyTranslation
    // therefore never replaces the "?", and Item and Menu return null for MainMenu_About. The
    // items inside are registered as usual and can be looked up.
    About->setTitle(QStringLiteral("?"));
    About->setObjectName(QStringLiteral("MainMenu_About"));
    Bar->addMenu(About);
    AddItem(About, "AboutMenu_Help", TStr::Trans_Main_AboutMenu_Help, TStr::Trans_Main_AboutMenu_Help_Hint);
    AddItem(About, "AboutMenu_UpdateOV", TStr::Trans_Main_AboutMenu_UpdateOV, TStr::Trans_Main_AboutMenu_UpdateOV_Hint);
    AddItem(About, "AboutMenu_About", TStr::Trans_Main_AboutMenu_About, TStr::Trans_Main_AboutMenu_About_Hint);
}

// Adds the submenu at the place in the Edit menu where Build calls it, between two separators. The
// first three items have names of their own and no special folder number; the table supplies the
// numbered ones.
void TMainMenu::BuildGoToFolderMenu(QMenu *Edit)
{
    QMenu *GoTo = AddSubMenu(Edit, "EditMenu_GoToFolder", TStr::Trans_Main_EditMenu_GoToFolder,
                             TStr::Trans_Main_EditMenu_GoToFolder_Hint);
    AddItem(GoTo, "EditMenu_GoToFolder_Select", TStr::Trans_Main_EditMenu_GoToFolder_Select,
            TStr::Trans_Main_EditMenu_GoToFolder_Select_Hint);
    GoTo->addSeparator();
    AddItem(GoTo, "EditMenu_GoToFolder_Orvanel", TStr::Trans_Main_EditMenu_GoToFolder_OV,
            TStr::Trans_Main_EditMenu_GoToFolder_OV_Hint);
    AddItem(GoTo, "EditMenu_GoToFolder_Windows", TStr::Trans_Main_EditMenu_GoToFolder_Windows,
            TStr::Trans_Main_EditMenu_GoToFolder_Windows_Hint);
    AddSeparator(GoTo, TStr::Trans_Main_EditMenu_GoToFolder_Seperator_2_Hint);
    // The tag is the special folder's number (12 has no item); SpecialFolderName gives its name.
    const struct {
        // Name is the lookup key and Tag the folder number. The rows can be reordered to change
        // the menu without changing which folder an item stands for, as the number is written out
        // and not derived from the position. The numbers run from 1 to 23 with 12 left out.
        const char *Name;
        TStr Caption, Hint;
        int Tag;
    } Folders[] = {
        {"EditMenu_GoToFolder_Cache", TStr::Trans_Main_EditMenu_GoToFolder_Cache,
         TStr::Trans_Main_EditMenu_GoToFolder_Cache_Hint, 1},
        {"EditMenu_GoToFolder_Cockies", TStr::Trans_Main_EditMenu_GoToFolder_Cockies,
         TStr::Trans_Main_EditMenu_GoToFolder_Cockies_Hint, 2},
        {"EditMenu_GoToFolder_Desktop", TStr::Trans_Main_EditMenu_GoToFolder_Desktop,
         TStr::Trans_Main_EditMenu_GoToFolder_Desktop_Hint, 3},
        {"EditMenu_GoToFolder_Favorites", TStr::Trans_Main_EditMenu_GoToFolder_Favorites,
         TStr::Trans_Main_EditMenu_GoToFolder_Favorites_Hint, 4},
        {"EditMenu_GoToFolder_Fonts", TStr::Trans_Main_EditMenu_GoToFolder_Fonts,
         TStr::Trans_Main_EditMenu_GoToFolder_Fonts_Hint, 5},
        {"EditMenu_GoToFolder_History", TStr::Trans_Main_EditMenu_GoToFolder_History,
         TStr::Trans_Main_EditMenu_GoToFolder_History_Hint, 6},
        {"EditMenu_GoToFolder_LocalAppData", TStr::Trans_Main_EditMenu_GoToFolder_LocalAppData,
         TStr::Trans_Main_EditMenu_GoToFolder_LocalAppData_Hint, 7},
        {"EditMenu_GoToFolder_LocalSettings", TStr::Trans_Main_EditMenu_GoToFolder_LocalSettings,
         TStr::Trans_Main_EditMenu_GoToFolder_LocalSettings_Hint, 8},
        {"EditMenu_GoToFolder_MyPictures", TStr::Trans_Main_EditMenu_GoToFolder_MyPictures,
         TStr::Trans_Main_EditMenu_GoToFolder_MyPictures_Hint, 9},
        {"EditMenu_GoToFolder_NetHood", TStr::Trans_Main_EditMenu_GoToFolder_NetHood,
         TStr::Trans_Main_EditMenu_GoToFolder_NetHood_Hint, 10},
        {"EditMenu_GoToFolder_PersonalData", TStr::Trans_Main_EditMenu_GoToFolder_PersonalData,
         TStr::Trans_Main_EditMenu_GoToFolder_PersonalData_Hint, 11},
        {"EditMenu_GoToFolder_Programs", TStr::Trans_Main_EditMenu_GoToFolder_Programs,
         TStr::Trans_Main_EditMenu_GoToFolder_Programs_Hint, 13},
        {"EditMenu_GoToFolder_Recent", TStr::Trans_Main_EditMenu_GoToFolder_Recent,
         TStr::Trans_Main_EditMenu_GoToFolder_Recent_Hint, 14},
        {"EditMenu_GoToFolder_SendTo", TStr::Trans_Main_EditMenu_GoToFolder_SendTo,
         TStr::Trans_Main_EditMenu_GoToFolder_SendTo_Hint, 15},
        {"EditMenu_GoToFolder_StartMenu", TStr::Trans_Main_EditMenu_GoToFolder_StartMenu,
         TStr::Trans_Main_EditMenu_GoToFolder_StartMenu_Hint, 16},
        {"EditMenu_GoToFolder_StartUp", TStr::Trans_Main_EditMenu_GoToFolder_Startup,
         TStr::Trans_Main_EditMenu_GoToFolder_Startup_Hint, 17},
        {"EditMenu_GoToFolder_Templates", TStr::Trans_Main_EditMenu_GoToFolder_Templates,
         TStr::Trans_Main_EditMenu_GoToFolder_Templates_Hint, 18},
        // The user folders of this desktop that the list above lacks.
        {"EditMenu_GoToFolder_Downloads", TStr::Trans_Main_EditMenu_GoToFolder_Downloads,
         TStr::Trans_Main_EditMenu_GoToFolder_Downloads_Hint, 19},
        {"EditMenu_GoToFolder_Music", TStr::Trans_Main_EditMenu_GoToFolder_Music,
         TStr::Trans_Main_EditMenu_GoToFolder_Music_Hint, 20},
        {"EditMenu_GoToFolder_Videos", TStr::Trans_Main_EditMenu_GoToFolder_Videos,
         TStr::Trans_Main_EditMenu_GoToFolder_Videos_Hint, 21},
        {"EditMenu_GoToFolder_Public", TStr::Trans_Main_EditMenu_GoToFolder_Public,
         TStr::Trans_Main_EditMenu_GoToFolder_Public_Hint, 22},
        {"EditMenu_GoToFolder_Trash", TStr::Trans_Main_EditMenu_GoToFolder_Trash,
         TStr::Trans_Main_EditMenu_GoToFolder_Trash_Hint, 23},
    };
    for (const auto &Folder : Folders)
        AddItem(GoTo, Folder.Name, Folder.Caption, Folder.Hint, Folder.Tag);
}

// Items named <Prefix>1 .. 4, tagged 1..4; Texts holds caption and hint of each in turn.
void TMainMenu::AddWindowItems(QMenu *Menu, const char *Prefix, const TStr (&Texts)[8])
{
    // N = 1 takes Texts[0] and Texts[1], N = 4 takes Texts[6] and Texts[7]; the parameter type
    // makes the compiler reject an array of any other length. The pointer from qPrintable is valid
    // only until the end of this statement, which is enough because AddItem copies the name into a
    // QString.
    for (int N = 1; N <= 4; ++N)
        AddItem(Menu, qPrintable(QString::fromLatin1(Prefix) + QString::number(N)), Texts[2 * N - 2], Texts[2 * N - 1], N);
}

void TMainMenu::BuildFilePopupMenu(QWidget *Parent)
{
    // The menu itself is kept in a member and not in FEntries, so Menu("FilePopupMenu") finds
    // nothing, while its items and submenus are found by name like those of the menu bar.
    QMenu *Menu = FFilePopupMenu = new TOwnerDrawnMenu(Parent);
    Menu->setObjectName(QStringLiteral("FilePopupMenu"));
    AddItem(Menu, "FilePopup_Run", TStr::Trans_FilePopup_Run, TStr::Trans_FilePopup_Run_Hint);
    // Only the submenu is created, with no items in it. Code that fills it can get it with
    // Menu("FilePopup_OpenWith").
    AddSubMenu(Menu, "FilePopup_OpenWith", TStr::Trans_FilePopup_OpenWidth, TStr::Trans_FilePopup_OpenWidth_Hint);
    AddItem(Menu, "FilePopup_PreviewFile", TStr::Trans_FilePopup_PreviewFile, TStr::Trans_FilePopup_PreviewFile_Hint);
    QMenu *With = AddSubMenu(Menu, "FilePopup_PreviewFileWith", TStr::Trans_FilePopup_PreviewFileWith,
                             TStr::Trans_FilePopup_PreviewFileWith_Hint);
    // These tags start at 0, unlike the window and style tags. MenuTag also returns 0 for a null
    // or untagged action, so a handler can't use 0 here as a sign that nothing was chosen.
    AddItem(With, "FilePopup_PreviewFileWith_Text", TStr::Trans_FilePopup_PreviewFileWith_Text,
            TStr::Trans_FilePopup_PreviewFileWith_Text_Hint, 0);
    AddItem(With, "FilePopup_PreviewFileWith_Hex", TStr::Trans_FilePopup_PreviewFileWith_Hex,
            TStr::Trans_FilePopup_PreviewFileWith_Hex_Hint, 1);
    AddItem(With, "FilePopup_PreviewFileWith_Picture", TStr::Trans_FilePopup_PreviewFileWith_Picture,
            TStr::Trans_FilePopup_PreviewFileWith_Picture_Hint, 2);
    AddItem(With, "FilePopup_PreviewFileWith_Media", TStr::Trans_FilePopup_PreviewFileWith_Media,
            TStr::Trans_FilePopup_PreviewFileWith_Media_Hint, 3);
    AddItem(With, "FilePopup_PreviewFileWith_HTML", TStr::Trans_FilePopup_PreviewFileWith_HTML,
            TStr::Trans_FilePopup_PreviewFileWith_HTML_Hint, 4);
    Menu->addSeparator();
    AddItem(Menu, "FilePopup_Copy", TStr::Trans_FilePopup_Copy, TStr::Trans_FilePopup_Copy_Hint);
    AddItem(Menu, "FilePopup_Paste", TStr::Trans_FilePopup_Paste, TStr::Trans_FilePopup_Paste_Hint);
    AddItem(Menu, "FilePopup_Move", TStr::Trans_FilePopup_Move, TStr::Trans_FilePopup_Move_Hint);
    AddItem(Menu, "FilePopup_Delete", TStr::Trans_FilePopup_Delete, TStr::Trans_FilePopup_Delete_Hint);
    AddItem(Menu, "FilePopup_Rename", TStr::Trans_FilePopup_Rename, TStr::Trans_FilePopup_Rename_Hint);
    Menu->addSeparator();
    QMenu *New = AddSubMenu(Menu, "FilePopup_New", TStr::Trans_FilePopup_New, TStr::Trans_FilePopup_New_Hint);
    AddItem(New, "FilePopup_New_Folder", TStr::Trans_FilePopup_New_Folder, TStr::Trans_FilePopup_New_Folder_Hint);
    New->addSeparator();
    AddItem(New, "FilePopup_New_File", TStr::Trans_FilePopup_New_File, TStr::Trans_FilePopup_New_File_Hint);
    AddItem(New, "FilePopup_New_Textfile", TStr::Trans_FilePopup_New_TextFile, TStr::Trans_FilePopup_New_TextFile_Hint);
    AddItem(New, "FilePopup_New_HTMLFile", TStr::Trans_FilePopup_New_HTMLFile, TStr::Trans_FilePopup_New_HTMLFile_Hint);
    AddItem(New, "FilePopup_New_ZipFile", TStr::Trans_FilePopup_New_ZIPFile, TStr::Trans_FilePopup_New_ZIPFile_Hint);
    AddItem(Menu, "FilePopup_ShareFolder", TStr::Trans_FilePopup_ShareFolder, TStr::Trans_FilePopup_ShareFolder_Hint);
    Menu->addSeparator();
    // The items do the naming apart from those in the View menu: View_Swap_Window1 and
    // FilePopup_Swap_Window1 show the same text but are two entries, each with its own handler.
    AddWindowItems(AddSubMenu(Menu, "FilePopup_Swap", TStr::Trans_Main_ViewMenu_SwapFolder, TStr::Trans_Main_ViewMenu_SwapFolder_Hint),
                   "FilePopup_Swap_Window", SwapTexts);
    AddWindowItems(AddSubMenu(Menu, "FilePopup_SameFolder", TStr::Trans_Main_ViewMenu_SameFolder, TStr::Trans_Main_ViewMenu_SameFolder_Hint),
                   "FilePopup_SameFolder_Window", SameFolderTexts);
}

void TMainMenu::BuildCopyMovePopupMenu(QWidget *Parent)
{
    QMenu *Menu = FCopyMovePopupMenu = new TOwnerDrawnMenu(Parent);
    Menu->setObjectName(QStringLiteral("CopyMovePopupMenu"));
    // The heading: what is about to be copied or moved, set each time the menu opens and shown
    // also without extended menus.
    FCopyMoveCaption = Menu->addSeparator();
    // The heading is kept in a member and left out of FEntries, so a language change doesn't
    // overwrite the text it was last given. It is created before the window items because it has
    // to stand above them.
    FCopyMoveCaption->setObjectName(QStringLiteral("CopyMovePopup_Seperator1"));
    TOwnerDrawnMenu::SetForcedHeading(FCopyMoveCaption);
    const TStr Texts[8] = {TStr::Trans_CopyMovePopup_Window1, TStr::Trans_CopyMovePopup_Window1_Hint,
                           TStr::Trans_CopyMovePopup_Window2, TStr::Trans_CopyMovePopup_Window2_Hint,
                           TStr::Trans_CopyMovePopup_Window3, TStr::Trans_CopyMovePopup_Window3_Hint,
                           TStr::Trans_CopyMovePopup_Window4, TStr::Trans_CopyMovePopup_Window4_Hint};
    // Gives CopyMovePopup_Window1 to CopyMovePopup_Window4 with the tags 1 to 4, so the tag names
    // the target window directly.
    AddWindowItems(Menu, "CopyMovePopup_Window", Texts);
}

// Built the same way as the file popup: the menu in a member, its items in FEntries. No item here
// is given a number, so each is identified by its name alone.
void TMainMenu::BuildDriveOptionsPopupMenu(QWidget *Parent)
{
    QMenu *Menu = FDriveOptionsPopupMenu = new TOwnerDrawnMenu(Parent);
    Menu->setObjectName(QStringLiteral("DriveOptionsPopupMenu"));
    AddItem(Menu, "DriveOptions_DriveProperties", TStr::Trans_DriveOptions_DrivePropteries,
            TStr::Trans_DriveOptions_DrivePropteries_Hint);
    Menu->addSeparator();
    AddItem(Menu, "DriveOptions_ConnectNetDrive", TStr::Trans_DriveOptions_ConnectNetDrive,
            TStr::Trans_DriveOptions_ConnectNetDrive_Hint);
    AddItem(Menu, "DriveOptions_DisconnectNetDrive", TStr::Trans_DriveOptions_DisconnectNetDrive,
            TStr::Trans_DriveOptions_DisconnectNetDrive_Hint);
    Menu->addSeparator();
    AddItem(Menu, "DriveOptions_FormatDrive", TStr::Trans_DriveOptions_FormatDrive, TStr::Trans_DriveOptions_FormatDrive_Hint);
    AddItem(Menu, "DriveOptions_EjectDrive", TStr::Trans_DriveOptions_EjectDrive, TStr::Trans_DriveOptions_EjectDrive_Hint);
}

// Fills the popup with the list options. Only the view style and sort submenus go through
// MakeExclusive; the other items are not made checkable here.
void TMainMenu::BuildOptionsPopupMenu(QWidget *Parent)
{
    QMenu *Menu = FOptionsPopupMenu = new TOwnerDrawnMenu(Parent);
    Menu->setObjectName(QStringLiteral("OptionsPopupMenu"));
    AddItem(Menu, "ListOptions_SubFolderSize", TStr::Trans_ListOptions_CountFolderSize, TStr::Trans_ListOptions_CountFolderSize_Hint);
    AddItem(Menu, "ListOptions_ShowHiddenFiles", TStr::Trans_ListOptions_ShowHiddenFiles, TStr::Trans_ListOptions_ShowHiddenFiles_Hint);
    AddItem(Menu, "ListOptions_WatchFolder", TStr::Trans_ListOptions_WatchFolder, TStr::Trans_ListOptions_WatchFolder_Hint);
    AddItem(Menu, "ListOptions_TreeVisible", TStr::Trans_ListOptions_TreeVisible, TStr::Trans_ListOptions_TreeVisible_Hint);
    Menu->addSeparator();
    QMenu *Coloring = AddSubMenu(Menu, "ListOptions_Coloring", TStr::Trans_ListOptions_Coloring, TStr::Trans_ListOptions_Coloring_Hint);
    AddItem(Coloring, "ListOptions_Coloring_Enabled", TStr::Trans_ListOptions_Coloring_Enabled, TStr::Trans_ListOptions_Coloring_Enabled_Hint);
    Coloring->addSeparator();
    // The tags 1 to 4 number the coloring kinds. The item that enables coloring stands above the
    // separator and is given no number, so it doesn't belong to this series. Several kinds can
    // apply together, which is why this submenu gets no exclusive group.
    AddItem(Coloring, "ListOptions_Coloring_Folder", TStr::Trans_ListOptions_Coloring_Folders, TStr::Trans_ListOptions_Coloring_Folders_Hint, 1);
    AddItem(Coloring, "ListOptions_Coloring_Hidden", TStr::Trans_ListOptions_Coloring_Hidden, TStr::Trans_ListOptions_Coloring_Hidden_Hint, 2);
    AddItem(Coloring, "ListOptions_Coloring_System", TStr::Trans_ListOptions_Coloring_System, TStr::Trans_ListOptions_Coloring_System_Hint, 3);
    AddItem(Coloring, "ListOptions_Coloring_SortHighlight", TStr::Trans_ListOptions_Coloring_SortHighlight,
            TStr::Trans_ListOptions_Coloring_SortHighlight_Hint, 4);
    AddItem(Menu, "ListOptions_GridCells", TStr::Trans_ListOptions_GridCells, TStr::Trans_ListOptions_GridCells_Hint);
    QMenu *Style = AddSubMenu(Menu, "ListOptions_ViewStyle", TStr::Trans_ListOptions_ViewStyle, TStr::Trans_ListOptions_ViewStyle_Hint);
    AddItem(Style, "ListOptions_ViewStyle_BigSymbols", TStr::Trans_ListOptions_ViewStyle_BigSymbols, TStr::Trans_ListOptions_ViewStyle_BigSymbols_Hint, 1);
    AddItem(Style, "ListOptions_ViewStyle_SmallSymbols", TStr::Trans_ListOptions_ViewStyle_SmallSymbols, TStr::Trans_ListOptions_ViewStyle_SmallSymbols_Hint, 2);
    AddItem(Style, "ListOptions_ViewStyle_List", TStr::Trans_ListOptions_ViewStyle_List, TStr::Trans_ListOptions_ViewStyle_List_Hint, 3);
    AddItem(Style, "ListOptions_ViewStyle_Report", TStr::Trans_ListOptions_ViewStyle_Report, TStr::Trans_ListOptions_ViewStyle_Report_Hint, 4);
    MakeExclusive(Style);
    QMenu *Sort = AddSubMenu(Menu, "ListOptions_Sort", TStr::Trans_ListOptions_Sort, TStr::Trans_ListOptions_Sort_Hint);
    // The tags 1 to 9 number the sort criteria in menu order. They are fixed values, so an item
    // inserted in between needs a new number and must not shift the others, or handlers reading
    // MenuTag would sort by another criterion.
    AddItem(Sort, "ListOptions_Sort_FileNames", TStr::Trans_ListOptions_Sort_FileName, TStr::Trans_ListOptions_Sort_FileName_Hint, 1);
    AddItem(Sort, "ListOptions_Sort_SubFiles", TStr::Trans_ListOptions_Sort_SubFiles, TStr::Trans_ListOptions_Sort_SubFiles_Hint, 2);
    AddItem(Sort, "ListOptions_Sort_SubFolders", TStr::Trans_ListOptions_Sort_SubFolders, TStr::Trans_ListOptions_Sort_SubFolders_Hint, 3);
    AddItem(Sort, "ListOptions_Sort_Size", TStr::Trans_ListOptions_Sort_FileSize, TStr::Trans_ListOptions_Sort_FileSize_Hint, 4);
    AddItem(Sort, "ListOptions_Sort_FileDate", TStr::Trans_ListOptions_Sort_FileDate, TStr::Trans_ListOptions_Sort_FileDate_Hint, 5);
    AddItem(Sort, "ListOptions_Sort_FileType", TStr::Trans_ListOptions_Sort_FileType, TStr::Trans_ListOptions_Sort_FileType_Hint, 6);
    AddItem(Sort, "ListOptions_Sort_FileAttr", TStr::Trans_ListOptions_Sort_FileAttr, TStr::Trans_ListOptions_Sort_FileAttr_Hint, 7);
    AddItem(Sort, "ListOptions_Sort_CreateDate", TStr::Trans_ListOptions_Sort_CreateDate, TStr::Trans_ListOptions_Sort_CreateDate_Hint, 8);
    AddItem(Sort, "ListOptions_Sort_AccessDate", TStr::Trans_ListOptions_Sort_AccessDate, TStr::Trans_ListOptions_Sort_AccessDate_Hint, 9);
    MakeExclusive(Sort);
}

// Makes a menu's items behave like radio buttons: checking one unchecks the one checked before. No
// item is checked yet, so the current choice has to be set afterwards. The menu owns the group.
// All its actions are taken in, separators and submenus too, so this suits only menus made of
// plain items.
void TMainMenu::MakeExclusive(QMenu *Menu)
{
    auto *Group = new QActionGroup(Menu);
    Group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (QAction *Action : Menu->actions()) {
        Action->setCheckable(true);
        Group->addAction(Action);
    }
}

// Searches the entries in order and returns the first whose action has this name, or null. The
// result points into FEntries itself, which lets On write the handler straight into the entry; it
// is meant for immediate use, not for keeping while entries are being added.
TMainMenu::TEntry *TMainMenu::Entry(const QString &Name)
{
    for (TEntry &Entry : FEntries)
        if (Entry.Action->objectName() == Name)
            return &Entry;
    return nullptr;
}

// The cast only lets this const method share the search in Entry, which changes nothing. An
// unknown name gives null, so callers have to test the result unless the name is certain to be
// registered.
QAction *TMainMenu::Item(const QString &Name) const
{
    const TEntry *Found = const_cast<TMainMenu *>(this)->Entry(Name);
    return Found ? Found->Action : nullptr;
}

// Null in two cases: the name is unknown, or it belongs to an item that opens no submenu. It works
// for top-level menus and submenus because AddMenu and AddSubMenu give the menu's action the same
// name.
QMenu *TMainMenu::Menu(const QString &Name) const
{
    QAction *Action = Item(Name);
    return Action ? Action->menu() : nullptr;
}

// Sets each registered text anew from its string identifier, never from the text shown before, so
// it can run any number of times without adding a second shortcut. Shortcuts are read again as
// well.
void TMainMenu::ApplyTranslation()
{
    for (const TEntry &Entry : FEntries) {
        // The menus draw the text after a tab as the item's shortcut.
        const QString ShortCut = MenuItemShortCutText(Entry.Action);
        // An item with the caption Copy and the shortcut text Ctrl+C becomes "Copy", a tab,
        // "Ctrl+C". Without a shortcut the tab is left out too.
        Entry.Action->setText(ShortCut.isEmpty() ? Tr(Entry.Caption)
                                                 : Tr(Entry.Caption) + QLatin1Char('\t') + ShortCut);
        // The owner-drawn menus show the hint as the item's second line.
        if (Entry.Hint)
            Entry.Action->setStatusTip(Tr(*Entry.Hint));
    }
}

// Connects an item to its handler and remembers the handler for ShortCutKey. Name must be
// registered and must not have a handler yet; the assertion checks both in debug builds only. One
// handler per item keeps a click and the shortcut doing the same thing.
void TMainMenu::On(const QString &Name, QObject *Context, std::function<void()> Handler)
{
    TEntry *Found = Entry(Name);
    Q_ASSERT(Found && !Found->Handler);
    // The copy for the shortcut has to be stored before the connect below, which moves Handler
    // away and leaves nothing to rely on in it.
    Found->Handler = Handler;
    Found->Context = Context;
    // Qt drops this connection when Context is destroyed. The stored copy is not covered by that,
    // which is why the entry keeps Context and ShortCutKey tests it before calling.
    connect(Found->Action, &QAction::triggered, Context, std::move(Handler));
}

// Tells whether a key press is one of the program's shortcuts and, with Run set, carries it out.
// With Run false nothing is called, so the caller can ask first and act later. False means that
// the key is no shortcut and is free for other use.
bool TMainMenu::ShortCutKey(const QKeyEvent &Key, bool Run)
{
    const TShortCut *ShortCut = FindShortCut(ShortCutValue(Key.key(), Key.modifiers(), Key.nativeScanCode()));
    if (!ShortCut)
        return false;
    const TEntry *Found = Entry(QLatin1String(ShortCut->MenuItem));
    // The key still counts as a shortcut when its item is missing or has no handler, so the answer
    // is true although nothing runs. The caller can then keep the key from reaching other
    // controls.
    if (!Run || !Found || !Found->Handler || !Found->Context)
        return true;
    // FRunningKey is true while a handler runs from the keyboard. The earlier value is kept
    // because a handler may run an event loop in which another shortcut arrives: the inner call
    // finds true and puts true back, and only the outermost one returns it to false.
    const bool Outer = std::exchange(FRunningKey, true);
    // The guard restores the flag on each way out, also when the handler throws.
    const auto Restore = qScopeGuard([this, Outer] { FRunningKey = Outer; });
    // The handler is called directly and not through QAction::trigger, so the action emits no
    // signal and an exclusive item's check mark does not move by itself.
    Found->Handler();
    return true;
}

// Finds the shortcut text for an item in two steps: first the program's shortcut table by object
// name, then the action's own QKeySequence. An empty result means there is none, and
// ApplyTranslation then leaves out the tab.
QString MenuItemShortCutText(const QAction *Item)
{
    if (!Item)
        return {};
    // The table comes first, so an item listed there shows the table's key even if its action has
    // a different one set.
    if (const TShortCut *ShortCut = FindShortCutOfItem(Item->objectName()))
        return ShortCutText(ShortCut->Value);
    if (Item->shortcut().isEmpty())
        return {};
    // Only the first combination of the sequence is used. The test above ensures that there is
    // one.
    const QKeyCombination Combination = Item->shortcut()[0];
    const QString Text = ShortCutText(ShortCutValue(Combination.key(), Combination.keyboardModifiers()));
    // If ShortCutText has no name for the key, Qt's own text for the whole sequence is shown, so
    // an item with a shortcut doesn't look as if it had none.
    return Text.isEmpty() ? Item->shortcut().toString(QKeySequence::NativeText) : Text;
}
