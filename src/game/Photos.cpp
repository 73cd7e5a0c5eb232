/*
 * Renders views of the map into an off-screen surface and writes them as bitmap files. For the
 * series and the full map, a list of shots is computed first from the rotation and zoom, each a
 * view centre with a file name; SaveShots then moves the live view to each centre, renders and
 * saves it, and moves the view back. The gallery photo renders once and animates only the screen
 * palette over that fixed picture, so the palette has to be put back before the file is written.
 */
#include "game/Photos.h"

#include "host/FileSystem.h"
#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/DeviceManager.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "platform/graphics/Projection.h"
#include "simulation/weather/ParticlePool.h"
#include "transport/vehicles/TrafficGenerator.h"
#include "world/CityState.h"
#include "world/mapview/MapView.h"

#include <algorithm>
#include <cstdio>

namespace {

// Series offsets in cells for rotation 0 and 1; rotations 2 and 3 are them negated.
constexpr int kSeries[2][photo::kSeriesShots][2] = {{{32, -64},
                                                     {48, -48},
                                                     {64, -32},
                                                     {8, -40},
                                                     {24, -24},
                                                     {40, -8},
                                                     {-16, -16},
                                                     {0, 0},
                                                     {16, 16},
                                                     {-40, 8},
                                                     {-24, 24},
                                                     {-8, 40},
                                                     {-64, 32},
                                                     {-48, 48},
                                                     {-32, 64}},
                                                    {{-64, -32},
                                                     {-48, -48},
                                                     {-32, -64},
                                                     {-40, -8},
                                                     {-24, -24},
                                                     {-8, -40},
                                                     {-16, 16},
                                                     {0, 0},
                                                     {16, -16},
                                                     {8, 40},
                                                     {24, 24},
                                                     {40, 8},
                                                     {32, 64},
                                                     {48, 48},
                                                     {64, 32}}};

// Rows and columns of the full map by zoom divisor 1, 2, 4: first row, last row, first column, last.
struct TileRange {
    int divisor, row0, row1, col0, col1;
};
// Divisor 1 gives 19 rows of 31 tiles, 589 files; divisor 2 gives 11 by 17, 187 files; divisor 4
// gives 6 by 9, 54 files.
constexpr TileRange kRanges[3] = {{1, -8, 10, -15, 15}, {2, -5, 5, -8, 8}, {4, -3, 2, -4, 4}};
// By rotation: the base cell's shift, the step per column and per row (times the divisor).
constexpr int kBaseShift[4][2] = {{0, -16}, {-16, 0}, {0, 16}, {16, 0}};
// Rotations 2 and 3 are rotations 0 and 1 negated, here as in kBaseShift and kRowStep, so a change
// to one entry needs the same change in its partner.
constexpr int kColumnStep[4][2] = {{16, 16}, {16, -16}, {-16, -16}, {-16, 16}};
constexpr int kRowStep[4][2] = {{-24, 24}, {24, 24}, {24, -24}, {-24, -24}};
constexpr int kBase = 250;

void CenterViewOn(int x, int y) {
    TheMapView.SetViewCenter(x, y);
    TheMapView.Redraw(0, 0, nullptr, 0);
    TheTrafficGenerator.Rebuild();
}

// With null entries the palette stays as the frame before left it, which is how the finished sepia
// picture is held on screen.
void ShowFrame(LPDIRECTDRAWSURFACE photo, const PALETTEENTRY* entries) {
    TheDeviceManager.CheckEvent();
    if (entries && ScreenPalette)
        ScreenPalette->SetEntries(0, 0, 256, entries);
    if (BackBuffer && photo)
        BackBuffer->Blt(&ScreenClipRect, photo, nullptr, DDBLT_WAIT, nullptr);
    PresentFrame(1);
}

// Renders each shot into a screen-sized surface and saves it; the view comes back to where it was.
void SaveShots(const std::vector<photo::Shot>& shots) {
    // The centre is read before the first shot because CenterViewOn overwrites it.
    const int x0 = TheMapView.centerX, y0 = TheMapView.centerY;
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(ScreenWidth, ScreenHeight, 0, DDSCAPS_SYSTEMMEMORY);
    if (!s) {
        DebugLog("Photo: no surface\n");
        return;
    }
    for (const photo::Shot& shot : shots) {
        CenterViewOn(shot.x, shot.y);
        // The centre is read back from the map view, so the picture is drawn around the centre the
        // view really holds after the move.
        TheMapView.RenderToSurface(TheMapView.centerX, TheMapView.centerY, s);
        if (!SaveSurfaceBmp(s, shot.name.c_str(), ScreenPalette))
            DebugLog("Photo: %s not written\n", shot.name.c_str());
    }
    SafeRelease(s);
    CenterViewOn(x0, y0);
}

} // namespace

