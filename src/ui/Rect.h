// A screen rectangle: right and bottom lie just outside it. The first base of every control.
#pragma once

#include "host/Win32.h"

#include <cstdint>

class Rect {
public:
    Rect() = default;
    Rect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    // All 0 when given none.
    explicit Rect(const RECT* r);
    virtual ~Rect();

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    void GetRect(RECT* out) const;
    void Offset(int32_t dx, int32_t dy);
    void SetRect(const RECT* r);
    // Moves the top-left corner there and keeps the size.
    void MoveTo(int32_t x, int32_t y);
    void Set(int32_t l, int32_t t, int32_t r, int32_t b);
    int Contains(int32_t x, int32_t y) const;

    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// 1 when left <= x < right and top <= y < bottom.
int PointInRect(int32_t x, int32_t y, const Rect& r);
// The far sides of a count as inside, those of b do not.
int RectsIntersect(const Rect& a, const Rect& b);
