/*
 * Draws a white heading strip for a window: an icon beside a bold title, with a navy line three
 * pixels high below. The constructor builds everything; afterwards SetTitle changes only the
 * label's text.
 */
#include "TitleBand.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

TTitleBand::TTitleBand(const QIcon &Icon, int IconSize, bool IconAtRight, QWidget *Parent)
    : QWidget(Parent)
    , FTitle(new QLabel(this))
{
    // A child widget normally lets its parent's background show through, so without this the white
    // would not be painted.
    setAutoFillBackground(true);
    QPalette White = palette();
    White.setColor(QPalette::Window, Qt::white);
    // Set along with the background, since a dark theme's light text would be hard to read on
    // white.
    White.setColor(QPalette::WindowText, Qt::black);
    setPalette(White);
    FTitle->setObjectName(QStringLiteral("Title_Label"));
    FTitle->setTextFormat(Qt::PlainText);
    QFont Bold = FTitle->font();
    Bold.setBold(true);
    FTitle->setFont(Bold);
    auto *IconLabel = new QLabel(this);
    IconLabel->setPixmap(Icon.pixmap(IconSize, IconSize));

    auto *Row = new QHBoxLayout;
    Row->setContentsMargins(6, 2, 6, 2);
    if (IconAtRight) {
        // The stretch gives the title the spare width and keeps the icon at the edge.
        Row->addWidget(FTitle, 1);
        Row->addWidget(IconLabel);
    } else {
        Row->addWidget(IconLabel);
        Row->addWidget(FTitle, 1);
    }
    auto *Line = new QFrame(this);
    Line->setFixedHeight(3);
    Line->setAutoFillBackground(true);
    QPalette Navy = Line->palette();
    Navy.setColor(QPalette::Window, QColor(0, 0, 128));
    Line->setPalette(Navy);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addLayout(Row);
    Layout->addWidget(Line);
}

void TTitleBand::SetTitle(const QString &Title)
{
    FTitle->setText(Title);
}

QString TTitleBand::Title() const
{
    return FTitle->text();
}