namespace photo {

// The calendar has 30-day months and 360-day years counted from 1900: date 395 gives month 1, day
// 5, year 1901, so "01-05-1901.bmp", then "01-05-1901(01).bmp" if that is taken.
std::string GalleryName(uint32_t date) {
    const unsigned month = (date / 30) % 12, day = date % 30, year = (date / 360 + 1900) % 9999;
    char name[64];
    std::snprintf(name, sizeof name, "%s\\%02u-%02u-%04u.bmp", "Gallery", month, day, year);
    for (int n = 1; n <= 99 && host::FileExists(name); ++n)
        std::snprintf(name, sizeof name, "%s\\%02u-%02u-%04u(%02d).bmp", "Gallery", month, day, year, n);
    return name;
}

// The sum is made as int and capped before the cast, so a channel cannot wrap. Even black reaches
// 255 after 17 steps; the rest of the 35 flash frames stay white.
void FlashStep(PALETTEENTRY* work) {
    for (int i = 0; i < 256; ++i) {
        PALETTEENTRY& e = work[i];
        e.peRed = static_cast<BYTE>(std::min(255, e.peRed + 15));
        e.peGreen = static_cast<BYTE>(std::min(255, e.peGreen + 15));
        e.peBlue = static_cast<BYTE>(std::min(255, e.peBlue + 15));
    }
}

// Channels only step down, so work must start at or above the targets, as it does after the flash
// to white. A kept colour of 90, 120, 60 sums to 270: red stops at 90 after 165 frames, green at
// 67 after 188, and blue needs all 255 to reach 0.
void SepiaStep(PALETTEENTRY* work, const PALETTEENTRY* kept) {
    for (int i = 0; i < 256; ++i) {
        const int s = kept[i].peRed + kept[i].peGreen + kept[i].peBlue;
        PALETTEENTRY& e = work[i];
        if (e.peRed > s / 3)
            --e.peRed;
        if (e.peGreen > s / 4)
            --e.peGreen;
        if (e.peBlue > 0)
            --e.peBlue;
    }
}

// The low bit of the rotation picks the table and rotations 2 and 3 flip its sign. At (100, 100)
// with rotation 2 and divisor 2, the first offset (32, -64) gives the centre (36, 228). Shot 7 is
// the current view itself.
std::vector<Shot> SeriesShots(int x, int y, int rotation, int divisor) {
    std::vector<Shot> shots;
    const int sign = rotation >= 2 ? -1 : 1;
    const auto& table = kSeries[rotation & 1];
    for (int i = 0; i < kSeriesShots; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "%s\\MultiPhoto-%02d.bmp", "Temp", i);
        shots.push_back({x + sign * table[i][0] * divisor, y + sign * table[i][1] * divisor, name});
    }
    return shots;
}

