/*
 * Scroll bars built from two buttons and a thumb, in a plain look and two skinned ones. Button
 * commands, clicks beside the thumb and drags all end in SetPos, which limits the position,
 * redraws and sends the parent a command if asked. A drag remembers where it began, and
 * PosFromPoint turns the pointer's travel into a position using the same pixel scale that Draw
 * uses for the thumb. SetRange must precede any use of that scale, as it sets the limits and page
 * size; the constructors of the looks call it once their parts exist.
 */
#include "ui/controls/ScrollBar.h"

#include "platform/MsgPool.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "ui/TopWindow.h"
#include "ui/controls/BitmapButton.h"
#include "ui/controls/TextButton.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr LPARAM kClickCode = 10001;

// The track picture's longer side gives the direction and its shorter side the thickness: a 16 by
// 32 picture with length 200 makes a bar 16 wide and 200 high. A square picture counts as
// horizontal.
RECT SkinnedRect(int32_t x, int32_t y, int32_t length, const int32_t* style) {
    int32_t w = style[2] - style[0];
    int32_t h = style[3] - style[1];
    if (h > w)
        return RECT{x, y, x + w, y + length};
    return RECT{x, y, x + length, y + h};
}

// Repeats a source rectangle along one axis from `from` to `to`, the last copy cut to fit.
void BlitRepeated(LPDIRECTDRAWSURFACE dest, LPDIRECTDRAWSURFACE src, RECT piece, int32_t x, int32_t y,
                  int32_t from, int32_t to, bool vertical) {
    int32_t size = vertical ? piece.bottom - piece.top : piece.right - piece.left;
    // A size of 0 would keep the loop below from ever advancing.
    if (dest == nullptr || src == nullptr || size <= 0)
        return;
    for (int32_t at = from; at < to; at += size) {
        RECT part = piece;
        int32_t room = to - at;
        // From 15 to 55 with a 16 pixel piece, copies start at 15, 31 and 47, and the last is cut
        // to 8 pixels.
        if (room < size) {
            if (vertical)
                part.bottom = part.top + room;
            else
                part.right = part.left + room;
        }
        int32_t px = vertical ? x : x + at;
        int32_t py = vertical ? y + at : y;
        dest->BltFast(px, py, src, &part, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    }
}

} // namespace

// Measures from the start of the drag rather than the last move, so rounding never accumulates.
// Truncation treats both directions alike: at 10 pixels per unit, a travel of 25 gives +2 and -25
// gives -2. The result may lie outside the range, which SetPos corrects.
int32_t ScrollBar::DragPosition(int32_t startPosition, int32_t travel, double pixelsPerUnit) {
    // Written as a negation so that NaN is caught as well as 0, the scale returned when there is
    // no room.
    if (!(pixelsPerUnit > 0))
        return startPosition;
    return startPosition + static_cast<int32_t>(std::trunc(travel / pixelsPerUnit));
}

ScrollBar::ScrollBar(const RECT* rect, uint16_t id, Control* parent) : Control(rect, id, parent) {
    vertical = Height() > Width() ? 1 : 0;
}

// Lets SkinnedScrollBar pass the temporary rectangle that SkinnedRect returns.
ScrollBar::ScrollBar(const RECT& rect, uint16_t id, Control* parent) : ScrollBar(&rect, id, parent) {}

ScrollBar::~ScrollBar() {
    DeleteParts();
}

void ScrollBar::DeleteParts() {
    delete firstButton;
    delete secondButton;
    delete thumb;
    firstButton = secondButton = thumb = nullptr;
}

void ScrollBar::Show() {
    if (!hidden)
        return;
    hidden = 0;
    for (Control* part : {firstButton, secondButton, thumb})
        if (part != nullptr)
            part->Show();
    Draw();
}

void ScrollBar::Hide() {
    if (hidden)
        return;
    hidden = 1;
    for (Control* part : {firstButton, secondButton, thumb})
        if (part != nullptr)
            part->Hide();
    Draw();
}

void ScrollBar::SetRect(const RECT* r) {
    Control::SetRect(r);
    LayoutParts();
}

