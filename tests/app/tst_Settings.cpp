/*
 * Works the settings dialog through its named controls and checks what it shows, what ends up in
 * FSettings and which host hooks run. init starts each row with a fresh configuration, hooks that
 * record their calls in FCalls, and a newly built dialog. A test that needs other stored settings
 * or host features changes FSettings or FHost first and then calls Open to build the dialog again.
 * From there it sets controls, clicks a button and compares the settings, the recorded calls or
 * the files on disk. cleanup removes the dialog and the desktop files that Apply may have written.
 */
#include "../ModalDialog.h"
#include "app/core/Configuration.h"
#include "app/core/RegistrySettings.h"
#include "app/ui/Settings_main.h"
#include "base/Log.h"
#include "base/TranslationStrings.h"
#include "browser/core/FileList.h"
#include "browser/ui/FileListView_main.h"
#include "browser/ui/FileView_main.h"
#include "platform/SystemInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

// The settings dialog's wiring: pages, filling, apply, reset, cancel and the host's hooks.
class tst_Settings : public QObject
{
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();
    void cleanup();
    void treeShowsPages_data();
    void treeShowsPages();
    void fillShowsSettings();
    void applyTakesControls_data();
    void applyTakesControls();
    void cancelAndResetKeepSettings();
    void defaultExplorerAsks_data();
    void defaultExplorerAsks();
    void proxyFieldsFollowTheirBox();
    void desktopBarPage();
    void settingsOfMissingFeaturesAreDisabled_data();
    void settingsOfMissingFeaturesAreDisabled();
    void saveOnChange_data();
    void saveOnChange();
    void languagePage();
    void applyWritesFolderEntryOnly();
    void windowPagesShowAndSetTheirWindow();

  private:
    // A wrong name ends the whole run through qFatal, so callers can use the pointer without a
    // check. In limits the search to one part of the dialog, which the four window pages need
    // because their controls share object names.
    template <typename T> T *Child(const char *Name, QObject *In = nullptr) const
    {
        T *Found = (In ? In : FForm)->findChild<T *>(QString::fromLatin1(Name));
        if (!Found)
            qFatal("no child %s", Name);
        return Found;
    }
    // Control pointers taken from the former dialog are dead after this call and must be looked up
    // again. The first call deletes a null pointer, which does nothing.
    void Open()
    {
        delete FForm;
        FForm = new TSettings_Form(FSettings, FHost);
    }

    QTemporaryDir FDir;
    // The dialog writes to this object on Apply and OK, so it has to outlive FForm.
    TConfiguration FSettings;
    TSettings_Form::THost FHost;
    // Has no parent and is owned here. cleanup sets it to null after deleting it, or the next Open
    // would delete it a second time.
    TSettings_Form *FForm = nullptr;
    QStringList FCalls; // hooks in the order they ran
};

void tst_Settings::initTestCase()
{
    const QString Languages = FDir.filePath("Languages/");
    QDir().mkpath(Languages);
    // A failed open returns from the lambda only, not from initTestCase.
    const auto Write = [&](const char *Name, const QByteArray &Version) {
        QFile File(Languages + Name);
        QVERIFY(File.open(QIODevice::WriteOnly));
        // The marker between "first" and "second" must reach the label as one line break;
        // languagePage checks this.
        File.write("[Language.About]\nAuthor=A. " + QByteArray(Name) + "\nLanguageName=" + QByteArray(Name) +
                   "\nVersion=" + Version + "\nComment=first%$#13$#10%second\n");
    };
    // One file carries the program's own version and the other a different one, the two cases that
    // the version label tells apart.
    Write("English.lng", VersionText().toUtf8());
    // The upper-case extension must still be found, and the name must keep its case when the
    // language is switched.
    Write("german.LNG", "4.0.0.0");
}

