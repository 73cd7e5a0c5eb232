// The vector forms of the keyed copy against a plain loop, on random pixels: odd widths, every start
// offset within a block, key ranges that wrap past 255 in the subtraction, and clipped blits.
#include "host/DDrawKeyed.h"
#include "host/DDraw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The rule the optimised forms must reproduce: a source index inside low..high, both ends
// included, leaves the destination pixel alone, and anything else overwrites it. The bounds are
// ints, so this plain comparison has no wraparound of its own. With the key 1..5, source 5 keeps
// the destination and source 6 replaces it.
uint8_t Reference(uint8_t dest, uint8_t src, int low, int high) {
    return src >= low && src <= high ? dest : src;
}

// Pixels drawn mostly from a few indexes around the key so that runs and edges of every length occur.
std::vector<uint8_t> RandomPixels(std::mt19937& rng, size_t n) {
    std::vector<uint8_t> v(n);
    // About a quarter of the pixels come from the whole range, the rest from 0 to 7, where several
    // of the tested keys lie. Uniform pixels would hit a narrow key such as 3..3 only once in 256.
    std::uniform_int_distribution<int> any(0, 255), near(0, 7), pick(0, 3);
    for (auto& p : v)
        p = static_cast<uint8_t>(pick(rng) == 0 ? any(rng) : near(rng));
    return v;
}

// The generator has a fixed seed, so a failure comes back with the same pixels on the next run of
// the same build.
TEST(KeyedRow, EveryFormMatchesThePlainRule) {
    std::mt19937 rng(1234);
    const auto forms = host::KeyedRowForms();
    // With no forms the loops below would run zero times and the test would pass without checking
    // anything.
    ASSERT_FALSE(forms.empty());
    // The ranges include both ends of the index space. 0..255 keeps the whole destination row, and
    // 250..255 depends on byte wraparound: source 3 less 250 becomes 9, which is above the span of
    // 5, so the pixel is copied.
    const struct {
        int low, high;
    } keys[] = {{0, 0}, {3, 3}, {1, 5}, {0, 255}, {250, 255}, {255, 255}, {128, 130}};
    for (const auto& form : forms)
        for (const auto& key : keys)
            for (int n : {0, 1, 7, 15, 16, 17, 31, 33, 63, 64, 65, 127, 128, 129, 200, 333})
                for (int offset : {0, 1, 13, 31, 63}) {
                    // The buffers reach offset bytes before the row and 64 bytes after it, which
                    // leaves room for a stray write to show up in the comparison instead of
                    // landing outside the vector.
                    const auto src = RandomPixels(rng, n + offset + 64);
                    auto dest = RandomPixels(rng, n + offset + 64);
                    // Taken before the form runs, because the rule needs the old destination
                    // pixels and the form overwrites them in place.
                    auto expected = dest;
                    for (int i = 0; i < n; ++i)
                        expected[offset + i] =
                            Reference(dest[offset + i], src[offset + i], key.low, key.high);
                    // A form takes the lowest key index and the span above it, not the highest
                    // index: the key 1..5 goes in as 1 and 4.
                    form.row(dest.data() + offset, src.data() + offset, n, static_cast<uint8_t>(key.low),
                             static_cast<uint8_t>(key.high - key.low));
                    // The bytes past the row are compared too: nothing beyond n is written.
                    ASSERT_EQ(expected, dest) << form.name << " n=" << n << " offset=" << offset
                                              << " key=" << key.low << ".." << key.high;
                }
}

