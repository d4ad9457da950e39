/*
 * Builds the settings dialog and moves values between its controls, the configuration and the open
 * file windows. The constructor creates a tree of ten nodes and a stack of pages, registers each
 * translatable widget with its text key, then translates, fills and selects the first page. Fill
 * copies FSettings and the live state of the file windows into the controls, and Apply takes the
 * opposite path, so a new setting needs a line in both. UpdateEnabled derives which controls are
 * usable from the host's abilities and the current ticks. Work outside the dialog, such as
 * switching the language or saving, goes through callbacks in FHost that may be unset.
 */
#include "Settings_main.h"

#include "MessageBoxes.h"
#include "app/core/Configuration.h"
#include "app/core/RegistrySettings.h"
#include "base/TranslationStrings.h"
#include "browser/core/FileList.h"
#include "browser/ui/DriveSelectionBar.h"
#include "browser/ui/FileListView_main.h"
#include "browser/ui/FileView_main.h"
#include "core/MemIniFile.h"
#include "folders/ui/PlainText.h"
#include "platform/SystemInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The about values are read from the file as they are; only the strings are converted at load.
QString WithLineBreaks(QString Text)
{
    // Text is a by-value copy, so replacing in place leaves the caller's string alone.
    return Text.replace(QLatin1String(LanguageLineBreak), QStringLiteral("\n"));
}

// Plain text is forced because a QLabel otherwise guesses the format and would render a
// translation or language-file value that looks like HTML as markup.
QLabel *PlainLabel(QWidget *Parent)
{
    auto *Label = new QLabel(Parent);
    Label->setTextFormat(Qt::PlainText);
    return Label;
}

} // namespace

// The order at the end matters: widgets are created without captions, ApplyTranslation gives them
// their texts, Fill sets their values, and SelectNode then shows the first page. FNoPage is
// created with FPages as its parent, so FPages has to be declared ahead of it in the class.
TSettings_Form::TSettings_Form(TConfiguration &Settings, THost Host, QWidget *Parent)
    : QDialog(Parent)
    , FSettings(Settings)
    , FHost(std::move(Host))
    , FTitle(PlainLabel(this))
    , FTree(new QTreeWidget(this))
    , FPages(new QStackedWidget(this))
    , FPageOfNode(10, nullptr)
    , FNoPage(new QWidget(FPages))
{
    setObjectName(QStringLiteral("Settings_Form"));
    FTitle->setObjectName(QStringLiteral("TitleCaption_Label"));
    FTitle->setStyleSheet(QStringLiteral("background: navy; color: white; font-weight: bold; padding: 4px;"));
    // FTexts pairs a widget with its text key; ApplyTranslation walks the list, so a widget left
    // out of it would never get a caption.
    FTexts.emplace_back(FTitle, TStr::Trans_SettingsForm_TitleCaption);

    FTree->setObjectName(QStringLiteral("SelectOption_TreeView"));
    FTree->setHeaderHidden(true);
    FTree->setRootIsDecorated(false);
    FTree->setMinimumWidth(150);
    FTree->setMaximumWidth(200);
    // The empty page is what SelectNode falls back to for a node that has no page of its own.
    FPages->addWidget(FNoPage);
    QTreeWidgetItem *ViewNode = nullptr;
    for (int Node = 0; Node < 10; ++Node) {
        // The four window nodes become children of the View node, which works only because View
        // has a lower number and has therefore been created by the time they are reached.
        const bool Window = Node >= snWindow1 && Node <= snWindow4;
        auto *Item = Window ? new QTreeWidgetItem(ViewNode) : new QTreeWidgetItem(FTree);
        // The node number travels with the item; SelectNode and ApplyTranslation identify items by
        // it and not by their position or caption.
        Item->setData(0, Qt::UserRole, Node);
        if (Node == snView)
            ViewNode = Item;
    }
    FTree->expandAll();
    // The item is null when the tree loses its current item; the page on show then stays.
    connect(FTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *Item) {
        if (Item)
            SelectNode(Item->data(0, Qt::UserRole).toInt());
    });

    BuildGeneralPage();
    BuildLanguagePage();
    BuildUpdatePage();
    BuildFileCopyPage();
    BuildViewPage();
    BuildGimicksPage();
    for (int N = 1; N <= 4; ++N)
        BuildWindowPage(N);

    auto *Buttons = new QHBoxLayout;
    auto AddButton = [&](const char *Name, TStr Caption) {
        auto *Button = new QPushButton(this);
        Button->setObjectName(QString::fromLatin1(Name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one
        // would then take the Enter key. With this off, Enter goes to the OK button, the one
        // marked as default.
        Button->setAutoDefault(false);
        FTexts.emplace_back(Button, Caption);
        Buttons->addWidget(Button);
        return Button;
    };
    Buttons->addStretch(1);
    QPushButton *Cancel = AddButton("Cancel_Button", TStr::Trans_SettingsForm_Cancel);
    QPushButton *Reset = AddButton("Reset_Button", TStr::Trans_SettingsForm_Reset);
    QPushButton *ApplyButton = AddButton("Apply_Button", TStr::Trans_SettingsForm_Apply);
    QPushButton *Ok = AddButton("Ok_Button", TStr::Trans_SettingsForm_OK);
    Ok->setDefault(true);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Reset does not restore factory values: it runs Fill again, which drops unapplied edits and
    // returns to what FSettings and the file windows hold now, including anything applied since
    // the dialog opened.
    connect(Reset, &QPushButton::clicked, this, &TSettings_Form::Fill);
    connect(ApplyButton, &QPushButton::clicked, this, &TSettings_Form::Apply);
    // OK is Apply followed by closing. Cancel merely closes, so it does not take back what an
    // earlier click on Apply has already stored.
    connect(Ok, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });

    auto *Middle = new QHBoxLayout;
    Middle->addWidget(FTree);
    Middle->addWidget(FPages, 1);
    auto *Layout = new QVBoxLayout(this);
    Layout->addWidget(FTitle);
    Layout->addLayout(Middle, 1);
    Layout->addLayout(Buttons);
    resize(640, 440);

    ApplyTranslation();
    Fill();
    SelectNode(snGeneral);
}

