// The map redraw: the painter's walk over the screen slots into the two map surfaces, with its
// dirty-rectangle and scroll variants, the repaint in front of an effect, the photo render, the
// information pillars and the name tags.
#include "host/Random.h"
#include "platform/FileData.h"
#include "platform/MsgPool.h"
#include "platform/graphics/BlitBounds.h"
#include "platform/graphics/Display.h"
#include "platform/memory/GeneralSlot.h"
#include "world/mapview/ConstructGrid.h"
#include "world/mapview/MapView.h"
#include "world/mapview/RedrawSeams.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/UnitBaseClass.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

int32_t ZoneMarkFlag = 1;

namespace {

constexpr DWORD kKeyed = DDBLT_KEYSRC | DDBLT_WAIT;
constexpr RECT kEmptyRect{0, 0, 0, 0};

// Land-use colours of the zone outlines, by land use 0..15.
constexpr uint8_t kZoneColours[16] = {191, 194, 234, 137, 18,  24,  73,  196,
                                      177, 19,  16,  236, 225, 237, 237, 237};
constexpr int kReservedSiteUse = 9;
constexpr int kReservedSiteInner = 18; // the light of a gold bevel, whose dark is the site's colour 19

// Name tag colours: background, outer frame, inner frame and shadow, text.
struct TagStyle {
    uint8_t back, outer, inner, text;
};
constexpr TagStyle kTagStyles[5] = {
    {230, 210, 228, 196}, {236, 19, 32, 143}, {189, 191, 175, 137}, {17, 16, 237, 137}, {87, 91, 55, 137}};

// The command the game screen answers by rebuilding the on-screen area of the car traffic.
constexpr uint16_t kTrafficAreaCommand = 21001;

// The walk begins two half-rows above the screen: at the smaller zooms a frame's rounded height can
// reach a row below its tile, and the top edge of a full redraw must show what a scroll keeps there.
constexpr int kFirstSlotRow = -2;

RECT Frame(int left, int top, int w, int h) {
    return RECT{left, top, left + w, top + h};
}

void Sprite(LPDIRECTDRAWSURFACE s, int x, int y, FileData* f, const RECT& r) {
    DrawFileData(s, x, y, &ScreenClipRect, f, &r, kKeyed);
}

// The same picture on both map layers.
void SpriteTwin(LPDIRECTDRAWSURFACE lower, LPDIRECTDRAWSURFACE upper, int x, int y, FileData* f,
                const RECT& r) {
    DrawFileDataTwin(lower, upper, x, y, &ScreenClipRect, f, &r, kKeyed);
}

// Layer 1 always covers the terrain; layers 2, 5, 6 and 7 cover it where they fill the whole cell.
bool LayerCoversTerrain(const MapView& view, int x, int y, int layer) {
    if (layer == 1)
        return true;
    if (layer == 2 || layer >= 5)
        return view.GetLayerTile(x, y) == 0;
    return false;
}

bool Listed(const GeneralSlot& list, const UnitBaseClass* unit) {
    return list.Find(unit) >= 0;
}

// A solid rectangle clipped to the surface, so a tag near the edge still shows its visible part.
void FillClipped(LPDIRECTDRAWSURFACE s, RECT r, int index) {
    if (!s)
        return;
    RECT bounds;
    GetSurfaceRect(s, &bounds);
    if (ClipRect(&r, &bounds))
        ColorFill(s, index, &r);
}

void Frame1(LPDIRECTDRAWSURFACE s, const RECT& r, int index) {
    FillClipped(s, RECT{r.left, r.top, r.right, r.top + 1}, index);
    FillClipped(s, RECT{r.left, r.bottom - 1, r.right, r.bottom}, index);
    FillClipped(s, RECT{r.left, r.top, r.left + 1, r.bottom}, index);
    FillClipped(s, RECT{r.right - 1, r.top, r.right, r.bottom}, index);
}

// True when no pixel of the closed outline through the four points can be written: it lies off the
// surface or wholly where the clip keeps the picture.
bool OutlineHidden(const SurfaceBits& bits, int left, int top, int right, int bottom) {
    if (right < 0 || bottom < 0 || left >= bits.width || top >= bits.height)
        return true;
    if (bits.clipMode == 1) {
        const RECT& r = RedrawClipRect;
        return right < r.left || left >= r.right || bottom < r.top || top >= r.bottom;
    }
    if (bits.clipMode == 2) {
        const RECT& k = ScrollKeptRect;
        return left >= k.left && right <= k.right && top >= k.top && bottom <= k.bottom;
    }
    return false;
}

// True when every pixel of the closed outline through the four points may be written without the
// per-pixel tests of the clipped line: inside the surface and wholly on the writable side of the clip.
bool OutlineUnclipped(const SurfaceBits& bits, int left, int top, int right, int bottom) {
    if (!bits.bits)
        return false;
    if (left < 0 || top < 0 || right >= bits.width || bottom >= bits.height)
        return false;
    if (bits.clipMode == 1) {
        const RECT& r = RedrawClipRect;
        return left >= r.left && right < r.right && top >= r.top && bottom < r.bottom;
    }
    if (bits.clipMode == 2) {
        const RECT& k = ScrollKeptRect;
        return right < k.left || left > k.right || bottom < k.top || top > k.bottom;
    }
    return true;
}

// The steps of the platform's line, with its per-pixel tests reduced to what the outline needs: none
// when the whole outline may be written, else the surface bounds and the redraw's clip, read once.
template <bool kTest>
void OutlineLine(const SurfaceBits& bits, int x1, int y1, int x2, int y2, uint8_t index) {
    const int dx = x2 - x1, dy = y2 - y1;
    const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    const int ax = std::abs(dx), ay = std::abs(dy);
    int x = x1, y = y1, e = 0;
    uint8_t* const base = bits.bits;
    const ptrdiff_t pitch = bits.pitch;
    const int mode = bits.clipMode;
    const RECT r = mode == 1 ? RedrawClipRect : ScrollKeptRect;
    if constexpr (!kTest) {
        // The sides of a tile outline run two across for one down: the same pixels, a pair per row.
        if (ax == 2 * ay && ay > 0) {
            const uint16_t pair = static_cast<uint16_t>(index * 0x0101);
            const int first = sx > 0 ? x1 : x1 - 1;
            for (int k = 0; k < ay; ++k)
                std::memcpy(base + (y1 + k * sy) * pitch + first + 2 * k * sx, &pair, 2);
            return;
        }
    }
    if constexpr (kTest) {
        // A side two across for one down: pixel i lies at (x1 + i sx, y1 + (i / 2) sy), so the pixels
        // inside any rectangle form one run of i. The surface and the clip are such runs; the pixels
        // written are the surface's run within the dirty rectangle's, or outside the kept picture's.
        if (ax == 2 * ay && ay > 0) {
            const int n = ax;
            auto run = [&](int xlo, int xhi, int ylo, int yhi, int& from, int& to) {
                int ia = sx > 0 ? xlo - x1 : x1 - xhi, ib = sx > 0 ? xhi - x1 : x1 - xlo;
                const int ka = sy > 0 ? ylo - y1 : y1 - yhi, kb = sy > 0 ? yhi - y1 : y1 - ylo;
                ia = std::max({ia, 2 * ka, 0});
                ib = std::min({ib, 2 * kb + 1, n - 1});
                from = ia;
                to = ib;
            };
            // Pixels 2k and 2k + 1 share row k and lie side by side: whole pairs are one store.
            const uint16_t pair = static_cast<uint16_t>(index * 0x0101);
            auto single = [&](int i) { base[(y1 + (i >> 1) * sy) * pitch + x1 + i * sx] = index; };
            auto write = [&](int from, int to) {
                int i = from;
                if (i <= to && (i & 1))
                    single(i++);
                for (; i + 1 <= to; i += 2)
                    std::memcpy(base + (y1 + (i >> 1) * sy) * pitch + (sx > 0 ? x1 + i : x1 - i - 1), &pair,
                                2);
                if (i == to)
                    single(i);
            };
            int sa, sb;
            run(0, bits.width - 1, 0, bits.height - 1, sa, sb);
            if (mode == 1) {
                int ca, cb;
                run(r.left, r.right - 1, r.top, r.bottom - 1, ca, cb);
                write(std::max(sa, ca), std::min(sb, cb));
            } else if (mode == 2) {
                int ka, kb;
                run(r.left, r.right, r.top, r.bottom, ka, kb);
                if (ka > kb) {
                    write(sa, sb);
                } else {
                    write(sa, std::min(sb, ka - 1));
                    write(std::max(sa, kb + 1), sb);
                }
            } else {
                write(sa, sb);
            }
            return;
        }
    }
    auto put = [&](int px, int py) {
        if constexpr (kTest) {
            if (px < 0 || py < 0 || px >= bits.width || py >= bits.height)
                return;
            if (mode == 1 && !(px >= r.left && px < r.right && py >= r.top && py < r.bottom))
                return;
            if (mode == 2 && px >= r.left && px <= r.right && py >= r.top && py <= r.bottom)
                return;
        }
        base[py * pitch + px] = index;
    };
    if (ax >= ay) {
        for (int i = 0; i < ax; ++i) {
            if (e >= ax) {
                e -= ax;
                y += sy;
            }
            put(x, y);
            x += sx;
            e += ay;
        }
    } else {
        for (int i = 0; i < ay; ++i) {
            if (e >= ay) {
                e -= ay;
                x += sx;
            }
            put(x, y);
            y += sy;
            e += ax;
        }
    }
}

bool FrontOf(const RECT& c, int x, int y) {
    switch (ViewRotation) {
    case 0:
        return x < c.left || y > c.bottom;
    case 1:
        return x > c.right || y > c.bottom;
    case 2:
        return x > c.right || y < c.top;
    default:
        return x < c.left || y < c.top;
    }
}

// Pixels a cell's bounded drawing may reach beyond its frames, for the rounding of the smaller pictures.
constexpr int kRounding = 2;
// The farthest a bounded drawing reaches above its cell's point at zoom 1: a tree.
constexpr int kBoundedReach = 26;

// A cell whose drawing cannot reach a writable pixel is passed over before any drawing work: one off
// the screen and the surface, one outside a dirty rectangle, or, after a scroll, one wholly in the kept
// picture. Only cells whose drawing is bounded qualify: ground, layers, zone marks and the way and ruin
// codes. Their frames all end 32 pixels below the cell's point at zoom 1 and start as high above it as
// the tallest of them: a tree 26, the overlays 18, a road code 20, a ruin 10, ground and outline 0; the
// reach scales with the zoom and adds two pixels for the rounding of the smaller pictures. Units,
// building kinds and information pillars may reach farther and are always visited.
// The point at height 0 of the cell in a slot, by the projection's own sums: the slot's column and
// half-row are the cell's diamond coordinates.
POINT SlotPoint(const MapView& view, int column, int halfRow) {
    const TileMetricsRecord& m = TileMetrics;
    return POINT{static_cast<int>(column * m.width + (halfRow & 1) * m.half + view.originX * ZoomScale),
                 static_cast<int>(halfRow * m.quarter + view.originY * ZoomScale)};
}

// True when nothing drawn within a unit's reach can write a pixel: it draws nothing (an empty reach) or
// every blit within it is hidden.
bool ReachHidden(const RECT& reach) {
    return reach.left >= reach.right || reach.top >= reach.bottom || ScreenBlitHidden(reach, &ScreenClipRect);
}

bool PassedOver(const MapView& view, const SurfaceBits& bits, int column, int halfRow, int x, int y) {
    const _MapUnit& c = *view.Cell(x, y);
    const uintptr_t word = c.unit;
    const int kind = MapView::UnitKind(word);
    if (kind == 1 || (kind == 2 && (word & 0xC000) == 0) || (kind != 0 && kind != 2))
        return false;
    if (view.InfoViewMode > 0)
        return false;
    int up = 0;
    switch (c.LayerValue()) {
    case 1:
    case 4:
        up = 18;
        break;
    case 3:
        up = kBoundedReach;
        break;
    default:
        break;
    }
    if (kind == 2)
        up = std::max(up, (word & 0xC000) == 0x4000 ? 20 : ((word & 0xC000) == 0x8000 ? 10 : 0));
    POINT pt = SlotPoint(view, column, halfRow);
    pt.y = static_cast<int>(pt.y - 8 * c.Height() * ZoomScale);
    const int left = pt.x - kRounding, right = pt.x + TileMetrics.width + kRounding,
              top = pt.y - static_cast<int>(up * ZoomScale) - kRounding,
              bottom = pt.y + TileMetrics.half + kRounding;
    // Sprites are clipped to the screen, outlines to the surface, which may be the wider.
    const RECT& s = ScreenClipRect;
    const int reachRight = std::max<int>(s.right, bits.width),
              reachBottom = std::max<int>(s.bottom, bits.height);
    if (right < std::min<int>(s.left, 0) || left >= reachRight || bottom < std::min<int>(s.top, 0) ||
        top >= reachBottom)
        return true;
    if (view.RedrawMode == 1) {
        const RECT& d = RedrawClipRect;
        return right < d.left || left >= d.right || bottom < d.top || top >= d.bottom;
    }
    if (view.RedrawMode != 2)
        return false;
    const RECT& k = ScrollKeptRect;
    // The clip list's stand-in for a missing strip is the pixel at the origin, which is repainted.
    if (left <= 0 && top <= 0)
        return false;
    // Only the part on the surface counts: a cell hanging over the screen's edge beside the kept
    // picture writes nothing there.
    const int l = std::max(left, 0), t = std::max(top, 0), r = std::min(right, reachRight - 1),
              b = std::min(bottom, reachBottom - 1);
    return l >= k.left && r <= k.right && t >= k.top && b <= k.bottom;
}

// The cells of a scroll's walk that PassedOver would pass over, found a screen row at a time from bounds
// that hold for any cell of the row: the slot's column and half-row fix a cell's point up to its
// height, and every bounded drawing lies within kBoundedReach above it and a tile below. A cell that
// may reach farther, or is higher than the bound, still goes through PassedOver.
class ScrollCull {
public:
    ScrollCull(const MapView& view, const SurfaceBits& bits, int c0, int c1) : c0_(c0) {
        const TileMetricsRecord& m = TileMetrics;
        const RECT& s = ScreenClipRect;
        reachRight_ = std::max<int>(s.right, bits.width);
        reachBottom_ = std::max<int>(s.bottom, bits.height);
        lowX_ = std::min<int>(s.left, 0);
        lowY_ = std::min<int>(s.top, 0);
        heightBound_ = view.HeightBound;
        // One more pixel each way than PassedOver's rounding, for the truncations of the sums.
        constexpr int kSlack = kRounding + 1;
        up_ = static_cast<int>(8 * heightBound_ * ZoomScale) + static_cast<int>(kBoundedReach * ZoomScale) +
              kSlack;
        down_ = m.half + kSlack;
        originY_ = view.originY * ZoomScale;
        const RECT& k = ScrollKeptRect;
        for (int parity = 0; parity < 2; ++parity) {
            std::vector<uint8_t>& far = xFar_[parity];
            far.assign(static_cast<size_t>(std::max(c1 - c0 + 1, 0)), 0);
            for (int c = c0; c <= c1; ++c) {
                const int px = static_cast<int>(c * m.width + parity * m.half + view.originX * ZoomScale);
                const int left = px - kSlack, right = px + m.width + kSlack;
                const bool off = right < lowX_ || left >= reachRight_;
                const int l = std::max(left, 0), r = std::min(right, reachRight_ - 1);
                // Bit 0: nothing of a cell in this column can be written; bit 1: it lies within the
                // kept columns; bit 2: it starts right of the surface's left edge, so the clip list's
                // stand-in pixel at the origin is out of its reach.
                far[c - c0] = static_cast<uint8_t>((off ? 1 : 0) | (l >= k.left && r <= k.right ? 2 : 0) |
                                                   (left > 0 ? 4 : 0));
            }
        }
    }

