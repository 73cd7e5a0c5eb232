/*
 * Drives the road cars from way point to way point in their lanes. Update runs Move, which works
 * out one step, tests it against signals, other cars and level crossings and commits or drops it;
 * Update then sets the next speed and checks that the car is still on a road. Blocked finds the
 * cars nearby through the movers listed on the map cells, so a car must be relisted whenever it
 * changes cell. All cars share one signal clock, and buses and service vehicles report through the
 * hooks in TheCarServices, which may be unset.
 */
#include "transport/vehicles/CarDUnitClass.h"

#include "host/Random.h"
#include "platform/DebugLog.h"
#include "transport/network/Bridge.h"
#include "transport/network/DirStep.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/DirTanTable.h"
#include "transport/vehicles/Distance2D.h"
#include "transport/vehicles/MotionConstants.h"
#include "transport/vehicles/TurnRecord.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionKindBase.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/UnitBaseClass.h"
#include "world/units/WayTypeBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

Pool CarDUnitPool(kCarDUnitPoolSize, sizeof(CarDUnitClass), alignof(CarDUnitClass));
CarServices TheCarServices;
int TrafficSignalPhase = 0;

namespace {

// The motion-table entry of each state's speed factor.
constexpr int kStateEntry[6] = {1, 2, 1, 2, 3, 0};
constexpr int kAccelerationEntry = 4;
constexpr float kElevated = 5.0f;
constexpr int kWaitLimit = 400;
constexpr int kSignalGreenTicks = 70;
constexpr int kSignalRedTicks = 5;
// A step longer than a few tiles is never asked for; the bound keeps a bad speed from looping.
constexpr int kMaxWayPointsPerStep = 8;

int signalTicks = 0;
int signalRemembered = 0;

float Factor(int state) {
    return MotionConstants[kStateEntry[state < 6 ? state : 0]];
}

int CellOf(float w) {
    // A cell is 20 units wide and cells count from 1: 45 gives 2.25 + 1 = 3.25, so cell 3.
    return static_cast<int>(0.05f * w + 1.0f);
}

// The heading index of a 4- or 8-way step code among n picture directions (0 +x, n/4 +y).
int HeadingIndex(int code, int n) {
    // In eighths of a circle: code 2 (+y) is 2, which among 16 pictures is heading 4. Codes 4 to 7
    // are the diagonals.
    static constexpr int kEighths[8] = {6, 0, 2, 4, 5, 7, 1, 3};
    return code >= 0 && code < 8 ? (kEighths[code] * n / 8) % n : 0;
}

// CarDUnitClass::HintCells, inline for the step.
[[gnu::always_inline]] inline CarDUnitClass::CellHint HintOf(const CarDUnitClass& car) {
    // The car's directions 0..3 (-y, +x, +y, -x) are the quarter headings turned back by one.
    const int heading = (car.Dir() + 3) & 3, x = car.listedX, y = car.listedY;
    return {TheMapView.Cell(x, y),
            TheMapView.Cell(x + kQuarterStep[heading][0], y + kQuarterStep[heading][1]), x, y, heading};
}

bool Ahead(int direction, float bx, float by, float ax, float ay) {
    switch (direction) {
    case 0:
        return by < ay;
    case 1:
        return bx > ax;
    case 2:
        return by > ay;
    default:
        return bx < ax;
    }
}

bool AlongX(int direction) {
    return direction == 1 || direction == 3;
}

} // namespace

// The second test sees the result of the first, so a speed just above its target is lowered and
// raised again: 1.0 towards 0.95 by 0.1 passes 0.9 and ends at 1.0. Both branches of the build
// must keep to this.
float SpeedTowards(float speed, float target, float step) {
    // Selects rather than branches: most cars sit within a step of their target and cross it back
    // and forth, in a pattern that no history of the pool's walk foresees.
#ifdef __SSE2__
    const __m128 t = _mm_set_ss(target), a = _mm_set_ss(step);
    __m128 v = _mm_set_ss(speed);
    __m128 m = _mm_cmplt_ss(t, v);
    v = _mm_or_ps(_mm_and_ps(m, _mm_sub_ss(v, a)), _mm_andnot_ps(m, v));
    m = _mm_cmplt_ss(v, t);
    v = _mm_or_ps(_mm_and_ps(m, _mm_add_ss(v, a)), _mm_andnot_ps(m, v));
    return _mm_cvtss_f32(v);
#else
    if (speed > target)
        speed -= step;
    if (speed < target)
        speed += step;
    return speed;
#endif
}

