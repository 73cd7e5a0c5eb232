/*
 * Loads a building picture cut into strips, one for each cell along the two front edges, and draws
 * it cell by cell on the map or whole into a surface. The constructor reads the file into strip
 * sets for four directions, where directions the file lacks share the sets of others. DrawCell
 * picks the strip of a front cell, and CellReach gives the screen area such a drawing can touch,
 * so the two must agree on the base point. On the map the view's rotation is added to the
 * building's direction; the whole picture takes its direction as given.
 */
#include "world/buildings/SplitBuilding.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "platform/FileData.h"
#include "platform/graphics/BlitBounds.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/Projection.h"
#include "world/mapview/MapView.h"
#include "world/units/UnitBaseClass.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {
// The source colour key leaves the background pixels of a strip undrawn, so neighbouring strips
// can overlap.
constexpr DWORD kKeyedBlt = DDBLT_KEYSRC | DDBLT_WAIT;
constexpr int kPanelBlack = 237;
constexpr int kHeaderBytes = 42;

// Reads four bytes, low byte first, whatever the machine's own order. On a short read the value is
// left as it was.
bool ReadI32(std::FILE* file, int32_t* value) {
    uint8_t b[4];
    if (std::fread(b, 1, 4, file) != 4)
        return false;
    *value = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
    return true;
}

long Remaining(std::FILE* file, long size) {
    return size - std::ftell(file);
}
} // namespace

SplitBuilding::SplitBuilding(const char* name, const char* folder) : BuildingType(Split) {
    DebugLog("SplitBuilding::New[%s]\n", name);
    std::snprintf(kindName, sizeof(kindName), "%s", name);
    const std::string path = std::string(folder) + "\\" + name + ".sbf";
    if (std::FILE* file = host::OpenFile(path.c_str(), "rb")) {
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        readOk = Read(file, size, path.c_str());
        std::fclose(file);
        if (!readOk) {
            // Has to come before the counts are cleared: ReleaseAll walks stripCount entries of
            // each set to free their images.
            ReleaseAll();
            XSize = YSize = 0;
            count = 0;
            stripCount = 0;
        }
    }
    ChooseSiteKinds(&siteKind, &topKind);
}

// Reads in file order: sizes and record, the strips, then a marker that names the next section. A
// mask section is followed by another marker, and a marker that is not the height marker ends the
// reading successfully, without heights. On failure the arrays read so far stay in place for the
// constructor to free.
bool SplitBuilding::Read(std::FILE* file, long size, const char* path) {
    int32_t unused = 0;
    if (std::fseek(file, kHeaderBytes, SEEK_SET) != 0 || Remaining(file, size) < 16 + 74 ||
        !ReadI32(file, &XSize) || !ReadI32(file, &YSize) || !ReadI32(file, &count) ||
        !ReadI32(file, &unused) || !ReadBuildingInfo(file, &info)) {
        DebugLog("SplitBuilding refused[%s]: header cut short\n", path);
        return false;
    }
    if (XSize < 1 || YSize < 1 || XSize > kMaxSide || YSize > kMaxSide) {
        DebugLog("SplitBuilding refused[%s]: size %d x %d\n", path, XSize, YSize);
        return false;
    }
    // The count divides the sharing rule and indexes four fixed slots.
    if (count < 1 || count > 4) {
        DebugLog("SplitBuilding refused[%s]: direction count %d\n", path, count);
        return false;
    }
    // The two front edges share their corner cell, so a 3 x 2 building has 4 strips. Turning it
    // swaps the sides but not their sum, so the number holds for each direction.
    stripCount = XSize + YSize - 1;
    DebugLog("Size:%d,%d Dir:%d\n", XSize, YSize, count);
    DebugLog("Information:Name:%s\n", info.name);
    if (!ReadStrips(file, size, strips, path))
        return false;
    int32_t marker = 0;
    if (!ReadI32(file, &marker)) {
        DebugLog("SplitBuilding refused[%s]: section marker missing\n", path);
        return false;
    }
    if (marker == kMaskMarker) {
        if (!ReadStrips(file, size, maskStrips, path))
            return false;
        if (!ReadI32(file, &marker)) {
            DebugLog("SplitBuilding refused[%s]: section marker missing\n", path);
            return false;
        }
    }
    if (marker == kHeightMarker) {
        const long cells = static_cast<long>(XSize) * YSize;
        // The whole table is checked to be there before it is allocated, which is why the reads in
        // the loop go unchecked.
        if (!ReadI32(file, &topHeight) || Remaining(file, size) < cells * 4) {
            DebugLog("SplitBuilding refused[%s]: height table cut short\n", path);
            return false;
        }
        heights = new uint16_t[cells];
        for (long i = 0; i < cells; ++i) {
            int32_t h = 0;
            ReadI32(file, &h);
            heights[i] = static_cast<uint16_t>(h);
        }
        DebugLog("Height Array(%d) OK\n", topHeight);
    }
    return true;
}

