/*
 * Lays the border tangents of the five counts end to end, 1 + 2 + 4 + 8 + 16 = 31 values, and
 * gives vectors without length a heading to fall back on.
 */
#include "transport/vehicles/DirTanTable.h"

#include <cmath>

DirTanTable TheDirTanTable;

namespace {

constexpr double kPi = 3.1415926535;
constexpr int kCounts[] = {4, 8, 16, 32, 64};

} // namespace

DirTanTable::DirTanTable() {
    int offset = 0;
    for (int n : kCounts) {
        Fill(table.data() + offset, n);
        offset += n / 4;
    }
}

void DirTanTable::Fill(double* part, int n) {
    for (int k = 0; k < n / 4; ++k)
        part[k] = std::tan((2 * k + 1) * kPi / n);
}

int DirTanTable::QuantizeOr(float x1, float y1, float x2, float y2, int n, int keep) const {
    const int d = QuantizeDirection(x1, y1, 0, x2, y2, 0, n);
    if (d >= 0)
        return d;
    if (!IsDirectionCount(n) || keep < 0)
        return 0;
    // Keeping 9 among 8 directions gives 1.
    return keep % n;
}
