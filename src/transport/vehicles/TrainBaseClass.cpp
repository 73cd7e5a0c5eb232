/*
 * Reads train kinds from their files, picks and draws their pictures by heading, slope and zoom,
 * and keeps the tables of registered kinds. Read fills a temporary record through ReadSheet and
 * hands its pointers over only when the whole file held, so later methods can rely on checked
 * counts and rows. Draw turns a movement into a picture number with PictureIndex, then into sheet
 * rows and offsets with TrainSheet::Entries. Engine and carriage share this path; a kind without
 * carriage pictures uses the engine's.
 */
#include "transport/vehicles/TrainBaseClass.h"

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
#include "transport/vehicles/DirTanTable.h"
#include "transport/vehicles/KindFileReader.h"
#include "transport/vehicles/VehicleSurfaces.h"
#include "world/mapview/MapView.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

TrainBaseClass* TrainKinds[kTrainKindCapacity] = {};
int TrainKindCount = 0;
TrainBaseClass* HighSpeedTrainKinds[kTrainKindCapacity] = {};
int HighSpeedTrainKindCount = 0;

namespace {

constexpr int kMaxHeaderWord = 64;
constexpr int kMaxExtra = 64;
constexpr float kSlopeThreshold = 0.5f;

// The reasons a kind file is refused; the reader stops at the first.

bool ValidCounts(const TrainSheet& s) {
    // Entries divides by p, q and r, so none may be 0, nor exceed the headings. PictureIndex
    // reaches up to seven past the first slope picture, so extra is either 0 or at least 8.
    return DirTanTable::IsDirectionCount(s.directions) &&
           (s.extra == 0 || (s.extra >= 8 && s.extra <= kMaxExtra)) && s.p >= 1 && s.q >= 1 && s.r >= 1 &&
           s.p <= s.directions && s.q <= s.directions && s.r <= s.directions && s.width >= 1 && s.length >= 1;
}

void FreeSheet(TrainSheet& s) {
    delete s.sheet;
    delete[] s.starts;
    delete[] s.xOffsets;
    delete[] s.yOffsets;
    delete[] s.boxes;
    // Clearing the record lets it be freed again or refilled without stale pointers.
    s = TrainSheet{};
}

bool ReadSheet(KindFileReader& in, TrainSheet& s) {
    DDSURFACEDESC desc{};
    s.sheet = new FileData(in.file, &desc, DDSD_CKSRCBLT, DDSCAPS_SYSTEMMEMORY);
    if (!s.sheet->surfaces[0]) {
        in.Refuse("has a picture sheet that cannot be read");
        return false;
    }
    FileData::SetColorKey(s.sheet, 0, -1);
    s.width = in.I16();
    s.length = in.I16();
    s.directions = in.I16();
    s.extra = in.I16();
    s.p = in.I16();
    s.q = in.I16();
    s.r = in.I16();
    if (in.failed)
        return false;
    if (!ValidCounts(s)) {
        DebugLog(
            "ERROR:: TrainBaseClass::Load(%s) counts n=%d e=%d p=%d q=%d r=%d width=%d length=%d refused\n",
            in.path, s.directions, s.extra, s.p, s.q, s.r, s.width, s.length);
        // Read ignores the return value and looks at this flag. Whatever was allocated so far
        // stays in the record, for its owner's destructor to free.
        in.failed = true;
        return false;
    }
    // One entry more than there are pictures: picture i covers the rows from starts[i] up to
    // starts[i + 1], so the last needs an end too.
    s.starts = in.Array(s.extra + s.p + 1);
    s.xOffsets = in.Array(s.extra + s.q);
    s.yOffsets = in.Array(s.extra + s.r);
    if (in.failed)
        return false;
    // Every picture must lie inside the sheet, top to bottom.
    for (int i = 0; i < s.extra + s.p; ++i)
        if (s.starts[i] < 0 || s.starts[i] > s.starts[i + 1] || s.starts[i + 1] > s.sheet->height) {
            in.Refuse("has picture rows outside its sheet");
            return false;
        }
    if (s.width > s.sheet->width) {
        in.Refuse("has pictures wider than its sheet");
        return false;
    }
    // Made last, from rows and a width already checked against the sheet.
    s.boxes = MakePictureBoxes(s.sheet, s.starts, s.extra + s.p, s.width);
    return true;
}

} // namespace

// Headings may share pictures and still have their own offsets: with 32 headings, p = 16 and q =
// 32, heading 20 uses start 4 and x offset 20. Slope picture 35 is k = 3 and uses start 19.
void TrainSheet::Entries(int i, int* start, int* xo, int* yo) const {
    if (i >= directions) {
        const int k = i - directions;
        *start = p + k;
        *xo = q + k;
        *yo = r + k;
        return;
    }
    *start = i >= p ? i % p : i;
    *xo = i >= q ? i % q : i;
    *yo = i >= r ? i % r : i;
}

TrainBaseClass::TrainBaseClass(const char* kindName) {
    if (kindName)
        Load(kindName);
}

