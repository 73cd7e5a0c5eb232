// A list box whose rows are vehicle kinds ("%d %d": the family, 2 road vehicles else trains, and the
// kind's index), each drawn as the kind's picture and three of its figures.
#pragma once

#include "ui/controls/ListBox.h"

#include <cstdint>

// What the list reads of the vehicle kinds; the transport code provides it once its tables exist.
class VehicleKindView {
public:
    virtual ~VehicleKindView() = default;
    // Draws the kind's row picture with its top-left at (x, y) (a train: the engine and two
    // carriages); the x just after it. Nothing is drawn, and x comes back, for a missing kind.
    virtual int32_t DrawIcon(LPDIRECTDRAWSURFACE surface, int32_t family, int32_t index, int32_t x,
                             int32_t y) = 0;
    // The kind's three 16-bit figures in their stored order; false for a missing kind.
    virtual bool Figures(int32_t family, int32_t index, uint16_t out[3]) = 0;
};

extern VehicleKindView* ScrollListKinds;

class ScrollList : public ListBox {
public:
    ScrollList(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t rowHeight, int32_t maxLength,
               LPDIRECTDRAWSURFACE skin, const int32_t* style, uint16_t id, Control* parent);
    void DrawItem(HDC dc, int32_t row, const char* text, const RECT* r, int selected) override;
    // The family and index of a row text; false when it holds no two numbers.
    static bool ParseRow(const char* text, int32_t* family, int32_t* index);
};
