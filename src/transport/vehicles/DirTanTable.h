// Movement vectors as sprite directions: n directions (4, 8, 16, 32 or 64) counted from +x towards
// +y, from the tangents of the sector borders. One global instance, filled before start-up.
#pragma once

#include <array>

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
