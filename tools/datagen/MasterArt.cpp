#include "MasterArt.h"

#include "world/mapview/TileByMask.h"

#include "EffectArt.h"
#include "Icons.h"
#include "Logo.h"
#include "Paint.h"
#include "Palette.h"
#include "WayArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace datagen {
namespace {

constexpr double kPi = 3.14159265358979;

// For each tile index, the fullest neighbour mask that gives it.
std::array<int, 48> MaskOfTile() {
    std::array<int, 48> best{};
    std::array<int, 48> bits{};
    bits.fill(-1);
    for (int m = 0; m < 256; ++m) {
        int t = TileByMask[m];
        int n = __builtin_popcount(m);
        if (n > bits[t]) {
            bits[t] = n;
            best[t] = m;
        }
    }
    best[47] = 255;
    return best;
}

// Cell coordinates of a pixel of a 64 x 32 tile box: u runs from the top corner to the right corner
// and on to the bottom one, v from the top corner to the left one (0..1 inside the diamond).
void CellUV(double px, double py, double& u, double& v) {
    double a = (px + 0.5 - 32) / 64.0, b = (py + 0.5) / 32.0;
    u = a + b;
    v = b - a;
}

// The fixed row spans of a 64 x 32 tile: 2-pixel tips, 2 pixels wider per row, so that neighbouring
// tiles meet without gaps or overlaps.
int HalfSpan(int py) {
    return py < 16 ? 2 * py + 1 : 2 * (31 - py) + 1;
}

bool InTile(int px, int py) {
    if (py < 0 || py > 31)
        return false;
    int h = HalfSpan(py);
    return px >= 32 - h && px < 32 + h;
}

// A slow wobble along an edge that is zero at both of its ends, so that the shore of one tile meets
// the shore of the next.
double EdgeWobble(double t, uint32_t seed) {
    int k = 1 + static_cast<int>(seed % 3);
    double a = 0.035 + 0.01 * static_cast<double>((seed >> 3) % 3);
    return a * std::sin(kPi * k * std::clamp(t, 0.0, 1.0));
}

// Whether a pixel at (u, v) lies in the strip of the tile that faces a neighbour of other terrain.
// Ring positions of the mask, in view space: 0 (-1,-1) the left corner, 1 (0,-1) the upper-left edge,
// 2 (1,-1) the top corner, 3 (-1,0) the lower-left edge, 4 (1,0) the upper-right edge, 5 (-1,1) the
// bottom corner, 6 (0,1) the lower-right edge, 7 (1,1) the right corner.
bool InForeign(double u, double v, int mask, double m, uint32_t seed) {
    auto miss = [mask](int k) { return (mask & (1 << k)) == 0; };
    // Two neighbouring edges that both face other terrain meet in a straight cut through the tile's
    // middle instead of a notch at their corner: a shore that runs across the grid is then one straight
    // waterline on the screen, not a comb of teeth, one per tile.
    if ((miss(1) && miss(4) && u + v < 1) || (miss(1) && miss(3) && u < v) || (miss(4) && miss(6) && v < u) ||
        (miss(3) && miss(6) && u + v > 1))
        return true;
    if (miss(1) && u < m + EdgeWobble(v, seed))
        return true;
    if (miss(4) && v < m + EdgeWobble(u, seed + 1))
        return true;
    if (miss(6) && 1 - u < m + EdgeWobble(v, seed + 2))
        return true;
    if (miss(3) && 1 - v < m + EdgeWobble(u, seed + 3))
        return true;
    // A lone corner neighbour: a small quarter disc around the corner it touches, where the straight
    // waterline of the tiles beside passes.
    const double r = m * 0.6;
    auto near = [r](double du, double dv) { return du * du + dv * dv < r * r; };
    return (miss(2) && near(u, v)) || (miss(0) && near(u, 1 - v)) || (miss(7) && near(1 - u, v)) ||
           (miss(5) && near(1 - u, 1 - v));
}

enum class Surface { Dirt, Grass, Water, Stone, Kerb };

struct Look {
    Surface surface;
    int ramp;
    int base;
};

// A small hash so that clumps sit at fixed, tile-local places.
uint32_t Hash(uint32_t a, uint32_t b, uint32_t seed) {
    uint32_t h = a * 73856093u ^ b * 19349663u ^ seed * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// One surface over the tile pixels in `inside`: a flat base shade with sparse 2x2 or 2x1 clumps of its
// neighbouring shades, and the material's own marks (tufts, pebbles, highlight dashes).
void PaintSurface(Canvas& c, int x, int y, const Look& l, const std::vector<bool>& inside, uint32_t seed) {
    auto at = [&](int px, int py) {
        return px >= 0 && px < 64 && py >= 0 && py < 32 && inside[py * 64 + px];
    };
    auto put = [&](int px, int py, int shade) {
        if (at(px, py))
            c.Put(x + px, y + py, Shade(l.ramp, shade));
    };
    for (int py = 0; py < 32; ++py)
        for (int px = 0; px < 64; ++px)
            put(px, py, l.base);
    // Clumps on a 2x2 grid: a few darker, fewer lighter.
    const int clumpPerMille = l.surface == Surface::Water ? 60 : 130;
    for (int gy = 0; gy < 16; ++gy)
        for (int gx = 0; gx < 32; ++gx) {
            uint32_t h = Hash(gx, gy, seed) % 1000;
            if (h >= static_cast<uint32_t>(clumpPerMille))
                continue;
            // The quarter zoom keeps every fourth pixel of every fourth row: clumps that would leave a
            // lone pixel there are left out, so the far view is calm.
            const int x0 = gx * 2 + (gy & 1);
            if ((x0 % 4 == 0 || x0 % 4 == 3) && gy % 2 == 0 && l.surface != Surface::Water)
                continue;
            bool lighter = h % 3 == 0 && l.surface != Surface::Water;
            int shade = l.base + (lighter ? 1 : -1);
            int wide = 2, tall = h % 2 ? 2 : 1;
            for (int dy = 0; dy < tall; ++dy)
                for (int dx = 0; dx < wide; ++dx)
                    put(gx * 2 + dx + (gy & 1), gy * 2 + dy, shade);
        }
    Rng rng(seed * 7 + 3);
    switch (l.surface) {
    case Surface::Grass:
        // Tufts: a light 2-pixel blade pair over a dark root.
        for (int k = 0; k < 9; ++k) {
            // Columns 4n+1 and 4n+2 only: the quarter zoom never samples a tuft.
            int px = rng.Range(2, 13) * 4 + 1, py = rng.Range(4, 27);
            if (!at(px - 1, py) || !at(px + 2, py + 1))
                continue;
            put(px, py, l.base + 2);
            put(px + 1, py - 1, l.base + 2);
            put(px, py + 1, l.base - 2);
            put(px + 1, py + 1, l.base - 2);
        }
        break;
    case Surface::Dirt:
    case Surface::Stone:
        // Pebbles: a lit top pixel pair with a shaded one below and to the right.
        for (int k = 0; k < (l.surface == Surface::Stone ? 10 : 6); ++k) {
            int px = rng.Range(6, 56), py = rng.Range(3, 28);
            if (!at(px - 1, py) || !at(px + 2, py + 1))
                continue;
            put(px, py, l.base + 2);
            put(px + 1, py, l.base + 2);
            put(px + 1, py + 1, l.base - 2);
            put(px + 2, py + 1, l.base - 2);
        }
        break;
    case Surface::Water:
        // Short 2:1 glints, two pixels per row, at varied places.
        for (int k = 0; k < 3; ++k) {
            int px = rng.Range(14, 44), py = rng.Range(9, 22);
            int len = rng.Range(2, 3);
            for (int i = 0; i < len; ++i) {
                put(px + 2 * i, py - i, l.base + 3);
                put(px + 2 * i + 1, py - i, l.base + 3);
            }
            put(px - 2, py + 1, l.base + 1);
            put(px - 1, py + 1, l.base + 1);
        }
        break;
    case Surface::Kerb:
        break;
    }
}

// One terrain tile: its own surface, and where the mask says a neighbour differs, the strip that
// faces it. A water tile's strip is a beach: dry sand, a wet-sand line at the waterline and a foam line
// on the water side. A grass tile ends in a dark lip; other tiles draw their edge surface.
void TerrainTile(Canvas& c, int x, int y, const Look& own, const Look& edge, int mask, uint32_t seed) {
    std::vector<bool> inTile(64 * 32), foreign(64 * 32);
    for (int py = 0; py < 32; ++py)
        for (int px = 0; px < 64; ++px) {
            if (!InTile(px, py))
                continue;
            inTile[py * 64 + px] = true;
            double u, v;
            CellUV(px, py, u, v);
            foreign[py * 64 + px] = InForeign(u, v, mask, 0.24, seed);
        }
    // A 3x3 majority filter smooths the wobble into a shore without single-pixel steps.
    std::vector<bool> smooth = foreign;
    for (int py = 0; py < 32; ++py)
        for (int px = 0; px < 64; ++px) {
            if (!inTile[py * 64 + px])
                continue;
            int yes = 0, all = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int qx = px + dx, qy = py + dy;
                    if (qx < 0 || qy < 0 || qx > 63 || qy > 31 || !inTile[qy * 64 + qx])
                        continue;
                    ++all;
                    yes += foreign[qy * 64 + qx];
                }
            smooth[py * 64 + px] = 2 * yes > all;
        }
    const bool grassLip = own.surface == Surface::Grass;
    std::vector<bool> ownPart(64 * 32), edgePart(64 * 32);
    for (int i = 0; i < 64 * 32; ++i) {
        bool f = smooth[i] && !grassLip;
        ownPart[i] = inTile[i] && !f;
        edgePart[i] = inTile[i] && f;
    }
    PaintSurface(c, x, y, own, ownPart, seed);
    PaintSurface(c, x, y, edge, edgePart, seed + 77);

    auto edgeAt = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < 64 && py < 32 && edgePart[py * 64 + px];
    };
    auto ownAt = [&](int px, int py) {
        return px >= 0 && py >= 0 && px < 64 && py < 32 && ownPart[py * 64 + px];
    };
    if (own.surface == Surface::Water && edge.surface != Surface::Kerb) {
        for (int py = 0; py < 32; ++py)
            for (int px = 0; px < 64; ++px) {
                if (edgeAt(px, py) &&
                    (ownAt(px - 1, py) || ownAt(px + 1, py) || ownAt(px, py - 1) || ownAt(px, py + 1)))
                    c.Put(x + px, y + py, Shade(edge.ramp, edge.base - 4));
                else if (ownAt(px, py) && (edgeAt(px - 1, py) || edgeAt(px + 1, py) || edgeAt(px, py - 1) ||
                                           edgeAt(px, py + 1)))
                    c.Put(x + px, y + py, Shade(kIce, 14));
            }
    }
    if (edge.surface == Surface::Kerb) {
        // A kerb: its lit top edge where it meets the tile's own surface.
        for (int py = 0; py < 32; ++py)
            for (int px = 0; px < 64; ++px)
                if (edgeAt(px, py) &&
                    (ownAt(px - 1, py) || ownAt(px + 1, py) || ownAt(px, py - 1) || ownAt(px, py + 1)))
                    c.Put(x + px, y + py, Shade(edge.ramp, edge.base + 5));
    }
    if (grassLip) {
        // The lip: the tile's outermost row of pixels on each edge that faces other terrain.
        for (int py = 0; py < 32; ++py)
            for (int px = 0; px < 64; ++px) {
                if (!inTile[py * 64 + px])
                    continue;
                double u, v;
                CellUV(px, py, u, v);
                const double lip = 1.6 / 32.0;
                auto miss = [mask](int k) { return (mask & (1 << k)) == 0; };
                if ((miss(1) && u < lip) || (miss(4) && v < lip) || (miss(6) && 1 - u < lip) ||
                    (miss(3) && 1 - v < lip))
                    c.Put(x + px, y + py, Shade(own.ramp, own.base - 3));
            }
    }
}

