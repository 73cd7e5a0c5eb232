// The game screen's cursor: an arrow for each direction while the map scrolls at the screen edge,
// otherwise the picture of the chosen tool. A chosen cursor lasts one frame; the frame's end puts
// back what was there before.
#pragma once

#include <cstdint>

// Scroll directions as seen on the screen: 1 west, 2 south-west, 3 south, ... 8 north-west.
constexpr uint16_t kNormalCursorKind = 9;

// The directions the mouse at (x, y) of a w x h screen scrolls to: a corner gives its one diagonal,
// otherwise each edge touched gives its own (two at most). Answers how many were written.
int EdgeDirections(int x, int y, int w, int h, int out[2]);
// The frame of the tool cursor sheet for a tool state, or -1 for the normal arrow. category is the
// chosen building's category (-1 custom, -2 none) or the chosen station's (-2 none); incident the
// chosen incident type.
int ToolCursorFrame(int state, int category, uint32_t incident);
// The tool cursor's frame for the game screen's current tool.
int CurrentToolCursorFrame();
// A window over the game screen (a box, the tutorial's window) is pointed at with the normal arrow
// whatever the tool; the game's own cursor comes back when it closes. Windows over windows keep the
// first one's cursor.
void CoverGameCursor();
void UncoverGameCursor();
// The normal arrow of the title and its dialogs.
void SetNormalArrow();
