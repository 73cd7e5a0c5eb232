// Scroll bars: a position within a range, changed by two arrow buttons, by page clicks on the track
// and by dragging the thumb. ScrollBar holds the logic; three looks draw it.
#pragma once

#include "ui/Control.h"

#include <cstdint>

class ScrollBar : public Control {
public:
    static constexpr uint16_t kFirstButtonId = 1101;
    static constexpr uint16_t kSecondButtonId = 1102;
    static constexpr uint16_t kThumbId = 1103;

    ScrollBar(const RECT* rect, uint16_t id, Control* parent);
    ScrollBar(const RECT& rect, uint16_t id, Control* parent);
    ~ScrollBar() override;

    void Show() override;
    void Hide() override;
    void SetRect(const RECT* r) override;

    virtual int32_t GetPos() const { return position; }
    // Clamped into the range; a change redraws and, with notify, tells the parent (lParam 1 while
    // the thumb is dragged, else 0).
    virtual void SetPos(int32_t p, int notify);
    virtual int SetRange(int32_t a, int32_t b, int32_t pageSize, int32_t stepSize);
    virtual void LayoutParts() {}
    virtual void PosFromPoint(int32_t, int32_t) {}

    int OnMouseMove(int x, int y, WPARAM keys) override;
    int OnLButtonDown(int x, int y, WPARAM keys) override;
    int OnLButtonUp(int x, int y, WPARAM keys) override;
    int OnCommand(WORD id, LPARAM code) override;
    int OnKillFocus() override { return 0; }

    // Length along the bar and the mouse travel along it since the drag began.
    int32_t Length() const { return vertical ? Height() : Width(); }
    int32_t DragTravel(int32_t x, int32_t y) const { return vertical ? y - dragStartY : x - dragStartX; }
    // The position a drag reaches after `travel` pixels at `unitsPerPixel` pixels per unit; a unit of
    // no pixels (a range too long for the bar) leaves the drag where it started.
    static int32_t DragPosition(int32_t startPosition, int32_t travel, double pixelsPerUnit);

    Control* firstButton = nullptr;
    Control* secondButton = nullptr;
    Control* thumb = nullptr;
    int32_t dragging = 0;
    int32_t dragStartX = 0;
    int32_t dragStartY = 0;
    int32_t dragStartPosition = 0;
    int32_t vertical = 0;
    int32_t position = 0;
    int32_t step = 1;
    int32_t page = 1;
    int32_t max = 0;
    int32_t min = 0;
    int32_t buttonSize = 0;

protected:
    void StartDrag(int32_t x, int32_t y);
    void DeleteParts();
};

// Grey bar with two plain text buttons and a thumb whose length follows the page.
class ArrowScrollBar : public ScrollBar {
public:
    static constexpr int32_t kButtonSize = 13;
    ArrowScrollBar(const RECT* rect, uint16_t id, Control* parent);
    void LayoutParts() override;
    void Draw() override;
    void PosFromPoint(int32_t x, int32_t y) override;
    // Whole pixels per unit of the range, as the thumb is drawn; 0 when the bar is too short.
    int32_t PixelsPerUnit() const;
};

// Track, thumb and arrows cut from a skin picture, with a thumb of fixed size.
class SkinnedScrollBar : public ScrollBar {
public:
    SkinnedScrollBar(int32_t x, int32_t y, int32_t length, LPDIRECTDRAWSURFACE skin, const int32_t* style,
                     uint16_t id, Control* parent);
    void LayoutParts() override;
    void Draw() override;
    void PosFromPoint(int32_t x, int32_t y) override;
    // Pixels per unit over the free track, 0 when the thumb cannot move.
    int32_t PixelsPerUnit() const;
    int32_t ThumbLength() const;

    LPDIRECTDRAWSURFACE skin = nullptr;
    int32_t styleWords[12] = {};

protected:
    void DrawTrack(LPDIRECTDRAWSURFACE surface, int32_t x, int32_t y);
};

// The skinned look with a thumb stretched to the page.
class SkinnedScrollBarEx : public SkinnedScrollBar {
public:
    SkinnedScrollBarEx(int32_t x, int32_t y, int32_t length, LPDIRECTDRAWSURFACE skin, const int32_t* style,
                       uint16_t id, Control* parent);
    void Draw() override;
    void PosFromPoint(int32_t x, int32_t y) override;
    double PixelsPerUnitEx() const;

    int32_t middleWords[8] = {};
};