Canvas TerrainSheet(const Look& own, const Look& edge, uint32_t seed, int columns) {
    static const std::array<int, 48> kMasks = MaskOfTile();
    Canvas c(64 * columns, 256);
    for (int row = 0; row < 8; ++row)
        TerrainTile(c, 0, row * 32, own, edge, 255, seed + row * 31);
    for (int t = 1; t < 48 && columns > 1; ++t)
        TerrainTile(c, (t / 8 + 1) * 64, (t % 8) * 32, own, edge, kMasks[t], seed + 1000 + t);
    return c;
}

// A checkered shadow (every other pixel) of an ellipse, in the darker shade of the grass it falls on.
void CheckerShadow(Canvas& c, double cx, double cy, double rx, double ry) {
    for (int y = static_cast<int>(cy - ry); y <= cy + ry; ++y)
        for (int x = static_cast<int>(cx - rx); x <= cx + rx; ++x) {
            double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
            if (u * u + v * v <= 1 && ((x + y) & 1) == 0 && c.Inside(x, y) && c.Get(x, y) == 0)
                c.Put(x, y, Shade(kGrass, 4));
        }
}

void Tree(Canvas& c, double x, double y, double size, bool palm, uint32_t seed) {
    Rng rng(seed);
    if (palm) {
        CheckerShadow(c, x + size * 0.5, y + 1, size * 0.55, size * 0.2);
        c.ThickLine(x, y, x + size * 0.15, y - size * 1.4, std::max(2.0, size * 0.16), Shade(kEarth, 7));
        double tx = x + size * 0.15, ty = y - size * 1.4;
        for (int k = 0; k < 6; ++k) {
            double a = k * kPi / 3 + 0.3;
            c.ThickLine(tx, ty, tx + std::cos(a) * size * 0.8, ty + std::sin(a) * size * 0.4 + size * 0.15,
                        2.5, Shade(kLeaf, 6 + k % 3));
        }
        return;
    }
    // The shadow falls down and to the right of the trunk, in the crown's shape.
    CheckerShadow(c, x + size * 0.45, y + 1, size * 0.6, size * 0.25);
    c.ThickLine(x, y, x, y - size * 0.6, std::max(2.0, size * 0.14), Shade(kEarth, 5));
    // The crown: a few leafy clumps lit from the upper left, in four shades, outlined in the darkest.
    const double cx = x, cy = y - size * 1.0, rx = size * 0.55, ry = size * 0.6;
    struct Clump {
        double x, y, r;
    };
    Clump clumps[5];
    for (Clump& k : clumps) {
        double a = rng.Unit() * 2 * kPi, r = std::sqrt(rng.Unit()) * 0.5;
        k = {std::cos(a) * r, std::sin(a) * r, 0.32 + rng.Unit() * 0.12};
    }
    for (int py = static_cast<int>(cy - ry - 1); py <= cy + ry + 1; ++py)
        for (int px = static_cast<int>(cx - rx - 1); px <= cx + rx + 1; ++px) {
            double u = (px + 0.5 - cx) / rx, v = (py + 0.5 - cy) / ry, d = u * u + v * v;
            if (d > 1.0)
                continue;
            if (d > 0.8) {
                c.Put(px, py, Shade(kLeaf, 1));
                continue;
            }
            double lit = -(u + v) * 0.5;
            for (const Clump& k : clumps) {
                double du = (u - k.x) / k.r, dv = (v - k.y) / k.r;
                if (du * du + dv * dv < 1)
                    lit += -(du + dv) * 0.25;
            }
            static const int kShades[4] = {4, 6, 8, 10};
            int level = std::clamp(static_cast<int>(std::lround(1.4 + lit * 2.8)), 0, 3);
            c.Put(px, py, Shade(kLeaf, kShades[level]));
        }
}

