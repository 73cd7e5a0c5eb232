// Movement vectors as sprite directions: n directions (4, 8, 16, 32 or 64) counted from +x towards
// +y, from the tangents of the sector borders. One global instance, filled before start-up.
#pragma once

#include <array>
#include <cmath>

class DirTanTable {
public:
    DirTanTable();

    // The n/4 border tangents tan((2k + 1) pi / n) into part.
    static void Fill(double* part, int n);

    // 0..n-1 for the vector from point 1 to point 2 (heights unused); -1 when the points are equal,
    // which callers must not use as an index. A count other than 4, 8, 16, 32 or 64 answers 0.
    int QuantizeDirection(float x1, float y1, float z1, float x2, float y2, float z2, int n) const;
    // The same, but a vector of no length keeps `keep` (taken modulo n, 0 when negative): what an
    // index into a picture or sorter table needs.
    int QuantizeOr(float x1, float y1, float x2, float y2, int n, int keep) const;

    static bool IsDirectionCount(int n);
    // The part of the table for n; null for another count.
    const double* Part(int n) const;

    std::array<double, 31> table{};
};

extern DirTanTable TheDirTanTable;

// Inline, so that a caller with a known count has the loop over the borders unrolled.
inline bool DirTanTable::IsDirectionCount(int n) {
    // The counts are the powers of two from 4 to 64.
    return n >= 4 && n <= 64 && (n & (n - 1)) == 0;
}

inline const double* DirTanTable::Part(int n) const {
    // The parts of 4, 8, 16, ... lie one after the other, n / 4 each, so the one of n starts at n / 4 - 1.
    return IsDirectionCount(n) ? table.data() + (n / 4 - 1) : nullptr;
}

inline int DirTanTable::QuantizeDirection(float x1, float y1, float, float x2, float y2, float, int n) const {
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