void tst_Settings::init()
{
    FSettings = TConfiguration();
    // The current language file is kept outside FSettings, so a new TConfiguration does not undo a
    // switch made by an earlier test.
    SetLanguageFileName(QStringLiteral("English.lng"));
    FCalls.clear();
    // Also drops the feature flags and the FileView function that an earlier test may have set.
    FHost = {};
    // Besides recording the call it makes the switch, so code that asks for the current language
    // afterwards gets the new file.
    FHost.SwitchLanguage = [this](const QString &FileName) {
        FCalls << "SwitchLanguage:" + FileName;
        SetLanguageFileName(FileName);
    };
    FHost.ApplyTranslation = [this] { FCalls << "ApplyTranslation"; };
    FHost.ApplyDesktopBars = [this] { FCalls << "ApplyDesktopBars"; };
    FHost.SaveConfiguration = [this] { FCalls << "SaveConfiguration"; };
    FHost.ProgramPath = QStringLiteral("/opt/orvanel/orvanel");
    FHost.LanguagesFolders = {FDir.filePath("Languages/")};
    Open();
}

void tst_Settings::cleanup()
{
    delete FForm;
    FForm = nullptr;
    // These files outlast the dialog. applyWritesFolderEntryOnly checks that one exists and the
    // other does not, so leftovers would spoil its result.
    QFile::remove(FolderEntryFile());
    QFile::remove(AutostartEntryFile());
}

void tst_Settings::treeShowsPages_data()
{
    QTest::addColumn<int>("Node");
    QTest::addColumn<QString>("Panel");
    // The position in this list is the node number, which the tree items hold under Qt::UserRole.
    const char *Panels[] = {"General_Panel", "Language_Panel", "Update_Panel",  "FileCopy_Panel", "View_Panel",
                            "Window1_Panel", "Window2_Panel",  "Window3_Panel", "Window4_Panel",  "Gimicks_Panel"};
    for (int Node = 0; Node < 10; ++Node)
        QTest::addRow("node %d", Node) << Node << QString::fromLatin1(Panels[Node]);
}

void tst_Settings::treeShowsPages()
{
    QFETCH(int, Node);
    auto *Tree = Child<QTreeWidget>("SelectOption_TreeView");
    int Count = 0;
    // The iterator also walks nested items, so the count covers the whole tree and not just its
    // top level.
    for (QTreeWidgetItemIterator It(Tree); *It; ++It)
        ++Count;
    QCOMPARE(Count, 10);
    // Any other node first, so that choosing this one changes the page.
    FForm->SelectNode(Node == 0 ? 9 : 0);
    // Goes by the stored number instead of the row, since a nested item's row is counted within
    // its parent. Choosing the item must change the page without a call to SelectNode.
    for (QTreeWidgetItemIterator It(Tree); *It; ++It)
        if ((*It)->data(0, Qt::UserRole).toInt() == Node)
            Tree->setCurrentItem(*It);
    QWidget *Page = FForm->findChild<QStackedWidget *>()->currentWidget();
    QTEST(Page->objectName(), "Panel");
    QCOMPARE(Tree->currentItem()->text(0).isEmpty(), false);
}

void tst_Settings::fillShowsSettings()
{
    FSettings.AddOVToShellContext = true;
    FSettings.SetOrvanelAsDefaultExplorer = true;
    FSettings.UseWindowsContextMenu = true;
    FSettings.UpdateRefreshTime = 2;
    FSettings.Proxy_Port = 8080;
    FSettings.Proxy_Password = QStringLiteral("pw");
    FSettings.CopyBufferSize = 4096;
    FSettings.OnDragNDrop = 1;
    FSettings.GlobalTimeEnabled = true;
    FSettings.WeatherTemperature = QStringLiteral("f");
    Open();
    QVERIFY(Child<QCheckBox>("General_SetOrvanelAsDefaultExplorer_CheckBox")->isChecked());
    QVERIFY(Child<QRadioButton>("General_UseWindowsContextMenu")->isChecked());
    QVERIFY(Child<QCheckBox>("General_AutoOpenLogWindow_CheckBox")->isChecked());
    // The box is checked but locked: it shows its state and can't be changed.
    QVERIFY(!Child<QCheckBox>("General_AutoOpenLogWindow_CheckBox")->isEnabled());
    QCOMPARE(Child<QComboBox>("Update_AutoUpdate_Time_ComboBox")->currentIndex(), 2);
    QCOMPARE(Child<QLineEdit>("Update_Proxy_Port_Edit")->text(), QStringLiteral("8080"));
    QCOMPARE(Child<QLineEdit>("Update_Proxy_Password_Edit")->echoMode(), QLineEdit::Password);
    QCOMPARE(Child<QLineEdit>("FileCopy_BufferSize_Edit")->text(), QStringLiteral("4096"));
    QCOMPARE(Child<QComboBox>("FileCopy_OnDragNDrop_ComboBox")->currentIndex(), 1);
    // The bar box is checked while either bar shows; the combo selects the one that shows.
    QVERIFY(Child<QCheckBox>("Gimicks_Enable")->isChecked());
    // GlobalTimeEnabled alone is set, and it belongs to index 1; index 0 is the weather bar, as
    // desktopBarPage shows.
    QCOMPARE(Child<QComboBox>("Gimicks_SelectGimick")->currentIndex(), 1);
    // The setting is stored as a letter, and "f" is the entry at index 1.
    QCOMPARE(Child<QComboBox>("Gimicks_Weather_Temperature")->currentIndex(), 1);
}