// Fills one set for each direction in the file. An entry consists of its offset alone when that is
// 0; otherwise the height, three size words and the image follow. New entries start with a null
// image, so a set abandoned halfway can still be released.
bool SplitBuilding::ReadStrips(std::FILE* file, long size, SplitStrip* (&sets)[4], const char* path) {
    for (int d = 0; d < count; ++d) {
        sets[d] = new SplitStrip[stripCount];
        for (int i = 0; i < stripCount; ++i) {
            SplitStrip& s = sets[d][i];
            if (!ReadI32(file, &s.offset)) {
                DebugLog("SplitBuilding refused[%s]: strip %d of direction %d cut short\n", path, i, d);
                return false;
            }
            if (s.offset == 0)
                continue;
            int32_t header[3];
            if (!ReadI32(file, &s.height) || !ReadI32(file, &header[0]) || !ReadI32(file, &header[1]) ||
                !ReadI32(file, &header[2])) {
                DebugLog("SplitBuilding refused[%s]: strip %d of direction %d cut short\n", path, i, d);
                return false;
            }
            const int32_t w = header[0], h = header[1];
            // The side limit comes before the size check below and keeps w * h small: at most 2048
            // * 2048 = 4194304.
            if (s.offset < 0 || s.offset > kMaxImageSide || s.height < 0 || s.height > kMaxImageSide ||
                w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide || header[2] != 1) {
                DebugLog("SplitBuilding refused[%s]: strip %d of direction %d: offset %d, %d x %d x %d\n",
                         path, i, d, s.offset, w, h, header[2]);
                return false;
            }
            if (Remaining(file, size) < static_cast<long>(w) * h + 4) {
                DebugLog("SplitBuilding refused[%s]: strip %d of direction %d cut short\n", path, i, d);
                return false;
            }
            // The three size words were read only to be checked; going back 12 bytes lets FileData
            // start at the width again.
            std::fseek(file, -12, SEEK_CUR);
            DDSURFACEDESC desc{};
            s.image = new FileData(file, &desc, 0, DDSCAPS_SYSTEMMEMORY);
            FileData::SetColorKey(s.image, 0, -1);
            s.imageWidth = s.image->width;
            s.imageHeight = s.image->height;
        }
    }
    // Missing directions point to sets already read: with a count of 2, direction 2 uses set 0 and
    // direction 3 uses set 1. These are shared pointers, not copies, so ReleaseAll must free each
    // set once.
    for (int d = count; d < 4; ++d)
        sets[d] = sets[d % count];
    return true;
}

void SplitBuilding::ReleaseAll() {
    delete[] heights;
    heights = nullptr;
    // The cached reaches were measured on the strips being freed.
    for (Reach& reach : reach_)
        reach = Reach{};
    for (SplitStrip*(*sets)[4] : {&strips, &maskStrips}) {
        for (int d = 0; d < 4; ++d) {
            SplitStrip* set = (*sets)[d];
            bool shared = false;
            // A set already met at a lower direction was freed there. The pointers are cleared
            // only after the loop, so this comparison still sees them.
            for (int e = 0; e < d; ++e)
                shared |= (*sets)[e] == set;
            if (set && !shared) {
                for (int i = 0; i < stripCount; ++i)
                    delete set[i].image;
                delete[] set;
            }
        }
        for (SplitStrip*& set : *sets)
            set = nullptr;
    }
}

SplitBuilding::~SplitBuilding() {
    ReleaseAll();
}