Canvas TreeSheet(bool palm, uint32_t seed) {
    static const std::array<int, 48> kMasks = MaskOfTile();
    Canvas c(384, 400);
    for (int t = 0; t < 48; ++t) {
        int x = (t / 8) * 64, y = (t % 8) * 50;
        int mask = kMasks[t];
        // Trees line the edges that border another kind; a lone tree stands in the middle of a full patch.
        std::vector<Pt> spots;
        auto edge = [&](int k, double u, double v) {
            if ((mask & (1 << k)) == 0)
                spots.push_back({u, v});
        };
        // (u, v) of the middle of the upper-left, lower-left, upper-right and lower-right edges.
        edge(1, 0.15, 0.5);
        edge(3, 0.5, 0.85);
        edge(4, 0.5, 0.15);
        edge(6, 0.85, 0.5);
        if (spots.empty())
            spots.push_back({0.5, 0.5});
        std::sort(spots.begin(), spots.end(), [](Pt a, Pt b) { return a.x + a.y < b.x + b.y; });
        for (const Pt& s : spots) {
            double sx = x + 32 + (s.x - s.y) * 32, sy = y + 18 + (s.x + s.y) * 16;
            Tree(c, sx, sy, palm ? 14 : 12, palm, seed + t * 7 + static_cast<uint32_t>(s.x * 10));
        }
    }
    return c;
}

