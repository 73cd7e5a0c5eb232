/*
 * Decides frame by frame whether the bottom panels leave, return or stay, and carries it out. Run
 * calls Step, which reads the panels through TheBottomPanelSeams and tests the mouse against the
 * rectangles from AreasFor; Run then calls the matching movers. HoverStart is the state kept
 * between frames.
 */
#include "game/input/PanelAutoHide.h"

#include "platform/graphics/Draw.h"

BottomPanelSeams TheBottomPanelSeams = {};

namespace {

// Right and bottom edges lie outside, so touching rectangles share no point.
bool Inside(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

int Ask(int (*reader)()) {
    return reader ? reader() : 0;
}

} // namespace

PanelAutoHide::Areas PanelAutoHide::AreasFor(int w, int h, bool collapsed) {
    // Row 1 serves exactly 800 x 600; any other size takes row 0.
    const int32_t* L = ScreenLayoutTable[w == 800 && h == 600 ? 1 : 0];
    const int32_t top = collapsed ? h - L[15] - 5 : h - L[13];
    Areas a;
    a.panel = RECT{w / 2 - L[12] / 2 - 5, top, w / 2 + L[12] / 2 + 5, h - 3};
    a.toolbar = RECT{w / 2 - L[30] + L[12] / 2 - 5, top - L[31], w / 2 + L[12] / 2 + 5, top};
    a.event = RECT{w - L[16] - 5, h - L[17] - 5, w, h - 3};
    return a;
}

PanelAutoHide::Action PanelAutoHide::Step(POINT mouse, uint32_t now, int w, int h) {
    const BottomPanelSeams& s = TheBottomPanelSeams;
    if (Ask(s.pinned))
        return kNothing;
    const bool collapsed = Ask(s.collapsed) != 0;
    const Areas a = AreasFor(w, h, collapsed);
    const bool inside = Inside(a.panel, mouse) || (Ask(s.eventVisible) && Inside(a.event, mouse)) ||
                        (Ask(s.toolbarVisible) && Inside(a.toolbar, mouse));
    if (!inside) {
        HoverStart = 0;
        if (!collapsed)
            return kHide;
        return Ask(s.toolbarAutoHide) ? kNothing : kCollapse;
    }
    if (HoverStart == 0) {
        // 0 means "outside": a first frame at time 0 still starts the wait.
        HoverStart = now ? now : 1;
        return kWait;
    }
    // Unsigned subtraction survives a clock wrap. Entered at 1000, the mouse still waits at 1060
    // and brings the panels back at 1061, then again each frame it stays.
    return now - HoverStart > kHoverMs ? kBringBack : kWait;
}

void PanelAutoHide::Run(POINT mouse, uint32_t now, int w, int h) {
    const BottomPanelSeams& s = TheBottomPanelSeams;
    switch (Step(mouse, now, w, h)) {
    case kHide:
        if (s.hidePanels)
            s.hidePanels();
        break;
    case kCollapse:
        if (s.collapse)
            s.collapse(1);
        if (s.showToolbar)
            s.showToolbar(0);
        break;
    case kBringBack:
        if (s.collapse)
            s.collapse(0);
        if (s.showToolbar)
            s.showToolbar(1);
        break;
    default:
        break;
    }
}