int TurnDir(int direction, int turn) {
    return ((direction + turn) % 4 + 4) % 4;
}

// The turn that leads from b to a, with the wrap between 3 and 0 undone: from 3 to 0 is 1, from 0
// to 3 is -1. A half turn stays 2 or -2, and TurnDir takes either.
int TurnOf(int a, int b) {
    const int t = a - b;
    return t == -3 ? 1 : (t == 3 ? -1 : t);
}

// Phases 1 and 2 last 71 ticks each, because the count has to exceed 70, with 6 ticks of phase 3
// between them so that the junctions can empty. The starting phase 0, in which Move stops nobody,
// leads through phase 3 to phase 1.
void TickTrafficSignals() {
    ++signalTicks;
    if (TrafficSignalPhase != 3) {
        if (signalTicks > kSignalGreenTicks) {
            signalRemembered = TrafficSignalPhase;
            TrafficSignalPhase = 3;
            signalTicks = 0;
        }
    } else if (signalTicks > kSignalRedTicks) {
        TrafficSignalPhase = signalRemembered == 1 ? 2 : 1;
        signalTicks = 0;
    }
}

int TrafficSignalTicks() {
    return signalTicks;
}

void ResetTrafficSignals() {
    TrafficSignalPhase = 0;
    signalTicks = 0;
    signalRemembered = 0;
}

void* CarDUnitClass::operator new(std::size_t) noexcept {
    return CarDUnitPool.New();
}

void CarDUnitClass::operator delete(void* record) noexcept {
    CarDUnitPool.Delete(record);
}

// IsBus reads the tag and KindSpeed the kind, so both are set first. nextStop gets the car before
// the first Update, which runs Start, and the counters are cleared last because that Update may
// have changed them.
CarDUnitClass::CarDUnitClass(int x, int y, int destX, int destY, uint8_t routeTag, CarBaseClass* carKind) {
    kind = carKind;
    tag = routeTag;
    destination[0] = static_cast<int16_t>(destX);
    destination[1] = static_cast<int16_t>(destY);
    position[0] = static_cast<float>(x);
    position[1] = static_cast<float>(y);
    position[2] = 0.0f;
    reference[0] = reference[1] = reference[2] = -1.0f;
    state = kCarNew;
    speed = KindSpeed() * MotionConstants[1];
    if (IsBus() && TheCarServices.nextStop)
        TheCarServices.nextStop(this, x, y);
    Update();
    rampLevel = 0;
    waitCount = 0;
}

// The car leaves its cell's list first; otherwise the map would keep a pointer to a dead record.
CarDUnitClass::~CarDUnitClass() {
    Unlink();
    if (IsBus() && TheCarServices.busGone)
        TheCarServices.busGone(tag);
    if (IsService() && TheCarServices.vehicleGone)
        TheCarServices.vehicleGone(this);
}

// A negative listedX means the car is on no list, so a second call does nothing.
void CarDUnitClass::Unlink() {
    if (listedX >= 0)
        TheMapView.RemoveMover(listedX, listedY, this);
    listedX = listedY = -1;
}

void CarDUnitClass::MoveListing(int x, int y) {
    Unlink();
    if (TheMapView.Cell(x, y)) {
        TheMapView.AddMover(x, y, this);
        listedX = static_cast<int16_t>(x);
        listedY = static_cast<int16_t>(y);
    }
}

bool CarDUnitClass::IsBus() const {
    return TheCarServices.busRouteCount && tag < TheCarServices.busRouteCount();
}

float CarDUnitClass::KindSpeed() const {
    return kind ? kind->speedValue : 1.0f;
}

