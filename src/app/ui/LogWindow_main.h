#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

// The log window: an always-on-top tool window over the log's rows. It binds itself to the
// log (TLog) when created and unbinds when destroyed.
class TLogWindow_Form : public QWidget
{
    Q_OBJECT
public:
    explicit TLogWindow_Form(QWidget *Parent = nullptr);
    ~TLogWindow_Form() override;

    void ApplyTranslation();
    QTreeView *LogListView() const { return FLogListView; }
    QLineEdit *VerboseEdit() const { return FVerboseEdit; }

    // Enter in the verbose edit: a number clamped to 0..100, 10 when it is not a number.
    void Verbose_EditReturnPressed();
    void Save_ButtonClick();
    void Clear_ButtonClick();

protected:
    // The first showing opens the window centred over the main window, whole on the screen.
    void showEvent(QShowEvent *Event) override;

private:
    void BindLog();

    QLabel *FTitleLabel;
    QTreeView *FLogListView;
    QLabel *FVerboseLabel;
    QLineEdit *FVerboseEdit;
    QPushButton *FSaveButton;
    QPushButton *FClearButton;
    bool FPlaced = false;
};
