/*
 * Turns a height field into an isometric sprite. Shapes are written first into a grid of units,
 * each cell holding one height, one material index and the material beneath a roof; Render then
 * sends one ray per pixel down through that grid and asks Colour for the shade of the first
 * surface met. A cell has a single height, so overhangs cannot be expressed, and the order of
 * shape calls matters where footprints overlap. Materials must be added before the shapes that
 * refer to them.
 */
#include "IsoScene.h"

#include "../Palette.h"

#include <algorithm>
#include <cmath>

namespace datagen {
namespace {

// Unsigned arithmetic wraps by definition, so negative inputs are fine. Equal inputs give equal
// results, which keeps window lights and speckles in place from one render to the next.
uint32_t Hash(int a, int b, int c) {
    uint32_t h = static_cast<uint32_t>(a) * 73856093u ^ static_cast<uint32_t>(b) * 19349663u ^
                 static_cast<uint32_t>(c) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

int FaceOffset(Face f) {
    return f == Face::Top ? 3 : (f == Face::Left ? 0 : -3);
}

// Rounds towards minus infinity; a bare cast would turn -0.5 into 0 and put a point outside the
// grid into its first cell.
int Floor(double x) {
    return static_cast<int>(std::floor(x));
}

} // namespace

// Each step of w and h is 16 units. Height -1 marks an empty cell, as distinct from ground at
// height 0.
IsoScene::IsoScene(int w, int h)
    : u_(16 * w), v_(16 * h), height_(static_cast<size_t>(u_) * v_, -1), material_(height_.size(), 0),
      under_(height_.size(), 0) {}

// The returned index is stored in one byte per cell, so a scene can tell apart at most 256
// materials.
int IsoScene::AddMaterial(const Material& m) {
    materials_.push_back(m);
    return static_cast<int>(materials_.size()) - 1;
}

// Overwrites whatever is there, even something taller, unlike Raise and Cover. The upper bounds
// are exclusive and the box is clipped to the grid.
void IsoScene::Box(int u0, int v0, int u1, int v1, int height, int material) {
    for (int v = std::max(0, v0); v < std::min(v_, v1); ++v)
        for (int u = std::max(0, u0); u < std::min(u_, u1); ++u) {
            height_[static_cast<size_t>(v) * u_ + u] = static_cast<int16_t>(height);
            material_[static_cast<size_t>(v) * u_ + u] = static_cast<uint8_t>(material);
        }
}

void IsoScene::Raise(int u, int v, int height, int material) {
    if (u < 0 || v < 0 || u >= u_ || v >= v_)
        return;
    int16_t& h = height_[static_cast<size_t>(v) * u_ + u];
    // A tie keeps the earlier material; an empty cell at -1 accepts height 0.
    if (height > h) {
        h = static_cast<int16_t>(height);
        material_[static_cast<size_t>(v) * u_ + u] = static_cast<uint8_t>(material);
    }
}

void IsoScene::Cover(int u, int v, int height, int material) {
    if (u < 0 || v < 0 || u >= u_ || v >= v_)
        return;
    const size_t i = static_cast<size_t>(v) * u_ + u;
    // Here a tie goes to the new surface, so a roof starting level with its wall top still
    // replaces it.
    if (height >= height_[i]) {
        // Only a non-roof material is remembered, so where two roofs overlap the wall below them
        // is not lost.
        if (materials_[material_[i]].kind != Material::RoofPlane)
            under_[i] = material_[i];
        height_[i] = static_cast<int16_t>(height);
        material_[i] = static_cast<uint8_t>(material);
    }
}

void IsoScene::Gable(int u0, int v0, int u1, int v1, int eave, double rise, bool alongU, int back,
                     int front) {
    for (int v = v0; v < v1; ++v)
        for (int u = u0; u < u1; ++u) {
            // Distance from the nearer eave line, across the ridge.
            const double a = alongU ? v - v0 + 0.5 : u - u0 + 0.5, span = alongU ? v1 - v0 : u1 - u0;
            const double d = std::min(a, span - a);
            // The eave lives in the material, not in the cell, and Render reads it later: roofs
            // with different eaves need materials of their own, or the last call decides for all
            // of them.
            const bool backSide = a < span / 2;
            // Along v, the back plane faces -v (lit); along u the planes face -u (lit) and +u.
            materials_[back].eave = materials_[front].eave = eave;
            // With a span of 10, an eave of 12 and a rise of 1 the cells get 12, 13, 14, 15, 16,
            // 16, 15, 14, 13, 12.
            Cover(u, v, eave + static_cast<int>(d * rise), backSide ? back : front);
        }
}

void IsoScene::Hip(int u0, int v0, int u1, int v1, int eave, double rise, int back, int left, int front,
                   int right) {
    for (int v = v0; v < v1; ++v)
        for (int u = u0; u < u1; ++u) {
            const double du0 = u - u0 + 0.5, du1 = u1 - u - 0.5, dv0 = v - v0 + 0.5, dv1 = v1 - v - 0.5;
            // The nearest edge sets both height and plane. d is a copy of one of the four
            // distances, so the exact comparisons below are sound; on a tie back wins, then left,
            // then right. On a 16 by 8 roof, cell (2, 5) is 2.5 from both the left and front edges
            // and becomes left, 2 above the eave.
            const double d = std::min(std::min(du0, du1), std::min(dv0, dv1));
            int m = front;
            if (d == dv0)
                m = back;
            else if (d == du0)
                m = left;
            else if (d == du1)
                m = right;
            materials_[m].eave = eave;
            Cover(u, v, eave + static_cast<int>(d * rise), m);
        }
}

void IsoScene::Cylinder(double cu, double cv, double r, int height, int material) {
    // Cells count by their centres: radius 2 around (8, 8) fills a 4 by 4 block without its
    // corners, 12 cells.
    for (int v = Floor(cv - r); v <= Floor(cv + r); ++v)
        for (int u = Floor(cu - r); u <= Floor(cu + r); ++u)
            if ((u + 0.5 - cu) * (u + 0.5 - cu) + (v + 0.5 - cv) * (v + 0.5 - cv) <= r * r)
                Raise(u, v, height, material);
}

int IsoScene::HeightAt(int u, int v) const {
    return u < 0 || v < 0 || u >= u_ || v >= v_ ? -1 : height_[static_cast<size_t>(v) * u_ + u];
}

// Light falls along +v at 45 degrees: a solid cell t units back shades this one if it is taller
// than t. A wall of height 10 at v = 20 shades v = 21 to 29. The reach ends at 63 units.
bool IsoScene::Shadowed(int u, int v) const {
    for (int t = 1; t < 64 && v - t >= 0; ++t) {
        const int h = HeightAt(u, v - t);
        if (h > t && materials_[material_[static_cast<size_t>(v - t) * u_ + u]].solid)
            return true;
    }
    return false;
}

uint8_t IsoScene::Colour(const Material& m, Face face, double u, double v, double z, int px, int py) const {
    const int base = m.shade + FaceOffset(face);
    const double along = face == Face::Left ? v : u;
    switch (m.kind) {
    case Material::Plain:
        return Shade(m.ramp, base);
    case Material::Windows: {
        if (face != Face::Top && z < m.zLow && m.shopRamp >= 0) {
            // Display windows 5 units wide every 8, lit from inside, each under a 2-unit awning
            // of alternate stripes; the wall shows between them and below.
            const int column = Floor(along / 8);
            const double fa = along - column * 8;
            const int lit = face == Face::Left ? 1 : 0;
            if (fa >= 1.5 && fa < 6.5 && z >= 1 && z < m.zLow - 4)
                return Shade(kIce, (z >= m.zLow - 5 ? 10 : 12) + lit); // lit glass, a shade at its head
            if (fa >= 1 && fa < 7 && z >= m.zLow - 4 && z < m.zLow - 2)
                return Floor(fa) % 2 ? Shade(kIce, 13 + lit) : Shade(m.shopRamp, 9 + 2 * lit);
            return Shade(m.ramp, base);
        }
        if (face == Face::Top || z < m.zLow || z >= m.zHigh - 2)
            return Shade(m.ramp, base);
        // floorHeight and spacing must be positive, as both divide. With 9 and 6 a pane covers 2
        // to 6 up the floor and 2 to 5 along the bay.
        const int row = Floor((z - m.zLow) / m.floorHeight);
        const double fz = z - m.zLow - row * m.floorHeight;
        const int column = Floor(along / m.spacing);
        const double fa = along - column * m.spacing;
        const int windowHigh = std::max(3, m.floorHeight / 2);
        const int windowWide = std::max(2, m.spacing / 2);
        if (fz < 2 || fz >= 2 + windowHigh || fa < 2 || fa >= 2 + windowWide)
            return Shade(m.ramp, base);
        // Row and column are constant over a pane, so it is lit as a whole; the face number gives
        // the two walls different patterns.
        if (Hash(row, column, face == Face::Left ? 1 : 2) % 6 == 0)
            return Shade(kAmber, face == Face::Left ? 13 : 11);
        // Dark glass with a light pane edge along its top row.
        const int glint = fz >= 1 + windowHigh ? 3 : 0;
        return Shade(m.windowRamp, m.windowShade + (face == Face::Left ? 1 : -1) + glint);
    }
    case Material::Glass: {
        if (face == Face::Top)
            return Shade(m.ramp, base);
        if (z < m.zLow)
            return Shade(m.ramp, base - 1);
        const double fz = std::fmod(z - m.zLow, m.floorHeight);
        const double fa = std::fmod(along, m.spacing);
        if (fz < 2 || fa < 1)
            return Shade(m.ramp, base);
        // Glass darkens down each band; the lit face catches the sky.
        const int g = m.windowShade + (face == Face::Left ? 3 : 0) + (fz > m.floorHeight * 0.6 ? -1 : 1);
        return Shade(m.windowRamp, g);
    }
    case Material::RoofPlane: {
        const int s = m.shade + m.planeShade - (Floor(z) % 3 == 0 ? 1 : 0);
        return Shade(m.ramp, s);
    }
    case Material::Lawn: {
        int s = base;
        // Halving the coordinates makes each speckle 2 by 2 units.
        const uint32_t h = Hash(Floor(u / 2), Floor(v / 2), static_cast<int>(m.seed));
        if (h % 11 == 0)
            s += 2;
        else if (h % 13 == 0)
            s -= 2;
        // Shadow darkens every other pixel in a checkerboard, and the scan runs only for flat
        // ground that is not solid.
        if (face == Face::Top && m.solid == 0 && Shadowed(Floor(u), Floor(v)) && ((px + py) & 1))
            s -= 3;
        return Shade(m.ramp, s);
    }
    case Material::Paving:
    case Material::Asphalt:
    case Material::Gravel: {
        int s = base;
        if (m.kind == Material::Paving && (Floor(u) % 8 == 0 || Floor(v) % 8 == 0))
            s -= 1;
        const uint32_t h = Hash(Floor(u / 2), Floor(v / 2), static_cast<int>(m.seed));
        if (m.kind != Material::Paving && h % 9 == 0)
            s += m.kind == Material::Asphalt ? 1 : -1;
        if (face == Face::Top && m.solid == 0 && Shadowed(Floor(u), Floor(v)) && ((px + py) & 1))
            s -= 3;
        return Shade(m.ramp, s);
    }
    }
    return Shade(m.ramp, base);
}

Canvas IsoScene::Render() const {
    int top = 0;
    for (int16_t h : height_)
        top = std::max<int>(top, h);
    const int W = 2 * (u_ + v_);
    int H = u_ + v_ + top + 4;
    // For u_ = v_ = 16 and top = 30 this turns 66 into 68. yOff then puts the nearest ground
    // corner, u = 0 and v = v_, on the bottom edge.
    H = (H + 3) / 4 * 4;
    const int yOff = H - v_;
    Canvas c(W, H, 0);
    std::vector<uint8_t> solid(static_cast<size_t>(W) * H, 0);
    for (int py = 0; py < H; ++py)
        for (int px = 0; px < W; ++px) {
            // A point projects to s = u + v and d = v - u - z, so along a ray u grows and v
            // shrinks by 1 for every 2 units z falls.
            const double s = (px + 0.5) / 2, d = py + 0.5 - yOff;
            // The part of the ray over the footprint: 0 <= u < U and 0 <= v < V.
            const double zStart = std::min<double>({top + 1.0, s - d, 2.0 * v_ - s - d});
            const double zEnd = std::max<double>({-0.5, s - d - 2.0 * u_, -s - d});
            if (zStart <= zEnd)
                continue;
            // The nudge keeps a start exactly on v = v_ from rounding into a cell outside the
            // grid.
            double z = zStart - 1e-4;
            int cu = Floor((s - d - z) / 2), cv = Floor((s + d + z) / 2);
            Face entered = Face::Top;
            for (int guard = 0; guard < 4 * (u_ + v_ + top + 4); ++guard) {
                // The heights at which the ray leaves the cell through its +u and -v sides; the
                // higher is met first. With s = 8.25 and d = -0.5, cell (3, 4) gives 0.75 and
                // 0.25, so the ray enters (4, 4) at 0.75 by its left face and hits a wall if that
                // cell is at least so high.
                const double zu = s - d - 2.0 * (cu + 1), zv = 2.0 * cv - s - d;
                const double next = std::max(zu, zv);
                const int h = HeightAt(cu, cv);
                bool hit = false;
                Face face = Face::Top;
                double hz = 0;
                if (h >= 0) {
                    if (h >= z && entered != Face::Top) {
                        hit = true;
                        face = entered;
                        hz = z;
                    } else if (h >= next) {
                        hit = true;
                        face = Face::Top;
                        hz = h;
                    }
                }
                if (hit) {
                    const size_t i = static_cast<size_t>(cv) * u_ + cu;
                    const Material* pm = &materials_[material_[i]];
                    // Below the eave the side of a roofed cell is the wall it was laid on, so the
                    // remembered material is used.
                    if (pm->kind == Material::RoofPlane && face != Face::Top && hz < pm->eave)
                        pm = &materials_[under_[i]];
                    const Material& m = *pm;
                    const double hu = (s - d - hz) / 2, hv = (s + d + hz) / 2;
                    c.Put(px, py, Colour(m, face, hu, hv, hz, px, py));
                    // Stored as ramp plus one, leaving 0 for pixels that get no outline.
                    solid[static_cast<size_t>(py) * W + px] = static_cast<uint8_t>(m.solid ? 1 + m.ramp : 0);
                    break;
                }
                if (next < -1 || cu >= u_ || cv < 0)
                    break;
                if (zu >= zv) {
                    ++cu;
                    entered = Face::Left;
                } else {
                    --cv;
                    entered = Face::Right;
                }
                z = next;
            }
        }
    if (!outline)
        return c;
    // A one-pixel outline of the darkest shade of the object's own ramp on its outer silhouette.
    Canvas out = c;
    // The bounds test must come first, since the other two read at (x, y). Ground counts as open,
    // so an object is outlined against its lot as well as against the empty background.
    auto open = [&](int x, int y) {
        return !c.Inside(x, y) || c.Get(x, y) == 0 || solid[static_cast<size_t>(y) * W + x] == 0;
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8_t r = solid[static_cast<size_t>(y) * W + x];
            if (r && (open(x - 1, y) || open(x + 1, y) || open(x, y - 1) || open(x, y + 1)))
                out.Put(x, y, Shade(r - 1, 1));
        }
    return out;
}

} // namespace datagen
