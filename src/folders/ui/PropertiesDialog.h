#pragma once

#include <QDialog>
#include <QString>

class QFormLayout;
struct TPathProperties;

// The properties of a file, folder or drive: name, folder, type, size, dates, attributes,
// permissions and owner; for a drive also its volume name, file system and sizes.
class TPropertiesDialog : public QDialog
{
    Q_OBJECT
public:
    TPropertiesDialog(const TPathProperties &Properties, QWidget *Parent = nullptr);

private:
    void AddRow(const QString &Caption, const QString &Value);
    void AddDriveRows(const TPathProperties &Properties);

    QFormLayout *FRows;
};

// Opens a non-modal properties dialog for Path that deletes itself when closed; nullptr when
// the path does not exist. User-interface thread only.
TPropertiesDialog *ShowPropertiesDialog(const QString &Path, QWidget *Parent = nullptr);
