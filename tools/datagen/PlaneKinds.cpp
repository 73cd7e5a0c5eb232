#include "PlaneKinds.h"

#include "Canvas.h"
#include "Palette.h"
#include "Writers.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace datagen {
namespace {

constexpr int kDirections = 32;
constexpr int kPicW = 96, kPicH = 64;
constexpr int kPointX = 48, kPointY = 40; // the aircraft's point in each picture
constexpr double kUnitPx = 1.6;           // screen pixels per world unit, as the trains
// The outlines below are drawn at this fraction of their size, so that an airliner (25 units long and
// 24 across) parks nose in on one row of the generated airport's apron, the stands 20 units apart.
constexpr double kSize = 0.7;
constexpr double kPi = 3.14159265358979;
constexpr const char* kPlaneName = "Airliner";
constexpr const char* kShadowName = "AirlinerShadow";

// World (u along the heading, v across to the right, z up) to the picture, for a heading a from the
// map's +x towards +y, as the map view projects world points at rotation 0: +x up the screen to the
// right, +y down it to the right.
Pt Project(double a, double u, double v, double z) {
    u *= kSize, v *= kSize, z *= kSize;
    const double wx = u * std::cos(a) - v * std::sin(a);
    const double wy = u * std::sin(a) + v * std::cos(a);
    return {kPointX + (wx + wy) * kUnitPx, kPointY + (wy - wx) * kUnitPx / 2 - z * kUnitPx};
}

std::vector<Pt> Outline(double a, const std::vector<Pt>& uv, double z) {
    std::vector<Pt> out;
    for (const Pt& p : uv)
        out.push_back(Project(a, p.x, p.y, z));
    return out;
}

// Top views in (u, v): the fuselage, one wing and one tailplane (mirrored for the other side).
const std::vector<Pt> kFuselage = {{18, 0},  {16, -1.6}, {11, -2.2}, {-12, -2.2}, {-17, -1},
                                   {-18, 0}, {-17, 1},   {-12, 2.2}, {11, 2.2},   {16, 1.6}};
std::vector<Pt> Wing(double side) {
    return {{4, 2 * side}, {-3, 2 * side}, {-9, 17 * side}, {-6, 17 * side}};
}
std::vector<Pt> Tailplane(double side) {
    return {{-13, 1.5 * side}, {-16.5, 1.5 * side}, {-18.5, 7 * side}, {-16.5, 7 * side}};
}

// The airliner in heading a: white body with a blue cheat line, grey wings, a blue fin; lit from the
// upper left of the screen.
Canvas DrawPlane(double a) {
    Canvas c(kPicW, kPicH, 0);
    const double z = 3;
    // The wing farther from the viewer first, then the body, then the nearer wing.
    const double sideTowardViewer = std::cos(a) + std::sin(a) > 0 ? 1 : -1; // +v points down-screen
    auto wing = [&](double side) {
        c.FillPolygon(Outline(a, Wing(side), z - 0.6), Shade(kGrey, side == sideTowardViewer ? 9 : 11));
        c.FillPolygon(Outline(a, Tailplane(side), z + 0.4), Shade(kGrey, 10));
        // Engines under the wing.
        const Pt e = Project(a, -1, 7 * side, z - 1.6);
        c.FillEllipse(e.x, e.y, 2.2, 1.4, Shade(kGrey, 5));
    };
    wing(-sideTowardViewer);
    // The side of the fuselage facing the viewer, then its top.
    std::vector<Pt> side;
    for (const Pt& p : Outline(a, kFuselage, z - 1.6))
        side.push_back(p);
    c.FillPolygon(side, Shade(kIce, 9));
    c.FillPolygon(Outline(a, kFuselage, z), Shade(kIce, 14));
    // The cheat line and windows along both sides at the top edge.
    for (double s : {-1.0, 1.0}) {
        const Pt p0 = Project(a, 13, 2.0 * s, z - 0.5), p1 = Project(a, -12, 2.0 * s, z - 0.5);
        c.Line(static_cast<int>(p0.x), static_cast<int>(p0.y), static_cast<int>(p1.x), static_cast<int>(p1.y),
               Shade(kWater, 6));
    }
    const Pt nose = Project(a, 15.5, 0, z - 0.3);
    c.FillEllipse(nose.x, nose.y, 1.4, 0.9, Shade(kWater, 3)); // the cockpit glass
    wing(sideTowardViewer);
    // The fin stands up from the tail.
    c.FillPolygon({Project(a, -11, 0, z), Project(a, -17.5, 0, z), Project(a, -18.5, 0, z + 7),
                   Project(a, -16, 0, z + 7)},
                  Shade(kWater, 7));
    return c;
}

// The shadow of heading a on the ground, as a checker of dark grey in the outline of the aircraft.
Canvas DrawShadow(double a) {
    Canvas solid(kPicW, kPicH, 0);
    const uint8_t dark = Shade(kGrey, 2);
    solid.FillPolygon(Outline(a, kFuselage, 0), dark);
    for (double s : {-1.0, 1.0}) {
        solid.FillPolygon(Outline(a, Wing(s), 0), dark);
        solid.FillPolygon(Outline(a, Tailplane(s), 0), dark);
    }
    Canvas c(kPicW, kPicH, 0);
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x)
            if (solid.Get(x, y) && (x + y) % 2 == 0)
                c.Put(x, y, dark);
    return c;
}

