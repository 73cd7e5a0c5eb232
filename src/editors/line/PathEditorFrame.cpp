// The line editor's frame: the overview map with its overlays and the edited line, the station under
// the mouse, and the keys.
#include "editors/line/LineOverview.h"
#include "editors/line/PathEditor.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/SaveCapture.h"
#include "platform/text/KeywordTable.h"
#include "platform/text/StringResources.h"
#include "transport/network/RailRoad.h"
#include "transport/network/Track.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/TransPath.h"
#include "ui/controls/BitmapButton.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/TextLabel.h"
#include "world/mapview/MapView.h"
#include "world/units/NodeUnitClass.h"
#include "world/units/StationTypes.h"
#include "world/units/StationUnitClass.h"

#include <algorithm>
#include <cstring>

namespace {

// kStationColour serves twice: for the stations of the drawn line and for the station under the
// mouse.
constexpr int kStationColour = 28;
constexpr int kPickedColour = 137;
constexpr int kShadowColour = 55;
constexpr int kFrameLight = 87;
constexpr int kFrameMid = 91;
constexpr int kFrameDark = 55;
constexpr int kLineColour = 4;
constexpr int kBusTraceLimit = 5000;
constexpr UINT kTooLong = 2101;
constexpr UINT kPlatformTag = 1026;
constexpr int kCaptureLimit = 10000;

// Narrows the global RedrawClipRect to `clip` for as long as the object lives and puts the old
// rectangle back on leaving the scope, early returns included. Objects must end in the reverse
// order of their making, which block scope ensures, or a stale clip would be restored.
struct Bits {
    SurfaceBits bits;
    RECT saved;
    // The old clip is copied in the initializer list, before the body overwrites the global.
    Bits(LPDIRECTDRAWSURFACE s, const RECT& clip) : saved(RedrawClipRect) {
        LockSurfaceBits(s, &bits);
        RedrawClipRect = clip;
        bits.clipMode = 1;
    }
    ~Bits() { RedrawClipRect = saved; }
};

// The station on a cell, looked for through a node's chain too.
StationUnitClass* StationOn(int cx, int cy) {
    // The map word is either a cell code or a unit, so the code test has to come before
    // UnitOfWord. A node stands for several things on one cell: its chain is walked and the first
    // station wins. A chain without a station gives null.
    const uintptr_t word = TheMapView.GetUnit(cx, cy);
    if (MapView::IsCellCode(word))
        return nullptr;
    UnitBaseClass* unit = UnitOfWord(word);
    if (unit && unit->type == UnitBaseClass::Node) {
        for (NodeUnitClass* n = NodeOfWord(word); n; n = n->next) {
            // A node's held word has the same two forms as a map word and needs the same test.
            if (MapView::IsCellCode(n->held))
                continue;
            UnitBaseClass* held = UnitOfWord(n->held);
            if (held && held->type == UnitBaseClass::Station)
                return static_cast<StationUnitClass*>(held);
        }
        return nullptr;
    }
    return unit && unit->type == UnitBaseClass::Station ? static_cast<StationUnitClass*>(unit) : nullptr;
}

// Tells whether a station may serve the list: 0 takes trains, 1 rapid transit, and other values
// take the two bus stop categories.
bool FitsList(const StationUnitClass* station, int list) {
    const int category = station->GetCategory();
    switch (list) {
    case 0:
        return category == StationTypeBase::kTrain;
    case 1:
        return category == StationTypeBase::kRapidTransit;
    default:
        return category == StationTypeBase::kBusStopGrade3 || category == StationTypeBase::kBusStop;
    }
}

// Unpacks the two end tiles of a track, x in the low 16 bits and y in the high 16. For example,
// 0x00050003 is x 3, y 5.
void Tiles(const Track* t, int* x0, int* y0, int* x1, int* y1) {
    uint32_t a = 0, b = 0;
    t->GetEndTiles(&a, &b);
    *x0 = static_cast<int>(a & 0xFFFF);
    *y0 = static_cast<int>(a >> 16);
    *x1 = static_cast<int>(b & 0xFFFF);
    *y1 = static_cast<int>(b >> 16);
}

} // namespace

