#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QFormLayout;
class QLabel;
class TCalcListViewFolderSize;
struct TPathProperties;

// The properties of a file, folder or drive: name, folder, type, size, dates, attributes,
// permissions and owner; for a drive also its volume name, file system and sizes. A folder's
// size and content are counted on a worker (never entering a mount root, each folder once)
// while the dialog is open; closing it ends the count.
class TPropertiesDialog : public QDialog
{
    Q_OBJECT
  public:
    TPropertiesDialog(const TPathProperties &Properties, QWidget *Parent = nullptr);
    ~TPropertiesDialog() override;

  private:
    QLabel *AddRow(const QString &Caption, const QString &Value);
    void AddDriveRows(const TPathProperties &Properties);
    void StartCount(const TPathProperties &Properties);
    void ShowCount(qint64 Size, qint64 Files, qint64 Folders, bool Done);

    QFormLayout *FRows;
    QLabel *FSize = nullptr;
    QLabel *FContains = nullptr;
    QPointer<TCalcListViewFolderSize> FCount; // ends itself; detached when the dialog goes first
};

// Opens a non-modal properties dialog for Path that deletes itself when closed; nullptr when
// the path does not exist. User-interface thread only.
TPropertiesDialog *ShowPropertiesDialog(const QString &Path, QWidget *Parent = nullptr);
