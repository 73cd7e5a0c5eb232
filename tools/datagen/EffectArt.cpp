#include "EffectArt.h"

#include "Palette.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace datagen {
namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 2 * kPi;

// A flame tongue: round at its base (x, y), pointed at its tip `h` above, leaning by `lean` at the
// tip; `w` is the half-width at the widest.
std::vector<Pt> Tongue(double x, double y, double w, double h, double lean) {
    std::vector<Pt> left, right;
    constexpr int kSteps = 14;
    for (int k = 0; k <= kSteps; ++k) {
        const double s = static_cast<double>(k) / kSteps; // 0 base, 1 tip
        const double hw = w * std::pow(1 - s, 1.3) * std::min(1.0, 0.35 + s * 3.5);
        const double cx = x + lean * s * s;
        left.push_back({cx - hw, y - s * h});
        right.push_back({cx + hw, y - s * h});
    }
    std::vector<Pt> out(left.begin(), left.end());
    out.insert(out.end(), right.rbegin(), right.rend());
    return out;
}

// One tongue in its five bands: a dark-red rim, red, orange, yellow, and white-yellow at the base.
void Flame(Canvas& c, double x, double y, double w, double h, double lean) {
    const struct {
        double scale, drop;
        int shade;
    } kBands[] = {{1.0, 0, 3}, {0.86, 0.04, 6}, {0.68, 0.1, 9}, {0.48, 0.2, 12}, {0.26, 0.32, 15}};
    for (const auto& b : kBands)
        c.FillPolygon(Tongue(x, y, w * b.scale, h * (b.scale - b.drop * 0.5), lean * b.scale),
                      Shade(kFire, b.shade));
}

// A smoke puff in three shades, lit from the upper left.
void Puff(Canvas& c, double x, double y, double r, int base) {
    c.FillEllipse(x, y, r, r * 0.85, Shade(kGrey, base - 2));
    c.FillEllipse(x - r * 0.18, y - r * 0.15, r * 0.8, r * 0.68, Shade(kGrey, base));
    c.FillEllipse(x - r * 0.35, y - r * 0.32, r * 0.42, r * 0.36, Shade(kGrey, base + 2));
}

// Points spread over the footprint's diamond (centre cx, cy; half sizes hw, hh), the same for every
// frame.
std::vector<Pt> Spots(int n, double cx, double cy, double hw, double hh, uint32_t seed) {
    Rng rng(seed);
    std::vector<Pt> out;
    while (static_cast<int>(out.size()) < n) {
        const double u = rng.Unit() * 2 - 1, v = rng.Unit() * 2 - 1;
        if (std::fabs(u) + std::fabs(v) > 0.8)
            continue;
        out.push_back({cx + u * hw, cy + v * hh});
    }
    // Back to front, so nearer flames cover farther ones.
    std::sort(out.begin(), out.end(), [](const Pt& a, const Pt& b) { return a.y < b.y; });
    return out;
}

} // namespace