// Returns 0 when nothing can be drawn for this direction or projection, -1 when the cell is not on
// the front edges, and 1 when the cell is dealt with, even if its strip has no image or is hidden.
int SplitBuilding::DrawCell(int cellX, int cellY, int cellLevel, int anchorX, int anchorY, int, int direction,
                            int stage) {
    if (!MapView::ProjectionValid() || direction < 0 || direction > 3)
        return 0;
    if (stage > 0) {
        // Heights are stored for the unturned building, so the cell's place relative to the anchor
        // is turned back before the lookup.
        TilePointU16 b;
        RotatePoint(&b, cellX - anchorX, cellY - anchorY, direction);
        DrawSiteLayers(cellX, cellY, cellLevel, siteKind, GetCellHeight(b.x, b.y, 0), stage);
        return 1;
    }
    // Direction 3 in a view rotated by 2 shows strip set 1.
    const int r = (direction + ViewRotation) % 4;
    SplitStrip* set = strips[r];
    if (!set)
        return 0;
    const FrontCell f = FrontCellOf(anchorX, anchorY, GetXSize(direction), GetYSize(direction), cellX, cellY);
    if (!f.front)
        return -1;
    if (f.index < 0 || f.index >= stripCount)
        return -1;
    const SplitStrip& s = set[f.index];
    if (!s.image)
        return 1;
    POINT box;
    TheMapView.CellToScreen(cellX, cellY, cellLevel, &box, -1);
    // A cell on the right edge starts half a tile further right. The base point lies 32 pixels
    // below the cell's point at zoom 1, and the image top lies s.offset above that base.
    const int x = box.x + (f.right ? 32 / ZoomDivisor : 0);
    const int y = box.y + 32 / ZoomDivisor - static_cast<int>(s.offset * ZoomScale);
    const RECT all{0, 0, s.imageWidth, s.imageHeight};
    // The mask stands with its bottom edge on the base point: with an offset of 100 and a mask 60
    // high, its top is 40 pixels below the strip's top at zoom 1.
    const SplitStrip* mask = maskStrips[r] ? &maskStrips[r][f.index] : nullptr;
    // A strip and its mask both hidden, as most are after a scroll, are not read at all.
    auto maskY = [&] { return y + static_cast<int>((s.offset - mask->imageHeight) * ZoomScale); };
    if (FileDataBlitHidden(x, y, &ScreenClipRect, all) &&
        (!mask || !mask->image ||
         FileDataBlitHidden(x, maskY(), &ScreenClipRect, RECT{0, 0, mask->imageWidth, mask->imageHeight})))
        return 1;
    if (!s.image->surfaces[0])
        return 1;
    // With a mask, the strip goes to the lower layer only and the mask to the upper one; without
    // it, the same strip goes to both layers.
    if (mask && mask->image && mask->image->surfaces[0]) {
        DrawFileData(TheMapView.Lower(), x, y, &ScreenClipRect, s.image, &all, kKeyedBlt);
        const RECT m{0, 0, mask->imageWidth, mask->imageHeight};
        DrawFileData(TheMapView.Upper(), x, maskY(), &ScreenClipRect, mask->image, &m, kKeyedBlt);
    } else {
        DrawFileDataTwin(TheMapView.Lower(), TheMapView.Upper(), x, y, &ScreenClipRect, s.image, &all,
                         kKeyedBlt);
    }
    return 1;
}

// Leaves an empty rectangle when the direction has no strips, and returns true in each case. The
// reach is measured once per strip set at zoom 1 and scaled on each call, so a change of zoom
// needs no new measuring.
bool SplitBuilding::CellReach(const POINT& ground, int cellLevel, int, int direction, RECT* out) {
    *out = RECT{0, 0, 0, 0};
    if (direction < 0 || direction > 3)
        return true;
    const int r = (direction + ViewRotation) % 4;
    const SplitStrip* set = strips[r];
    if (!set)
        return true;
    Reach& reach = reach_[r];
    if (!reach.known) {
        // How far any strip of the direction, or its mask, reaches above and below its base point.
        const SplitStrip* masks = maskStrips[r];
        reach = Reach{true, 0, 0};
        for (int i = 0; i < stripCount; ++i) {
            const SplitStrip& s = set[i];
            if (!s.image)
                continue;
            // A mask rises by its full height, as it stands on the base. A strip with offset 100
            // and image height 116 reaches 100 up and 16 down.
            reach.up = std::max({reach.up, s.offset, masks && masks[i].image ? masks[i].imageHeight : 0});
            reach.down = std::max(reach.down, s.imageHeight - s.offset);
        }
    }
    // A front cell's strip is one or two columns wide from the cell's point at its own height; three
    // pixels more each way for the rounding of the smaller zooms.
    const int x = ground.x, base = static_cast<int>(ground.y - 8 * cellLevel * ZoomScale) + 32 / ZoomDivisor;
    *out = RECT{x - 3, base - static_cast<int>(reach.up * ZoomScale) - 3, x + 64 / ZoomDivisor + 3,
                base + static_cast<int>(reach.down * ZoomScale) + 3};
    return true;
}

