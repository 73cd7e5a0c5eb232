/*
 * Loads a building's direction pictures and information record from a text file and draws them on
 * the map column by column. The constructor calls Read and, when that refuses, drops what was
 * loaded and zeroes the size, so loops over the footprint then visit no cell. DrawCell learns from
 * FrontCellOf which front cell it was given and blits the matching strip; SizeOf gives it and
 * CellReach the picture's measurements from a cache. Directions may share one picture object,
 * which ReleasePictures has to take into account.
 */
#include "world/buildings/BlockBuilding.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "platform/FileData.h"
#include "platform/graphics/BlitBounds.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/Projection.h"
#include "world/mapview/MapView.h"
#include "world/units/UnitBaseClass.h"

#include <cstring>
#include <string>

namespace {
constexpr DWORD kKeyedBlt = DDBLT_KEYSRC | DDBLT_WAIT;
constexpr int kPanelBlack = 237;
} // namespace

BlockBuilding::BlockBuilding(const char* name, const char* folder) : BuildingType(Block) {
    DebugLog("BlockBuilding::New[%s]\n", name);
    std::snprintf(kindName, sizeof(kindName), "%s", name);
    const std::string path = std::string(folder) + "\\" + name + ".bbt";
    std::FILE* file = host::OpenFile(path.c_str(), "r");
    if (!file)
        return;
    readOk = Read(file, folder, path.c_str());
    std::fclose(file);
    if (!readOk) {
        // Read can fail with some directions already loaded, so their pictures are dropped here.
        ReleasePictures();
        XSize = YSize = 0;
    }
}

bool BlockBuilding::Read(std::FILE* file, const char* folder, const char* path) {
    DebugLog("FN:%s,", path);
    char word[256];
    // Five header words must be present, but their content is not looked at.
    for (int i = 0; i < 5; ++i)
        if (std::fscanf(file, "%255s", word) != 1) {
            DebugLog("\nBlockBuilding refused[%s]: header cut short\n", path);
            return false;
        }
    int ignored[2];
    // The Y size comes first: "3 2 0 0" gives YSize 3 and XSize 2.
    if (std::fscanf(file, "%d %d %d %d", &YSize, &XSize, &ignored[0], &ignored[1]) != 4) {
        DebugLog("\nBlockBuilding refused[%s]: sizes cut short\n", path);
        return false;
    }
    DebugLog("XS:%d,YS:%d,", XSize, YSize);
    if (XSize < 1 || YSize < 1 || XSize > kMaxSide || YSize > kMaxSide) {
        DebugLog("\nBlockBuilding refused[%s]: size %d x %d\n", path, XSize, YSize);
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        if (std::fscanf(file, "%255s", word) != 1) {
            DebugLog("\nBlockBuilding refused[%s]: direction %d missing\n", path, i);
            return false;
        }
        if (std::strcmp(word, "(null)") == 0) {
            // A "(null)" direction shares a picture loaded before it; direction 0 has none to share.
            if (count == 0) {
                DebugLog("\nBlockBuilding refused[%s]: direction 0 has no picture\n", path);
                return false;
            }
            // count is the number of pictures loaded so far. After one, the remaining "(null)"
            // directions share picture 0; after two, direction 2 gets picture 0 and direction 3
            // picture 1.
            pictures[i] = pictures[i % count];
            continue;
        }
        const std::string bitmap = std::string(folder) + "\\" + word;
        if (!host::IsSafeDataPath(bitmap.c_str())) {
            DebugLog("\nBlockBuilding refused[%s]: picture %s\n", path, word);
            return false;
        }
        DebugLog("BN:%s", bitmap.c_str());
        DDSURFACEDESC desc{};
        FileData* picture = FileData::FileDataFromBitmap(bitmap.c_str(), &desc, 0, DDSCAPS_SYSTEMMEMORY);
        DebugLog("[%p],", static_cast<void*>(picture));
        FileData::SetColorKey(picture, 0, -1);
        pictures[i] = picture;
        ++count;
    }
    // A file that ends after its pictures is accepted and keeps this zeroed record. A plain
    // "infoblock" needs the zeros too, since it carries no cost or upkeep.
    std::memset(&info, 0, sizeof(info));
    if (std::fscanf(file, "%255s", word) == 1) {
        // Any other word is a damaged keyword, and a record of zeros would make this another kind.
        if (std::strcmp(word, "infoblock") != 0 && std::strcmp(word, "infoblock2") != 0) {
            DebugLog("\nBlockBuilding refused[%s]: \"%.40s\" where the information block begins\n", path,
                     word);
            return false;
        }
        if (ReadInfoBlock(file, word, &info) < 0) {
            DebugLog("\nBlockBuilding refused[%s]: information block cut short\n", path);
            return false;
        }
    }
    DebugLog("\n");
    return true;
}

