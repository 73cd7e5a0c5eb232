/*
 * Keeps a row of message icons with the oldest at the front of entries and the newest at the back,
 * which is drawn leftmost. Layout, Draw and HitTest walk from the back and add up the offsets, so
 * an offset shifts its own icon and the older ones to the right of it; the three walks must agree.
 * Adding or removing an entry sets offsets, and while one is not zero Draw sets redraw again, so
 * the next Refresh moves the slide on. A leaving entry stays in the vector but takes no room in
 * the row, and falls down the back buffer until Draw erases it.
 */
#include "ui/MessageStrip.h"

#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/MsgPool.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"

#include <algorithm>

MessageStrip* GameMessageStrip = nullptr;

namespace {

// A colour-keyed copy of part of src to (x, y), cut to the clip rectangle of dest.
void BlitClipped(LPDIRECTDRAWSURFACE dest, int x, int y, LPDIRECTDRAWSURFACE src, RECT source,
                 const RECT& clip) {
    // BltFast does no clipping and takes an unsigned position, so a negative x has to be cut here.
    // At x = -23 with clip.left 0, source.left grows by 23 and the remaining 17 columns of a
    // 40-pixel icon go to x = 0.
    if (!dest || !src)
        return;
    if (x < clip.left) {
        source.left += clip.left - x;
        x = clip.left;
    }
    if (y < clip.top) {
        source.top += clip.top - y;
        y = clip.top;
    }
    source.right = std::min<LONG>(source.right, source.left + (clip.right - x));
    source.bottom = std::min<LONG>(source.bottom, source.top + (clip.bottom - y));
    // A picture wholly outside the clip rectangle ends up with an empty or inverted source.
    if (source.right <= source.left || source.bottom <= source.top)
        return;
    dest->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), src, &source,
                  DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
}

// The rows of the bar behind the icons: a light rim, a dark groove, the body between.
int BarRowColour(int row) {
    if (row == 0 || row == 5 || row == 6)
        return 91;
    if (row == 7 || row == 8 || row == 14)
        return 55;
    return 87;
}

} // namespace

MessageStrip::MessageStrip(int32_t x, int32_t y, uint16_t stripId, Control* parentControl)
    : SurfaceWindow(x, y, x + kWidth, y + kHeight, stripId, parentControl) {
    entries.reserve(10);
    CreateSurface();
    if (surface) {
        // Draw clears the surface to 0, so with 0 as the key the parts without bar or icon let the
        // back buffer show through in Blit.
        DDCOLORKEY key{0, 0};
        surface->SetColorKey(DDCKEY_SRCBLT, &key);
    }
    if (MasterIFC) {
        DDSURFACEDESC desc{};
        icons_ = MasterIFC->LoadSurface("小訊息排列.bmp", &desc, DDSD_CKSRCBLT,
                                        DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    }
}

// The base class leaves the surface to its subclass, so it is released here. The global is cleared
// only if it still points to this strip.
MessageStrip::~MessageStrip() {
    SafeRelease(icons_);
    SafeRelease(surface);
    if (GameMessageStrip == this)
        GameMessageStrip = nullptr;
}

int MessageStrip::AddMessage(MsgReceiver* target, uint16_t messageId, LPARAM parameter, uint8_t icon,
                             uint8_t kind) {
    const int found = FindMessage(target, messageId, parameter);
    if (found >= 0) {
        MessageEntry& e = entries[found];
        // Only the kind comes from the caller; the high four bits hold the state and must survive
        // the update.
        const uint8_t kindState = static_cast<uint8_t>((e.kindState & 0xF0) | (kind & 0x0F));
        if (kindState != e.kindState || icon != e.icon)
            redraw = 1;
        e.kindState = kindState;
        e.icon = icon;
        return found;
    }
    MessageEntry e;
    e.target = target;
    e.id = messageId;
    e.parameter = parameter;
    e.kindState = static_cast<uint8_t>(kind & 0x0F);
    e.icon = icon;
    // One pitch to the left of its place: the new icon starts at 13 - 36 = -23, and the older
    // icons, placed after it, do not jump when it is added.
    e.offset = -kPitch;
    // An icon still sliding in hands its slide to the new one, so the row moves as one.
    if (!entries.empty() && entries.back().offset < 0) {
        // With the previous newest at offset -20, the new icon gets -56 and the previous one 0.
        // That one is then drawn at 13 - 56 + 36 = -7, the same place as before (13 - 20).
        e.offset = static_cast<int16_t>(e.offset + entries.back().offset);
        entries.back().offset = 0;
    }
    entries.push_back(e);
    redraw = 1;
    return static_cast<int>(entries.size());
}

// Answers 0 whether or not the entry was found. The entry stays in the vector while it falls, so
// indices do not change yet.
int MessageStrip::RemoveMessage(MsgReceiver* target, uint16_t messageId, LPARAM parameter) {
    const int found = FindMessage(target, messageId, parameter);
    if (found >= 0)
        StartLeave(found, 0);
    return 0;
}

int MessageStrip::FindMessage(MsgReceiver* target, uint16_t messageId, LPARAM parameter) const {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Is(target, messageId, parameter))
            return static_cast<int>(i);
    return -1;
}

