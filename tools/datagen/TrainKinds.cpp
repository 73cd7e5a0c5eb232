#include "TrainKinds.h"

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
constexpr int kPicW = 64, kPicH = 44;
constexpr int kPointX = 32, kPointY = 28; // the vehicle's ground point in each picture
constexpr double kUnitPx = 1.6;           // screen pixels per world unit along a map axis

struct Body {
    double length, width, height;
    int ramp;       // body colour
    int bandRamp;   // the stripe under the windows
    bool windows;   // passenger cars; freight wagons have planks instead
    bool noseSlope; // the high-speed engine's long nose
};

struct Kind {
    const char* name;
    uint8_t type;
    Body engine, carriage;
    int16_t first, second, third;
    float speed;
};

struct P2 {
    double x, y;
};

// World (x along the heading, y across, z up) to the picture, for a heading angle a measured from
// the map's +x towards +y, as the map view projects world points at rotation 0: +x up the screen to
// the right, +y down it to the right.
P2 Project(double a, double u, double v, double z) {
    const double wx = u * std::cos(a) - v * std::sin(a);
    const double wy = u * std::sin(a) + v * std::cos(a);
    return {kPointX + (wx + wy) * kUnitPx, kPointY + (wy - wx) * kUnitPx / 2 - z * kUnitPx};
}

void Quad(Canvas& c, P2 a, P2 b, P2 d, P2 e, uint8_t colour) {
    c.FillPolygon({{a.x, a.y}, {b.x, b.y}, {d.x, d.y}, {e.x, e.y}}, colour);
}

Canvas DrawBody(const Body& b, double a) {
    Canvas c(kPicW, kPicH, 0);
    const double hl = b.length / 2, hw = b.width / 2, h = b.height;
    // The four vertical sides: only those facing the viewer (down the screen) are drawn, lit from the
    // upper left.
    struct Side {
        double u0, v0, u1, v1, nu, nv;
    };
    const Side sides[4] = {{hl, -hw, hl, hw, 1, 0},
                           {-hl, hw, -hl, -hw, -1, 0},
                           {-hl, -hw, hl, -hw, 0, -1},
                           {hl, hw, -hl, hw, 0, 1}};
    // Shadow on the ground, down-right.
    Quad(c, Project(a, -hl, -hw, 0), Project(a, hl, -hw, 0), Project(a, hl, hw, 0), Project(a, -hl, hw, 0),
         Shade(kGrey, 3));
    for (const Side& s : sides) {
        const double nx = s.nu * std::cos(a) - s.nv * std::sin(a),
                     ny = s.nu * std::sin(a) + s.nv * std::cos(a);
        const double towardViewer = ny - nx; // screen y of the normal
        if (towardViewer <= 0.01)
            continue;
        const bool lit = (nx + ny) < 0; // faces the left of the screen
        const int shade = lit ? 9 : 6;
        const double top = b.noseSlope && s.nu > 0 ? h * 0.45 : h;
        Quad(c, Project(a, s.u0, s.v0, 0.8), Project(a, s.u1, s.v1, 0.8), Project(a, s.u1, s.v1, top),
             Project(a, s.u0, s.v0, top), Shade(b.ramp, shade));
        // A stripe, then windows or planks along the long sides.
        if (s.nu == 0) {
            const int n = static_cast<int>(b.length / 3.2);
            Quad(c, Project(a, s.u0, s.v0, h * 0.25), Project(a, s.u1, s.v1, h * 0.25),
                 Project(a, s.u1, s.v1, h * 0.38), Project(a, s.u0, s.v0, h * 0.38),
                 Shade(b.bandRamp, lit ? 9 : 6));
            for (int i = 0; i < n; ++i) {
                const double t0 = (i + 0.25) / n, t1 = (i + 0.8) / n;
                const double ua = s.u0 + (s.u1 - s.u0) * t0, va = s.v0 + (s.v1 - s.v0) * t0;
                const double ub = s.u0 + (s.u1 - s.u0) * t1, vb = s.v0 + (s.v1 - s.v0) * t1;
                if (b.windows)
                    Quad(c, Project(a, ua, va, h * 0.5), Project(a, ub, vb, h * 0.5),
                         Project(a, ub, vb, h * 0.8), Project(a, ua, va, h * 0.8),
                         Shade(kWater, lit ? 5 : 3));
                else
                    c.Line(static_cast<int>(Project(a, ua, va, h * 0.45).x),
                           static_cast<int>(Project(a, ua, va, h * 0.45).y),
                           static_cast<int>(Project(a, ua, va, h * 0.9).x),
                           static_cast<int>(Project(a, ua, va, h * 0.9).y), Shade(b.ramp, 3));
            }
        } else if (b.windows) {
            // The windscreen at the ends.
            const double m = b.noseSlope ? 0.3 : 0.5;
            Quad(c, Project(a, s.u0, s.v0 * 0.7, top * m), Project(a, s.u1, s.v1 * 0.7, top * m),
                 Project(a, s.u1, s.v1 * 0.7, top * 0.85), Project(a, s.u0, s.v0 * 0.7, top * 0.85),
                 Shade(kWater, 4));
        }
        // Wheels and underframe.
        Quad(c, Project(a, s.u0, s.v0, 0), Project(a, s.u1, s.v1, 0), Project(a, s.u1, s.v1, 0.8),
             Project(a, s.u0, s.v0, 0.8), Shade(kGrey, 1));
    }
    // The roof, lightest; a sloped nose for the high-speed engine.
    if (b.noseSlope) {
        const double cut = hl - b.length * 0.3;
        Quad(c, Project(a, -hl, -hw, h), Project(a, cut, -hw, h), Project(a, cut, hw, h),
             Project(a, -hl, hw, h), Shade(b.ramp, 12));
        Quad(c, Project(a, cut, -hw, h), Project(a, hl, -hw, h * 0.45), Project(a, hl, hw, h * 0.45),
             Project(a, cut, hw, h), Shade(b.ramp, 11));
        Quad(c, Project(a, cut - 1, -hw * 0.6, h), Project(a, cut + 2.5, -hw * 0.6, h * 0.8),
             Project(a, cut + 2.5, hw * 0.6, h * 0.8), Project(a, cut - 1, hw * 0.6, h), Shade(kWater, 4));
    } else {
        Quad(c, Project(a, -hl, -hw, h), Project(a, hl, -hw, h), Project(a, hl, hw, h),
             Project(a, -hl, hw, h), Shade(b.ramp, 12));
    }
    return c;
}

