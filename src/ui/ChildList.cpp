/*
 * Keeps a window's children and moves focus and hover among them, telling the old holder before
 * the new one. A capture freezes the hover until it is released.
 */
#include "ui/ChildList.h"

#include "ui/Control.h"

void ChildList::Add(Control* child) {
    if (child)
        children.Add(child);
}

void ChildList::Remove(Control* child) {
    if (!child)
        return;
    children.Remove(child);
    if (focus == child)
        focus = nullptr;
    if (hover == child) {
        hover = nullptr;
        // A capture held by a control that is gone would swallow the mouse until the next release.
        capture = 0;
    }
}

void ChildList::SetFocus(Control* child) {
    if (focus == child)
        return;
    if (focus)
        focus->OnKillFocus();
    focus = child;
    if (child)
        child->OnSetFocus();
}

void ChildList::SetHover(Control* child) {
    if (capture == 1 || hover == child)
        return;
    if (hover)
        hover->OnMouseLeave();
    hover = child;
    if (child)
        child->OnMouseEnter();
}

void ChildList::SetCapture(Control* child) {
    // The hover has to move before the flag is set, because SetHover refuses while capture is 1; a
    // second capture without a release keeps the first holder.
    SetHover(child);
    capture = 1;
}

void ChildList::RedrawAll() {
    for (int32_t i = 0; i < children.count; ++i) {
        Control* c = At(i);
        if (c->IsVisible())
            c->Refresh();
    }
}