// Turns a screen position into a map cell. The right and bottom edges lie outside, and on false cx
// and cy are left unset, so callers must test the result first.
bool PathEditor::CellAt(int x, int y, int* cx, int* cy) const {
    if (!overview)
        return false;
    const RECT d = overview->Drawing();
    if (x < d.left || y < d.top || x >= d.right || y >= d.bottom)
        return false;
    overview->ScreenToCell(x - d.left, y - d.top, cx, cy);
    return true;
}

// Composes one frame from back to front. The map goes into the panel's surface when flagged; the
// hover marks go straight to the back buffer on each frame, after the panel's blit, so they leave
// nothing to erase in the panel. The cursor comes last, just before the frame is presented.
void PathEditor::UpdateFrame() {
    RedrawMap();
    if (overview)
        overview->UpdateCursor();
    if (auto* p = static_cast<SurfaceWindow*>(panel)) {
        p->childList.RedrawAll();
        p->Blit();
    }
    DrawHover();
    if (TraceLabel)
        TraceLabel->Redraw();
    TheCursor.Draw();
    PresentFrame(1);
}

void PathEditor::RedrawMap() {
    // Without an overview the flags stay set, so the redraw remains pending until there is one.
    if (!(flags & (kRedraw | kViewChanged)) || !overview)
        return;
    const uint32_t was = flags;
    // Cleared first: a notice box drawn from here must not bring the editor back into this redraw.
    flags &= ~(kRedraw | kViewChanged);
    // The copy in `was` is needed because the flags are already cleared. A change of view alone
    // renders with 0, a full redraw with 1.
    overview->Render((was & kRedraw) ? 1 : 0);
    int layers = 0;
    if (overlayBoxes[0] && overlayBoxes[0]->GetChecked())
        layers |= 1;
    if (overlayBoxes[1] && overlayBoxes[1]->GetChecked())
        layers |= 2;
    // Buttons 1 to 4 give the bits 4, 8, 16 and 32. Index 0 is left out: its bit would be 2, which
    // belongs to the second overlay box.
    for (int i = 1; i < 5; ++i)
        if (demandButtons[i] && demandButtons[i]->GetChecked())
            layers |= 2 << i;
    overview->DrawLayers(layers);
    // The line is drawn after the layers so that it lies on top of them.
    if (GetListKind() == 2)
        DrawBusRoute();
    else
        DrawRailLine();
}

void PathEditor::HoverAt(int x, int y) {
    // Cleared first, so that each early return below means no station and no platform. Slot 0
    // means none; a platform is stored as its track index plus one.
    pendingStation = nullptr;
    pendingSlot = 0;
    int cx, cy;
    if (!CellAt(x, y, &cx, &cy))
        return;
    StationUnitClass* station = StationOn(cx, cy);
    if (!station || !FitsList(station, GetListKind()))
        return;
    pendingStation = station;
    PickPlatform(station, x, y);
}

