/*
 * Keeps an overview map in a framed corner panel. A ZoomMap paints the cells into the offscreen
 * picture_, DrawFrame copies that onto the panel's surface with the main view's outline and the
 * frame on top, and Refresh blits the result while the panel stands or slides. Input runs the
 * other way: the ZoomMap sends its mouse events to OnCommand, which moves the main view or sets
 * redrawRequest for the next Refresh. Draw repaints everything when that flag is clear, as in the
 * constructor.
 */
#include "game/overview/PanelMap.h"

#include "game/overview/ZoomMap.h"
#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"
#include "transport/transit/AccidentBase.h"
#include "transport/vehicles/DUnitSign.h"
#include "world/mapview/MapView.h"

#include <cmath>

PanelMap* GamePanelMap = nullptr;

namespace {

int32_t Layout(int entry) {
    return ScreenLayoutTable[Is800x600() ? 1 : 0][entry];
}

// The outline's corners as multiples of the screen's width in overview pixels, by view rotation.
constexpr int kCorners[4][8] = {{0, 0, 1, 1, 0, 2, -1, 1},
                                {0, 0, 1, -1, 2, 0, 1, 1},
                                {0, 0, -1, -1, 0, -2, 1, -1},
                                {0, 0, -1, 1, -2, 0, -1, -1}};

} // namespace

