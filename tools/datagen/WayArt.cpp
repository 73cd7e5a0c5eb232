#include "WayArt.h"

#include "transport/network/WayDrawingBands.h"

#include "Paint.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace datagen {
namespace {

// Every piece is drawn in the view plane of its own cell: (vx, vy) from -0.5 to 0.5 across the cell,
// vx running to the upper right of the screen and vy to the lower right, as the map shows a cell at
// rotation 0. A frame is bottom-aligned in its band like the drawing places it: the band's tile box
// (64 x 32) ends `hang` rows above the band's bottom.
constexpr double kSqrt2 = 1.41421356237;
constexpr double kOneLane = 0.3;  // half-width of a one-lane deck, in cells
constexpr double kTwoLane = 0.8;  // of a two-lane deck
constexpr double kRailBed = 0.28; // of a ballast bed

struct ScreenVec {
    double x, y;
};
ScreenVec ToScreen(double vx, double vy) {
    return {(vx + vy) * 32, (vy - vx) * 16};
}

uint32_t Mix(int x, int y, uint32_t seed) {
    uint32_t h = seed * 2654435761u ^ static_cast<uint32_t>(x) * 40503u ^ static_cast<uint32_t>(y) * 9973u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

// Where a point lies on a piece: inside it or not, the distance along it in screen pixels and the
// position across it from -1 to 1 (the sign is the side).
struct Place {
    bool inside = false;
    double along = 0;
    double across = 0;
};

using Plan = std::function<Place(double vx, double vy)>;

// A straight band: across value nx*vx + ny*vy - c, at most `half`; along the direction (ax, ay).
Plan Line(double nx, double ny, double c, double half, double ax, double ay) {
    const double len = std::hypot(ax, ay);
    const ScreenVec s = ToScreen(ax / len, ay / len);
    const double pxPerUnit = std::hypot(s.x, s.y);
    return [=](double vx, double vy) {
        Place p;
        const double q = nx * vx + ny * vy - c;
        p.inside = std::abs(q) <= half;
        p.across = q / half;
        p.along = (vx * ax + vy * ay) / len * pxPerUnit;
        return p;
    };
}

// The eight curves from a straight way to a diagonal one: in through the middle of an edge (0 upper
// left, 1 upper right, 2 lower right, 3 lower left), out through the corner the diagonal leaves by.
Plan Curve(int frame, double half, double offset = 0) {
    static const double kEdge[4][2] = {{0, -0.5}, {0.5, 0}, {0, 0.5}, {-0.5, 0}};
    // Even frames turn a straight way onto the diagonal on its right, odd ones onto the diagonal on
    // its left; two frames on is the same curve a quarter turn on, as the view turns.
    const int f = (frame % 8 + 8) % 8;
    const int e = f % 2 ? (f / 2) % 4 : (f / 2 + 3) % 4;
    const double ex = kEdge[e][0], ey = kEdge[e][1];
    const double hx = -ex * 2, hy = -ey * 2; // heading into the cell
    const double px = hy, py = -hx;          // its perpendicular
    const double s = f % 2 ? 1 : -1;
    const double cx = 0.5 * (hx + s * px), cy = 0.5 * (hy + s * py);
    // The curve as a polyline of a quadratic through the cell's centre, shifted across for wide ways.
    std::vector<ScreenVec> pts;
    std::vector<std::pair<double, double>> view;
    for (int k = 0; k <= 48; ++k) {
        // The middle control point is the cell's centre, the origin, so only the ends weigh in.
        const double t = k / 48.0, a = (1 - t) * (1 - t), d = t * t;
        double vx = a * ex + d * cx, vy = a * ey + d * cy;
        // Normal of the curve for the offset.
        const double tx = 2 * (1 - t) * (0 - ex) + 2 * t * (cx - 0),
                     ty = 2 * (1 - t) * (0 - ey) + 2 * t * (cy - 0);
        const double tl = std::hypot(tx, ty);
        vx += offset * (ty / tl);
        vy += offset * (-tx / tl);
        view.emplace_back(vx, vy);
    }
    return [=](double vx, double vy) {
        Place p;
        double best = 1e9, along = 0, run = 0, side = 1;
        for (size_t k = 0; k + 1 < view.size(); ++k) {
            const double ax = view[k].first, ay = view[k].second;
            const double bx = view[k + 1].first, by = view[k + 1].second;
            const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
            double t = l2 > 0 ? ((vx - ax) * dx + (vy - ay) * dy) / l2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double qx = ax + dx * t - vx, qy = ay + dy * t - vy;
            const double dist = std::hypot(qx, qy);
            const ScreenVec seg = ToScreen(dx, dy);
            const double segPx = std::hypot(seg.x, seg.y);
            if (dist < best) {
                best = dist;
                along = run + t * segPx;
                side = (dx * (vy - ay) - dy * (vx - ax)) >= 0 ? 1 : -1;
            }
            run += segPx;
        }
        p.inside = best <= half;
        p.across = side * best / half;
        p.along = along;
        return p;
    };
}

Plan Union(Plan a, Plan b) {
    return [=](double vx, double vy) {
        const Place pa = a(vx, vy);
        if (pa.inside)
            return pa;
        return b(vx, vy);
    };
}

// The plans of the frame tables: one-lane pieces (nine frames) and two-lane pieces (thirteen).
Plan OneLanePlan(int frame, double half) {
    const double d = half * kSqrt2;
    switch (frame) {
    case 1:
        return Line(1, 0, 0, half, 0, 1);
    case 2:
    case 3:
    case 4:
        return Line(-1, 1, frame == 2 ? 0 : (frame == 3 ? 1 : -1), d, 1, 1);
    case 5:
    case 6:
    case 7:
        return Line(1, 1, frame == 5 ? 0 : (frame == 6 ? -1 : 1), d, 1, -1);
    default:
        return Line(0, 1, 0, half, 1, 0);
    }
}

Plan TwoLanePlan(int frame, double half) {
    const double d = half * kSqrt2;
    static const double kHorizontal[4] = {0.5, 1.5, -0.5, -1.5};
    static const double kVertical[4] = {-0.5, -1.5, 0.5, 1.5};
    switch (frame) {
    case 1:
        return Line(0, 1, -0.5, half, 1, 0);
    case 2:
        return Line(1, 0, -0.5, half, 0, 1);
    case 3:
        return Line(1, 0, 0.5, half, 0, 1);
    case 4:
    case 5:
    case 6:
    case 7:
        return Line(-1, 1, kHorizontal[frame - 4], d, 1, 1);
    case 8:
    case 9:
    case 10:
    case 11:
        return Line(1, 1, kVertical[frame - 8], d, 1, -1);
    default:
        return Line(0, 1, 0.5, half, 1, 0);
    }
}

enum class Material { Asphalt, Asphalt2, Ballast, RailDeck, HighDeck };

struct Piece {
    Plan plan;
    Material material = Material::Asphalt;
    // Raise of the top face above the part's own lift, at the cell's centre, and its climb per cell
    // along (rx, ry) for slopes.
    double raise = 0;
    double climb = 0;
    double rx = 0, ry = 0;
    int thickness = 0;
};

// The top face's colour at a place, for the material; `edge` is set on the outer rim.
uint8_t FaceColour(const Piece& piece, const Place& p, int gx, int gy, bool litSide) {
    const double a = std::abs(p.across);
    const uint32_t n = Mix(gx >> 1, gy, 77);
    switch (piece.material) {
    case Material::Asphalt:
    case Material::Asphalt2: {
        const bool two = piece.material == Material::Asphalt2;
        if (a > (two ? 0.9 : 0.84))
            return litSide ? Shade(kGrey, 12) : Shade(kGrey, 3); // parapet
        if (a > (two ? 0.84 : 0.74))
            return Shade(kGrey, 10); // edge line
        const double mark = two ? std::abs(p.across) * 0.8 * 36 : std::abs(p.across) * 0.3 * 36;
        const double period = std::fmod(std::abs(p.along) + 64, 8);
        if (mark < 1.0 && period < 4)
            return two ? Shade(kGrey, 14) : Shade(kAmber, 12);
        return n % 1000 < 70 ? Shade(kGrey, 5) : Shade(kGrey, 6);
    }
    case Material::Ballast:
    case Material::RailDeck:
    case Material::HighDeck: {
        const bool deck = piece.material != Material::Ballast;
        const double bedEdge = deck ? 0.62 : 1.0;
        if (deck && a > 0.86)
            return litSide ? Shade(kGrey, 12) : Shade(kGrey, 3);
        if (deck && a > bedEdge)
            return Shade(kGrey, piece.material == Material::HighDeck ? 11 : 10);
        const double acrossPx = p.across * bedEdge * kRailBed * 36 * (deck ? 1.6 : 1.0);
        const double rail = std::abs(std::abs(acrossPx) - 3.5);
        if (rail < 0.55)
            return Shade(kGrey, 14);
        if (std::abs(acrossPx) < 6 && std::fmod(std::abs(p.along) + 64, 4) < 1.6)
            return Shade(kEarth, 3); // sleeper
        const uint32_t k = n % 1000;
        if (a > 0.85 && !deck)
            return Shade(kEarth, 5);
        return k < 150 ? Shade(kEarth, 6) : (k < 300 ? Shade(kGrey, 8) : Shade(kEarth, 8));
    }
    }
    return Shade(kGrey, 6);
}

// Paints a piece into a band: the side faces below the rim first, then the top face, clipped to the
// cell's diamond so that neighbouring cells meet without a seam.
void PaintPiece(Canvas& c, int boxTop, const Piece& piece) {
    const int rows = c.Height();
    std::vector<int8_t> face(64 * rows, 0);
    struct Sample {
        int x, y;
        uint8_t colour;
    };
    std::vector<Sample> sides, tops;
    // The lit side of the piece: the one whose outward normal points up or left on the screen.
    for (int sub = 0; sub < 64; ++sub) {
        for (int gx = 0; gx < 64; ++gx) {
            const double fy = sub * 0.5 + 0.25, fx = gx + 0.5;
            const double sx = fx - 32, sy = fy - 16;
            if (std::abs(sx) / 32 + std::abs(sy) / 16 > 1)
                continue;
            const double vx = (sx / 32 - sy / 16) / 2, vy = (sx / 32 + sy / 16) / 2;
            const Place p = piece.plan(vx, vy);
            if (!p.inside)
                continue;
            const double rise = piece.raise + piece.climb * (vx * piece.rx + vy * piece.ry);
            const int y = boxTop + static_cast<int>(std::floor(fy - rise));
            // The side of the rim: up-screen neighbours across the rim are the lit side.
            const Place up = piece.plan(vx + 0.05, vy - 0.05);
            const Place down = piece.plan(vx - 0.05, vy + 0.05);
            const bool lit = !up.inside;
            tops.push_back({gx, y, FaceColour(piece, p, gx, y, lit)});
            if (!down.inside && piece.thickness > 0) {
                // A side face: lit where the rim faces the lower left, shaded where it faces the lower right.
                const bool leftFacing = piece.plan(vx - 0.05, vy).inside && !piece.plan(vx, vy + 0.05).inside;
                for (int k = 1; k <= piece.thickness; ++k) {
                    const uint8_t colour = k == piece.thickness ? Shade(kGrey, 2)
                                           : leftFacing         ? Shade(kGrey, 7)
                                                                : Shade(kGrey, 9);
                    sides.push_back({gx, y + k, colour});
                }
            }
        }
    }
    for (const Sample& s : sides)
        if (s.y >= 0 && s.y < rows)
            c.Put(s.x, s.y, s.colour);
    for (const Sample& s : tops)
        if (s.y >= 0 && s.y < rows) {
            c.Put(s.x, s.y, s.colour);
            face[s.y * 64 + s.x] = 1;
        }
    // A dark line under each steel rail: the pixel below a rail pixel that is ballast.
    for (int y = rows - 2; y >= 0; --y)
        for (int x = 0; x < 64; ++x)
            if (c.Get(x, y) == Shade(kGrey, 14) && face[(y + 1) * 64 + x] &&
                c.Get(x, y + 1) != Shade(kGrey, 14))
                c.Put(x, y + 1, Shade(kGrey, 3));
}

// The shadow of a piece on the ground, thrown a little down and to the right; the loader thins it to
// a checker board.
void PaintShadow(Canvas& c, const Plan& plan) {
    for (int gy = 0; gy < 32; ++gy)
        for (int gx = 0; gx < 64; ++gx) {
            const double sx = gx + 0.5 - 32, sy = gy + 0.5 - 16;
            if (std::abs(sx) / 32 + std::abs(sy) / 16 > 1)
                continue;
            const double ox = sx - 5, oy = sy - 3;
            const double vx = (ox / 32 - oy / 16) / 2, vy = (ox / 32 + oy / 16) / 2;
            if (plan(vx, vy).inside)
                c.Put(gx, gy, Shade(kGrey, 2));
        }
}

// A round pillar from the ground (box row 16 plus `ground`) up to `top` rows above the box's centre.
void PaintColumn(Canvas& c, int boxTop, double halfWidth, double top, double ground) {
    const double bottomY = boxTop + 16 + ground + 1;
    const double topY = boxTop + 16 - top;
    for (int y = static_cast<int>(std::floor(topY)); y < static_cast<int>(bottomY); ++y) {
        if (y < 0 || y >= c.Height())
            continue;
        for (int x = static_cast<int>(32 - halfWidth); x < static_cast<int>(32 + halfWidth); ++x) {
            const double u = (x + 0.5 - 32) / halfWidth; // -1 left .. 1 right
            uint8_t colour = u < -0.3 ? Shade(kGrey, 12) : (u < 0.35 ? Shade(kGrey, 10) : Shade(kGrey, 8));
            if (u > 0.75)
                colour = Shade(kGrey, 3);
            c.Put(x, y, colour);
        }
    }
}

void PaintFoot(Canvas& c, int boxTop, double halfWidth, bool water, double ground) {
    const double cy = boxTop + 16 + ground;
    if (water) {
        c.FillEllipse(32, cy + 1, halfWidth + 4, (halfWidth + 4) / 2, Shade(kIce, 13));
        c.FillEllipse(32, cy + 1, halfWidth + 2, (halfWidth + 2) / 2, Shade(kWater, 8));
        PaintColumn(c, boxTop, halfWidth, 12, ground);
        return;
    }
    PaintColumn(c, boxTop, halfWidth, 12, ground - 2);
    IsoBox(c, 32, cy - (halfWidth + 3) / 2 - 1, halfWidth + 3, (halfWidth + 3) / 2, 3, kGrey, 10, kGrey, 8);
}

// A pier cap: a concrete head across the way, its top `top` pixels above the part's lift.
void PaintCap(Canvas& c, int boxTop, double halfW, double top) {
    IsoBox(c, 32, boxTop + 16 - halfW / 2 - top + 5, halfW, halfW / 2, 5, kGrey, 11, kGrey, 9);
    OutlineBox(c, 32, boxTop + 16 - halfW / 2 - top + 5, halfW, halfW / 2, 5, Shade(kGrey, 3), false);
}

// The frame-to-picture rules of the sheets.
enum class Kind {
    OneLaneDeck,
    TwoLaneDeck,
    OneLaneCap,
    TwoLaneCap,
    OneLanePillar,
    TwoLanePillar,
    RailPillar,
    GroundRail,
    RailDeck,
    RailCap,
    RailCurve,
    RailCurveDeck,
    Branch,
    BranchDeck,
    Junction1,
    Junction2,
    Terminal1,
    Terminal2,
    RailTerminal,
    Ramp1,
    Ramp2,
    Shadow1,
    Shadow2,
    RailShadow,
    CurveShadow1,
    CurveShadow2,
    RailCurveShadow,
    BranchShadow,
    HighPillar,
    HighDeck,
};

// Branch frames: blocks of four, one block a quarter turn on from the last. Frames 0 and 1 of a block
// lie along vx in even blocks, 2 and 3 in odd ones (the others along vy); frames 1 and 2 are the
// cells the diverging way leaves from.
Plan BranchPlan(int frame, double half) {
    const int o = frame / 4, sub = frame % 4;
    const bool alongX = (o + (sub >= 2 ? 1 : 0)) % 2 == 0;
    Plan straight = alongX ? Line(0, 1, 0, half, 1, 0) : Line(1, 0, 0, half, 0, 1);
    if (sub == 1)
        return Union(straight, Curve(2 * o, half));
    if (sub == 2)
        return Union(straight, Curve(2 * o + 5, half));
    return straight;
}

// A terminal frame u * width + c: u / 3 picks the axis and the rising direction (0 along vx rising
// with it, 1 along vx falling, 2 along vy rising, 3 along vy falling), u % 3 the first, a middle or the
// last cell along the axis. The frame of the end the slope climbs to (the last of a rising group, the
// first of a falling one) lies flat where the slope ends, at the deck's height: the drawing lifts the
// terminal's frames 5 pixels, so the flat face stands 5 below the slope's centre.
Piece TerminalPiece(int frame, int width, bool rail) {
    const int u = frame / width, c = frame % width;
    const int group = u / 3;
    const bool top = group % 2 == 0 ? u % 3 == 2 : u % 3 == 0;
    const bool alongX = group < 2;
    const double sign = group % 2 == 0 ? 1 : -1;
    Piece p;
    const double half = rail ? kRailBed * 1.6 : (width == 2 ? kTwoLane : kOneLane);
    const double centre = width == 2 ? (c == 0 ? 0.5 : -0.5) : 0;
    p.plan = alongX ? Line(0, 1, centre, half, 1, 0) : Line(1, 0, centre, half, 0, 1);
    p.material = rail ? Material::RailDeck : (width == 2 ? Material::Asphalt2 : Material::Asphalt);
    p.raise = (rail ? 6 : 10) - (top ? 5 : 0);
    p.climb = top ? 0 : 10 * sign;
    p.rx = alongX ? 1 : 0;
    p.ry = alongX ? 0 : 1;
    p.thickness = 4;
    return p;
}

// A ramp frame 4c + 2p + up (slope), or 8 + 4c + 2p (the flat road beside the crossing).
Piece RampPiece(int frame, int lanes) {
    const bool flat = frame >= 8;
    const int f = frame % 8, c = f / 4, axis = (f / 2) % 2, up = f % 2;
    Piece p;
    const double half = lanes == 2 ? kTwoLane : kOneLane;
    const double centre = lanes == 2 ? (c == 0 ? 0.5 : -0.5) : 0;
    // Axis 0 runs along vy (down the screen to the right), axis 1 along vx (up to the right).
    p.plan = axis == 0 ? Line(1, 0, centre, half, 0, 1) : Line(0, 1, centre, half, 1, 0);
    p.material = lanes == 2 ? Material::Asphalt2 : Material::Asphalt;
    if (!flat) {
        p.raise = 5;
        p.climb = 10;
        // Climbing towards the top of the screen: against vy on axis 0, with vx on axis 1.
        const double s = up ? 1 : -1;
        p.rx = axis == 1 ? s : 0;
        p.ry = axis == 0 ? -s : 0;
        p.thickness = 3;
    }
    return p;
}

Canvas RenderFrame(Kind kind, int frame, int rows, int hang) {
    Canvas c(64, rows);
    const int boxTop = rows - 32 - hang;
    Piece p;
    switch (kind) {
    case Kind::OneLaneDeck:
        p = {OneLanePlan(frame, kOneLane), Material::Asphalt, 5, 0, 0, 0, 5};
        PaintPiece(c, boxTop, p);
        break;
    case Kind::TwoLaneDeck:
        p = {TwoLanePlan(frame, kTwoLane), Material::Asphalt2, 5, 0, 0, 0, 5};
        PaintPiece(c, boxTop, p);
        break;
    case Kind::OneLaneCap:
    case Kind::RailCap:
        PaintCap(c, boxTop, 10, kind == Kind::RailCap ? 2 : 5);
        break;
    case Kind::TwoLaneCap:
        PaintCap(c, boxTop, 13, 5);
        break;
    case Kind::OneLanePillar:
    case Kind::RailPillar:
        if (frame == 0)
            PaintColumn(c, boxTop, 4, 11, 0);
        else if (frame <= 2)
            PaintFoot(c, boxTop, 4, frame == 1, 0);
        break;
    case Kind::TwoLanePillar:
        if (frame == 13)
            PaintFoot(c, boxTop, 5, true, 0);
        else
            PaintColumn(c, boxTop, 5, 11, 0);
        break;
    case Kind::GroundRail:
        p = {OneLanePlan(frame, kRailBed), Material::Ballast, 0, 0, 0, 0, 1};
        PaintPiece(c, boxTop, p);
        break;
    case Kind::RailDeck:
        p = {OneLanePlan(frame, kRailBed * 1.6), Material::RailDeck, 6, 0, 0, 0, 4};
        PaintPiece(c, boxTop, p);
        break;
    case Kind::RailCurve:
        p = {Curve(frame, kRailBed), Material::Ballast, 0, 0, 0, 0, 1};
        PaintPiece(c, boxTop, p);
        break;
    case Kind::RailCurveDeck:
        p = {Curve(frame, kRailBed * 1.6), Material::RailDeck, 1, 0, 0, 0, 4};
        PaintPiece(c, boxTop, p);
        break;
    case Kind::Branch:
        p = {BranchPlan(frame, kRailBed), Material::Ballast, 0, 0, 0, 0, 1};
        PaintPiece(c, boxTop, p);
        break;
    case Kind::BranchDeck:
        p = {BranchPlan(frame, kRailBed * 1.6), Material::RailDeck, 1, 0, 0, 0, 4};
        PaintPiece(c, boxTop, p);
        break;
    case Kind::Junction1:
        p = {Curve(frame, kOneLane), Material::Asphalt, 5, 0, 0, 0, 5};
        PaintPiece(c, boxTop, p);
        break;
    case Kind::Junction2:
        p = {Curve(frame / 2, kTwoLane * 0.62, frame % 2 ? 0.5 : -0.5), Material::Asphalt2, 5, 0, 0, 0, 5};
        PaintPiece(c, boxTop, p);
        break;
    case Kind::Terminal1:
        PaintPiece(c, boxTop, TerminalPiece(frame, 1, false));
        break;
    case Kind::Terminal2:
        PaintPiece(c, boxTop, TerminalPiece(frame, 2, false));
        break;
    case Kind::RailTerminal:
        PaintPiece(c, boxTop, TerminalPiece(frame, 1, true));
        break;
    case Kind::Ramp1:
        PaintPiece(c, boxTop, RampPiece(frame, 1));
        break;
    case Kind::Ramp2:
        PaintPiece(c, boxTop, RampPiece(frame, 2));
        break;
    case Kind::Shadow1:
        PaintShadow(c, OneLanePlan(frame, kOneLane));
        break;
    case Kind::Shadow2:
        PaintShadow(c, TwoLanePlan(frame, kTwoLane));
        break;
    case Kind::RailShadow:
        PaintShadow(c, OneLanePlan(frame, kRailBed * 1.6));
        break;
    case Kind::CurveShadow1:
        PaintShadow(c, Curve(frame, kOneLane));
        break;
    case Kind::CurveShadow2:
        PaintShadow(c, Curve(frame / 2, kTwoLane * 0.62, frame % 2 ? 0.5 : -0.5));
        break;
    case Kind::RailCurveShadow:
        PaintShadow(c, Curve(frame, kRailBed * 1.6));
        break;
    case Kind::BranchShadow:
        PaintShadow(c, BranchPlan(frame, kRailBed * 1.6));
        break;
    case Kind::HighPillar:
    case Kind::HighDeck: {
        // The high-speed line runs high on a box girder; its pillar frame carries the girder too.
        if (kind == Kind::HighPillar)
            PaintColumn(c, boxTop, 6, 20 + 14 - 7, 20);
        p = {OneLanePlan(frame, kRailBed * 1.9), Material::HighDeck, 14, 0, 0, 0, 7};
        PaintPiece(c, boxTop, p);
        if (kind == Kind::HighPillar)
            PaintFoot(c, boxTop, 6, false, 20);
        break;
    }
    }
    return c;
}

Canvas AsMask(Canvas c) {
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.Get(x, y))
                c.Put(x, y, 4);
    return c;
}

struct SheetArt {
    int slot;
    const char* name;
    Kind kind;
    bool mask;
};

// The sheets in MapSprites order; a mask sheet holds the silhouettes of its picture's frames.
const SheetArt kSheetArt[] = {
    {13, "小鐵路斜面.bmp", Kind::RailTerminal, false},
    {14, "小單格大斜坡.bmp", Kind::Terminal1, false},
    {15, "小雙格大斜坡.bmp", Kind::Terminal2, false},
    {16, "小鐵路平面.bmp", Kind::GroundRail, false},
    {17, "小鐵路轉彎.bmp", Kind::RailCurve, false},
    {18, "小鐵路平面支線.bmp", Kind::Branch, false},
    {19, "小大安溪橋支線.bmp", Kind::BranchDeck, false},
    {20, "小鐵路彎面.bmp", Kind::RailDeck, false},
    {21, "小鐵路彎墩.bmp", Kind::RailCap, false},
    {22, "小鐵路彎柱.bmp", Kind::RailPillar, false},
    {23, "小鐵路轉彎_2.bmp", Kind::RailCurveDeck, false},
    {24, "小單格高架橋面.bmp", Kind::OneLaneDeck, false},
    {25, "小單格高架橋墩.bmp", Kind::OneLaneCap, false},
    {26, "小單格高架橋柱.bmp", Kind::OneLanePillar, false},
    {27, "小單格高架轉彎.bmp", Kind::Junction1, false},
    {28, "小雙格高架橋面.bmp", Kind::TwoLaneDeck, false},
    {29, "小雙格高架橋墩.bmp", Kind::TwoLaneCap, false},
    {30, "小雙格高架橋柱.bmp", Kind::TwoLanePillar, false},
    {31, "小雙格高架轉彎.bmp", Kind::Junction2, false},
    {32, "小單格斜坡.bmp", Kind::Ramp1, false},
    {33, "小單格斜坡中間.bmp", Kind::Ramp1, false},
    {34, "小雙格斜坡.bmp", Kind::Ramp2, false},
    {35, "小雙格斜坡中間.bmp", Kind::Ramp2, false},
    {36, "小鐵路平面(Mask).bmp", Kind::GroundRail, true},
    {37, "小鐵路轉彎(Mask).bmp", Kind::RailCurve, true},
    {38, "小鐵路平面支線(Mask).bmp", Kind::Branch, true},
    {39, "小大安溪橋支線(Mask).bmp", Kind::BranchDeck, true},
    {40, "小鐵路彎面(Mask).bmp", Kind::RailDeck, true},
    {41, "小鐵路轉彎_2(Mask).bmp", Kind::RailCurveDeck, true},
    {42, "小鐵路斜面(Mask).bmp", Kind::RailTerminal, true},
    {43, "小單格大斜坡(Mask).bmp", Kind::Terminal1, true},
    {44, "小雙格大斜坡(Mask).bmp", Kind::Terminal2, true},
    {45, "小單格高架橋面(Mask).bmp", Kind::OneLaneDeck, true},
    {46, "小單格高架轉彎(Mask).bmp", Kind::Junction1, true},
    {47, "小雙格高架橋面(Mask).bmp", Kind::TwoLaneDeck, true},
    {48, "小雙格高架轉彎(Mask).bmp", Kind::Junction2, true},
    {49, "小單格斜坡(Mask).bmp", Kind::Ramp1, true},
    {50, "小單格斜坡中間(Mask).bmp", Kind::Ramp1, true},
    {51, "小雙格斜坡(Mask).bmp", Kind::Ramp2, true},
    {52, "小雙格斜坡中間(Mask).bmp", Kind::Ramp2, true},
    {66, "鐵路面影.bmp", Kind::Shadow1, false},
    {67, "鐵路轉彎影.bmp", Kind::CurveShadow1, false},
    {68, "鐵路支線影.bmp", Kind::BranchShadow, false},
    {69, "雙高橋面影.bmp", Kind::Shadow2, false},
    {70, "雙高轉彎影.bmp", Kind::CurveShadow2, false},
    {71, "鐵路面影.bmp", Kind::Shadow1, false},
    {72, "鐵路轉彎影.bmp", Kind::CurveShadow1, false},
    {73, "高速鐵路柱.bmp", Kind::HighPillar, false},
    {74, "高速鐵路柱(mask).bmp", Kind::HighPillar, true},
    {75, "高速鐵路面.bmp", Kind::HighDeck, false},
    {76, "高速鐵路面(mask).bmp", Kind::HighDeck, true},
};

Canvas RenderSheet(const SheetArt& art) {
    const waybands::SheetBands* bands = waybands::Find(art.slot);
    const int frames = bands ? bands->frames : 1;
    Canvas sheet(64, waybands::SheetHeight(art.slot));
    for (int f = 0; f < frames; ++f) {
        int top = 0, rows = 0;
        if (!waybands::Band(art.slot, f, &top, &rows))
            continue;
        Canvas frame = RenderFrame(art.kind, f, rows, waybands::Hang(art.slot));
        if (art.mask)
            frame = AsMask(frame);
        sheet.Blit(frame, 0, top, 0);
    }
    return sheet;
}

} // namespace

void AddWaySheets(PackWriter& pack) {
    // Two slots share a name with another (71 and 72 name the rail shadows' pictures): the first
    // picture of a name is the one the pack keeps.
    for (const SheetArt& art : kSheetArt)
        if (!pack.Has(art.name))
            pack.Add(art.name, RenderSheet(art));
}

} // namespace datagen