// Creates a titled page, puts it on the stack and enters it under its node number, which is how
// SelectNode finds it. The controls are added by the caller.
QWidget *TSettings_Form::AddPage(TNode Node, TStr Title)
{
    auto *Page = new QGroupBox(FPages);
    FTexts.emplace_back(Page, Title);
    // Passing the page installs the layout on it. The Build methods cast Page->layout() to
    // QVBoxLayout without a check, so another layout type here would break them.
    new QVBoxLayout(Page);
    FPages->addWidget(Page);
    FPageOfNode[size_t(Node)] = Page;
    return Page;
}

// Unlike AddLabel, AddEdit and AddComboBox, which leave placing to the caller, this appends the
// box to the page's layout, so the order of the calls is the order on screen.
QCheckBox *TSettings_Form::AddCheckBox(QWidget *Page, const char *Name, TStr Caption)
{
    auto *Box = new QCheckBox(Page);
    Box->setObjectName(QString::fromLatin1(Name));
    FTexts.emplace_back(Box, Caption);
    Page->layout()->addWidget(Box);
    return Box;
}

QLabel *TSettings_Form::AddLabel(QWidget *Parent, TStr Caption)
{
    QLabel *Label = PlainLabel(Parent);
    FTexts.emplace_back(Label, Caption);
    return Label;
}

QLineEdit *TSettings_Form::AddEdit(QWidget *Parent, const char *Name)
{
    auto *Edit = new QLineEdit(Parent);
    Edit->setObjectName(QString::fromLatin1(Name));
    return Edit;
}

// The position of a key in Items is the index that Fill and Apply exchange with the settings, so
// reordering the list changes the meaning of stored values.
QComboBox *TSettings_Form::AddComboBox(QWidget *Parent, const char *Name, std::vector<TStr> Items)
{
    auto *Combo = new QComboBox(Parent);
    Combo->setObjectName(QString::fromLatin1(Name));
    // Blank rows are added now so that the indexes exist; ApplyTranslation later fills in their
    // texts by position.
    for (size_t I = 0; I < Items.size(); ++I)
        Combo->addItem(QString());
    FComboTexts.emplace_back(Combo, std::move(Items));
    return Combo;
}

// The page's boxes appear in the order they are created. FAutoOpenLog is fixed here, ticked and
// disabled, and neither Fill nor Apply touches it.
void TSettings_Form::BuildGeneralPage()
{
    QWidget *Page = AddPage(snGeneral, TStr::Trans_SettingsForm_General_Title);
    Page->setObjectName(QStringLiteral("General_Panel"));
    FRunWithSession =
        AddCheckBox(Page, "General_RunOVWithWindows_CheckBox", TStr::Trans_SettingsForm_General_RunOVWithWin);
    FContextMenu = AddCheckBox(Page, "General_IncludeOVInContextMenu_CheckBox",
                               TStr::Trans_SettingsForm_General_IncludeOVToContextMenu);
    FDefaultExplorer = AddCheckBox(Page, "General_SetOrvanelAsDefaultExplorer_CheckBox",
                                   TStr::Trans_SettingsForm_General_SetOVAsDefExplorer);
    FDefaultExplorer->setContentsMargins(20, 0, 0, 0);
    FMinimizeToTray =
        AddCheckBox(Page, "General_MinimizeToSystemTray_CheckBox", TStr::Trans_SettingsForm_General_MinimizeToTray);
    FSaveOnClose = AddCheckBox(Page, "General_SaveConfigurationOnClose_CheckBox",
                               TStr::Trans_SettingsForm_General_SaveConfigOnClose);
    FSaveOnChange = AddCheckBox(Page, "General_SaveConfigurationOnChange_CheckBox",
                                TStr::Trans_SettingsForm_General_SaveConfigOnChange);
    FAutoOpenLog =
        AddCheckBox(Page, "General_AutoOpenLogWindow_CheckBox", TStr::Trans_SettingsForm_General_AutoOpenLogWindow);
    FAutoOpenLog->setChecked(true); // the log window always opens by itself
    FAutoOpenLog->setEnabled(false);
    FExtendedMenus =
        AddCheckBox(Page, "General_ExtendedMenus_CheckBox", TStr::Trans_SettingsForm_General_ExtendedMenus);
    auto *Group = new QGroupBox(Page);
    FTexts.emplace_back(Group, TStr::Trans_SettingsForm_General_SelectContextMenu);
    auto *GroupLayout = new QVBoxLayout(Group);
    // Both radio buttons have Group as their parent, which makes them mutually exclusive: checking
    // one unchecks the other, so Fill needs to check just one.
    FOwnContextMenu = new QRadioButton(Group);
    FOwnContextMenu->setObjectName(QStringLiteral("General_UseOrvanContextMenu"));
    FTexts.emplace_back(FOwnContextMenu, TStr::Trans_SettingsForm_General_UseOVContextMenu);
    FDesktopContextMenu = new QRadioButton(Group);
    FDesktopContextMenu->setObjectName(QStringLiteral("General_UseWindowsContextMenu"));
    FTexts.emplace_back(FDesktopContextMenu, TStr::Trans_SettingsForm_General_UswWinContextMenu);
    GroupLayout->addWidget(FOwnContextMenu);
    GroupLayout->addWidget(FDesktopContextMenu);
    Page->layout()->addWidget(Group);
    static_cast<QVBoxLayout *>(Page->layout())->addStretch(1);
    // toggled also fires when the program changes the box, so the dependent box follows during
    // Fill as well as after a click.
    connect(FContextMenu, &QCheckBox::toggled, this, &TSettings_Form::UpdateEnabled);
    // Only a click asks; filling the dialog sets the box silently.
    connect(FDefaultExplorer, &QCheckBox::clicked, this, &TSettings_Form::DefaultExplorerClicked);
}

