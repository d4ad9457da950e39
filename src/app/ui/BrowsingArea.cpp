/*
 * Lays out four window panels in two columns with nested splitters and moves the keyboard focus
 * between them. The public ratios are the one source of the layout: a resize turns them into pixel
 * sizes, and dragging a splitter handle turns the new sizes back into ratios. Setting sizes from
 * code emits no splitterMoved, so repeated resizes do not round the ratios away. A pane squeezed
 * to zero size keeps its widgets but counts as not shown, and the focus cycle skips it.
 */
#include "BrowsingArea.h"

#include <QApplication>
#include <QFrame>
#include <QSplitter>

namespace {

QSplitter *MakeSplitter(Qt::Orientation Orientation, int HandleWidth, const char *Name, QWidget *Parent)
{
    auto *Splitter = new QSplitter(Orientation, Parent);
    Splitter->setObjectName(QString::fromLatin1(Name));
    Splitter->setHandleWidth(HandleWidth);
    Splitter->setChildrenCollapsible(true);
    Splitter->setOpaqueResize(true);
    return Splitter;
}

// Gives the first pane First pixels of Total (handle included) and the second the rest.
void SplitAt(QSplitter *Splitter, int First, int Total)
{
    // The handle takes its width out of Total. With Total 1003 and a handle of 3, 1000 pixels are
    // left, so a First of 1003 (ratio 1) becomes 1000 and the second pane gets 0.
    const int Available = qMax(0, Total - Splitter->handleWidth());
    First = qBound(0, First, Available);
    Splitter->setSizes({First, Available - First});
}

// The fallback of one half covers an area without size, where a division would give no usable
// ratio.
float Share(int Part, int Whole)
{
    return Whole > 0 ? float(Part) / float(Whole) : 0.5f;
}

} // namespace

TBrowsingArea::TBrowsingArea(QWidget *Parent)
    : QWidget(Parent)
    , FVertical_Splitter(MakeSplitter(Qt::Horizontal, 3, "Vertical_Splitter", this))
    , FHorizontal_Splitter_1(MakeSplitter(Qt::Vertical, 5, "Horizontal_Splitter_1", FVertical_Splitter))
    , FHorizontal_Splitter_2(MakeSplitter(Qt::Vertical, 5, "Horizontal_Splitter_2", FVertical_Splitter))
{
    setObjectName(QStringLiteral("BrowsingWindowsPanel"));
    FHorizontal_Splitter_1->setProperty("PanelName", QStringLiteral("LeftViewPanel"));
    FHorizontal_Splitter_2->setProperty("PanelName", QStringLiteral("RightViewPanel"));
    for (int N = 1; N <= 4; ++N) {
        QSplitter *Column = N % 2 == 1 ? FHorizontal_Splitter_1 : FHorizontal_Splitter_2;
        auto *Panel = new QFrame(Column);
        Panel->setObjectName(QStringLiteral("FileViewPanel%1").arg(N));
        Panel->setFrameShape(QFrame::StyledPanel);
        Panel->setMinimumSize(0, 0);
        Column->addWidget(Panel);
        FPanels[static_cast<size_t>(N - 1)] = Panel;
    }
    FVertical_Splitter->addWidget(FHorizontal_Splitter_1);
    FVertical_Splitter->addWidget(FHorizontal_Splitter_2);
    connect(FVertical_Splitter, &QSplitter::splitterMoved, this, &TBrowsingArea::Vertical_SplitterMoved);
    connect(FHorizontal_Splitter_1, &QSplitter::splitterMoved, this, &TBrowsingArea::Horizontal_Splitter_1Moved);
    connect(FHorizontal_Splitter_2, &QSplitter::splitterMoved, this, &TBrowsingArea::Horizontal_Splitter_2Moved);
}

void TBrowsingArea::FormResize()
{
    FVertical_Splitter->setGeometry(rect());
    const TPaneSizes Sizes = PaneSizes(Ratios, width(), height());
    SplitAt(FVertical_Splitter, Sizes.LeftColumnWidth, width());
    SplitAt(FHorizontal_Splitter_1, Sizes.Window1Height, height());
    SplitAt(FHorizontal_Splitter_2, Sizes.Window2Height, height());
}

void TBrowsingArea::resizeEvent(QResizeEvent *)
{
    FormResize();
}

void TBrowsingArea::Vertical_SplitterMoved()
{
    // A hidden or collapsed area has no width; skipping it keeps the last ratio instead of
    // replacing it with the fallback from Share.
    if (width() != 0)
        Ratios.HorizontalSplit = Share(FVertical_Splitter->sizes().value(0), width());
}

void TBrowsingArea::Horizontal_Splitter_1Moved()
{
    if (FHorizontal_Splitter_1->height() != 0)
        Ratios.VerticalSplitLeft = Share(FHorizontal_Splitter_1->sizes().value(0), FHorizontal_Splitter_1->height());
}

void TBrowsingArea::Horizontal_Splitter_2Moved()
{
    if (FHorizontal_Splitter_2->height() != 0)
        Ratios.VerticalSplitRight = Share(FHorizontal_Splitter_2->sizes().value(0), FHorizontal_Splitter_2->height());
}

bool TBrowsingArea::WindowShown(int WindowNumber) const
{
    const QFrame *Panel = FileViewPanel(WindowNumber);
    return Panel->isVisible() && Panel->width() > 0 && Panel->height() > 0;
}

bool TBrowsingArea::focusNextPrevChild(bool Next)
{
    // Stays 0 when the focus is in none of the four panels; the default Qt focus order then
    // applies.
    int Current = 0;
    for (int N = 1; N <= 4 && Current == 0; ++N)
        if (FileViewPanel(N)->isAncestorOf(QApplication::focusWidget()))
            Current = N;
    if (Current == 0 || !WindowFocusWidget)
        return QWidget::focusNextPrevChild(Next);
    for (int Step = 1; Step <= 4; ++Step) {
        // Counts on a ring of four. From window 2, the first step gives (1 + 1) % 4 + 1 = 3
        // forwards and (1 + 3) % 4 + 1 = 1 backwards. Step 4 comes back to the current window, so
        // a single shown window keeps the focus.
        const int N = (Current - 1 + (Next ? Step : 4 - Step)) % 4 + 1;
        if (QWidget *Target = WindowShown(N) ? WindowFocusWidget(N) : nullptr) {
            Target->setFocus(Next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true; // no window shown: the focus stays
}
