/*
 * Keeps the modules as a doubly linked list numbered from 0 and paints `visible` of them at a time
 * into the window's own surface. AddModule appends without drawing; ShowFrom paints from a given
 * index and fits the scroll bar's range to the list. Clicks go through IndexAt, which turns a
 * point back into an index by the same slot arithmetic, and scrolling comes back through
 * OnCommand. A failed blit sets redrawPending, and Refresh then repeats ShowFrom.
 */
#include "editors/mbe/MbeViewer.h"

#include "host/FileSystem.h"
#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/MsgPool.h"
#include "platform/StartupObjects.h"
#include "platform/WinProc.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "ui/controls/ScrollBar.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t kFrameFill = 0;
// The horizontal face of the interface's scroll bar skin: track, thumb, dragged thumb, two arrows.
constexpr int32_t kSkinStyle[20] = {0,   0,  247, 10, 247, 0,  277, 10, 277, 0,
                                    307, 10, 307, 0,  363, 10, 363, 0,  419, 10};

} // namespace

MbeViewer::MbeViewer(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t id, Control* parent)
    : SurfaceWindow(left, top, right, bottom, id, parent) {
    CreateSurface();
    // Counts whole slots of picture and gap; the strip then drops the last gap and is centred. A
    // window 800 wide gives (800 - 16) / 72 = 10 slots, a strip of 10 * 72 - 8 = 712 and a left
    // edge of 44.
    visible = std::max(0, (Width() - 16) / kPitch);
    const int32_t w = visible * kPitch - 8, h = Height() - 44;
    strip.left = (Width() - w) / 2;
    strip.top = 32;
    strip.right = strip.left + w;
    strip.bottom = strip.top + h;
    Draw();
    Build();
}

MbeViewer::~MbeViewer() {
    Release();
    SafeRelease(surface);
}

void MbeViewer::Build() {
    SetLocked(1);
    scrollBar = new SkinnedScrollBar(8, 0, Width() - 16, InterfacePictures[HScrollPicture], kSkinStyle,
                                     kScrollBarId, this);
    scrollBar->SetRange(0, 0, visible, 1);
}

// Leaves an empty list whose next module gets index 0 again; the pictures stay with their owner.
void MbeViewer::Release() {
    while (head) {
        Entry* next = head->next;
        delete head;
        head = next;
    }
    tail = current = nullptr;
    count = 0;
    SafeDelete(scrollBar);
}

void MbeViewer::Draw() {
    if (!surface)
        return;
    FillSurface(surface, nullptr, kFrameFill);
    if (!InterfaceIFC)
        return;
    DDSURFACEDESC desc{};
    LPDIRECTDRAWSURFACE frame = InterfaceIFC->LoadSurface("MBESFM.bmp", &desc, DDSD_CKSRCBLT,
                                                          DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    if (!frame) {
        DebugLog("MbeViewer: MBESFM.bmp missing\n");
        return;
    }
    // BltFast does not clip, so the height is cut to the window's. The two halves go to the two
    // ends, and the middle keeps the plain fill.
    const int32_t half = frame->Width() / 2, h = std::min(frame->Height(), Height());
    RECT left{0, 0, half, h}, right{half, 0, half * 2, h};
    surface->BltFast(0, 0, frame, &left, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    surface->BltFast(static_cast<DWORD>(std::max(0, Width() - half)), 0, frame, &right,
                     DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
    frame->Release();
}

void MbeViewer::Refresh() {
    if (redrawPending)
        ShowFrom(first);
    SurfaceWindow::Refresh();
}

// A null picture still takes an index and a slot, so indexes keep matching the order of the calls.
void MbeViewer::AddModule(LPDIRECTDRAWSURFACE picture) {
    auto* e = new Entry;
    e->picture = picture;
    if (picture) {
        e->width = picture->Width();
        e->height = picture->Height();
    }
    e->index = count++;
    e->previous = tail;
    (tail ? tail->next : head) = e;
    tail = e;
    if (!current)
        current = e;
}

// Walks from the entry found last, so the cost is the distance moved, not the length of the list.
// Indexes have no holes, so the walk ends on the exact entry; when it runs off an end, current
// stays where it was.
MbeViewer::Entry* MbeViewer::Find(int32_t index) {
    Entry* e = current;
    while (e && e->index > index)
        e = e->previous;
    while (e && e->index < index)
        e = e->next;
    if (e)
        current = e;
    return e;
}

void MbeViewer::ShowFrom(int32_t from) {
    // Cleared first, so that a blit failing below can set it again for the next Refresh.
    redrawPending = false;
    if (!surface)
        return;
    FillSurface(surface, &strip, kStripFill);
    first = from;
    if (count > 0) {
        Entry* e = Find(from);
        if (!e) {
            // A lost index draws nothing more; the program goes on.
            ReportError("Refresh with not effect index.", 0);
        } else {
            // Filled before the pictures, whose colour key lets the highlight show through.
            if (selected >= first && selected < first + visible) {
                const int32_t x = strip.left + (selected - first) * kPitch;
                const RECT slot{x, strip.top, x + kPicture, strip.bottom};
                FillSurface(surface, &slot, kSelectedFill);
            }
            for (int32_t k = 0; k < visible && e; ++k, e = e->next) {
                if (!e->picture)
                    continue;
                RECT from{0, 0, std::min(e->width, kPicture), std::min(e->height, strip.bottom - strip.top)};
                const HRESULT r = surface->BltFast(static_cast<DWORD>(strip.left + k * kPitch),
                                                   static_cast<DWORD>(strip.top), e->picture, &from,
                                                   DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
                if (FAILED(r)) {
                    // A lost surface and the like: logged, and the strip is drawn again next frame
                    // instead of closing the editor and the city behind it.
                    ReportError("Couldn't blit to VIEWER.", 0);
                    redrawPending = true;
                    break;
                }
            }
        }
    }
    if (scrollBar) {
        // With 15 modules and 10 slots the first index runs from 0 to 5; a list that fits gives 0
        // to 0.
        scrollBar->SetRange(0, std::max(count - visible, 0), visible, 1);
        scrollBar->Draw();
    }
}

int32_t MbeViewer::IndexAt(int32_t x, int32_t y) const {
    if (x < strip.left || x >= strip.right || y < strip.top || y >= strip.bottom)
        return -1;
    // Offset 150 is slot 2 with 6 left over, inside a picture; offset 70 is slot 0 with 70 left
    // over, in the gap, and gives -1.
    const int32_t offset = x - strip.left, slot = offset / kPitch;
    if (offset % kPitch > kPicture || first + slot >= count)
        return -1;
    return first + slot;
}

int MbeViewer::OnLButtonDown(int x, int y, WPARAM) {
    int32_t lx = x, ly = y;
    ScreenToLocal(&lx, &ly);
    const int32_t index = IndexAt(lx, ly);
    if (index < 0)
        return 1;
    selected = index;
    TheMsgPool.Send(MsgPool::kCommand, this, parent, id, index);
    ShowFrom(first);
    return 1;
}

int MbeViewer::OnCommand(WORD child, LPARAM) {
    if (child == kScrollBarId && scrollBar)
        ShowFrom(scrollBar->GetPos());
    return 1;
}

// When the log cannot be opened the line is lost, but the close request is still posted.
void MbeViewer::ReportError(const char* text, int close) {
    if (std::FILE* f = host::OpenFile(kErrorFile, "a")) {
        std::fprintf(f, "%s\n", text);
        std::fclose(f);
    }
    if (close)
        PostMessageA(MainWindow, WM_CLOSE, 0, 0);
}