// Frame bands of a way sheet: tops of the bands and the height of the sheet.
struct Bands {
    std::vector<int> tops;
    int height;
};

Bands Even(int frames, int step) {
    Bands b;
    for (int i = 0; i < frames; ++i)
        b.tops.push_back(i * step);
    b.height = frames * step;
    return b;
}

enum class Piece { Rail, Deck1, Deck2, Cap, Pillar, Slope, Shadow, HighPillar, HighDeck };

// One band of a way sheet: the piece drawn near the bottom of its band.
void DrawPiece(Canvas& c, int y0, int h, int frame, Piece piece, bool mask, uint32_t seed) {
    double bottom = y0 + h;
    double top = bottom - 32; // the tile box of the band
    bool alongX = frame % 2 == 1;
    uint8_t code = 4; // the level code of mask frames
    // A strip across the tile in one of the two screen directions, its near end lifted by lift0 and its
    // far end by lift1 (a ramp when they differ): a textured top with a lit far edge and a dark near
    // kerb, a shaded side face and a front face down to the strip's thickness.
    auto ramp = [&](double lift0, double lift1, double thick, int rampNo, int shade, double width) {
        double cx = 32, cy = top + 16;
        double dx = alongX ? 32 : -32, dy = 16;
        double nx = alongX ? -16 * width : 16 * width, ny = 8 * width;
        std::vector<Pt> topFace = {{cx - dx / 2 + nx, cy - dy / 2 + ny - lift0},
                                   {cx + dx / 2 + nx, cy + dy / 2 + ny - lift1},
                                   {cx + dx / 2 - nx, cy + dy / 2 - ny - lift1},
                                   {cx - dx / 2 - nx, cy - dy / 2 - ny - lift0}};
        auto down = [](Pt p, double by) { return Pt{p.x, p.y + by}; };
        // The visible long side is the one nearer the viewer (larger y), the visible end the far one.
        const bool nearIs01 = topFace[0].y + topFace[1].y > topFace[2].y + topFace[3].y;
        const Pt n0 = nearIs01 ? topFace[0] : topFace[3], n1 = nearIs01 ? topFace[1] : topFace[2];
        const Pt f0 = nearIs01 ? topFace[3] : topFace[0], f1 = nearIs01 ? topFace[2] : topFace[1];
        const double side0 = std::max(thick, lift0 > 0 && lift0 != lift1 ? lift0 : thick);
        const double side1 = std::max(thick, lift1 > 0 && lift0 != lift1 ? lift1 : thick);
        if (mask) {
            c.FillPolygon({n0, n1, down(n1, side1), down(n0, side0)}, code);
            c.FillPolygon({n1, f1, down(f1, side1), down(n1, side1)}, code);
            c.FillPolygon(topFace, code);
            return;
        }
        c.FillPolygon({n0, n1, down(n1, side1), down(n0, side0)}, Shade(kGrey, shade - 1));
        c.FillPolygon({n1, f1, down(f1, side1), down(n1, side1)}, Shade(kGrey, shade - 3));
        // A line of darker seams every few pixels down the front face: concrete panels.
        for (double t = 0.125; t < 1; t += 0.25) {
            Pt a = {n0.x + (n1.x - n0.x) * t, n0.y + (n1.y - n0.y) * t};
            double h = side0 + (side1 - side0) * t;
            if (h > 3)
                c.VLine(static_cast<int>(a.x), static_cast<int>(a.y + 1), static_cast<int>(a.y + h - 1),
                        Shade(kGrey, shade - 3));
        }
        Canvas face(64, c.Height());
        face.FillPolygon(topFace, 1);
        // The top: one shade with sparse two-pixel speckle.
        for (int y = 0; y < face.Height(); ++y)
            for (int x = 0; x < 64; ++x)
                if (face.Get(x, y))
                    c.Put(x, y, Shade(rampNo, shade + 1 - (Hash(x >> 1, y, seed) % 1000 < 80 ? 1 : 0)));
        c.Line(static_cast<int>(f0.x), static_cast<int>(f0.y), static_cast<int>(f1.x), static_cast<int>(f1.y),
               Shade(rampNo, shade + 4));
        c.Line(static_cast<int>(n0.x), static_cast<int>(n0.y), static_cast<int>(n1.x), static_cast<int>(n1.y),
               Shade(kGrey, shade + 3));
        c.Line(static_cast<int>(n0.x), static_cast<int>(n0.y + side0), static_cast<int>(n1.x),
               static_cast<int>(n1.y + side1), Shade(kGrey, 2));
    };
    auto slab = [&](double lift, double thick, int rampNo, int shade, double width) {
        ramp(lift, lift, thick, rampNo, shade, width);
    };
    switch (piece) {
    case Piece::Rail:
    case Piece::Deck1:
    case Piece::Deck2: {
        double width = piece == Piece::Deck2 ? 0.95 : 0.55;
        double lift = piece == Piece::Rail ? 0 : 8;
        slab(lift, piece == Piece::Rail ? 2 : 6, piece == Piece::Rail ? kEarth : kGrey,
             piece == Piece::Rail ? 6 : 7, width);
        if (mask)
            break;
        double cx = 32, cy = top + 16 - lift;
        double dx = alongX ? 32 : -32, dy = 16;
        if (piece == Piece::Rail) {
            for (int s = -6; s <= 6; ++s) {
                double t = s / 14.0;
                double ox = alongX ? -5 : 5, oy = 2.5;
                c.Line(static_cast<int>(cx + dx * t - ox), static_cast<int>(cy + dy * t - oy),
                       static_cast<int>(cx + dx * t + ox), static_cast<int>(cy + dy * t + oy),
                       Shade(kEarth, 4));
            }
            for (int r = -1; r <= 1; r += 2) {
                double ox = (alongX ? -3 : 3) * r, oy = 1.5 * r;
                c.Line(static_cast<int>(cx - dx / 2 + ox), static_cast<int>(cy - dy / 2 + oy),
                       static_cast<int>(cx + dx / 2 + ox), static_cast<int>(cy + dy / 2 + oy),
                       Shade(kGrey, 12));
            }
        } else {
            for (int k = -2; k <= 2; k += 2)
                c.Line(static_cast<int>(cx + dx * k / 10.0 - dx / 20),
                       static_cast<int>(cy + dy * k / 10.0 - dy / 20),
                       static_cast<int>(cx + dx * k / 10.0 + dx / 20),
                       static_cast<int>(cy + dy * k / 10.0 + dy / 20),
                       piece == Piece::Deck2 ? ui::kWhite : Shade(kAmber, 12));
        }
        break;
    }
    case Piece::Cap:
        slab(2, 5, kGrey, 9, 0.7);
        break;
    case Piece::Pillar:
    case Piece::HighPillar:
        if (mask) {
            c.FillRect(27, y0, 10, h, code);
            break;
        }
        c.FillRect(27, y0, 5, h, Shade(kGrey, 10));
        c.FillRect(32, y0, 5, h, Shade(kGrey, 6));
        if (piece == Piece::HighPillar)
            slab(h - 34, 6, kGrey, 9, 0.8);
        break;
    case Piece::Slope: {
        // Frames run in pairs of the two directions; each pair climbs higher, and odd pairs descend.
        double rise = 8 + (frame / 2 % 2) * 8;
        bool up = frame / 4 % 2 == 0;
        ramp(up ? 0 : rise, up ? rise : 0, 3, kGrey, 7, 0.6);
        if (mask)
            break;
        double cx = 32, cy = top + 16;
        double dx = alongX ? 32 : -32, dy = 16;
        for (int k = 1; k < 8; k += 2) {
            double t0 = k / 8.0 - 0.5, t1 = (k + 0.6) / 8.0 - 0.5;
            double l0 = up ? (t0 + 0.5) * rise : (0.5 - t0) * rise,
                   l1 = up ? (t1 + 0.5) * rise : (0.5 - t1) * rise;
            c.Line(static_cast<int>(cx + dx * t0), static_cast<int>(cy + dy * t0 - l0),
                   static_cast<int>(cx + dx * t1), static_cast<int>(cy + dy * t1 - l1), Shade(kAmber, 12));
        }
        break;
    }
    case Piece::Shadow:
        Diamond(c, 32, top + (alongX ? 2 : 6), alongX ? 30 : 22, alongX ? 11 : 13, Shade(kGrey, 2));
        break;
    case Piece::HighDeck:
        slab(10, 8, kSlate, 8, 0.8);
        break;
    }
    (void)seed;
}