void ScrollBar::SetPos(int32_t p, int notify) {
    // Limiting comes before the comparison, so stepping further at either end neither redraws nor
    // notifies.
    p = std::clamp(p, min, max);
    if (p == position)
        return;
    position = p;
    Draw();
    // The new position is already stored, so the receiver can read it with GetPos. The code tells
    // a drag, 1, from a step or page, 0.
    if (notify)
        TheMsgPool.Send(MsgPool::kCommand, this, parent, id, dragging ? 1 : 0);
}

// The limits may come in either order. A page of at least 1 keeps the unit counts used as divisors
// above 0. A position pushed in by new limits changes without a notice to the parent.
int ScrollBar::SetRange(int32_t a, int32_t b, int32_t pageSize, int32_t stepSize) {
    max = std::max(a, b);
    min = std::min(a, b);
    page = std::max(pageSize, 1);
    step = std::max(stepSize, 1);
    position = std::clamp(position, min, max);
    LayoutParts();
    Draw();
    return 1;
}

void ScrollBar::StartDrag(int32_t x, int32_t y) {
    dragging = 1;
    dragStartX = x;
    dragStartY = y;
    // Both the point and the position are kept, since DragPosition works from the pair.
    dragStartPosition = position;
    if (CurrentTopWindow != nullptr)
        CurrentTopWindow->childList.SetCapture(this);
}

int ScrollBar::OnLButtonDown(int x, int y, WPARAM) {
    if (thumb != nullptr && thumb->IsVisible() && thumb->HitTest(x, y)) {
        StartDrag(x, y);
        Draw();
        return 1;
    }
    // A click beside the thumb moves one page towards the pointer: with page 10 and position 30, a
    // click before the thumb gives 20 and one after it 40.
    if (thumb != nullptr) {
        int32_t tx = 0, ty = 0;
        thumb->GetScreenOrigin(&tx, &ty);
        bool before = vertical ? y < ty : x < tx;
        SetPos(before ? position - page : position + page, 1);
    }
    Draw();
    return 1;
}

int ScrollBar::OnMouseMove(int x, int y, WPARAM) {
    if (dragging)
        PosFromPoint(x, y);
    return 1;
}

int ScrollBar::OnLButtonUp(int, int, WPARAM) {
    if (dragging) {
        // Cleared before Draw, so that the skinned looks go back to the thumb picture for the
        // resting state.
        dragging = 0;
        if (CurrentTopWindow != nullptr)
            CurrentTopWindow->childList.ReleaseCapture();
        Draw();
    }
    return 1;
}