// Deletes each distinct picture once: a pointer already met at a lower index belongs to a shared
// direction and is skipped, as deleting it again would free it twice.
void BlockBuilding::ReleasePictures() {
    for (int i = 0; i < 4; ++i) {
        FileData* p = pictures[i];
        if (!p)
            continue;
        bool earlier = false;
        for (int j = 0; j < i; ++j)
            earlier |= pictures[j] == p;
        if (!earlier)
            delete p;
    }
    for (FileData*& p : pictures)
        p = nullptr;
    // SizeOf recognises a picture by its address, and a later picture could be given an old one,
    // so the cached sizes go together with the pictures.
    for (PictureSize& size : sizes_)
        size = PictureSize{};
    count = 0;
}

// Refills the cached entry when the direction's picture pointer has changed, otherwise answers it
// as it is. The index must be 0 to 3 and the picture not null; both callers check this first.
const BlockBuilding::PictureSize& BlockBuilding::SizeOf(int index) {
    PictureSize& size = sizes_[index];
    FileData* picture = pictures[index];
    if (size.picture != picture)
        size = PictureSize{picture, picture->width, picture->height, picture->surfaces[0] != nullptr};
    return size;
}

BlockBuilding::~BlockBuilding() {
    ReleasePictures();
}

int BlockBuilding::DrawCell(int cellX, int cellY, int, int anchorX, int anchorY, int unitLevel, int direction,
                            int) {
    if (!MapView::ProjectionValid() || direction < 0 || direction > 3)
        return 0;
    // The view's turn is added to the building's own: direction 3 in a view turned by 2 shows
    // picture 1.
    const int index = (direction + ViewRotation) % 4;
    FileData* picture = pictures[index];
    if (!picture)
        return 0;
    const PictureSize& size = SizeOf(index);
    if (!size.drawable)
        return 0;
    const FrontCell f = FrontCellOf(anchorX, anchorY, GetXSize(direction), GetYSize(direction), cellX, cellY);
    // Cells behind the front edges draw nothing themselves; the strips of the front cells carry
    // the whole picture, and -1 tells this case from 0, nothing to draw with.
    if (!f.front)
        return -1;
    const int H = size.height;
    // Strips run from left to right: 32 pixels per left edge cell, 64 for the front corner, 32 per
    // right edge cell. With three cells on the left edge and two on the right, counting the corner
    // in both, hh is 2 and the strips start at 0, 32, 64 and 128, ending at 160. Each step away
    // from the corner raises the strip's lower end by 16 pixels, as the tiles climb the screen.
    int left, right, bottom;
    if (f.index == f.hh) {
        left = 32 * f.hh;
        right = left + 64;
        bottom = H;
    } else if (!f.right) {
        left = 32 * f.index;
        right = left + 32;
        bottom = H - 16 * (f.hh - f.index);
    } else {
        const int j = f.index - f.hh;
        left = 32 * (f.hh + 1 + j);
        right = left + 32;
        bottom = H - 16 * j;
    }
    if (bottom <= 0 || right > size.width)
        return 1; // nothing of the picture stands on this cell
    POINT box;
    TheMapView.CellToScreen(cellX, cellY, unitLevel, &box, -1);
    // A right edge cell shows the right half of its tile, hence the shift by half a tile. The
    // strip's lower end is set on the tile's bottom, 32 pixels below the box at divisor 1.
    const int x = box.x + (f.right ? 32 / ZoomDivisor : 0);
    const int y = box.y - static_cast<int>(bottom * ZoomScale) + 32 / ZoomDivisor;
    const RECT source{left, 0, right, bottom};
    if (FileDataBlitHidden(x, y, &ScreenClipRect, source))
        return 1;
    DrawFileDataTwin(TheMapView.Lower(), TheMapView.Upper(), x, y, &ScreenClipRect, picture, &source,
                     kKeyedBlt);
    return 1;
}

