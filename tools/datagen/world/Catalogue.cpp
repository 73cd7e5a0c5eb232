#include "Catalogue.h"

#include "../Canvas.h"
#include "../Paint.h"
#include "../Palette.h"
#include "../Writers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace datagen {
namespace {

// A headerless picture pack: image records one after another (u32 width, height, bytes per pixel 1,
// rows top first, four pad bytes).
class PlainPack {
public:
    void Add(Canvas c) {
        KeepOffEffectEntries(c);
        Le32(static_cast<uint32_t>(c.Width()));
        Le32(static_cast<uint32_t>(c.Height()));
        Le32(1);
        bytes_.append(c.Pixels().begin(), c.Pixels().end());
        Le32(0);
    }
    bool Write(const std::filesystem::path& path) const { return WriteFileBytes(path, bytes_); }

private:
    void Le32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<char>(v >> (8 * i)));
    }
    std::string bytes_;
};

// The isometric frame of a sprite S pixels high: its bottom 32 rows are the cell's tile box, the
// diamond's top corner at (32, S - 32).
struct Lot {
    double cx = 32, top;
    explicit Lot(int S) : top(S - 32) {}
    double Ground(double halfH) const { return top + 16 - halfH; } // footprint top of an inset diamond
};

// The program shrinks a sprite to a half and a quarter by keeping whole rows; with a height that is a
// multiple of 4 it keeps exactly every second and fourth row, so the rows of windows stay on the grid.
int ZoomableHeight(int h) {
    return (h + 3) / 4 * 4;
}

// A paved lot under a building.
void Paving(Canvas& c, const Lot& lot, int ramp, double shade, uint32_t seed) {
    TerrainDiamond(c, lot.cx, lot.top + 1, 31, 15, ramp, shade, 0.6, seed);
}

// A gabled roof over a box whose top is at `h` above the footprint (cx, gt, hw, hh); the ridge runs
// along one of the two diagonals, chosen by the rotation.
void GableRoof(Canvas& c, double cx, double gt, double hw, double hh, double h, double rise, bool alongX,
               int ramp, int shade, int wallRamp, int wallShade) {
    const Pt T{cx, gt - h}, R{cx + hw, gt + hh - h}, B{cx, gt + 2 * hh - h}, L{cx - hw, gt + hh - h};
    auto mid = [&](Pt a, Pt b) { return Pt{(a.x + b.x) / 2, (a.y + b.y) / 2 - rise}; };
    if (alongX) {
        const Pt m1 = mid(L, T), m2 = mid(B, R);
        c.FillPolygon({T, R, m2, m1}, Shade(ramp, shade - 2));
        c.FillPolygon({B, R, m2}, Shade(wallRamp, wallShade - 2));
        c.FillPolygon({L, m1, m2, B}, Shade(ramp, shade + 2));
        // The ridge two rows thick, so that it stays a line in the smaller zooms.
        c.Line(int(m1.x), int(m1.y), int(m2.x), int(m2.y), Shade(ramp, shade + 4));
        c.Line(int(m1.x), int(m1.y) + 1, int(m2.x), int(m2.y) + 1, Shade(ramp, shade + 3));
    } else {
        const Pt n1 = mid(T, R), n2 = mid(L, B);
        c.FillPolygon({L, T, n1, n2}, Shade(ramp, shade + 1));
        c.FillPolygon({L, B, n2}, Shade(wallRamp, wallShade + 2));
        c.FillPolygon({R, B, n2, n1}, Shade(ramp, shade - 2));
        c.Line(int(n1.x), int(n1.y), int(n2.x), int(n2.y), Shade(ramp, shade + 4));
        c.Line(int(n1.x), int(n1.y) + 1, int(n2.x), int(n2.y) + 1, Shade(ramp, shade + 3));
    }
}

