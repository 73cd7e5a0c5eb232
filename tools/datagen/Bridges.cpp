#include "Bridges.h"

#include "Canvas.h"
#include "Palette.h"
#include "Writers.h"
#include "host/Charset.h"

#include <algorithm>
#include <string>
#include <vector>

namespace datagen {
namespace {

constexpr int kRows = 4;        // view rows of every part
constexpr int kSpanColumns = 2; // tiles of one span segment
constexpr int kDeckZ = 18;      // deck surface above the water, pixels
constexpr int kDeckDepth = 6;
constexpr int kTop = 96; // canvas rows above the segment's back corner

enum class Kind { Road, Rail };
enum class Piece { Span, Ramp, End };

struct Bridge {
    const char* file;
    Kind kind;
    int width;
    int16_t price, running;
};

// A segment of `n` tiles along the bridge and `w` across, drawn for one view row. Even rows see the
// bridge run down the screen to the right, odd rows up to the right; rows 2 and 1 see it from the far
// end, which only matters for the ramps.
struct Segment {
    int row, n, w;
    Canvas c;

    Segment(int row, int n, int w) : row(row), n(n), w(w), c((n + w) * 32, kTop + (n + w) * 16 + 32, 0) {}

    bool Parity() const { return row % 2 == 1; }
    // World point: u along the bridge, v across (tiles), z up (pixels).
    Pt P(double u, double v, double z) const {
        const double X = Parity() ? u : v, Y = Parity() ? v : u;
        const double maxX = Parity() ? n : w;
        return {(X + Y) * 32, kTop + (Y - X + maxX - 1) * 16 + 16 - z};
    }
    // The tile box point of map cell (x, y) in the segment's own map axes.
    int BoxY(int x, int y) const {
        const int maxX = Parity() ? n : w;
        return kTop + (y - x + maxX - 1) * 16;
    }
    int X1() const { return (Parity() ? n : w) - 1; }
    int Y1() const { return (Parity() ? w : n) - 1; }

    void Quad(Pt a, Pt b, Pt d, Pt e, uint8_t colour) { c.FillPolygon({a, b, d, e}, colour); }

    // A block between u0..u1 and v0..v1 whose bottom and top may slope along u. Only the three faces
    // the viewer sees are drawn: the top, the face towards the lower left, the face towards the lower
    // right. Lit from the upper left.
    void Block(double u0, double u1, double v0, double v1, double b0, double t0, double b1, double t1,
               int ramp, int light) {
        auto bot = [&](double u) { return b0 + (b1 - b0) * (u - u0) / std::max(1e-6, u1 - u0); };
        auto top = [&](double u) { return t0 + (t1 - t0) * (u - u0) / std::max(1e-6, u1 - u0); };
        // Faces in map X/Y: the X = min face and the Y = max face face the viewer.
        if (Parity()) {
            // X = u: the u0 end face; Y = v: the v1 side face.
            Quad(P(u0, v0, top(u0)), P(u0, v1, top(u0)), P(u0, v1, bot(u0)), P(u0, v0, bot(u0)),
                 Shade(ramp, light - 2));
            Quad(P(u0, v1, top(u0)), P(u1, v1, top(u1)), P(u1, v1, bot(u1)), P(u0, v1, bot(u0)),
                 Shade(ramp, light - 5));
        } else {
            // X = v: the v0 side face; Y = u: the u1 end face.
            Quad(P(u0, v0, top(u0)), P(u1, v0, top(u1)), P(u1, v0, bot(u1)), P(u0, v0, bot(u0)),
                 Shade(ramp, light - 2));
            Quad(P(u1, v0, top(u1)), P(u1, v1, top(u1)), P(u1, v1, bot(u1)), P(u1, v0, bot(u1)),
                 Shade(ramp, light - 5));
        }
        Quad(P(u0, v0, top(u0)), P(u1, v0, top(u1)), P(u1, v1, top(u1)), P(u0, v1, top(u0)),
             Shade(ramp, light));
    }

    void Line(double u0, double v0, double z0, double u1, double v1, double z1, double width,
              uint8_t colour) {
        const Pt a = P(u0, v0, z0), b = P(u1, v1, z1);
        c.ThickLine(a.x, a.y, b.x, b.y, width, colour);
    }

