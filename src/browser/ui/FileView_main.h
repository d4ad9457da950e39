#pragma once

#include <QWidget>

class QLabel;
class TFileListView;

// One browser window: the current folder, the file list and the information line.
class TFileView : public QWidget
{
    Q_OBJECT
public:
    TFileView(int WindowNumber, QWidget *Parent = nullptr);

    TFileListView *FileList() const { return FFileList; }
    bool Selected() const { return FSelected; }
    // The active window shows its folder highlighted.
    void SetSelected(bool Selected);
    void ApplyTranslation();

private:
    void ShowFolder();
    void ShowInformation(qint64 TotalCount, qint64 SelectedCount, qint64 TotalSize, qint64 SelectedSize);
    void ShowMessage(const QString &Text);
    void UpdateDisplay();

    TFileListView *FFileList;
    QLabel *FFolderLabel;
    QLabel *FInformationLabel;
    QString FMessage; // a status or error text shown instead of the counts
    qint64 FTotalCount = 0, FSelectedCount = 0, FTotalSize = 0, FSelectedSize = -1;
    bool FSelected = false;
};
