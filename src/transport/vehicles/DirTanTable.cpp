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

bool DirTanTable::IsDirectionCount(int n) {
    // The counts are the powers of two from 4 to 64.
    return n >= 4 && n <= 64 && (n & (n - 1)) == 0;
}

const double* DirTanTable::Part(int n) const {
    // The parts of 4, 8, 16, ... lie one after the other, n / 4 each, so the one of n starts at n / 4 - 1.
    return IsDirectionCount(n) ? table.data() + (n / 4 - 1) : nullptr;
}

int DirTanTable::QuantizeDirection(float x1, float y1, float, float x2, float y2, float, int n) const {
    const double* part = Part(n);
    if (!part)
        return 0;
    const double dx = static_cast<double>(x2) - x1;
    const double e = static_cast<double>(y1) - y2; // e > 0 is towards smaller y
    if (e == 0) {
        if (dx == 0)
            return -1;
        return dx > 0 ? 0 : n / 2;
    }
    const double r = std::fabs(dx / e);
    // The boundaries rise, so the ones below r are the leading ones: counted without a branch.
    int k = 0;
    for (int j = 0; j < n / 4; ++j)
        k += r > part[j];
    // The quadrant without a branch too (headings in every direction would mispredict them): k on the
    // right above the axis and n / 2 - k below it, k + n / 2 on the left below it and n - k above it;
    // then turned by 3n / 4, modulo n (a power of two), the sum lying in [0, 2n).
    const bool right = dx >= 0;
    const bool back = right ? !(e > 0) : !(e < 0);
    const int signedK = back ? -k : k;
    const int i = signedK + (n / 2) * (static_cast<int>(back) + static_cast<int>(!right)) + 3 * n / 4;
    return i & (n - 1);
}

int DirTanTable::QuantizeOr(float x1, float y1, float x2, float y2, int n, int keep) const {
    const int d = QuantizeDirection(x1, y1, 0, x2, y2, 0, n);
    if (d >= 0)
        return d;
    if (!IsDirectionCount(n) || keep < 0)
        return 0;
    return keep % n;
}
