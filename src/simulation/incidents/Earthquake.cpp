/*
 * Runs a whole quake inside its constructor and then keeps only the tallies. Start shakes a
 * picture of the still whole city, removes what collapses, redraws the map, sets the fires and
 * adds the strip entry. The responder counters inherited from the incident serve as the tallies:
 * Damage and StartFires raise them and also use them as their stopping limits, so they must be
 * zero before either runs. Describe later turns the same tallies into the notice. The call blocks
 * until the last frame of the shake has been shown.
 */
#include "simulation/incidents/Earthquake.h"

#include "host/Backend.h"
#include "host/Random.h"
#include "host/Win32.h"
#include "platform/DebugLog.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/Projection.h"
#include "platform/text/StringResources.h"
#include "simulation/economy/CensusSeries.h"
#include "simulation/events/EventManager.h"
#include "simulation/incidents/AccidentEffects.h"
#include "simulation/weather/ParticlePool.h"
#include "world/CensusData.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/mapview/MapView.h"

#include <algorithm>
#include <cstdio>

namespace {

void WaitForInput() {
    host::GetBackend().WaitEvents(0);
}

constexpr ShakeSeams kShakeDefaults = {WaitForInput};

constexpr uint16_t kStyleOk = 0;
constexpr uint16_t kIconInfo = 16;

// A fire at the cell as a random fire would start there; 1 when one was made.
int StartQuakeFire(int x, int y) {
    return TheEventManager.CreateAccident(x, y, kFireAccident);
}

// A random cell off the map's border; false on a map without inner cells.
bool RandomInnerCell(int* x, int* y) {
    const int w = TheMapView.width, h = TheMapView.height;
    // Also guards the remainders below: a width of 2 would divide by zero. A width of 64 gives x
    // from 1 to 62.
    if (w <= 2 || h <= 2)
        return false;
    *x = host::rand() % (w - 2) + 1;
    *y = host::rand() % (h - 2) + 1;
    return true;
}

// The public building kind (0..15) standing on the cell.
int PublicKindAt(int x, int y) {
    // Empty cells, plain cell codes and units that are no building answer 0, just as category 0
    // does. Higher categories are held at 15, so the message number built from the answer stays
    // within 16 of kBuildingDamaged.
    const _MapUnit* c = TheMapView.Cell(x, y);
    if (!c || MapView::IsCellCode(c->unit))
        return 0;
    UnitBaseClass* unit = UnitOfWord(c->unit);
    if (!unit || unit->type != UnitBaseClass::Building)
        return 0;
    const BuildingType* kind = static_cast<BuildingUnitClass*>(unit)->buildingType;
    return kind ? std::min<int>(kind->info.category, 15) : 0;
}

} // namespace

ShakeSeams TheShakeSeams = kShakeDefaults;

void ResetShakeSeams() {
    TheShakeSeams = kShakeDefaults;
}

// Never above 50, the last index ShakeOffset accepts.
int Earthquake::ShakeLength(int magnitude) {
    return magnitude <= 5 ? 30 : magnitude == 6 ? 40 : 50;
}

// Even steps rest at 0 and odd ones jolt, so the picture returns to its middle between jolts. Step
// 1 gives 2, step 3 gives -2, step 31 gives -3 and step 49 gives 6; only the longer shakes get to
// the stronger late table.
int Earthquake::ShakeOffset(int i) {
    if (i < 0 || i > 50 || i % 2 == 0)
        return 0;
    if (i < 30)
        return (i / 2) % 2 == 0 ? 2 : -2;
    static constexpr int kLate[10] = {-3, 3, -4, 4, -4, 6, -6, 6, -6, 6}; // indexes 31..49
    return kLate[(i - 31) / 2];
}

Earthquake::Earthquake(int cx, int cy, uint8_t magnitude) : Incident(cx, cy, kEarthquake) {
    finished = 1;
    // Must be set before Start, since Magnitude() reads it for the length of the shake and the
    // limits of damage and fires.
    sizeOrResult = magnitude;
    Start(0, Cell());
}

int Earthquake::Start(uint32_t, uint32_t) {
    arrivedPolice = arrivedFire = arrivedMedical = 0;
    Shake();
    Damage();
    TheMapView.Redraw(0, 0, nullptr, 1);
    StartFires();
    AddStrip(17, 0);
    DebugLog("Earthquake: magnitude %d at (%d, %d), %d fires\n", Magnitude(), static_cast<int>(x),
             static_cast<int>(y), arrivedFire);
    return 0;
}

