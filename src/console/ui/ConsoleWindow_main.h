#pragma once

#include "FileListBindings.h"

#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// The console window: a log of replies, a memo for commands and the one console of the
// program with its registered objects. It is also the runner of theme and start-up scripts.
// Closing it only hides it.
class TConsoleWindow_Form : public QWidget
{
    Q_OBJECT
  public:
    // Menus: the main menu's File, Edit, View, Tools, Extras, Configuration and About items.
    TConsoleWindow_Form(const TConsoleHost &Host, const QList<QAction *> &Menus, QWidget *Parent = nullptr);
    ~TConsoleWindow_Form() override;

    // Runs Text through the console; nothing once the window is being destroyed.
    void RunConsoleScript(const QString &Text);
    // Runs one of the themes shipped with the program ("Default", "Black", "Classic").
    void RunTheme(const QString &Name);
    // Runs the script file once the four lists have loaded; replies also go to standard output.
    void RunStartupScript(const QString &FileName);
    void ApplyTranslation();

    TConsole *Console() const { return FConsole.get(); }
    QPlainTextEdit *Memo() const { return FMemo; }
    QTreeWidget *LogView() const { return FLog; }
    // Kinds: 0 an echoed command, 1 an error, 2 a reply.
    void AddLog(const QString &Text, int Kind);
    void Execute();
    // The "Add" menu, built on first use.
    QMenu *AddMenu();

  protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

  private:
    void CreateObjects(const QList<QAction *> &Menus);
    void AppendMemoLine(const QString &Line);

    TConsoleHost FHost;
    std::unique_ptr<TConsole> FConsole;
    std::vector<std::unique_ptr<TMainComponent>> FObjects;
    QLabel *FTitle;
    QLabel *FLogTitle;
    QLabel *FCommandTitle;
    QTreeWidget *FLog;
    QPlainTextEdit *FMemo;
    QPushButton *FAddButton;
    QPushButton *FExecuteButton;
    QMenu *FAddMenu = nullptr;
    bool FEchoToStdout = false;
    bool FDestroying = false;
};