// Replaces what an icon stands for in place: its position, slide and state bits are kept.
int MessageStrip::SetMessage(int index, MsgReceiver* target, uint16_t messageId, LPARAM parameter,
                             uint8_t icon, uint8_t kind) {
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return 0;
    MessageEntry& e = entries[index];
    e.target = target;
    e.id = messageId;
    e.parameter = parameter;
    e.icon = icon;
    e.kindState = static_cast<uint8_t>((e.kindState & 0xF0) | (kind & 0x0F));
    redraw = 1;
    return 1;
}

// StartLeave runs first so that the next older icon takes over the gap and slides into it. The
// entry is then erased, so no falling icon is drawn, and the indices after it drop by one.
int MessageStrip::DeleteAt(int index) {
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return 0;
    StartLeave(index, 0);
    entries.erase(entries.begin() + index);
    return 0;
}

// Posts the message to the pool instead of calling the target, and leaves the entry in the row.
void MessageStrip::Activate(int index) {
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return;
    const MessageEntry& e = entries[index];
    DebugLog("MessageStrip: icon %d posts message %u\n", static_cast<int>(e.icon),
             static_cast<unsigned>(e.id));
    MsgRecord record{MsgPool::kCommand, nullptr, e.target, e.id, e.parameter};
    TheMsgPool.Post(record);
}

// Repeats Draw's walk with the current offsets, so an icon can be clicked while it slides. Only
// the column counts. Both edges are exclusive: the newest icon, at rest at 13, takes x from 14 to
// 42 within the strip.
int MessageStrip::HitTest(int px, int) const {
    const int x = px - left;
    int edge = kFirstX;
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i) {
        const MessageEntry& e = entries[i];
        if (e.Leaving())
            continue;
        edge += e.offset;
        if (x - edge > 0 && x - edge < kHitWidth)
            return i;
        edge += kPitch;
    }
    return -1;
}

int MessageStrip::OnLButtonDown(int x, int y, WPARAM) {
    const int hit = HitTest(x, y);
    if (hit < 0)
        return 0;
    Activate(hit);
    return 1;
}