// A door on the lit (left) face or the shaded (right) face.
void Door(Canvas& c, double cx, double gt, double hw, double hh, bool left) {
    const double t = 0.55;
    const double x = left ? cx - hw + t * hw : cx + (1 - t) * hw;
    const double y = left ? gt + hh + t * hh : gt + 2 * hh - (1 - t) * hh;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 7; ++j)
            c.Put(int(x) + i, int(y) - 7 + j + (left ? i / 2 : -i / 2), Shade(kEarth, 3));
}

// Shop windows along the foot of both faces, each under its own short awning; the wall shows between
// them.
void ShopFront(Canvas& c, double cx, double gt, double hw, double hh, int awning) {
    for (int side = 0; side < 2; ++side) {
        const double faceLeft = side == 0 ? cx - hw : cx;
        const double slope = side == 0 ? 0.5 : -0.5;
        for (int x = static_cast<int>(std::ceil((faceLeft + 2) / 4.0)) * 4; x + 5 < faceLeft + hw - 1;
             x += 8) {
            const double t = (x - faceLeft) / hw;
            const double foot = side == 0 ? gt + hh + t * hh : gt + 2 * hh - t * hh;
            for (int i = 0; i < 5; ++i) {
                const int y = static_cast<int>(foot + i * slope);
                for (int j = 2; j < 6; ++j)
                    c.Put(x + i, y - j, Shade(kIce, j == 5 ? 10 : 13));
                c.Put(x + i, y - 7, Shade(awning, 10));
                c.Put(x + i, y - 8, Shade(awning, 8));
            }
        }
    }
}

Canvas House(int level, int variant, int rotation) {
    const int floors = 1 + level / 50;
    const double h = 9.0 * floors + 4;
    const int S = ZoomableHeight(32 + int(h) + 22);
    Canvas c(64, S);
    Lot lot(S);
    Paving(c, lot, kGrass, 9.5, 100 + variant);
    const double hw = floors > 2 ? 24 : 20, hh = hw / 2, gt = lot.Ground(hh);
    const int wall = variant % 2 ? kSand : kIce;
    IsoBox(c, lot.cx, gt, hw, hh, h, wall, 12, wall, variant % 2 ? 11 : 12);
    IsoWindows(c, lot.cx, gt, hw, hh, h, floors, Shade(kAmber, 13), Shade(kSlate, 4), 7u + variant);
    Door(c, lot.cx, gt, hw, hh, rotation < 2);
    OutlineBox(c, lot.cx, gt, hw, hh, h, Shade(wall, 2), floors > 2);
    if (floors <= 2)
        GableRoof(c, lot.cx, gt, hw, hh, h, 9 + 2 * (variant % 3), rotation % 2 == 0,
                  variant % 3 ? kBrick : kSlate, 8, wall, 11);
    else
        IsoBox(c, lot.cx + (rotation % 2 ? 6 : -6), gt - h + 4, 6, 3, 5, kGrey, 9, kGrey, 8); // roof housing
    return c;
}

Canvas Shop(int level, int variant, int rotation, int forcedHeight = 0) {
    const int floors = forcedHeight ? forcedHeight / 9 : 1 + level / 30;
    const double h = forcedHeight ? forcedHeight : 9.0 * floors + 5;
    const int S = ZoomableHeight(32 + int(h) + 14);
    Canvas c(64, S);
    Lot lot(S);
    Paving(c, lot, kGrey, 10.5, 200 + variant);
    const double hw = forcedHeight ? 22 : 25 - (variant % 3) * 2, hh = hw / 2, gt = lot.Ground(hh);
    const int ramps[] = {kWater, kSlate, kSand, kTeal, kIce};
    const int side = ramps[variant % 5];
    const int shade = side == kTeal ? 6 : 10;
    // Offices: a flat glass roof, a lit pane across it and a parapet rim.
    IsoBox(c, lot.cx, gt, hw, hh, h, kIce, 9, side, shade);
    Diamond(c, lot.cx, gt - h + 3, hw - 6, hh - 3, Shade(kIce, 11));
    Diamond(c, lot.cx - 2, gt - h + 5, hw - 12, hh - 6, Shade(kIce, 13));
    IsoWindows(c, lot.cx, gt, hw, hh, h, floors, Shade(kIce, 14), Shade(kNavy, 3), 31u + variant);
    ShopFront(c, lot.cx, gt, hw, hh, variant % 2 ? kBrick : kGold);
    Door(c, lot.cx, gt, hw, hh, rotation < 2);
    OutlineBox(c, lot.cx, gt, hw, hh, h,
               side == kTeal ? Shade(kTeal, 11) : Shade(side, 1)); // teal runs light to dark
    const double ox = rotation % 2 ? 7 : -7, oy = rotation < 2 ? 2 : -2;
    IsoBox(c, lot.cx + ox, gt - h + 5 + oy, 6, 3, 4 + level / 40, kGrey, 8, kGrey, 7);
    return c;
}