PanelMap::PanelMap(const RECT*, uint16_t panelId, Control* parentControl)
    : SurfaceWindow(0, 0, 0, 0, panelId, parentControl) {
    if (InterfaceIFC) {
        DDSURFACEDESC desc{};
        frame_ = InterfaceIFC->LoadSurface("PanelMap.bmp", &desc, DDSD_CKSRCBLT,
                                           DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    }
    int w = 0, h = 0;
    GetSurfaceSize(frame_, &w, &h);
    const RECT place{0, ScreenHeight - h, w, ScreenHeight};
    SetRect(&place);
    SetLocked(1);
    CreateSurface();
    // Palette index 0 is transparent in both surfaces, so the overview shows through where the
    // frame picture holds 0.
    DDCOLORKEY key{0, 0};
    if (surface)
        surface->SetColorKey(DDCKEY_SRCBLT, &key);
    if (frame_)
        frame_->SetColorKey(DDCKEY_SRCBLT, &key);
    stepSize = w / kSteps;
    mapRect = RECT{Layout(18), Layout(19), Layout(20), Layout(21)};
    const int mw = mapRect.right - mapRect.left, mh = mapRect.bottom - mapRect.top;
    picture_ = CreateOffscreenSurface(mw, mh, 0, DDSCAPS_SYSTEMMEMORY);
    const RECT drawing{0, 0, mw, mh};
    map = new ZoomMap(picture_, &mapRect, kMapId, this, &drawing);
    map->ZoomToFit();
    Draw();
}

PanelMap::~PanelMap() {
    // The map goes first because it paints into picture_ and holds that pointer.
    SafeDelete(map);
    SafeRelease(picture_);
    SafeRelease(frame_);
    SafeRelease(surface);
    if (GamePanelMap == this)
        GamePanelMap = nullptr;
}

void PanelMap::Show() {
    if (slide != kHidden && slide != kSlidingOut)
        return;
    slide = kSlidingIn;
    SurfaceWindow::Show();
    // Turns the steps still to go into the steps already made, so a reversal halfway ends where
    // the slide began. Hidden after 3 of 5 steps, stepsLeft is 2 and the way back takes 5 - 2 = 3;
    // from rest it is 0 and gives the full 5.
    stepsLeft = kSteps - stepsLeft;
}

void PanelMap::Hide() {
    if (slide != kShown && slide != kSlidingIn)
        return;
    slide = kSlidingOut;
    stepsLeft = kSteps - stepsLeft;
}

void PanelMap::Draw() {
    if (map)
        map->Render(redrawRequest ? 0 : 1);
    DrawFrame();
}

void PanelMap::Refresh() {
    if (slide == kSlidingIn) {
        if (stepsLeft > 0) {
            Offset(stepSize, 0);
            --stepsLeft;
        } else {
            slide = kShown;
        }
    } else if (slide == kSlidingOut) {
        if (stepsLeft > 0) {
            Offset(-stepSize, 0);
            --stepsLeft;
        } else {
            // The window is hidden one call after the last step, and the return keeps this call
            // from blitting it again.
            slide = kHidden;
            SurfaceWindow::Hide();
            return;
        }
    }
    if (redrawRequest) {
        Draw();
        redrawRequest = 0;
    }
    if (map) {
        map->UpdateCursor();
        map->DrawLayers(surface, &mapRect, 0);
    }
    Blit();
    DrawIncidentSigns();
}

void PanelMap::DrawIncidentSigns() {
    if (!map || !BackBuffer)
        return;
    int32_t ox = 0, oy = 0;
    GetScreenOrigin(&ox, &oy);
    const RECT saved = ScreenClipRect;
    // CellToScreen counts from the corner of the overview picture, so the clip rectangle's corner
    // on the screen doubles as the origin for the signs. The old clip is put back below because
    // other drawing shares it.
    ScreenClipRect = RECT{mapRect.left + ox, mapRect.top + oy, mapRect.right + ox, mapRect.bottom + oy};
    for (const AccidentBase* a : AccidentPool) {
        if (a->finished)
            continue;
        const int sign = a->type == kFireAccident       ? DUnitSign::kFire
                         : a->type == kCrimeAccident    ? DUnitSign::kPolice
                         : a->type == kEpidemicAccident ? DUnitSign::kAid
                                                        : 0;
        if (!sign)
            continue;
        int px = 0, py = 0;
        map->CellToScreen(a->x, a->y, &px, &py);
        TheDUnitSign.DrawSign(BackBuffer, px + ScreenClipRect.left - 10, py + ScreenClipRect.top - 10, sign);
    }
    ScreenClipRect = saved;
}

int PanelMap::OnLButtonDown(int, int, WPARAM) {
    return 1; // the frame takes the click: it neither reaches the map nor drags the panel
}

void PanelMap::OutlineCorners(int32_t corners[8]) const {
    // Here s is cells per pixel, the inverse of ZoomMap::GetScale. With 256 cells over 128 pixels
    // s is 2, so a 1024 wide screen at ZoomScale 1 gives n = (16 + 1) / 2 = 8 pixels. The map
    // pointer must be set; DrawFrame tests it first.
    const float s = static_cast<float>(map->viewRight - map->viewLeft) / (mapRect.right - mapRect.left);
    const int n = static_cast<int>((ScreenWidth / 64 + 1) / s / ZoomScale);
    const int px = static_cast<int>((TheMapView.centerX - map->viewLeft) / s + mapRect.left);
    const int py = static_cast<int>((TheMapView.centerY - map->viewTop) / s + mapRect.top);
    const int* k = kCorners[ViewRotation & 3];
    for (int i = 0; i < 4; ++i) {
        corners[2 * i] = px + n * k[2 * i];
        corners[2 * i + 1] = py + n * k[2 * i + 1];
    }
}

void PanelMap::DrawFrame() {
    if (hidden || !surface || !map)
        return;
    // Copying the clean picture wipes the previous outline, and the frame must come last so that
    // it covers the outline's edges.
    if (picture_)
        surface->BltFast(static_cast<DWORD>(mapRect.left), static_cast<DWORD>(mapRect.top), picture_, nullptr,
                         DDBLTFAST_WAIT);
    SurfaceBits bits;
    if (LockSurfaceBits(surface, &bits)) {
        const RECT saved = RedrawClipRect;
        RedrawClipRect = mapRect;
        bits.clipMode = 1;
        int32_t corners[8];
        OutlineCorners(corners);
        DrawTriangle(&bits, corners, 4, kOutlineColour);
        RedrawClipRect = saved;
    }
    if (frame_)
        surface->BltFast(0, 0, frame_, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}

POINT PanelMap::ViewCentreFor(int cx, int cy) {
    // The main view's centre is a corner of the outline, not its middle, so the clicked cell is
    // moved back by half the diamond along the axis of the rotation. At width 1024 and ZoomScale 1
    // that is 15 cells.
    const int k = static_cast<int>((ScreenWidth / 64 - 1) / ZoomScale);
    switch (ViewRotation & 3) {
    case 0:
        return POINT{cx, cy - k};
    case 1:
        return POINT{cx - k, cy};
    case 2:
        return POINT{cx, cy + k};
    default:
        return POINT{cx + k, cy};
    }
}

int PanelMap::OnCommand(WORD control, LPARAM value) {
    if (control != kMapId || !map)
        return 1;
    if (value == ZoomMap::kLeftClick) {
        // The message carries no position, so the cell is worked out from where the cursor stands
        // now.
        int32_t x = TheCursor.x, y = TheCursor.y;
        map->ScreenToLocal(&x, &y);
        const float s = map->GetScale();
        const int cx = static_cast<int>(x / s) + map->viewLeft, cy = static_cast<int>(y / s) + map->viewTop;
        const POINT c = ViewCentreFor(cx, cy);
        DebugLog("PanelMap: cell (%d, %d) clicked, view centre (%ld, %ld)\n", cx, cy, static_cast<long>(c.x),
                 static_cast<long>(c.y));
        TheMapView.SetViewCenter(c.x, c.y);
        TheMapView.Redraw(0, 0, nullptr, 1);
    } else if (value == ZoomMap::kRightClick) {
        map->ZoomToFit();
        redrawRequest = 1;
    } else {
        redrawRequest = 1;
    }
    return 1;
}