Canvas FireStrip(int frames, int fw, int fh, int cells) {
    Canvas c(frames * fw, fh);
    const double cx = fw / 2.0, cy = fh - 16.0 * cells, hw = 32.0 * cells, hh = 16.0 * cells;
    const int count = 6 * cells * cells + 1;
    const std::vector<Pt> spots = Spots(count, cx, cy, hw * 0.7, hh * 0.7, 4100u + cells);
    Rng rng(4200u + cells);
    std::vector<double> phase(spots.size()), size(spots.size());
    for (size_t k = 0; k < spots.size(); ++k) {
        phase[k] = rng.Unit();
        size[k] = 0.75 + rng.Unit() * 0.5;
    }
    for (int f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / frames;
        const int x0 = f * fw;
        // Scorched ground under the fire, lit by it at the rim.
        c.FillEllipse(x0 + cx, cy, hw * 0.55, hh * 0.55, Shade(kFire, 2));
        c.FillEllipse(x0 + cx, cy + 1, hw * 0.42, hh * 0.4, Shade(kEarth, 2));
        for (size_t k = 0; k < spots.size(); ++k) {
            const double a = kTwoPi * (t + phase[k]);
            const double h = (24 + 9 * std::sin(a)) * size[k] * (0.8 + 0.15 * cells);
            const double w = (7.5 + 1.5 * std::cos(a * 2)) * size[k];
            Flame(c, x0 + spots[k].x, spots[k].y, w, h, 4 * std::sin(a + 1.3));
        }
        // Embers rising along fixed columns, each looping once per cycle.
        for (int e = 0; e < 4 * cells; ++e) {
            const double life = std::fmod(t + e * 0.37, 1.0);
            const double ex = x0 + cx + std::sin(e * 2.1) * hw * 0.5 + std::sin(kTwoPi * life + e) * 3;
            const double ey = cy - 20 - life * (fh - 40 - 16.0 * cells);
            if (ey > 2)
                c.FillRect(static_cast<int>(ex), static_cast<int>(ey), 2, 1,
                           Shade(kFire, life < 0.5 ? 14 : 10));
        }
    }
    return c;
}

Canvas SmokeStrip(int frames, int fw, int fh) {
    Canvas c(frames * fw, fh);
    const double cx = fw / 2.0, base = fh - 16.0;
    constexpr int kPuffs = 7;
    for (int f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / frames;
        const int x0 = f * fw;
        // Oldest (highest) first, the newest, nearest the ground, drawn last.
        std::vector<std::pair<double, int>> order;
        for (int k = 0; k < kPuffs; ++k)
            order.push_back({std::fmod(t + static_cast<double>(k) / kPuffs, 1.0), k});
        std::sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
        for (auto [age, k] : order) {
            const double y = base - 4 - age * (fh - 30);
            const double x = x0 + cx + std::sin(kTwoPi * age + k) * 3 + age * 8; // drifts with the wind
            const double r = 4 + age * 9;
            Puff(c, x, y, r, 9 - static_cast<int>(age * 4));
        }
    }
    return c;
}

Canvas CollapseStrip(int frames, int fw, int fh) {
    Canvas c(frames * fw, fh);
    const double cx = fw / 2.0, cy = fh - 16.0;
    const std::vector<Pt> rubble = Spots(18, cx, cy, 26, 12, 4300u);
    Rng rng(4400u);
    struct Chunk {
        double x, phase, size;
        int ramp;
    };
    std::vector<Chunk> chunks;
    for (int k = 0; k < 7; ++k)
        chunks.push_back(
            {cx + (rng.Unit() - 0.5) * 36, rng.Unit(), 2 + rng.Unit() * 3, k % 2 ? kBrick : kSand});
    for (int f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / frames;
        const int x0 = f * fw;
        // The broken wall stub and the heap of rubble at its foot.
        c.FillPolygon({{x0 + cx - 18, cy},
                       {x0 + cx - 18, cy - 22},
                       {x0 + cx - 12, cy - 28},
                       {x0 + cx - 6, cy - 18},
                       {x0 + cx - 2, cy - 24},
                       {x0 + cx - 2, cy + 2}},
                      Shade(kSand, 7));
        c.FillPolygon(
            {{x0 + cx - 2, cy + 2}, {x0 + cx - 2, cy - 24}, {x0 + cx + 8, cy - 16}, {x0 + cx + 10, cy - 4}},
            Shade(kSand, 4));
        for (const Pt& p : rubble) {
            const int shade = 4 + static_cast<int>(std::fmod(p.x * 7 + p.y * 3, 5));
            c.FillRect(x0 + static_cast<int>(p.x) - 2, static_cast<int>(p.y) - 1, 4, 2,
                       Shade(static_cast<int>(p.x) % 2 ? kBrick : kSand, shade));
        }
        // Pieces falling from the stub onto the heap, each once per cycle.
        for (const Chunk& k : chunks) {
            const double life = std::fmod(t + k.phase, 1.0);
            const double y = cy - 30 + life * life * 30;
            c.FillRect(x0 + static_cast<int>(k.x), static_cast<int>(y), static_cast<int>(k.size),
                       static_cast<int>(k.size), Shade(k.ramp, 6));
        }
        // Dust rolling out over the heap: puffs that swell and thin as they drift out.
        for (int k = 0; k < 6; ++k) {
            const double age = std::fmod(t + k / 6.0, 1.0);
            const double side = k % 2 ? 1 : -1;
            const double x = x0 + cx + side * (5 + age * 14);
            const double y = cy - 6 - age * 14;
            const double r = 4 + age * 6;
            if (age < 0.85)
                Puff(c, x, y, r, 10 - static_cast<int>(age * 3));
        }
    }
    // The dust is sand-coloured, not grey.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const uint8_t v = c.Get(x, y);
            if (v && v / 16 == kGrey)
                c.Put(x, y, Shade(kSand, v % 16 + 1));
        }
    return c;
}

