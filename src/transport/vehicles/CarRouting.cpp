// How a car is put on the road and how it finds the next tile: ground roads, junction exits chosen
// by a short look-ahead toward the destination, and the bounded junction search of the service
// vehicles.
#include "host/Random.h"
#include "transport/network/DirStep.h"
#include "transport/network/ObjectWalk.h"
#include "transport/network/TerminalTrace.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/CarDUnitClass.h"
#include "transport/vehicles/MotionConstants.h"
#include "transport/vehicles/TurnRecord.h"
#include "world/buildings/BuildingType.h"
#include "world/mapview/MapView.h"
#include "world/units/ConnectionKindBase.h"
#include "world/units/ConnectionUnitClass.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/SectionUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"
#include "world/units/UnitBaseClass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kImpossible = 99999;
constexpr int kNoBest = 100000;
constexpr int kRampNoBest = 10000;
constexpr float kOnGround = 5.0f; // below it a car is on the ground
constexpr int kUTurnPenalty = 10000;
constexpr int kSearchRecords = 100;
constexpr int kSearchDepth = 5;

struct Crossing {
    int sizeX, sizeY, posX, posY;
};

Crossing CrossingOf(uint32_t c) {
    return {static_cast<int>((c >> 8) & 3), static_cast<int>((c >> 6) & 3), static_cast<int>((c >> 4) & 3),
            static_cast<int>((c >> 2) & 3)};
}

int Axis(uint32_t c) {
    return (c >> 12) & 3;
}
int RoadWidth(uint32_t c) {
    return (c >> 6) & 3;
}
int Across(uint32_t c) {
    return (c >> 4) & 3;
}

void Step4(int d, int* dx, int* dy) {
    static constexpr int kStep[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    *dx = kStep[d & 3][0];
    *dy = kStep[d & 3][1];
}

int Distance(int ax, int ay, int bx, int by) {
    const double dx = ax - bx, dy = ay - by;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

// The way code of a cell code word, as MapView::UnitCode answers for it: 3 a road, 4 a junction, 0
// anything else.
int CodeOfCellCode(uintptr_t word, uint32_t* code) {
    const uint32_t family = word & 0xC000;
    if (family != 0x4000 && family != 0xC000)
        return 0;
    *code = static_cast<uint32_t>(word);
    return family == 0x4000 ? 3 : 4;
}

// The map unit of a cell: a node's first unit, or the unit itself.
UnitBaseClass* MapUnitAt(int x, int y) {
    const uintptr_t word = TheMapView.GetUnit(x, y);
    UnitBaseClass* u = UnitOfWord(word);
    if (u && u->type == UnitBaseClass::Node)
        for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next)
            if (UnitBaseClass* held = UnitOfWord(n->held))
                return held;
    return u;
}

// The unit of a cell at a way level (a section or piece at level L - 1 stands at height 10 L); a
// cell's own unit when it is no node.
UnitBaseClass* UnitAtLevel(int x, int y, int level) {
    const uintptr_t word = TheMapView.GetUnit(x, y);
    UnitBaseClass* u = UnitOfWord(word);
    if (!u || u->type != UnitBaseClass::Node)
        return u;
    uintptr_t out = 0;
    TheMapView.FindUnitAtLevel(x, y, level, &out);
    return UnitOfWord(out);
}

bool IsAxisSection(UnitBaseClass* u) {
    if (!u || u->type != UnitBaseClass::Section)
        return false;
    const int t = static_cast<SectionUnitClass*>(u)->GetDirType();
    return t == 1 || t == 2;
}

bool IsDrivenSection(UnitBaseClass* u) {
    if (!u || u->type != UnitBaseClass::Section)
        return false;
    const int t = static_cast<SectionUnitClass*>(u)->GetDirType();
    return t >= 1 && t <= 4;
}

ConnectionUnitClass* AsConnection(UnitBaseClass* u, int kind = -1) {
    if (!u || u->type != UnitBaseClass::Connection)
        return nullptr;
    auto* c = static_cast<ConnectionUnitClass*>(u);
    return kind < 0 || c->KindByte() == kind ? c : nullptr;
}

// Whether the cell holds the unit, itself or in its node chain.
bool CellHolds(int x, int y, const UnitBaseClass* unit) {
    if (!unit || TheMapView.GetUnitKindEx(x, y) != 1)
        return false;
    const uintptr_t word = TheMapView.GetUnit(x, y);
    if (UnitOfWord(word) == unit)
        return true;
    for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next)
        if (n->held == WordOfUnit(unit))
            return true;
    return false;
}

// The station on a cell, itself or held by its node chain.
StationUnitClass* StationOn(int x, int y) {
    const uintptr_t word = TheMapView.GetUnit(x, y);
    UnitBaseClass* u = UnitOfWord(word);
    if (u && u->type == UnitBaseClass::Station)
        return static_cast<StationUnitClass*>(u);
    for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next)
        if (UnitBaseClass* held = UnitOfWord(n->held); held && held->type == UnitBaseClass::Station)
            return static_cast<StationUnitClass*>(held);
    return nullptr;
}

