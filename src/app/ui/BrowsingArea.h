#pragma once

#include "app/core/ViewLayout.h"

#include <QWidget>

#include <array>
#include <functional>

class QFrame;
class QSplitter;

// The four window panels and their splitters. The split ratios decide the layout; a user's
// splitter move updates them, so every pane keeps its share when the area is resized.
class TBrowsingArea : public QWidget
{
    Q_OBJECT
public:
    explicit TBrowsingArea(QWidget *Parent = nullptr);

    TSplitRatios Ratios;
    // Applies the ratios to the panels (nearest pixel, ties to even).
    void FormResize();

    QFrame *FileViewPanel(int WindowNumber) const { return FPanels.at(static_cast<size_t>(WindowNumber - 1)); }
    QSplitter *VerticalSplitter() const { return FVertical_Splitter; }
    QSplitter *HorizontalSplitter(int Column) const { return Column == 1 ? FHorizontal_Splitter_1 : FHorizontal_Splitter_2; }

    void Vertical_SplitterMoved();
    void Horizontal_Splitter_1Moved();
    void Horizontal_Splitter_2Moved();

    // The widget of window N that Tab and Shift+Tab move the focus to (its list).
    std::function<QWidget *(int WindowNumber)> WindowFocusWidget;
    // A window the view style leaves no room is not shown, though its widgets exist.
    bool WindowShown(int WindowNumber) const;

protected:
    void resizeEvent(QResizeEvent *Event) override;
    // Tab and Shift+Tab inside the area cycle through the shown windows only.
    bool focusNextPrevChild(bool Next) override;

private:
    QSplitter *FVertical_Splitter;     // left column | right column
    QSplitter *FHorizontal_Splitter_1; // the left column: Window 1 over Window 3
    QSplitter *FHorizontal_Splitter_2; // the right column: Window 2 over Window 4
    std::array<QFrame *, 4> FPanels{};
};