// Shows the language files and the details stored in the selected one. Choosing a row only updates
// these details; the program's language changes in Apply.
void TSettings_Form::BuildLanguagePage()
{
    QWidget *Page = AddPage(snLanguage, TStr::Trans_SettingsForm_Language_Title);
    Page->setObjectName(QStringLiteral("Language_Panel"));
    auto *Form = new QFormLayout;
    // Made by hand and not with AddComboBox, because its rows are file display names that Fill
    // supplies and not translatable keys.
    FLanguage = new QComboBox(Page);
    FLanguage->setObjectName(QStringLiteral("Language_ComboBox"));
    Form->addRow(AddLabel(Page, TStr::Trans_SettingsForm_Language_Language), FLanguage);
    // Adds one caption and value pair. The caption is registered for translation, while the value
    // is filled by ShowLanguageAbout and can be selected with the mouse for copying.
    const auto AboutRow = [&](TStr Caption, const char *Name) {
        QLabel *Value = PlainLabel(Page);
        Value->setObjectName(QString::fromLatin1(Name));
        Value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        Form->addRow(AddLabel(Page, Caption), Value);
        return Value;
    };
    FAuthor = AboutRow(TStr::Trans_SettingsForm_Language_Author, "Language_Author");
    FWebsite = AboutRow(TStr::Trans_SettingsForm_Language_Website, "Language_Website");
    FEMail = AboutRow(TStr::Trans_SettingsForm_Language_EMail, "Language_EMail");
    FLanguageName = AboutRow(TStr::Trans_SettingsForm_Language_LanguageName, "Language_LanguageName");
    FVersion = AboutRow(TStr::Trans_SettingsForm_Language_Version, "Language_Version");
    FComment = AboutRow(TStr::Trans_SettingsForm_Language_Comment, "Language_Comment");
    FComment->setWordWrap(true);
    static_cast<QVBoxLayout *>(Page->layout())->addLayout(Form);
    static_cast<QVBoxLayout *>(Page->layout())->addStretch(1);
    connect(FLanguage, &QComboBox::currentIndexChanged, this, &TSettings_Form::ShowLanguageAbout);
}

void TSettings_Form::BuildUpdatePage()
{
    QWidget *Page = AddPage(snUpdate, TStr::Trans_SettingsForm_Update_Title);
    Page->setObjectName(QStringLiteral("Update_Panel"));
    FAutoUpdate = AddCheckBox(Page, "Update_AutoUpdate_CheckBox", TStr::Trans_SettingsForm_Update_UseAutoUpdate);
    // The row number is what UpdateRefreshTime stores: 0 for a day, 1 for a week, 2 for two weeks
    // and 3 for a month.
    FAutoUpdateTime = AddComboBox(
        Page, "Update_AutoUpdate_Time_ComboBox",
        {TStr::Trans_SettingsForm_Update_AutoUpdate_Day, TStr::Trans_SettingsForm_Update_AutoUpdate_Week,
         TStr::Trans_SettingsForm_Update_AutoUpdate_2Weeks, TStr::Trans_SettingsForm_Update_AutoUpdate_Month});
    Page->layout()->addWidget(FAutoUpdateTime);
    FUseProxy = AddCheckBox(Page, "Update_UseProxyServer_CheckBox", TStr::Trans_SettingsForm_Update_UseProxyServer);
    auto *Form = new QFormLayout;
    FProxyIP = AddEdit(Page, "Update_Proxy_IP_Edit");
    FProxyPort = AddEdit(Page, "Update_Proxy_Port_Edit");
    FProxyUser = AddEdit(Page, "Update_Proxy_User_Edit");
    FProxyPassword = AddEdit(Page, "Update_Proxy_Password_Edit");
    // Masks the characters on screen only; text() still returns the real password, which Apply
    // stores.
    FProxyPassword->setEchoMode(QLineEdit::Password);
    Form->addRow(AddLabel(Page, TStr::Trans_SettingsForm_Update_Proxy_IP), FProxyIP);
    Form->addRow(AddLabel(Page, TStr::Trans_SettingsForm_Update_Proxy_Port), FProxyPort);
    Form->addRow(AddLabel(Page, TStr::Trans_SettingsForm_Update_Proxy_User), FProxyUser);
    Form->addRow(AddLabel(Page, TStr::Trans_SettingsForm_Update_Proxy_Password), FProxyPassword);
    static_cast<QVBoxLayout *>(Page->layout())->addLayout(Form);
    static_cast<QVBoxLayout *>(Page->layout())->addStretch(1);
    // Both boxes gate other controls: the first the interval list, the second the four proxy
    // fields.
    connect(FAutoUpdate, &QCheckBox::toggled, this, &TSettings_Form::UpdateEnabled);
    connect(FUseProxy, &QCheckBox::toggled, this, &TSettings_Form::UpdateEnabled);
}