void tst_Settings::applyTakesControls_data()
{
    QTest::addColumn<QString>("BufferText");
    QTest::addColumn<int>("BufferSize");
    QTest::addColumn<QString>("PortText");
    QTest::addColumn<int>("Port");
    // A buffer size that is too small is raised: 5 becomes 10. The port is taken as typed.
    QTest::newRow("5 bytes, port 3128") << "5" << 10 << "3128" << 3128;
    // Text that is no number gives 8124 for the buffer and 0 for the port.
    QTest::newRow("not numbers") << "abc" << 8124 << "x" << 0;
    // 65536 is one more than 16 bits can hold and must pass unchanged; an empty port counts as 0.
    QTest::newRow("65536") << "65536" << 65536 << "" << 0;
}

void tst_Settings::applyTakesControls()
{
    QFETCH(QString, BufferText);
    QFETCH(QString, PortText);
    Child<QLineEdit>("FileCopy_BufferSize_Edit")->setText(BufferText);
    Child<QLineEdit>("Update_Proxy_Port_Edit")->setText(PortText);
    Child<QLineEdit>("Update_Proxy_Password_Edit")->setText("secret");
    Child<QComboBox>("FileCopy_OnDragNDrop_ComboBox")->setCurrentIndex(1);
    Child<QCheckBox>("FileCopy_AskBeforeDelete_CheckBox")->setChecked(false);
    Child<QCheckBox>("General_MinimizeToSystemTray_CheckBox")->setChecked(true);
    Child<QPushButton>("Apply_Button")->click();
    QTEST(FSettings.CopyBufferSize, "BufferSize");
    QTEST(FSettings.Proxy_Port, "Port");
    QCOMPARE(FSettings.Proxy_Password, QStringLiteral("secret"));
    QCOMPARE(FSettings.OnDragNDrop, 1);
    QVERIFY(!FSettings.AskBeforeDelete);
    QVERIFY(FSettings.MinimizeToSystemTray);
    // Apply writes the corrected value back to the field: after typing 5, the field reads 10.
    QCOMPARE(Child<QLineEdit>("FileCopy_BufferSize_Edit")->text(), QString::number(FSettings.CopyBufferSize));
    // This test never shows the dialog, so the second half decides: result() stays 0 unless the
    // dialog has been accepted.
    QVERIFY(FForm->isVisible() || !FForm->result()); // Apply keeps the dialog open
}

void tst_Settings::cancelAndResetKeepSettings()
{
    FForm->show();
    auto *Tray = Child<QCheckBox>("General_MinimizeToSystemTray_CheckBox");
    Tray->setChecked(true);
    // Reset puts the stored value, here false, back into the control and leaves FSettings alone.
    Child<QPushButton>("Reset_Button")->click();
    QVERIFY(!Tray->isChecked());
    Tray->setChecked(true);
    Child<QPushButton>("Cancel_Button")->click();
    QVERIFY(!FSettings.MinimizeToSystemTray);
    QCOMPARE(FForm->result(), int(QDialog::Rejected));
    // Neither Reset nor Cancel may run a hook.
    QVERIFY(FCalls.isEmpty());

    // Cancel has closed the first dialog, so OK is tried on a new one. Tray points into the old
    // dialog and can't be used from here on.
    Open();
    FForm->show();
    Child<QCheckBox>("General_MinimizeToSystemTray_CheckBox")->setChecked(true);
    Child<QPushButton>("Ok_Button")->click();
    QVERIFY(FSettings.MinimizeToSystemTray);
    QCOMPARE(FForm->result(), int(QDialog::Accepted));
}