Canvas Factory(int level, int variant, int rotation) {
    const double h = 14 + level / 12.0;
    const int S = ZoomableHeight(32 + int(h) + 36);
    Canvas c(64, S);
    Lot lot(S);
    Paving(c, lot, kEarth, 7.5, 300 + variant);
    const double hw = 26, hh = 13, gt = lot.Ground(hh);
    IsoBox(c, lot.cx, gt, hw, hh, h, kGrey, 10, variant % 2 ? kGrey : kBrick, variant % 2 ? 8 : 7);
    OutlineBox(c, lot.cx, gt, hw, hh, h, Shade(variant % 2 ? kGrey : kBrick, 1));
    // Saw-tooth skylights along the roof.
    for (int k = 0; k < 3; ++k) {
        const double t = (k + 0.5) / 3.0;
        const double x = lot.cx - hw / 2 + t * hw, y = gt + hh / 2 - h + t * hh;
        c.FillPolygon({{x - 7, y}, {x + 1, y - 6}, {x + 1, y + 4}}, Shade(kWater, 9));
    }
    // A chimney at the corner the rotation faces, with a puff of smoke.
    const double chx = lot.cx + (rotation % 2 ? 12 : -12), chy = gt + hh - h + (rotation < 2 ? 4 : -2);
    IsoBox(c, chx, chy - 2, 3, 1.5, 22 + level / 10.0, kBrick, 8, kBrick, 7);
    c.FillEllipse(chx + 3, chy - 30 - level / 10.0, 6, 4, Shade(kGrey, 12));
    c.FillEllipse(chx + 8, chy - 34 - level / 10.0, 4, 3, Shade(kGrey, 13));
    Door(c, lot.cx, gt, hw, hh, rotation < 2);
    return c;
}

Canvas Site(int stage, int rotation) {
    const int S = 96;
    Canvas c(64, S);
    Lot lot(S);
    TerrainDiamond(c, lot.cx, lot.top + 1, 31, 15, kEarth, 8.5, 1.5, 400 + stage);
    const double hw = 24, hh = 12, gt = lot.Ground(hh);
    const double h = 6 + stage * 7;
    // Concrete floors rising, then the scaffold around them.
    IsoBox(c, lot.cx, gt, hw - 3, hh - 1.5, std::max(3.0, h - 6), kGrey, 11, kGrey, 9);
    const uint8_t pole = Shade(kAmber, 11);
    const Pt corners[] = {{lot.cx - hw, gt + hh}, {lot.cx, gt + 2 * hh}, {lot.cx + hw, gt + hh}};
    for (const Pt& p : corners)
        c.VLine(int(p.x), int(p.y - h), int(p.y), pole);
    for (double y = 0; y <= h; y += 7) {
        c.Line(int(corners[0].x), int(corners[0].y - y), int(corners[1].x), int(corners[1].y - y), pole);
        c.Line(int(corners[1].x), int(corners[1].y - y), int(corners[2].x), int(corners[2].y - y), pole);
    }
    if (stage >= 3) { // a tower crane on the far side
        const double mx = lot.cx + (rotation % 2 ? 14 : -14);
        c.VLine(int(mx), int(gt - h - 18), int(gt + hh), Shade(kAmber, 12));
        c.HLine(int(mx - 16), int(mx + 18), int(gt - h - 18), Shade(kAmber, 12));
        c.VLine(int(mx + (rotation < 2 ? 14 : -12)), int(gt - h - 18), int(gt - h - 4), Shade(kGrey, 4));
    }
    return c;
}