    // For one half-row: 0 when its cells need PassedOver, 1 when none can be written, 2 when they are
    // passed over where their columns lie in the kept picture.
    int RowClass(int halfRow, bool* clearOfTop) const {
        const TileMetricsRecord& m = TileMetrics;
        const int py = static_cast<int>(halfRow * m.quarter + originY_);
        const int top = py - up_, bottom = py + down_;
        *clearOfTop = top > 0;
        if (bottom < lowY_ || top >= reachBottom_)
            return 1;
        const RECT& k = ScrollKeptRect;
        const int t = std::max(top, 0), b = std::min(bottom, reachBottom_ - 1);
        return t >= k.top && b <= k.bottom ? 2 : 0;
    }

    // True when the cell in this column of a row of the given class is passed over by PassedOver.
    bool Far(int rowClass, bool clearOfTop, int parity, int column, const _MapUnit& c) const {
        if (c.Height() > heightBound_)
            return false;
        const uint8_t x = xFar_[parity][column - c0_];
        if (rowClass == 1 || (x & 1))
            return true;
        return rowClass == 2 && (x & 2) && (clearOfTop || (x & 4));
    }

private:
    int c0_;
    int reachRight_ = 0, reachBottom_ = 0, lowX_ = 0, lowY_ = 0;
    int heightBound_ = 0, up_ = 0, down_ = 0;
    float originY_ = 0;
    std::vector<uint8_t> xFar_[2];
};

// The clipper of a partial redraw, attached to both map surfaces while it runs.
bool AttachClipper(LPDIRECTDRAWSURFACE lower, LPDIRECTDRAWSURFACE upper) {
    if (!MapClipper && DirectDrawObject)
        DirectDrawObject->CreateClipper(0, &MapClipper, nullptr);
    if (!MapClipper)
        return false;
    if (lower)
        lower->SetClipper(MapClipper);
    if (upper)
        upper->SetClipper(MapClipper);
    return true;
}

void DetachClipper(LPDIRECTDRAWSURFACE lower, LPDIRECTDRAWSURFACE upper) {
    if (lower)
        lower->SetClipper(nullptr);
    if (upper)
        upper->SetClipper(nullptr);
}

} // namespace