int CarDUnitClass::GetDirection() {
    const int n = GetDirectionCount();
    return TheDirTanTable.QuantizeOr(reference[0], reference[1], position[0], position[1], n,
                                     HeadingIndex(Dir(), n));
}

int CarDUnitClass::GetDirectionCount() {
    return kind && kind->sheet ? kind->directions : 8;
}

int CarDUnitClass::GetLength() {
    return kind && kind->length ? kind->length : 9;
}

int CarDUnitClass::GetWidth() {
    return kind && kind->width ? kind->width : 4;
}

void CarDUnitClass::GetHalfSize(float* halfLength, float* halfWidth) {
    if (!kind || !kind->sheet) {
        DUnitBaseClass::GetHalfSize(halfLength, halfWidth);
        return;
    }
    if (halfLength)
        *halfLength = kind->halfLength;
    if (halfWidth)
        *halfWidth = kind->halfWidth;
}

// Answers 0 while the car goes on and 3 when it has finished, has waited too long or is lost.
int CarDUnitClass::Update() {
    if (state == kCarNew)
        Start();
    else if (state != kCarFinished && !TestFlag && speed > 0.01f)
        Move();
    const int cx = CellOf(position[0]), cy = CellOf(position[1]);
    const float s = KindSpeed();
    const float f = Factor(state);
    if (IsService()) {
        if (AtDestination(cx, cy)) {
            // The hook is asked only while the vehicle still rolls, so one that stands at its
            // target does not report again. An answer of 0, or no hook, ends the vehicle;
            // otherwise it stops here and stays.
            if (speed > 0.01f && (!TheCarServices.vehicleArrived || TheCarServices.vehicleArrived(this) == 0))
                return 3;
            speed = 0.0f;
        } else {
            // A vehicle brought to a halt less than 5 cells from its target reports too, and the
            // answer is ignored. It then takes its full speed at once, without the gradual change
            // other cars make.
            if (speed < 0.01f && std::abs(cx - destination[0]) + std::abs(cy - destination[1]) < 5 &&
                TheCarServices.vehicleArrived)
                TheCarServices.vehicleArrived(this);
            speed = s * f * 3.5f;
        }
    } else {
        const int lane = Lane();
        // Higher lanes are faster: with s * f = 1, lanes 0, 1 and 2 aim at 0.8, 1.0 and 1.2 on the
        // ground and at 1.4, 1.6 and 1.8 on an elevated way.
        const float target =
            position[2] < kElevated ? s * f + (lane - 1) * s * f * 0.2f : s * f * (0.2f * lane + 1.4f);
        // Move sets the speed to exactly 0 when something blocks the car, and 400 such updates in
        // a row give it up. A car at a red signal keeps its speed and so is not counted.
        if (speed == 0.0f) {
            if (++waitCount >= kWaitLimit)
                return 3;
        } else {
            waitCount = 0;
        }
        speed = SpeedTowards(speed, target, s * MotionConstants[kAccelerationEntry]);
    }
    if (state == kCarFinished)
        return 3;
    // Clearance: a car that is not on a road any more is lost.
    bool isLost = false;
    const char* lost = nullptr; // what a service vehicle reports
    // Declared outside the switch because lost may point into it until the log line.
    char text[64];
    const uintptr_t word = TheMapView.GetUnit(cx, cy);
    switch (MapView::UnitKindEx(word)) {
    case 0:
    case 2:
        // A turn may cut across such a cell, so only a car that is not turning is lost here.
        isLost = turn.radius == 0.0f;
        break;
    case 1:
        if (UnitBaseClass* u = UnitOfWord(word)) {
            if (u->type == UnitBaseClass::Section && position[2] <= 0.1f)
                isLost = true, lost = "Is Low ";
            else if (u->type == UnitBaseClass::Connection) {
                auto* c = static_cast<ConnectionUnitClass*>(u);
                if (c->KindByte() == ConnectionKindBase::kTerminal && !c->GetRoadLink(0) &&
                    position[2] == 0.0f)
                    isLost = true, lost = "Is Zero ";
            }
        }
        break;
    default:
        if (position[2] > kElevated) {
            std::snprintf(text, sizeof text, "Is High %d %d %.0f", cx, cy, position[2]);
            isLost = true, lost = text;
        }
        break;
    }
    if (isLost) {
        if (lost && IsService())
            DebugLog("%s\n", lost);
        return 3;
    }
    return 0;
}

