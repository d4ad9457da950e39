/*
 * Paints a multi-colour gradient as a row of one-pixel lines. DrawGradient splits the rectangle
 * into runs, and Channel blends red, green and blue separately for each line; Offset carries the
 * end of one run to the start of the next.
 */
#include "DrawGradient.h"

#include <QPainter>

#include <cmath>

namespace {

// Going from 0 to 255, step 5 of 10 gives 127.5, cut to 127. Step stays below Length, so To is not
// reached within a run; the next run starts with it.
int Channel(int From, int To, int Step, int Length)
{
    return int(std::trunc(From + double(To - From) * Step / Length));
}

} // namespace

void DrawGradient(QPainter &Canvas, const QRect &Rect, bool Horizontal, int Count, const QList<QColor> &Colours)
{
    if (Count < 1 || Colours.size() < Count + 1)
        return;
    const int Extent = Horizontal ? Rect.width() : Rect.height();
    // Halves go to the even neighbour.
    const int Length = int(std::nearbyint(double(Extent) / Count));
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing, false);
    int Offset = 0;
    for (int I = 0; I < Count; ++I) {
        // With an extent of 10 and 4 runs, 2.5 rounds to 2, giving runs of 2, 2, 2 and 3. A run of
        // zero or less skips the loop, so Channel does not divide by zero.
        const int Run = I < Count - 1 ? Length : Extent - (Count - 1) * Length - 1;
        const QColor From = Colours.at(I).toRgb();
        const QColor To = Colours.at(I + 1).toRgb();
        for (int Step = 0; Step < Run; ++Step) {
            Canvas.setPen(
                QPen(QColor(Channel(From.red(), To.red(), Step, Run), Channel(From.green(), To.green(), Step, Run),
                         Channel(From.blue(), To.blue(), Step, Run)),
                    1, Qt::SolidLine));
            const int At = Offset + Step;
            if (Horizontal)
                Canvas.drawLine(Rect.left() + At, Rect.top(), Rect.left() + At, Rect.bottom());
            else
                Canvas.drawLine(Rect.left(), Rect.top() + At, Rect.right(), Rect.top() + At);
        }
        Offset += Run;
    }
    Canvas.restore();
}