int MapView::InfoValue(const _MapUnit& c, uint8_t vitality, int mode, bool signedByte15) {
    const int w0 = c.Word(0), w12 = c.Word(12), w14 = c.At(14), w16 = c.Word(16), w20 = c.Word(20);
    switch (mode) {
    case 1:
        return (w12 & 3) * 5;
    case 2:
        return (w12 >> 2) & 63;
    case 3:
        return (w12 & 0xFF00) >= 1 && (w12 & 0xFF00) <= 0x3FF ? 1 : w12 >> 10;
    case 4:
        return (w14 & 0xFF) >= 1 && (w14 & 0xFF) <= 3 ? 1 : (w14 >> 2) & 63;
    case 5:
        return signedByte15 ? static_cast<int8_t>(vitality) : (w0 >> 7) & 7;
    case 6:
        return (w16 & 0xFF) >= 1 && (w16 & 0xFF) <= 3 ? 1 : (w16 >> 2) & 63;
    case 7:
        return ((w16 >> 8) & 15) * 4;
    case 8:
        return (w16 >> 12) * 4;
    default:
        return mode >= 9 && mode <= 15 ? (w20 >> 8 >> (mode - 8)) & 1 : 0;
    }
}

int MapView::Redraw(int dx, int dy, const RECT* dirty, int notify) {
    GeneralSlot named(20, 10);
    if (dx == kNoScroll && dy == kNoScroll)
        return 0;
    if (!ProjectionValid())
        return 0; // a zoom or rotation the tables are not made for: nothing is divided or indexed
    LPDIRECTDRAWSURFACE lower = Lower(), upper = Upper();
    if (!lower)
        return 0;
    RedrawMode = 0;
    ScrollKeptRect = kEmptyRect;
    if (dx != 0 || dy != 0) {
        POINT shift;
        ViewOffsetToScreen(scrollX, scrollY, &shift);
        const int w = ScreenClipRect.right - ScreenClipRect.left,
                  h = ScreenClipRect.bottom - ScreenClipRect.top;
        // A shift of nothing, or of the whole screen, keeps no picture: the view is painted anew.
        if ((shift.x != 0 || shift.y != 0) && std::abs(shift.x) < w && std::abs(shift.y) < h &&
            AttachClipper(lower, upper)) {
            ScrollSurfaceForRepaint(lower, shift.x, shift.y);
            ScrollSurfaceForRepaint(upper, shift.x, shift.y);
            SetScrollClipList(shift.x, shift.y);
            RECT kept;
            GetPreservedRect(&kept, shift.x, shift.y);
            // Stored with inclusive edges, as the pixel routines test it: the column and row just past
            // the kept picture belong to the exposed strips.
            ScrollKeptRect = RECT{kept.left, kept.top, kept.right - 1, kept.bottom - 1};
            RedrawMode = 2;
        }
    }
    if (dirty) {
        if (!AttachClipper(lower, upper))
            return 0;
        RedrawClipRect = *dirty;
        ScrollKeptRect = kEmptyRect;
        SetClipRect(dirty);
        RedrawMode = 1;
    }
    ColorFill(upper, kUpperClearIndex, nullptr);
    ColorFill(lower, 0, nullptr);
    MoveViewCenter(dx, dy);
    PendingScroll = POINT{kNoScroll, kNoScroll};

    LockSurfaceBits(lower, &lowerBits);
    lowerBits.clipMode = RedrawMode;
    const int cols = ScreenClipRect.right / 64 + 1, rows = (ScreenClipRect.bottom / 32) * 2 + 2;
    PaintWalk(Walk::Full, nullptr, -1, static_cast<int>(cols / ZoomScale), kFirstSlotRow,
              static_cast<int>(rows / ZoomScale) + ExtraSlotRows(), &named);

    ScrollKeptRect = kEmptyRect;
    RedrawMode = 0;
    lowerBits.clipMode = 0;
    DetachClipper(lower, upper);
    DrawUnitNames(named);
    if (!dirty && notify == 1)
        TheMsgPool.Send(1024, nullptr, nullptr, kTrafficAreaCommand, 1);
    return 1;
}

