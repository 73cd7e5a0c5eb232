/*
 * Reads the kinds of road vehicle and draws and sounds them for the cars. Read takes the kind file
 * strictly in order into a scratch record, checks it, and only then moves the contents over. Draw
 * picks a picture through PictureIndex, cuts its rows out of the sheet and blits it at the zoom in
 * force; DrawFrame does so for a picture given by number. A kind owns its sheet, arrays, boxes and
 * sounds, while the table CarKinds holds bare pointers.
 */
#include "transport/vehicles/CarBaseClass.h"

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
#include "transport/vehicles/DUnitSign.h"
#include "transport/vehicles/DirTanTable.h"
#include "transport/vehicles/KindFileReader.h"
#include "transport/vehicles/VehicleSurfaces.h"
#include "world/mapview/MapView.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

CarBaseClass* CarKinds[kCarKindCapacity] = {};
int CarKindCount = 0;

namespace {

constexpr int kMaxHeaderWord = 64;
constexpr int kMaxExtra = 64;
constexpr float kSlopeThreshold = 0.2f;
constexpr float kMaxHalfSize = 100.0f;

bool ValidHalf(float v) {
    return std::isfinite(v) && v > 0.0f && v < kMaxHalfSize;
}

} // namespace

CarBaseClass::CarBaseClass(const char* kindName) {
    if (kindName)
        Load(kindName);
}

CarBaseClass::~CarBaseClass() {
    Release();
}

// Sets the pointers to null after freeing them, so it can run again: Read calls it on a kind that
// may already be loaded, and the destructor once more.
void CarBaseClass::Release() {
    delete sheet;
    delete[] starts;
    delete[] xOffsets;
    delete[] yOffsets;
    delete[] boxes;
    boxes = nullptr;
    sheet = nullptr;
    starts = xOffsets = yOffsets = nullptr;
    for (KindSound& s : sounds)
        ReleaseKindSound(s);
}

bool CarBaseClass::Load(const char* kindName) {
    return LoadKindFile(*this, kindName);
}

bool CarBaseClass::Read(std::FILE* file, const char* path) {
    Release();
    KindFileReader in{file, "CarBaseClass::Load", path};
    char word[kMaxHeaderWord + 1] = {};
    in.Header(word, sizeof word);
    if (!in.failed && std::strcmp(word, "DUCAR") != 0)
        in.Refuse("is not a car kind file");
    in.U32();       // the data type of a car file is not looked at
    CarBaseClass k; // read into a fresh record; this one keeps its defaults on a refusal
    in.Bytes(k.name, sizeof k.name);
    k.name[sizeof k.name - 1] = '\0';
    k.vehicleClass = in.U8();
    // Class 0 is a bus: the kind the line editor offers to bus routes.
    if (!in.failed && k.vehicleClass > kCarClassAmbulance)
        in.Refuse("has an unknown vehicle class");
    if (!in.failed) {
        DDSURFACEDESC desc{};
        k.sheet = new FileData(file, &desc, DDSD_CKSRCBLT, DDSCAPS_SYSTEMMEMORY);
        if (!k.sheet->surfaces[0])
            in.Refuse("has a picture sheet that cannot be read");
        else
            FileData::SetColorKey(k.sheet, 0, -1);
    }
    k.pictureWidth = in.I16();
    k.directions = in.I16();
    k.extra = in.I16();
    k.length = in.U8();
    k.width = in.U8();
    k.halfLength = in.F32();
    k.halfWidth = in.F32();
    if (!in.failed) {
        // The heading count indexes the direction tables, the slope pictures reach n + 7, and the
        // sizes divide the collision and sorter measures.
        const bool ok = DirTanTable::IsDirectionCount(k.directions) &&
                        (k.extra == 0 || (k.extra >= 8 && k.extra <= kMaxExtra)) && k.pictureWidth >= 1 &&
                        k.length >= 1 && k.width >= 1 && ValidHalf(k.halfLength) && ValidHalf(k.halfWidth);
        if (!ok) {
            DebugLog("ERROR:: CarBaseClass::Load(%s) counts n=%d extra=%d width=%d length=%d/%d refused\n",
                     path, k.directions, k.extra, k.pictureWidth, k.length, k.width);
            in.failed = true;
        }
    }
    const int pictures = k.directions + k.extra;
    k.starts = in.Array(pictures + 1);
    k.xOffsets = in.Array(pictures);
    k.yOffsets = in.Array(pictures);
    if (!in.failed) {
        // Picture i covers the rows from starts[i] up to starts[i + 1], hence the one extra value.
        // Rows that ascend and end inside the sheet are what the drawing methods rely on.
        for (int i = 0; i < pictures; ++i)
            if (k.starts[i] < 0 || k.starts[i] > k.starts[i + 1] || k.starts[i + 1] > k.sheet->height) {
                in.Refuse("has picture rows outside its sheet");
                break;
            }
        if (k.pictureWidth > k.sheet->width)
            in.Refuse("has pictures wider than its sheet");
    }
    in.SoundsAndValues(k.sounds, &k.firstValue, &k.secondValue, &k.thirdValue, &k.speedValue);
    // The scratch record's destructor frees whatever had been read by then.
    if (in.failed)
        return false;
    std::memcpy(name, k.name, sizeof name);
    sheet = k.sheet;
    starts = k.starts;
    // Made from this kind's own sheet and starts, so both have to be in place first.
    boxes = MakePictureBoxes(sheet, starts, pictures, k.pictureWidth);
    xOffsets = k.xOffsets;
    yOffsets = k.yOffsets;
    pictureWidth = k.pictureWidth;
    directions = k.directions;
    extra = k.extra;
    length = k.length;
    width = k.width;
    vehicleClass = k.vehicleClass;
    halfLength = k.halfLength;
    halfWidth = k.halfWidth;
    for (int i = 0; i < 3; ++i)
        sounds[i] = k.sounds[i];
    firstValue = k.firstValue;
    secondValue = k.secondValue;
    thirdValue = k.thirdValue;
    speedValue = k.speedValue;
    // Ownership has passed to this kind. Left uncleared, these would be freed by k's destructor
    // while in use here.
    k.sheet = nullptr;
    k.starts = k.xOffsets = k.yOffsets = nullptr;
    for (KindSound& s : k.sounds)
        s = KindSound{};
    return true;
}

