#pragma once

#include <QObject>
#include <functional>

class QAction;
class QMenu;
class TFileView;

// The actions of the list options menu (the items named "ListOptions_..."): on opening, the
// check marks show the active window's state; each item changes that window's list.
class TListOptionsMenu : public QObject
{
    Q_OBJECT
  public:
    // Registers the click handler of the item named Name with the owner of the menus, which
    // runs it for a click (while Context lives) and for the item's shortcut key.
    using TRegister = std::function<void(const QString &Name, QObject *Context, std::function<void()> Handler)>;

    TListOptionsMenu(QMenu *Menu, std::function<TFileView *()> ActiveView, const TRegister &Register);

    // Sets the check marks from the active window; runs when the menu opens.
    void MenuPopup();

  private:
    QAction *Item(const char *Name) const;
    void On(const char *Name, const std::function<void(TFileView &, int Tag)> &Handler);
    void ChooseColor(TFileView &View, int Tag);

    QMenu *FMenu;
    std::function<TFileView *()> FActiveView;
    TRegister FRegister;
};