int MapView::RedrawRect(const RECT* screen, const RECT* cellRect) {
    if (!screen || !cellRect || !ProjectionValid())
        return 1;
    LPDIRECTDRAWSURFACE lower = Lower(), upper = Upper();
    if (!lower)
        return 1;
    const int tw = static_cast<int>(64 * ZoomScale), th = static_cast<int>(16 * ZoomScale);
    const int c0 = screen->left / tw, r0 = screen->top / th;
    // The repaint stays inside the effect's rectangle.
    if (AttachClipper(lower, upper)) {
        RedrawClipRect = *screen;
        SetClipRect(screen);
        RedrawMode = 1;
    }
    PaintWalk(Walk::Front, cellRect, c0, c0 + (screen->right - screen->left) / tw + 1, r0,
              r0 + (screen->bottom - screen->top) / th + ExtraSlotRows(), nullptr);
    RedrawMode = 0;
    DetachClipper(lower, upper);
    return 1;
}

int MapView::RenderToSurface(int x, int y, LPDIRECTDRAWSURFACE target) {
    if (!target || !ProjectionValid())
        return 0;
    int w, h;
    GetSurfaceSize(target, &w, &h);
    LPDIRECTDRAWSURFACE scratch = CreateOffscreenSurface(w, h, 0, DDSCAPS_SYSTEMMEMORY);
    if (!scratch)
        return 0;
    LPDIRECTDRAWSURFACE savedLower = lowerSurface, savedUpper = upperSurface;
    const RECT savedClip = ScreenClipRect;
    const int savedX = centerX, savedY = centerY;
    const SurfaceBits savedBits = lowerBits;
    lowerSurface = target;
    upperSurface = scratch;
    SetViewCenter(x, y);
    ColorFill(target, 0, nullptr);
    ColorFill(scratch, kUpperClearIndex, nullptr);
    ScreenClipRect = RECT{0, 0, w, h};
    RedrawMode = 0;
    ScrollKeptRect = kEmptyRect;
    LockSurfaceBits(target, &lowerBits);
    const int cols = w / 64 + 1, rows = (h / 32) * 2 + 2;
    PaintWalk(Walk::Photo, nullptr, -1, static_cast<int>(cols / ZoomScale), kFirstSlotRow,
              static_cast<int>(rows / ZoomScale) + ExtraSlotRows(), nullptr);
    // Filled by the moving units: cars, trains, effects and aircraft drawn over the photo.
    if (MapRedrawSeams.drawMovingUnits) {
        LPDIRECTDRAWSURFACE back = BackBuffer;
        BackBuffer = target;
        MapRedrawSeams.drawMovingUnits(target);
        BackBuffer = back;
    }
    scratch->Release();
    lowerSurface = savedLower;
    upperSurface = savedUpper;
    lowerBits = savedBits;
    ScreenClipRect = savedClip;
    SetViewCenter(savedX, savedY);
    return 1;
}