void TSettings_Form::BuildFileCopyPage()
{
    QWidget *Page = AddPage(snFileCopy, TStr::Trans_SettingsForm_FileCopy_Title);
    Page->setObjectName(QStringLiteral("FileCopy_Panel"));
    FAskBeforeOverwrite =
        AddCheckBox(Page, "FileCopy_AskBeforeOverwrite_CheckBox", TStr::Trans_SettingsForm_FileCopy_AskBeforeOverwrite);
    FAskBeforeDelete =
        AddCheckBox(Page, "FileCopy_AskBeforeDelete_CheckBox", TStr::Trans_SettingsForm_FileCopy_AskBeforeDelete);
    FApplySourceAttr =
        AddCheckBox(Page, "FileCopy_ApplySourceAttr_CheckBox", TStr::Trans_SettingsForm_FileCopy_ApplySourceAttr);
    FApplySourceDate =
        AddCheckBox(Page, "FileCopy_ApplySourceDate_CheckBox", TStr::Trans_SettingsForm_FileCopy_ApplySourceDate);
    FCancelOnReadError =
        AddCheckBox(Page, "FileCopy_CancelOnReadError_CheckBox", TStr::Trans_SettingsForm_FileCopy_CancelOnReadError);
    FCloseDialogAfterDone = AddCheckBox(Page, "FileCopy_CloseDialogAfterDone_CheckBox",
                                        TStr::Trans_SettingsForm_FileCopy_CloseDialogOnDone);
    auto *Form = new QFormLayout;
    // The number field and its unit label share one form row, with the field taking the spare
    // width.
    auto *BufferRow = new QHBoxLayout;
    FBufferSize = AddEdit(Page, "FileCopy_BufferSize_Edit");
    BufferRow->addWidget(FBufferSize, 1);
    BufferRow->addWidget(AddLabel(Page, TStr::Trans_SettingsForm_FileCopy_BufferSizeByte));
    Form->addRow(AddLabel(Page, TStr::Trans_SettingsForm_FileCopy_BufferSize), BufferRow);
    // OnDragNDrop holds this row number, so 0 means copy and 1 means move.
    FDragDrop =
        AddComboBox(Page, "FileCopy_OnDragNDrop_ComboBox",
                    {TStr::Trans_SettingsForm_FileCopy_DragDrop_Copy, TStr::Trans_SettingsForm_FileCopy_DragDrop_Move});
    Form->addRow(AddLabel(Page, TStr::Trans_SettingsForm_FileCopy_DragDrop), FDragDrop);
    static_cast<QVBoxLayout *>(Page->layout())->addLayout(Form);
    static_cast<QVBoxLayout *>(Page->layout())->addStretch(1);
}

// Holds nothing but an explanatory text; the view settings themselves are on the window pages,
// which sit below this node in the tree.
void TSettings_Form::BuildViewPage()
{
    QWidget *Page = AddPage(snView, TStr::Trans_SettingsForm_View_Title);
    Page->setObjectName(QStringLiteral("View_Panel"));
    QLabel *Information = AddLabel(Page, TStr::Trans_SettingsForm_View_Information);
    Information->setWordWrap(true);
    Page->layout()->addWidget(Information);
    static_cast<QVBoxLayout *>(Page->layout())->addStretch(1);
}

void TSettings_Form::BuildGimicksPage()
{
    QWidget *Page = AddPage(snGimicks, TStr::Trans_SettingsForm_Gimicks_Title);
    Page->setObjectName(QStringLiteral("Gimicks_Panel"));
    FGimicksEnable = AddCheckBox(Page, "Gimicks_Enable", TStr::Trans_SettingsForm_Gimicks_Enable);
    auto *Select = new QFormLayout;
    // Row 0 is the weather and row 1 the global time. Fill, Apply and UpdateEnabled all test these
    // numbers, so they must change together with this list.
    FSelectGimick = AddComboBox(Page, "Gimicks_SelectGimick",
                                {TStr::Trans_SettingsForm_Gimicks_SelectGimick_Weather,
                                 TStr::Trans_SettingsForm_Gimicks_SelectGimick_GlobalTime});
    Select->addRow(AddLabel(Page, TStr::Trans_SettingsForm_Gimicks_SelectGimick_Title), FSelectGimick);
    static_cast<QVBoxLayout *>(Page->layout())->addLayout(Select);

    // The weather controls are children of this group, so hiding or disabling the group in
    // UpdateEnabled covers them all at once.
    FWeatherGroup = new QGroupBox(Page);
    FWeatherGroup->setObjectName(QStringLiteral("Gimicks_Weather"));
    FTexts.emplace_back(FWeatherGroup, TStr::Trans_SettingsForm_Gimicks_Weather_Title);
    auto *Form = new QFormLayout(FWeatherGroup);
    auto *CityRow = new QHBoxLayout;
    FCityName = AddEdit(FWeatherGroup, "Gimicks_Weather_CityName");
    FValidateCity = new QPushButton(FWeatherGroup);
    FValidateCity->setObjectName(QStringLiteral("Gimicks_Weather_CityValidate"));
    FValidateCity->setAutoDefault(false);
    FValidateCity->setEnabled(false); // the city lookup comes with the weather bar
    FTexts.emplace_back(FValidateCity, TStr::Trans_SettingsForm_Gimicks_Weather_ValidateCity);
    CityRow->addWidget(FCityName, 1);
    CityRow->addWidget(FValidateCity);
    Form->addRow(AddLabel(FWeatherGroup, TStr::Trans_SettingsForm_Gimicks_Weather_SelectCityMame), CityRow);
    FCityID = AddEdit(FWeatherGroup, "Gimicks_Weather_CityID");
    Form->addRow(AddLabel(FWeatherGroup, TStr::Trans_SettingsForm_Gimicks_Weather_SelectID), FCityID);
    // Row 0 is stored as "c" and row 1 as "f"; Apply writes these letters and Fill reads them
    // back.
    FTemperature = AddComboBox(
        FWeatherGroup, "Gimicks_Weather_Temperature",
        {TStr::Trans_SettingsForm_Gimicks_Weather_Celsius, TStr::Trans_SettingsForm_Gimicks_Weather_Fahrenheit});
    Form->addRow(AddLabel(FWeatherGroup, TStr::Trans_SettingsForm_Gimicks_Weather_Temperature), FTemperature);
    Page->layout()->addWidget(FWeatherGroup);
    static_cast<QVBoxLayout *>(Page->layout())->addStretch(1);
    connect(FGimicksEnable, &QCheckBox::toggled, this, &TSettings_Form::UpdateEnabled);
    connect(FSelectGimick, &QComboBox::currentIndexChanged, this, &TSettings_Form::UpdateEnabled);
}