// The category of a station's entry (its slot 6): 2 a bus stop beside the road, 3 a roadside stop.
int StopCategory(const StationUnitClass* s) {
    return s && s->kind ? s->kind->GetCategory() : 0;
}

// The ramp on a cell, itself or in its node chain.
ConnectionUnitClass* RampOn(int x, int y) {
    if (TheMapView.GetUnitKindEx(x, y) != 1)
        return nullptr;
    const uintptr_t word = TheMapView.GetUnit(x, y);
    if (ConnectionUnitClass* c = AsConnection(UnitOfWord(word), ConnectionKindBase::kRamp))
        return c;
    for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next)
        if (ConnectionUnitClass* c = AsConnection(UnitOfWord(n->held), ConnectionKindBase::kRamp))
            return c;
    return nullptr;
}

// The unit a car at height z stands on: the one at its way level, or the ramp that brought it down
// to the road it crosses.
UnitBaseClass* UnitUnderCar(int x, int y, float z) {
    const int level = static_cast<int>(z * 0.1f);
    UnitBaseClass* u = UnitAtLevel(x, y, level > 0 ? level - 1 : 0);
    if (u && u->type != UnitBaseClass::Node)
        return u;
    return RampOn(x, y);
}

// Whether a car at height z heading in d (8-way) finds a way unit at (x, y) that runs that way.
bool WayRunsAlong(int x, int y, float z, int d) {
    UnitBaseClass* u = UnitUnderCar(x, y, z);
    if (AsConnection(u))
        return true;
    if (!IsDrivenSection(u))
        return false;
    switch (static_cast<SectionUnitClass*>(u)->GetDirType()) {
    case 1:
        return d == 0 || d == 2;
    case 2:
        return d == 1 || d == 3;
    case 3:
        return d == 5 || d == 7;
    default:
        return d == 4 || d == 6;
    }
}

// Where a road link leads: the cell of a map-exit marker or the first cell of the piece.
bool LinkCell(const ConnectionUnitClass* link, int* x, int* y) {
    const auto word = reinterpret_cast<uintptr_t>(link);
    if (word == 0)
        return false;
    if (IsMapExitMarker(word)) {
        *x = MapExitColumn(word);
        *y = MapExitRow(word);
    } else {
        *x = link->x;
        *y = link->y;
    }
    return true;
}

// The cell a piece is measured from: a terminal by the end its slope rises toward.
void PiecePoint(const ConnectionUnitClass* piece, int* x, int* y) {
    *x = piece->x;
    *y = piece->y;
    if (piece->KindByte() == ConnectionKindBase::kTerminal && piece->slope >= 1) {
        *x = piece->x2;
        *y = piece->y2;
    }
}

// The ramp's road link on a side along its axis: link 0 leads on toward +x or +y, link 1 back.
ConnectionUnitClass* RampLinkToward(const ConnectionUnitClass* ramp, int d) {
    const bool alongX = ramp->dirType == 2;
    if (alongX ? d == 1 : d == 2)
        return ramp->GetRoadLink(0);
    if (alongX ? d == 3 : d == 0)
        return ramp->GetRoadLink(1);
    return nullptr;
}

} // namespace

int CarDUnitClass::Start() {
    int x = static_cast<int>(position[0]), y = static_cast<int>(position[1]);
    const int kindEx = TheMapView.GetUnitKindEx(x, y);
    uint32_t code = 0;
    const int codeKind = TheMapView.GetCode(x, y, &code);
    if (kindEx == 0) {
        state = kCarFinished;
        return 0;
    }
    // A station, a building or a single unit faces the way the car leaves it by; it counts as a road
    // of width 0.
    bool faced = false;
    int d = 0;
    if (kindEx == 1 && codeKind != 3) {
        UnitBaseClass* u = MapUnitAt(x, y);
        if (u && u->type == UnitBaseClass::Station)
            d = (static_cast<StationUnitClass*>(u)->direction + 3) % 4;
        else if (u && u->type == UnitBaseClass::Building)
            d = (UnitDirection(u) + 3) % 4;
        else
            return StartOnUnit(x, y);
        faced = true;
    } else if (kindEx == 2) {
        d = (static_cast<int>((TheMapView.GetUnit(x, y) >> 12) & 3) + 3) % 4;
        faced = true;
    } else if (codeKind != 3) {
        state = kCarFinished;
        return 0;
    }
    if (faced)
        code = 0;
    const int axis = faced ? 0 : Axis(code), U = RoadWidth(code), W = Across(code);
    if (axis == 1) {
        if (U == 1 || (U == 3 && W == 1))
            d = destination[1] > y ? 2 : 0;
        else if (U == 2 || U == 3)
            d = W > 0 ? 0 : 2;
    } else if (axis == 2) {
        if (U == 1 || (U == 3 && W == 1))
            d = destination[0] > x ? 1 : 3;
        else if (U == 2)
            d = W == 1 ? 1 : 3;
        else if (U == 3)
            d = W > 0 ? 3 : 1;
    }
    if (U <= 1) {
        int ax = x, ay = y;
        StepDir8(d, &ax, &ay);
        if (TheMapView.GetCode(ax, ay, nullptr) == 0 && TheMapView.GetUnitKindEx(ax, ay) != 1)
            d = (d + 2) % 4;
    }
    SetDir(d);
    SetExit(d);
    SetLane(1);
    SetNextType(kTileWay);
    if (U != 0) {
        int e, rx, ry;
        if (ExitCost(x, y, d, 0, &e, &rx, &ry) == kImpossible) {
            d = (d + 2) % 4;
            SetDir(d);
            SetExit(d);
            if (U == 2) {
                if (axis == 1)
                    x += W != 0 ? -1 : 1;
                else
                    y += W != 0 ? -1 : 1;
            }
        }
    }
    GetWayPoint(x, y, d, Lane(), position);
    position[2] = 0.0f;
    return SetOff(x, y);
}

