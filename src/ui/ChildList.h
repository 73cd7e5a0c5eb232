// The children of a window with the focus, the hover and the mouse capture. It owns no children.
#pragma once

#include "platform/memory/GeneralSlot.h"

#include <cstdint>

class Control;

class ChildList {
public:
    ChildList() : children(10, 5) {}

    // In order of registration: later children lie on top.
    void Add(Control* child);
    // Also forgets the child as focus, hover or capture holder, without telling it.
    void Remove(Control* child);
    void SetFocus(Control* child);
    void SetHover(Control* child);
    // While captured, all mouse input goes to the hover.
    void SetCapture(Control* child);
    void ReleaseCapture() { capture = 0; }
    void RedrawAll();

    int32_t Count() const { return children.count; }
    Control* At(int32_t index) const { return static_cast<Control*>(children.data[index]); }
    int Contains(const Control* child) const { return children.Find(child) >= 0 ? 1 : 0; }

    GeneralSlot children;
    Control* focus = nullptr;
    Control* hover = nullptr; // may be the window itself: its own area
    uint32_t capture = 0;
};