// WindowNumber runs from 1 to 4 while the arrays start at 0. For window 3 the controls go into
// FWindowPages[2], the title is Titles[2] and the node is snWindow1 + 2, so the four window nodes
// must have consecutive numbers.
void TSettings_Form::BuildWindowPage(int WindowNumber)
{
    const TStr Titles[] = {TStr::Trans_SettingsForm_List_Window1, TStr::Trans_SettingsForm_List_Window2,
                           TStr::Trans_SettingsForm_List_Window3, TStr::Trans_SettingsForm_List_Window4};
    TWindowPage &W = FWindowPages[size_t(WindowNumber - 1)];
    W.Page = AddPage(TNode(snWindow1 + WindowNumber - 1), Titles[WindowNumber - 1]);
    W.Page->setObjectName(QStringLiteral("Window%1_Panel").arg(WindowNumber));
    auto *Form = new QFormLayout;
    W.DisplayMask = AddEdit(W.Page, "Window_DisplayMask_Edit");
    Form->addRow(AddLabel(W.Page, TStr::Trans_SettingsForm_Window_DisplayMask), W.DisplayMask);
    static_cast<QVBoxLayout *>(W.Page->layout())->addLayout(Form);
    // The options menu's own captions: the page sets what its items set.
    W.ShowHiddenFiles = AddCheckBox(W.Page, "Window_ShowHiddenFiles_CheckBox", TStr::Trans_ListOptions_ShowHiddenFiles);
    W.WatchFolder = AddCheckBox(W.Page, "Window_WatchFolder_CheckBox", TStr::Trans_ListOptions_WatchFolder);
    W.CalcSubFolderSize =
        AddCheckBox(W.Page, "Window_CalcSubFolderSize_CheckBox", TStr::Trans_ListOptions_CountFolderSize);
    W.EnableColoring = AddCheckBox(W.Page, "Window_EnableColoring_CheckBox", TStr::Trans_ListOptions_Coloring_Enabled);
    auto *Below = new QFormLayout;
    W.Font = new QPushButton(W.Page);
    W.Font->setObjectName(QStringLiteral("Window_Font_Button"));
    W.Font->setAutoDefault(false);
    Below->addRow(AddLabel(W.Page, TStr::Trans_SettingsForm_Window_Font), W.Font);
    // Apply casts the row number straight to TViewStyle, and Fill does the reverse, so these rows
    // must stay in the order of that type's values.
    W.ViewStyle =
        AddComboBox(W.Page, "Window_ViewStyle_ComboBox",
                    {TStr::Trans_ListOptions_ViewStyle_BigSymbols, TStr::Trans_ListOptions_ViewStyle_SmallSymbols,
                     TStr::Trans_ListOptions_ViewStyle_List, TStr::Trans_ListOptions_ViewStyle_Report});
    Below->addRow(AddLabel(W.Page, TStr::Trans_SettingsForm_Window_ViewStyle), W.ViewStyle);
    static_cast<QVBoxLayout *>(W.Page->layout())->addLayout(Below);
    static_cast<QVBoxLayout *>(W.Page->layout())->addStretch(1);
    // The lambdas capture the window number and look the page up again when they run, since the
    // local reference W is gone by then.
    connect(W.Font, &QPushButton::clicked, this, [this, WindowNumber] {
        TWindowPage &Page = FWindowPages[size_t(WindowNumber - 1)];
        auto *Dialog = new QFontDialog(Page.ChosenFont, this);
        Dialog->setObjectName(QStringLiteral("Window_FontDialog"));
        Dialog->setAttribute(Qt::WA_DeleteOnClose);
        // fontSelected comes only when the font dialog is confirmed, so cancelling keeps the old
        // font. The choice is merely remembered here; the file list gets it in Apply.
        connect(Dialog, &QFontDialog::fontSelected, this, [this, WindowNumber](const QFont &Font) {
            FWindowPages[size_t(WindowNumber - 1)].ChosenFont = Font;
            ShowWindowFont(WindowNumber);
        });
        Dialog->open(); // no nested loop: the answer comes through the signal
    });
}

// Shows the remembered font on its button as family and point size, for example "Sans, 10". It
// runs after Fill and after a new choice, because the font itself is kept in ChosenFont and not in
// a control.
void TSettings_Form::ShowWindowFont(int WindowNumber)
{
    const TWindowPage &W = FWindowPages[size_t(WindowNumber - 1)];
    const QString Text = QStringLiteral("%1, %2").arg(W.ChosenFont.family()).arg(W.ChosenFont.pointSize());
    // A button takes a single ampersand as a shortcut marker, so one in a family name is doubled
    // to show as itself. Text is const, hence the copy that replace can change.
    W.Font->setText(QString(Text).replace(QLatin1Char('&'), QLatin1String("&&")));
}

// Reads the page's values from the live file window and not from FSettings. When the host has no
// view for this number the whole page is disabled and its controls keep what they held.
void TSettings_Form::FillWindowPage(int WindowNumber)
{
    TWindowPage &W = FWindowPages[size_t(WindowNumber - 1)];
    const TFileView *View = FHost.FileView ? FHost.FileView(WindowNumber) : nullptr;
    W.Page->setEnabled(View != nullptr);
    if (!View)
        return;
    const TFileListView *ListView = View->FileList();
    const TFileList *List = ListView->List();
    W.DisplayMask->setText(List->DisplayMask());
    W.ShowHiddenFiles->setChecked(List->ShowHiddenFiles());
    W.WatchFolder->setChecked(List->WatchFolder());
    W.CalcSubFolderSize->setChecked(List->CalcSubFolderSize());
    W.EnableColoring->setChecked(List->EnableColoring());
    W.ChosenFont = ListView->font();
    ShowWindowFont(WindowNumber);
    W.ViewStyle->setCurrentIndex(ListView->ViewStyle());
}

