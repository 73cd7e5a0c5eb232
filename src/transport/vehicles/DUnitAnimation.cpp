/*
 * Reads vehicle animations from files, draws single frames of them and shares each loaded one
 * among its users by name. An animation is one sheet with its frames stacked as bands of rows,
 * plus a thinned copy; tables give the band edges and the drawing offset of each frame. Read fills
 * these in, and Draw picks sheet, band and zoom from them. The cache owns the animations it hands
 * out: each Get counts one user and needs one matching Release, and the last Release deletes the
 * animation.
 */
#include "transport/vehicles/DUnitAnimation.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "platform/FileData.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/Projection.h"
#include "transport/vehicles/KindFileReader.h"
#include "transport/vehicles/VehicleSurfaces.h"
#include "world/mapview/MapView.h"

#include <cstring>
#include <strings.h>

DUnitAnimationCache TheDUnitAnimationCache;

namespace {

constexpr int kMaxFrames = 256;
constexpr int kCacheGrowth = 5;

} // namespace

DUnitAnimation::DUnitAnimation(const char* name) {
    if (name)
        Load(name);
}

DUnitAnimation::~DUnitAnimation() {
    Release();
}

void DUnitAnimation::Release() {
    delete sheet;
    delete thinned;
    delete[] starts;
    delete[] xOffsets;
    delete[] yOffsets;
    sheet = thinned = nullptr;
    starts = xOffsets = yOffsets = nullptr;
    width = frames = 0;
}

bool DUnitAnimation::Load(const char* name) {
    DebugLog("Load DynamicUnit\\%s.duf\n", name);
    return LoadKindFile(*this, name);
}

bool DUnitAnimation::Read(std::FILE* file, const char* path) {
    // Old contents go first and the members are set only after all checks, so a refused file
    // leaves the animation empty, and Draw then does nothing.
    Release();
    KindFileReader in{file, "DUnitAnimation::Load", path};
    char keyword[32];
    in.Header(keyword, sizeof keyword);
    in.U32(); // the type is not looked at
    if (in.failed)
        return false;
    DDSURFACEDESC desc{};
    auto* s = new FileData(file, &desc, DDSD_CKSRCBLT, DDSCAPS_SYSTEMMEMORY);
    if (!s->surfaces[0]) {
        delete s;
        in.Refuse("has a picture sheet that cannot be read");
        return false;
    }
    const int16_t w = in.I16(), n = in.I16();
    if (!in.failed && (n < 1 || n > kMaxFrames || w < 1 || w > s->width)) {
        DebugLog("ERROR:: DUnitAnimation::Load(%s) counts n=%d width=%d refused\n", path, n, w);
        in.failed = true;
    }
    // One entry more than there are frames: frame i covers rows st[i] up to but not including st[i
    // + 1], so the last frame needs an end too.
    int16_t* st = in.Array(n + 1);
    int16_t* xo = in.Array(n);
    int16_t* yo = in.Array(n);
    // Edges may not run backwards or pass the sheet's height; equal edges are accepted as an empty
    // frame. For a height of 60, 0, 20, 60 passes and 0, 40, 20 is refused.
    for (int i = 0; i < n && !in.failed; ++i)
        if (st[i] < 0 || st[i] > st[i + 1] || st[i + 1] > s->height)
            in.Refuse("has frame rows outside its sheet");
    if (in.failed) {
        delete s;
        delete[] st;
        delete[] xo;
        delete[] yo;
        return false;
    }
    FileData::SetColorKey(s, 0, -1);
    sheet = s;
    starts = st, xOffsets = xo, yOffsets = yo;
    width = w, frames = n;
    // The copy for drawing over everything: every other pixel left out.
    DDSURFACEDESC copyDesc{};
    const RECT whole{0, 0, s->width, s->height};
    thinned =
        FileData::FileDataFromSurface(s->surfaces[0], &whole, &copyDesc, DDSD_CKSRCBLT, DDSCAPS_SYSTEMMEMORY);
    // A missing copy does not fail the load; only drawing with a ground other than 1 is then
    // skipped.
    if (thinned) {
        FileData::DitherOut(thinned, -1, -1, 0);
        FileData::SetColorKey(thinned, 0, -1);
    }
    return true;
}