void PathEditor::DrawHover() {
    // With another window on top nothing is looked up or drawn. Otherwise the station is found
    // afresh from the cursor on each frame, so it follows the map when it scrolls or zooms under a
    // still mouse.
    if (CurrentTopWindow != this || !overview)
        return;
    const int mx = TheCursor.X(), my = TheCursor.Y();
    HoverAt(mx, my);
    if (!pendingStation)
        return;
    const RECT d = overview->Drawing();
    // At least 1, so that a cell still fills one pixel when the map is drawn smaller than that.
    // FillPixels takes inclusive corners: at scale 4 a cell covers px to px + 3.
    const float scale = std::max(1.0f, overview->GetScale());
    {
        // The block ends this object, and with it the narrowed clip, before the name tag is drawn;
        // the tag may reach beyond the map.
        Bits b(BackBuffer, d);
        TilePoint16 first{}, last{};
        pendingStation->GetArea(&first, &last);
        // A bus stop's whole area is painted. For the rail lists the area may contain cells that
        // are not this station's, so each cell is checked with StationOn.
        const bool everyCell = GetListKind() == 2;
        for (int cy = first.y; cy <= last.y; ++cy)
            for (int cx = first.x; cx <= last.x; ++cx) {
                if (!everyCell && StationOn(cx, cy) != pendingStation)
                    continue;
                int px, py;
                overview->CellToScreen(cx, cy, &px, &py);
                FillPixels(&b.bits, d.left + px, d.top + py, d.left + px + static_cast<int>(scale) - 1,
                           d.top + py + static_cast<int>(scale) - 1, kStationColour);
            }
        // The slot counts from one and GetTrack from zero.
        if (pendingSlot) {
            const Track* t =
                pendingStation->layout ? pendingStation->layout->GetTrack(pendingSlot - 1) : nullptr;
            if (t) {
                const RECT r = GetTrackRect(t);
                FillPixels(&b.bits, r.left, r.top, r.right - 1, r.bottom - 1, kPickedColour);
            }
        }
    }
    // The name tag.
    char tag[64];
    // Stays empty when no platform is picked, so its length does not widen the frame below.
    tag[0] = 0;
    if (pendingSlot) {
        const char* f = LoadStringBuf(kPlatformTag, 2);
        std::snprintf(tag, sizeof tag, f ? f : "%d", pendingSlot);
    }
    const int tx = mx + 20, ty = my + 30;
    // Eight pixels for each byte of the longer text plus 10 for the margins: a name of 10 bytes
    // and a tag of 6 give 90. The height leaves room for the second line only when a platform is
    // picked.
    const int w = 8 * static_cast<int>(std::max(std::strlen(pendingStation->name), std::strlen(tag))) + 10;
    const int h = pendingSlot ? 40 : 22;
    // A bevelled frame only: the map shows through behind the text.
    const int frame[3] = {kFrameLight, kFrameMid, kFrameDark};
    // Three nested rings, each one pixel further in than the last: with w = 90 the third runs from
    // tx + 2 to tx + 88.
    for (int i = 0; i < 3; ++i) {
        const int l = tx + i, t = ty + i, r = tx + w - i, b = ty + h - i;
        FillSurfaceRect(BackBuffer, l, t, r, t + 1, frame[i]);
        FillSurfaceRect(BackBuffer, l, b - 1, r, b, frame[i]);
        FillSurfaceRect(BackBuffer, l, t, l + 1, b, frame[i]);
        FillSurfaceRect(BackBuffer, r - 1, t, r, b, frame[i]);
    }
    // DirectDraw keeps the surface locked between GetDC and ReleaseDC, so the pixel drawing is
    // finished before this and the release must follow on each path that got a DC.
    HDC dc = nullptr;
    if (BackBuffer && SUCCEEDED(BackBuffer->GetDC(&dc))) {
        SetBkMode(dc, TRANSPARENT);
        TextOutShadow(dc, tx + 5, ty + 3, pendingStation->name, kPickedColour, kShadowColour);
        if (pendingSlot)
            TextOutShadow(dc, tx + 5, ty + 21, tag, kPickedColour, kShadowColour);
        BackBuffer->ReleaseDC(dc);
    }
}

// The screen rectangle between a track's end tiles, whichever end comes first, with right and
// bottom exclusive. PickPlatform tests the mouse against it and DrawHover paints it, so what
// lights up is what was hit. The overview must exist.
RECT PathEditor::GetTrackRect(const Track* t) const {
    int x0, y0, x1, y1;
    Tiles(t, &x0, &y0, &x1, &y1);
    const RECT d = overview->Drawing();
    int ax, ay, bx, by;
    overview->CellToScreen(x0, y0, &ax, &ay);
    overview->CellToScreen(x1, y1, &bx, &by);
    RECT r{d.left + std::min(ax, bx), d.top + std::min(ay, by), d.left + std::max(ax, bx),
           d.top + std::max(ay, by)};
    const int cell = std::max(1, static_cast<int>(overview->GetScale()));
    // A straight track has no extent across its direction and would be impossible to hit. It is
    // made one cell thick: ends 16 pixels apart at the same height and a scale of 4 give 16 by 4.
    if (r.right == r.left)
        r.right += cell;
    if (r.bottom == r.top)
        r.bottom += cell;
    return r;
}

void PathEditor::PickPlatform(StationUnitClass* station, int mx, int my) {
    pendingSlot = 0;
    RailRoad* layout = station->layout;
    if (!layout || !overview)
        return;
    for (int i = 0; i < layout->trackCount; ++i) {
        const Track* t = layout->GetTrack(i);
        if (!t)
            continue;
        const RECT r = GetTrackRect(t);
        // The search does not stop at a hit, so where rectangles overlap the last track wins.
        if (mx >= r.left && mx < r.right && my >= r.top && my < r.bottom)
            pendingSlot = static_cast<uint8_t>(i + 1);
    }
}