// Only what changed is set, as the options menu would: showing hidden files or a new mask
// reads the folder again.
void TSettings_Form::ApplyWindowPage(int WindowNumber)
{
    // The view is asked for again and not remembered from Fill, so a window without a view at this
    // moment is simply passed over.
    const TWindowPage &W = FWindowPages[size_t(WindowNumber - 1)];
    TFileView *View = FHost.FileView ? FHost.FileView(WindowNumber) : nullptr;
    if (!View)
        return;
    TFileListView *ListView = View->FileList();
    TFileList *List = ListView->List();
    // The entered mask is normalised before it is compared, so two spellings with the same normal
    // form do not cause a reload, and the field shows the form in use.
    const QString Mask = NormalizeDisplayMask(W.DisplayMask->text());
    W.DisplayMask->setText(Mask);
    if (Mask != List->DisplayMask()) {
        List->SetDisplayMask(Mask);
        // The folder is loaded after the new mask is set, so that the list is read with it.
        List->LoadCurrentFolder();
    }
    if (W.ShowHiddenFiles->isChecked() != List->ShowHiddenFiles())
        List->SetShowHiddenFiles(W.ShowHiddenFiles->isChecked());
    if (W.WatchFolder->isChecked() != List->WatchFolder())
        List->SetWatchFolder(W.WatchFolder->isChecked());
    if (W.CalcSubFolderSize->isChecked() != List->CalcSubFolderSize())
        List->SetCalcSubFolderSize(W.CalcSubFolderSize->isChecked());
    if (W.EnableColoring->isChecked() != List->EnableColoring())
        List->SetEnableColoring(W.EnableColoring->isChecked());
    if (W.ChosenFont != ListView->font())
        ListView->setFont(W.ChosenFont);
    if (W.ViewStyle->currentIndex() != ListView->ViewStyle())
        ListView->SetViewStyle(TViewStyle(W.ViewStyle->currentIndex()));
}

// Shows the node's page and makes its tree item current, whether the call came from the tree or
// from code. A number outside the table, or one without a page, shows the empty page.
void TSettings_Form::SelectNode(int Node)
{
    QWidget *Page = Node >= 0 && Node < int(FPageOfNode.size()) ? FPageOfNode[size_t(Node)] : nullptr;
    FPages->setCurrentWidget(Page ? Page : FNoPage);
    // setCurrentItem emits currentItemChanged, which calls this method again. The second call
    // finds the item already current and sets nothing, which ends the recursion.
    for (QTreeWidgetItemIterator It(FTree); *It; ++It)
        if ((*It)->data(0, Qt::UserRole).toInt() == Node && FTree->currentItem() != *It)
            FTree->setCurrentItem(*It);
}

// Gives the dialog's widgets their texts in the current language. It runs once at construction and
// again from Apply after a language switch, and changes captions only, not values.
void TSettings_Form::ApplyTranslation()
{
    setWindowTitle(PlainWindowTitle(Tr(TStr::Trans_SettingsForm_Caption)));
    // Indexed by node number, so its order must match TNode: the View text at index 4 belongs to
    // node 4, and Window1 at index 5 to node 5.
    const TStr NodeTexts[] = {TStr::Trans_SettingsForm_List_General, TStr::Trans_SettingsForm_List_Language,
                              TStr::Trans_SettingsForm_List_Update,  TStr::Trans_SettingsForm_List_FileCopy,
                              TStr::Trans_SettingsForm_List_View,    TStr::Trans_SettingsForm_List_Window1,
                              TStr::Trans_SettingsForm_List_Window2, TStr::Trans_SettingsForm_List_Window3,
                              TStr::Trans_SettingsForm_List_Window4, TStr::Trans_SettingsForm_List_Gimicks};
    for (QTreeWidgetItemIterator It(FTree); *It; ++It)
        (*It)->setText(0, Tr(NodeTexts[(*It)->data(0, Qt::UserRole).toInt()]));
    // Labels here have no buddy and show an ampersand as it is, but buttons and group boxes would
    // turn it into a shortcut. For those "Copy & move" becomes "Copy && move", which is displayed
    // with one ampersand.
    for (const auto &[Object, Key] : FTexts) {
        if (auto *Label = qobject_cast<QLabel *>(Object)) {
            Label->setText(Tr(Key));
        } else if (auto *Button = qobject_cast<QAbstractButton *>(Object)) {
            Button->setText(Tr(Key).replace(QLatin1Char('&'), QLatin1String("&&")));
        } else if (auto *Group = qobject_cast<QGroupBox *>(Object)) {
            Group->setTitle(Tr(Key).replace(QLatin1Char('&'), QLatin1String("&&")));
        }
    }
    // Changing an item's text leaves the selected index alone, so the user's choice survives a
    // language switch.
    for (const auto &[Combo, Items] : FComboTexts)
        for (size_t I = 0; I < Items.size(); ++I)
            Combo->setItemText(int(I), Tr(Items[I]));
}