int CarDUnitClass::SetOff(int x, int y) {
    wayPoint[0] = position[0], wayPoint[1] = position[1], wayPoint[2] = position[2];
    Relist(x, y);
    FindNextWay(x, y);
    if (state == kCarFinished)
        return 0;
    state = kCarDriving;
    Move();
    return 1;
}

int CarDUnitClass::StartOnUnit(int x, int y) {
    UnitBaseClass* u = MapUnitAt(x, y);
    int axis = 0, index = 0;
    if (IsDrivenSection(u)) {
        auto* s = static_cast<SectionUnitClass*>(u);
        axis = s->GetDirType();
        index = s->IndexOf(x, y);
    } else if (ConnectionUnitClass* c = AsConnection(u)) {
        axis = c->dirType;
        index = c->GetEndAt(x, y);
    }
    if (axis < 1 || axis > 4 || (axis > 2 && u->type != UnitBaseClass::Section)) {
        state = kCarFinished; // junctions and pieces without an axis are not started on
        return 0;
    }
    const int W = u->GetWidth();
    int d;
    switch (axis) {
    case 1:
        d = W <= 1 ? (destination[1] > y ? 2 : 0) : (index != 0 ? 0 : 2);
        break;
    case 2:
        d = W <= 1 ? (destination[0] > x ? 1 : 3) : (index == 1 ? 1 : 3);
        break;
    case 3: // the band runs +x-y (5) and -x+y (7); a one-lane car heads toward its destination
        d = W <= 1 ? (destination[1] > y ? 7 : 5) : (index != 0 ? 7 : 5);
        break;
    default: // +x+y (6) and -x-y (4)
        d = W <= 1 ? (destination[1] > y ? 6 : 4) : (index != 0 ? 6 : 4);
        break;
    }
    // One of the lanes W - 1 .. 2W - 1, and never past the fourth.
    const int lane = std::min(host::rand() % (W + 1) - 1 + W, 3);
    SetLane(lane < 0 ? 0 : lane);
    SetNextType(kTileUnit);
    SetDir(d);
    SetExit(d < 4 ? d : d - 4);
    GetWayPoint(x, y, d, Lane(), position, W);
    // On the deck at the height the way points of the piece have.
    int level = u->GetLevel() + 1;
    if (ConnectionUnitClass* c = AsConnection(u)) {
        level = c->GetHeightAt(x, y, 0);
        if (level != 0)
            ++level;
    }
    position[2] = 10.0f * static_cast<float>(std::max(level, 0));
    return SetOff(x, y);
}