void MapView::PaintWalk(Walk walk, const RECT* cellRect, int c0, int c1, int r0, int r1, GeneralSlot* named) {
    if (ViewRotation < 0 || ViewRotation > 3)
        return;
    // Along a half-row each slot's cell is one diagonal step from the one before: the step of the
    // rotation, the first cell as SlotToCell gives it.
    static constexpr int kStep[4][2] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
    const int sx = kStep[ViewRotation][0], sy = kStep[ViewRotation][1];
    std::optional<ScrollCull> cull;
    if (walk == Walk::Full && RedrawMode == 2 && InfoViewMode <= 0)
        cull.emplace(*this, lowerBits, c0, c1);
    // Nothing the walk draws starts or ends a sinking building's grid.
    const bool sinking = ConstructGrid::Running();
    // The columns of a half-row whose cells lie inside the map's border, which is never drawn.
    auto span = [&](int r, int* x, int* y, int* first, int* last) {
        SlotToCell(c0, r, x, y);
        int lo = c0, hi = c1;
        auto clip = [&](int start, int dir, int limit) {
            // start + dir * k must lie in [1, limit - 2] for k = c - c0.
            const int kLo = dir > 0 ? 1 - start : start - (limit - 2),
                      kHi = dir > 0 ? limit - 2 - start : start - 1;
            lo = std::max(lo, c0 + kLo);
            hi = std::min(hi, c0 + kHi);
        };
        clip(*x, sx, width);
        clip(*y, sy, height);
        *first = lo;
        *last = hi;
    };
    for (int r = r0; r <= r1; ++r) {
        int x, y, first, last;
        span(r, &x, &y, &first, &last);
        if (first > last)
            continue;
        const int parity = r & 1;
        bool clearOfTop = false;
        const int rowClass = cull ? cull->RowClass(r, &clearOfTop) : 0;
        x += (first - c0) * sx;
        y += (first - c0) * sy;
        for (int c = first; c <= last; ++c, x += sx, y += sy) {
            if (walk == Walk::Front && !FrontOf(*cellRect, x, y))
                continue;
            if (rowClass != 0) {
                const _MapUnit& cell = cells[y * width + x];
                const uintptr_t word = cell.unit;
                // Units and single-unit codes are always visited.
                const bool bounded = word == 0 || (IsCellCode(word) && (word & 0xC000) != 0);
                const bool far = cull->Far(rowClass, clearOfTop, parity, c, cell);
                if (bounded && far)
                    continue;
                // Their ground, layers and outline are bounded all the same: only what stands on them
                // is drawn, and nothing of a unit whose cell's drawing lies wholly in the kept picture.
                // A cell of a sinking building and a name tag add drawing of their own.
                if (far) {
                    RECT reach;
                    if (UnitBaseClass* unit = UnitOfWord(word);
                        unit && !MayBeNamed(named, unit) &&
                        unit->CellReach(x, y, cell.Height(), SlotPoint(*this, c, r), &reach) &&
                        ReachHidden(reach) && !(sinking && ConstructGrid::Lookup(x, y)))
                        continue;
                    PaintCell(walk, x, y, named, true, sinking);
                    continue;
                }
            }
            if (walk == Walk::Full && PassedOver(*this, lowerBits, c, r, x, y))
                continue;
            PaintCell(walk, x, y, named, false, sinking);
        }
    }
}

