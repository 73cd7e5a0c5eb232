#include "CarKinds.h"

#include "Canvas.h"
#include "Palette.h"
#include "Writers.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace datagen {
namespace {

constexpr int kDirections = 16;
constexpr int kSlopes = 8;
constexpr int kPictures = kDirections + kSlopes;
constexpr int kPicW = 40, kPicH = 30;
constexpr int kPointX = 20, kPointY = 20; // the vehicle's ground point in each picture
constexpr double kUnitPx = 1.6;           // screen pixels per world unit along a map axis
constexpr double kPi = 3.14159265358979;

enum class Trim { None, Police, Fire, Ambulance, Bus };

struct Kind {
    const char* name;
    uint8_t vehicleClass;
    uint8_t length, width;      // world units, for the collision and the sorter
    double bodyL, bodyW, bodyH; // the drawn body
    double cabinFrom, cabinTo;  // the cabin's span along the body, -0.5 .. 0.5
    double cabinH;
    int ramp;
    Trim trim;
    int16_t first, second, third;
    float speed;
    double engineHz, hornHz;
};

struct P2 {
    double x, y;
};

// A point of the body (u along the heading, v to its right, z up) in the picture, for a heading
// angle measured from the map's +x towards +y, as the map view projects world points at rotation 0.
// `pitch` raises the front (going up a ramp) or lowers it.
P2 Project(double a, double u, double v, double z, double pitch) {
    const double gx = u * std::cos(a) - v * std::sin(a);
    const double gy = u * std::sin(a) + v * std::cos(a);
    const double lift = z + pitch * u;
    return {kPointX + (gx + gy) * kUnitPx * 0.8839,
            kPointY + (gy - gx) * kUnitPx * 0.4419 - lift * kUnitPx * 0.8};
}

struct Box {
    double u0, u1, v0, v1, z0, z1;
};

// Draws a box lit from the upper left: the sides that face the viewer, then the top.
void DrawBox(Canvas& c, const Box& b, double a, double pitch, uint8_t lit, uint8_t shaded, uint8_t top) {
    struct Side {
        double ua, va, ub, vb, nu, nv;
    };
    const Side sides[4] = {{b.u1, b.v0, b.u1, b.v1, 1, 0},
                           {b.u0, b.v1, b.u0, b.v0, -1, 0},
                           {b.u0, b.v0, b.u1, b.v0, 0, -1},
                           {b.u1, b.v1, b.u0, b.v1, 0, 1}};
    for (const Side& s : sides) {
        const double gx = s.nu * std::cos(a) - s.nv * std::sin(a),
                     gy = s.nu * std::sin(a) + s.nv * std::cos(a);
        const double down = gy - gx; // the screen's y of the normal
        if (down <= 0.01)
            continue;
        const bool faceLeft = (gx + gy) < 0;
        const P2 p0 = Project(a, s.ua, s.va, b.z0, pitch), p1 = Project(a, s.ub, s.vb, b.z0, pitch);
        const P2 p2 = Project(a, s.ub, s.vb, b.z1, pitch), p3 = Project(a, s.ua, s.va, b.z1, pitch);
        c.FillPolygon({{p0.x, p0.y}, {p1.x, p1.y}, {p2.x, p2.y}, {p3.x, p3.y}}, faceLeft ? lit : shaded);
    }
    const P2 t0 = Project(a, b.u0, b.v0, b.z1, pitch), t1 = Project(a, b.u1, b.v0, b.z1, pitch);
    const P2 t2 = Project(a, b.u1, b.v1, b.z1, pitch), t3 = Project(a, b.u0, b.v1, b.z1, pitch);
    c.FillPolygon({{t0.x, t0.y}, {t1.x, t1.y}, {t2.x, t2.y}, {t3.x, t3.y}}, top);
}

Canvas DrawVehicle(const Kind& k, double a, double pitch) {
    Canvas c(kPicW, kPicH, 0);
    const double hl = k.bodyL / 2, hw = k.bodyW / 2;
    // The shadow: a checker of dark grey under the body, down and to the right.
    {
        Canvas s(kPicW, kPicH, 0);
        const P2 p0 = Project(a, -hl, -hw, 0, 0), p1 = Project(a, hl, -hw, 0, 0);
        const P2 p2 = Project(a, hl, hw, 0, 0), p3 = Project(a, -hl, hw, 0, 0);
        s.FillPolygon(
            {{p0.x + 1.5, p0.y + 1}, {p1.x + 1.5, p1.y + 1}, {p2.x + 1.5, p2.y + 1}, {p3.x + 1.5, p3.y + 1}},
            Shade(kGrey, 2));
        for (int y = 0; y < kPicH; ++y)
            for (int x = 0; x < kPicW; ++x)
                if (s.Get(x, y) && (x + y) % 2 == 0)
                    c.Put(x, y, s.Get(x, y));
    }
    const uint8_t tyre = Shade(kGrey, 1);
    // Wheels and underbody, then the body, then the cabin with its glass.
    DrawBox(c, {-hl * 0.92, hl * 0.92, -hw * 0.95, hw * 0.95, 0.0, 0.9}, a, pitch, tyre, tyre, tyre);
    const double bodyTop = k.trim == Trim::Bus || k.trim == Trim::Fire ? k.bodyH : k.bodyH * 0.55;
    DrawBox(c, {-hl, hl, -hw, hw, 0.7, bodyTop}, a, pitch, Shade(k.ramp, 10), Shade(k.ramp, 7),
            Shade(k.ramp, 13));
    const uint8_t glassLit = Shade(kWater, 9), glassShade = Shade(kWater, 5);
    if (k.trim == Trim::Bus) {
        // A row of windows along the body, a light roof.
        DrawBox(c, {-hl, hl, -hw, hw, bodyTop * 0.55, bodyTop * 0.85}, a, pitch, glassLit, glassShade,
                Shade(k.ramp, 13));
        DrawBox(c, {-hl, hl, -hw * 0.98, hw * 0.98, bodyTop * 0.85, bodyTop}, a, pitch, Shade(k.ramp, 11),
                Shade(k.ramp, 8), Shade(kGrey, 13));
    } else if (k.trim == Trim::Fire) {
        // The cab's windscreen at the front, a ladder on the roof.
        DrawBox(c, {hl * 0.55, hl, -hw, hw, bodyTop * 0.55, bodyTop * 0.9}, a, pitch, glassLit, glassShade,
                Shade(k.ramp, 13));
        DrawBox(c, {-hl * 0.8, hl * 0.4, -hw * 0.35, hw * 0.35, bodyTop, bodyTop + 0.6}, a, pitch,
                Shade(kGrey, 12), Shade(kGrey, 9), Shade(kGrey, 14));
    } else {
        const double c0 = k.bodyL * k.cabinFrom, c1 = k.bodyL * k.cabinTo;
        DrawBox(c, {c0, c1, -hw * 0.85, hw * 0.85, bodyTop, bodyTop + k.cabinH}, a, pitch, glassLit,
                glassShade, Shade(k.ramp, 13));
        // The roof over the cabin, inset from the glass.
        const double r0 = c0 + (c1 - c0) * 0.2, r1 = c1 - (c1 - c0) * 0.15;
        DrawBox(c, {r0, r1, -hw * 0.8, hw * 0.8, bodyTop + k.cabinH - 0.2, bodyTop + k.cabinH}, a, pitch,
                Shade(k.ramp, 12), Shade(k.ramp, 9), Shade(k.ramp, 14));
        const double mid = (r0 + r1) / 2;
        if (k.trim == Trim::Police)
            DrawBox(c,
                    {mid - 0.6, mid + 0.6, -hw * 0.6, hw * 0.6, bodyTop + k.cabinH, bodyTop + k.cabinH + 0.7},
                    a, pitch, Shade(kWater, 11), Shade(kBrick, 9), Shade(kIce, 12));
        if (k.trim == Trim::Ambulance)
            DrawBox(c,
                    {mid - 0.5, mid + 0.5, -hw * 0.5, hw * 0.5, bodyTop + k.cabinH, bodyTop + k.cabinH + 0.6},
                    a, pitch, Shade(kBrick, 11), Shade(kBrick, 8), Shade(kBrick, 12));
    }
    // The outline: opaque pixels next to the transparent key take the ramp's darkest shade.
    Canvas out = c;
    const uint8_t shadow = Shade(kGrey, 2), edge = Shade(k.ramp, 2);
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x) {
            const uint8_t v = c.Get(x, y);
            if (!v || v == shadow)
                continue;
            const bool border = !c.Inside(x - 1, y) || !c.Inside(x + 1, y) || !c.Inside(x, y - 1) ||
                                !c.Inside(x, y + 1) || c.Get(x - 1, y) == 0 || c.Get(x + 1, y) == 0 ||
                                c.Get(x, y - 1) == 0 || c.Get(x, y + 1) == 0 || c.Get(x - 1, y) == shadow ||
                                c.Get(x + 1, y) == shadow || c.Get(x, y - 1) == shadow ||
                                c.Get(x, y + 1) == shadow;
            if (border && v != tyre)
                out.Put(x, y, edge);
        }
    return out;
}