    // The far side of the deck (drawn before the deck's own top is finished) and the near side.
    double BackV() const { return Parity() ? 0.0 : w; }
    double FrontV() const { return Parity() ? w : 0.0; }
};

// Deck height along the piece: a ramp rises from the ground at its outer end.
struct Heights {
    double z0, z1;
};

Heights PieceHeights(Piece piece, int row) {
    if (piece == Piece::End)
        return {3, 3};
    if (piece == Piece::Span)
        return {kDeckZ, kDeckZ};
    // Rows 0 and 3 are the start of the bridge, rows 2 and 1 its far end.
    const bool lowAtStart = row == 0 || row == 3;
    return lowAtStart ? Heights{3, kDeckZ} : Heights{kDeckZ, 3};
}

void Railing(Segment& s, double v, const Heights& h, bool steel) {
    const uint8_t post = steel ? Shade(kBrick, 6) : Shade(kGrey, 12);
    const uint8_t rail = steel ? Shade(kBrick, 8) : Shade(kGrey, 14);
    for (double u = 0.125; u < s.n; u += 0.25) {
        const double z = h.z0 + (h.z1 - h.z0) * u / s.n;
        s.Line(u, v, z, u, v, z + 5, 1.0, post);
    }
    s.Line(0, v, h.z0 + 5, s.n, v, h.z1 + 5, 1.2, rail);
}

// The steel truss of the rail bridge's span: top chord, posts and diagonals on one side.
void Truss(Segment& s, double v, bool front) {
    const uint8_t chord = Shade(kBrick, front ? 7 : 5);
    const uint8_t member = Shade(kBrick, front ? 9 : 6);
    const double z0 = kDeckZ, z1 = kDeckZ + 16;
    s.Line(0, v, z1, s.n, v, z1, 2.0, chord);
    for (int i = 0; i <= s.n * 2; ++i) {
        const double u = i * 0.5;
        s.Line(u, v, z0, u, v, z1, 1.4, member);
        if (i < s.n * 2)
            s.Line(u, v, (i % 2) ? z1 : z0, u + 0.5, v, (i % 2) ? z0 : z1, 1.2, member);
    }
}

void DrawPiece(Segment& s, Kind kind, Piece piece) {
    const Heights h = PieceHeights(piece, s.row);
    const int w = s.w;
    // Pillars stand in the water under the middle of every span segment; the ramps rest on an
    // abutment wall.
    if (piece == Piece::Span) {
        const double m = s.n / 2.0;
        s.Block(m - 0.18, m + 0.18, 0.15, w - 0.15, 0, kDeckZ - kDeckDepth, 0, kDeckZ - kDeckDepth, kGrey,
                10);
        // The pillar's shadow on the water side away from the light.
        s.Line(m + 0.2, 0.15, 0, m + 0.2, w - 0.15, 0, 1.0, Shade(kWater, 3));
    } else if (piece == Piece::Ramp) {
        s.Block(0, s.n, 0.05, w - 0.05, 0, h.z0 - kDeckDepth, 0, h.z1 - kDeckDepth, kSand, 9);
    }
    const double b0 = std::max(0.0, h.z0 - kDeckDepth), b1 = std::max(0.0, h.z1 - kDeckDepth);
    if (kind == Kind::Rail && piece == Piece::Span)
        Truss(s, s.BackV(), false);
    const int deckRamp = kind == Kind::Road ? kGrey : kEarth;
    s.Block(0, s.n, 0, w, b0, h.z0, b1, h.z1, kind == Kind::Road ? kGrey : kSlate, 11);
    // The running surface.
    auto z = [&](double u) { return h.z0 + (h.z1 - h.z0) * u / s.n + 0.01; };
    if (kind == Kind::Road) {
        s.Quad(s.P(0, 0.12, z(0)), s.P(s.n, 0.12, z(s.n)), s.P(s.n, w - 0.12, z(s.n)), s.P(0, w - 0.12, z(0)),
               Shade(deckRamp, 4));
        for (double u = 0.1; u + 0.3 <= s.n; u += 0.5)
            s.Line(u, w / 2.0, z(u), u + 0.25, w / 2.0, z(u + 0.25), 1.0, Shade(kAmber, 13));
        for (double v : {0.18, w - 0.18})
            s.Line(0, v, z(0), s.n, v, z(s.n), 1.0, Shade(kGrey, 13));
    } else {
        s.Quad(s.P(0, 0.15, z(0)), s.P(s.n, 0.15, z(s.n)), s.P(s.n, w - 0.15, z(s.n)), s.P(0, w - 0.15, z(0)),
               Shade(kEarth, 7));
        for (double u = 0.0625; u < s.n; u += 0.125) {
            const Pt a = s.P(u, 0.22, z(u)), b = s.P(u, w - 0.22, z(u));
            s.c.ThickLine(a.x, a.y, b.x, b.y, 1.6, Shade(kEarth, 3));
        }
        for (double v : {w * 0.38, w * 0.62})
            s.Line(0, v, z(0) + 1, s.n, v, z(s.n) + 1, 1.0, Shade(kIce, 12));
    }
    if (kind == Kind::Rail && piece == Piece::Span) {
        Truss(s, s.FrontV(), true);
    } else {
        Railing(s, s.BackV(), h, kind == Kind::Rail);
        Railing(s, s.FrontV(), h, kind == Kind::Rail);
    }
}

// One strip record: the canvas columns the edge cell shows, from the top of the canvas down to the
// cell's lowest corner; its offset is the strip's height, so that row lands on the cell's point.
void StripRecord(std::string& out, const Segment& s, int cellX, int cellY) {
    const bool first = cellX == 0, second = cellY == s.Y1();
    const int index = cellX + cellY;
    const int x0 = index * 32 + (first ? 0 : 32);
    const int w = first && second ? 64 : 32;
    const int h = s.BoxY(cellX, cellY) + 32;
    Put32(out, 1);
    Put32(out, static_cast<uint32_t>(h));
    Put32(out, static_cast<uint32_t>(w));
    Put32(out, static_cast<uint32_t>(h));
    Put32(out, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t p = s.c.Get(x0 + x, y);
            // The strip loader fades this index; the art never uses it.
            if (p == 195)
                p = 196;
            if (p >= kEffectFirst && p <= kEffectLast)
                p = EffectFreeIndex(p);
            out.push_back(static_cast<char>(p));
        }
    Put32(out, 0); // the image record's end
    Put32(out, 0); // no mask strip
}

void PartRecord(std::string& out, Kind kind, Piece piece, int columns, int width) {
    Put32(out, kRows);
    Put32(out, static_cast<uint32_t>(columns));
    for (int row = 0; row < kRows; ++row) {
        Segment s(row, columns, width);
        DrawPiece(s, kind, piece);
        // Strip a + b of the row: the cells on the two front edges, left to right.
        for (int i = 0; i < columns + width - 1; ++i) {
            const int x = i <= s.Y1() ? 0 : i - s.Y1();
            const int y = i <= s.Y1() ? i : s.Y1();
            StripRecord(out, s, x, y);
        }
    }
}

std::string BridgeFile(const Bridge& b) {
    std::string out = "BRIDGE ";
    out += b.kind == Kind::Road ? "road" : "rail";
    out += " 101 deck std"; // 24 characters, so the kind byte sits at offset 25
    out.push_back('\n');
    out.push_back(static_cast<char>(b.kind == Kind::Road ? 6 : 7));
    out.push_back(1); // extra byte
    Put32(out, static_cast<uint32_t>(b.width));
    Put32(out, 1); // deck height in levels
    Put32(out, 0); // no span limit
    Put32(out, 2); // end count
    Put16(out, b.price);
    Put16(out, b.running);
    PartRecord(out, b.kind, Piece::Span, kSpanColumns, b.width);
    PartRecord(out, b.kind, Piece::Ramp, 1, b.width);
    PartRecord(out, b.kind, Piece::End, 1, b.width);
    std::string name(64, '\0');
    std::copy_n(b.file, std::min<size_t>(63, std::char_traits<char>::length(b.file)), name.begin());
    out += name;
    return out;
}

} // namespace

bool WriteBridges(const std::filesystem::path& folder) {
    const Bridge bridges[] = {{"公路橋", Kind::Road, 2, 120, 4}, {"鐵路橋", Kind::Rail, 1, 160, 6}};
    for (const Bridge& b : bridges)
        if (!WriteFileBytes(folder / "SplitBuildings" / (host::Cp950ToUtf8(b.file) + ".bsf"), BridgeFile(b)))
            return false;
    return true;
}

} // namespace datagen