TEST(KeyedRow, EveryRectangleFormMatchesThePlainRule) {
    std::mt19937 rng(4321);
    for (const auto& form : host::KeyedRowForms())
        for (int n : {1, 15, 63, 64, 65, 130})
            for (int h : {1, 3}) {
                // The two pitches differ from each other and from the width, so a form that steps
                // by the wrong one reads or writes the wrong row. For n = 1 they are 8 and 71, and
                // the third row starts at byte 16 of the source and 142 of the destination.
                const int srcPitch = n + 7, destPitch = n + 70;
                const auto src = RandomPixels(rng, static_cast<size_t>(srcPitch) * h);
                auto dest = RandomPixels(rng, static_cast<size_t>(destPitch) * h);
                auto expected = dest;
                for (int y = 0; y < h; ++y)
                    for (int i = 0; i < n; ++i) {
                        uint8_t& d = expected[y * destPitch + i];
                        d = Reference(d, src[y * srcPitch + i], 1, 3);
                    }
                // The second destination a few bytes wider a row, as the map's upper layer is.
                const int twinPitch = destPitch + 4;
                // twinA has to be copied before form.rect changes dest, so that both calls start
                // from the same pixels and can share one expected result. twinB gets pixels of its
                // own, which shows up a form that mixes the old contents of the two destinations.
                auto twinA = dest, twinB = RandomPixels(rng, static_cast<size_t>(twinPitch) * h);
                auto expectedB = twinB;
                for (int y = 0; y < h; ++y)
                    for (int i = 0; i < n; ++i) {
                        uint8_t& d = expectedB[y * twinPitch + i];
                        d = Reference(d, src[y * srcPitch + i], 1, 3);
                    }
                // Low 1 and span 2 are the key 1..3 used for the expected pixels above.
                form.rect(dest.data(), destPitch, src.data(), srcPitch, n, h, 1, 2);
                ASSERT_EQ(expected, dest) << form.name << " n=" << n << " h=" << h;
                // Two destinations at once, each as one copy alone leaves it.
                form.twin(twinA.data(), destPitch, twinB.data(), twinPitch, src.data(), srcPitch, n, h, 1, 2);
                ASSERT_EQ(expected, twinA) << form.name << " twin n=" << n << " h=" << h;
                ASSERT_EQ(expectedB, twinB) << form.name << " twin n=" << n << " h=" << h;
            }
}

TEST(KeyedRow, ClippedKeyedBltMatchesAPlainLoop) {
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DD_OK, DirectDrawCreate(nullptr, &dd, nullptr));
    // The lambda returns a pointer, so it has to use EXPECT_EQ: the ASSERT macros return without a
    // value when they fail.
    auto make = [&](int w, int h) {
        DDSURFACEDESC d{};
        d.dwSize = 108;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        d.dwWidth = static_cast<DWORD>(w);
        d.dwHeight = static_cast<DWORD>(h);
        IDirectDrawSurface* s = nullptr;
        EXPECT_EQ(DD_OK, dd->CreateSurface(&d, &s, nullptr));
        return s;
    };
    std::mt19937 rng(99);
    IDirectDrawSurface* src = make(203, 71);
    IDirectDrawSurface* dst = make(317, 129);
    auto fill = [&](IDirectDrawSurface* s) {
        // Random bytes fill the whole pitch, padding included, and the final comparison covers the
        // same span, so a write past the visible width is caught as well.
        const auto px = RandomPixels(rng, static_cast<size_t>(s->Pitch()) * s->Height());
        std::copy(px.begin(), px.end(), s->Bits());
    };
    fill(src);
    // The key is a range of indexes, 2 to 4 with both ends included, matching the bounds given to
    // Reference below.
    DDCOLORKEY key{2, 4};
    ASSERT_EQ(DD_OK, src->SetColorKey(DDCKEY_SRCBLT | DDCKEY_COLORSPACE, &key));
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(DD_OK, dd->CreateClipper(0, &clipper, nullptr));
    // Two strips, as a scroll leaves them, with odd edges.
    struct {
        // The header must lie directly before the rectangles, as the pair is passed on as one
        // RGNDATA. Its values are a header size of 32, type 1 for rectangles, a count of 2, and 32
        // bytes of rectangle data, 16 for each.
        RGNDATAHEADER header;
        RECT rects[2];
    } list{{32, 1, 2, 32, RECT{0, 0, 0, 0}}, {RECT{5, 3, 38, 120}, RECT{41, 100, 300, 117}}};
    ASSERT_EQ(DD_OK, clipper->SetClipList(reinterpret_cast<const RGNDATA*>(&list), 0));
    // This is 197 by 69 pixels, and each destination below has the same size, so no case
    // stretches. A new case has to keep that size, since the expected pixels are worked out one to
    // one.
    const RECT from{3, 1, 200, 70};
    const struct {
        RECT dest;
        bool clipped;
    } cases[] = {{{1, 2, 198, 71}, false}, {{119, 58, 316, 127}, false}, {{0, 30, 197, 99}, true}};
    for (const auto& c : cases) {
        fill(dst);
        std::vector<uint8_t> expected(dst->Bits(),
                                      dst->Bits() + static_cast<size_t>(dst->Pitch()) * dst->Height());
        for (int y = c.dest.top; y < c.dest.bottom; ++y)
            for (int x = c.dest.left; x < c.dest.right; ++x) {
                // Without clipping every pixel of the destination counts; with it, a pixel must
                // lie in one of the strips, whose right and bottom edges are exclusive. The
                // clipped case covers rows 30 to 98, so only the first strip meets it, and just
                // columns 5 to 37 may change.
                bool inside = !c.clipped;
                for (const RECT& r : list.rects)
                    inside = inside || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
                if (!inside)
                    continue;
                // Maps the destination pixel back into the source rectangle. In the first case the
                // pixel at column 1, row 2 reads the source at column 3, row 1.
                const uint8_t s =
                    src->Bits()[(from.top + y - c.dest.top) * src->Pitch() + from.left + x - c.dest.left];
                uint8_t& d = expected[static_cast<size_t>(y) * dst->Pitch() + x];
                d = Reference(d, s, 2, 4);
            }
        dst->SetClipper(c.clipped ? clipper : nullptr);
        ASSERT_EQ(DD_OK, dst->Blt(&c.dest, src, &from, DDBLT_KEYSRC | DDBLT_WAIT, nullptr));
        // The expected picture for this second copy takes no clip list into account, so it runs in
        // the unclipped cases only.
        if (!c.clipped) {
            ASSERT_EQ(DD_OK, dst->BltFast(static_cast<DWORD>(c.dest.left), static_cast<DWORD>(c.dest.top),
                                          src, &from, DDBLTFAST_SRCCOLORKEY));
        }
        // A second keyed copy of the same picture changes nothing: it is idempotent.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), dst->Bits()))
            << "dest " << c.dest.left << "," << c.dest.top << (c.clipped ? " clipped" : "");
    }
    // Unclipped, a rectangle that leaves the surface is refused and nothing is written.
    dst->SetClipper(nullptr);
    // Both rectangles keep the 197 by 69 size and miss by the least amount: the first ends one
    // column and one row past the 317 by 129 surface, the second starts one column left of it.
    for (const RECT& outside : {RECT{121, 61, 318, 130}, RECT{-1, 0, 196, 69}}) {
        fill(dst);
        const std::vector<uint8_t> before(dst->Bits(),
                                          dst->Bits() + static_cast<size_t>(dst->Pitch()) * dst->Height());
        EXPECT_EQ(DDERR_INVALIDRECT, dst->Blt(&outside, src, &from, DDBLT_KEYSRC | DDBLT_WAIT, nullptr));
        EXPECT_TRUE(std::equal(before.begin(), before.end(), dst->Bits())) << "dest " << outside.left;
    }
    clipper->Release();
    src->Release();
    dst->Release();
    dd->Release();
}