void MapView::PaintCell(Walk walk, int x, int y, GeneralSlot* named, bool groundFar, bool sinking) {
    const int index = y * width + x;
    const _MapUnit& c = cells[index];
    const int h = c.Height();
    POINT pt;
    CellToScreen(x, y, h, &pt, -1);
    const uintptr_t word = c.unit;
    const int kind = UnitKind(word);
    if (walk == Walk::Full && RedrawMode == 1) {
        const int span = 64 / ZoomDivisor, margin = 32 / ZoomDivisor;
        const RECT& d = RedrawClipRect;
        if (pt.x >= d.right + margin || pt.x + span <= d.left - margin)
            return;
        if ((pt.x >= d.right || pt.x + span <= d.left) && kind != 1)
            return; // only a unit, which may reach wider than its cell, is drawn from the margins
    }
    UnitBaseClass* unit = UnitOfWord(word);
    if (!groundFar)
        PaintGround(walk, x, y, pt, unit);
    if (walk != Walk::Photo && InfoViewMode > 0 && NeedsObjectPass(word, c.LandUse(), c.TerrainKind())) {
        // The pillar stands in for the cell's object.
        const int value = InfoValue(c, vitality[index], InfoViewMode, walk == Walk::Front);
        if (value > 0)
            DrawMarkers(x, y, h, value);
        return;
    }
    if (kind == 2) {
        if (walk != Walk::Front)
            DrawCode(x, y, h, word, 0);
        else if ((word & 0xC000) == 0)
            DrawSingleUnit(x, y, h, static_cast<int>(word & 0xFFF), static_cast<int>((word >> 12) & 3), 0, 0,
                           0);
        return;
    }
    if (!unit)
        return;
    if (walk == Walk::Full && sinking && ConstructGrid::Lookup(x, y)) {
        POINT ground0;
        CellToScreen(x, y, 0, &ground0, -1);
        Sprite(Lower(), ground0.x, ground0.y - static_cast<int>(10 * ZoomScale), ruinSprite,
               Frame(0, (host::rand() % 6 + 9) * 42, 64, 42));
    }
    // Ways, buildings, stations and ports draw themselves: each of their classes fills Draw.
    unit->Draw(x, y, h);
    if (walk != Walk::Front && sinking)
        DrawConstructCell(x, y);
    if (walk == Walk::Full && UnitNameFlag == 1 && named)
        AddNamed(named, word);
}

void MapView::PaintGround(Walk walk, int x, int y, const POINT& pt, UnitBaseClass* unit) {
    const int index = y * width + x;
    const _MapUnit& c = cells[index];
    const uintptr_t word = c.unit;
    const int kind = UnitKind(word);
    const bool ground = walk != Walk::Front;
    const int layer = c.LayerValue();
    if (ground && !LayerCoversTerrain(*this, x, y, layer))
        DrawTerrainTile(x, y, index, pt.x, pt.y);
    const int t = layer != 0 ? GetLayerTile(x, y) : 0;
    bool tree = false;
    switch (layer) {
    case 1:
        if (ground) {
            Sprite(Lower(), pt.x, pt.y, sheets.stone, Frame(0, (c.LayerSub() & 7) * 32, 64, 32));
            if (t != 0)
                Sprite(Lower(), pt.x, pt.y, sheets.bound, Frame((t / 8) * 64, (t % 8) * 32, 64, 32));
        }
        if ((t != 0 || !ground) && (kind == 0 || (unit && unit->CanShareCell(x, y, -1) == 1)))
            DrawOverlaySprite(c.LayerSub() >> 3, t, pt.x, pt.y);
        break;
    case 2:
        if (ground && t == 0)
            Sprite(Lower(), pt.x, pt.y, sheets.stone, Frame(0, (c.LayerSub() & 7) * 32, 64, 32));
        break;
    case 3:
        if (kind == 0 || (unit && unit->CanShareCell(x, y, -1) != 0)) {
            const int v = c.LayerSub();
            const RECT src = Frame((v / 4) * 64, (v % 4) * 58, 64, 58);
            const int sy = pt.y - static_cast<int>(26 * ZoomScale);
            if (walk != Walk::Front)
                SpriteTwin(Lower(), Upper(), pt.x, sy, sheets.green, src);
            else
                Sprite(Lower(), pt.x, sy, sheets.green, src);
            tree = true;
        }
        break;
    case 4:
        if (ground && kind == 0 && t != 0)
            Sprite(Lower(), pt.x, pt.y - static_cast<int>(18 * ZoomScale), sheets.roadTrees,
                   Frame((t / 8) * 64, (t % 8) * 50, 64, 50));
        break;
    case 7:
        if (ground)
            Sprite(Lower(), pt.x, pt.y, sheets.water, Frame((t / 8) * 64, (t % 8) * 32, 64, 32));
        break;
    default:
        break;
    }
    // Every cell whose outline reaches the picture is marked, raised cells whose slot lies below the
    // screen too: the mark then depends on the cell alone, and a scroll keeps the marks a full redraw
    // draws.
    if (ground && ZoneMarkFlag == 1 && !tree)
        DrawZoneOutline(x, y, pt);
}

bool MapView::MayBeNamed(const GeneralSlot* named, UnitBaseClass* unit) const {
    if (UnitNameFlag != 1 || !named)
        return false;
    // As AddNamed picks them: of buildings only the custom ones carry a tag.
    if (unit->type == UnitBaseClass::Building)
        return MapRedrawSeams.isCustomBuilding && MapRedrawSeams.isCustomBuilding(unit) == 1;
    return true;
}

void MapView::AddNamed(GeneralSlot* named, uintptr_t word) {
    UnitBaseClass* unit = UnitOfWord(word);
    if (!unit)
        return;
    switch (unit->type) {
    case UnitBaseClass::Station:
    case UnitBaseClass::Port:
        if (!Listed(*named, unit))
            named->Add(unit);
        break;
    case UnitBaseClass::Building:
        if (MapRedrawSeams.isCustomBuilding && MapRedrawSeams.isCustomBuilding(unit) == 1 &&
            !Listed(*named, unit))
            named->Add(unit);
        break;
    case UnitBaseClass::Node:
        for (NodeUnitClass* n = static_cast<NodeUnitClass*>(unit); n; n = n->next)
            if (UnitBaseClass* held = UnitOfWord(n->held);
                held && held->type == UnitBaseClass::Station && !Listed(*named, held)) {
                named->Add(held);
                break;
            }
        break;
    default:
        break;
    }
}