void SplitBuilding::PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit) {
    const int w = GetXSize(direction), h = GetYSize(direction);
    for (int cy = y; cy < y + h; ++cy)
        for (int cx = x; cx < x + w; ++cx) {
            _MapUnit* cell = TheMapView.Cell(cx, cy);
            // Parts of the footprint that have no map cell are skipped, here and in RemoveFromMap.
            if (!cell)
                continue;
            if (IsPublic())
                MarkPublicCell(cell);
            TheMapView.SetUnit(cx, cy, WordOfUnit(unit));
        }
}

void SplitBuilding::RemoveFromMap(int x, int y, UnitBaseClass* unit, int) {
    // The footprint depends on the direction, so it is taken from the unit and must be the one
    // used when placing.
    const int direction = UnitDirection(unit);
    const int w = GetXSize(direction), h = GetYSize(direction);
    for (int cy = y; cy < y + h; ++cy)
        for (int cx = x; cx < x + w; ++cx)
            if (TheMapView.Cell(cx, cy))
                TheMapView.SetUnit(cx, cy, 0);
}

// Strip n is the corner nearest the viewer, and base points rise 16 pixels per strip to either
// side of it. For a 3 x 2 building in direction 0, n is 1, so strip 3 stands 32 pixels higher and
// with a height of 50 needs 82. Without a strip set the result is 0.
int SplitBuilding::PictureHeight(int direction) const {
    const int n = direction % 2 == 0 ? YSize - 1 : XSize - 1;
    const SplitStrip* set = direction >= 0 && direction < 4 ? strips[direction] : nullptr;
    int height = 0;
    for (int i = 0; set && i < stripCount; ++i)
        height = std::max(height, std::abs(16 * (n - i)) + set[i].height);
    return height;
}

// Draws the strips side by side into a new surface, which is handed to the caller and not kept
// here. The result is null when there are no strips, the size is outside 1 to 4096, or the surface
// cannot be created.
LPDIRECTDRAWSURFACE SplitBuilding::Draw2Surface(int direction) {
    DebugLog("Draw2Surface1\n");
    const SplitStrip* set = direction >= 0 && direction < 4 ? strips[direction] : nullptr;
    if (!set)
        return nullptr;
    const int n = direction % 2 == 0 ? YSize - 1 : XSize - 1;
    // One column of 32 pixels per strip and one more for the corner strip, which takes two: for 3
    // x 2 the strips start at 0, 32, 96 and 128, and the width is 160.
    const int width = (stripCount + 1) * 32, height = PictureHeight(direction);
    DebugLog("Surface Scope SplitNum:%d,Width:%d,Height:%d\n", stripCount, width, height);
    if (width < 1 || height < 1 || width > 4096 || height > 4096)
        return nullptr;
    LPDIRECTDRAWSURFACE surface = CreateOffscreenSurface(width, height, -1, DDSCAPS_SYSTEMMEMORY);
    DebugLog("CreateSurface[%p]\n", static_cast<void*>(surface));
    if (!surface)
        return nullptr;
    ColorFill(surface, kPanelBlack, nullptr);
    DebugLog("DrawSplit...\n");
    int b = set[0].height, x = 0;
    for (int i = 0; i < stripCount; ++i) {
        const SplitStrip& s = set[i];
        DebugLog("Index:%d[%p],OrgH:%d,H:%d,DrawPos:%d,%d(%d)\n", i, static_cast<void*>(s.image), s.height,
                 s.offset, x, b, b - s.offset);
        if (s.image && s.image->surfaces[0]) {
            const RECT all{0, 0, s.image->width, s.image->height};
            BltSurface(surface, x, b - s.offset, nullptr, s.image->surfaces[0], &all, kKeyedBlt, nullptr);
        }
        x += i == n ? 64 : 32;
        // The base line descends 16 pixels per strip as far as the corner strip n and climbs again
        // after it.
        b += i < n ? 16 : -16;
    }
    DebugLog("Draw2Surface2 OK\n");
    return surface;
}

// The rectangle rises from a base line at 0, so its top is negative. It uses the same width and
// height as Draw2Surface, scaled to the zoom.
int SplitBuilding::GetSpriteRect(RECT* rect, int, int viewDirection, int zoomLevel) {
    const double s = GetZoomScale(zoomLevel);
    *rect = RECT{0, -static_cast<LONG>(PictureHeight(viewDirection) * s),
                 static_cast<LONG>((stripCount + 1) * 32 * s), 0};
    return 0;
}

// Takes cells of the unturned building, in rows of XSize. Without a height table, or outside the
// grid, the height is 0.
int SplitBuilding::GetCellHeight(int x, int y, int) {
    if (!heights || x < 0 || y < 0 || x >= XSize || y >= YSize)
        return 0;
    return heights[y * XSize + x];
}

int SplitBuilding::GetTopHeight() {
    return topHeight;
}