Canvas WaySheet(const Bands& b, Piece piece, bool mask, uint32_t seed) {
    Canvas c(64, b.height);
    for (size_t i = 0; i < b.tops.size(); ++i) {
        int next = i + 1 < b.tops.size() ? b.tops[i + 1] : b.height;
        DrawPiece(c, b.tops[i], next - b.tops[i], static_cast<int>(i), piece, mask,
                  seed + static_cast<uint32_t>(i));
    }
    return c;
}

// The upper-surface mask of a ground picture: its shape in level code 4, so that cars on it show
// in front of what stands behind.
Canvas GroundMask(Canvas c) {
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.Get(x, y))
                c.Put(x, y, 4);
    return c;
}

Canvas RoadSheet(bool mask) {
    // 64 x 52 frames in two columns (the two screen directions), the road 20 rows below the frame top.
    const int rows = 33;
    Canvas c(128, rows * 52);
    if (mask)
        return GroundMask(RoadSheet(false));
    for (int col = 0; col < 2; ++col)
        for (int r = 0; r < rows; ++r) {
            int x = col * 64, y = r * 52 + 20;
            Canvas tile(64, 32);
            TerrainDiamond(tile, 32, 0, 32, 16, kGrey, 4.2, 0.6, 500u + r * 2 + col);
            // Kerbs on the two long sides and a dashed centre line along the road.
            bool alongX = col == 0;
            for (int k = 0; k < 64; ++k) {
                double t = k / 64.0;
                double ax = alongX ? t * 32 : 32 + t * 32, ay = alongX ? 16 - t * 16 : t * 16;
                double bx = ax + 32, by = ay + 16;
                if (!alongX) {
                    bx = ax - 32;
                    by = ay + 16;
                }
                tile.Put(static_cast<int>(ax), static_cast<int>(ay), Shade(kGrey, 11));
                tile.Put(static_cast<int>(bx), static_cast<int>(by) - 1, Shade(kGrey, 2));
                double mx = (ax + bx) / 2, my = (ay + by) / 2;
                if ((k / 6) % 2 == 0 && r % 3 == 0)
                    tile.Put(static_cast<int>(mx), static_cast<int>(my), 231);
                else if ((k / 6) % 2 == 0 && r % 3 != 0)
                    tile.Put(static_cast<int>(mx), static_cast<int>(my), Shade(kGrey, 12));
            }
            c.Blit(tile, x, y, 0);
        }
    return c;
}

