#include "world/mapview/ZoneMarks.h"

#include "world/mapview/MapView.h"

void ZoneMarks::NoteCell(const _MapUnit* cell) {
    const int width = TheMapView.width;
    if (!cell || !TheMapView.cells || width <= 0)
        return;
    // By address, so a cell of no map (a test's own record) is passed over without comparing pointers
    // into different blocks.
    const auto first = reinterpret_cast<uintptr_t>(TheMapView.cells);
    const auto at = reinterpret_cast<uintptr_t>(cell);
    const uintptr_t count = static_cast<uintptr_t>(width) * static_cast<uintptr_t>(TheMapView.height);
    if (at < first || (at - first) / sizeof(_MapUnit) >= count)
        return;
    const auto index = static_cast<int>((at - first) / sizeof(_MapUnit));
    Note(index % width, index / width);
}