// Takes an entry out of the row without a jump: the next older icon in the row inherits its offset
// plus one pitch, and the rest follow it. With offset and extra 0 that icon gets 36 and closes the
// gap in nine steps of 4. extra is the part of the gap to close at once, used when the row is too
// wide.
void MessageStrip::StartLeave(int index, int extra) {
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return;
    MessageEntry& leaving = entries[index];
    for (int i = index - 1; i >= 0; --i)
        if (!entries[i].Leaving()) {
            entries[i].offset = static_cast<int16_t>(entries[i].offset + (leaving.offset - extra) + kPitch);
            break;
        }
    leaving.x = static_cast<int16_t>(leaving.x + 10);
    // From here on offset is the y of the fall, no longer a slide, which is why the neighbour had
    // to read it first.
    leaving.offset = 20;
    leaving.kindState = static_cast<uint8_t>((leaving.kindState & 0x0F) | 0x10);
    redraw = 1;
}

int MessageStrip::Layout() {
    int width = 0, oldestOrdinary = -1;
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i) {
        MessageEntry& e = entries[i];
        if (e.Leaving())
            continue;
        if (e.offset != 0) {
            // Clamped at 0 so that a slide stops exactly in place, even when the offset is not a
            // multiple of 4.
            e.offset =
                static_cast<int16_t>(e.offset > 0 ? std::max(0, e.offset - 4) : std::min(0, e.offset + 4));
            width += e.offset;
        }
        width += kPitch;
        // The walk goes from newest to oldest, so the last index stored is the oldest entry that
        // is not kept.
        if (e.Kind() != kKept)
            oldestOrdinary = i;
    }
    if (width > kRowWidth) {
        if (oldestOrdinary >= 0) {
            // With ten icons at rest, an eleventh at -32 makes the width 364, so extra is 4. If a
            // kept icon is older than the one leaving, it gets 36 - 4 = 32 and the row ends at
            // exactly 360.
            StartLeave(oldestOrdinary, width - kRowWidth);
        } else {
            // With only kept entries in the row, the front entry posts its message, as if clicked,
            // before it is removed.
            Activate(0);
            DeleteAt(0);
        }
    }
    return width;
}

void MessageStrip::Draw() {
    if (!surface)
        return;
    FillSurface(surface, nullptr, 0);
    // Cleared before Layout and the icon loop, because both may set it again to ask for another
    // frame.
    redraw = 0;
    const int w = Layout();
    if (w > 0) {
        SurfaceBits bits;
        if (LockSurfaceBits(surface, &bits)) {
            const int barW = std::min(w + 10, bits.width);
            for (int row = 0; row < 15 && row < bits.height; ++row) {
                uint8_t* line = bits.bits + static_cast<ptrdiff_t>(row) * bits.pitch;
                std::fill(line, line + barW, static_cast<uint8_t>(BarRowColour(row)));
                line[barW - 1] = 55;
            }
        }
    }
    const RECT own{0, 0, Width(), Height()};
    int running = kFirstX;
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i) {
        MessageEntry& e = entries[i];
        const RECT source{e.icon * kIconW, 0, e.icon * kIconW + kIconW, kIconH};
        if (e.Leaving()) {
            // The fall speeds up by half per drawn frame: 20, 30, 45, 67, 100. The limit keeps the
            // result within int16_t.
            e.offset = static_cast<int16_t>(std::min(e.offset * 3 / 2, 0x7FFF));
            if (e.offset > ScreenClipRect.bottom) {
                // Erasing during a backward walk leaves the lower indices still to be visited
                // unchanged.
                entries.erase(entries.begin() + i);
                continue;
            }
            BlitClipped(BackBuffer, e.x, e.offset, icons_, source, ScreenClipRect);
            redraw = 1;
            continue;
        }
        // x already includes the shifts of the newer icons, because running continues from the
        // shifted position.
        const int x = running + e.offset;
        if (e.offset != 0)
            redraw = 1;
        e.x = static_cast<int16_t>(x);
        BlitClipped(surface, x, 5, icons_, source, own);
        running = x + kPitch;
    }
}

// The surface is redrawn only on a change but blitted on each call. Falling icons go to the back
// buffer in Draw, so the row is laid over them.
void MessageStrip::Refresh() {
    if (redraw)
        Draw();
    Blit();
}