// Loads the controls from FSettings, the language folder and the file windows. It serves both the
// constructor and the Reset button, so it must overwrite earlier contents and not assume blank
// controls.
void TSettings_Form::Fill()
{
    const TConfiguration &S = FSettings;
    FRunWithSession->setChecked(S.RunOVWithWindows);
    FContextMenu->setChecked(S.AddOVToShellContext);
    FDefaultExplorer->setChecked(S.SetOrvanelAsDefaultExplorer);
    FMinimizeToTray->setChecked(S.MinimizeToSystemTray);
    FSaveOnClose->setChecked(S.SaveConfigOnClose);
    FSaveOnChange->setChecked(S.SaveConfigOnChange);
    FExtendedMenus->setChecked(S.ExtendedMenus);
    (S.UseWindowsContextMenu ? FDesktopContextMenu : FOwnContextMenu)->setChecked(true);

    const QList<TLanguageFile> Files = ListLanguageFiles(FHost.LanguagesFolders);
    // FLanguageFiles runs parallel to the rows of the combo box: entry n is the full path behind
    // row n, so both are cleared and refilled together.
    FLanguageFiles.clear();
    // Clearing and refilling would otherwise call ShowLanguageAbout for passing selections and
    // read files for nothing. The block lasts until Fill returns, which is why ShowLanguageAbout
    // is called explicitly below.
    const QSignalBlocker Quiet(FLanguage);
    FLanguage->clear();
    int Current = -1;
    for (const TLanguageFile &File : Files) {
        // Only the file name is compared, ignoring case and folder. count() is taken before the
        // row is added and so is that row's index; if several files match, the last one wins.
        if (QFileInfo(File.FileName).fileName().compare(LanguageFileName(), Qt::CaseInsensitive) == 0)
            Current = FLanguage->count();
        FLanguage->addItem(File.DisplayName);
        FLanguageFiles.push_back(File.FileName);
    }
    // If the running language is not among the files, the row falls back to the one
    // PreselectedLanguage picks.
    FLanguage->setCurrentIndex(Current >= 0 ? Current : PreselectedLanguage(Files));
    ShowLanguageAbout();

    FAutoUpdate->setChecked(S.UseAutoUpdate);
    FAutoUpdateTime->setCurrentIndex(S.UpdateRefreshTime);
    FUseProxy->setChecked(S.Proxy_UseProxy);
    FProxyIP->setText(S.Proxy_IP);
    FProxyPort->setText(QString::number(S.Proxy_Port));
    FProxyUser->setText(S.Proxy_User);
    FProxyPassword->setText(S.Proxy_Password);

    FAskBeforeOverwrite->setChecked(S.AskBeforeOverwrite);
    FAskBeforeDelete->setChecked(S.AskBeforeDelete);
    FApplySourceAttr->setChecked(S.ApplySourceAttr);
    FApplySourceDate->setChecked(S.ApplySourceDate);
    FCancelOnReadError->setChecked(S.CancelOnReadError);
    FCloseDialogAfterDone->setChecked(S.CloseDialogAfterDone);
    FBufferSize->setText(QString::number(S.CopyBufferSize));
    FDragDrop->setCurrentIndex(S.OnDragNDrop);

    // Two flags are folded into one box and one list. Global time alone gives a tick and row 1;
    // weather alone gives a tick and row 0; neither gives no tick and row 0. If both are set, the
    // weather wins.
    FGimicksEnable->setChecked(S.WeatherEnabled || S.GlobalTimeEnabled);
    FSelectGimick->setCurrentIndex(!S.WeatherEnabled && S.GlobalTimeEnabled ? 1 : 0);
    FCityName->setText(S.WeatherCityName);
    FCityID->setText(S.WeatherCityID);
    // Anything other than "f" is shown as Celsius.
    FTemperature->setCurrentIndex(S.WeatherTemperature == QLatin1String("f") ? 1 : 0);
    for (int N = 1; N <= 4; ++N)
        FillWindowPage(N);
    // Needed although the boxes are connected to it: toggled is not emitted when a box already has
    // the value being set, so the signals alone might leave the first state underived.
    UpdateEnabled();
}

// Recomputes every dependent state from scratch, so it can be called at any time and in any order.
// Disabling a control does not change its value, and Apply still stores what a disabled control
// holds.
void TSettings_Form::UpdateEnabled()
{
    FDefaultExplorer->setEnabled(FContextMenu->isChecked());
    FDesktopContextMenu->setEnabled(FHost.DesktopContextMenu);
    FAutoUpdate->setEnabled(FHost.UpdateCheck);
    FAutoUpdateTime->setEnabled(FHost.UpdateCheck && FAutoUpdate->isChecked());
    // The proxy serves both the update check and the desktop bars, so either ability makes it
    // available.
    FUseProxy->setEnabled(FHost.UpdateCheck || FHost.DesktopBars);
    // Reads isEnabled() and so has to follow the setEnabled call above.
    const bool Proxy = FUseProxy->isEnabled() && FUseProxy->isChecked();
    for (QLineEdit *Edit : {FProxyIP, FProxyPort, FProxyUser, FProxyPassword}) {
        Edit->setEnabled(Proxy);
        // Drawn like an edit when in use and like the dialog's face when not.
        QPalette Colours = palette();
        // Starting from the dialog's palette each time, and not from the field's own, lets the
        // normal colour come back when the proxy is switched on again.
        Colours.setColor(QPalette::Base, palette().color(Proxy ? QPalette::Base : QPalette::Button));
        Edit->setPalette(Colours);
    }
    FGimicksEnable->setEnabled(FHost.DesktopBars);
    FSelectGimick->setEnabled(FHost.DesktopBars && FGimicksEnable->isChecked());
    FWeatherGroup->setEnabled(FHost.DesktopBars);
    // The weather details are shown only while the box is ticked and row 0, the weather, is
    // selected.
    FWeatherGroup->setVisible(FGimicksEnable->isChecked() && FSelectGimick->currentIndex() == 0);
}

// Asks for confirmation when the box is ticked, and any answer but Yes unticks it. Unticking asks
// nothing, and since setChecked does not emit clicked, taking the tick back does not bring the
// question up again.
void TSettings_Form::DefaultExplorerClicked(bool Checked)
{
    if (Checked &&
        MessageBox(this, Tr(TStr::Trans_SettingsForm_General_SetOVAsDefExplorer_Warn), mkConfirmation) != idYes)
        FDefaultExplorer->setChecked(false);
}

