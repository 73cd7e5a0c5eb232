#include "Buildings.h"

#include "IsoScene.h"

#include "../Canvas.h"
#include "../Palette.h"
#include "../StationLayouts.h"
#include "../Writers.h"
#include "world/buildings/BuildingInfo.h"
#include "world/buildings/ModuleBuildingFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace datagen {
namespace {

namespace fs = std::filesystem;

// A rectangle of height-field units in the building's own frame (16 units a cell).
struct Rect {
    int u0, v0, u1, v1;
};

// The building's own frame seen in direction d: a building unit (bu, bv) stands at picture unit
// (u, v) with RotatePoint's rule, so the pictures turn exactly as the map turns the footprint.
struct Frame {
    int d, xu, yu; // direction, building extents in units
    Rect Map(Rect r) const {
        auto p = [&](int bu, int bv, int* u, int* v) {
            switch (d) {
            case 1:
                *u = yu - 1 - bv, *v = bu;
                break;
            case 2:
                *u = xu - 1 - bu, *v = yu - 1 - bv;
                break;
            case 3:
                *u = bv, *v = xu - 1 - bu;
                break;
            default:
                *u = bu, *v = bv;
                break;
            }
        };
        int a, b, c, e;
        p(r.u0, r.v0, &a, &b);
        p(r.u1 - 1, r.v1 - 1, &c, &e);
        return {std::min(a, c), std::min(b, e), std::max(a, c) + 1, std::max(b, e) + 1};
    }
    bool AlongU(bool buildingAlongU) const { return d % 2 ? !buildingAlongU : buildingAlongU; }
    // Which picture side a building side (0 -v, 1 +u, 2 +v, 3 -u) faces.
    int Side(int side) const { return (side + d) % 4; }
};

// A building drawn in its own frame into the scene of one direction.
class Design {
public:
    Design(int w, int h, int d) : scene(d % 2 ? h : w, d % 2 ? w : h), f{d, 16 * w, 16 * h} {}
    IsoScene scene;
    Frame f;

    int Mat(Material m) { return scene.AddMaterial(m); }
    int Plain(int ramp, int shade) {
        Material m;
        m.ramp = ramp;
        m.shade = shade;
        return Mat(m);
    }
    int Ground(Material::Kind kind, int ramp, int shade, uint32_t seed = 3) {
        Material m;
        m.kind = kind;
        m.ramp = ramp;
        m.shade = shade;
        m.solid = 0;
        m.seed = seed;
        return Mat(m);
    }
    int Walls(int ramp, int shade, int floorHeight, int zHigh, int spacing = 8, int windowRamp = kWater,
              int windowShade = 4) {
        Material m;
        m.kind = Material::Windows;
        m.ramp = ramp;
        m.shade = shade;
        m.floorHeight = floorHeight;
        m.zLow = 3;
        m.zHigh = zHigh;
        m.spacing = spacing;
        m.windowRamp = windowRamp;
        m.windowShade = windowShade;
        return Mat(m);
    }
    int GlassWalls(int ramp, int shade, int floorHeight, int glassRamp, int glassShade, int spacing = 6) {
        Material m;
        m.kind = Material::Glass;
        m.ramp = ramp;
        m.shade = shade;
        m.floorHeight = floorHeight;
        m.zLow = 4;
        m.windowRamp = glassRamp;
        m.windowShade = glassShade;
        m.spacing = spacing;
        return Mat(m);
    }