void Name(std::string& s, const char* name, size_t size) {
    std::string padded(size, '\0');
    std::memcpy(padded.data(), name, std::min(std::strlen(name), size - 1));
    s += padded;
}

// An image record of the 32 pictures stacked, then (for the caller) the arrays.
void ImageRecord(std::string& s, Canvas (*draw)(double)) {
    Put32(s, kPicW);
    Put32(s, kPicH * kDirections);
    Put32(s, 1);
    for (int d = 0; d < kDirections; ++d) {
        // Picture d heads along QuantizeDirection's sector d, counted from the map's +x towards +y.
        Canvas pic = draw(2 * kPi * d / kDirections);
        KeepOffEffectEntries(pic);
        for (int y = 0; y < kPicH; ++y)
            for (int x = 0; x < kPicW; ++x)
                s.push_back(static_cast<char>(pic.Get(x, y)));
    }
    Put32(s, 0);
}

void Arrays(std::string& s) {
    for (int d = 0; d <= kDirections; ++d)
        Put16(s, d * kPicH);
    for (int d = 0; d < kDirections; ++d)
        Put16(s, kPointX);
    for (int d = 0; d < kDirections; ++d)
        Put16(s, kPointY);
}

// A low engine roar: filtered noise under a hum, swelling and fading.
void EngineSound(std::string& s) {
    const int rate = 22050;
    const double seconds = 1.2;
    std::vector<int16_t> samples(static_cast<size_t>(rate * seconds));
    uint32_t r = 77;
    double low = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        r = r * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / rate;
        low += (((r >> 9) / double(1 << 23)) - 1 - low) * 0.08;
        const double env = std::sin(kPi * t / seconds);
        samples[i] = static_cast<int16_t>((0.7 * low + 0.25 * std::sin(2 * kPi * 110 * t)) * env * 9000);
    }
    PutSoundRecord(s, "AirlinerEngine", samples, rate);
    Put16(s, 4000); // minimum interval
    Put16(s, 2000); // random interval
}

std::string PlaneFile() {
    std::string s = "ZORVA DYNAMIC UNIT 101 DUPLANE\n";
    Put32(s, 2);
    Name(s, kPlaneName, 30);
    ImageRecord(s, DrawPlane);
    Put16(s, kPicW);
    Put16(s, kDirections);
    const float berth = 4.0f; // short of the berth: the nose by the terminal
    uint32_t bits;
    std::memcpy(&bits, &berth, 4);
    Put32(s, bits);
    Arrays(s);
    Put32(s, 1);
    EngineSound(s);
    Name(s, kShadowName, 30);
    return s;
}

std::string ShadowFile() {
    // The fifth word is none of the kind keywords, so the kind loader passes this file by.
    std::string s = "ZORVA DYNAMIC UNIT 101 DUANIMATION\n";
    Put32(s, 3);
    ImageRecord(s, DrawShadow);
    Put16(s, kPicW);
    Put16(s, kDirections);
    Arrays(s);
    return s;
}

} // namespace

bool WritePlaneKinds(const std::filesystem::path& folder) {
    return WriteFileBytes(folder / "DynamicUnit" / (std::string(kPlaneName) + ".duf"), PlaneFile()) &&
           WriteFileBytes(folder / "DynamicUnit" / (std::string(kShadowName) + ".duf"), ShadowFile());
}

} // namespace datagen
