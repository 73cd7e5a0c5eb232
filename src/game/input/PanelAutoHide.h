// The bottom panels hide when the mouse leaves them and come back when it rests on their place: the
// command panel in the middle, the map toolbar above it, the event panel on the right. The decision
// is made here every frame; what the panels do with it goes through BottomPanelSeams, which the
// panels that exist fill.
#pragma once

#include "host/Win32.h"

#include <cstdint>

// What the auto-hide reads and moves. A null reader answers no, a null mover does nothing.
struct BottomPanelSeams {
    int (*pinned)();          // the command panel's pin box is on
    int (*collapsed)();       // the command panel is hidden or sliding out
    int (*eventVisible)();    // the event panel shows
    int (*toolbarVisible)();  // the map toolbar shows
    int (*toolbarAutoHide)(); // the map toolbar's auto-hide box is on
    void (*hidePanels)();     // the command panel and the event panel go, with their sound
    void (*collapse)(int on); // 1 the command panel slides out, 0 it comes back
    void (*showToolbar)(int on);
    void (*togglePin)(); // Enter
};
extern BottomPanelSeams TheBottomPanelSeams;

class PanelAutoHide {
public:
    // How long the mouse must rest on the panels' place before they come back.
    static constexpr uint32_t kHoverMs = 60;
    enum Action : uint8_t { kNothing, kHide, kCollapse, kBringBack, kWait };
    struct Areas {
        RECT panel, toolbar, event;
    };

    // The three areas for a screen of w x h: row 0 of the layout at 1024 x 768, row 1 otherwise.
    static Areas AreasFor(int w, int h, bool collapsed);
    // One frame's decision for the mouse at `mouse` at time `now`; HoverStart follows it.
    Action Step(POINT mouse, uint32_t now, int w, int h);
    // Step, then its action carried out through the seams.
    void Run(POINT mouse, uint32_t now, int w, int h);

    uint32_t HoverStart = 0;
};
