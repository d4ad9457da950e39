#pragma once

#include "browser/core/FileList.h"

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <functional>

class QAbstractItemView;
class QKeyEvent;
class QListView;
class QStackedLayout;
class QTreeView;
class TFileListDelegate;

// View styles of a list, as stored in configuration files.
enum TViewStyle : std::uint8_t { vsLargeIcons, vsSmallIcons, vsList, vsReport };

// The list control of one browser window: a report view and an icon/list view over one model
// and one selection, the colours, the keyboard and mouse. A double-click opens, on empty space it
// goes up a level; Shift+Return opens without entering an archive; a single click never opens.
// Every other command key is the main window's (ShortCut). The list's engine is List(); giving
// the list the focus gives it to the view shown.
class TFileListView : public QWidget
{
    Q_OBJECT
public:
    TFileListView(int WindowNumber, QWidget *Parent = nullptr);

    TFileList *List() const { return FList; }
    QAbstractItemView *CurrentView() const;
    QTreeView *ReportView() const { return FReport; }

    TViewStyle ViewStyle() const { return FViewStyle; }
    void SetViewStyle(TViewStyle Style);
    bool GridLines() const;
    void SetGridLines(bool Show);

    QColor SystemFileColor() const;
    QColor FolderFileColor() const;
    QColor HiddenFileColor() const;
    QColor DefaultFileColor() const;
    QColor SortHightlightColor() const;
    QColor BackgroundColor() const { return FBackgroundColor; }
    QColor RowColor() const;
    // Pure blue is stored as (0, 1, 255), as the program has always done.
    void SetSystemFileColor(const QColor &Color);
    void SetFolderFileColor(const QColor &Color);
    void SetHiddenFileColor(const QColor &Color);
    void SetDefaultFileColor(const QColor &Color);
    void SetSortHightlightColor(const QColor &Color);
    void SetBackgroundColor(const QColor &Color);

    void ApplyTranslation();
    // Reloads the folder and then shows the row that was at the top again, once that load is
    // done; nothing of that if the list has gone elsewhere meanwhile.
    void RefreshKeepingPosition();
    // Ctrl+Backspace: the root of the current location.
    void ChangeToRootFolder();
    // Where a pop-up opened by a key appears (global): below the focused row, else at the top
    // left of the list.
    QPoint KeyPopupPos() const;

    // Set by the main window: whether a key pressed in the list is one of its shortcuts, and
    // with Run its command runs. A shortcut goes no further, before the list's own keys.
    std::function<bool(const QKeyEvent &Key, bool Run)> ShortCut;

  signals:
    // The list received the focus: its window becomes the active one.
    void Entered();
    // A right click (or the menu key) asks for the context menu at GlobalPos.
    void ContextMenuRequested(const QPoint &GlobalPos, bool CtrlHeld);
    // A copy, move or delete job this list started has ended (its worker is gone).
    void CopyJobEnded(int Kind, const QStringList &List);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void changeEvent(QEvent *Event) override;

  private:
    void SetColor(QColor TFileListDelegate::*Field, const QColor &Color);
    void Repaint();
    // The "Files" and "Sub folders" columns hold counts only while folder sizes are counted:
    // width 0 (the user may still widen them) until then.
    void ShowCountColumns();
    // The size column grows to its widest text; it never narrows by itself, so a width the user
    // chose stays. Force measures again (a new font, the "waiting" text).
    void FitSizeColumn(bool Force = false);
    std::pair<int, int> VisibleRows() const;
    // Opens a progress window in front and starts the job the list allowed in it.
    void StartCopyJob(const TFileList::TCopyJob &Job);
    // Drags over a view and drops on it (the filter's part); true when the event was handled.
    bool DragEvent(QObject *Viewport, QEvent *Event);
    // Keys of the views (the filter's part); true when the event was handled.
    bool KeyEvent(QEvent *Event);

    TFileList *FList;
    TFileListDelegate *FDelegate;
    QTreeView *FReport;
    QListView *FIcons;
    QStackedLayout *FStack;
    TViewStyle FViewStyle = vsReport;
    QColor FBackgroundColor{Qt::white};
    qint64 FFittedSize = -1; // the size the size column was last made wide enough for
};
