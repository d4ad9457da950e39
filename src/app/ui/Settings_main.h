#pragma once

#include "base/TranslationKeys.h"

#include <QDialog>
#include <QFont>
#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TFileView;
struct TConfiguration;

// The settings dialog: a tree of ten nodes on the left, one page per node on the right, and
// Cancel, Reset, Apply and OK below. It edits the settings in memory; what the main window must
// do after an apply comes through the host's hooks.
class TSettings_Form : public QDialog
{
    Q_OBJECT
  public:
    struct THost {
        std::function<void(const QString &FileName)> SwitchLanguage; // load it, re-apply all texts
        std::function<void()> ApplyTranslation;                      // re-apply all texts
        std::function<void()> ApplyDesktopBars;  // show the bars and the bottom panel as the settings say
        std::function<void()> SaveConfiguration; // ProcessConfiguration(true, true)
        QString ProgramPath;                     // for the folder entry
        QStringList LanguagesFolders;
        // The browser windows 1 to 4, whose settings the "Window" pages edit; none: the pages
        // are disabled.
        std::function<TFileView *(int WindowNumber)> FileView;
        // Which features behind the settings the program has: the controls of one it lacks stay
        // disabled, so that no setting is offered that does nothing. The proxy serves the update
        // check and the weather bar.
        bool UpdateCheck = false;
        bool DesktopBars = false;
        bool DesktopContextMenu = false;
    };
    // Tree nodes, in the order the tree shows them.
    enum TNode : int { snGeneral, snLanguage, snUpdate, snFileCopy, snView, snWindow1, snWindow4 = 8, snGimicks };

    TSettings_Form(TConfiguration &Settings, THost Host, QWidget *Parent = nullptr);

    void Fill(); // every control from the settings (on open and Reset)
    void Apply();
    void ApplyTranslation();
    void SelectNode(int Node);

  private:
    QWidget *AddPage(TNode Node, TStr Title);
    QCheckBox *AddCheckBox(QWidget *Page, const char *Name, TStr Caption);
    QLabel *AddLabel(QWidget *Parent, TStr Caption);
    QLineEdit *AddEdit(QWidget *Parent, const char *Name);
    QComboBox *AddComboBox(QWidget *Parent, const char *Name, std::vector<TStr> Items);
    void BuildGeneralPage();
    void BuildLanguagePage();
    void BuildUpdatePage();
    void BuildFileCopyPage();
    void BuildViewPage();
    void BuildGimicksPage();
    void BuildWindowPage(int WindowNumber);
    void FillWindowPage(int WindowNumber);
    void ApplyWindowPage(int WindowNumber);
    void ShowWindowFont(int WindowNumber);
    void ShowLanguageAbout();
    void UpdateEnabled();
    void DefaultExplorerClicked(bool Checked);
    QString ChosenLanguageFile() const;

    TConfiguration &FSettings;
    THost FHost;
    std::vector<std::pair<QObject *, TStr>> FTexts; // captions re-applied with the language
    std::vector<std::pair<QComboBox *, std::vector<TStr>>> FComboTexts;
    std::vector<QString> FLanguageFiles; // full paths, in the combo's order
    QLabel *FTitle;
    QTreeWidget *FTree;
    QStackedWidget *FPages;
    std::vector<QWidget *> FPageOfNode;
    QWidget *FNoPage;
    // General
    QCheckBox *FRunWithSession, *FContextMenu, *FDefaultExplorer, *FMinimizeToTray, *FSaveOnClose, *FSaveOnChange,
        *FAutoOpenLog, *FExtendedMenus;
    QRadioButton *FOwnContextMenu, *FDesktopContextMenu;
    // Language
    QComboBox *FLanguage;
    QLabel *FAuthor, *FWebsite, *FEMail, *FLanguageName, *FVersion, *FComment;
    // Update
    QCheckBox *FAutoUpdate, *FUseProxy;
    QComboBox *FAutoUpdateTime;
    QLineEdit *FProxyIP, *FProxyPort, *FProxyUser, *FProxyPassword;
    // File copy
    QCheckBox *FAskBeforeOverwrite, *FAskBeforeDelete, *FApplySourceAttr, *FApplySourceDate, *FCancelOnReadError,
        *FCloseDialogAfterDone;
    QLineEdit *FBufferSize;
    QComboBox *FDragDrop;
    // Gimicks
    QCheckBox *FGimicksEnable;
    QComboBox *FSelectGimick, *FTemperature;
    QGroupBox *FWeatherGroup;
    QLineEdit *FCityName, *FCityID;
    QPushButton *FValidateCity;
    // Window 1 .. 4: what the list options menu sets, per window
    struct TWindowPage {
        QWidget *Page;
        QLineEdit *DisplayMask;
        QCheckBox *ShowHiddenFiles, *WatchFolder, *CalcSubFolderSize, *EnableColoring;
        QPushButton *Font; // shows the chosen font, opens the font dialog
        QComboBox *ViewStyle;
        QFont ChosenFont;
    };
    std::array<TWindowPage, 4> FWindowPages{};
};
