/*
 * Loads an aircraft kind from its file and draws the picture of its sheet that matches the heading
 * and the view's rotation. Read collects the parts in locals and moves them into the members after
 * the last check, so a refused file leaves the kind empty, and Draw then paints nothing. The
 * checks on direction count and picture rows are what lets PictureIndex and Draw index the arrays
 * without testing them again.
 */
#include "transport/vehicles/PlaneBaseClass.h"

#include "host/FileSystem.h"
#include "host/Random.h"
#include "host/Win32.h"
#include "platform/DebugLog.h"
#include "platform/FileData.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/Projection.h"
#include "platform/sound/SoundCache.h"
#include "platform/sound/SoundManager.h"
#include "transport/vehicles/DUnitAnimation.h"
#include "transport/vehicles/DirTanTable.h"
#include "transport/vehicles/KindFileReader.h"
#include "transport/vehicles/VehicleSurfaces.h"
#include "world/mapview/MapView.h"

#include <cmath>
#include <cstring>

PlaneBaseClass* PlaneKinds[kPlaneKindCapacity] = {};
int PlaneKindCount = 0;

namespace {

constexpr uint32_t kPlaneType = 2;
constexpr float kMaxBerthOffset = 10000.0f;

} // namespace

PlaneBaseClass::PlaneBaseClass(const char* kindName) {
    if (kindName)
        Load(kindName);
}

PlaneBaseClass::~PlaneBaseClass() {
    Release();
}

// Leaves the members empty, so that it may run again: Read calls it before loading and the
// destructor once more at the end.
void PlaneBaseClass::Release() {
    delete sheet;
    delete[] starts;
    delete[] xOffsets;
    delete[] yOffsets;
    sheet = nullptr;
    starts = xOffsets = yOffsets = nullptr;
    width = directions = 0;
    berthOffset = 0;
    ReleaseKindSound(sound);
    TheDUnitAnimationCache.Release(animation);
    animation = nullptr;
}

bool PlaneBaseClass::Load(const char* kindName) {
    return LoadKindFile(*this, kindName);
}

bool PlaneBaseClass::Read(std::FILE* file, const char* path) {
    Release();
    KindFileReader in{file, "PlaneBaseClass::Load", path};
    char keyword[32] = {};
    in.Header(keyword, sizeof keyword);
    if (!in.failed && std::strcmp(keyword, "DUPLANE") != 0)
        in.Refuse("is not a plane kind file");
    const uint32_t type = in.U32();
    if (in.failed)
        return false;
    if (type != kPlaneType) {
        DebugLog("ERROR:: PlaneBaseClass::Load(%s) is not PLANE DATA!!\n", path);
        return false;
    }
    char kindName[30];
    in.Bytes(kindName, sizeof kindName);
    kindName[sizeof kindName - 1] = '\0';
    FileData* s = nullptr;
    // FileData reads straight from the file rather than through the reader, so it must not start
    // after a failure and has to stand exactly here in the field order.
    if (!in.failed) {
        DDSURFACEDESC desc{};
        s = new FileData(file, &desc, DDSD_CKSRCBLT, DDSCAPS_SYSTEMMEMORY);
        if (!s->surfaces[0])
            in.Refuse("has a picture sheet that cannot be read");
    }
    const int16_t w = in.I16(), n = in.I16();
    const float berth = in.F32();
    // The failure test comes first because s is still null when an earlier read failed.
    if (!in.failed && (!DirTanTable::IsDirectionCount(n) || w < 1 || w > s->width)) {
        DebugLog("ERROR:: PlaneBaseClass::Load(%s) counts n=%d width=%d refused\n", path, n, w);
        in.failed = true;
    }
    if (!in.failed && !(berth >= 0 && berth < kMaxBerthOffset))
        in.Refuse("has a berth offset out of range");
    // One start more than directions: picture i takes the rows from st[i] up to st[i + 1]. After a
    // failure an array may be null, hence the failed test in the loop below.
    int16_t* st = in.Array(n + 1);
    int16_t* xo = in.Array(n);
    int16_t* yo = in.Array(n);
    for (int i = 0; i < n && !in.failed; ++i)
        if (st[i] < 0 || st[i] > st[i + 1] || st[i + 1] > s->height)
            in.Refuse("has picture rows outside its sheet");
    KindSound snd;
    if (in.U32() == 1 && !in.failed)
        in.Sound(&snd);
    char animationName[31] = {};
    in.Bytes(animationName, 30);
    // Nothing has reached the members yet, so the locals are freed here.
    if (in.failed) {
        delete s;
        delete[] st;
        delete[] xo;
        delete[] yo;
        ReleaseKindSound(snd);
        return false;
    }
    FileData::SetColorKey(s, 0, -1);
    std::memcpy(name, kindName, sizeof name);
    sheet = s;
    starts = st, xOffsets = xo, yOffsets = yo;
    width = w, directions = n;
    berthOffset = berth;
    // The record passes to the member with this copy; releasing snd as well would give it back
    // twice.
    sound = snd;
    if (animationName[0])
        animation = TheDUnitAnimationCache.Get(animationName);
    return true;
}

int PlaneBaseClass::PictureIndex(const float* reference, const float* position) const {
    const int n = directions;
    if (!DirTanTable::IsDirectionCount(n))
        return 0;
    // An aircraft that did not move keeps heading 0 rather than indexing with -1.
    const int d = TheDirTanTable.QuantizeOr(reference[0], reference[1], position[0], position[1], n, 0);
    // With 16 directions, a view rotation of 1 and heading 14, the picture is (4 + 14) % 16 = 2.
    return ((ViewRotation * n) / 4 + d) % n;
}

void PlaneBaseClass::Draw(int sx, int sy, const float* reference, const float* position, int ground) {
    if (!sheet)
        return;
    const int pic = PictureIndex(reference, position);
    if (animation)
        animation->Draw(sx, static_cast<int>(sy + position[2]), pic, ground);
    const int zoom = ZoomLevel >= 1 && ZoomLevel <= 3 ? ZoomLevel - 1 : 0;
    const int D = ZoomDivisor >= 1 ? ZoomDivisor : 1;
    LPDIRECTDRAWSURFACE src = sheet->surfaces[zoom];
    LPDIRECTDRAWSURFACE dest = VehicleTarget();
    if (!src || !dest)
        return;
    // Starts of 100 and 148 at a divisor of 2 give the rows 50 to 74, the last exclusive.
    const RECT rect{0, starts[pic] / D, width / D, starts[pic + 1] / D};
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Read lets two neighbouring starts be equal, so a picture may have no rows.
    if (w <= 0 || h <= 0)
        return;
    const int dx = sx - xOffsets[pic] / D, dy = sy - yOffsets[pic] / D;
    BlitVehiclePicture(dest, src, rect, dx, dy, ground == 1, 0, 1);
}

void PlaneBaseClass::PlaySound(int sx, int sy) {
    if (sx < ScreenFullRect.left || sx >= ScreenFullRect.right || sy < ScreenFullRect.top ||
        sy >= ScreenFullRect.bottom)
        return;
    PlayKindSound(sound, -1);
}