void MapView::DrawTerrainTile(int x, int y, int, int sx, int sy) {
    const _MapUnit* c = Cell(x, y);
    if (!c)
        return;
    // A tile wholly off the screen costs no auto-tile look-up.
    if (sx >= ScreenClipRect.right || sy >= ScreenClipRect.bottom ||
        sx + TileMetrics.width <= ScreenClipRect.left || sy + TileMetrics.half <= ScreenClipRect.top)
        return;
    // Nor does one that a scroll kept whole.
    const RECT& k = ScrollKeptRect;
    if (RedrawMode == 2 && sx >= k.left && sx + TileMetrics.width - 1 <= k.right && sy >= k.top &&
        sy + TileMetrics.half - 1 <= k.bottom)
        return;
    const int variant = c->TerrainVariant();
    FileData* sheet;
    switch (c->TerrainKind()) {
    case 1:
        Sprite(Lower(), sx, sy, sheets.land, Frame(0, variant * 32, 64, 32));
        return;
    case 2:
        sheet = sheets.field;
        break;
    case 3:
        sheet = sheets.water;
        break;
    default:
        return;
    }
    const int t = GetTerrainTile(x, y, 0);
    const RECT src = t == 0 ? Frame(0, variant * 32, 64, 32) : Frame((t / 8 + 1) * 64, (t % 8) * 32, 64, 32);
    Sprite(Lower(), sx, sy, sheet, src);
}

void MapView::DrawOverlaySprite(int kind, int tile, int sx, int sy) {
    FileData* sheet = kind == 1 ? sheets.roadTrees : (kind == 2 ? sheets.palms : nullptr);
    if (!sheet)
        return;
    const RECT src = Frame((tile / 8) * 64, (tile % 8) * 50, 64, 50);
    const int y = sy - static_cast<int>(18 * ZoomScale);
    SpriteTwin(Lower(), Upper(), sx, y, sheet, src);
}

void MapView::DrawZoneOutline(int x, int y, const POINT& point) {
    const _MapUnit* c = Cell(x, y);
    if (!c)
        return;
    const int use = c->LandUse();
    int32_t points[8];
    CellCornersAt(x, y, point, points);
    DrawOutlinePoints(nullptr, points, kZoneColours[use]);
    if (use == 0)
        return;
    // Zoned land widens its line into a band just inside the diamond, two pixels at the smaller
    // zooms and three at full size: a single line is no more than the grid every cell shows, and
    // the inner lines lie on the cell's own ground, where no neighbour's tile covers them. The
    // objects standing there are drawn over the band.
    // A reserved site is framed as the gold bevels are, its dark line given the light one inside:
    // the dark alone is lost on bare soil.
    const int inner = use == kReservedSiteUse ? kReservedSiteInner : kZoneColours[use];
    const int lines = ZoomLevel == 1 ? 2 : 1;
    for (int i = 1; i <= lines; ++i) {
        const int32_t inset[8] = {points[0], points[1] - i, points[2] + 2 * i, points[3],
                                  points[4], points[5] + i, points[6] - 2 * i, points[7]};
        DrawOutlinePoints(nullptr, inset, inner);
    }
}

void MapView::DrawCellOutline(SurfaceBits* bits, int x, int y, int colour) {
    int32_t points[8];
    CellCorners(x, y, points);
    DrawOutlinePoints(bits, points, colour);
}

void MapView::CellCorners(int x, int y, int32_t* points) {
    // A cell off the map is outlined too, at ground height 0: a preview shows where a line leaves it.
    const _MapUnit* c = Cell(x, y);
    // The corners bottom, left, top, right, by the projection's sums for a corner point, with the
    // cell's diamond coordinates worked out once for all four.
    const TileMetricsRecord& m = TileMetrics;
    const int offsets[4][2] = {{m.halfWidth, m.half}, {0, m.quarter}, {m.halfWidth, 0}, {m.width, m.quarter}};
    POINT v{x, y};
    CellToView(&v);
    int d0, d1;
    ViewToDiamond(v.x, v.y, &d0, &d1);
    const int h = c ? c->Height() : 0;
    for (int i = 0; i < 4; ++i) {
        POINT p;
        p.x = static_cast<int>(d0 * m.width + (d1 & 1) * m.half + originX * ZoomScale + offsets[i][0]);
        p.y = static_cast<int>(d1 * m.quarter + originY * ZoomScale + offsets[i][1]);
        p.y = static_cast<int>(p.y - 8 * h * ZoomScale);
        points[2 * i] = p.x;
        points[2 * i + 1] = p.y;
    }
}

void MapView::DrawCellOutlineAt(SurfaceBits* bits, int x, int y, const POINT& point, int colour) {
    int32_t points[8];
    CellCornersAt(x, y, point, points);
    DrawOutlinePoints(bits, points, colour);
}

void MapView::CellCornersAt(int x, int y, const POINT& point, int32_t* points) {
    // The point is the truncated sum of the same terms without the corner's offset: adding the offset
    // after the truncation gives the same pixel only when the origin's part of the sum is whole (the
    // height's part, 8 h at a quarter or more, always is).
    const float ox = originX * ZoomScale, oy = originY * ZoomScale;
    if (ox != static_cast<float>(static_cast<int>(ox)) || oy != static_cast<float>(static_cast<int>(oy))) {
        CellCorners(x, y, points);
        return;
    }
    const TileMetricsRecord& m = TileMetrics;
    const int px = point.x, py = point.y;
    const int32_t corners[8] = {px + m.halfWidth, py + m.half, px,           py + m.quarter,
                                px + m.halfWidth, py,          px + m.width, py + m.quarter};
    std::memcpy(points, corners, sizeof corners);
}

