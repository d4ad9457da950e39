// The program's own menus, rendered offscreen: item and separator sizes against the measuring
// rules, and the colours and marks of the drawing.

#include "folders/ui/OwnerDrawnMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>

namespace {

// Takes the font Qt holds for QMenu, so the expected sizes below hold only while the menu measures
// with the same font. Captions, shortcuts and headings are measured in bold, descriptions in the
// regular weight.
QFont MenuFont(bool Bold)
{
    QFont Font = QApplication::font("QMenu");
    Font.setBold(Bold);
    return Font;
}

// The measuring rule's text size: nothing for an empty text, else the width on one line and
// the line spacing.
QSize Measure(const QString &Text, bool Bold, int Flags = 0)
{
    // An absent text has to count as no line at all, since lineSpacing() alone would still add a
    // full line to the expected height.
    if (Text.isEmpty())
        return {0, 0};
    const QFontMetrics Metrics(MenuFont(Bold));
    // Flags lets a caption be measured with Qt::TextShowMnemonic, which leaves the "&" out of the
    // width. The height is the line spacing and not the height of the measured text.
    return {Metrics.size(Qt::TextSingleLine | Flags, Text).width(), Metrics.lineSpacing()};
}

// Sizes the menu to its hint first, so that every item is laid out inside the picture, then grabs
// it without showing it. RGB32 has no transparency, so pixels compare equal to the opaque colours
// the tests expect.
QImage Render(TOwnerDrawnMenu &Menu)
{
    Menu.resize(Menu.sizeHint());
    return Menu.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Looks for an exact match, so smoothed text is found only if at least one of its pixels has the
// full text colour. The right and bottom edges of a QRect belong to it, hence the "<=". An empty
// area gives false.
bool HasPixel(const QImage &Image, const QRect &Area, const QColor &Colour)
{
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        for (int X = Area.left(); X <= Area.right(); ++X)
            if (Image.pixelColor(X, Y) == Colour)
                return true;
    return false;
}

const QColor EnabledText(0, 21, 110);
const QColor DisabledText(216, 197, 222);

} // namespace

class tst_OwnerDrawnMenu : public QObject
{
    Q_OBJECT
  private slots:
    // The setting belongs to the class and not to one menu, so a row that turns it off would
    // change the sizes in the tests after it. QtTest calls this after every data row.
    void cleanup() { TOwnerDrawnMenu::SetExtended(true); }
    void itemSizes_data();
    void itemSizes();
    void separatorSizes_data();
    void separatorSizes();
    void colours();
    void disabledItemKeepsItsDescription();
    void checkMarks();
    void picture();
};

void tst_OwnerDrawnMenu::itemSizes_data()
{
    QTest::addColumn<bool>("Extended");
    QTest::addColumn<QString>("ShortCut");
    QTest::addColumn<QString>("Hint");
    // Two values in each of three columns give eight rows, among them a description that the
    // setting hides.
    for (const bool Extended : {true, false})
        for (const QString ShortCut : {"", "Shift+Ctrl+F2"})
            for (const QString Hint : {"", "Renames the selected file or folder, a long description"})
                QTest::addRow("extended %d, shortcut '%s', hint %d", Extended, qPrintable(ShortCut), !Hint.isEmpty())
                    << Extended << ShortCut << Hint;
}

void tst_OwnerDrawnMenu::itemSizes()
{
    QFETCH(bool, Extended);
    QFETCH(QString, ShortCut);
    QFETCH(QString, Hint);
    TOwnerDrawnMenu Menu;
    // QMenu takes the text after a tab as the shortcut, which is measured here as a separate
    // piece.
    QAction *Item = Menu.addAction(ShortCut.isEmpty() ? QString("&Rename") : "&Rename\t" + ShortCut);
    Item->setStatusTip(Hint);
    Menu.sizeHint(); // measured once with descriptions: a change of the setting measures again
    TOwnerDrawnMenu::SetExtended(Extended);

    const QString Description = Extended ? Hint : QString();
    const QSize Caption = Measure("&Rename", true, Qt::TextShowMnemonic);
    // A shortcut adds its own width and a gap of 8: a caption of 60 with a shortcut of 90 needs
    // 158.
    const int CaptionWidth = Caption.width() + (ShortCut.isEmpty() ? 0 : Measure(ShortCut, true).width() + 8);
    const QSize Described = Measure(Description, false);
    const QRect Geometry = Menu.actionGeometry(Item);
    // The wider of the two lines decides, plus 8 and the 26 of the picture band at the left. A
    // caption line of 158 above a description of 200 gives 200 + 34 = 234.
    QCOMPARE(Geometry.width(), std::max(CaptionWidth, Described.width()) + 8 + 26);
    QCOMPARE(Geometry.height(), Caption.height() + Described.height() + 8);
    // Without a description an item is one line high.
    if (Description.isEmpty())
        QCOMPARE(Geometry.height(), QFontMetrics(MenuFont(true)).lineSpacing() + 8);
}

void tst_OwnerDrawnMenu::separatorSizes_data()
{
    QTest::addColumn<bool>("Extended");
    QTest::addColumn<QString>("Heading");
    QTest::addColumn<bool>("Forced");
    QTest::addColumn<bool>("Shown");
    // A heading counts as shown when it has text and either the menu is extended or the heading is
    // forced. In the other rows the separator keeps its plain size.
    QTest::newRow("heading, extended") << true << "Folder functions" << false << true;
    QTest::newRow("heading, not extended") << false << "Folder functions" << false << false;
    QTest::newRow("forced heading, not extended") << false << "copy 1 file" << true << true;
    QTest::newRow("forced heading, extended") << true << "copy 1 file" << true << true;
    QTest::newRow("empty heading, extended") << true << "" << false << false;
    QTest::newRow("empty forced heading") << false << "" << true << false;
}

void tst_OwnerDrawnMenu::separatorSizes()
{
    QFETCH(bool, Extended);
    QFETCH(QString, Heading);
    QFETCH(bool, Forced);
    QFETCH(bool, Shown);
    TOwnerDrawnMenu::SetExtended(Extended);
    TOwnerDrawnMenu Menu;
    QAction *Item = Menu.addAction("A");
    QAction *Separator = Menu.addSeparator();
    Separator->setText(Heading);
    if (Forced)
        TOwnerDrawnMenu::SetForcedHeading(Separator);
    Menu.addAction("B");
    // A shown heading adds 14 to the width and 8 to the height of its text; any other separator is
    // 10 by 4.
    const QSize Expected = Shown ? Measure(Heading, true) + QSize(14, 8) : QSize(10, 4);
    QCOMPARE(Menu.actionGeometry(Separator).height(), Expected.height());
    // Items in one column share a width, so a wide heading is visible in the item's geometry: a
    // heading text of 100 gives 114, more than the 44 of an item whose caption is 10 wide.
    QCOMPARE(Menu.actionGeometry(Item).width(),
             std::max(Expected.width(), Measure("A", true).width() + 8 + 26)); // the widest sets the column
    // A heading at the top of a menu is kept, as the "Copy to" pop-up has it.
    TOwnerDrawnMenu Top;
    QAction *First = Top.addSeparator();
    First->setText("copy 1 file");
    TOwnerDrawnMenu::SetForcedHeading(First);
    Top.addAction("Window 1");
    // QMenu by default hides separators at its beginning, and a hidden one would have an empty
    // rectangle.
    QVERIFY(!Top.actionGeometry(First).isEmpty());
}

void tst_OwnerDrawnMenu::colours()
{
    TOwnerDrawnMenu Menu;
    QAction *Plain = Menu.addAction("Open");
    QAction *Selected = Menu.addAction("Refresh");
    Selected->setStatusTip("Reads the folder again");
    QAction *Heading = Menu.addSeparator();
    Heading->setText("Folder functions");
    Menu.addSeparator();
    QAction *Sub = Menu.addMenu(new TOwnerDrawnMenu(&Menu));
    Sub->setText("View style");
    Render(Menu); // lays the items out so that one can be made the current
    Menu.setActiveAction(Selected);
    const QImage Image = Render(Menu);

    const QRect P = Menu.actionGeometry(Plain);
    QCOMPARE(Image.pixelColor(P.left() + 13, P.bottom()), QColor(233, 238, 238)); // picture band
    QCOMPARE(Image.pixelColor(P.left() + 26, P.center().y()), QColor(197, 197, 197));
    QCOMPARE(Image.pixelColor(P.right() - 1, P.bottom()), QColor(250, 250, 250));
    // The search starts at column 30, to the right of the band and its line, so only the caption
    // can supply the colour.
    QVERIFY(HasPixel(Image, P.adjusted(30, 0, 0, 0), EnabledText));

    // The current item: light to dark down to its caption, then from the lower start back to light.
    const QRect S = Menu.actionGeometry(Selected);
    // First row of the lower gradient. With a line spacing of 17 it lies 21 rows below the item's
    // top.
    const int Split = S.top() + QFontMetrics(MenuFont(true)).lineSpacing() + 4;
    QCOMPARE(Image.pixelColor(S.right() - 3, S.top()), QColor(197, 197, 197)); // outline
    // One step down from 228 towards 184, cut to a whole number. With the split 21 rows down there
    // are 20 steps of 2.2, so this row is 225.8 and reads 225.
    QCOMPARE(Image.pixelColor(S.right() - 3, S.top() + 1).red(), int(std::trunc(228 - 44.0 / (Split - S.top() - 1))));
    QCOMPARE(Image.pixelColor(S.right() - 3, Split), QColor(171, 186, 216));
    // Two rows above the split the gradient is one step short of its end: with 20 steps, 228 -
    // 41.8 is about 186. The step grows as the font shrinks, hence a tolerance instead of an exact
    // value.
    QVERIFY(qAbs(Image.pixelColor(S.right() - 3, Split - 2).red() - 184) <= 4); // the gradient leaves its last line

    // An item opening a submenu is drawn the same way.
    const QRect U = Menu.actionGeometry(Sub);
    QCOMPARE(Image.pixelColor(U.left() + 13, U.bottom()), QColor(233, 238, 238));
    QVERIFY(HasPixel(Image, U.adjusted(30, 0, 0, 0), EnabledText));

    const QRect H = Menu.actionGeometry(Heading);
    QCOMPARE(Image.pixelColor(H.right() - 2, H.top() + 1), QColor(221, 231, 238));
    QCOMPARE(Image.pixelColor(H.right() - 2, H.bottom() - 1), QColor(197, 197, 197));
    QCOMPARE(Image.pixelColor(H.right() - 2, H.bottom()), QColor(250, 250, 250));
    QVERIFY(HasPixel(Image, H.adjusted(4, 0, -4, 0), EnabledText));
    // Without an image list a plain separator has no band.
    const QRect Line = Menu.actionGeometry(Menu.actions().at(3));
    QCOMPARE(Line.height(), 4);
    QCOMPARE(Image.pixelColor(Line.left() + 13, Line.top()), QColor(221, 231, 238));
    Menu.SetHasImageList(true);
    // The rectangle measured before is used again, so the image list may change only the drawing
    // of a separator and not the layout.
    QCOMPARE(Render(Menu).pixelColor(Line.left() + 13, Line.top()), QColor(233, 238, 238));
}

void tst_OwnerDrawnMenu::disabledItemKeepsItsDescription()
{
    TOwnerDrawnMenu Menu;
    QAction *Item = Menu.addAction("Paste");
    Item->setStatusTip("Pastes the files copied before");
    Item->setEnabled(false);
    const QImage Image = Render(Menu);
    const QRect R = Menu.actionGeometry(Item);
    const int Line = QFontMetrics(MenuFont(true)).lineSpacing();
    const QRect Caption(R.left() + 30, R.top() + 2, R.width() - 34, Line);
    // The two areas must not overlap, or one line of text could pass for both. With a line spacing
    // of 17 the caption covers rows 2 to 18 and the description starts at row 21.
    const QRect Description(R.left() + 30, R.top() + Line + 4, R.width() - 34, R.bottom() - R.top() - Line - 4);
    QCOMPARE(R.height(), Line + Measure(Item->statusTip(), false).height() + 8);
    QVERIFY(HasPixel(Image, Caption, DisabledText));
    QVERIFY(HasPixel(Image, Description, DisabledText));
    // Covers the whole item, so neither line may be drawn in the enabled colour.
    QVERIFY(!HasPixel(Image, R, EnabledText));
}

void tst_OwnerDrawnMenu::checkMarks()
{
    TOwnerDrawnMenu Menu;
    QAction *Tick = Menu.addAction("Show hidden files");
    Tick->setCheckable(true);
    Tick->setChecked(true);
    auto *Group = new QActionGroup(&Menu);
    QAction *Chosen = Group->addAction(Menu.addAction("Report"));
    QAction *Other = Group->addAction(Menu.addAction("List"));
    for (QAction *Action : Group->actions())
        Action->setCheckable(true);
    // An action group is exclusive by default, so checking this action leaves the other one
    // unchecked.
    Chosen->setChecked(true);
    const QImage Image = Render(Menu);
    const QColor Black(0, 0, 0), Band(233, 238, 238);

    // A checked item without a picture: the frame and the tick of seven strokes, nothing else.
    const QRect T = Menu.actionGeometry(Tick);
    const int X0 = T.left(), Y0 = T.top();
    for (int Y = 1; Y <= 18; ++Y) {
        QCOMPARE(Image.pixelColor(X0 + 3, Y0 + Y), Black);
        QCOMPARE(Image.pixelColor(X0 + 20, Y0 + Y), Black);
    }
    // Top row of each stroke, from column 6 on: the tick goes down for three columns and then up
    // for four. Stroke 2 stands in column 8 and fills rows 8 to 10, with the band's colour in rows
    // 7 and 11.
    const int Starts[7] = {6, 7, 8, 7, 6, 5, 4};
    for (int I = 0; I < 7; ++I) {
        QCOMPARE(Image.pixelColor(X0 + 6 + I, Y0 + Starts[I] - 1), Band);
        for (int Y = 0; Y < 3; ++Y)
            QCOMPARE(Image.pixelColor(X0 + 6 + I, Y0 + Starts[I] + Y), Black);
        QCOMPARE(Image.pixelColor(X0 + 6 + I, Y0 + Starts[I] + 3), Band);
    }
    QCOMPARE(Image.pixelColor(X0 + 16, Y0 + 10), Band);

    // One of exclusive choices shows a dot; the others nothing.
    const QRect C = Menu.actionGeometry(Chosen);
    QCOMPARE(Image.pixelColor(C.left() + 12, C.top() + 10), Black);
    // The first stroke of a tick would cover this point, so the band's colour here tells the dot
    // from a tick.
    QCOMPARE(Image.pixelColor(C.left() + 6, C.top() + 6), Band);
    const QRect O = Menu.actionGeometry(Other);
    // Column 3 is where a checked item has the left side of its frame.
    QCOMPARE(Image.pixelColor(O.left() + 3, O.top() + 10), Band);
    QCOMPARE(Image.pixelColor(O.left() + 12, O.top() + 10), Band);
}

void tst_OwnerDrawnMenu::picture()
{
    TOwnerDrawnMenu Menu;
    QPixmap Red(8, 8);
    Red.fill(Qt::red);
    QAction *Item = Menu.addAction(QIcon(Red), "Tool");
    const QImage Image = Render(Menu);
    const QRect R = Menu.actionGeometry(Item);
    // Stretched into the 16 x 16 place at (4, 2).
    QCOMPARE(Image.pixelColor(R.left() + 4, R.top() + 2), QColor(Qt::red));
    // The last pixel of the place, 4 + 15 and 2 + 15. The 8 x 8 picture reaches it only when
    // enlarged, and column 20 must already be band again.
    QCOMPARE(Image.pixelColor(R.left() + 19, R.top() + 17), QColor(Qt::red));
    QCOMPARE(Image.pixelColor(R.left() + 20, R.top() + 10), QColor(233, 238, 238));
}

QTEST_MAIN(tst_OwnerDrawnMenu)
#include "tst_OwnerDrawnMenu.moc"