Canvas CrossSheet(bool mask) {
    Canvas c(128, 256);
    if (mask)
        return GroundMask(CrossSheet(false));
    for (int col = 0; col < 2; ++col)
        for (int r = 0; r < 8; ++r) {
            Canvas tile(64, 32);
            TerrainDiamond(tile, 32, 0, 32, 16, kGrey, 4.0, 0.6, 900u + r + col * 8);
            // Zebra stripes on the crossing's sides.
            for (int k = 0; k < 5; ++k) {
                double t = 0.2 + k * 0.15;
                tile.Line(static_cast<int>(t * 32), static_cast<int>(16 - t * 16),
                          static_cast<int>(t * 32 + 6), static_cast<int>(16 - t * 16 + 3), Shade(kGrey, 13));
            }
            c.Blit(tile, col * 64, r * 32, 0);
        }
    return c;
}

Canvas RuinSheet() {
    Canvas c(64, 630);
    for (int r = 0; r < 15; ++r) {
        int y = r * 42;
        Rng rng(7000u + r);
        if (r < 9) {
            TerrainDiamond(c, 32, y + 10, 30, 15, kEarth, 5, 1.5, 7100u + r);
            for (int k = 0; k < 14; ++k) {
                double bx = 32 + rng.Range(-20, 20), by = y + 26 + rng.Range(-7, 7);
                IsoBox(c, bx, by - 3, rng.Range(2, 5), rng.Range(1, 3), rng.Range(2, 8), kBrick,
                       rng.Range(5, 9), kGrey, 6);
            }
        } else {
            // Dust clouds of construction, growing then fading.
            int phase = r - 9;
            for (int k = 0; k < 10 + phase * 3; ++k) {
                double bx = 32 + rng.Range(-24, 24), by = y + 30 - rng.Range(0, 20);
                c.FillEllipse(bx, by, 4 + phase, 3 + phase * 0.6, Shade(kSand, 8 + rng.Range(0, 4)));
            }
        }
    }
    return c;
}

Canvas EffectStrip(int frames, int fw, int fh, int kind) {
    Canvas c(frames * fw, fh);
    for (int f = 0; f < frames; ++f) {
        int x = f * fw;
        double t = f / double(frames);
        Rng rng(8000u + kind * 100 + f);
        switch (kind) {
        case 0: // fire: flames flicker on the cell
            for (int k = 0; k < 26; ++k) {
                double fx = x + fw / 2 + rng.Range(-fw / 3, fw / 3), fy = fh - 12 - rng.Range(0, fh / 2);
                double r = 3 + rng.Range(0, 5);
                c.FillEllipse(fx, fy, r, r * 1.6, Shade(kFire, 6 + rng.Range(0, 7)));
            }
            break;
        case 1: // smoke puffs rising
            for (int k = 0; k < 8; ++k) {
                double fy = fh - 10 - std::fmod(k * 9 + t * 60, fh - 14);
                c.FillEllipse(x + fw / 2 + std::sin(k + t * 6) * 6, fy, 5 + k * 0.6, 4 + k * 0.5,
                              Shade(kGrey, 6 + k % 4));
            }
            break;
        case 2: // construction marks: a pulsing frame on the cell
            Diamond(c, x + fw / 2.0, fh / 2.0 - 16 + 2, 30 - f, 15 - f / 2.0, Shade(kAmber, 12));
            Diamond(c, x + fw / 2.0, fh / 2.0 - 16 + 4, 26 - f, 13 - f / 2.0, 0);
            break;
        case 3: // symbol bubbles (disease, crime)
        case 4: {
            double bob = std::sin(t * 2 * kPi) * 3;
            c.FillEllipse(x + fw / 2.0, fh / 2.0 + bob, 13, 13, ui::kOpaqueBlack);
            c.FillEllipse(x + fw / 2.0, fh / 2.0 + bob, 12, 12, kind == 3 ? Shade(kGrass, 12) : ui::kRed);
            DrawIcon(c, x + fw / 2 - 10, static_cast<int>(fh / 2.0 + bob) - 10, 20, 20,
                     kind == 3 ? Icon::Germ : Icon::Mask);
            break;
        }
        case 5: { // car explosion: a fireball that grows and turns to smoke
            double r = 4 + t * 22;
            int ramp = t < 0.5 ? kFire : kGrey;
            for (int k = 0; k < 20; ++k) {
                double a = rng.Unit() * 2 * kPi, d = rng.Unit() * r;
                c.FillEllipse(
                    x + fw / 2 + std::cos(a) * d, fh - 20 + std::sin(a) * d * 0.6 - t * 10, r * 0.35, r * 0.3,
                    Shade(ramp, ramp == kFire ? 14 - static_cast<int>(t * 16) : 5 + rng.Range(0, 4)));
            }
            break;
        }
        default: // sparkles
            for (int k = 0; k < 6; ++k)
                c.Put(x + rng.Range(4, fw - 5), rng.Range(4, fh - 5), Shade(kIce, 15));
        }
    }
    return c;
}

