#pragma once

#include "fileops/core/Copy_thread.h"

#include <QDateTime>
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// The overwrite question of a copy job: shows the existing file and the one that would replace
// it, and returns the job's new overwrite mode (TOverwriteMode); with omRenameExisting it has
// given the existing file the name the user chose. Only Continue and Cancel end the dialog.
// User-interface thread only.
class TOverrideForm : public QDialog
{
    Q_OBJECT
  public:
    explicit TOverrideForm(QWidget *Parent = nullptr);

    // Shows both sides of the question: a side whose size is -1 is a file on disk, read now;
    // any other size describes an archive entry ("archive/path inside") with its date. An
    // existing entry cannot be renamed: "Rename existing file" is off for it.
    void ShowFiles(const TOverwriteQuestion &Question);
    void SetMode(int Mode);
    int Mode() const { return FMode; }

    // The whole question: a dialog shown modally with the job's current mode; the answer.
    static int Ask(QWidget *Parent, const TOverwriteQuestion &Question);
    // Ends the dialog with the answer that stops the job (omCancel), as the Cancel button does.
    void CancelJob();

  protected:
    void closeEvent(QCloseEvent *Event) override;
    void reject() override;

  private:
    struct TFacts {
        QString Name, Folder;
        qint64 Size = 0;
        QDateTime Date;
    };
    QTreeWidget *AddFileList(const char *Name);
    QLabel *AddBoldLabel(const char *Name);
    void ShowFacts(QTreeWidget *List, const TFacts &Facts, const QString &SizeText);
    void ShowHint(bool AppearsAgain);
    void RadioClick(bool KeepChecked);
    void ContinueClick();
    void CloseWith(int Mode);
    bool RenameExisting();

    QTreeWidget *FExistingList, *FReplaceList;
    QLabel *FExistingSize, *FExistingTime, *FReplaceSize, *FReplaceTime;
    QRadioButton *FDoOverwrite, *FDoNotOverwrite;
    QComboBox *FOverwriteOptions, *FNoOverwriteOptions;
    QLabel *FHint;
    QPushButton *FCancel, *FContinue;
    QString FExistingPath;
    int FMode = 0;
    bool FMayClose = false;
    bool FMayRename = true; // the existing side is a file on disk
};
