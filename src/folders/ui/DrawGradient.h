#pragma once

#include <QColor>
#include <QList>
#include <QRect>

class QPainter;

// Paints Count colour runs across Rect, one-pixel lines each: vertical lines from left to right
// when Horizontal, else horizontal lines from top to bottom. Run i goes from Colours[i] towards
// Colours[i + 1]; every run is round(extent / Count) pixels long except the last, which takes
// what is left less one pixel. Needs Count + 1 colours; a Count of 0 (or too few colours) draws
// nothing. The painter's pen is left as it was. User-interface thread only.
void DrawGradient(QPainter &Canvas, const QRect &Rect, bool Horizontal, int Count, const QList<QColor> &Colours);