bool CarDUnitClass::AtDestination(int x, int y) const {
    if (x == destination[0] && y == destination[1])
        return true;
    // The other half of the road the destination lies on counts: a vehicle that comes the other way
    // drives past on that half and would otherwise circle round its target for good.
    uint32_t here = 0, there = 0;
    if (TheMapView.GetCode(x, y, &here) != 3 ||
        TheMapView.GetCode(destination[0], destination[1], &there) != 3)
        return false;
    // Bits 12 and 13 hold the axis the road runs along, bits 6 and 7 its width. On a road along y,
    // two wide, with the destination at (10, 5), a vehicle at (11, 5) has arrived.
    const int axis = (here >> 12) & 3, width = (here >> 6) & 3;
    if (axis != static_cast<int>((there >> 12) & 3) || width < 2 ||
        width != static_cast<int>((there >> 6) & 3))
        return false;
    const int across = axis == 1 ? std::abs(x - destination[0]) : std::abs(y - destination[1]);
    const bool inLine = axis == 1 ? y == destination[1] : x == destination[0];
    return inLine && across < width;
}

bool CarDUnitClass::IsSignalled() const {
    int x = CellOf(position[0]), y = CellOf(position[1]);
    StepDir8(Dir(), &x, &y);
    uint32_t c = 0;
    if (TheMapView.GetCode(x, y, &c) != 4)
        return true;
    // The code gives the junction's size and this cell's place in it, from which the cells just
    // outside follow: at x = 8 with sizeX 2 and posX 1 they are 6 and 9.
    const int sizeX = (c >> 8) & 3, sizeY = (c >> 6) & 3, posX = (c >> 4) & 3, posY = (c >> 2) & 3;
    // Each side's outside cell, the axis a way must run along to be an arm there, and the cell aside.
    struct Side {
        int x, y, axis, ax, ay;
    };
    const int asideX = posX != 0 ? x - 1 : x + 1, asideY = posY != 0 ? y - 1 : y + 1;
    const Side sides[4] = {{x - 1 - posX, y, 2, x - 1 - posX, asideY},
                           {x + sizeX - posX, y, 2, x + sizeX - posX, asideY},
                           {x, y - 1 - posY, 1, asideX, y - 1 - posY},
                           {x, y + sizeY - posY, 1, asideX, y + sizeY - posY}};
    int arms = 0;
    for (int i = 0; i < 4; ++i) {
        const Side& s = sides[i];
        uint32_t code = 0;
        const int kindCode = TheMapView.GetCode(s.x, s.y, &code);
        if ((kindCode == 3 && static_cast<int>((code >> 12) & 3) == s.axis) || kindCode == 4) {
            ++arms;
            continue;
        }
        if (kindCode != 0)
            continue;
        // A junction two cells wide also looks one cell aside for its arm.
        const bool wide = i < 2 ? sizeY == 2 : sizeX == 2;
        if (!wide)
            continue;
        const int other = TheMapView.GetCode(s.ax, s.ay, &code);
        if (other == 4 || (other == 3 && static_cast<int>((code >> 12) & 3) == s.axis))
            ++arms;
    }
    // Two arms make no more than a bend or a straight way, so signals need at least three.
    return arms > 2;
}

namespace {

// Whether a mover of the chain other than `mover` blocks it from (a, b, c).
bool AnyBlocks(DUnitBaseClass* first, DUnitBaseClass* mover, float a, float b, float c) {
    for (DUnitBaseClass* other = first; other; other = other->nextOnCell)
        if (other != mover && other->HitTest(mover, a, b, c) == 1)
            return true;
    return false;
}

} // namespace

int CarDUnitClass::Blocked(int x, int y, float a, float b, float c) {
    return Blocked(x, y, a, b, c, CellHint{});
}

