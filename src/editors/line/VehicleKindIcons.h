// The pictures and figures of the vehicle kinds in the line editor's kind list. A row names a kind by
// its place in its table and the list it was offered for (2 the bus kinds, else the train kinds).
#pragma once

#include "ui/controls/ScrollList.h"

class VehicleKindIcons final : public VehicleKindView {
public:
    // `first` and `second` are the row's two numbers: the kind's index and the list.
    int32_t DrawIcon(LPDIRECTDRAWSURFACE surface, int32_t first, int32_t second, int32_t x,
                     int32_t y) override;
    bool Figures(int32_t first, int32_t second, uint16_t out[3]) override;
};