int ScrollBar::OnCommand(WORD child, LPARAM code) {
    switch (child) {
    case kFirstButtonId:
        SetPos(position - step, 1);
        break;
    case kSecondButtonId:
        SetPos(position + step, 1);
        break;
    case kThumbId:
        if (code == kClickCode) {
            // The command carries no coordinates, so the drag starts from the cursor's current
            // place.
            StartDrag(TheCursor.X(), TheCursor.Y());
            Draw();
        }
        break;
    default:
        return Control::OnCommand(child, code);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------

ArrowScrollBar::ArrowScrollBar(const RECT* rect, uint16_t id, Control* parent) : ScrollBar(rect, id, parent) {
    firstButton = new TextButton(0, 0, 0, 0, "", kFirstButtonId, this);
    secondButton = new TextButton(0, 0, 0, 0, "", kSecondButtonId, this);
    thumb = new Control(0, 0, 0, 0, kThumbId, this);
    // LayoutParts, called from SetRange, needs the button size and both buttons.
    buttonSize = kButtonSize;
    SetRange(0, 50, 5, 1);
    // Show does nothing on a visible bar, so hidden is set first to make it show the parts and
    // draw.
    hidden = 1;
    Show();
}

void ArrowScrollBar::LayoutParts() {
    if (firstButton == nullptr || secondButton == nullptr)
        return;
    int32_t length = Length();
    int32_t across = vertical ? Width() : Height();
    // A bar too short for two full buttons splits its length between them, so they do not overlap.
    int32_t s = length >= 2 * buttonSize ? buttonSize : length / 2;
    RECT a, b;
    if (vertical) {
        a = RECT{0, 0, across, s};
        b = RECT{0, length - s, across, length};
    } else {
        a = RECT{0, 0, s, across};
        b = RECT{length - s, 0, length, across};
    }
    firstButton->SetRect(&a);
    secondButton->SetRect(&b);
    static_cast<TextButton*>(firstButton)->glyph = vertical ? TextButton::Glyph::Up : TextButton::Glyph::Left;
    static_cast<TextButton*>(secondButton)->glyph =
        vertical ? TextButton::Glyph::Down : TextButton::Glyph::Right;
}

// The page counts as part of the length because the thumb is as long as a page: 200 pixels between
// the buttons, range 0..20 and page 10 make 30 units of 6 pixels and a thumb of 60. With more
// units than pixels the result is 0, and then no thumb is painted and drags do not move it.
int32_t ArrowScrollBar::PixelsPerUnit() const {
    int32_t units = max - min + page;
    return units > 0 ? (Length() - 2 * kButtonSize) / units : 0;
}

namespace {

// A thumb in the house style: a gold face with a lit upper-left edge and a shaded lower-right one.
void DrawGoldThumb(LPDIRECTDRAWSURFACE surface, int32_t l, int32_t t, int32_t r, int32_t b) {
    FillSurfaceRect(surface, l, t, r, b, UiColorTable[14]);
    // Too small for edges on both sides, so the plain face is all that is drawn.
    if (r - l < 3 || b - t < 3)
        return;
    FillSurfaceRect(surface, l, t, r, t + 1, UiColorTable[5]);
    FillSurfaceRect(surface, l, t, l + 1, b, UiColorTable[5]);
    FillSurfaceRect(surface, l, b - 1, r, b, UiColorTable[13]);
    FillSurfaceRect(surface, r - 1, t, r, b, UiColorTable[13]);
}

} // namespace

void ArrowScrollBar::Draw() {
    LPDIRECTDRAWSURFACE surface = GetSurface();
    if (surface == nullptr || hidden)
        return;
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    // A dark well for the track, framed like the lists it scrolls.
    FillSurfaceRect(surface, x, y, x + Width(), y + Height(), UiColorTable[13]);
    FillSurfaceRect(surface, x + 1, y + 1, x + Width() - 1, y + Height() - 1, UiColorTable[9]);
    int32_t length = Length();
    if (thumb != nullptr && length > 2 * buttonSize) {
        int32_t u = PixelsPerUnit();
        int32_t from = 13 + (position - min) * u;
        int32_t to = 13 + (position - min + page) * u;
        RECT r = vertical ? RECT{0, from, Width(), to} : RECT{from, 0, to, Height()};
        // The thumb control gets the painted rectangle, because OnLButtonDown hit-tests it.
        thumb->SetRect(&r);
        if (to > from)
            DrawGoldThumb(surface, x + r.left, y + r.top, x + r.right, y + r.bottom);
    }
    // The track fill has just covered the buttons, so they are painted last.
    if (firstButton != nullptr)
        firstButton->Refresh();
    if (secondButton != nullptr)
        secondButton->Refresh();
}

void ArrowScrollBar::PosFromPoint(int32_t x, int32_t y) {
    SetPos(DragPosition(dragStartPosition, DragTravel(x, y), PixelsPerUnit()), 1);
}

// ---------------------------------------------------------------------------------------------

SkinnedScrollBar::SkinnedScrollBar(int32_t x, int32_t y, int32_t length, LPDIRECTDRAWSURFACE skinSurface,
                                   const int32_t* style, uint16_t id, Control* parent)
    : ScrollBar(SkinnedRect(x, y, length, style), id, parent), skin(skinSurface) {
    // The style holds rectangles of four words: track, thumb, thumb while dragged, first button
    // and second button. At least 20 words must be readable; the first 12 are copied because
    // drawing needs them later.
    std::copy(style, style + 12, styleWords);
    int32_t trackW = style[2] - style[0];
    int32_t trackH = style[3] - style[1];
    // Taken again from the picture, as the base class judges by the final size: a 16 by 32 track
    // with length 10 would look horizontal to it.
    vertical = trackH > trackW ? 1 : 0;
    thumb = new Control(0, 0, style[6] - style[4], style[7] - style[5], kThumbId, this);
    RECT first{style[12], style[13], style[14], style[15]};
    RECT second{style[16], style[17], style[18], style[19]};
    int buttonStyle = vertical ? 2 : 1;
    firstButton = new BitmapButton(0, 0, skin, &first, buttonStyle, kFirstButtonId, this);
    secondButton = new BitmapButton(0, 0, skin, &second, buttonStyle, kSecondButtonId, this);
    buttonSize = vertical ? firstButton->Height() : firstButton->Width();
    // Runs this class's LayoutParts and Draw even while a SkinnedScrollBarEx is being built, so
    // its middleWords are not read before they are filled.
    SetRange(0, 50, 5, 1);
}

int32_t SkinnedScrollBar::ThumbLength() const {
    return vertical ? styleWords[7] - styleWords[5] : styleWords[6] - styleWords[4];
}

// The thumb has a fixed length here, so only the space it can travel is divided, and the page
// plays no part: 200 free pixels and range 0..20 give 10 per unit.
int32_t SkinnedScrollBar::PixelsPerUnit() const {
    int32_t free = Length() - 2 * buttonSize - ThumbLength();
    if (max <= min || free <= 0)
        return 0;
    return free / (max - min);
}

void SkinnedScrollBar::LayoutParts() {
    if (firstButton == nullptr || secondButton == nullptr)
        return;
    firstButton->MoveTo(0, 0);
    if (vertical)
        secondButton->MoveTo(0, Length() - buttonSize);
    else
        secondButton->MoveTo(Length() - buttonSize, 0);
}

void SkinnedScrollBar::DrawTrack(LPDIRECTDRAWSURFACE surface, int32_t x, int32_t y) {
    RECT track{styleWords[0], styleWords[1], styleWords[2], styleWords[3]};
    BlitRepeated(surface, skin, track, x, y, buttonSize, Length() - buttonSize, vertical != 0);
}

void SkinnedScrollBar::Draw() {
    LPDIRECTDRAWSURFACE surface = GetSurface();
    if (surface == nullptr || hidden)
        return;
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    int32_t thumbLength = ThumbLength();
    int32_t free = Length() - 2 * buttonSize - thumbLength;
    // With nothing to scroll, or less free travel than the thumb's own length, the track stays
    // empty.
    bool shown = max > min && free >= thumbLength;
    DrawTrack(surface, x, y);
    if (thumb != nullptr) {
        thumb->hidden = shown ? 0 : 1;
        if (shown) {
            int32_t at = buttonSize + (position - min) * PixelsPerUnit();
            if (vertical)
                thumb->MoveTo(0, at);
            else
                thumb->MoveTo(at, 0);
            // Words 8 to 11 hold the picture used during a drag, words 4 to 7 the resting one.
            const int32_t* w = styleWords + (dragging ? 8 : 4);
            RECT picture{w[0], w[1], w[2], w[3]};
            if (skin != nullptr)
                surface->BltFast(x + thumb->left, y + thumb->top, skin, &picture,
                                 DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
        }
    }
    if (firstButton != nullptr)
        firstButton->Refresh();
    if (secondButton != nullptr)
        secondButton->Refresh();
}

void SkinnedScrollBar::PosFromPoint(int32_t x, int32_t y) {
    SetPos(DragPosition(dragStartPosition, DragTravel(x, y), PixelsPerUnit()), 1);
}

// ---------------------------------------------------------------------------------------------

SkinnedScrollBarEx::SkinnedScrollBarEx(int32_t x, int32_t y, int32_t length, LPDIRECTDRAWSURFACE skinSurface,
                                       const int32_t* style, uint16_t id, Control* parent)
    : SkinnedScrollBar(x, y, length, skinSurface, style, id, parent) {
    // This look needs 28 style words: after the base's 20 come the thumb's repeatable middle at
    // rest and the same while dragged.
    std::copy(style + 20, style + 28, middleWords);
}

double SkinnedScrollBarEx::PixelsPerUnitEx() const {
    int32_t units = max - min + page; // page is at least 1
    return static_cast<double>(Length() - 2 * buttonSize) / units;
}

void SkinnedScrollBarEx::Draw() {
    double u = PixelsPerUnitEx();
    // The thumb stretches only if one unit is at least as long as its picture; otherwise the
    // fixed-size thumb of the base class is used. With 300 pixels between the buttons, range 0..4
    // and page 2, a unit is 50 pixels, so a 30 pixel picture is stretched to 100.
    if (u < ThumbLength()) {
        SkinnedScrollBar::Draw();
        return;
    }
    LPDIRECTDRAWSURFACE surface = GetSurface();
    if (surface == nullptr || hidden)
        return;
    int32_t x = 0, y = 0;
    GetOrigin(&x, &y);
    DrawTrack(surface, x, y);
    if (thumb != nullptr && max > min) {
        thumb->hidden = 0;
        int32_t from = static_cast<int32_t>(buttonSize + (position - min) * u);
        int32_t to = static_cast<int32_t>(buttonSize + (position - min + page) * u);
        RECT r = vertical ? RECT{0, from, Width(), to} : RECT{from, 0, to, Height()};
        thumb->SetRect(&r);
        int32_t tx = x + r.left, ty = y + r.top;
        // Lies beneath the skin pieces, showing through their colour-keyed pixels, and is the
        // whole thumb when there is no skin.
        DrawGoldThumb(surface, tx, ty, x + r.right, y + r.bottom);
        const int32_t* aw = styleWords + (dragging ? 8 : 4);
        const int32_t* mw = middleWords + (dragging ? 4 : 0);
        RECT a{aw[0], aw[1], aw[2], aw[3]};
        RECT m{mw[0], mw[1], mw[2], mw[3]};
        if (skin != nullptr) {
            DWORD flags = DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT;
            if (vertical) {
                RECT head{a.left, a.top, m.right, m.top};
                RECT tail{m.left, m.bottom, a.right, a.bottom};
                int32_t headLength = head.bottom - head.top;
                // What remains for the middle after head and tail: a 90 pixel thumb from a 30
                // pixel picture with a 10 pixel middle needs 70, since the ends take 20.
                int32_t middle = (to - from) - (a.bottom - a.top) + (m.bottom - m.top);
                surface->BltFast(tx, ty, skin, &head, flags);
                BlitRepeated(surface, skin, m, tx, ty, headLength, headLength + std::max(middle, 0), true);
                surface->BltFast(tx, ty + headLength + std::max(middle, 0), skin, &tail, flags);
            } else {
                RECT head{a.left, a.top, m.left, m.bottom};
                RECT tail{m.right, m.top, a.right, a.bottom};
                int32_t headLength = head.right - head.left;
                int32_t middle = (to - from) - (a.right - a.left) + (m.right - m.left);
                surface->BltFast(tx, ty, skin, &head, flags);
                BlitRepeated(surface, skin, m, tx, ty, headLength, headLength + std::max(middle, 0), false);
                surface->BltFast(tx + headLength + std::max(middle, 0), ty, skin, &tail, flags);
            }
        }
    } else if (thumb != nullptr) {
        thumb->hidden = 1;
    }
    if (firstButton != nullptr)
        firstButton->Refresh();
    if (secondButton != nullptr)
        secondButton->Refresh();
}

void SkinnedScrollBarEx::PosFromPoint(int32_t x, int32_t y) {
    double u = PixelsPerUnitEx();
    // Must be the same test as in Draw, or the drag would use a different scale from the thumb on
    // screen.
    if (u < ThumbLength()) {
        SkinnedScrollBar::PosFromPoint(x, y);
        return;
    }
    SetPos(DragPosition(dragStartPosition, DragTravel(x, y), u), 1);
}