CarDUnitClass::CellHint CarDUnitClass::HintCells() const {
    return HintOf(*this);
}

int CarDUnitClass::Blocked(int x, int y, float a, float b, float c, const CellHint& hint) {
    // The hint's cells are taken on a guess that their test confirms only once the step is known: the
    // reads of the mover lists then need not wait for it.
    const bool onHint = hint.cell && x == hint.x && y == hint.y;
    const _MapUnit* cell = __builtin_expect(onHint, 1) ? hint.cell : TheMapView.Cell(x, y);
    if (!cell)
        return 0;
    if (AnyBlocks(cell->movers, this, a, b, c))
        return 1;
    // Only the cell stepped into and the next one in the direction of the step are searched. A
    // negative heading means there is no such direction, and the first cell has to do.
    const int heading = QuarterHeading(position[0], position[1], a, b);
    if (heading < 0)
        return 0;
    const _MapUnit* beyond =
        __builtin_expect(onHint && heading == hint.heading, 1)
            ? hint.next
            : TheMapView.Cell(x + kQuarterStep[heading][0], y + kQuarterStep[heading][1]);
    return beyond && AnyBlocks(beyond->movers, this, a, b, c) ? 1 : 0;
}

// Works the step out on copies and commits it at the end. By then the search for way points may
// have changed wayPoint, flags and turn, so a blocked car gets them back through restore.
void CarDUnitClass::Move() {
    const MotionPoint old{position[0], position[1], position[2]};
    float savedWay[3] = {wayPoint[0], wayPoint[1], wayPoint[2]};
    const uint16_t savedFlags = flags;
    const TurnRecord savedTurn = turn;
    const float step = speed;
    auto restore = [&] {
        wayPoint[0] = savedWay[0], wayPoint[1] = savedWay[1], wayPoint[2] = savedWay[2];
        flags = savedFlags;
        turn = savedTurn;
        speed = 0.0f;
    };
    // Red signal: the car waits just short of the junction, keeping its speed.
    if (!IsService() && NextType() == kTileCrossing) {
        const float d = std::max(std::fabs(wayPoint[0] - position[0]), std::fabs(wayPoint[1] - position[1]));
        const float h = static_cast<float>(GetLength() / 2);
        // The window is one step deep and catches the car just before it comes within half its
        // length of the way point: with length 9 and step 2 that is 4 < d <= 6. A car already
        // closer drives on.
        if (h < d && d <= h + step) {
            const int dir = Dir();
            const bool stops = TrafficSignalPhase == 3 ||
                               (TrafficSignalPhase == 1 && (dir == 0 || dir == 2)) ||
                               (TrafficSignalPhase == 2 && (dir == 1 || dir == 3));
            if (stops && IsSignalled())
                return;
        }
    }
    const CellHint hint = HintOf(*this);
    MotionPoint from = old, out = old;
    float left = step;
    for (int i = 0; i < kMaxWayPointsPerStep && left > 0.0f; ++i) {
        const MotionPoint to{wayPoint[0], wayPoint[1], wayPoint[2]};
        // A positive rest is the distance still to go, so the step is used up. Otherwise its
        // amount is what remains of the step: 3 units with the way point 2 away leave 1 for the
        // next stretch.
        const float rest = turn.radius == 0.0f ? StepStraight(from, to, left, &out)
                                               : StepTowards4(from, to, left, &out, &turn);
        if (rest > 0.0f)
            break;
        out = to;
        // Cleared before FindNextWay, which may set up the next turn.
        turn.radius = 0.0f;
        left = -rest;
        FindNextWay(CellOf(to.x), CellOf(to.y));
        if (state == kCarFinished)
            break;
        from = out;
    }
    const int nx = CellOf(out.x), ny = CellOf(out.y);
    if (Blocked(nx, ny, out.x, out.y, out.z, hint)) {
        restore();
        return;
    }
    // A level crossing that a train holds: stop short of it. The way left is only measured near the
    // car's length from the way point.
    const float len = static_cast<float>(GetLength());
    if (Distance2DJustShort(wayPoint[0] - out.x, wayPoint[1] - out.y, len, step)) {
        static constexpr float kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        const int e = Exit() & 3;
        const int ax = CellOf(out.x + kStep[e][0] * len), ay = CellOf(out.y + kStep[e][1] * len);
        // While the front stays in the car's own cell no test is made, so a car already on the
        // crossing can drive off it. CanPass answers 1 when the car has to stop.
        if (ax != nx || ay != ny) {
            UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(ax, ay));
            if (u && u->type == UnitBaseClass::Connection &&
                static_cast<ConnectionUnitClass*>(u)->CanPass() == 1) {
                restore();
                return;
            }
        }
    }
    Relist(nx, ny);
    reference[0] = old.x, reference[1] = old.y, reference[2] = old.z;
    position[0] = out.x, position[1] = out.y, position[2] = out.z;
    if (state == kCarLeavingStop) {
        const float half = kind ? kind->halfLength : 4.0f;
        // With half 4 and step 2 the car counts as driving again from 8 units before the way
        // point.
        if (std::fabs(position[0] - wayPoint[0]) + std::fabs(position[1] - wayPoint[1]) <=
            half + step + 2.0f) {
            state = kCarDriving;
            speed = KindSpeed() * MotionConstants[0];
        }
    }
}

