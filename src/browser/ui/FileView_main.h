#pragma once

#include <QWidget>

class QComboBox;
class QMenu;
class QSplitter;
class QVBoxLayout;
class TFileListView;
class TFolderInformationBar;
class TMemIniFile;

// One browser window: the drive bar's place at the top, the path box with the history, the
// folder tree's place on the left beside the list, and the information bar at the bottom. It
// routes the parts' events to each other and reads and writes its "FileView<N>" section.
class TFileView : public QWidget
{
    Q_OBJECT
  public:
    TFileView(int WindowNumber, QWidget *Parent = nullptr);

    int WindowNumber() const { return FWindowNumber; }
    TFileListView *FileList() const { return FFileList; }
    TFolderInformationBar *FolderInfoBar() const { return FInfoBar; }
    QComboBox *PathBox() const { return FPathBox; }
    // The drive bar and the folder tree are built elsewhere and placed here; the window takes
    // ownership. The tree is shown while TreeVisible is true.
    void SetDriveBar(QWidget *DriveBar);
    QWidget *DriveBar() const { return FDriveBar; }
    void SetFolderTree(QWidget *FolderTree);
    QWidget *FolderTree() const { return FFolderTree; }

    bool Selected() const { return FSelected; }
    // The active window shows its path box in the active colours; repaints the box.
    void SetSelected(bool Selected);
    bool TreeVisible() const { return FTreeVisible; }
    void SetTreeVisible(bool Visible);
    // The tree's width as a share of the window's width.
    float SplitDevider() const { return FSplitDevider; }
    // Menus opened by the information bar's options and drive buttons; not owned.
    QMenu *OptionsPopup = nullptr;
    QMenu *DrivePopup = nullptr;

    // Puts Path at Index of the history (moving an equal entry there), at most 50 entries;
    // with SetText the box shows Path. A blank path is ignored.
    void AddToHistory(int Index, const QString &Path, bool SetText);
    QStringList History() const;
    static constexpr int HistoryLength = 50;
    static constexpr int StoredHistoryLength = 20;

    // The section "FileView<N>" of config.ini. LoadSettings opens StartFolder when it is not
    // empty, else the stored folder (the home folder by default).
    void LoadSettings(const TMemIniFile &Ini, const QString &StartFolder = QString());
    void SaveSettings(TMemIniFile &Ini) const;
    QString SectionName() const;

    // The list re-applies its texts and reloads, then the information bar re-applies its own.
    void ApplyTranslation();

    // Path box colours (background, text) for the active state, a filtering mask and the focus.
    static std::pair<QColor, QColor> PathBoxColors(bool Active, bool Filter, bool Focused, const QPalette &Palette);

  signals:
    // After the list changed location (a new load started).
    void FolderChanged();
    void SelectedFileChanged();

  protected:
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

  private:
    void ListFolderChanged();
    void InfoBarMouseClick(int ButtonIndex, const QPoint &GlobalPos);
    void OpenPath(const QString &Path);
    void PaintPathBox();
    void ApplyTreeWidth();
    void UpdateTreePlace();

    const int FWindowNumber;
    TFileListView *FFileList;
    TFolderInformationBar *FInfoBar;
    QComboBox *FPathBox;
    QVBoxLayout *FDriveBarPlace;
    QSplitter *FTreeSplitter;
    QWidget *FDriveBar = nullptr;
    QWidget *FFolderTree = nullptr;
    float FSplitDevider = 0.3f;
    bool FSelected = false;
    bool FTreeVisible = true;
};