TrainBaseClass::~TrainBaseClass() {
    Release();
}

void TrainBaseClass::Release() {
    FreeSheet(engineSheet);
    FreeSheet(carriageSheet);
    delete[] engineXOffsets2;
    delete[] engineYOffsets2;
    engineXOffsets2 = engineYOffsets2 = nullptr;
    for (KindSound& s : sounds)
        ReleaseKindSound(s);
}

bool TrainBaseClass::Load(const char* kindName) {
    return LoadKindFile(*this, kindName);
}

bool TrainBaseClass::Read(std::FILE* file, const char* path) {
    Release();
    KindFileReader in{file, "TrainBaseClass::Load", path};
    char word[kMaxHeaderWord + 1] = {};
    in.Header(word, sizeof word);
    if (!in.failed && std::strcmp(word, "DUTRAIN") != 0)
        in.Refuse("is not a train kind file");
    const uint32_t type = in.U32();
    if (!in.failed && type != 0) {
        DebugLog("ERROR:: TrainBaseClass::Load(%s) is not TRAIN DATA!!\n", path);
        return false;
    }
    TrainBaseClass k; // read into a fresh record; this one keeps its defaults on a refusal
    in.Bytes(k.name, sizeof k.name);
    // The file may fill all 30 bytes, leaving no terminator.
    k.name[sizeof k.name - 1] = '\0';
    in.Bytes(&k.trainType, 1);
    if (!in.failed && k.trainType > kTrainBullet)
        in.Refuse("has an unknown train type");
    // Each bit announces a block, stored in this order: 1 the engine sheet, 2 the carriage sheet,
    // 4 the second offsets. A mask of 3 means both sheets and no second offsets.
    const uint32_t mask = in.U32();
    if ((mask & 1) && !in.failed)
        ReadSheet(in, k.engineSheet);
    if ((mask & 2) && !in.failed)
        ReadSheet(in, k.carriageSheet);
    if ((mask & 4) && !in.failed) {
        if (!k.engineSheet.sheet)
            in.Refuse("has second offsets without an engine sheet");
        // These arrays take their lengths from the engine sheet, which must therefore be read
        // before them.
        k.engineXOffsets2 = in.Array(k.engineSheet.extra + k.engineSheet.q);
        k.engineYOffsets2 = in.Array(k.engineSheet.extra + k.engineSheet.r);
    }
    in.SoundsAndValues(k.sounds, &k.firstValue, &k.secondValue, &k.thirdValue, &k.speedValue);
    if (in.failed)
        return false;
    // Take over what was read.
    std::memcpy(name, k.name, sizeof name);
    trainType = k.trainType;
    engineSheet = k.engineSheet;
    carriageSheet = k.carriageSheet;
    engineXOffsets2 = k.engineXOffsets2;
    engineYOffsets2 = k.engineYOffsets2;
    for (int i = 0; i < 3; ++i)
        sounds[i] = k.sounds[i];
    firstValue = k.firstValue;
    secondValue = k.secondValue;
    thirdValue = k.thirdValue;
    speedValue = k.speedValue;
    // Both records now hold the same pointers. The temporary one must forget them, or its
    // destructor would free the pictures and sounds just taken over.
    k.engineSheet = k.carriageSheet = TrainSheet{};
    k.engineXOffsets2 = k.engineYOffsets2 = nullptr;
    for (KindSound& s : k.sounds)
        s = KindSound{};
    return true;
}

int TrainBaseClass::GetDirectionCount(int carriage) const {
    const TrainSheet& s = Sheet(carriage);
    return s.sheet ? s.directions : 32;
}

int TrainBaseClass::GetLength(int carriage) const {
    const TrainSheet& s = Sheet(carriage);
    return s.sheet && s.length > 0 ? s.length : 19;
}

int TrainBaseClass::GetWidth(int) const {
    return 5;
}

// Gives the full length but half the width: without a sheet, 19 and 2.5.
void TrainBaseClass::GetHalfSize(int carriage, float* length, float* halfWidth) const {
    if (length)
        *length = static_cast<float>(GetLength(carriage));
    if (halfWidth)
        *halfWidth = static_cast<float>(GetWidth(carriage)) / 2;
}

int TrainBaseClass::GetIconHeightDiff() const {
    if (!carriageSheet.sheet || !engineSheet.sheet)
        return 0;
    auto height = [](const TrainSheet& s) {
        // Compares the picture five eighths of the way round the headings: 20 of 32, or 4 when p
        // is 16. The result is positive when the engine's is taller.
        int i = (s.directions / 8) * 5;
        if (i >= s.p)
            i %= s.p;
        return s.starts[i + 1] - s.starts[i];
    };
    return static_cast<int16_t>(height(engineSheet) - height(carriageSheet));
}