// Bits 0 to 3 mark lanes that are closed or taken, bit 4 a way that leaves no choice of lane, and
// bit 7 a way whose highest lane is 2. So 0x89 closes lanes 0 and 3 and sets that limit.
int CarDUnitClass::GetLaneMask(int x, int y) const {
    int mask;
    uint32_t code = 0;
    if (TheMapView.GetCode(x, y, &code) == 3) {
        switch ((code >> 6) & 3) {
        case 1:
            return 16;
        case 2:
            mask = ((code >> 8) & 15) > 0 ? 0x89 : 1;
            break;
        case 3:
            mask = ((code >> 4) & 3) == 1 ? 12 : 13;
            break;
        default:
            mask = 1;
            break;
        }
    } else {
        UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
        if (!u)
            return 16;
        const int lanes = u->GetWidth();
        if (lanes == 0)
            return 16;
        if (lanes == 1)
            mask = 12;
        else {
            mask = 1;
            // A road bridge whose file sets its lane flag is a two-lane piece.
            if (u->type == UnitBaseClass::Section) {
                auto* s = static_cast<SectionUnitClass*>(u);
                const auto* bridge = s->way && s->way->kind == WayTypeBase::kRoadBridge
                                         ? dynamic_cast<const Bridge*>(s->way)
                                         : nullptr;
                if (bridge && bridge->laneOne == 1)
                    mask = 0x89;
            }
        }
    }
    // Opens lane 0 to service vehicles. The movers are added afterwards, so a car in that lane
    // still marks it as taken.
    if (IsService())
        mask &= ~1;
    for (DUnitBaseClass* m = TheMapView.GetMovers(x, y); m; m = m->nextOnCell)
        if (m != this)
            mask |= 1 << static_cast<CarDUnitClass*>(m)->Lane();
    return mask;
}

int CarDUnitClass::ChooseLane(int x, int y) const {
    const int m = GetLaneMask(x, y);
    int lane = Lane();
    if (IsService()) {
        lane = 0;
        // Lane 0 is preferred; when it is taken the lowest free lane serves, and with all four
        // taken the answer stays 0.
        if (m & 1) {
            lane = 0;
            for (int i = 0; i < 4; ++i)
                if (!(m & (1 << i))) {
                    lane = i;
                    break;
                }
        }
    } else if (state == kCarLeavingStop || std::abs(x - destination[0]) + std::abs(y - destination[1]) < 2 ||
               (m & 16)) {
        lane = 1;
    } else {
        // A car keeps its lane while the next lower one is open; for lane 0, bit 7 stands in for
        // that test. If it is closed, the car takes its own lane when free, else the next higher
        // free one: lane 1 with mask 3 gives 2.
        const bool below = lane == 0 ? (m & 0x80) != 0 : (m & (1 << (lane - 1))) != 0;
        if (below)
            for (int i = 0; i < 4; ++i)
                if (!(m & (1 << i)) && std::abs(lane - i) <= 1) {
                    lane = i;
                    break;
                }
    }
    if (lane == 3 && (m & 0x80))
        lane = 2;
    return lane;
}

