#pragma once

#include <QMenu>
#include <QPointer>
#include <QStringList>

// The desktop's context menu of entries on disk, built by the program in the platform's look:
// Open, Open with (the applications the desktop lists for the entries' types, the default
// first), Cut, Copy, Paste (only while the system clipboard holds local files), Rename (when
// offered), Move to trash and Properties. It carries out every command but Rename and Paste,
// which are the caller's, and gives back the chosen command's verb: "open", "openwith", "cut",
// "copy", "paste", "rename", "delete" or "properties"; "" when nothing was chosen.
class TShellContextMenu : public QMenu
{
    Q_OBJECT
  public:
    // Paths: absolute paths of existing entries. Owner: the window the questions and the
    // properties dialog open over; the menu is no child of it, so it may go while the menu is
    // open.
    TShellContextMenu(const QStringList &Paths, bool CanRename, QWidget *Owner);

    // Shows the menu at the global point Point (the mouse, or the focused row for a key) and
    // runs the chosen command. Nothing runs, and "" comes back, when the owner is gone by then.
    QString Exec(const QPoint &Point);

  private:
    QAction *AddItem(QMenu *Menu, const QString &Verb, const QString &Text);
    void AddOpenWith();
    void Run(const QAction *Chosen);
    void OpenWith(const QString &Application, const QString &Name);
    void PutOnClipboard(bool Cut);
    void MoveToTrashAsked();

    const QStringList FPaths;
    QPointer<QWidget> FOwner;
};

// The menu of one entry by its full path; nothing is shown, and "" comes back, for a path that
// is not on disk (inside an archive, on the network). User-interface thread only.
QString ShowShellMenuForPath(QWidget *Owner, const QPoint &Point, const QString &Path, bool CanRename);
// The menu of the named entries of FolderPath, without Rename; names not on disk are left out,
// and nothing is shown when none is left. User-interface thread only.
QString ShowShellMenuForNames(QWidget *Owner, const QPoint &Point, const QString &FolderPath, const QStringList &Names);