void tst_Settings::defaultExplorerAsks_data()
{
    QTest::addColumn<QString>("Answer");
    QTest::addColumn<bool>("Checked");
    QTest::newRow("yes") << "Yes_Button" << true;
    QTest::newRow("no") << "No_Button" << false;
}

void tst_Settings::defaultExplorerAsks()
{
    QFETCH(QString, Answer);
    auto *Context = Child<QCheckBox>("General_IncludeOVInContextMenu_CheckBox");
    auto *Default = Child<QCheckBox>("General_SetOrvanelAsDefaultExplorer_CheckBox");
    // The default box depends on the context menu box: it opens up when that one is checked and
    // locks again when it is cleared.
    QVERIFY(!Default->isEnabled());
    Context->setChecked(true);
    QVERIFY(Default->isEnabled());
    QString Question;
    // The answer is prepared before the click, because the click does not return until the
    // question is closed.
    WhenModal([&](QDialog *Box) {
        Question = Box->findChild<QLabel *>("Message_Label")->text();
        Box->findChild<QPushButton *>(Answer)->click();
    });
    // The click checks the box first and then brings up the question. With "No" the box must end
    // up unchecked again.
    Default->click();
    QTEST(Default->isChecked(), "Checked");
    QCOMPARE(Question, Tr(TStr::Trans_SettingsForm_General_SetOVAsDefExplorer_Warn));
    // The comparison above would also pass if both sides were empty or wrong in the same way; this
    // one pins the English text.
    QCOMPARE(Question, QStringLiteral("Other programs will open folders in Orvanel. Continue?"));
    Context->setChecked(false);
    QVERIFY(!Default->isEnabled());
}

void tst_Settings::proxyFieldsFollowTheirBox()
{
    // Without this feature the proxy controls stay disabled whatever their box says.
    FHost.UpdateCheck = true;
    Open();
    auto *UseProxy = Child<QCheckBox>("Update_UseProxyServer_CheckBox");
    const char *Edits[] = {"Update_Proxy_IP_Edit", "Update_Proxy_Port_Edit", "Update_Proxy_User_Edit",
                           "Update_Proxy_Password_Edit"};
    // Goes on and then off, so that the way back to the disabled look is tested as well.
    for (bool On : {true, false}) {
        UseProxy->setChecked(On);
        for (const char *Name : Edits) {
            auto *Edit = Child<QLineEdit>(Name);
            QCOMPARE(Edit->isEnabled(), On);
            const QColor Expected = FForm->palette().color(On ? QPalette::Base : QPalette::Button);
            // The background must follow the box in both colour groups: a field in use has the
            // Base colour, a locked one the Button colour, and neither may depend on the group Qt
            // draws with.
            QCOMPARE(Edit->palette().color(QPalette::Disabled, QPalette::Base), Expected);
            QCOMPARE(Edit->palette().color(QPalette::Active, QPalette::Base), Expected);
        }
    }
    auto *AutoUpdate = Child<QCheckBox>("Update_AutoUpdate_CheckBox");
    AutoUpdate->setChecked(true);
    QVERIFY(Child<QComboBox>("Update_AutoUpdate_Time_ComboBox")->isEnabled());
    AutoUpdate->setChecked(false);
    QVERIFY(!Child<QComboBox>("Update_AutoUpdate_Time_ComboBox")->isEnabled());
}

