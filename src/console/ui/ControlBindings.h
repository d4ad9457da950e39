#pragma once

#include "console/core/Console.h"

#include <QPointer>

class QAbstractItemView;
class QAction;
class QPlainTextEdit;
class QTreeView;
class QWidget;

// Colours of the console (0x00BBGGRR) and of Qt.
class QColor;
std::uint32_t ConsoleColor(const QColor &Color);
QColor QtColor(std::uint32_t Color);

// A font: the font and text colour of a control. Qt fonts have no character set, so the
// control keeps the one a script set.
class TFontComponent : public TMainComponent
{
  public:
    TFontComponent(TConsole *Console, QWidget *Target);
    bool Dispatch(const QString &Name, QString &Args) override;
    void ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const override;

  private:
    void Charset(QString &Args);
    void Color(QString &Args);
    void Name(QString &Args);
    void Style(QString &Args);
    void Size(QString &Args);
    QPointer<QWidget> FTarget;
};

// Any control: position, size, alignment, visibility. A control that has gone (closed by the
// time a waiting script goes on) takes every command and does nothing.
class TWinControlComponent : public TMainComponent
{
  public:
    TWinControlComponent(TConsole *Console, QWidget *Control);
    bool Dispatch(const QString &Name, QString &Args) override;
    void ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const override;

  protected:
    // For controls with a font: "Font.<command>" goes to Font (any other dotted name is unknown),
    // the rest to Table, then to the commands of any control.
    template <class T, std::size_t N>
    bool DispatchWithFont(T *Self, TFontComponent &Font, const TCommand<T> (&Table)[N], const QString &Name,
                          QString &Args)
    {
        if (!FControl)
            return true;
        const qsizetype Dot = Name.indexOf(QLatin1Char('.'));
        if (Dot >= 0)
            return Name.left(Dot).toUpper() == QLatin1String("FONT") && Font.Execute(Name.mid(Dot + 1), Args);
        return RunCommand(Self, Table, Name, Args) || TWinControlComponent::Dispatch(Name, Args);
    }
    // The help of any control, then the font's with "Font.", then Texts.
    void ListWithFont(const TFontComponent &Font, QStringList &Lines, const QString &Prefix, const QString &Suffix,
                      std::initializer_list<const char *> Texts) const;
    QPointer<QWidget> FControl;

  private:
    void Align(QString &Args);
    void Refresh(QString &Args);
    void Top(QString &Args);
    void Left(QString &Args);
    void Width(QString &Args);
    void Height(QString &Args);
    void Visible(QString &Args);
    void Enabled(QString &Args);
    void Focused(QString &Args);
    void Geometry(const char *Name, QString &Args, int (QWidget::*Get)() const, void (*Set)(QWidget &, int));
};

// The console window's command memo.
class TMemoComponent : public TWinControlComponent
{
  public:
    TMemoComponent(TConsole *Console, QPlainTextEdit *Memo);
    bool Dispatch(const QString &Name, QString &Args) override;
    void ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const override;

  private:
    void BorderStyle(QString &Args);
    void Color(QString &Args);
    void ReadOnly(QString &Args);
    void ScrollBars(QString &Args);
    void Wordwrap(QString &Args);
    void Text(QString &Args);
    void Clear(QString &Args);
    QPlainTextEdit *Memo() const;
    TFontComponent FFont;
};

// A top-level item of the main menu; argument paths walk its children.
class TMenuComponent : public TMainComponent
{
  public:
    TMenuComponent(TConsole *Console, QAction *Item);
    bool Dispatch(const QString &Name, QString &Args) override;
    void ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const override;

  private:
    void Caption(QString &Args);
    void Press(QString &Args);
    // The item reached by the leading indexes of Args, and how many were used.
    QAction *Walk(const QStringList &Args, int &Used) const;
    QPointer<QAction> FItem;
};

// A list control: its item views share the settings.
class TListViewComponent : public TWinControlComponent
{
  public:
    TListViewComponent(TConsole *Console, QWidget *List);
    bool Dispatch(const QString &Name, QString &Args) override;
    void ListCommands(QStringList &Lines, const QString &Prefix, const QString &Suffix) const override;

  protected:
    virtual bool GridLines() const;
    virtual void SetGridLines(bool Show);
    virtual int ViewStyle() const;
    virtual void SetViewStyle(int Style);
    QList<QAbstractItemView *> Views() const;
    QTreeView *ReportView() const;

  private:
    void CheckBoxes(QString &Args);
    void Color(QString &Args);
    void ColumnClick(QString &Args);
    void FlatScrollBars(QString &Args);
    void GridLinesCommand(QString &Args);
    void HideSelection(QString &Args);
    void HotTrack(QString &Args);
    void HoverTime(QString &Args);
    void MultiSelect(QString &Args);
    void ReadOnly(QString &Args);
    void RowSelect(QString &Args);
    void ShowColumnHeaders(QString &Args);
    void ViewStyleCommand(QString &Args);
    void BeginUpdate(QString &Args);
    void EndUpdate(QString &Args);
    // A setting Qt's views do not have: kept on the control for the scripts that read it back.
    void StoredFlag(const char *Name, QString &Args);
    TFontComponent FFont;
    int FUpdateDepth = 0;
};