// An unlisted divisor or a rotation outside 0 to 3 gives an empty list, so nothing is saved. File
// numbers count from 0 although the rows and columns start below it: row -8, column -15 becomes
// Y00X00.
std::vector<Shot> FullMapShots(int rotation, int divisor) {
    std::vector<Shot> shots;
    const TileRange* range = nullptr;
    for (const TileRange& r : kRanges)
        if (r.divisor == divisor)
            range = &r;
    if (!range || rotation < 0 || rotation > 3)
        return shots;
    // With rotation 0 and divisor 1 the tile at row 0, column 0 is centred on (250, 234); the next
    // column is at (266, 250) and the next row at (226, 258).
    const int bx = kBase + kBaseShift[rotation][0] * divisor, by = kBase + kBaseShift[rotation][1] * divisor;
    for (int r = range->row0; r <= range->row1; ++r)
        for (int c = range->col0; c <= range->col1; ++c) {
            char name[48];
            std::snprintf(name, sizeof name, "%s\\FullPhoto-Y%02dX%02d.bmp", "Temp", r - range->row0,
                          c - range->col0);
            shots.push_back({bx + (kColumnStep[rotation][0] * c + kRowStep[rotation][0] * r) * divisor,
                             by + (kColumnStep[rotation][1] * c + kRowStep[rotation][1] * r) * divisor,
                             name});
        }
    return shots;
}

} // namespace photo

void SaveGalleryPhoto() {
    LPDIRECTDRAWSURFACE photo = CreateOffscreenSurface(ScreenWidth, ScreenHeight, 0, DDSCAPS_SYSTEMMEMORY);
    // The surface may exist while the palette is missing, so this exit releases it too.
    if (!photo || !ScreenPalette) {
        DebugLog("Photo: no surface\n");
        SafeRelease(photo);
        return;
    }
    TheMapView.RenderToSurface(TheMapView.centerX, TheMapView.centerY, photo);
    // Rain, snow or a fireworks show is part of the picture.
    TheParticlePool.Draw(photo);
    PALETTEENTRY kept[256], work[256];
    // kept stays unchanged throughout: it is the source of the sepia targets and what the screen
    // gets back at the end.
    ScreenPalette->GetEntries(0, 0, 256, kept);
    std::copy(kept, kept + 256, work);
    for (int f = 0; f < photo::kFlashFrames; ++f) {
        photo::FlashStep(work);
        ShowFrame(photo, work);
    }
    for (int f = 0; f < photo::kFadeFrames; ++f) {
        photo::SepiaStep(work, kept);
        ShowFrame(photo, work);
    }
    for (int f = 0; f < photo::kFadeFrames; ++f)
        ShowFrame(photo, nullptr);
    // This comes before the save, which is handed ScreenPalette: the file gets the city's own
    // colours, and the game goes on with them.
    ScreenPalette->SetEntries(0, 0, 256, kept);

    DDSURFACEDESC desc{};
    LPDIRECTDRAWSURFACE mark =
        MasterIFC ? MasterIFC->LoadSurface("zvmark.bmp", &desc, DDSD_CKSRCBLT, DDSCAPS_SYSTEMMEMORY)
                  : nullptr;
    if (mark) {
        // The logo goes in the top left corner at its own size, leaving out the pixels of its key
        // colour. It is added after the last frame was shown, so it appears in the file and not in
        // the animation.
        const RECT to{0, 0, static_cast<LONG>(desc.dwWidth), static_cast<LONG>(desc.dwHeight)};
        photo->Blt(&to, mark, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
        SafeRelease(mark);
    } else {
        DebugLog("Photo: zvmark.bmp missing\n");
    }
    const std::string name = photo::GalleryName(GameDate);
    if (SaveSurfaceBmp(photo, name.c_str(), ScreenPalette))
        DebugLog("Photo: %s\n", name.c_str());
    else
        DebugLog("Photo: %s not written\n", name.c_str());
    SafeRelease(photo);
}

void SaveMultiPhoto() {
    SaveShots(photo::SeriesShots(TheMapView.centerX, TheMapView.centerY, ViewRotation, ZoomDivisor));
}

void SaveFullPhoto() {
    SaveShots(photo::FullMapShots(ViewRotation, ZoomDivisor));
}