void Earthquake::Shake() {
    // The picture is 64 pixels taller than the screen at zoom 1 and is drawn 32 higher, which
    // leaves spare rows above and below for jolts of up to 6 pixels.
    const int height = static_cast<int>(static_cast<float>(ScreenHeight) + 64.0f * ZoomScale);
    LPDIRECTDRAWSURFACE surface = CreateOffscreenSurface(ScreenWidth, height, 0, 0x800);
    if (!surface) {
        // The damage still happens; only the picture of it is lost.
        DebugLog("Earthquake: no %dx%d surface for the shake\n", ScreenWidth, height);
        return;
    }
    // One more row of cells above the visible map, so the jolt never shows an empty edge.
    static constexpr int kUp[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    const int r = ViewRotation >= 0 && ViewRotation <= 3 ? ViewRotation : 0;
    TheMapView.RenderToSurface(TheMapView.centerX + kUp[r][0], TheMapView.centerY + kUp[r][1], surface);
    const int length = ShakeLength(Magnitude());
    const int lift = static_cast<int>(32.0f * ZoomScale);
    int i = 0, step = 1;
    // i climbs to length and then runs back to 0, where the loop ends. Magnitude 5 shows steps 1
    // to 30 and then 29 to 0, 60 frames in all; on the way back step is -1, which also turns each
    // jolt the other way.
    for (;;) {
        const DWORD begun = timeGetTime();
        if (i >= length)
            step = -1;
        i += step;
        const int y = ShakeOffset(i) * step - lift;
        TheParticlePool.Update();
        BltSurface(BackBuffer, 0, y, &ScreenFullRect, surface, nullptr, DDBLT_WAIT, nullptr);
        TheParticlePool.Draw(BackBuffer);
        PresentFrame(1);
        if (i == 0)
            break;
        // The unsigned difference stays right when the millisecond clock wraps round to 0.
        while (timeGetTime() - begun <= static_cast<DWORD>(kFrameMs))
            TheShakeSeams.waitStep();
    }
    surface->Release();
}

void Earthquake::Damage() {
    const int magnitude = Magnitude();
    // Magnitude 5 allows one public building, 6 and 7 allow two. Houses and public buildings
    // together stop at the magnitude, or earlier when the tries run out on unsuitable cells.
    const int publicLimit = magnitude / 6 + 1;
    for (int t = 0; t < kTries && arrivedPolice + arrivedMedical < magnitude; ++t) {
        int cx, cy;
        if (!RandomInnerCell(&cx, &cy))
            return;
        const uint8_t what = CanFireStart(cx, cy);
        if (what == 1) {
            RemoveNode(cx, cy, cx, cy, 4, 1);
            ++arrivedMedical;
        } else if (what == 2 && arrivedPolice < publicLimit) {
            if (TheEventSeams.addMessage) {
                // x goes in the low 16 bits and y in the high ones: (3, 5) becomes 0x00050003. The
                // message is sent before RemoveNode because PublicKindAt reads the building from
                // the cell.
                const uint32_t cell = static_cast<uint16_t>(cx) | static_cast<uint32_t>(cy) << 16;
                TheEventSeams.addMessage(
                    &TheEventManager,
                    static_cast<uint16_t>(EventManager::kBuildingDamaged + PublicKindAt(cx, cy)),
                    static_cast<LPARAM>(cell), 9, 2);
            }
            RemoveNode(cx, cy, cx, cy, 4, 1);
            ++arrivedPolice;
        }
    }
}

void Earthquake::StartFires() {
    for (int t = 0; t < kTries && arrivedFire < Magnitude(); ++t) {
        int cx, cy;
        if (!RandomInnerCell(&cx, &cy))
            return;
        if (CanFireStart(cx, cy) != 0) {
            // Counted also when no fire could be made: the notice tells what the quake set off.
            StartQuakeFire(cx, cy);
            ++arrivedFire;
        }
    }
}

void Earthquake::NoticeText(const Earthquake& q, char* out, int size) {
    auto line = [](unsigned id, int n, char* to, int room) {
        const char* f = LoadStringBuf(id, 2);
        char format[256];
        std::snprintf(format, sizeof format, "%s", f ? f : "");
        return std::snprintf(to, static_cast<size_t>(room), format, n);
    };
    // snprintf answers the length it wanted, which can exceed the room left. Then at reaches size
    // or more and the test below skips the remaining lines; max drops a negative error result.
    int at = std::max(0, line(2233, q.Magnitude(), out, size));
    const int counts[3] = {q.PublicDamaged(), q.HousesCollapsed(), q.FiresStarted()};
    const unsigned ids[3] = {2234, 2235, 2236};
    for (int k = 0; k < 3; ++k)
        if (counts[k] > 0 && at < size)
            at += std::max(0, line(ids[k], counts[k], out + at, size - at));
}

uint32_t Earthquake::Describe(uint32_t, uint32_t) {
    char text[1024];
    NoticeText(*this, text, sizeof text);
    TheEventSeams.showBox(kStyleOk, kIconInfo, text);
    return 1;
}