// A blit into two surfaces at once leaves each as its own blit would: with one clip list on both,
// with a different list on each, with one clipped and one not, unkeyed and off the surface.
TEST(KeyedRow, TwinBltMatchesTwoBlts) {
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DD_OK, DirectDrawCreate(nullptr, &dd, nullptr));
    auto make = [&](int w, int h) {
        DDSURFACEDESC d{};
        d.dwSize = 108;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        d.dwWidth = static_cast<DWORD>(w);
        d.dwHeight = static_cast<DWORD>(h);
        IDirectDrawSurface* s = nullptr;
        EXPECT_EQ(DD_OK, dd->CreateSurface(&d, &s, nullptr));
        return s;
    };
    std::mt19937 rng(77);
    auto fill = [&](IDirectDrawSurface* s) {
        const auto px = RandomPixels(rng, static_cast<size_t>(s->Pitch()) * s->Height());
        std::copy(px.begin(), px.end(), s->Bits());
    };
    // The picture's pixels, without the bytes that pad a row out to the pitch.
    auto bytes = [](IDirectDrawSurface* s) {
        // Only the visible width of each row is collected. The twin surfaces receive their picture
        // through a blit, which does not promise equal padding bytes, so comparing whole pitches
        // could fail for no good reason.
        std::vector<uint8_t> out;
        for (int y = 0; y < s->Height(); ++y)
            out.insert(out.end(), s->Bits() + static_cast<size_t>(y) * s->Pitch(),
                       s->Bits() + static_cast<size_t>(y) * s->Pitch() + s->Width());
        return out;
    };
    IDirectDrawSurface* src = make(150, 60);
    fill(src);
    DDCOLORKEY key{1, 3};
    ASSERT_EQ(DD_OK, src->SetColorKey(DDCKEY_SRCBLT | DDCKEY_COLORSPACE, &key));
    struct List {
        RGNDATAHEADER header;
        RECT rects[2];
    };
    const List strips{{32, 1, 2, 32, RECT{0, 0, 0, 0}}, {RECT{5, 3, 38, 120}, RECT{41, 100, 290, 117}}};
    const List other{{32, 1, 2, 32, RECT{0, 0, 0, 0}}, {RECT{0, 0, 100, 50}, RECT{120, 10, 300, 40}}};
    auto clipper = [&](const List& list) {
        IDirectDrawClipper* c = nullptr;
        EXPECT_EQ(DD_OK, dd->CreateClipper(0, &c, nullptr));
        EXPECT_EQ(DD_OK, c->SetClipList(reinterpret_cast<const RGNDATA*>(&list), 0));
        return c;
    };
    // The first two clippers are separate objects with equal rectangles, so the cases named for
    // one list have equal contents but different pointers.
    IDirectDrawClipper* one = clipper(strips);
    IDirectDrawClipper* two = clipper(strips);
    IDirectDrawClipper* three = clipper(other);
    const RECT from{2, 1, 147, 58};
    // Each destination is 145 by 57, the size of the source rectangle. For two lists, the first
    // surface may change in columns 5 to 37 of rows 30 to 86, the second in columns 0 to 99 of
    // rows 30 to 49 and 120 to 144 of rows 30 to 39.
    const struct {
        const char* name;
        IDirectDrawClipper *first, *second;
        DWORD flags;
        RECT dest;
    } cases[] = {
        {"unclipped", nullptr, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, {1, 2, 146, 59}},
        {"one list", one, two, DDBLT_KEYSRC | DDBLT_WAIT, {0, 30, 145, 87}},
        {"two lists", one, three, DDBLT_KEYSRC | DDBLT_WAIT, {0, 30, 145, 87}},
        {"one clipped", one, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, {100, 60, 245, 117}},
        {"unkeyed", one, two, DDBLT_WAIT, {3, 40, 148, 97}},
        {"outside", nullptr, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, {200, 100, 345, 157}},
        {"at the right edge", nullptr, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, {155, 10, 300, 67}},
        {"at the right edge, one list", one, two, DDBLT_KEYSRC | DDBLT_WAIT, {155, 60, 300, 117}},
    };
    // The second surface of each pair as wide as the first, a column wider (another pitch, as the
    // map's upper layer has) and a column narrower.
    for (int twinWidth : {300, 301, 299}) {
        // The surfaces a and b take the two separate blits, ta and tb the combined one. A width of
        // 299 makes the unclipped case at the right edge, which ends at column 300, fit the first
        // surface and not the second.
        IDirectDrawSurface* a = make(300, 130);
        IDirectDrawSurface* b = make(twinWidth, 130);
        IDirectDrawSurface* ta = make(300, 130);
        IDirectDrawSurface* tb = make(twinWidth, 130);
        for (const auto& c : cases) {
            fill(a);
            fill(b);
            // Keyed and clipped blits leave old pixels visible, so each twin must start with the
            // same picture as its counterpart. The copy is unkeyed, as otherwise some pixels might
            // be left behind.
            ASSERT_EQ(DD_OK, ta->BltFast(0, 0, a, nullptr, DDBLTFAST_NOCOLORKEY));
            ASSERT_EQ(DD_OK, tb->BltFast(0, 0, b, nullptr, DDBLTFAST_NOCOLORKEY));
            a->SetClipper(c.first);
            ta->SetClipper(c.first);
            b->SetClipper(c.second);
            tb->SetClipper(c.second);
            const HRESULT apart = a->Blt(&c.dest, src, &from, c.flags, nullptr);
            const HRESULT second = b->Blt(&c.dest, src, &from, c.flags, nullptr);
            const HRESULT twin = ta->BltTwin(tb, &c.dest, src, &from, c.flags);
            // One result stands for two blits, so the test compares only whether anything failed,
            // not which code came back. The pictures are still compared after a failure: where
            // only the second surface refuses, the first must be drawn as it would be alone.
            EXPECT_EQ(FAILED(apart) || FAILED(second), FAILED(twin)) << c.name << ", twin " << twinWidth;
            EXPECT_EQ(bytes(a), bytes(ta)) << c.name << ", twin " << twinWidth;
            EXPECT_EQ(bytes(b), bytes(tb)) << c.name << ", twin " << twinWidth;
        }
        for (IDirectDrawSurface* s : {a, b, ta, tb}) {
            // The clippers outlive this set of surfaces and serve the next width too, so they are
            // detached here and released after the loop.
            s->SetClipper(nullptr);
            s->Release();
        }
    }
    for (IDirectDrawClipper* c : {one, two, three})
        c->Release();
    src->Release();
    dd->Release();
}

} // namespace
