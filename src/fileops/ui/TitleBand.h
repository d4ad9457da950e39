#pragma once

#include <QWidget>

class QLabel;

// The white band across the top of the copy windows: an icon, a bold title and a navy line
// under it.
class TTitleBand : public QWidget
{
    Q_OBJECT
  public:
    // IconAtRight puts the icon after the title instead of before it.
    TTitleBand(const QIcon &Icon, int IconSize, bool IconAtRight, QWidget *Parent = nullptr);
    void SetTitle(const QString &Title);
    QString Title() const;

  private:
    QLabel *FTitle;
};
