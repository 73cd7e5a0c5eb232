/*
 * Sets, moves and tests rectangles whose right and bottom edges lie outside, so two that share an
 * edge have no point in common.
 */
#include "ui/Rect.h"

Rect::Rect(const RECT* r) {
    SetRect(r);
}

Rect::~Rect() = default;

void Rect::GetRect(RECT* out) const {
    if (out)
        *out = RECT{left, top, right, bottom};
}

void Rect::Offset(int32_t dx, int32_t dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

void Rect::SetRect(const RECT* r) {
    if (r)
        Set(r->left, r->top, r->right, r->bottom);
    else
        Set(0, 0, 0, 0);
}

void Rect::MoveTo(int32_t x, int32_t y) {
    Offset(x - left, y - top);
}

void Rect::Set(int32_t l, int32_t t, int32_t r, int32_t b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
}

int Rect::Contains(int32_t x, int32_t y) const {
    return PointInRect(x, y, *this);
}

int PointInRect(int32_t x, int32_t y, const Rect& r) {
    return (r.left <= x && x < r.right && r.top <= y && y < r.bottom) ? 1 : 0;
}

// The order of the arguments matters when edges touch: if a ends at x = 10 where b starts, the
// answer is 1; with the two swapped it is 0.
int RectsIntersect(const Rect& a, const Rect& b) {
    return (a.top < b.bottom && a.bottom >= b.top && a.left < b.right && a.right >= b.left) ? 1 : 0;
}