int TrainBaseClass::PictureIndex(const float* reference, const float* position, int carriage) const {
    const TrainSheet& s = Sheet(carriage);
    const int n = s.directions;
    if (!DirTanTable::IsDirectionCount(n))
        return 0;
    // A unit that did not move keeps heading 0 rather than indexing with -1.
    const int d = TheDirTanTable.QuantizeOr(reference[0], reference[1], position[0], position[1], n, 0);
    // Each view rotation adds a quarter turn: with n = 32, rotation 1 and heading 28, 8 + 28 wraps
    // to 4.
    int pic = ((ViewRotation * n) / 4 + d) % n;
    if (s.extra >= 8 && pic % (n / 4) == 0) {
        const float dh = reference[2] - position[2];
        // Each axis heading has two slope pictures, the even one for climbing and the odd one for
        // descending. With n = 32, heading 16 is quarter 2: climbing gives 36, descending 37.
        if (dh > kSlopeThreshold)
            pic = n + 1 + (pic * 4 / n) * 2;
        else if (dh < -kSlopeThreshold)
            pic = n + (pic * 4 / n) * 2;
    }
    return pic;
}

void TrainBaseClass::Draw(int sx, int sy, const float* reference, const float* position, int carriage,
                          int low, int high) {
    const TrainSheet& s = Sheet(carriage);
    if (!s.sheet)
        return;
    const int zoom = ZoomLevel >= 1 && ZoomLevel <= 3 ? ZoomLevel - 1 : 0;
    const int D = ZoomDivisor >= 1 ? ZoomDivisor : 1;
    LPDIRECTDRAWSURFACE src = s.sheet->surfaces[zoom];
    LPDIRECTDRAWSURFACE dest = VehicleTarget();
    if (!src || !dest)
        return;
    const int pic = static_cast<uint8_t>(PictureIndex(reference, position, carriage));
    int si, xi, yi;
    s.Entries(pic, &si, &xi, &yi);
    // Rows, width and offsets are stored at full size and divided for the smaller surfaces: rows
    // 120 to 180 become 60 to 90 at D = 2.
    const RECT rect{0, s.starts[si] / D, s.width / D, s.starts[si + 1] / D};
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0)
        return;
    // The offsets name the point inside the picture that lands on (sx, sy).
    int dx = sx - s.xOffsets[xi] / D, dy = sy - s.yOffsets[yi] / D;
    RECT box = rect;
    CutToPictureBox(s.boxes, s.extra + s.p, zoom, D, si, dest, &box, &dx, &dy);
    BlitVehiclePicture(dest, src, box, dx, dy, true, low, high);
}

namespace {

// The sheet's surface of a divisor: full size, a half, a quarter.
int SheetLevel(int divisor) {
    return divisor >= 4 ? 2 : divisor >= 2 ? 1 : 0;
}

} // namespace

void TrainBaseClass::DrawFrame(int picture, int x, int y, int divisor, int carriage, LPDIRECTDRAWSURFACE dest,
                               const RECT* clip) const {
    const TrainSheet& s = Sheet(carriage);
    // `picture` indexes the starts directly, without Entries, so slope pictures begin at p here
    // and not at the heading count.
    const int pictures = s.p + s.extra;
    if (!s.sheet || !s.starts || !dest || picture < 0 || picture >= pictures)
        return;
    const int level = SheetLevel(divisor);
    // Taken from the level, not the divisor, so the rows match the chosen surface: a divisor of 3
    // uses level 1 and D = 2.
    const int D = 1 << level;
    LPDIRECTDRAWSURFACE src = s.sheet->surfaces[level];
    const RECT rect{0, s.starts[picture] / D, s.width / D, s.starts[picture + 1] / D};
    if (!src || rect.bottom <= rect.top || rect.right <= 0)
        return;
    BltSurface(dest, x, y, clip, src, &rect, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
}

void TrainBaseClass::PlaySound(int sx, int sy, int index) {
    if (index < 0 || index > 2)
        return;
    // The volume drops by 1 for every full 90 pixels, across plus down, from (512, 384): at (0, 0)
    // it is 100 - 896 / 90 = 91.
    PlayKindSound(sounds[index], 100 - (std::abs(sx - 512) + std::abs(sy - 384)) / 90);
}

// Duplicates are not looked for: a kind registered twice takes two entries.
int RegisterTrainKind(TrainBaseClass* kind) {
    if (!kind || TrainKindCount >= kTrainKindCapacity)
        return 0;
    TrainKinds[TrainKindCount++] = kind;
    if (kind->trainType == kTrainBullet && HighSpeedTrainKindCount < kTrainKindCapacity)
        HighSpeedTrainKinds[HighSpeedTrainKindCount++] = kind;
    return 1;
}

// Only the pointers are dropped; the kinds themselves are not deleted here.
void ClearTrainKinds() {
    for (int i = 0; i < TrainKindCount; ++i)
        TrainKinds[i] = nullptr;
    for (int i = 0; i < HighSpeedTrainKindCount; ++i)
        HighSpeedTrainKinds[i] = nullptr;
    TrainKindCount = HighSpeedTrainKindCount = 0;
}