void tst_Settings::desktopBarPage()
{
    FHost.DesktopBars = true;
    Open();
    // A child of a hidden window is never visible, so the dialog has to be shown and this page
    // selected before isVisible() on the weather group says anything.
    FForm->show();
    FForm->SelectNode(TSettings_Form::snGimicks);
    auto *Enable = Child<QCheckBox>("Gimicks_Enable");
    auto *Select = Child<QComboBox>("Gimicks_SelectGimick");
    auto *Weather = Child<QGroupBox>("Gimicks_Weather");
    QVERIFY(!Select->isEnabled());
    QVERIFY(!Weather->isVisible());
    Enable->setChecked(true);
    QVERIFY(Select->isEnabled());
    QVERIFY(Weather->isVisible());
    QVERIFY(!Child<QPushButton>("Gimicks_Weather_CityValidate")->isEnabled()); // no city lookup yet
    Child<QLineEdit>("Gimicks_Weather_CityName")->setText("Bergen");
    Child<QComboBox>("Gimicks_Weather_Temperature")->setCurrentIndex(1);
    Child<QPushButton>("Apply_Button")->click();
    // Index 0 was selected, so the weather bar is on and the time bar off.
    QVERIFY(FSettings.WeatherEnabled);
    QVERIFY(!FSettings.GlobalTimeEnabled);
    QCOMPARE(FSettings.WeatherCityName, QStringLiteral("Bergen"));
    QCOMPARE(FSettings.WeatherTemperature, QStringLiteral("f"));
    QVERIFY(FCalls.contains("ApplyDesktopBars"));

    // The other bar hides the weather fields at once, but the settings change only with Apply,
    // which then turns one bar off and the other on.
    Select->setCurrentIndex(1);
    QVERIFY(!Weather->isVisible());
    Child<QPushButton>("Apply_Button")->click();
    QVERIFY(!FSettings.WeatherEnabled);
    QVERIFY(FSettings.GlobalTimeEnabled);
    // With the main box cleared both flags go off, although the combo still has a bar selected.
    Enable->setChecked(false);
    Child<QPushButton>("Apply_Button")->click();
    QVERIFY(!FSettings.WeatherEnabled && !FSettings.GlobalTimeEnabled);
}

void tst_Settings::settingsOfMissingFeaturesAreDisabled_data()
{
    QTest::addColumn<bool>("Built");
    QTest::newRow("features missing") << false;
    QTest::newRow("features built") << true;
}

// A setting whose feature the program lacks cannot be changed, even when the stored settings
// turned it on; once the feature exists, it can.
void tst_Settings::settingsOfMissingFeaturesAreDisabled()
{
    QFETCH(bool, Built);
    // These are stored as on so that a disabled combo or field can't be explained by its own box
    // being off; what remains is the missing feature.
    FSettings.UseAutoUpdate = FSettings.Proxy_UseProxy = FSettings.WeatherEnabled = true;
    FHost.UpdateCheck = FHost.DesktopBars = FHost.DesktopContextMenu = Built;
    Open();
    for (const char *Name : {"Update_AutoUpdate_CheckBox", "Update_UseProxyServer_CheckBox", "Gimicks_Enable",
                             "General_UseWindowsContextMenu"})
        QVERIFY2(Child<QAbstractButton>(Name)->isEnabled() == Built, Name);
    for (const char *Name : {"Update_AutoUpdate_Time_ComboBox", "Gimicks_SelectGimick"})
        QVERIFY2(Child<QComboBox>(Name)->isEnabled() == Built, Name);
    // Fields below the boxes follow the feature too, although their box is checked in both rows.
    QCOMPARE(Child<QLineEdit>("Update_Proxy_IP_Edit")->isEnabled(), Built);
    QCOMPARE(Child<QLineEdit>("Gimicks_Weather_CityName")->isEnabled(), Built);
    QVERIFY(!Child<QPushButton>("Gimicks_Weather_CityValidate")->isEnabled()); // the lookup comes with the bar
    // The other menu choice needs no extra feature, so it can be picked in both rows.
    QVERIFY(Child<QAbstractButton>("General_UseOrvanContextMenu")->isEnabled());
}