// Module pieces: ground surfaces and small things the building editor lays out cell by cell.
Canvas Module(int index, int rotation) {
    const int S = 72;
    Canvas c(64, S);
    Lot lot(S);
    switch (index) {
    case 0:
        TerrainDiamond(c, lot.cx, lot.top, 32, 16, kSand, 11.0, 0.8, 501);
        break; // plaza
    case 1:
        TerrainDiamond(c, lot.cx, lot.top, 32, 16, kGrass, 8.5, 1.8, 502);
        break; // lawn
    case 2: {  // parking
        TerrainDiamond(c, lot.cx, lot.top, 32, 16, kGrey, 6.0, 0.5, 503);
        for (int k = -2; k <= 2; ++k) {
            const double x = lot.cx + k * 8, y = lot.top + 16 + k * (rotation % 2 ? 4 : -4);
            c.Line(int(x - 6), int(y - (rotation % 2 ? -3 : 3)), int(x + 6), int(y + (rotation % 2 ? -3 : 3)),
                   Shade(kIce, 14));
        }
        break;
    }
    case 3: { // flower bed
        TerrainDiamond(c, lot.cx, lot.top, 32, 16, kLeaf, 7.0, 1.5, 504);
        Rng rng(505);
        for (int k = 0; k < 40; ++k) {
            const double u = rng.Unit() - 0.5, v = rng.Unit() - 0.5;
            c.FillEllipse(lot.cx + (u - v) * 44, lot.top + 16 + (u + v) * 22, 1.5, 1.2,
                          k % 3 ? Shade(kBrick, 12) : Shade(kAmber, 14));
        }
        break;
    }
    case 4: // pond
        TerrainDiamond(c, lot.cx, lot.top, 32, 16, kSand, 10.0, 0.8, 506);
        TerrainDiamond(c, lot.cx, lot.top + 4, 24, 12, kWater, 8.0, 0.6, 507);
        break;
    case 5: { // tree on lawn
        TerrainDiamond(c, lot.cx, lot.top, 32, 16, kGrass, 8.0, 1.8, 508);
        const double x = lot.cx, y = lot.top + 20;
        c.FillEllipse(x + 5, y + 1, 9, 3, Shade(kLeaf, 2));
        c.ThickLine(x, y, x, y - 12, 3, Shade(kEarth, 6));
        Rng rng(509);
        for (int k = 0; k < 40; ++k) {
            const double a = rng.Unit() * 6.283, r = std::sqrt(rng.Unit()) * 11;
            const double lit = -(std::cos(a) + std::sin(a)) * r / 11;
            c.FillEllipse(x + std::cos(a) * r, y - 22 + std::sin(a) * r, 3.5, 3,
                          Shade(kLeaf, int(7 + lit * 4 + rng.Range(0, 2))));
        }
        break;
    }
    case 6: { // fountain
        TerrainDiamond(c, lot.cx, lot.top, 32, 16, kSand, 11.0, 0.8, 510);
        IsoBox(c, lot.cx, lot.top + 6, 18, 9, 4, kWater, 9, kSand, 9);
        c.ThickLine(lot.cx, lot.top + 10, lot.cx, lot.top - 8, 2, Shade(kIce, 14));
        c.FillEllipse(lot.cx, lot.top - 8, 4, 3, Shade(kIce, 13));
        break;
    }
    default: { // wall block of a building floor
        IsoBox(c, lot.cx, lot.top, 32, 16, 24, kGrey, 11, index % 2 ? kSand : kBrick, 10);
        IsoWindows(c, lot.cx, lot.top, 32, 16, 24, 2, Shade(kAmber, 13), Shade(kNavy, 3), 511u + index);
        if (rotation % 2)
            Door(c, lot.cx, lot.top, 32, 16, true);
        break;
    }
    }
    return c;
}