void CarDUnitClass::GetWayPoint(int x, int y, int direction, int lane, float* out, int lanes) {
    float cx, cy;
    int32_t h = 0;
    TheMapView.CellToWorld(x, y, &cx, &cy, &h);
    // Lanes are 5 units wide and the offset is the middle of one, 7.5 for lane 1. Lane 0 is moved
    // 2 units further in.
    const float o = 5.0f * lane + 2.5f;
    const float L = static_cast<float>(lane);
    const float shift = lane == 0 ? 2.0f : 0.0f;
    float px = cx, py = cy;
    switch (direction) {
    // The axis directions put the point 1 unit inside the side the car enters by: lane 1 towards
    // +x gives (cx + 1, cy + 12.5).
    case 0:
        px = cx + 20 - o - shift, py = cy + 19;
        break;
    case 1:
        px = cx + 1, py = cy + 20 - o - shift;
        break;
    case 2:
        px = cx + o + shift, py = cy + 1;
        break;
    case 3:
        px = cx + 19, py = cy + o + shift;
        break;
    case 4:
        // On a diagonal of one lane, an offset square to the way is 1.414 times as long when
        // measured along the cell's edge. With more lanes, 0.707 splits the offset into x and y.
        if (lanes < 2)
            px = cx + 19.293f, py = cy + 5.153f + 1.414f * o;
        else
            px = cx + 19.293f - 0.707f * (5 * L - 5), py = cy + 19.293f - 0.707f * 5 * (3 - L);
        break;
    case 5:
        if (lanes < 2)
            px = cx + 14.847f - 1.414f * o, py = cy + 19.293f;
        else
            px = cx + 0.707f * (5 * (3 - L) + 1), py = cy + 19.293f - 0.707f * (5 * L - 5);
        break;
    case 6:
        if (lanes < 2)
            px = cx + 0.707f, py = cy + 14.847f - 1.414f * o;
        else
            px = cx + 0.707f * (5 * L - 4), py = cy + 0.707f * (5 * (3 - L) + 1);
        break;
    case 7:
        if (lanes < 2)
            px = cx + 5.153f + 1.414f * o, py = cy + 0.707f;
        else
            px = cx + 19.293f - 0.707f * 5 * (3 - L), py = cy + 0.707f * (5 * L - 4);
        break;
    default:
        break;
    }
    out[0] = px;
    out[1] = py;
    out[2] = static_cast<float>(h);
}