void CarDUnitClass::FindNextWay(int x, int y) {
    if (IsBus() && TheCarServices.nextStop)
        TheCarServices.nextStop(this, x, y);
    if (state == kCarFinished)
        return;
    // The piece the car stands on when it is a connection: it decides the level of the next cell.
    ConnectionUnitClass* here = AsConnection(UnitUnderCar(x, y, wayPoint[2]));
    int nx = x, ny = y;
    NextTile(&nx, &ny);
    if (state == kCarFinished)
        return;
    int kindEx = TheMapView.GetUnitKindEx(nx, ny);
    UnitBaseClass* unit = nullptr;
    if (kindEx == 1) {
        unit = UnitOfWord(TheMapView.GetUnit(nx, ny));
        if (unit && unit->type == UnitBaseClass::Node) {
            int L = static_cast<int>(wayPoint[2] * 0.1f);
            if (here && here->KindByte() == ConnectionKindBase::kRamp && CellHolds(nx, ny, here)) {
                // Still on the ramp: down at the road it crosses or on its slope.
                unit = here;
            } else {
                if (here) {
                    L = here->GetHeightAt(nx, ny, here->KindByte() == ConnectionKindBase::kRamp ? 0 : 1);
                    if (L != 0)
                        ++L;
                }
                if (L <= 0 && TheMapView.GetCode(nx, ny, nullptr) == 3) {
                    kindEx = 3; // the ground road under the way
                    unit = nullptr;
                } else {
                    unit = UnitAtLevel(nx, ny, L - 1);
                    if (!unit)
                        kindEx = 0;
                }
            }
        }
    }
    bool turnNeeded = false;
    uint16_t remembered = flags;
    auto remember = [&] {
        remembered = flags;
        turnNeeded = true;
    };
    auto swapped = [](uint16_t f) {
        return static_cast<uint16_t>((f & ~0xFF) | ((f & 0x0F) << 4) | ((f >> 4) & 0x0F));
    };
    uint32_t code = 0;
    const int codeKind = kindEx == 3 ? TheMapView.GetCode(nx, ny, &code) : 0;
    const int from = NextType();
    if (kindEx == 1) {
        int L = 0;
        ConnectionUnitClass* piece = AsConnection(unit);
        const int pieceKind = piece ? piece->KindByte() : 0;
        // Sections, terminals, junctions, ramps and level crossings are driven on; rail joints,
        // rail branches and anything else end the car.
        const bool station = unit && unit->type == UnitBaseClass::Station;
        if (!station && !IsDrivenSection(unit) && pieceKind != ConnectionKindBase::kTerminal &&
            pieceKind != ConnectionKindBase::kJunction && pieceKind != ConnectionKindBase::kRamp &&
            pieceKind != ConnectionKindBase::kCrossing) {
            state = kCarFinished;
            return;
        }
        if (from == kTileCrossing && Dir() != Exit()) {
            remember();
            SetDir(Exit());
        } else if (from == kTileWay) {
            SetDir(Exit());
        }
        SetNextType(kTileUnit);
        const int W = unit->GetWidth();
        if (station) {
            // A roadside stop is driven through like the road it stands on.
            if (StopCategory(static_cast<StationUnitClass*>(unit)) == StationTypeBase::kBusStop)
                SetNextType(kTileWay);
        } else if (!piece) {
            L = unit->GetLevel() + 1;
        } else {
            L = piece->GetHeightAt(nx, ny, 0);
            if (L != 0)
                ++L;
            if (pieceKind == ConnectionKindBase::kTerminal) {
                SetExit(Dir());
                if ((piece->dirType == 2) == (Exit() == 0 || Exit() == 2)) {
                    state = kCarFinished; // met across its axis
                    return;
                }
            } else if (pieceKind == ConnectionKindBase::kRamp) {
                if (Dir() != Exit()) {
                    remember();
                    remembered = swapped(remembered);
                }
            } else if (pieceKind == ConnectionKindBase::kCrossing) {
                // A level crossing is a way cell on the ground.
                if (from == kTileUnit)
                    SetExit(Dir());
                else if (Dir() != Exit())
                    SetDir(Exit());
                SetNextType(kTileWay);
            }
        }
        GetWayPoint(nx, ny, Dir(), Lane(), wayPoint, W);
        wayPoint[2] = 10.0f * static_cast<float>(L > 0 ? L : 0);
        if (turnNeeded && Dir() < 4) {
            const MotionPoint a{position[0], position[1], position[2]};
            const MotionPoint b{wayPoint[0], wayPoint[1], wayPoint[2]};
            PlanTurn4(a, b, static_cast<uint8_t>(remembered & 0xFF), speed > 0.01f ? speed : 0.01f, &turn);
        }
        return;
    }
    if (codeKind == 3) {
        if (Dir() != Exit()) {
            if (from == kTileCrossing)
                remember();
            else if (from == kTileWay)
                SetDir(Exit());
            else {
                remember();
                remembered = swapped(remembered);
            }
        }
        const bool atDestination = nx == destination[0] && ny == destination[1];
        if (!IsBus() && (code & 0xC) != 0 && TheMapView.PieceConnects(nx, ny, Dir()) == 1 &&
            (state == kCarNew || atDestination)) {
            // The marked end of a road: turn right into the road that goes on from it.
            SetExit((Dir() + 1) % 4);
            StepDir8(Exit(), &nx, &ny);
            remember();
        }
        if (!IsService() && atDestination)
            destination[0] = 0;
        if (from == kTileUnit)
            SetExit(Dir());
        SetNextType(kTileWay);
        SetLane(ChooseLane(nx, ny));
    } else if (codeKind == 4) {
        if (from == kTileCrossing && Dir() != Exit())
            remember();
        SetDir(Exit());
        SetNextType(kTileCrossing);
    }
    GetWayPoint(nx, ny, Exit(), Lane(), wayPoint);
    wayPoint[2] = 0.0f;
    if (turnNeeded) {
        const MotionPoint a{position[0], position[1], position[2]};
        const MotionPoint b{wayPoint[0], wayPoint[1], wayPoint[2]};
        PlanTurn4(a, b, static_cast<uint8_t>(remembered & 0xFF), speed > 0.01f ? speed : 0.01f, &turn);
    }
}