// Draws one piece of the route into the panel's surface, not the back buffer, so it stays until
// the map is rendered again. Both the rail and the bus route end here.
void PathEditor::DrawLegSegment(int fromX, int fromY, int toX, int toY) {
    auto* p = static_cast<SurfaceWindow*>(panel);
    if (!overview || !p || !p->surface)
        return;
    const RECT d = overview->Drawing();
    int ax, ay, bx, by;
    overview->CellToScreen(fromX, fromY, &ax, &ay);
    overview->CellToScreen(toX, toY, &bx, &by);
    const int width = std::max(1, static_cast<int>(overview->GetScale()));
    Bits b(p->surface, d);
    // A band one cell wide: the line repeated one pixel further across the leg each time.
    const bool flat = std::abs(bx - ax) >= std::abs(by - ay);
    // A leg that is 12 pixels across and 4 down counts as flat, so with a width of 3 it is drawn
    // three times, shifted down by 0, 1 and 2. Steep legs are shifted to the right instead.
    for (int k = 0; k < width; ++k) {
        const int ox = flat ? 0 : k, oy = flat ? k : 0;
        DrawLine(&b.bits, d.left + ax + ox, d.top + ay + oy, d.left + bx + ox, d.top + by + oy, kLineColour);
    }
}

void PathEditor::DrawRailLine() {
    // Nothing is drawn unless the third overlay box is checked and CalcLength answers 'O'.
    if (!rail || !overlayBoxes[2] || !overlayBoxes[2]->GetChecked() || rail->CalcLength() != 'O')
        return;
    TrackSearchCounters most;
    for (int i = 0; i + 1 < rail->StopCount(); ++i) {
        Track* from = rail->Stop(i)->GetStation();
        Track* to = rail->Stop(i + 1)->GetStation();
        if (!from || !to)
            continue;
        // Reset for each pair of stops, so that `most` keeps the costliest leg and not a sum. Legs
        // with 40 and 70 calls show 70; the two searches of one leg count together.
        TheTrackSearchCounters = TrackSearchCounters{};
        // The two searches differ only in their second argument. The cheaper one is collected and
        // drawn, and on a tie the one with 0.
        const int32_t a = from->FindPath(to, 0, nullptr, nullptr, 1);
        const int32_t b = from->FindPath(to, 1, nullptr, nullptr, 1);
        most.calls = std::max(most.calls, TheTrackSearchCounters.calls);
        most.expansions = std::max(most.expansions, TheTrackSearchCounters.expansions);
        most.lineChecks = std::max(most.lineChecks, TheTrackSearchCounters.lineChecks);
        // Only a leg without a way in both searches is left out; the remaining legs are still
        // drawn.
        if (a >= kNoWay && b >= kNoWay)
            continue;
        GeneralSlot tracks(64, 64);
        from->CollectPath(to, a <= b ? 0 : 1, &tracks);
        // The starting track is added by hand so that its own stretch is drawn too. The order does
        // not matter, since each track is drawn from its own end tiles.
        tracks.Add(from);
        for (int k = 0; k < tracks.count; ++k) {
            int x0, y0, x1, y1;
            Tiles(static_cast<Track*>(tracks.data[k]), &x0, &y0, &x1, &y1);
            DrawLegSegment(x0, y0, x1, y1);
        }
    }
    if (TraceLabel) {
        TraceLabel->Printf("Count1 = %d\n", static_cast<int>(most.calls));
        TraceLabel->Printf("Count2 = %d\n", static_cast<int>(most.expansions));
        TraceLabel->Printf("First = %d\n", static_cast<int>(most.lineChecks));
    }
    // The stations are painted after the legs so that they cover the ends of the line.
    auto* p = static_cast<SurfaceWindow*>(panel);
    const RECT d = overview->Drawing();
    const int cell = std::max(1, static_cast<int>(overview->GetScale()));
    Bits bits(p->surface, d);
    for (int i = 0; i < rail->StopCount(); ++i) {
        const StopDataClass* s = rail->Stop(i);
        // Edge stops and stops without an object must be passed over before the object is cast to
        // a station.
        if (s->IsEdge() || !s->object)
            continue;
        auto* station = static_cast<StationUnitClass*>(s->object);
        TilePoint16 first{}, last{};
        station->GetArea(&first, &last);
        for (int cy = first.y; cy <= last.y; ++cy)
            for (int cx = first.x; cx <= last.x; ++cx) {
                int px, py;
                overview->CellToScreen(cx, cy, &px, &py);
                FillPixels(&bits.bits, d.left + px, d.top + py, d.left + px + cell - 1, d.top + py + cell - 1,
                           kStationColour);
            }
    }
}