int CarBaseClass::PictureIndex(const float* reference, const float* position, int keep) const {
    const int n = directions;
    if (!DirTanTable::IsDirectionCount(n))
        return 0;
    // d is the heading on the map, and each quarter turn of the view adds a quarter of the
    // headings. With n = 8, ViewRotation 1 and d = 2 the picture is 2 + 2 = 4.
    const int d = TheDirTanTable.QuantizeOr(reference[0], reference[1], position[0], position[1], n, keep);
    int pic = ((ViewRotation * n) / 4 + d) % n;
    if (extra >= 8 && pic % (n / 4) == 0) {
        // Slope pictures follow the n level ones in pairs, climbing first. Picture 4 of 8 belongs
        // to quarter 2, so it becomes 8 + 4 = 12 when climbing and 13 when descending.
        const float dh = reference[2] - position[2];
        if (dh > kSlopeThreshold)
            pic = n + 1 + (pic * 4 / n) * 2;
        else if (dh < -kSlopeThreshold)
            pic = n + (pic * 4 / n) * 2;
    }
    return pic;
}

void CarBaseClass::DrawFrame(int picture, int x, int y, int divisor, LPDIRECTDRAWSURFACE dest) const {
    if (!sheet || !starts || !dest || picture < 0 || picture >= directions + extra)
        return;
    // Each level of the sheet is half the size of the one before. At divisor 2, rows 100 to 140
    // are rows 50 to 70 of surface 1.
    const int level = divisor >= 4 ? 2 : divisor >= 2 ? 1 : 0;
    const int D = 1 << level;
    LPDIRECTDRAWSURFACE src = sheet->surfaces[level];
    const RECT rect{0, starts[picture] / D, pictureWidth / D, starts[picture + 1] / D};
    if (!src || rect.bottom <= rect.top || rect.right <= 0)
        return;
    BltSurface(dest, x, y, nullptr, src, &rect, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
}

void CarBaseClass::Draw(int sx, int sy, const float* reference, const float* position, int keep, int low,
                        int high) {
    if (!sheet || !starts)
        return;
    const int zoom = ZoomLevel >= 1 && ZoomLevel <= 3 ? ZoomLevel - 1 : 0;
    const int D = ZoomDivisor >= 1 ? ZoomDivisor : 1;
    LPDIRECTDRAWSURFACE src = sheet->surfaces[zoom];
    LPDIRECTDRAWSURFACE dest = VehicleTarget();
    if (!src || !dest)
        return;
    const int pic = static_cast<uint8_t>(PictureIndex(reference, position, keep));
    if (pic >= directions + extra)
        return;
    const RECT rect{0, starts[pic] / D, pictureWidth / D, starts[pic + 1] / D};
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0)
        return;
    // The offsets are stored at full size and scaled like the picture, so its anchor point stays
    // on (sx, sy) at each zoom.
    int dx = sx - xOffsets[pic] / D, dy = sy - yOffsets[pic] / D;
    RECT box = rect;
    CutToPictureBox(boxes, directions + extra, zoom, D, pic, dest, &box, &dx, &dy);
    BlitVehiclePicture(dest, src, box, dx, dy, true, low, high);
    if (vehicleClass >= kCarClassPolice)
        TheDUnitSign.AddSign(sx, sy - 20, vehicleClass);
}

void CarBaseClass::PlaySound(int sx, int sy, int index) {
    if (index < 0 || index > 2)
        return;
    // The figure drops by one for each full 90 pixels, x and y distances added, from the point
    // (512, 384): a vehicle at (962, 384) gives 100 - 450 / 90 = 95.
    PlayKindSound(sounds[index], 100 - (std::abs(sx - 512) + std::abs(sy - 384)) / 90);
}

int RegisterCarKind(CarBaseClass* kind) {
    if (!kind || CarKindCount >= kCarKindCapacity)
        return 0;
    CarKinds[CarKindCount++] = kind;
    return 1;
}

void ClearCarKinds() {
    // Forgets the pointers without deleting the kinds, which stay with whoever made them.
    for (int i = 0; i < CarKindCount; ++i)
        CarKinds[i] = nullptr;
    CarKindCount = 0;
}