void F32(std::string& s, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    Put32(s, bits);
}

// An embedded sound record: the wave format, the sample count in bytes, the samples. A siren sweeps
// between two tones.
void Sound(std::string& s, const std::string& name, double hz, double seconds, bool siren, uint32_t seed) {
    const int rate = 22050;
    std::vector<int16_t> samples(static_cast<size_t>(rate * seconds));
    uint32_t r = seed;
    double phase = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        r = r * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / rate;
        const double env = std::sin(kPi * t / seconds);
        const double f = siren ? hz * (1.0 + 0.3 * (std::fmod(t * 2.0, 1.0) < 0.5 ? 0 : 1)) : hz;
        phase += 2 * kPi * f / rate;
        const double v = 0.5 * std::sin(phase) + 0.15 * ((r >> 9) / double(1 << 23) - 1);
        samples[i] = static_cast<int16_t>(v * env * 5000);
    }
    PutSoundRecord(s, name, samples, rate);
}

std::string KindFile(const Kind& k) {
    std::string s = "ZORVA DYNAMIC UNIT 101 DUCAR\n";
    Put32(s, 1);
    char name[30] = {};
    std::strncpy(name, k.name, sizeof name - 1);
    s.append(name, 30);
    s.push_back(static_cast<char>(k.vehicleClass));
    // The sheet: the heading pictures, then the slope pictures (up, down for each quarter).
    Put32(s, kPicW);
    Put32(s, kPicH * kPictures);
    Put32(s, 1);
    const double slope = 0.18;
    for (int i = 0; i < kPictures; ++i) {
        double a, pitch = 0;
        if (i < kDirections) {
            a = 2 * kPi * i / kDirections;
        } else {
            const int k2 = i - kDirections;
            a = 2 * kPi * (k2 / 2) / 4;
            pitch = k2 % 2 == 0 ? slope : -slope;
        }
        Canvas pic = DrawVehicle(k, a, pitch);
        KeepOffEffectEntries(pic);
        for (int y = 0; y < kPicH; ++y)
            for (int x = 0; x < kPicW; ++x)
                s.push_back(static_cast<char>(pic.Get(x, y)));
    }
    Put32(s, 0);
    Put16(s, kPicW);
    Put16(s, kDirections);
    Put16(s, kSlopes);
    s.push_back(static_cast<char>(k.length));
    s.push_back(static_cast<char>(k.width));
    F32(s, static_cast<float>(k.length) / 2);
    F32(s, static_cast<float>(k.width) / 2);
    for (int i = 0; i <= kPictures; ++i)
        Put16(s, i * kPicH);
    for (int i = 0; i < kPictures; ++i)
        Put16(s, kPointX);
    for (int i = 0; i < kPictures; ++i)
        Put16(s, kPointY);
    Put32(s, 7);
    const std::string base = k.name;
    const bool service = k.vehicleClass >= 3;
    Sound(s, base + "Engine", k.engineHz, 0.5, false, 21);
    Put16(s, 1200), Put16(s, 900);
    Sound(s, base + (service ? "Siren" : "Horn"), k.hornHz, service ? 1.0 : 0.3, service, 22);
    Put16(s, service ? 900 : 4000), Put16(s, service ? 200 : 3000);
    Sound(s, base + "Deck", k.engineHz * 1.5, 0.4, false, 23);
    Put16(s, 1500), Put16(s, 900);
    Put16(s, k.first);
    Put16(s, k.second);
    Put16(s, k.third);
    F32(s, k.speed);
    return s;
}

} // namespace

