#pragma once

#include <cstdint>

// The three split ratios of the browsing area, each 0..1.
struct TSplitRatios {
    float VerticalSplitLeft = 0.5f;  // height of Window 1 as a share of the area's height
    float VerticalSplitRight = 0.5f; // height of Window 2 as a share of the area's height
    float HorizontalSplit = 0.5f;    // width of the left column as a share of the area's width

    // Ratios read from a file may be anything; out-of-range values are clamped, a non-number
    // falls back to the default.
    void Clamp();

    bool operator==(const TSplitRatios &) const = default;
};

// Rounds to the nearest integer, ties to even (2.5 -> 2, 3.5 -> 4).
int RoundHalfEven(double Value);

// View styles (menu tags 1..4): one, two, three or four windows.
void ApplyViewStyle(TSplitRatios &Ratios, int Tag);

// Split views: which ratio (tags 1..3 of each group) and the value (0, 0.5, 1 by tag 1..3).
enum TSplitGroup : std::uint8_t { sgLeftVertical, sgRightVertical, sgHorizontal };
void ApplySplitView(TSplitRatios &Ratios, TSplitGroup Group, int Tag);

// Pixel sizes of the first pane of each split for a browsing area of Width x Height.
struct TPaneSizes {
    int Window1Height;
    int Window2Height;
    int LeftColumnWidth;
};
TPaneSizes PaneSizes(const TSplitRatios &Ratios, int Width, int Height);
