/*
 * Does the arithmetic of the split layout without touching a widget: menu tags set the ratios, and
 * PaneSizes() turns ratios into pixels. Ratios from outside have to go through Clamp() first,
 * since the conversion to pixels checks no range.
 */
#include "ViewLayout.h"

#include <cmath>

namespace {

void ClampOne(float &Ratio)
{
    // fmax() ignores a non-number and would turn it into 0, a closed pane, so this test has to
    // come first.
    if (std::isnan(Ratio))
        Ratio = 0.5f;
    Ratio = std::fmin(1.0f, std::fmax(0.0f, Ratio));
}

} // namespace

void TSplitRatios::Clamp()
{
    ClampOne(VerticalSplitLeft);
    ClampOne(VerticalSplitRight);
    ClampOne(HorizontalSplit);
}

int RoundHalfEven(double Value)
{
    return static_cast<int>(std::nearbyint(Value)); // the default rounding mode is to even
}

void ApplyViewStyle(TSplitRatios &Ratios, int Tag)
{
    switch (Tag) {
    // The right column gets no width here, so its own ratio is left as it was.
    case 1:
        Ratios.VerticalSplitLeft = 1;
        Ratios.HorizontalSplit = 1;
        break;
    case 2:
        Ratios = {1, 1, 0.5f};
        break;
    case 3:
        Ratios = {1, 0.5f, 0.5f};
        break;
    case 4:
        Ratios = {0.5f, 0.5f, 0.5f};
        break;
    default:
        break;
    }
}

void ApplySplitView(TSplitRatios &Ratios, TSplitGroup Group, int Tag)
{
    if (Tag < 1 || Tag > 3)
        return;
    const float Value = (Tag - 1) * 0.5f;
    switch (Group) {
    case sgLeftVertical:
        Ratios.VerticalSplitLeft = Value;
        break;
    case sgRightVertical:
        Ratios.VerticalSplitRight = Value;
        break;
    case sgHorizontal:
        Ratios.HorizontalSplit = Value;
        break;
    }
}

TPaneSizes PaneSizes(const TSplitRatios &Ratios, int Width, int Height)
{
    // A height of 601 at a ratio of 0.5 gives 300.5, which becomes 300.
    return {RoundHalfEven(double(Height) * double(Ratios.VerticalSplitLeft)),
            RoundHalfEven(double(Height) * double(Ratios.VerticalSplitRight)),
            RoundHalfEven(double(Width) * double(Ratios.HorizontalSplit))};
}