Canvas ExplosionStrip(int frames, int fw, int fh) {
    Canvas c(frames * fw, fh);
    const double cx = fw / 2.0, cy = fh - 16.0;
    Rng rng(4500u);
    struct Blob {
        double angle, reach, size;
    };
    std::vector<Blob> blobs;
    for (int k = 0; k < 14; ++k)
        blobs.push_back({rng.Unit() * kTwoPi, 0.4 + rng.Unit() * 0.6, 0.5 + rng.Unit() * 0.5});
    for (int f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / (frames - 1);
        const int x0 = f * fw;
        // The wreck: a dark car body that stays.
        c.FillPolygon(
            {{x0 + cx - 9, cy + 1}, {x0 + cx + 1, cy + 6}, {x0 + cx + 10, cy + 1}, {x0 + cx, cy - 4}},
            Shade(kGrey, 2));
        c.FillPolygon(
            {{x0 + cx - 5, cy - 1}, {x0 + cx + 1, cy + 2}, {x0 + cx + 6, cy - 1}, {x0 + cx, cy - 4}},
            Shade(kGrey, 4));
        if (t < 0.12) { // the flash
            const double r = 10 + t / 0.12 * 12;
            c.FillEllipse(x0 + cx, cy - 6, r, r * 0.8, Shade(kFire, 12));
            c.FillEllipse(x0 + cx, cy - 6, r * 0.6, r * 0.5, Shade(kFire, 15));
            continue;
        }
        const double g = std::min(1.0, (t - 0.12) / 0.4); // the fireball's growth
        const double fade = std::clamp((t - 0.45) / 0.55, 0.0, 1.0);
        const double r = 16 + g * 10;
        const double rise = g * 8 + fade * 14;
        for (const Blob& b : blobs) {
            const double d = b.reach * r * 0.7;
            const double bx = x0 + cx + std::cos(b.angle) * d;
            const double by = cy - 8 - rise + std::sin(b.angle) * d * 0.6;
            const double br = r * 0.42 * b.size;
            if (fade > 0.2)
                Puff(c, bx, by - fade * 6, br * (1 + fade * 0.3), 7 - static_cast<int>(fade * 3));
            if (fade < 0.8) {
                const double core = br * (1 - fade);
                c.FillEllipse(bx, by, core, core * 0.85, Shade(kFire, 6 + static_cast<int>((1 - fade) * 4)));
                c.FillEllipse(bx - core * 0.2, by - core * 0.2, core * 0.6, core * 0.5,
                              Shade(kFire, 10 + static_cast<int>((1 - fade) * 5)));
            }
        }
        // Flames licking from the wreck once the fireball has gone.
        if (fade > 0.3)
            for (int k = 0; k < 3; ++k) {
                const double a = kTwoPi * (t * 3 + k / 3.0);
                Flame(c, x0 + cx - 5 + k * 5, cy - 1, 3.5, 9 + 3 * std::sin(a), 2 * std::sin(a + 1));
            }
    }
    return c;
}

} // namespace datagen
