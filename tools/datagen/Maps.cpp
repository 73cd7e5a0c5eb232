/*
 * Generates the map pictures from formulas and fixed seeds. Each MapSpec gives a height function,
 * which DrawMap disturbs with noise and cuts at fixed levels into deep water, shallow water and
 * land. The river and then the lakes are painted over that result, so they cut through land
 * whatever its height. WriteMaps holds the specs and saves each picture.
 */
#include "Maps.h"

#include "Canvas.h"
#include "Palette.h"
#include "Writers.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace datagen {
namespace {

constexpr uint8_t kLand = 191;

// Smooth value noise on a grid of the given cell size.
class Noise {
public:
    explicit Noise(uint32_t seed) {
        Rng rng(seed);
        for (double& v : table_)
            v = rng.Unit();
    }
    double At(double x, double y) const {
        int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        double fx = x - x0, fy = y - y0;
        // Smoothstep has zero slope at 0 and 1, so the grid lines do not show as creases between
        // noise cells.
        auto s = [](double t) { return t * t * (3 - 2 * t); };
        double a = V(x0, y0), b = V(x0 + 1, y0), c = V(x0, y0 + 1), d = V(x0 + 1, y0 + 1);
        return (a + (b - a) * s(fx)) + ((c + (d - c) * s(fx)) - (a + (b - a) * s(fx))) * s(fy);
    }
    double Fbm(double x, double y) const {
        double sum = 0, amp = 0.5, f = 1;
        for (int o = 0; o < 4; ++o, amp *= 0.5, f *= 2)
            sum += amp * At(x * f, y * f);
        // The four amplitudes 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375; dividing by it keeps
        // the sum in the range of the table values.
        return sum / 0.9375;
    }

private:
    double V(int x, int y) const {
        // The unsigned casts make negative coordinates and overflow wrap predictably. A grid point
        // hashes to the same entry from every cell that touches it, which keeps the noise
        // continuous.
        uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
        return table_[h % 1024];
    }
    double table_[1024];
};

struct MapSpec {
    const char* name;
    int size;
    uint32_t seed;
    // Height bias: positive is land; the coast lies where it crosses zero.
    std::function<double(double u, double v)> shape;
    std::vector<Pt> river; // control points of a river in 0..1 map coordinates
    std::vector<Pt> lakes; // lake centres
};

Canvas DrawMap(const MapSpec& m) {
    const int n = m.size;
    Noise noise(m.seed);
    Canvas c(n, n, kLand);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            double u = x / double(n), v = y / double(n);
            double h = m.shape(u, v) + (noise.Fbm(u * 6, v * 6) - 0.5) * 0.35;
            if (h < -0.12)
                c.Put(x, y, Shade(kWater, 4));
            else if (h < 0)
                c.Put(x, y, Shade(kWater, 7));
        }
    // The river: a meandering band through the control points, widening toward its mouth.
    for (size_t i = 0; i + 1 < m.river.size(); ++i) {
        Pt a = m.river[i], b = m.river[i + 1];
        for (int k = 0; k <= 60; ++k) {
            double t = k / 60.0;
            double u = a.x + (b.x - a.x) * t, v = a.y + (b.y - a.y) * t;
            // The wobble depends on position alone, so two segments get the same shift at the
            // control point they share and the river does not break there.
            double wobble = (noise.At(u * 9, v * 9) - 0.5) * 0.05;
            // With 128 cells and five points the size grows from 0.8 at the source to 2.08 at the
            // last point.
            double width = (1.0 + 2.0 * (i + t) / m.river.size()) * n / 160.0;
            c.FillEllipse((u + wobble) * n, (v - wobble) * n, width, width, Shade(kIce, 5));
        }
    }
    // Lakes draw from their own generator in list order, so a lake appended to the list leaves the
    // earlier ones unchanged.
    Rng rng(m.seed + 9);
    for (const Pt& l : m.lakes) {
        double r = n * (0.025 + rng.Unit() * 0.02);
        for (int k = 0; k < 5; ++k)
            c.FillEllipse(l.x * n + rng.Range(-3, 3) * n / 128.0, l.y * n + rng.Range(-3, 3) * n / 128.0, r,
                          r * 0.8, Shade(kWater, 9));
    }
    return c;
}

} // namespace

bool WriteMaps(const std::filesystem::path& folder, const Palette& palette) {
    const MapSpec maps[] = {
        {"Harbour.bmp",
         128,
         17,
         [](double u, double v) {
             // Land falls away to the right, crossing zero near u = 0.89, and drops again below v
             // = 0.88. The exponential digs a bay around (0.8, 0.3), where the height is 0.62 -
             // 0.56 - 0.35 = -0.29.
             return 0.62 - u * 0.7 - std::max(0.0, v - 0.88) * 3 -
                    0.35 * std::exp(-((u - 0.8) * (u - 0.8) + (v - 0.3) * (v - 0.3)) * 30);
         },
         {{0.3, 0.0}, {0.36, 0.15}, {0.5, 0.28}, {0.62, 0.34}, {0.78, 0.32}},
         {{0.2, 0.72}, {0.24, 0.3}}},
        {"RiverValley.bmp",
         256,
         29,
         [](double u, double v) {
             // Highest near the middle column, with sea along the left edge (0.3 - 0.6 = -0.3 at u
             // = 0) and toward the bottom.
             return 0.3 + 0.4 * std::sin(u * 3.1) - std::max(0.0, (v - 0.82) * 4) -
                    std::max(0.0, (0.12 - u) * 5);
         },
         {{0.95, 0.05}, {0.7, 0.3}, {0.55, 0.45}, {0.4, 0.62}, {0.3, 0.85}, {0.25, 1.0}},
         {{0.2, 0.3}, {0.75, 0.7}, {0.62, 0.15}}},
    };
    bool ok = true;
    for (const MapSpec& m : maps) {
        bool written = WriteBmp8(folder / m.name, DrawMap(m), palette);
        if (!written)
            std::fprintf(stderr, "zorvane-datagen: cannot write %s\n", (folder / m.name).c_str());
        // A failed picture does not stop the others, but makes the final result false.
        ok &= written;
    }
    return ok;
}

} // namespace datagen