    void Lot(int material) { scene.Box(0, 0, scene.U(), scene.V(), 0, material); }
    void Box(Rect r, int height, int material) {
        const Rect p = f.Map(r);
        scene.Box(p.u0, p.v0, p.u1, p.v1, height, material);
    }
    // A pitched roof of one ramp; each plane shaded by the way it faces in the picture.
    void Gable(Rect r, int eave, double rise, bool alongU, int ramp, int shade) {
        const Rect p = f.Map(r);
        const bool u = f.AlongU(alongU);
        scene.Gable(p.u0, p.v0, p.u1, p.v1, eave, rise, u, RoofMat(ramp, shade, u ? 3 : 1),
                    RoofMat(ramp, shade, u ? -3 : -1));
    }
    void Hip(Rect r, int eave, double rise, int ramp, int shade) {
        const Rect p = f.Map(r);
        scene.Hip(p.u0, p.v0, p.u1, p.v1, eave, rise, RoofMat(ramp, shade, 3), RoofMat(ramp, shade, 1),
                  RoofMat(ramp, shade, -3), RoofMat(ramp, shade, -1));
    }
    void Cylinder(double bu, double bv, double r, int height, int material) {
        const Rect p = f.Map({int(bu), int(bv), int(bu) + 1, int(bv) + 1});
        scene.Cylinder(p.u0 + 0.5, p.v0 + 0.5, r, height, material);
    }
    // A flat roof: gravel inside a parapet two units high.
    void FlatRoof(Rect r, int height, int wallMaterial, int roofRamp = kGrey, int roofShade = 6) {
        Box(r, height + 2, wallMaterial);
        Material gravel;
        gravel.kind = Material::Gravel;
        gravel.ramp = roofRamp;
        gravel.shade = roofShade;
        gravel.seed = 9;
        Box({r.u0 + 1, r.v0 + 1, r.u1 - 1, r.v1 - 1}, height, Mat(gravel));
    }

private:
    int RoofMat(int ramp, int shade, int plane) {
        Material m;
        m.kind = Material::RoofPlane;
        m.ramp = ramp;
        m.shade = shade;
        m.planeShade = plane;
        return Mat(m);
    }
};

// ---- the ordinary buildings of the three zones ----

// Roof and wall families: one street's facades share a family of colours.
struct Palette3 {
    int wallRamp, wallShade, roofRamp, roofShade;
};
const Palette3 kHomes[] = {
    {kSand, 11, kBrick, 8}, {kIce, 12, kBrick, 7}, {kSand, 9, kEarth, 7}, {kIce, 11, kSlate, 8}};

void House(Design& b, int w, int h, int grade, int variant) {
    const Palette3 p = kHomes[variant % 4];
    b.Lot(b.Ground(Material::Lawn, kGrass, 8, 11 + variant));
    const int U = 16 * w, V = 16 * h;
    const int floors = grade == 1 ? 1 + variant % 2 : (grade == 2 ? 3 + variant % 2 : 7 + 2 * (variant % 2));
    const int fh = 11;
    const int z = floors * fh + 2;
    const int m = 2;
    const int walls = b.Walls(p.wallRamp, p.wallShade, fh, z);
    const bool alongU = U >= V ? variant % 2 == 0 : variant % 2 == 1;
    if (grade == 1) {
        // A cottage with a garden path and a pitched roof, a chimney at one end.
        const Rect body{m, m + 1, U - m, V - m - 3};
        b.Box(body, z, walls);
        b.Gable(body, z, 1.0, alongU, p.roofRamp, p.roofShade);
        b.Box({body.u1 - 5, body.v0 + 2, body.u1 - 2, body.v0 + 5}, z + 12, b.Plain(kBrick, 6));
        b.Box({U / 2 - 1, body.v1, U / 2 + 2, V}, 0, b.Ground(Material::Paving, kSand, 10));
        if (w * h > 1)
            b.Cylinder(U - 5, 5, 3.5, z + 4, b.Plain(kLeaf, 7));
        return;
    }
    if (grade == 2) {
        // Walk-up flats: a long block under a pitched roof, balconies as a lighter band every floor.
        const Rect body{m, m, U - m, V - m};
        b.Box(body, z, walls);
        b.Gable(body, z, 0.8, alongU, p.roofRamp, p.roofShade);
        return;
    }
    // Apartment towers: a podium and a tall block under a hipped roof.
    const Rect podium{m, m, U - m, V - m};
    b.Box(podium, 8, b.Walls(kSand, 8, 8, 8, 6));
    const int tm = std::min(U, V) / 5;
    const Rect tower{tm, tm, U - tm, V - tm};
    b.Box(tower, z, walls);
    b.Hip(tower, z, 0.7, p.roofRamp, p.roofShade);
}

const int kShopRamps[][2] = {{kWater, 7}, {kSlate, 8}, {kSand, 10}, {kBrick, 9}};

void Shop(Design& b, int w, int h, int grade, int variant) {
    const int U = 16 * w, V = 16 * h;
    b.Lot(b.Ground(Material::Paving, kGrey, 10, 21 + variant));
    const int m = 2;
    if (grade == 1) {
        // Shops: display windows under short striped awnings on the ground floor, a flat roof.
        const int fh = 12, z = fh * (2 + variant % 2) + 2;
        Material shop;
        shop.kind = Material::Windows;
        shop.ramp = kShopRamps[variant % 4][0];
        shop.shade = kShopRamps[variant % 4][1];
        shop.floorHeight = fh;
        shop.zLow = fh + 1;
        shop.zHigh = z;
        shop.spacing = 6;
        shop.windowRamp = kNavy;
        shop.windowShade = 3;
        shop.shopRamp = variant % 2 ? kBrick : kAmber;
        const Rect body{m, m, U - m, V - m - 2};
        b.FlatRoof(body, z, b.Mat(shop));
        b.Box({U - 8, m + 3, U - 4, m + 7}, z + 5, b.Plain(kGrey, 8)); // a rooftop unit
        return;
    }
    const int floors = grade == 2 ? 5 + variant % 3 : 12 + 3 * (variant % 3);
    const int fh = 10, z = floors * fh + 4;
    const int glass = b.GlassWalls(kGrey, 10, fh, variant % 2 ? kWater : kSlate, variant % 2 ? 8 : 9);
    if (grade == 2) {
        const Rect body{m, m, U - m, V - m};
        b.FlatRoof(body, z, glass);
        b.Box({m + 4, m + 4, m + 12, m + 10}, z + 6, b.Plain(kGrey, 9));
        return;
    }
    // Office towers on a plaza: a stepped top and a mast.
    const int tm = std::max(4, std::min(U, V) / 5);
    const Rect tower{tm, tm, U - tm, V - tm};
    b.FlatRoof(tower, z, glass);
    const Rect crown{tower.u0 + 4, tower.v0 + 4, tower.u1 - 4, tower.v1 - 4};
    b.FlatRoof(crown, z + 10, b.GlassWalls(kGrey, 11, 5, kWater, 11, 4));
    b.Box({(crown.u0 + crown.u1) / 2, (crown.v0 + crown.v1) / 2, (crown.u0 + crown.u1) / 2 + 1,
           (crown.v0 + crown.v1) / 2 + 1},
          z + 34, b.Plain(kGrey, 12));
}

void Factory(Design& b, int w, int h, int grade, int variant) {
    const int U = 16 * w, V = 16 * h;
    b.Lot(b.Ground(Material::Asphalt, kGrey, 6, 31 + variant));
    const int m = 2;
    const int z = 14 + 4 * grade;
    const int walls = b.Walls(variant % 2 ? kGrey : kBrick, variant % 2 ? 9 : 7, 16, z - 2, 10, kWater, 6);
    const Rect shed{m, m, U - std::max(m, U / 4), V - m};
    b.Box(shed, z, walls);
    // A saw-tooth roof: ridges across the shed, their steep glazed sides to the light.
    const bool alongU = (variant % 2) == 0;
    const int span = 8;
    if (alongU) {
        for (int v = shed.v0; v < shed.v1; v += span)
            b.Gable({shed.u0, v, shed.u1, std::min(shed.v1, v + span)}, z, 0.9, true, kSlate, 9);
    } else {
        for (int u = shed.u0; u < shed.u1; u += span)
            b.Gable({u, shed.v0, std::min(shed.u1, u + span), shed.v1}, z, 0.9, false, kSlate, 9);
    }
    // Chimneys and tanks in the yard beside the shed.
    const int yard = shed.u1 + 2;
    for (int k = 0; k < grade; ++k)
        b.Cylinder(std::min(U - 4, yard + 2 + 4 * k), 4 + 9 * k % std::max(1, V - 8), 2.2, z + 30 + 10 * k,
                   b.Plain(kBrick, 6 + k % 2));
    if (grade >= 2 || w * h >= 4)
        b.Cylinder(std::min(U - 7.0, yard + 5.0), V - 8.0, 5.5, z - 2, b.Plain(kGrey, 11));
}

// ---- public buildings ----

void School(Design& b) { // 3 x 2: a two-wing building, a playground with a running track, a flag
    b.Lot(b.Ground(Material::Lawn, kGrass, 9, 41));
    const int walls = b.Walls(kSand, 12, 11, 24, 7);
    b.Box({2, 2, 30, 14}, 24, walls);
    b.Gable({2, 2, 30, 14}, 24, 0.7, true, kBrick, 8);
    b.Box({2, 14, 12, 30}, 24, walls);
    b.Gable({2, 14, 12, 30}, 24, 0.7, false, kBrick, 8);
    b.Box({16, 17, 46, 30}, 0, b.Ground(Material::Paving, kEarth, 9)); // the yard
    b.Box({18, 19, 44, 20}, 0, b.Plain(kIce, 14));
    b.Box({18, 27, 44, 28}, 0, b.Plain(kIce, 14));
    b.Box({40, 4, 41, 5}, 44, b.Plain(kGrey, 12));   // flag pole
    b.Box({40, 5, 41, 10}, 44, b.Plain(kBrick, 10)); // the flag
}

void Library(Design& b) { // 2 x 2: a stone hall with columns and a dark roof
    b.Lot(b.Ground(Material::Paving, kSand, 11, 42));
    b.Box({4, 4, 28, 24}, 26, b.Walls(kSand, 12, 13, 26, 6, kSlate, 3));
    for (int u = 5; u < 28; u += 4)
        b.Box({u, 25, u + 2, 27}, 24, b.Plain(kIce, 13)); // the portico's columns
    b.Box({4, 24, 28, 28}, 2, b.Plain(kSand, 13));
    b.Hip({4, 4, 28, 24}, 26, 0.5, kSlate, 7);
}

void Hospital(Design& b) { // 3 x 3: white wings, a red cross on the roof, an ambulance bay
    b.Lot(b.Ground(Material::Paving, kGrey, 11, 43));
    const int walls = b.Walls(kIce, 13, 10, 52, 6, kWater, 6);
    b.FlatRoof({4, 4, 44, 22}, 52, walls, kIce, 11);
    b.FlatRoof({4, 22, 20, 44}, 32, walls, kIce, 11);
    const int red = b.Plain(kBrick, 9);
    b.Box({19, 9, 29, 11}, 53, red);
    b.Box({23, 6, 25, 15}, 53, red);
    b.Box({26, 30, 42, 42}, 0, b.Ground(Material::Asphalt, kGrey, 7));
    b.Box({22, 22, 44, 26}, 10, b.Plain(kBrick, 10)); // a red band canopy at the entrance
}

void Police(Design& b) { // 2 x 2: blue walls, a blue light on the roof, cars in the yard
    b.Lot(b.Ground(Material::Asphalt, kGrey, 7, 44));
    const int walls = b.Walls(kWater, 9, 11, 34, 6, kNavy, 2);
    b.FlatRoof({3, 3, 29, 18}, 34, walls, kSlate, 6);
    b.Box({3, 18, 29, 20}, 6, b.Plain(kIce, 14)); // a white band with the station's name
    b.Box({12, 8, 16, 11}, 38, b.Plain(kWater, 12));
    b.Box({16, 8, 20, 11}, 38, b.Plain(kBrick, 11));
    for (int u = 5; u < 27; u += 8)
        b.Box({u, 23, u + 5, 27}, 5, b.Plain(kIce, 13));
}

void FireStation(Design& b) { // 2 x 2: red walls, three garage doors, a hose tower
    b.Lot(b.Ground(Material::Asphalt, kGrey, 6, 45));
    const int walls = b.Walls(kBrick, 8, 13, 28, 8, kSand, 12);
    b.FlatRoof({3, 3, 29, 22}, 28, walls, kGrey, 7);
    b.Box({3, 3, 11, 11}, 52, b.Walls(kBrick, 7, 12, 50, 8));
    for (int u = 12; u < 29; u += 6)
        b.Box({u, 22, u + 4, 23}, 12, b.Plain(kGrey, 3)); // the open garage doors
    b.Box({13, 25, 18, 29}, 5, b.Plain(kBrick, 11));      // a fire engine
}

void Temple(Design& b) { // 2 x 2: a red hall under a curved gold-tiled roof on a stone base
    b.Lot(b.Ground(Material::Paving, kSand, 10, 46));
    b.Box({3, 3, 29, 29}, 4, b.Plain(kSand, 12));
    b.Box({6, 6, 26, 26}, 20, b.Walls(kBrick, 9, 20, 20, 6, kGold, 6));
    b.Hip({6, 6, 26, 26}, 20, 0.8, kGold, 9);
    b.Box({15, 15, 17, 17}, 34, b.Plain(kGold, 13));
}

void CivicBuilding(Design& b, int w, int h, int storeys, int roofRamp, bool dome) {
    const int U = 16 * w, V = 16 * h;
    b.Lot(b.Ground(Material::Paving, kSand, 11, 47 + storeys));
    const int walls = b.Walls(kIce, 12, 12, storeys * 12, 7, kSlate, 4);
    b.Box({4, 4, U - 4, V - 10}, storeys * 12, walls);
    b.Hip({4, 4, U - 4, V - 10}, storeys * 12, 0.4, roofRamp, 8);
    for (int u = 6; u < U - 6; u += 5)
        b.Box({u, V - 10, u + 2, V - 8}, storeys * 12 - 4, b.Plain(kIce, 14));
    b.Box({4, V - 8, U - 4, V - 4}, 3, b.Plain(kSand, 13)); // steps
    if (dome) {
        b.Cylinder(U / 2.0, (V - 10) / 2.0, std::min(U, V) / 6.0, storeys * 12 + 14, b.Plain(kIce, 11));
        b.Cylinder(U / 2.0, (V - 10) / 2.0, std::min(U, V) / 9.0, storeys * 12 + 24, b.Plain(kGold, 11));
        b.Cylinder(U / 2.0, (V - 10) / 2.0, 1.5, storeys * 12 + 32, b.Plain(kGold, 13));
    }
}

void University(Design& b) { // 4 x 3: a quadrangle of brick halls round a lawn, a clock tower
    b.Lot(b.Ground(Material::Lawn, kGrass, 9, 48));
    const int walls = b.Walls(kBrick, 9, 12, 36, 7, kSlate, 4);
    b.Box({3, 3, 61, 14}, 36, walls);
    b.Gable({3, 3, 61, 14}, 36, 0.7, true, kSlate, 8);
    b.Box({3, 14, 14, 45}, 36, walls);
    b.Gable({3, 14, 14, 45}, 36, 0.7, false, kSlate, 8);
    b.Box({50, 14, 61, 45}, 36, walls);
    b.Gable({50, 14, 61, 45}, 36, 0.7, false, kSlate, 8);
    b.Box({28, 4, 36, 12}, 70, b.Walls(kSand, 10, 12, 70, 8));
    b.Hip({27, 3, 37, 13}, 70, 0.9, kSlate, 7);
    b.Box({20, 24, 44, 40}, 0, b.Ground(Material::Paving, kSand, 11));
}

void MedicalCentre(Design& b) { // 3 x 3: a tall white tower with a helipad and a red cross
    b.Lot(b.Ground(Material::Paving, kGrey, 11, 49));
    const int walls = b.Walls(kIce, 13, 10, 90, 6, kWater, 7);
    b.FlatRoof({4, 4, 44, 44}, 30, b.Walls(kIce, 12, 10, 30, 6, kWater, 7), kIce, 10);
    b.FlatRoof({10, 8, 36, 30}, 90, walls, kGrey, 8);
    b.Box({14, 12, 32, 26}, 91, b.Plain(kGrey, 6));
    const int red = b.Plain(kBrick, 9);
    b.Box({18, 18, 28, 20}, 92, red);
    b.Box({22, 14, 24, 24}, 92, red);
}

// ---- module pieces (single cells drawn by the module buildings) ----

struct ModulePiece {
    const char* name;
    bool turned; // "1 2 1 2": its own picture for odd rotations
    int floorHeight;
    std::function<void(Design&)> draw;
    // Open ground that vehicles stand on (the airport's runway and apron): the shared blank mask,
    // so the map keeps nothing above it that could hide them.
    bool openGround = false;
};

void Platform(Design& b) { // a raised platform with a yellow edge, a shelter roof down its middle, lamps
    b.Lot(b.Ground(Material::Paving, kGrey, 11, 51));
    b.Box({0, 0, 16, 16}, 3, b.Plain(kGrey, 11));
    b.Box({0, 0, 16, 2}, 3, b.Plain(kAmber, 12));
    b.Box({2, 6, 14, 10}, 14, b.Walls(kWater, 9, 14, 14, 4, kIce, 10));
    b.Gable({1, 5, 15, 11}, 14, 0.5, true, kWater, 9);
    b.Box({7, 13, 8, 14}, 20, b.Plain(kGrey, 6));
}
void TrackBed(Design& b) { // ballast with sleepers and two steel rails
    b.Lot(b.Ground(Material::Gravel, kEarth, 7, 52));
    for (int u = 1; u < 16; u += 4)
        b.Box({u, 3, u + 2, 13}, 1, b.Plain(kEarth, 4));
    b.Box({0, 5, 16, 6}, 2, b.Plain(kIce, 12));
    b.Box({0, 10, 16, 11}, 2, b.Plain(kIce, 12));
}
void StationHall(Design& b) { // the station house: one long hall along the platforms, cell after cell
    b.Lot(b.Ground(Material::Paving, kSand, 10, 53));
    b.Box({1, 0, 15, 16}, 30, b.Walls(kSand, 11, 14, 30, 5, kSlate, 4));
    b.Gable({1, 0, 15, 16}, 30, 0.6, false, kBrick, 8);
}
void Runway(Design& b) { // asphalt with white centre dashes and edge lines
    b.Lot(b.Ground(Material::Asphalt, kGrey, 5, 54));
    b.Box({0, 7, 10, 9}, 0, b.Plain(kIce, 14));
    b.Box({0, 1, 16, 2}, 0, b.Plain(kIce, 13));
    b.Box({0, 14, 16, 15}, 0, b.Plain(kIce, 13));
}
void Apron(Design& b) {
    b.Lot(b.Ground(Material::Paving, kGrey, 9, 55));
    b.Box({2, 7, 14, 8}, 0, b.Plain(kAmber, 12));
}
void Terminal(Design& b) { // a glass hall with a white roof, a strip of paving in front for the noses
    b.Lot(b.Ground(Material::Paving, kGrey, 10, 56));
    b.FlatRoof({0, 5, 16, 15}, 26, b.GlassWalls(kIce, 12, 13, kWater, 8, 4), kIce, 11);
}
void ControlTower(Design& b) {
    b.Lot(b.Ground(Material::Paving, kGrey, 10, 57));
    b.Cylinder(8, 8, 3.5, 56, b.Plain(kIce, 11));
    b.Cylinder(8, 8, 5.5, 66, b.GlassWalls(kGrey, 9, 8, kWater, 9, 3));
    b.Cylinder(8, 8, 5.5, 68, b.Plain(kGrey, 9));
}
void BusShelter(Design& b) { // a sidewalk, a glass shelter with a bench and the stop's sign board
    b.Lot(b.Ground(Material::Paving, kGrey, 11, 58));
    b.Box({0, 12, 16, 16}, 1, b.Plain(kGrey, 12)); // the kerb
    b.Box({3, 5, 12, 9}, 14, b.GlassWalls(kGrey, 8, 14, kWater, 9, 3));
    b.Gable({2, 4, 13, 10}, 14, 0.3, true, kGrey, 7);
    b.Box({13, 8, 14, 11}, 22, b.Plain(kAmber, 12));
}
void MetroEntrance(Design& b) { // stairs under a green canopy and an "M" post
    b.Lot(b.Ground(Material::Paving, kSand, 10, 59));
    b.Box({3, 3, 13, 13}, 0, b.Plain(kGrey, 3));
    b.Box({2, 2, 14, 3}, 4, b.Plain(kGrey, 10));
    b.Box({2, 2, 3, 14}, 4, b.Plain(kGrey, 10));
    b.Box({13, 2, 14, 14}, 4, b.Plain(kGrey, 10));
    b.Gable({1, 1, 15, 15}, 16, 0.5, false, kLeaf, 9);
    b.Box({14, 14, 16, 16}, 26, b.Plain(kWater, 11));
}
void Hedge(Design& b) {
    b.Lot(b.Ground(Material::Lawn, kGrass, 9, 60));
    b.Box({0, 6, 16, 10}, 6, b.Plain(kLeaf, 7));
}

const std::vector<ModulePiece>& Pieces() {
    static const std::vector<ModulePiece> pieces = {
        {"Platform", true, 24, Platform},
        {"TrackBed", true, 2, TrackBed},
        {"StationHall", true, 30, StationHall},
        {"Runway", true, 1, Runway, true}, // open ground
        {"Apron", true, 1, Apron, true},   // open ground
        {"Terminal", true, 26, Terminal},
        {"Tower", false, 68, ControlTower},
        {"BusShelter", true, 20, BusShelter},
        {"MetroGate", true, 26, MetroEntrance},
        {"Hedge", true, 6, Hedge},
    };
    return pieces;
}

// ---- the catalogue ----

enum class Format { Block, Split, Module };

struct Entry {
    std::string name;
    Format format;
    int category, zone, grade, w, h;
    int capacity, cost, upkeep;
    std::string title;                 // the display name
    std::function<void(Design&)> draw; // block and split buildings
    std::vector<std::string> cells;    // module buildings: building rows of piece names (y, then x)
};

std::vector<Entry> Catalogue() {
    std::vector<Entry> e;
    // art: the grade the picture is drawn as; value: the density a grown building serves (level-1
    // buildings are the ones the city grows, so their values spread over the densities it reaches).
    auto building = [&](const char* stem, const char* title, int zone, int grade, int art, int variant, int w,
                        int h, Format fmt, int value) {
        Entry x{std::string(stem),   fmt,           0,     zone,    grade, w, h, value,
                100 * grade * w * h, grade * w * h, title, nullptr, {}};
        x.draw = [=](Design& b) {
            if (zone == 3)
                House(b, w, h, art, variant);
            else if (zone == 2)
                Shop(b, w, h, art, variant);
            else
                Factory(b, w, h, art, variant);
        };
        e.push_back(x);
    };
    auto ordinary = [&](const char* stem, const char* title, int zone, int grade, int variant, int w, int h,
                        Format fmt) {
        building(stem, title, zone, grade, grade, variant, w, h, fmt, (grade == 2 ? 40 : 160) * w * h);
    };
    // Homes.
    building("House1", "紅瓦小屋", 3, 1, 1, 0, 1, 1, Format::Block, 2);
    building("House2", "白牆小屋", 3, 1, 1, 1, 1, 1, Format::Split, 4);
    building("House3", "庭園住宅", 3, 1, 1, 2, 2, 1, Format::Block, 8);
    building("House4", "雙併住宅", 3, 1, 1, 3, 2, 2, Format::Split, 12);
    building("House5", "透天厝", 3, 1, 2, 2, 2, 1, Format::Block, 20);
    building("House6", "集合住宅", 3, 1, 2, 0, 2, 2, Format::Split, 32);
    building("House7", "住宅社區", 3, 1, 3, 2, 3, 2, Format::Block, 64);
    building("House8", "國宅大樓", 3, 1, 3, 0, 3, 3, Format::Split, 128);
    ordinary("Flats1", "公寓", 3, 2, 0, 2, 1, Format::Split);
    ordinary("Flats2", "五樓公寓", 3, 2, 1, 2, 2, Format::Block);
    ordinary("Flats3", "連棟公寓", 3, 2, 3, 1, 2, Format::Split);
    ordinary("Tower1", "住宅大樓", 3, 3, 0, 2, 2, Format::Block);
    ordinary("Tower2", "高層住宅", 3, 3, 1, 3, 3, Format::Split);
    ordinary("Tower3", "社區大樓", 3, 3, 2, 3, 2, Format::Block);
    // Shops and offices.
    building("Shop1", "雜貨店", 2, 1, 1, 0, 1, 1, Format::Block, 2);
    building("Shop2", "小吃店", 2, 1, 1, 1, 1, 1, Format::Split, 4);
    building("Shop3", "市場", 2, 1, 1, 2, 2, 1, Format::Block, 8);
    building("Shop4", "商店街", 2, 1, 1, 0, 2, 2, Format::Split, 12);
    building("Shop5", "商場", 2, 1, 2, 1, 2, 1, Format::Block, 20);
    building("Shop6", "購物中心", 2, 1, 2, 2, 3, 2, Format::Split, 32);
    building("Shop7", "辦公大樓", 2, 1, 3, 0, 2, 2, Format::Block, 64);
    building("Shop8", "商業中心", 2, 1, 3, 1, 3, 3, Format::Split, 128);
    ordinary("Office1", "商業大樓", 2, 2, 0, 2, 2, Format::Split);
    ordinary("Office2", "辦公室", 2, 2, 1, 2, 1, Format::Block);
    ordinary("Office3", "百貨公司", 2, 2, 2, 3, 2, Format::Split);
    ordinary("Highrise1", "摩天大樓", 2, 3, 0, 2, 2, Format::Block);
    ordinary("Highrise2", "金融中心", 2, 3, 1, 3, 3, Format::Split);
    ordinary("Highrise3", "雙子星大樓", 2, 3, 2, 4, 4, Format::Block);
    // Industry.
    building("Works1", "小工廠", 1, 1, 1, 0, 1, 1, Format::Block, 4);
    building("Works2", "加工廠", 1, 1, 1, 1, 2, 1, Format::Split, 8);
    building("Works3", "倉庫", 1, 1, 1, 2, 2, 2, Format::Block, 16);
    building("Works4", "製造廠", 1, 1, 2, 0, 2, 2, Format::Split, 32);
    building("Works5", "物流中心", 1, 1, 2, 1, 3, 2, Format::Block, 64);
    building("Works6", "重工廠", 1, 1, 3, 0, 3, 3, Format::Split, 128);
    ordinary("Factory1", "工廠", 1, 2, 0, 2, 2, Format::Split);
    ordinary("Factory2", "紡織廠", 1, 2, 1, 3, 2, Format::Block);
    ordinary("Factory3", "食品廠", 1, 2, 2, 2, 3, Format::Split);
    ordinary("Plant1", "鋼鐵廠", 1, 3, 0, 3, 3, Format::Block);
    ordinary("Plant2", "化工廠", 1, 3, 1, 4, 3, Format::Split);
    ordinary("Plant3", "發電廠", 1, 3, 2, 4, 4, Format::Block);

    // The services a rank may build carry their grade: the command panel offers a kind only up to
    // the rank's highest grade of its category, and the grade sets how far the service reaches. The
    // kinds the special zones grow have none.
    auto pub = [&](const char* stem, const char* title, int category, int w, int h, int cap, int cost,
                   int upkeep, Format fmt, std::function<void(Design&)> draw) {
        const int grade = category >= kCategorySchool && category <= kCategoryReligion ? 1 : 0;
        e.push_back({stem, fmt, category, 0, grade, w, h, cap, cost, upkeep, title, std::move(draw), {}});
    };
    // The city's services are split or module buildings: placing those marks their land as public,
    // where the map information finds them.
    pub("School", "國民小學", 1, 3, 2, 600, 1200, 30, Format::Split, School);
    pub("Library", "市立圖書館", 2, 2, 2, 300, 800, 15, Format::Split, Library);
    pub("Hospital", "市立醫院", 3, 3, 3, 400, 2500, 60, Format::Split, Hospital);
    // A police station and a fire brigade each serve as many people as a school's places stand for.
    pub("Police", "警察局", 4, 2, 2, 3000, 500, 12, Format::Split, Police);
    pub("FireStation", "消防隊", 5, 2, 2, 3000, 600, 14, Format::Split, FireStation);
    pub("Temple", "廟宇", 7, 2, 2, 0, 700, 0, Format::Split, Temple);
    pub("University", "大學", 12, 4, 3, 2000, 6000, 120, Format::Block, University);
    pub("MedicalCentre", "醫學中心", 13, 3, 3, 1200, 8000, 150, Format::Split, MedicalCentre);
    pub("CityHall", "市政府", 14, 3, 3, 0, 5000, 80, Format::Block,
        [](Design& b) { CivicBuilding(b, 3, 3, 3, kSlate, false); });
    pub("Capitol", "首都大廈", 15, 4, 4, 0, 12000, 200, Format::Split,
        [](Design& b) { CivicBuilding(b, 4, 4, 4, kBrick, true); });

    auto mdl = [&](const char* stem, const char* title, int category, int zone, int grade, int cap, int cost,
                   int upkeep, std::vector<std::string> rows) {
        const int h = static_cast<int>(rows.size());
        int w = 0;
        std::istringstream first(rows[0]);
        for (std::string s; first >> s;)
            ++w;
        e.push_back(
            {stem, Format::Module, category, zone, grade, w, h, cap, cost, upkeep, title, nullptr, rows});
    };
    mdl("Park", "中央公園", 6, 0, 0, 0, 900, 10,
        {"Tree Lawn Flowers", "Lawn Spring Lawn", "Flowers Pond Tree"});
    // Bus stops: grade 3 and zone 3, the two ways the stop type is chosen.
    mdl("BusStop1", "公車站", 8, 3, 3, 20, 60, 2, {"BusShelter"});
    mdl("BusStop2", "公車總站", 8, 3, 3, 60, 150, 4, {"BusShelter Parking"});
    // Stations: each layout is the ".rut" of the same name in "Description".
    // Stations: the footprint follows the layout ".rut" of the same name in "Description", the track
    // bed under each of its tracks.
    auto station = [&](const char* stem, const char* title, int category, int grade, int cap, int cost,
                       int upkeep, const char* platform) {
        mdl(stem, title, category, 0, grade, cap, cost, upkeep,
            StationFootprintRows(*FindStationLayout(stem), "TrackBed", platform));
    };
    station("train1", "火車站", 9, 1, 300, 2000, 40, "Platform");
    station("train2", "中央車站", 9, 2, 800, 4000, 70, "StationHall");
    station("metro1", "捷運站", 10, 1, 400, 3000, 50, "MetroGate");
    station("metro2", "捷運高架站", 10, 2, 600, 3500, 55, "Platform");
    mdl("airport", "國際機場", 11, 0, 3, 1000, 15000, 300,
        {"Runway Runway Runway Runway", "Apron Apron Apron Tower", "Terminal Terminal Terminal Parking",
         "Parking Parking Lawn Lawn"});
    return e;
}

std::string InfoBlock(const Entry& x) {
    char buf[256];
    std::snprintf(buf, sizeof(buf), "infoblock2\n%d\n%s\n%s %s %s %d %d %d\n", x.grade, x.title.c_str(),
                  kCategoryNames[x.category], kZoneNames[x.zone], kGradeNames[x.grade], x.capacity, x.cost,
                  x.upkeep);
    return buf;
}

BuildingInfo InfoRecord(const Entry& x) {
    BuildingInfo i{};
    i.type = static_cast<uint8_t>(x.grade);
    std::snprintf(i.name, sizeof(i.name), "%s", x.title.c_str());
    i.category = static_cast<uint8_t>(x.category);
    i.zone = static_cast<uint8_t>(x.zone);
    i.grade = static_cast<uint8_t>(x.grade);
    i.capacity = static_cast<uint16_t>(x.capacity);
    i.cost = static_cast<uint16_t>(x.cost);
    i.upkeep = static_cast<uint16_t>(x.upkeep);
    return i;
}

// The strips of a picture, cut as the map cuts a block building's columns: the far left cell first,
// each cut at the bottom of its own tile; the image keeps only the rows from its first drawn one.
void AddStrips(std::string& o, const Canvas& picture, int leftEdge, int rightEdge) {
    const int hh = leftEdge - 1, ww = rightEdge - 1, H = picture.Height();
    for (int i = 0; i <= hh + ww; ++i) {
        int left, width, bottom;
        if (i == hh)
            left = 32 * hh, width = 64, bottom = H;
        else if (i < hh)
            left = 32 * i, width = 32, bottom = H - 16 * (hh - i);
        else
            left = 32 * (i + 1), width = 32, bottom = H - 16 * (i - hh);
        int top = 0;
        while (top < bottom) {
            bool any = false;
            for (int x = left; x < left + width && !any; ++x)
                any = picture.Get(x, top) != 0;
            if (any)
                break;
            ++top;
        }
        if (top >= bottom) {
            Put32(o, 0);
            continue;
        }
        Canvas strip = picture.Crop(left, top, width, bottom - top);
        KeepOffEffectEntries(strip);
        // The image stands `offset` above the strip's base; `height` is the whole column's, so every
        // strip's base line lies on the full picture's ground.
        Put32(o, bottom - top);
        Put32(o, bottom);
        Put32(o, strip.Width());
        Put32(o, strip.Height());
        Put32(o, 1);
        o.append(strip.Pixels().begin(), strip.Pixels().end());
        Put32(o, 0);
    }
}

Canvas Draw(const Entry& x, int d) {
    Design b(x.w, x.h, d);
    x.draw(b);
    Canvas picture = b.scene.Render();
    KeepOffEffectEntries(picture);
    return picture;
}

bool WriteBlock(const fs::path& folder, const Entry& x) {
    bool ok = true;
    std::string text =
        "ZORVA BLOCK BUILDING 101 TYPE\n" + std::to_string(x.h) + " " + std::to_string(x.w) + " 0 0\n";
    for (int d = 0; d < 4; ++d) {
        const std::string bmp = x.name + "_" + std::to_string(d) + ".bmp";
        ok &= WriteBmp8(folder / "buildings" / bmp, Draw(x, d), DesignedPalette());
        text += bmp + (d < 3 ? " " : "\n");
    }
    text += InfoBlock(x);
    return ok && WriteFileBytes(folder / "buildings" / (x.name + ".bbt"), text);
}

bool WriteSplit(const fs::path& folder, const Entry& x) {
    std::string o = "ZORVA SPLIT BUILDING 101 " + x.name;
    o.resize(42, ' ');
    Put32(o, x.w);
    Put32(o, x.h);
    Put32(o, 4);
    Put32(o, 0);
    uint8_t info[74];
    PackBuildingInfo(InfoRecord(x), info);
    o.append(reinterpret_cast<const char*>(info), 74);
    Canvas first;
    for (int d = 0; d < 4; ++d) {
        const Canvas picture = Draw(x, d);
        if (d == 0)
            first = picture;
        // Seen in direction d the left front edge runs along the turned footprint's y extent.
        AddStrips(o, picture, d % 2 ? x.w : x.h, d % 2 ? x.h : x.w);
    }
    // Cell heights from direction 0, where the picture's units are the building's own.
    Design b(x.w, x.h, 0);
    x.draw(b);
    std::vector<int32_t> heights;
    int top = 0;
    for (int cy = 0; cy < x.h; ++cy)
        for (int cx = 0; cx < x.w; ++cx) {
            int h = 0;
            for (int v = 0; v < 16; ++v)
                for (int u = 0; u < 16; ++u)
                    h = std::max(h, b.scene.HeightAt(16 * cx + u, 16 * cy + v));
            heights.push_back(h);
            top = std::max(top, h);
        }
    Put32(o, 4098);
    Put32(o, top);
    for (int32_t h : heights)
        Put32(o, h);
    return WriteFileBytes(folder / "buildings" / (x.name + ".sbf"), o);
}

// The module list's kinds by name, the existing ones read from the list the terrain catalogue wrote.
struct ModuleKinds {
    std::vector<std::pair<std::string, int>> byName;
    int Find(const std::string& name) const {
        for (const auto& [n, k] : byName)
            if (n == name)
                return k;
        return 0;
    }
};

bool WriteModule(const fs::path& folder, const Entry& x, const ModuleKinds& kinds,
                 const std::vector<int>& floorOf) {
    // One floor, every module facing direction 0, written by the game's own description writer.
    ModuleBuildingFile d;
    d.Resize(x.w, static_cast<int32_t>(x.cells.size()), 1);
    int floorHeight = 1;
    for (int y = 0; y < d.Y; ++y) {
        std::istringstream in(x.cells[y]);
        int cx = 0;
        for (std::string piece; in >> piece; ++cx) {
            const int kind = kinds.Find(piece);
            if (kind <= 0 || kind > 999 || cx >= d.X) {
                std::fprintf(stderr, "zorvane-datagen: %s names no module %s\n", x.name.c_str(),
                             piece.c_str());
                return false;
            }
            d.Cell(0, cx, y) = static_cast<uint16_t>(kind << 5);
            if (kind < static_cast<int>(floorOf.size()))
                floorHeight = std::max(floorHeight, floorOf[kind]);
        }
    }
    d.height[0] = static_cast<uint16_t>(floorHeight);
    d.hasInfo = true;
    d.info = InfoRecord(x);
    d.hasSurface = true;
    const fs::path path = folder / "Description" / (x.name + ".mdl");
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = d.Write(file);
    return std::fclose(file) == 0 && written;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Appends the module pieces to "Module1.lst" and "module.dat" and answers every kind by name.
bool ExtendModuleList(const fs::path& folder, ModuleKinds* kinds, std::vector<int>* floorOf) {
    const fs::path listPath = folder / "Description" / "Module1.lst";
    std::istringstream in(ReadFile(listPath));
    std::string line, kept;
    int last = 0;
    std::getline(in, line);
    kept = line + "\n";
    while (std::getline(in, line)) {
        int kind = 0;
        char name[64] = {};
        if (std::sscanf(line.c_str(), "%d %63s", &kind, name) != 2 || kind < 1)
            break; // the terminator line and anything after it
        std::string named = name;
        if (!named.empty() && named.back() == '*') // "has masks" is no part of the name
            named.pop_back();
        kinds->byName.emplace_back(named, kind);
        last = std::max(last, kind);
        kept += line + "\n";
    }
    if (last == 0) {
        std::fprintf(stderr, "zorvane-datagen: the module list has no kinds to extend\n");
        return false;
    }
    // The terrain catalogue's pieces stand on the ground; their floors are one wall block high.
    floorOf->assign(1000, 24);
    std::string pack = ReadFile(folder / "SingleUnits" / "module.dat");
    for (const ModulePiece& p : Pieces()) {
        const int kind = ++last;
        char record[80];
        if (p.openGround)
            std::snprintf(record, sizeof(record), "%d %s* %s\n", kind, p.name,
                          p.turned ? "91 92 91 92" : "91 91 91 91");
        else
            std::snprintf(record, sizeof(record), "%d %s %s\n", kind, p.name,
                          p.turned ? "1 2 1 2" : "1 1 1 1");
        kept += record;
        kinds->byName.emplace_back(p.name, kind);
        (*floorOf)[kind] = p.floorHeight;
        for (int r = 0; r < (p.turned ? 2 : 1); ++r) {
            Design b(1, 1, r);
            p.draw(b);
            b.scene.outline = false;
            Canvas c = b.scene.Render();
            KeepOffEffectEntries(c);
            Put32(pack, c.Width());
            Put32(pack, c.Height());
            Put32(pack, 1);
            pack.append(c.Pixels().begin(), c.Pixels().end());
            Put32(pack, 0);
        }
    }
    kept += "000 END 0 0 0 0\n";
    return WriteFileBytes(listPath, kept) && WriteFileBytes(folder / "SingleUnits" / "module.dat", pack);
}

} // namespace

bool WriteBuildingCatalogue(const fs::path& folder) {
    ModuleKinds kinds;
    std::vector<int> floorOf;
    bool ok = ExtendModuleList(folder, &kinds, &floorOf);
    for (const Entry& x : Catalogue()) {
        switch (x.format) {
        case Format::Block:
            ok &= WriteBlock(folder, x);
            break;
        case Format::Split:
            ok &= WriteSplit(folder, x);
            break;
        case Format::Module:
            ok &= ok && WriteModule(folder, x, kinds, floorOf);
            break;
        }
    }
    if (!ok)
        std::fprintf(stderr, "zorvane-datagen: the building catalogue was not written\n");
    return ok;
}

} // namespace datagen
