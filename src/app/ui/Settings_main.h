#pragma once

#include "base/TranslationKeys.h"

#include <QDialog>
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
        // Which features behind the settings the program has: the controls of one it lacks stay
        // disabled, so that no setting is offered that does nothing. The proxy serves the update
        // check and the weather bar.
        bool UpdateCheck = false;
        bool DesktopBars = false;
        bool ExtendedMenus = false;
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
};