// Gives the screen area that DrawCell may touch for a cell. Where there is nothing to draw the
// rectangle is empty but the answer is still true. With scale and divisor 1, level 0 and a picture
// 100 high, it runs from 70 above the ground point to 34 below it.
bool BlockBuilding::CellReach(const POINT& ground, int, int unitLevel, int direction, RECT* out) {
    *out = RECT{0, 0, 0, 0};
    if (direction < 0 || direction > 3)
        return true;
    const int index = (direction + ViewRotation) % 4;
    if (!pictures[index])
        return true;
    const PictureSize& size = SizeOf(index);
    if (!size.drawable)
        return true;
    // A front cell's column of the picture is at most two columns wide and as tall as the picture,
    // standing on the cell's point at the building's level; two pixels more each way for the rounding
    // of the smaller zooms.
    const int x = ground.x, base = static_cast<int>(ground.y - 8 * unitLevel * ZoomScale) + 32 / ZoomDivisor;
    *out =
        RECT{x - 2, base - static_cast<int>(size.height * ZoomScale) - 2, x + 64 / ZoomDivisor + 2, base + 2};
    return true;
}

// Writes the unit's word into each cell of the turned footprint; cells off the map are passed
// over.
void BlockBuilding::PlaceOnMap(int x, int y, int direction, UnitBaseClass* unit) {
    const int w = GetXSize(direction), h = GetYSize(direction);
    for (int cy = y; cy < y + h; ++cy)
        for (int cx = x; cx < x + w; ++cx)
            if (TheMapView.Cell(cx, cy))
                TheMapView.SetUnit(cx, cy, WordOfUnit(unit));
}

// Clears the same cells PlaceOnMap filled, so it needs the same corner, and the unit must still
// exist with its direction unchanged.
void BlockBuilding::RemoveFromMap(int x, int y, UnitBaseClass* unit, int) {
    const int direction = UnitDirection(unit);
    const int w = GetXSize(direction), h = GetYSize(direction);
    for (int cy = y; cy < y + h; ++cy)
        for (int cx = x; cx < x + w; ++cx)
            if (TheMapView.Cell(cx, cy))
                TheMapView.SetUnit(cx, cy, 0);
}

// Makes a new surface with the picture on a plain background, which the caller must release. The
// direction is used as given, without the view's rotation; a missing picture or one beyond 1024 by
// 768 answers null.
LPDIRECTDRAWSURFACE BlockBuilding::Draw2Surface(int direction) {
    FileData* picture = direction >= 0 && direction < 4 ? pictures[direction] : nullptr;
    DebugLog("BlockBuilding::Draw2Surface[%p]\n",
             picture ? static_cast<void*>(picture->surfaces[0]) : nullptr);
    if (!picture || !picture->surfaces[0] || picture->width < 1 || picture->width > 1024 ||
        picture->height < 1 || picture->height > 768)
        return nullptr;
    LPDIRECTDRAWSURFACE surface =
        CreateOffscreenSurface(picture->width, picture->height, -1, DDSCAPS_SYSTEMMEMORY);
    if (!surface)
        return nullptr;
    // The fill has to come first: the keyed copy skips the picture's transparent pixels, which
    // would otherwise show whatever the new surface held.
    ColorFill(surface, kPanelBlack, nullptr);
    const RECT all{0, 0, picture->width, picture->height};
    surface->BltFast(0, 0, picture->surfaces[0], &all, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    return surface;
}

// The rectangle is measured from the picture's lower left corner, so its top is negative: 128 by
// 100 at scale 1 gives 0, -100, 128, 0. GetScreenRect moves it to the screen. Without a picture it
// is left as it was.
int BlockBuilding::GetSpriteRect(RECT* rect, int, int viewDirection, int zoomLevel) {
    FileData* picture = viewDirection >= 0 && viewDirection < 4 ? pictures[viewDirection] : nullptr;
    if (!picture)
        return 0;
    const double s = GetZoomScale(zoomLevel);
    *rect = RECT{0, -static_cast<LONG>(picture->height * s), static_cast<LONG>(picture->width * s), 0};
    return 0;
}