void CarDUnitClass::NextTile(int* x, int* y) {
    switch (NextType()) {
    case kTileWay: {
        int dx, dy;
        Step4(Exit(), &dx, &dy);
        *x += dx;
        *y += dy;
        break;
    }
    case kTileCrossing:
        if (IsService() && junctions >= kServiceJunctionLimit) {
            state = kCarFinished;
            return;
        }
        if (IsService()) {
            ++junctions;
            SearchExit(x, y);
        } else {
            ChooseExit(x, y);
        }
        break;
    default:
        UnitStep(x, y);
        break;
    }
}

void CarDUnitClass::UnitStep(int* x, int* y) {
    rampLevel = 0;
    const int sx = *x, sy = *y;
    UnitBaseClass* u = UnitUnderCar(sx, sy, wayPoint[2]);
    ConnectionUnitClass* piece = AsConnection(u);
    const int pieceKind = piece ? piece->KindByte() : 0;
    int d = Dir();
    if (pieceKind == ConnectionKindBase::kRamp) {
        RampStep(piece, x, y);
        return;
    }
    if (pieceKind == ConnectionKindBase::kTerminal) {
        if (!piece->GetRoadLink(0) && wayPoint[2] == 0.0f) {
            d = (d + 2) % 4;
            SetDir(d);
        }
        StepPastObject(d, x, y, u);
        SetExit(d);
    } else if (pieceKind == ConnectionKindBase::kJunction) {
        // Onto the other way of the junction: a straight way turns onto the diagonal and back.
        if (d < 4)
            SetExit(d);
        // Traffic whose pair leads off the way (the diagonal joins from the other side) keeps on
        // through the junction.
        const int nd = DirPairCode(d, piece->slope);
        int px = sx, py = sy;
        StepDir8(nd, &px, &py);
        if (WayRunsAlong(px, py, wayPoint[2], nd))
            d = nd;
        SetDir(d);
        StepDir8(d, x, y);
    } else if (u && u->type == UnitBaseClass::Station) {
        // Into a stop and out again the way it came.
        d = (d + 2) % 4;
        SetDir(d);
        StepPastObject(d, x, y, u);
        SetExit(d);
    } else if (IsDrivenSection(u) && (d < 4) == IsAxisSection(u)) {
        StepPastObject(d, x, y, u);
        // On its last cell the walk comes back to where it started: the way goes on past the end.
        if (*x == sx && *y == sy) {
            StepDir8(d, x, y);
            // A lane of a diagonal beside the one its junction lies on ends next to the junction.
            if (d >= 4 && !AsConnection(UnitUnderCar(*x, *y, wayPoint[2]), ConnectionKindBase::kJunction)) {
                const int cells[2][2] = {{*x, sy}, {sx, *y}};
                for (const auto& c : cells)
                    if (AsConnection(UnitUnderCar(c[0], c[1], wayPoint[2]), ConnectionKindBase::kJunction)) {
                        *x = c[0], *y = c[1];
                        break;
                    }
            }
        }
        if (d < 4)
            SetExit(d);
    } else {
        state = kCarFinished;
        return;
    }
    // Meeting a ramp: the cars that leave by it keep to its lower lane, the others to the one above.
    if (ConnectionUnitClass* ramp = RampOn(*x, *y); ramp && ramp != piece) {
        const int W = ramp->GetWidth();
        if (std::abs(*x - sx) + std::abs(*y - sy) == 1) {
            if (Dir() == RampExit(ramp)) {
                if (Lane() == W - 1)
                    SetLane(std::min(W, 3));
            } else {
                SetLane(std::max(W - 1, 0));
            }
        } else {
            int ax = *x, ay = *y;
            static constexpr int kAside[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
            ax += kAside[Dir() & 3][0];
            ay += kAside[Dir() & 3][1];
            if (CellHolds(ax, ay, ramp))
                *x = ax, *y = ay;
        }
    }
    if (*x == sx && *y == sy)
        state = kCarFinished;
}

int CarDUnitClass::RampExit(ConnectionUnitClass* ramp) const {
    const int cx = (ramp->x + ramp->x2) / 2, cy = (ramp->y + ramp->y2) / 2;
    const bool alongX = ramp->dirType == 2;
    int best = kRampNoBest, bestDir = Dir() & 3;
    for (int d = 0; d < 4; ++d) {
        int cost = kImpossible;
        if (alongX == (d == 1 || d == 3)) {
            int lx, ly;
            if (LinkCell(RampLinkToward(ramp, d), &lx, &ly))
                cost = Distance(destination[0], destination[1], lx, ly);
        } else {
            int e, rx, ry;
            cost = ExitCost(cx, cy, d, 0, &e, &rx, &ry);
        }
        if (cost < best) {
            best = cost;
            bestDir = d;
        }
    }
    return bestDir;
}

void CarDUnitClass::RampStep(ConnectionUnitClass* ramp, int* x, int* y) {
    const int x1 = ramp->x, y1 = ramp->y, x2 = ramp->x2, y2 = ramp->y2;
    const int W = ramp->GetWidth();
    const bool alongX = ramp->dirType == 2;
    const int a = alongX ? *x : *y, a1 = alongX ? x1 : y1, a2 = alongX ? x2 : y2;
    const int h = (a2 - a1) / 2;
    const int sx = *x, sy = *y;
    if (a - a1 == h || a2 - a == h) {
        // Down at the way it crosses: onto it, or up the slope on either side.
        const int d = RampExit(ramp);
        SetDir(d);
        if (alongX) {
            const int next[4][2] = {{x2 - h, y1 - 1}, {x2 - h + 1, y2}, {x1 + h, y2 + 1}, {x1 + h - 1, y1}};
            *x = next[d][0], *y = next[d][1];
        } else {
            const int next[4][2] = {{x2, y1 + h - 1}, {x2 + 1, y2 - h}, {x1, y2 - h + 1}, {x1 - 1, y1 + h}};
            *x = next[d][0], *y = next[d][1];
        }
        if (alongX == (d == 1 || d == 3))
            SetLane(std::max(W - 1, 0));
        else if (Lane() == W - 1)
            SetLane(std::min(W, 3));
        return;
    }
    if (Lane() == W - 1 && (a == a1 || a == a2)) {
        // The lower lane leaves the upper way: down to the middle of the ramp.
        const int mid = a == a1 ? a1 + h : a2 - h;
        (alongX ? *x : *y) = mid;
        rampLevel = static_cast<uint8_t>(ramp->GetLevel());
        return;
    }
    rampLevel = 0;
    StepPastObject(Dir(), x, y, ramp);
    if (wayPoint[2] < kOnGround)
        rampLevel = static_cast<uint8_t>(ramp->GetLevel());
    SetExit(Dir() & 3);
    if (*x == sx && *y == sy)
        state = kCarFinished;
}

int CarDUnitClass::ExitCost(int x, int y, int direction, int turn, int* exit, int* reachedX,
                            int* reachedY) const {
    const int e = TurnDir(direction, turn);
    *exit = e;
    int dx, dy;
    Step4(e, &dx, &dy);
    uint32_t start = 0;
    bool inJunction = TheMapView.GetCode(x, y, &start) == 4;
    Crossing c = inJunction ? CrossingOf(start) : Crossing{0, 0, 0, 0};
    const int x0 = x - c.posX, y0 = y - c.posY;
    auto inRect = [&](int px, int py) {
        return inJunction && px >= x0 && px < x0 + c.sizeX && py >= y0 && py < y0 + c.sizeY;
    };
    const int P = turn == 2 && !IsService() ? kUTurnPenalty : 0;
    const bool privateCar = !IsService() && tag == kNoBusRoute;
    bool left = false, aside = false;
    int cx = x, cy = y;
    const int bound = TheMapView.width + TheMapView.height + 4;
    // Read once: the scan's stores and calls leave the car as it is.
    const int destX = destination[0], destY = destination[1];
    int result = kImpossible;
    // The cell reached is handed out once, on the way out: a store through the pointers in the loop
    // would make every map read of the scan load the map's fields again.
    struct Reached {
        int *outX, *outY;
        int x = 0, y = 0;
        ~Reached() { *outX = x, *outY = y; }
    } reached{reachedX, reachedY};
    for (int n = 0; n < bound; ++n) {
        cx += dx;
        cy += dy;
        reached.x = cx;
        reached.y = cy;
        // Most cells of a scan hold a cell code (or nothing): their one word answers all that the
        // scan asks, without the look-ups a unit needs.
        const _MapUnit* cell = TheMapView.Cell(cx, cy);
        const uintptr_t word = cell ? cell->unit : 0;
        const bool plain = MapView::IsCellCode(word);
        bool passed = false;
        if (!plain && TheMapView.GetUnitKindEx(cx, cy) == 1) {
            // A stop is read before the way it stands on: a roadside stop is driven through, and one
            // beside the road ends the scan.
            StationUnitClass* stop = StationOn(cx, cy);
            const int category = StopCategory(stop);
            if (category == StationTypeBase::kBusStop) {
                if (cx == destX && cy == destY)
                    return Distance(destX, destY, cx, cy) + P;
                passed = true;
            } else if (category == StationTypeBase::kBusStopGrade3) {
                return stop->ContainsTile(destX, destY) ? 0 : kImpossible;
            }
        }
        if (!plain && !passed && TheMapView.GetUnitKindEx(cx, cy) == 1) {
            UnitBaseClass* u = MapUnitAt(cx, cy);
            auto* piece =
                u && u->type == UnitBaseClass::Connection ? static_cast<ConnectionUnitClass*>(u) : nullptr;
            if (piece && piece->KindByte() == ConnectionKindBase::kCrossing) {
                // A level crossing is driven over.
            } else if (piece && piece->KindByte() == ConnectionKindBase::kTerminal) {
                if ((piece->dirType == 2 && dx == 0) || (piece->dirType != 2 && dy == 0))
                    return kImpossible;
                return DistanceFromUnit(piece) + P;
            } else if (ConnectionUnitClass* ramp = RampOn(cx, cy)) {
                // A ramp is met from the way it crosses, at its middle.
                const bool ok = ramp->dirType == 1 ? dx != 0 && std::abs(2 * cy - (ramp->y + ramp->y2)) <= 1
                                                   : dy != 0 && std::abs(2 * cx - (ramp->x + ramp->x2)) <= 1;
                if (!ok)
                    return kImpossible;
                return DistanceFromUnit(ramp) + P;
            } else if (TheMapView.GetCode(cx, cy, nullptr) == 0) {
                return kImpossible;
            }
        }
        uint32_t code = 0;
        const int k = passed ? -1 : (plain ? CodeOfCellCode(word, &code) : TheMapView.GetCode(cx, cy, &code));
        if (k == -1) {
            // through the roadside stop
        } else if (k == 3) {
            left = true;
            if ((Axis(code) == 2 && dx == 0) || (Axis(code) == 1 && dy == 0))
                return kImpossible;
        } else if (k == 4) {
            if (left || !inRect(cx, cy))
                return Distance(destX, destY, cx, cy) + P;
        } else if (!left && !aside && inJunction && (dx == 0 ? c.sizeX != 1 : c.sizeY != 1)) {
            cx -= dx;
            cy -= dy;
            if (dx == 0)
                cx += c.posX == 0 ? 1 : -1;
            else
                cy += c.posY == 0 ? 1 : -1;
            aside = true;
            continue;
        } else {
            if (privateCar && left)
                return Distance(destX, destY, cx, cy) + P;
            return kImpossible;
        }
        if (std::abs(destX - cx) + std::abs(destY - cy) <= 1)
            return 1;
    }
    return result;
}

int CarDUnitClass::DistanceFromUnit(ConnectionUnitClass* piece) const {
    int px, py;
    PiecePoint(piece, &px, &py);
    int best = Distance(destination[0], destination[1], px, py);
    for (int i = 0; i < 2; ++i) {
        // A link may be a marker for a way that runs off the map: its cell is measured, never read
        // as a piece.
        ConnectionUnitClass* link = piece->GetRoadLink(i);
        const auto word = reinterpret_cast<uintptr_t>(link);
        if (!word)
            continue;
        int lx, ly;
        if (IsMapExitMarker(word))
            LinkCell(link, &lx, &ly);
        else
            PiecePoint(link, &lx, &ly);
        best = std::min(best, Distance(destination[0], destination[1], lx, ly));
    }
    return best;
}

void CarDUnitClass::ChooseExit(int* x, int* y) {
    static constexpr int kTurns[4] = {0, 1, -1, 2};
    int best = kNoBest, bestExit = Exit();
    for (int t : kTurns) {
        int e, rx, ry;
        const int cost = ExitCost(*x, *y, Dir(), t, &e, &rx, &ry);
        if (cost < best) {
            best = cost;
            bestExit = e;
        }
    }
    SetExit(bestExit);
    if (!IsBus() && !IsService() && Distance(destination[0], destination[1], *x, *y) < best) {
        // Every way leads farther: head for the other side of the map instead.
        destination[0] = static_cast<int16_t>(TheMapView.width - destination[0]);
        destination[1] = static_cast<int16_t>(TheMapView.height - destination[1]);
    }
    LeaveJunction(x, y, bestExit, Dir());
}

void CarDUnitClass::SearchExit(int* x, int* y) {
    struct Record {
        int16_t x, y;
        uint8_t parent, direction, depth;
        int32_t cost;
    };
    Record table[kSearchRecords];
    // The records' cells once more, packed, for the test of a cell already reached.
    int32_t seenX[kSearchRecords], seenY[kSearchRecords];
    int count = 0;
    auto add = [&](const Record& r) {
        seenX[count] = r.x;
        seenY[count] = r.y;
        table[count++] = r;
    };
    static constexpr int kFirstTurns[4] = {0, 1, -1, 2};
    for (int t : kFirstTurns) {
        int e, rx, ry;
        const int cost = ExitCost(*x, *y, Dir(), t, &e, &rx, &ry);
        if (cost != kImpossible)
            add({static_cast<int16_t>(rx), static_cast<int16_t>(ry), 255, static_cast<uint8_t>(e), 0, cost});
    }
    for (int i = 0; i < count && count < kSearchRecords; ++i) {
        const Record r = table[i];
        if (r.depth >= kSearchDepth)
            break;
        if (r.cost == 1)
            continue; // already at the destination
        for (int t : {0, 1, -1}) {
            int e, rx, ry;
            const int cost = ExitCost(r.x, r.y, r.direction, t, &e, &rx, &ry);
            if (cost == kImpossible)
                continue;
            // Whether any record lies within a cell of it, all of them tested without a branch (a
            // difference of -1, 0 or 1 is one of 0, 1 and 2 once moved up by one).
            int seen = 0;
            for (int j = 0; j < count; ++j)
                seen |= (static_cast<uint32_t>(seenX[j] - rx + 1) <= 2u) &
                        (static_cast<uint32_t>(seenY[j] - ry + 1) <= 2u);
            if (seen)
                continue;
            add({static_cast<int16_t>(rx), static_cast<int16_t>(ry), static_cast<uint8_t>(i),
                 static_cast<uint8_t>(e), static_cast<uint8_t>(r.depth + 1), cost});
            if (count >= kSearchRecords)
                break;
        }
    }
    int exit = 0;
    int best = kNoBest, at = -1;
    for (int i = 0; i < count; ++i)
        if (table[i].cost < best) {
            best = table[i].cost;
            at = i;
        }
    if (at >= 0) {
        // Parents always come before their children, so the walk back ends within the table.
        while (table[at].parent != 255)
            at = table[at].parent;
        exit = table[at].direction;
    }
    SetExit(exit);
    LeaveJunction(x, y, exit, Dir());
}

void CarDUnitClass::LeaveJunction(int* x, int* y, int e, int d) {
    if (IsService())
        SetLane(0);
    else if (e != d)
        SetLane(1);
    uint32_t code = 0;
    const Crossing c = TheMapView.GetCode(*x, *y, &code) == 4 ? CrossingOf(code) : Crossing{1, 1, 0, 0};
    // Before the step: out of the junction's far row or column.
    switch (e) {
    case 0:
        if (c.sizeY == 2 && c.posY == 1)
            --*y;
        break;
    case 1:
        if (c.sizeX == 2 && c.posX == 0)
            ++*x;
        break;
    case 2:
        if (c.sizeY == 2 && c.posY == 0)
            ++*y;
        break;
    default:
        if (c.sizeX == 2 && c.posX == 1)
            --*x;
        break;
    }
    int dx, dy;
    Step4(e, &dx, &dy);
    *x += dx;
    *y += dy;
    // After the step: onto the half of the road that runs this way.
    uint32_t n = 0;
    int nk = TheMapView.GetCode(*x, *y, &n);
    int width = RoadWidth(n), across = Across(n);
    if (nk == 0) {
        if (UnitBaseClass* u = MapUnitAt(*x, *y); u && u->type == UnitBaseClass::Connection) {
            nk = 3;
            width = u->GetWidth();
            across = static_cast<ConnectionUnitClass*>(u)->GetEndAt(*x, *y);
        }
    }
    const Crossing nc = CrossingOf(n);
    switch (e) {
    case 0:
        if (nk == 0 && c.sizeX == 2 && c.posX == 1)
            --*x;
        else if (nk == 3 && width == 2 && across == 0)
            ++*x;
        else if (nk == 4 && nc.sizeX == 2 && nc.posX == 0)
            ++*x;
        break;
    case 1:
        if (nk == 0 && c.sizeY == 2 && c.posY == 1)
            --*y;
        else if (nk == 3 && width == 2 && across == 0)
            ++*y;
        else if (nk == 4 && nc.sizeY == 2 && nc.posY == 0)
            ++*y;
        break;
    case 2:
        if (nk == 0 && c.sizeX == 2 && c.posX == 0)
            ++*x;
        else if (nk == 3 && width == 2 && across == 1)
            --*x;
        else if (nk == 4 && nc.sizeX == 2 && nc.posX == 1)
            --*x;
        break;
    default:
        if (nk == 0 && c.sizeY == 2 && c.posY == 0)
            ++*y;
        else if (nk == 3 && width == 2 && across == 1)
            --*y;
        else if (nk == 4 && nc.sizeY == 2 && nc.posY == 1)
            --*y;
        break;
    }
    if (UnitBaseClass* u = MapUnitAt(*x, *y); u && u->type == UnitBaseClass::Station)
        StepDir8(d, x, y);
}