// The small square cells of the flat map: column 0 holds eight plain variants, columns 1-6 the border
// tiles in the order of the terrain sheets, framed in edgeColour only on the sides (and corners) whose
// neighbour is other terrain. The flat map is drawn unrotated, x to the right and y down.
Canvas FlatSheet(int cell, int columns, int rows, int ramp, int shade, uint8_t edgeColour, uint32_t seed) {
    static const std::array<int, 48> kMasks = MaskOfTile();
    Canvas c(cell * columns, cell * rows);
    c.Fill(Shade(ramp, shade));
    for (int y = 0; y < c.Height(); y += 2)
        for (int x = 0; x < c.Width(); x += 2)
            if (Hash(x, y, seed) % 1000 < 90)
                c.FillRect(x, y, 2, 1, Shade(ramp, shade + (Hash(y, x, seed) % 3 == 0 ? 1 : -1)));
    for (int col = 1; col < columns; ++col)
        for (int r = 0; r < rows; ++r) {
            const int t = (col - 1) * 8 + r;
            if (t <= 0 || t >= 48)
                continue;
            const int mask = kMasks[t];
            auto miss = [mask](int k) { return (mask & (1 << k)) == 0; };
            const int x = col * cell, y = r * cell, e = cell - 1;
            if (miss(1))
                c.HLine(x, x + e, y, edgeColour);
            if (miss(6))
                c.HLine(x, x + e, y + e, edgeColour);
            if (miss(3))
                c.VLine(x, y, y + e, edgeColour);
            if (miss(4))
                c.VLine(x + e, y, y + e, edgeColour);
            if (miss(0))
                c.Put(x, y, edgeColour);
            if (miss(2))
                c.Put(x + e, y, edgeColour);
            if (miss(5))
                c.Put(x, y + e, edgeColour);
            if (miss(7))
                c.Put(x + e, y + e, edgeColour);
        }
    return c;
}

Canvas FlatWaySheet(int cell, int frames, int ramp, int shade, uint8_t line) {
    Canvas c(cell, cell * frames);
    for (int f = 0; f < frames; ++f) {
        c.FillRect(0, f * cell, cell, cell, Shade(ramp, shade));
        if (f % 2 == 0)
            c.FillRect(cell / 2 - (cell > 4), f * cell, 1 + (cell > 4), cell, line);
        else
            c.FillRect(0, f * cell + cell / 2 - (cell > 4), cell, 1 + (cell > 4), line);
    }
    return c;
}

Canvas IconRow(int size, int count, const std::vector<Icon>& icons, bool vertical) {
    Canvas c(vertical ? size : size * count, vertical ? size * count : size);
    for (int i = 0; i < count; ++i)
        DrawIcon(c, vertical ? 0 : i * size, vertical ? i * size : 0, size, size, icons[i % icons.size()]);
    return c;
}

Canvas Signs(int kind) {
    return FrameStack(20, 20, 4, [kind](Canvas& c, int x, int y, int f) {
        uint8_t light = kind == 0 ? Shade(kWater, 12 + f % 2 * 3) : kind == 1 ? ui::kRed : ui::kWhite;
        c.FillEllipse(x + 10, y + 10, 9, 9, ui::kOpaqueBlack);
        c.FillEllipse(x + 10, y + 10, 8, 8, f % 2 ? light : Shade(kGrey, 10));
        DrawIcon(c, x + 4, y + 4, 12, 12, kind == 0 ? Icon::Shield : kind == 1 ? Icon::Flame : Icon::Cross);
    });
}

Canvas MessageIcons() {
    // Eighteen 40 x 30 message icons for the strip of notices, by the number the incidents give: a
    // fire, a car accident, a crime and an epidemic each at its start, handled well (a green tick)
    // and handled badly (a red cross); a damaged public building; the three drills; the earthquake.
    struct Entry {
        Icon icon;
        int outcome; // 0 none, 1 good, 2 bad
    };
    static const Entry kIcons[18] = {
        {Icon::Flame, 0},   {Icon::Flame, 1},    {Icon::Flame, 2}, {Icon::Mask, 0}, {Icon::Mask, 1},
        {Icon::Mask, 2},    {Icon::Bus, 0},      {Icon::Bus, 1},   {Icon::Bus, 2},  {Icon::Hall, 2},
        {Icon::Whistle, 0}, {Icon::Germ, 0},     {Icon::Germ, 1},  {Icon::Germ, 2}, {Icon::FireStation, 0},
        {Icon::Police, 0},  {Icon::Hospital, 0}, {Icon::Quake, 0}};
    Canvas c(720, 30);
    for (int i = 0; i < 18; ++i) {
        const int x = i * 40;
        ButtonFace(c, x, 0, 40, 30, 0);
        DrawIcon(c, x + 8, 3, 24, 24, kIcons[i].icon);
        if (kIcons[i].outcome == 1) {
            c.ThickLine(x + 27, 21, x + 30, 25, 2.2, Shade(kGrass, 12));
            c.ThickLine(x + 30, 25, x + 36, 16, 2.2, Shade(kGrass, 12));
        } else if (kIcons[i].outcome == 2) {
            c.ThickLine(x + 27, 16, x + 35, 25, 2.2, ui::kRed);
            c.ThickLine(x + 35, 16, x + 27, 25, 2.2, ui::kRed);
        }
    }
    return c;
}

Canvas Pillar() {
    // The information pillar: a tall translucent column whose top rows are cut to the value's height.
    Canvas c(64, 288);
    for (int y = 0; y < 288; ++y) {
        c.HLine(28, 31, y, Shade(kWater, 12));
        c.HLine(32, 35, y, Shade(kWater, 8));
    }
    c.FillEllipse(32, 282, 8, 4, Shade(kWater, 6));
    return c;
}

Canvas PillarCap() {
    Canvas c(64, 16, 236);
    c.FillEllipse(32, 8, 7, 5, Shade(kWater, 14));
    c.FillEllipse(30, 7, 3, 2, ui::kWhite);
    return c;
}