// Whether this car would stand in the way of the asking one at (x, y, z). The asker is cast to a
// car, so it must be one. With this car's length at 9, nothing 14 units away or further is hit.
int CarDUnitClass::HitTest(DUnitBaseClass* asking, float x, float y, float z) {
    if (!asking || asking == this)
        return 0;
    const float reach = static_cast<float>(GetLength() + 5);
    const float dx = x - position[0], dy = y - position[1];
    if (dx * dx + dy * dy >= reach * reach)
        return 0;
    if (std::fabs(z - position[2]) > kElevated)
        return 0;
    auto* a = static_cast<CarDUnitClass*>(asking);
    const int dA = a->Dir(), eA = a->Exit(), dB = Dir(), eB = Exit();
    const bool sameLane = a->Lane() == Lane();
    if (position[2] >= kElevated) {
        // Elevated ways: lanes are kept apart; in one lane only a car ahead blocks.
        if (!sameLane)
            return 0;
        int r = dA;
        if (dA >= 4) {
            if (std::abs(dB - dA) == 2)
                return 0;
            r = eA;
        }
        if (!Ahead(r & 3, position[0], position[1], x, y))
            return 0;
        if (std::abs(dB - dA) == 2 || std::abs(dB - eA) == 2 || std::abs(eB - dA) == 2)
            return 0;
        if (dA == dB)
            return 1;
        // The two ways cross or bend here. This car blocks only when it leaves across the line
        // between the two: lying mainly ahead in x, it blocks when its exit runs along y.
        const bool xAxis = std::fabs(dx) >= std::fabs(dy);
        return AlongX(eB) == xAxis ? 0 : 1;
    }
    // n compares two headings: 0 is the same, 1 or 3 crossing, 2 opposite. Exits are taken first;
    // the entries replace them when both cars came the same way or their entries differ less than
    // their exits.
    int rA = eA, rB = eB, n = std::abs(eB - eA);
    if (dA == eA && dB == eB) {
        if (n == 0 && !sameLane)
            return 0;
    } else if (n == 2 && dA == dB) {
        rA = dA, rB = dB, n = 0;
    } else if (n == 0 && dA == dB && std::abs(dB - eB) == 2) {
        // Both cars make the same U-turn, so being ahead is measured sideways: entry 0 with exit 2
        // gives 3.
        rA = rB = (dB + 3) % 4;
    } else if ((n == 1 || n == 3) && std::abs(dB - dA) < n) {
        rA = dA, rB = dB, n = std::abs(dB - dA);
    }
    if (n == 2)
        return 0;
    if (!Ahead(rA & 3, position[0], position[1], x, y))
        return 0;
    if (n == 0)
        return sameLane ? 1 : 0;
    // Crossing headings hold up only a car whose next tile is a crossing.
    if (a->NextType() != kTileCrossing)
        return 0;
    const bool xAxis = std::fabs(dx) >= std::fabs(dy);
    return AlongX(rB) == xAxis ? 0 : 1;
}

// Answers the map cell of the way point, not a place on the screen, and also sets the car's height
// to that of the way point.
void CarDUnitClass::GetScreenPosition(int* x, int* y) {
    position[2] = wayPoint[2];
    TheMapView.WorldToCell(wayPoint[0], wayPoint[1], x, y, nullptr);
}

int CarDUnitClass::Draw() {
    if (state == kCarNew || !kind)
        return -1;
    // A level is 10 units high. A climbing car is drawn one level up ahead of time: at height 0
    // with its way point at 20, a is 0, b is 1 and t becomes 1.
    const int a = static_cast<int>((position[2] - 1.0f) * 0.1f);
    const int b = static_cast<int>((wayPoint[2] - 5.0f) * 0.1f);
    int t = b > a ? a + 1 : a;
    if (rampLevel != 0) {
        const int d = (Dir4Of(reference[0], reference[1], position[0], position[1]) + ViewRotation) % 4;
        if (rampLevel == t && (d == 2 || d == 3) &&
            (wayPoint[2] < position[2] || wayPoint[2] - position[2] > 2.0f))
            --t;
    }
    t = std::clamp(t, 0, 4);
    POINT p{};
    TheMapView.WorldToScreen(position[0], position[1], static_cast<float>(static_cast<int>(position[2])), &p);
    kind->Draw(p.x, p.y, reference, position,
               HeadingIndex(Dir(), kind->directions > 0 ? kind->directions : 8), 4, t + 4);
    SoundUpdate();
    return 0;
}

int CarDUnitClass::SoundUpdate() {
    if (!kind)
        return 0;
    POINT p{};
    TheMapView.WorldToScreen(position[0], position[1], static_cast<float>(static_cast<int>(position[2])), &p);
    // One step of acceleration separates driving from standing, because Update gives a blocked car
    // just that much speed again.
    const float s = KindSpeed() * MotionConstants[kAccelerationEntry];
    if (speed > s) {
        const int t = NextType();
        if (t <= 1)
            kind->PlaySound(p.x, p.y, 0);
        else if (t == 2)
            kind->PlaySound(p.x, p.y, 2);
    } else if (IsService() || host::rand() % 1000 > 995) {
        // Other cars sound here by chance, in 4 of 1000 calls (996 to 999).
        kind->PlaySound(p.x, p.y, 1);
    }
    return 0;
}