// An image record, then the seven counts and the three arrays of one sheet.
void Sheet(std::string& s, const Body& b) {
    Put32(s, kPicW);
    Put32(s, kPicH * kDirections);
    Put32(s, 1);
    for (int d = 0; d < kDirections; ++d) {
        // Picture d heads along QuantizeDirection's sector d, which counts from the map's +x axis
        // towards +y.
        Canvas pic = DrawBody(b, 2 * 3.14159265358979 * d / kDirections);
        KeepOffEffectEntries(pic);
        for (int y = 0; y < kPicH; ++y)
            for (int x = 0; x < kPicW; ++x)
                s.push_back(static_cast<char>(pic.Get(x, y)));
    }
    Put32(s, 0);
    for (int v : {kPicW, static_cast<int>(b.length), kDirections, 0, kDirections, kDirections, kDirections})
        Put16(s, v);
    for (int d = 0; d <= kDirections; ++d)
        Put16(s, d * kPicH);
    for (int d = 0; d < kDirections; ++d)
        Put16(s, kPointX);
    for (int d = 0; d < kDirections; ++d)
        Put16(s, kPointY);
}

// An embedded sound record: the wave format, the sample count in bytes, the samples.
void Sound(std::string& s, const char* name, double hz, double seconds, uint32_t seed) {
    const int rate = 22050;
    std::vector<int16_t> samples(static_cast<size_t>(rate * seconds));
    uint32_t r = seed;
    for (size_t i = 0; i < samples.size(); ++i) {
        r = r * 1664525u + 1013904223u;
        const double t = static_cast<double>(i) / rate;
        const double env = std::sin(3.14159265 * t / seconds);
        const double v = 0.5 * std::sin(2 * 3.14159265 * hz * t) + 0.2 * ((r >> 9) / double(1 << 23) - 1);
        samples[i] = static_cast<int16_t>(v * env * 6000);
    }
    PutSoundRecord(s, name, samples, rate);
}

std::string KindFile(const Kind& k) {
    std::string s = "ZORVA DYNAMIC UNIT 101 DUTRAIN\n";
    Put32(s, 0);
    char name[30] = {};
    std::strncpy(name, k.name, sizeof name - 1);
    s.append(name, 30);
    s.push_back(static_cast<char>(k.type));
    Put32(s, 3);
    Sheet(s, k.engine);
    Sheet(s, k.carriage);
    Put32(s, 7);
    const std::string base = k.name;
    Sound(s, (base + "Run").c_str(), 70, 0.6, 11);
    Put16(s, 1500), Put16(s, 800);
    Sound(s, (base + "Station").c_str(), 440, 0.4, 12);
    Put16(s, 3000), Put16(s, 1500);
    Sound(s, (base + "Crossing").c_str(), 880, 0.3, 13);
    Put16(s, 600), Put16(s, 200);
    Put16(s, k.first);
    Put16(s, k.second);
    Put16(s, k.third);
    uint32_t bits;
    std::memcpy(&bits, &k.speed, 4);
    Put32(s, bits);
    return s;
}

} // namespace

bool WriteTrainKinds(const std::filesystem::path& folder) {
    const Kind kinds[] = {
        {"Commuter",
         0,
         {19, 6, 7, kSlate, kAmber, true, false},
         {19, 6, 7, kSlate, kAmber, true, false},
         14000,
         100,
         10,
         1.0f},
        {"Rapid",
         1,
         {17, 6, 6.5, kTeal, kIce, true, false},
         {17, 6, 6.5, kTeal, kIce, true, false},
         12000,
         120,
         12,
         1.2f},
        {"Freight",
         0,
         {18, 6, 7, kBrick, kGold, true, false},
         {19, 6, 6, kEarth, kEarth, false, false},
         9000,
         80,
         6,
         0.8f},
        {"Bullet",
         2,
         {24, 6, 6, kIce, kWater, true, true},
         {22, 6, 6, kIce, kWater, true, false},
         18000,
         200,
         16,
         2.0f},
    };
    for (const Kind& k : kinds)
        if (!WriteFileBytes(folder / "DynamicUnit" / (std::string(k.name) + ".duf"), KindFile(k)))
            return false;
    return true;
}

} // namespace datagen