void MapView::DrawOutlinePoints(SurfaceBits* bits, const int32_t* points, int colour) {
    bool allKept = true;
    const RECT& k = ScrollKeptRect;
    for (int i = 0; i < 4; ++i) {
        const int px = points[2 * i], py = points[2 * i + 1];
        allKept = allKept && px >= k.left && px <= k.right && py >= k.top && py <= k.bottom;
    }
    if (allKept)
        return;
    if (!bits) {
        bits = &lowerBits;
        bits->clipMode = RedrawMode;
    }
    int left = points[0], right = points[0], top = points[1], bottom = points[1];
    for (int i = 1; i < 4; ++i) {
        left = std::min<int>(left, points[2 * i]);
        right = std::max<int>(right, points[2 * i]);
        top = std::min<int>(top, points[2 * i + 1]);
        bottom = std::max<int>(bottom, points[2 * i + 1]);
    }
    if (OutlineHidden(*bits, left, top, right, bottom))
        return;
    if (!bits->bits)
        return;
    const bool whole = OutlineUnclipped(*bits, left, top, right, bottom);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const int x1 = points[2 * i], y1 = points[2 * i + 1], x2 = points[2 * j], y2 = points[2 * j + 1];
        // An outline across the clip's edge is taken side by side: most sides lie wholly on one side.
        const int l = std::min(x1, x2), t = std::min(y1, y2), r = std::max(x1, x2), b = std::max(y1, y2);
        if (!whole && OutlineHidden(*bits, l, t, r, b))
            continue;
        if (whole || OutlineUnclipped(*bits, l, t, r, b))
            OutlineLine<false>(*bits, x1, y1, x2, y2, static_cast<uint8_t>(colour));
        else
            OutlineLine<true>(*bits, x1, y1, x2, y2, static_cast<uint8_t>(colour));
    }
}

void MapView::DrawMarkers(int x, int y, int height, int value) {
    FileData* pillar = sheets.pillar;
    FileData* cap = sheets.pillarCap;
    if (!pillar || !cap)
        return; // without the pillar pictures no pillar is drawn
    LPDIRECTDRAWSURFACE ps = pillar->surfaces[ZoomLevel - 1], cs = cap->surfaces[ZoomLevel - 1];
    if (!ps || !cs)
        return;
    const int n = std::min(pillar->height + value - 256, pillar->height);
    if (n <= 0)
        return;
    int sw = 0, sh = 0;
    if (markerScratch)
        GetSurfaceSize(markerScratch, &sw, &sh);
    if (sw < pillar->width || sh < pillar->height) {
        if (markerScratch)
            markerScratch->Release();
        markerScratch = CreateOffscreenSurface(pillar->width, pillar->height, 0, DDSCAPS_SYSTEMMEMORY);
        if (!markerScratch)
            return;
        SetColorKey(markerScratch, 0);
    }
    const int w = std::min(64, pillar->width) / ZoomDivisor, rows = n / ZoomDivisor;
    const RECT composed{0, 0, w, rows};
    ColorFill(markerScratch, 0, nullptr);
    BltSurface(markerScratch, 0, 0, nullptr, ps, &composed, DDBLT_WAIT, nullptr);
    const RECT capRect{0, 0, cap->width / ZoomDivisor, cap->height / ZoomDivisor};
    BltSurface(markerScratch, 0, (n - cap->height) / ZoomDivisor, &composed, cs, &capRect, kKeyed, nullptr);
    POINT p;
    CellToScreen(x, y, height, &p, -1);
    p.y -= static_cast<int>((n - 32) * ZoomScale);
    if (DrawRedirectTarget) {
        const RECT full{0, 0, w * ZoomDivisor, rows * ZoomDivisor};
        BltToEffectSurface(p.x, p.y, markerScratch, &full, kKeyed);
        return;
    }
    BltSurface(Lower(), p.x, p.y, &ScreenClipRect, markerScratch, &composed, kKeyed, &ScrollKeptRect);
    BltSurface(Upper(), p.x, p.y, &ScreenClipRect, markerScratch, &composed, kKeyed, &ScrollKeptRect);
}

void MapView::DrawUnitNames(const GeneralSlot& units) {
    if (UnitNameFlag != 1 || units.count == 0 || !MapRedrawSeams.unitName)
        return;
    LPDIRECTDRAWSURFACE lower = Lower(), upper = Upper();
    HDC dc = nullptr;
    if (!lower || FAILED(lower->GetDC(&dc)))
        return;
    HFONT font = ZoomLevel == 1 || !tagFont ? UiFont : tagFont;
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < units.count; ++i) {
        auto* unit = static_cast<UnitBaseClass*>(units.data[i]);
        const char* name = MapRedrawSeams.unitName(unit);
        if (!name || !*name || std::strcmp(name, "(null)") == 0)
            continue;
        int style = 0;
        if (unit->type == UnitBaseClass::Station && MapRedrawSeams.stationCategory) {
            const int category = MapRedrawSeams.stationCategory(unit);
            style = category >= 1 && category <= 4 ? category : 0;
        }
        const TagStyle& s = kTagStyles[style];
        TilePoint16 first{unit->x, unit->y}, last{unit->x, unit->y};
        unit->GetArea(&first, &last);
        POINT p;
        CellToScreen((first.x + last.x) / 2, (first.y + last.y) / 2, 5, &p, -1);
        const int length = static_cast<int>(std::strlen(name));
        SIZE extent{0, 0};
        GetTextExtentPoint32A(dc, name, length, &extent);
        const RECT box{p.x - 5, p.y - 5, p.x + extent.cx + 5, p.y + extent.cy + 5};
        FillClipped(lower, box, s.back);
        FillClipped(upper, box, s.back);
        Frame1(lower, box, s.outer);
        Frame1(lower, RECT{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, s.inner);
        SetTextColor(dc, PaletteIndexToRGB(s.inner));
        TextOutA(dc, p.x, p.y, name, length);
        SetTextColor(dc, PaletteIndexToRGB(s.text));
        TextOutA(dc, p.x - 1, p.y - 1, name, length);
    }
    if (oldFont)
        SelectObject(dc, oldFont);
    lower->ReleaseDC(dc);
}