bool WriteCarKinds(const std::filesystem::path& folder) {
    const Kind kinds[] = {
        {"CarRed", 1, 9, 4, 7.6, 3.8, 2.2, -0.25, 0.2, 1.2, kBrick, Trim::None, 4000, 50, 3, 1.0f, 90, 420},
        {"CarBlue", 1, 9, 4, 7.6, 3.8, 2.2, -0.25, 0.2, 1.2, kWater, Trim::None, 4000, 50, 3, 1.0f, 95, 440},
        {"CarSilver", 1, 9, 4, 7.8, 3.8, 2.2, -0.3, 0.2, 1.2, kGrey, Trim::None, 4000, 50, 3, 1.05f, 100,
         460},
        {"CarGreen", 1, 9, 4, 7.4, 3.8, 2.4, -0.3, 0.25, 1.3, kLeaf, Trim::None, 4000, 50, 3, 0.95f, 85, 400},
        {"TaxiYellow", 2, 9, 4, 7.8, 3.8, 2.2, -0.25, 0.2, 1.2, kAmber, Trim::None, 4000, 50, 3, 1.0f, 92,
         430},
        {"CityBus", 0, 16, 5, 15.0, 4.6, 5.0, -0.5, 0.5, 0.0, kSlate, Trim::Bus, 6000, 80, 6, 0.8f, 60, 330},
        {"PoliceCar", 3, 9, 4, 7.8, 3.8, 2.2, -0.25, 0.2, 1.2, kIce, Trim::Police, 4000, 50, 3, 1.1f, 100,
         700},
        {"FireEngine", 4, 14, 5, 12.5, 4.4, 4.2, -0.5, 0.5, 0.0, kBrick, Trim::Fire, 4000, 50, 3, 0.9f, 70,
         620},
        {"Ambulance", 5, 11, 4, 9.6, 4.2, 3.6, -0.45, 0.45, 0.0, kIce, Trim::Ambulance, 4000, 50, 3, 1.0f, 90,
         760},
    };
    for (const Kind& k : kinds)
        if (!WriteFileBytes(folder / "DynamicUnit" / (std::string(k.name) + ".duf"), KindFile(k)))
            return false;
    return true;
}

} // namespace datagen