void DUnitAnimation::Draw(int sx, int sy, int frame, int ground) {
    FileData* data = ground == 1 ? sheet : thinned;
    if (!data || frame < 0 || frame >= frames)
        return;
    const int zoom = ZoomLevel >= 1 && ZoomLevel <= 3 ? ZoomLevel - 1 : 0;
    const int D = ZoomDivisor >= 1 ? ZoomDivisor : 1;
    LPDIRECTDRAWSURFACE src = data->surfaces[zoom];
    LPDIRECTDRAWSURFACE dest = VehicleTarget();
    if (!src || !dest)
        return;
    // Both edges are divided separately, so neighbouring frames still meet after rounding: edges
    // 0, 15, 30 with D = 2 give rows 0 to 7 and 7 to 15.
    const RECT rect{0, starts[frame] / D, width / D, starts[frame + 1] / D};
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // A thin frame can round away to nothing: rows 4 to 5 become 2 to 2 with D = 2.
    if (w <= 0 || h <= 0)
        return;
    const int dx = sx - xOffsets[frame] / D, dy = sy - yOffsets[frame] / D;
    BlitVehiclePicture(dest, src, rect, dx, dy, ground == 1, 0, 1);
}

DUnitAnimationCache::DUnitAnimationCache() : slot_(kCacheGrowth, kCacheGrowth, sizeof(Entry)) {}

DUnitAnimationCache::~DUnitAnimationCache() {
    Clear();
}

// Deletes whatever the user counts say, so pointers got from Get must not be used afterwards.
void DUnitAnimationCache::Clear() {
    for (int i = 0; i < slot_.count; ++i)
        delete At(i)->animation;
    slot_.count = 0;
}

DUnitAnimation* DUnitAnimationCache::Get(const char* name) {
    if (!name)
        return nullptr;
    for (int i = 0; i < slot_.count; ++i)
        if (std::strncmp(At(i)->name, name, sizeof(Entry::name) - 1) == 0) {
            ++At(i)->users;
            return At(i)->animation;
        }
    Entry e{};
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.animation = new DUnitAnimation(name);
    e.users = 1;
    // Add's success is judged by whether the count rose.
    const int before = slot_.count;
    slot_.Add(&e);
    if (slot_.count == before) { // the slot could not grow
        // No entry owns the animation, so it has to be deleted here.
        delete e.animation;
        return nullptr;
    }
    return e.animation;
}

void DUnitAnimationCache::Release(DUnitAnimation* animation) {
    if (!animation)
        return;
    for (int i = 0; i < slot_.count; ++i) {
        if (At(i)->animation != animation)
            continue;
        if (--At(i)->users > 0)
            return;
        delete animation;
        // Closes the gap so entries stay contiguous: removing index 1 of 4 moves two entries down.
        // The ranges overlap, hence memmove.
        std::memmove(slot_.At(i), slot_.At(i + 1), static_cast<size_t>(slot_.count - i - 1) * sizeof(Entry));
        --slot_.count;
        return;
    }
}

int DUnitAnimationCache::Users(const DUnitAnimation* animation) const {
    for (int i = 0; i < slot_.count; ++i)
        if (At(i)->animation == animation)
            return At(i)->users;
    return 0;
}

// Only looks: nothing is loaded and no user is counted.
bool DUnitAnimationCache::Holds(const char* name) const {
    if (!name)
        return false;
    for (int i = 0; i < slot_.count; ++i)
        if (strncasecmp(At(i)->name, name, sizeof(Entry::name) - 1) == 0)
            return true;
    return false;
}