Canvas Cars() {
    Canvas c(64, 64);
    static const int kRamps[4] = {kBrick, kWater, kAmber, kGrey};
    for (int i = 0; i < 4; ++i) {
        double cx = 16 + (i % 2) * 32, cy = 16 + (i / 2) * 32;
        IsoBox(c, cx, cy - 4, 9, 5, 5, kRamps[i], 10, kRamps[i], 7);
        IsoBox(c, cx - 1, cy - 8, 5, 3, 3, kWater, 12, kGrey, 8);
    }
    return c;
}

Canvas Mark() {
    Canvas c(160, 40);
    DrawLogo(c, 4, 6, 24);
    return c;
}

} // namespace

void BuildMasterPack(PackWriter& pack) {
    pack.Add("Blank.bmp", Canvas(64, 32));
    const Look dirt{Surface::Dirt, kEarth, 7}, grass{Surface::Grass, kGrass, 7};
    const Look water{Surface::Water, kWater, 7}, sand{Surface::Stone, kSand, 11};
    pack.Add("land1.bmp", TerrainSheet(dirt, dirt, 11, 1));
    pack.Add("field1.bmp", TerrainSheet(grass, dirt, 23, 7));
    pack.Add("water1.bmp", TerrainSheet(water, sand, 37, 7));
    {
        // Layer 3: hedges and shrubs, 8 columns x 4 rows of 64 x 58.
        Canvas c(512, 232);
        for (int i = 0; i < 32; ++i) {
            int x = (i % 8) * 64, y = (i / 8) * 58;
            Rng rng(3000u + i);
            for (int k = 0; k < 4 + i % 4; ++k)
                Tree(c, x + 12 + rng.Range(0, 40), y + 40 + rng.Range(0, 12), 6 + rng.Range(0, 3), false,
                     3100u + i * 9 + k);
        }
        pack.Add("green3.bmp", c);
    }
    pack.Add("stone.bmp", TerrainSheet({Surface::Stone, kSand, 9}, sand, 41, 1));
    {
        Canvas c = TerrainSheet({Surface::Stone, kSand, 9}, {Surface::Kerb, kGrey, 6}, 53, 7);
        pack.Add("bound1.bmp", c.Crop(64, 0, 384, 256));
    }
    pack.Add("行道樹3a.bmp", TreeSheet(false, 61));
    pack.Add("椰子樹.bmp", TreeSheet(true, 67));
    pack.Add("road52.bmp", RoadSheet(false));
    pack.Add("road52(mask).bmp", RoadSheet(true));
    pack.Add("crossroad.bmp", CrossSheet(false));
    pack.Add("crossmask.bmp", CrossSheet(true));
    pack.Add("bridge3.bmp", WaySheet(Even(8, 32), Piece::Deck2, false, 71));

    AddWaySheets(pack);

    pack.Add("小圓柱01.bmp", Pillar());
    pack.Add("小圓柱Mask.bmp", PillarCap());
    pack.Add("exptest01.bmp", FireStrip(10, 64, 64, 1));
    pack.Add("exptest02.bmp", SmokeStrip(10, 64, 64));
    pack.Add("exptest07.bmp", FireStrip(8, 128, 96, 2));
    pack.Add("exptest03.bmp", SmokeStrip(10, 64, 64));
    pack.Add("exptest04.bmp", CollapseStrip(10, 64, 64));
    pack.Add("exptest05.bmp", EffectStrip(10, 64, 32, 2));
    pack.Add("exptest06.bmp", EffectStrip(10, 64, 32, 2));
    pack.Add("疾病符號.bmp", EffectStrip(16, 64, 48, 3));
    pack.Add("犯罪符號.bmp", EffectStrip(16, 64, 48, 4));
    pack.Add("廢墟.bmp", RuinSheet());
    pack.Add("車爆炸.bmp", ExplosionStrip(30, 64, 64));

    pack.Add("cars.bmp", Cars());
    pack.Add("FL2.bmp", IconRow(32, 2, {Icon::Reserved}, false));
    pack.Add("bdg1.bmp", IconRow(64, 1, {Icon::Hall}, false));
    pack.Add("zvmark.bmp", Mark());
    for (int cell : {4, 8}) {
        std::string n = std::to_string(cell) + ".bmp";
        pack.Add("平面土地" + n, FlatSheet(cell, 7, 8, kEarth, 7, Shade(kEarth, 4), 401 + cell));
        pack.Add("平面草地" + n, FlatSheet(cell, 7, 8, kGrass, 7, Shade(kGrass, 4), 403 + cell));
        pack.Add("平面水面" + n, FlatSheet(cell, 7, 8, kWater, 7, Shade(kSand, 11), 407 + cell));
        pack.Add("平面單格路面" + n, FlatWaySheet(cell, 16, kGrey, 5, Shade(kAmber, 12)));
        pack.Add("平面雙格路面" + n, FlatWaySheet(cell, 16, kGrey, 4, ui::kWhite));
        pack.Add("平面鐵路路面" + n, FlatWaySheet(cell, 16, kEarth, 5, Shade(kGrey, 12)));
    }
    // Rows in the order the indicator chart reads them: medical, fire, police.
    pack.Add("演習.bmp", IconRow(12, 3, {Icon::Hospital, Icon::FireStation, Icon::Police}, true));
    {
        Canvas c(64, 100);
        Tree(c, 32, 44, 14, false, 91);
        Tree(c, 32, 94, 14, true, 93);
        pack.Add("行道樹.bmp", c);
    }
    pack.Add("SignPolice.bmp", Signs(0));
    pack.Add("SignFire.bmp", Signs(1));
    pack.Add("SignAid.bmp", Signs(2));
    pack.Add("小訊息排列.bmp", MessageIcons());
}

} // namespace datagen
