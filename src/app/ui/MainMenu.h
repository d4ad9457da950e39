#pragma once

#include "base/TranslationKeys.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QWidget;

// The main menu's items, each named as the program names it (menu + "_" + item), with the
// language keys of its caption and hint and its tag. A family of items shares one handler that
// tells them apart by the tag. The windows register each item's click handler here, and the
// keyboard shortcuts of the file lists run those handlers directly (no QAction shortcut, which
// would fire wherever the focus is, never for a key two items share, and not for an item that a
// menu disabled when it last opened).
class TMainMenu : public QObject
{
    Q_OBJECT
public:
    explicit TMainMenu(QMenuBar *Bar);

    QAction *Item(const QString &Name) const;
    QMenu *Menu(const QString &Name) const;
    // Opened by a browser window's options button; its items act on the active window.
    QMenu *OptionsPopupMenu() const { return FOptionsPopupMenu; }
    // The list's own context menu, the target-window menu of "Copy to"/"Move to" (its first
    // item is the heading separator CopyMoveCaption) and the drive menu of a browser window.
    QMenu *FilePopupMenu() const { return FFilePopupMenu; }
    QMenu *CopyMovePopupMenu() const { return FCopyMovePopupMenu; }
    QAction *CopyMoveCaption() const { return FCopyMoveCaption; }
    QMenu *DriveOptionsPopupMenu() const { return FDriveOptionsPopupMenu; }
    // Captions and hints in the current language, each item's shortcut after a tab.
    void ApplyTranslation();

    // Item Name's click handler, run by a click while Context lives, and by the item's shortcut.
    void On(const QString &Name, QObject *Context, std::function<void()> Handler);
    // A key pressed in a file list: whether it is a shortcut of the list, and with Run the
    // handler of its item runs. True means the key goes no further, also when the item has no
    // handler; an unmapped key or a value without an entry gives false.
    bool ShortCutKey(const QKeyEvent &Key, bool Run);
    // True while a handler runs for a key: a pop-up it opens belongs at the focused row.
    bool RunningKey() const { return FRunningKey; }

  private:
    struct TEntry {
        QAction *Action;
        TStr Caption;
        std::optional<TStr> Hint;
        std::function<void()> Handler;
        QPointer<QObject> Context;
    };
    TEntry *Entry(const QString &Name);
    QMenu *AddMenu(QMenuBar *Bar, const char *Name, TStr Caption);
    QMenu *AddSubMenu(QMenu *Parent, const char *Name, TStr Caption, TStr Hint);
    QAction *AddItem(QMenu *Menu, const char *Name, TStr Caption, TStr Hint, int Tag = 0);
    void AddSeparator(QMenu *Menu, TStr Hint);
    // The items of Menu are one choice of several: the chosen one shows a dot.
    void MakeExclusive(QMenu *Menu);
    void Build(QMenuBar *Bar);
    void BuildGoToFolderMenu(QMenu *Edit);
    void AddWindowItems(QMenu *Menu, const char *Prefix, const TStr (&Texts)[8]);
    void BuildOptionsPopupMenu(QWidget *Parent);
    void BuildFilePopupMenu(QWidget *Parent);
    void BuildCopyMovePopupMenu(QWidget *Parent);
    void BuildDriveOptionsPopupMenu(QWidget *Parent);

    std::vector<TEntry> FEntries;
    QMenu *FOptionsPopupMenu = nullptr;
    QMenu *FFilePopupMenu = nullptr;
    QMenu *FCopyMovePopupMenu = nullptr;
    QAction *FCopyMoveCaption = nullptr;
    QMenu *FDriveOptionsPopupMenu = nullptr;
    bool FRunningKey = false;
};

// The tag of a menu item (0 when it has none).
int MenuTag(const QAction *Action);
// The shortcut text shown beside an item: its configured shortcut when it has an entry in the
// shortcut list, else its own QAction::shortcut(); empty for none. The menus draw it after the
// caption; an owner-drawn menu reads it here.
QString MenuItemShortCutText(const QAction *Item);
