/*
 * Builds a table of cell offsets in a square, sorted by distance from its centre, and walks it for
 * callers that want nearby cells nearest first. The shared table is filled once and then just
 * read; the caller's SpiralScan holds the position, so several scans can run side by side. Begin
 * rewinds that position and Next resumes it, both through Walk.
 */
#include "world/mapview/SpiralTable.h"

#include <algorithm>
#include <cmath>

const SpiralTable TheSpiralTable(SpiralTable::kRadius);

SpiralTable::SpiralTable(int radius) : radius_(radius) {
    const int side = 2 * radius + 1;
    entries_.reserve(static_cast<size_t>(side) * side);
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            entries_.push_back(SpiralEntry{static_cast<int16_t>(dx), static_cast<int16_t>(dy),
                                           std::sqrt(static_cast<float>(dx * dx + dy * dy))});
    // The same order as inserting each entry behind its equals, at a fraction of the moves.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const SpiralEntry& a, const SpiralEntry& b) { return a.distance < b.distance; });
}

void SpiralTable::Insert(const SpiralEntry& entry) {
    const auto at =
        std::upper_bound(entries_.begin(), entries_.end(), entry,
                         [](const SpiralEntry& a, const SpiralEntry& b) { return a.distance < b.distance; });
    entries_.insert(at, entry);
}

namespace {

// Stopping at the first entry not nearer than maxDistance relies on the sorted order. With
// maxDistance 1.5 and no clipping the scan yields 9 cells: the centre, four at 1 and four at about
// 1.41.
int Walk(SpiralScan* scan, int cx, int cy, const RECT* clip, float maxDistance) {
    const SpiralTable& t = TheSpiralTable;
    while (scan->next < t.Count()) {
        const SpiralEntry& e = t.At(scan->next);
        if (!(e.distance < maxDistance))
            return 0; // stays on this entry, so every later call ends here too
        // Advanced before the clip test, so a rejected cell is not met again.
        ++scan->next;
        const int x = cx + e.dx, y = cy + e.dy;
        if (x < clip->left || x > clip->right || y < clip->top || y > clip->bottom)
            continue;
        scan->x = static_cast<int16_t>(x);
        scan->y = static_cast<int16_t>(y);
        scan->distance = e.distance;
        return 1;
    }
    return 0;
}

} // namespace

int SpiralScan::Begin(SpiralScan* scan, int cx, int cy, const RECT* clip, float maxDistance) {
    scan->next = 0;
    return Walk(scan, cx, cy, clip, maxDistance);
}

int SpiralScan::Next(SpiralScan* scan, int cx, int cy, const RECT* clip, float maxDistance) {
    return Walk(scan, cx, cy, clip, maxDistance);
}
