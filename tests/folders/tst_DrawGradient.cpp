#include "folders/ui/DrawGradient.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

using TRgb = std::array<int, 3>;

// The colour of every pixel along the gradient, and whether each line is one colour across.
QList<TRgb> Samples(const QImage &Image, bool Horizontal, bool &Uniform)
{
    QList<TRgb> Colours;
    Uniform = true;
    const int Extent = Horizontal ? Image.width() : Image.height();
    const int Across = Horizontal ? Image.height() : Image.width();
    for (int At = 0; At < Extent; ++At) {
        const QColor First = Image.pixelColor(Horizontal ? At : 0, Horizontal ? 0 : At);
        for (int Other = 1; Other < Across; ++Other)
            Uniform = Uniform && Image.pixelColor(Horizontal ? At : Other, Horizontal ? Other : At) == First;
        Colours << TRgb{First.red(), First.green(), First.blue()};
    }
    return Colours;
}

} // namespace

class tst_DrawGradient : public QObject
{
    Q_OBJECT
private slots:
    void pixels_data();
    void pixels();
    void nothingToDraw();
};

void tst_DrawGradient::pixels_data()
{
    QTest::addColumn<bool>("Horizontal");
    QTest::newRow("vertical lines") << true;
    QTest::newRow("horizontal lines") << false;
}

void tst_DrawGradient::pixels()
{
    QFETCH(bool, Horizontal);
    // Extent 9 in 2 runs: round(4.5) is 4 (a half goes to the even neighbour); the last run
    // is 9 - 4 - 1 = 4 long, so the ninth line stays unpainted.
    QImage Image(Horizontal ? QSize(11, 3) : QSize(3, 11), QImage::Format_RGB32);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    const QPen Pen(Qt::red, 3, Qt::DashLine);
    Painter.setPen(Pen);
    const QRect Rect = Horizontal ? QRect(1, 0, 9, 3) : QRect(0, 1, 3, 9);
    DrawGradient(Painter, Rect, Horizontal, 2, {QColor(0, 0, 0), QColor(200, 100, 50), QColor(0, 0, 0)});
    QCOMPARE(Painter.pen(), Pen);
    Painter.end();
    bool Uniform = false;
    const QList<TRgb> Expected{{255, 255, 255}, // outside the rect
        {0, 0, 0}, {50, 25, 12}, {100, 50, 25}, {150, 75, 37}, {200, 100, 50}, {150, 75, 37}, {100, 50, 25},
        {50, 25, 12}, {255, 255, 255}, // the last line of the rect
        {255, 255, 255}};
    QCOMPARE(Samples(Image, Horizontal, Uniform), Expected);
    QVERIFY(Uniform);
}

void tst_DrawGradient::nothingToDraw()
{
    QImage Image(5, 5, QImage::Format_RGB32);
    Image.fill(Qt::white);
    const QImage Before = Image;
    QPainter Painter(&Image);
    DrawGradient(Painter, Image.rect(), true, 0, {Qt::black});
    DrawGradient(Painter, Image.rect(), true, 2, {Qt::black, Qt::black}); // one colour short
    Painter.end();
    QCOMPARE(Image, Before);
}

QTEST_MAIN(tst_DrawGradient)
#include "tst_DrawGradient.moc"