// Reads the details from the selected language file itself, without loading its texts into the
// program. A missing key gives an empty value.
void TSettings_Form::ShowLanguageAbout()
{
    const int Index = FLanguage->currentIndex();
    const TMemIniFile Ini(Index >= 0 && size_t(Index) < FLanguageFiles.size() ? FLanguageFiles[size_t(Index)]
                                                                              : QString());
    const QString Section = QStringLiteral("Language.About");
    const auto Value = [&](const char *Key) { return Ini.ReadString(Section, QLatin1String(Key), QString()); };
    FAuthor->setText(Value("Author"));
    FWebsite->setText(Value("Website"));
    FEMail->setText(Value("EMail"));
    FLanguageName->setText(Value("LanguageName"));
    // The comment is the one value in which line-break markers are turned into real line breaks.
    FComment->setText(WithLineBreaks(Value("Comment")));
    // The file's version and the program's are compared as exact text below, so any difference
    // counts, whether the file is older or newer.
    FVersion->setText(Value("Version"));
    // A file made for another version may lack newer strings: its version shows red.
    FVersion->setStyleSheet(Value("Version") != VersionText() ? QStringLiteral("color: red;") : QString());
}

// Returns the bare file name without its folder, the form that LanguageFileName() is compared with
// in Apply. Without a selected row it is empty, which Apply takes as no change of language.
QString TSettings_Form::ChosenLanguageFile() const
{
    const int Index = FLanguage->currentIndex();
    return Index >= 0 && size_t(Index) < FLanguageFiles.size() ? QFileInfo(FLanguageFiles[size_t(Index)]).fileName()
                                                               : QString();
}

// Stores all controls in FSettings and puts them into effect. The language comes first, and saving
// comes last so that it covers everything set before it. The dialog stays open, so corrected
// values are written back into their fields.
void TSettings_Form::Apply()
{
    TConfiguration &S = FSettings;
    const QString Language = ChosenLanguageFile();
    if (!Language.isEmpty() && Language.toUpper() != LanguageFileName().toUpper()) {
        // Stored before the host is called, as in the branch below, so the new value is already in
        // place when the host renews its texts.
        S.ExtendedMenus = FExtendedMenus->isChecked();
        if (FHost.SwitchLanguage)
            FHost.SwitchLanguage(Language);
        // Takes the name in force after the switch and not the requested one, so the setting
        // follows what the host really did.
        S.Language = LanguageFileName();
        ApplyTranslation();
    } else if (S.ExtendedMenus != FExtendedMenus->isChecked()) {
        S.ExtendedMenus = FExtendedMenus->isChecked();
        if (FHost.ApplyTranslation)
            FHost.ApplyTranslation();
    }

    S.RunOVWithWindows = FRunWithSession->isChecked();
    S.AddOVToShellContext = FContextMenu->isChecked();
    S.SetOrvanelAsDefaultExplorer = FDefaultExplorer->isChecked();
    S.MinimizeToSystemTray = FMinimizeToTray->isChecked();
    S.SaveConfigOnClose = FSaveOnClose->isChecked();
    S.SaveConfigOnChange = FSaveOnChange->isChecked();
    S.UseWindowsContextMenu = FDesktopContextMenu->isChecked();
    S.UseAutoUpdate = FAutoUpdate->isChecked();
    S.UpdateRefreshTime = FAutoUpdateTime->currentIndex();
    S.Proxy_UseProxy = FUseProxy->isChecked();
    S.Proxy_IP = FProxyIP->text();
    // Surrounding spaces are accepted, so " 8080 " gives 8080, while an empty field or one with
    // letters gives 0.
    bool PortOk = false;
    S.Proxy_Port = FProxyPort->text().trimmed().toInt(&PortOk);
    if (!PortOk)
        S.Proxy_Port = 0;
    S.Proxy_User = FProxyUser->text();
    S.Proxy_Password = FProxyPassword->text();
    S.AskBeforeOverwrite = FAskBeforeOverwrite->isChecked();
    S.AskBeforeDelete = FAskBeforeDelete->isChecked();
    S.ApplySourceAttr = FApplySourceAttr->isChecked();
    S.ApplySourceDate = FApplySourceDate->isChecked();
    S.CancelOnReadError = FCancelOnReadError->isChecked();
    S.CloseDialogAfterDone = FCloseDialogAfterDone->isChecked();
    // The text is converted by CopyBufferSizeFromText, and the resulting number is put back so
    // that the field shows the size that was stored.
    S.CopyBufferSize = CopyBufferSizeFromText(FBufferSize->text());
    FBufferSize->setText(QString::number(S.CopyBufferSize));
    S.OnDragNDrop = FDragDrop->currentIndex();

    // Works from S, so it must follow the lines that store the session, context-menu and
    // default-explorer choices.
    ApplyFolderEntrySettings(S, FHost.ProgramPath);

    // At most one of the two flags becomes true: a tick with row 0 sets the weather, a tick with
    // row 1 the global time, and no tick clears both.
    S.WeatherEnabled = FGimicksEnable->isChecked() && FSelectGimick->currentIndex() == 0;
    S.GlobalTimeEnabled = FGimicksEnable->isChecked() && FSelectGimick->currentIndex() == 1;
    S.WeatherCityName = FCityName->text();
    S.WeatherCityID = FCityID->text();
    S.WeatherTemperature = FTemperature->currentIndex() == 1 ? QStringLiteral("f") : QStringLiteral("c");
    // Called once all the weather and proxy values are stored, so the host can use the new ones.
    if (FHost.ApplyDesktopBars)
        FHost.ApplyDesktopBars();
    for (int N = 1; N <= 4; ++N)
        ApplyWindowPage(N);

    // Tests the value stored a moment ago: ticking the save-on-change box takes effect with this
    // very Apply, and unticking it means that this change is not saved here.
    if (S.SaveConfigOnChange && FHost.SaveConfiguration)
        FHost.SaveConfiguration();
}