void tst_Settings::saveOnChange_data()
{
    QTest::addColumn<bool>("SaveOnChange");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void tst_Settings::saveOnChange()
{
    QFETCH(bool, SaveOnChange);
    // The new state of this box already counts for the Apply that stores it: checking it saves at
    // once, clearing it prevents the save.
    Child<QCheckBox>("General_SaveConfigurationOnChange_CheckBox")->setChecked(SaveOnChange);
    Child<QPushButton>("Apply_Button")->click();
    QCOMPARE(FCalls.contains("SaveConfiguration"), SaveOnChange);
    if (SaveOnChange)
        QCOMPARE(FCalls.last(), QStringLiteral("SaveConfiguration")); // after every other step
}

void tst_Settings::languagePage()
{
    auto *Language = Child<QComboBox>("Language_ComboBox");
    auto *Version = Child<QLabel>("Language_Version");
    // The list shows the file's name without its extension, not the LanguageName entry, which is
    // "English.lng" here.
    QCOMPARE(Language->currentText(), QStringLiteral("English"));
    QCOMPARE(Child<QLabel>("Language_Author")->text(), QStringLiteral("A. English.lng"));
    QCOMPARE(Child<QLabel>("Language_Comment")->text(), QStringLiteral("first\nsecond"));
    QCOMPARE(Version->textFormat(), Qt::PlainText);
    QVERIFY(!Version->styleSheet().contains("red"));

    // The extended menus alone re-apply the texts.
    auto *Extended = Child<QCheckBox>("General_ExtendedMenus_CheckBox");
    Extended->setChecked(false);
    Child<QPushButton>("Apply_Button")->click();
    QVERIFY(!FSettings.ExtendedMenus);
    // Being first also shows that no language switch came before it.
    QCOMPARE(FCalls.first(), QStringLiteral("ApplyTranslation"));

    // Emptied so that first() below refers to the next Apply.
    FCalls.clear();
    // Qt::MatchFixedString ignores case, so the entry is found however the list spells it.
    Language->setCurrentIndex(Language->findText("german", Qt::MatchFixedString));
    QCOMPARE(Version->text(), QStringLiteral("4.0.0.0"));
    QVERIFY(Version->styleSheet().contains("red")); // another version than the program's
    Child<QPushButton>("Apply_Button")->click();
    // The file's own name: names are case-sensitive here.
    QCOMPARE(FCalls.first(), QStringLiteral("SwitchLanguage:german.LNG"));
    QCOMPARE(FSettings.Language, QStringLiteral("german.LNG"));

    FCalls.clear();
    Child<QPushButton>("Apply_Button")->click(); // the same language again: nothing to switch
    // A recorded switch has the file name after a colon, so an exact search in the list would miss
    // it; the joined text is searched instead.
    QVERIFY(!FCalls.join(',').contains("SwitchLanguage") && !FCalls.contains("ApplyTranslation"));
}

void tst_Settings::applyWritesFolderEntryOnly()
{
    Child<QCheckBox>("General_RunOVWithWindows_CheckBox")->setChecked(true);
    Child<QCheckBox>("General_IncludeOVInContextMenu_CheckBox")->setChecked(true);
    Child<QPushButton>("Apply_Button")->click();
    // The choice is stored in the settings at once, even though its file is not written yet.
    QVERIFY(FSettings.RunOVWithWindows);
    QVERIFY(QFileInfo::exists(FolderEntryFile()));
    QVERIFY(!QFileInfo::exists(AutostartEntryFile())); // written when the configuration is saved
}

// The generated code needs just the declaration inside the class, so a test function can still be
// defined below this line.
QTEST_MAIN(tst_Settings)
#include "tst_Settings.moc"

// Each "Window" page shows what the options menu set in its window, and applying it sets that
// window alone.
void tst_Settings::windowPagesShowAndSetTheirWindow()
{
    // init left FHost.FileView empty, so the page has no window to work on.
    QVERIFY(!Child<QWidget>("Window1_Panel")->isEnabled()); // no windows: nothing to set
    TLog::Create(false);
    // Declared before Views, so it runs after the views have been destroyed: locals go in reverse
    // order.
    const auto Shutdown = qScopeGuard([this] { TLog::Shutdown(FDir.filePath("Log.txt")); });
    std::array<std::unique_ptr<TFileView>, 4> Views;
    for (int N = 1; N <= 4; ++N) {
        // Windows are numbered from 1 and the array from 0, hence the N - 1 here and below.
        Views[size_t(N - 1)] = std::make_unique<TFileView>(N);
        Views[size_t(N - 1)]->FileList()->List()->SetCurrentFolder(FDir.path() + "/");
    }
    TFileView &Third = *Views[2];
    // The third window gets values that differ from the first one's, so a page that reads the
    // wrong window shows up in the checks below.
    Third.FileList()->List()->SetShowHiddenFiles(false);
    Third.FileList()->List()->SetDisplayMask("*.txt");
    Third.FileList()->SetViewStyle(vsList);
    FHost.FileView = [&Views](int N) { return Views[size_t(N - 1)].get(); };
    Open();
    // The four pages use the same object names for their controls, so each lookup starts at its
    // own page.
    const auto Page = [this](int N) { return Child<QWidget>(qPrintable(QStringLiteral("Window%1_Panel").arg(N))); };
    const auto Edit = [&](int N) { return Child<QLineEdit>("Window_DisplayMask_Edit", Page(N)); };
    const auto Box = [&](int N, const char *Name) { return Child<QCheckBox>(Name, Page(N)); };
    const auto Style = [&](int N) { return Child<QComboBox>("Window_ViewStyle_ComboBox", Page(N)); };
    const auto FontButton = [&](int N) { return Child<QPushButton>("Window_Font_Button", Page(N)); };
    QVERIFY(Page(1)->isEnabled());
    QCOMPARE(Edit(3)->text(), "*.txt");
    QVERIFY(!Box(3, "Window_ShowHiddenFiles_CheckBox")->isChecked());
    QCOMPARE(Style(3)->currentIndex(), int(vsList));
    QCOMPARE(Edit(1)->text(), "*.*");
    QVERIFY(Box(1, "Window_ShowHiddenFiles_CheckBox")->isChecked());
    QCOMPARE(Style(1)->currentIndex(), int(vsReport));

    Edit(2)->setText("*.log");
    // Toggling gives the opposite of the current state, so all four options really change whatever
    // they were before.
    for (const char *Name : {"Window_ShowHiddenFiles_CheckBox", "Window_WatchFolder_CheckBox",
                             "Window_CalcSubFolderSize_CheckBox", "Window_EnableColoring_CheckBox"})
        Box(2, Name)->toggle();
    Style(2)->setCurrentIndex(vsSmallIcons);
    QFont Chosen = Views[1]->FileList()->font();
    // A larger size and italics make the chosen font differ from the window's own.
    Chosen.setPointSize(Chosen.pointSize() + 5);
    Chosen.setItalic(true);
    // The click returns while the font dialog is still open, so the test can find it as a child
    // and accept it itself, without WhenModal.
    FontButton(2)->click();
    auto *Dialog = FForm->findChild<QFontDialog *>("Window_FontDialog");
    QVERIFY(Dialog);
    Dialog->setCurrentFont(Chosen);
    Dialog->accept();
    // The button already names the new size before Apply has given the font to the window.
    QVERIFY(FontButton(2)->text().contains(QString::number(Chosen.pointSize())));
    // Puts the values that a page can set into one list of strings, so a single comparison covers
    // a window and a failure shows which value is off.
    const auto State = [&Views](int N) {
        const TFileListView *ListView = Views[size_t(N - 1)]->FileList();
        const TFileList *List = ListView->List();
        return QStringList{List->DisplayMask(),
                           QString::number(List->ShowHiddenFiles()),
                           QString::number(List->WatchFolder()),
                           QString::number(List->CalcSubFolderSize()),
                           QString::number(List->EnableColoring()),
                           QString::number(ListView->ViewStyle()),
                           QString::number(ListView->font().pointSize()),
                           QString::number(ListView->font().italic())};
    };
    // Taken after the edits and right before Apply, so a change found later must come from Apply.
    const QStringList Before[4] = {State(1), State(2), State(3), State(4)};
    Child<QPushButton>("Apply_Button")->click();
    // The four digits are hidden files, folder watching, subfolder sizes and colouring after the
    // toggles: the third was off and is now on, the others went from on to off.
    QCOMPARE(State(2), QStringList({"*.log", "0", "0", "1", "0", QString::number(vsSmallIcons),
                                    QString::number(Chosen.pointSize()), "1"}));
    // Window 2 is left out because it had to change; the others must match their earlier state in
    // all eight values.
    for (int N : {1, 3, 4})
        QCOMPARE(State(N), Before[N - 1]);
}
