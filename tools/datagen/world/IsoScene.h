// A small isometric renderer for the building pictures: a height field over a footprint, one unit
// being a sixteenth of a cell, ray cast per pixel so that every edge keeps the 2:1 stair of the map
// tiles. Faces are lit from the screen's upper left: top n + 3, left walls n, right walls n - 3.
#pragma once

#include "../Canvas.h"

#include <cstdint>
#include <vector>

namespace datagen {

enum class Face { Top, Left, Right };

// How a material colours a face: base ramp and shade, and what is drawn on it.
struct Material {
    enum Kind {
        Plain,     // one shade per face
        Windows,   // walls with rows of windows between zLow and zHigh
        Glass,     // curtain wall: bands of glass with thin mullions
        RoofPlane, // a pitched roof plane: one shade whatever the face, tile rows every 3 units of height
        Lawn,      // grass with clustered tufts
        Paving,    // slabs with seams
        Asphalt,   // dark with sparse speckle
        Gravel,    // flat roof
    };
    int ramp = 0;
    int shade = 8;
    Kind kind = Plain;
    int planeShade = 0; // RoofPlane: the shade offset of the plane's facing
    int zLow = 4;       // Windows, Glass: lowest window row
    int zHigh = 1000;   // Windows: no window above (gables, parapets)
    int floorHeight = 12;
    int windowRamp = 13; // water: dark glass
    int windowShade = 4;
    int spacing = 8; // units between window starts along a wall
    // Windows: a ramp for a shopfront below zLow, display windows each under its own short striped
    // awning with the wall between them; -1 for none.
    int shopRamp = -1;
    int solid = 1; // 0: ground, which gets shadows and no outline
    int eave = 0;  // RoofPlane: walls below this height show the material the roof covers
    uint32_t seed = 1;
};

class IsoScene {
public:
    // A footprint of w x h cells; the height field starts empty (nothing drawn).
    IsoScene(int w, int h);
    int U() const { return u_; }
    int V() const { return v_; }

    int AddMaterial(const Material& m);
    // Sets the columns of a unit rectangle (u0..u1-1, v0..v1-1) to a height and material.
    void Box(int u0, int v0, int u1, int v1, int height, int material);
    // A column only where it rises above what is there.
    void Raise(int u, int v, int height, int material);
    // A column where it is at least as high as what is there: roofs cover the wall tops they stand on.
    void Cover(int u, int v, int height, int material);
    // A pitched roof over a rectangle: eaves at `eave`, rising `rise` units per unit towards a ridge
    // along u (alongU) or v. The two planes take the two materials (back, front).
    void Gable(int u0, int v0, int u1, int v1, int eave, double rise, bool alongU, int backMaterial,
               int frontMaterial);
    // A hipped roof: four planes rising to a ridge or a point.
    void Hip(int u0, int v0, int u1, int v1, int eave, double rise, int back, int left, int front, int right);
    // A cylinder (tanks, chimneys) on a circle of radius r around (cu, cv).
    void Cylinder(double cu, double cv, double r, int height, int material);
    int HeightAt(int u, int v) const;

    // The picture: (w + h) x 32 wide, the footprint's front corner on the bottom row; the height a
    // multiple of 4 so the half and quarter copies keep whole rows.
    Canvas Render() const;
    // Pieces that tile into larger buildings leave their edges open.
    bool outline = true;

private:
    int u_, v_;
    std::vector<int16_t> height_;
    std::vector<uint8_t> material_;
    std::vector<uint8_t> under_; // what a roof column covered: its walls below the eaves
    std::vector<Material> materials_;
    uint8_t Colour(const Material& m, Face face, double u, double v, double z, int px, int py) const;
    bool Shadowed(int u, int v) const;
};

} // namespace datagen
