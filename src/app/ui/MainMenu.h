#pragma once

#include "base/TranslationKeys.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The main menu's items, each named as the program names it (menu + "_" + item), with the
// language keys of its caption and hint and its tag. A family of items shares one handler that
// tells them apart by the tag.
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
    // item is the heading line CopyMoveCaption) and the drive menu of a browser window.
    QMenu *FilePopupMenu() const { return FFilePopupMenu; }
    QMenu *CopyMovePopupMenu() const { return FCopyMovePopupMenu; }
    QAction *CopyMoveCaption() const { return FCopyMoveCaption; }
    QMenu *DriveOptionsPopupMenu() const { return FDriveOptionsPopupMenu; }
    void ApplyTranslation();

private:
    struct TEntry {
        QAction *Action;
        TStr Caption;
        std::optional<TStr> Hint;
    };
    QMenu *AddMenu(QMenuBar *Bar, const char *Name, TStr Caption);
    QMenu *AddSubMenu(QMenu *Parent, const char *Name, TStr Caption, TStr Hint);
    QAction *AddItem(QMenu *Menu, const char *Name, TStr Caption, TStr Hint, int Tag = 0);
    void AddSeparator(QMenu *Menu, TStr Hint);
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
};

// The tag of a menu item (0 when it has none).
int MenuTag(const QAction *Action);