void PathEditor::DrawBusRoute() {
    // The order matters: the cheap tests come first, and CalcLength runs only for a route of two
    // stops or more.
    if (!bus || !overlayBoxes[2] || !overlayBoxes[2]->GetChecked() || bus->StopCount() < 2 ||
        bus->CalcLength() != 'O')
        return;
    // The lambda captures nothing; the editor travels through `self`. Each leg is drawn while
    // TraceRoute is still running.
    auto leg = [](void* self, int x0, int y0, int x1, int y1) {
        static_cast<PathEditor*>(self)->DrawLegSegment(x0, y0, x1, y1);
    };
    const int traced = bus->TraceRoute(leg, this, kBusTraceLimit);
    auto* p = static_cast<SurfaceWindow*>(panel);
    const RECT d = overview->Drawing();
    const int cell = std::max(1, static_cast<int>(overview->GetScale()));
    {
        // Ends with the block, so the normal clip is back before a notice box can open below.
        Bits bits(p->surface, d);
        for (int i = 0; i < bus->StopCount(); ++i) {
            UnitBaseClass* station = bus->GetStop(i);
            if (!station)
                continue;
            TilePoint16 first{}, last{};
            station->GetArea(&first, &last);
            for (int cy = first.y; cy <= last.y; ++cy)
                for (int cx = first.x; cx <= last.x; ++cx) {
                    int px, py;
                    overview->CellToScreen(cx, cy, &px, &py);
                    FillPixels(&bits.bits, d.left + px, d.top + py, d.left + px + cell - 1,
                               d.top + py + cell - 1, kStationColour);
                }
        }
    }
    // The text is copied into lastNotice, and the box is given that copy rather than the string
    // buffer. A missing string shows as an empty notice.
    if (traced == 2) {
        const char* text = LoadStringBuf(kTooLong, 2);
        lastNotice = text ? text : "";
        LineNoticeBox(lastNotice.c_str(), 0);
    }
}

int PathEditor::OnKeyDown(WPARAM key, LPARAM) {
    switch (key) {
    case 27:
        Quit();
        break;
    case 34:
        if (overview)
            overview->ZoomIn();
        // The key only sets the flag; the drawing happens in the next RedrawMap.
        flags |= kRedraw;
        break;
    case 35:
        if (overview)
            overview->ZoomOut();
        flags |= kRedraw;
        break;
    case 115:
        SaveCapture(BackBuffer, ScreenPalette, "Gallery", "ZVCap%04d", kCaptureLimit);
        break;
    case 112:
        // A developer aid that writes the place of the keyboard focus into the cost label. The
        // first text stands unless the panel itself holds the focus.
        if (DeveloperLevel >= 2 && costLabel) {
            const char* where = "\nFocus In this";
            auto* p = static_cast<SurfaceWindow*>(panel);
            if (p && childList.focus == p) {
                // `inner` may be null, so it is tested before the comparison with the button: two
                // null pointers would otherwise count as a match. Null ends up as the main form.
                Control* inner = p->childList.focus;
                where = overview && inner == overview->AsControl()                 ? "\nFocus In ZoomMap"
                        : inner && inner == static_cast<Control*>(outerButtons[1]) ? "\nFocus In 西外線"
                                                                                   : "\nFocus In MainForm";
            }
            costLabel->SetText(where);
        }
        break;
    default:
        break;
    }
    return 1;
}

int PathEditor::OnChar(WPARAM code, LPARAM) {
    if (!overview)
        return 1;
    const RECT d = overview->Drawing();
    const int x = TheCursor.X() - d.left, y = TheCursor.Y() - d.top;
    // These zoom around the mouse, so the position is given relative to the drawing's corner.
    // Other characters return before the redraw flag is set.
    if (code == '+')
        overview->ZoomInAt(x, y);
    else if (code == '-')
        overview->ZoomOutAt(x, y);
    else
        return 1;
    flags |= kRedraw;
    return 1;
}