struct ZoneKind {
    int group, sub, level;
};

} // namespace

bool WriteTerrainCatalogue(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    bool ok = true;
    // Zoned kinds sorted by group, sub-group and level: two kinds for each of six levels in each group.
    std::vector<ZoneKind> kinds;
    for (int group = 1; group <= 3; ++group)
        for (int level : {1, 40, 80, 120, 170, 220})
            for (int k = 0; k < 2; ++k)
                kinds.push_back({group, 1, level});
    std::string list = "ZORVA SINGLEUNIT CLASS LIST 101\n" + std::to_string(kinds.size()) + "\n";
    PlainPack single;
    static const char* const groupNames[] = {"", "Shop", "House", "Factory"};
    for (size_t n = 0; n < kinds.size(); ++n) {
        const ZoneKind& z = kinds[n];
        char line[96];
        std::snprintf(line, sizeof(line), "%zu %zu %s%02zu %d %d %d\n", n + 1, n, groupNames[z.group], n,
                      z.group, z.sub, z.level);
        list += line;
        for (int r = 0; r < 4; ++r)
            single.Add(z.group == 1
                           ? Shop(z.level, int(n), r)
                           : (z.group == 2 ? House(z.level, int(n), r) : Factory(z.level, int(n), r)));
    }
    ok &= WriteFileBytes(folder / "SingleUnits" / "SClass.dat", list);
    ok &= single.Write(folder / "SingleUnits" / "single.dat");

    // Module list: kinds 1, 2, 3... in list order, symmetric pieces "1 1 1 1", turned ones "1 2 1 2".
    // The ground-level pieces (plaza, lawn, parking, flower bed, pond) have nothing that stands above
    // the ground: each rotation gets an empty mask of its own, so that they never hide a vehicle.
    static const char* const moduleNames[] = {"Plaza", "Lawn",   "Parking", "Flowers", "Pond",
                                              "Tree",  "Spring", "WallRed", "WallSand"};
    std::string modules = "ZORVA MODULE LIST 101 END\n";
    PlainPack moduleSprites, moduleMasks;
    for (int i = 0; i < 9; ++i) {
        const bool turned = i == 2 || i >= 7;
        const bool flat = i <= 4;
        char line[80];
        std::snprintf(line, sizeof(line), "%d %s%s %s\n", i + 1, moduleNames[i], flat ? "*" : "",
                      turned ? (flat ? "11 12 11 12" : "1 2 1 2") : (flat ? "11 11 11 11" : "1 1 1 1"));
        modules += line;
        moduleSprites.Add(Module(i, 0));
        if (turned)
            moduleSprites.Add(Module(i, 1));
        for (int r = 0; flat && r < 4; ++r)
            moduleMasks.Add(Canvas(64, 32));
    }
    modules += "000 END 0 0 0 0\n";
    ok &= WriteFileBytes(folder / "Description" / "Module1.lst", modules);
    ok &= moduleSprites.Write(folder / "SingleUnits" / "module.dat");
    ok &= moduleMasks.Write(folder / "SingleUnits" / "mask.dat");

    // Other units, kinds 1408..1438: six construction stages, six dense commercial towers, and nineteen
    // commercial buildings that replace the towers after a load.
    PlainPack other;
    for (int kind = 0; kind < 31; ++kind)
        for (int r = 0; r < 4; ++r) {
            if (kind < 6)
                other.Add(Site(kind, r));
            else if (kind < 12)
                other.Add(Shop(230, 40 + kind, r, 90 + (kind - 6) * 12));
            else
                other.Add(Shop(60 + (kind - 12) * 9, 60 + kind, r));
        }
    ok &= other.Write(folder / "SingleUnits" / "Other.dat");
    if (!ok)
        std::fprintf(stderr, "zorvane-datagen: the terrain object catalogue was not written\n");
    return ok;
}

} // namespace datagen
