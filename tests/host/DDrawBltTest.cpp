/*
 * Checks 8-bit DirectDraw surfaces pixel by pixel: copies, colour keys, stretching, fills, clip
 * lists, locking, scrolling and palettes. The blit rules are a table of cases, each run on two
 * fresh 4x4 surfaces whose pixels are painted from text and read back as text, so an expected
 * picture can be read in the source. The scroll test instead keeps its own model of the picture
 * and compares it after each move. Surfaces are reached through Bits() and Pitch(), and each test
 * releases what it made before the DirectDraw object goes out of scope.
 */
#include "host/DDraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Owns the DirectDraw object for one test. The surfaces Make returns belong to the caller, who
// must release them; declaring the DD first lets it outlive those calls.
struct DD {
    IDirectDraw* dd = nullptr;
    DD() { DirectDrawCreate(nullptr, &dd, nullptr); }
    ~DD() { dd->Release(); }
    IDirectDrawSurface* Make(int w, int h, int key = -1) {
        DDSURFACEDESC d{};
        d.dwSize = 108;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (key >= 0 ? DDSD_CKSRCBLT : 0);
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        d.dwWidth = w;
        d.dwHeight = h;
        // A key of -1 becomes 0xFFFFFFFF here, but DDSD_CKSRCBLT is then left out of dwFlags, so
        // the field is not announced as valid.
        d.ddckCKSrcBlt = DDCOLORKEY{static_cast<DWORD>(key), static_cast<DWORD>(key)};
        IDirectDrawSurface* s = nullptr;
        // An ASSERT cannot be used in a function that returns a value, so a failed creation is
        // reported here and the null pointer still goes back to the caller.
        EXPECT_EQ(DD_OK, dd->CreateSurface(&d, &s, nullptr));
        return s;
    }
};

// Rows of a surface as text, one character per pixel ('0' + index, indexes below 10).
std::vector<std::string> Rows(IDirectDrawSurface* s) {
    std::vector<std::string> out;
    for (int y = 0; y < s->Height(); ++y) {
        std::string row;
        // Rows are stepped by the pitch, which can be larger than the width; stepping by the width
        // would slant the picture.
        for (int x = 0; x < s->Width(); ++x)
            row += static_cast<char>('0' + s->Bits()[y * s->Pitch() + x]);
        out.push_back(row);
    }
    return out;
}

// The reverse of Rows. It writes straight into the surface memory without clipping, so the text
// must not be larger than the surface.
void Paint(IDirectDrawSurface* s, const std::vector<std::string>& rows) {
    for (int y = 0; y < static_cast<int>(rows.size()); ++y)
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x)
            s->Bits()[y * s->Pitch() + x] = static_cast<uint8_t>(rows[y][x] - '0');
}

// Selects the call a case makes. The two Self forms use the destination as its own source, to test
// overlapping rectangles.
enum class Op { Blt, BltFast, Fill, SelfBlt, SelfBltFast };

struct BltCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    Op op;
    RECT dest;           // Blt destination (left, top used as x, y by BltFast)
    RECT src;            // source rectangle
    DWORD flags;         // Blt or BltFast flags
    int keyLow, keyHigh; // source colour key (-1: none), a range when they differ
    HRESULT expected;
    std::vector<std::string> after; // the 4x4 destination afterwards
};

// Source 4x4:      destination starts as all 9s
//   0123
//   4567
//   0123
//   4567
const std::vector<std::string> Source = {"0123", "4567", "0123", "4567"};

class BltTable : public testing::TestWithParam<BltCase> {};

// Both the result code and the whole destination are compared, also for refused calls: a blit that
// returned DDERR_INVALIDRECT after writing a few pixels would still fail against Untouched.
TEST_P(BltTable, WritesExactlyWhatTheRulesSay) {
    const BltCase& c = GetParam();
    DD dd;
    IDirectDrawSurface* src = dd.Make(4, 4);
    IDirectDrawSurface* dst = dd.Make(4, 4);
    Paint(src, Source);
    Paint(dst, {"9999", "9999", "9999", "9999"});
    // A key whose ends differ needs DDCKEY_COLORSPACE to count as a range. The reversed pair 5 to
    // 1 takes this path too. Setting the key alone makes nothing transparent; the case's blit
    // flags decide whether it is used.
    if (c.keyLow >= 0) {
        DDCOLORKEY key{static_cast<DWORD>(c.keyLow), static_cast<DWORD>(c.keyHigh)};
        ASSERT_EQ(DD_OK,
                  src->SetColorKey(DDCKEY_SRCBLT | (c.keyHigh != c.keyLow ? DDCKEY_COLORSPACE : 0), &key));
    }
    HRESULT hr = DD_OK;
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    // Used by the Fill cases only. The 3 stands out against the starting 9s.
    fx.dwFillColor = 3;
    switch (c.op) {
    case Op::Blt:
        hr = dst->Blt(&c.dest, src, &c.src, c.flags, nullptr);
        break;
    case Op::BltFast:
        // BltFast takes only a position, and the size comes from the source rectangle: {1, 2} with
        // a 3x2 source covers columns 1 to 3 of rows 2 and 3. The right and bottom of dest are
        // ignored.
        hr = dst->BltFast(static_cast<DWORD>(c.dest.left), static_cast<DWORD>(c.dest.top), src, &c.src,
                          c.flags);
        break;
    case Op::Fill:
        // The fill brings its own flags, so the flags and src of a Fill case have no effect.
        hr = dst->Blt(&c.dest, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        break;
    case Op::SelfBlt:
        // The 9s are replaced by the source pattern, since a surface copied onto itself needs
        // distinct pixels to show a wrong copying order.
        Paint(dst, Source);
        hr = dst->Blt(&c.dest, dst, &c.src, c.flags, nullptr);
        break;
    case Op::SelfBltFast:
        Paint(dst, Source);
        hr = dst->BltFast(static_cast<DWORD>(c.dest.left), static_cast<DWORD>(c.dest.top), dst, &c.src,
                          c.flags);
        break;
    }
    EXPECT_EQ(c.expected, hr);
    EXPECT_EQ(c.after, Rows(dst));
    src->Release();
    dst->Release();
}

// Must equal the 9s painted at the start of each case, as it stands for a destination nobody wrote
// to.
const std::vector<std::string> Untouched = {"9999", "9999", "9999", "9999"};

// Stretching takes the nearest source pixel: for 2 to 4 columns, x * 2 / 4 gives 0, 0, 1, 1, hence
// 0011; for 4 to 2 it gives 0 and 2. Key range 1 to 5 drops both ends, so 4567 leaves 9967, while
// no index is both at least 5 and at most 1. In SelfOverlapDownRight row 2 must become 0456 from
// the old row 1; copying from the top down would have already overwritten that row with 4012. A
// rectangle that leaves its surface is refused whole, not trimmed.
INSTANTIATE_TEST_SUITE_P(
    Rules, BltTable,
    testing::Values(
        BltCase{"PlainCopy", Op::Blt, {0, 0, 4, 4}, {0, 0, 4, 4}, DDBLT_WAIT, -1, -1, DD_OK, Source},
        BltCase{"KeyZeroIsTransparent",
                Op::Blt,
                {0, 0, 4, 4},
                {0, 0, 4, 4},
                DDBLT_KEYSRC | DDBLT_WAIT,
                0,
                0,
                DD_OK,
                {"9123", "4567", "9123", "4567"}},
        BltCase{"KeyRangeOneToFive",
                Op::Blt,
                {0, 0, 4, 4},
                {0, 0, 4, 4},
                DDBLT_KEYSRC,
                1,
                5,
                DD_OK,
                {"0999", "9967", "0999", "9967"}},
        BltCase{"ReversedKeyRangeMatchesNothing",
                Op::Blt,
                {0, 0, 4, 4},
                {0, 0, 4, 4},
                DDBLT_KEYSRC,
                5,
                1,
                DD_OK,
                Source},
        BltCase{
            "KeyIgnoredWithoutFlag", Op::Blt, {0, 0, 4, 4}, {0, 0, 4, 4}, DDBLT_WAIT, 0, 0, DD_OK, Source},
        BltCase{"PartOfSource",
                Op::Blt,
                {1, 1, 3, 3},
                {2, 0, 4, 2},
                DDBLT_WAIT,
                -1,
                -1,
                DD_OK,
                {"9999", "9239", "9679", "9999"}},
        BltCase{"StretchDoublesNearest",
                Op::Blt,
                {0, 0, 4, 4},
                {0, 0, 2, 2},
                DDBLT_WAIT,
                -1,
                -1,
                DD_OK,
                {"0011", "0011", "4455", "4455"}},
        BltCase{"ShrinkTakesEverySecond",
                Op::Blt,
                {0, 0, 2, 2},
                {0, 0, 4, 4},
                DDBLT_WAIT,
                -1,
                -1,
                DD_OK,
                {"0299", "0299", "9999", "9999"}},
        BltCase{"StretchWithKey",
                Op::Blt,
                {0, 0, 4, 2},
                {0, 0, 2, 1},
                DDBLT_KEYSRC,
                0,
                0,
                DD_OK,
                {"9911", "9911", "9999", "9999"}},
        BltCase{"Fill", Op::Fill, {1, 0, 3, 2}, {}, 0, -1, -1, DD_OK, {"9339", "9339", "9999", "9999"}},
        BltCase{"FillOutsideRefused", Op::Fill, {2, 2, 5, 4}, {}, 0, -1, -1, DDERR_INVALIDRECT, Untouched},
        BltCase{"DestPartlyRightOfSurface",
                Op::Blt,
                {2, 0, 6, 4},
                {0, 0, 4, 4},
                DDBLT_WAIT,
                -1,
                -1,
                DDERR_INVALIDRECT,
                Untouched},
        BltCase{"DestPartlyAboveSurface",
                Op::Blt,
                {0, -1, 4, 3},
                {0, 0, 4, 4},
                DDBLT_WAIT,
                -1,
                -1,
                DDERR_INVALIDRECT,
                Untouched},
        BltCase{"DestWhollyOutside",
                Op::Blt,
                {10, 10, 14, 14},
                {0, 0, 4, 4},
                DDBLT_WAIT,
                -1,
                -1,
                DDERR_INVALIDRECT,
                Untouched},
        BltCase{"SourcePartlyOutside",
                Op::Blt,
                {0, 0, 4, 4},
                {-1, 0, 3, 4},
                DDBLT_WAIT,
                -1,
                -1,
                DDERR_INVALIDRECT,
                Untouched},
        BltCase{"SourceWhollyOutside",
                Op::Blt,
                {0, 0, 2, 2},
                {8, 8, 10, 10},
                DDBLT_WAIT,
                -1,
                -1,
                DDERR_INVALIDRECT,
                Untouched},
        BltCase{"EmptyDestRefused",
                Op::Blt,
                {2, 2, 2, 4},
                {0, 0, 0, 2},
                DDBLT_WAIT,
                -1,
                -1,
                DDERR_INVALIDRECT,
                Untouched},
        BltCase{"FastNoKey",
                Op::BltFast,
                {1, 2, 0, 0},
                {0, 0, 3, 2},
                DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT,
                0,
                0,
                DD_OK,
                {"9999", "9999", "9012", "9456"}},
        BltCase{"FastWithKey",
                Op::BltFast,
                {1, 2, 0, 0},
                {0, 0, 3, 2},
                DDBLTFAST_SRCCOLORKEY,
                0,
                0,
                DD_OK,
                {"9999", "9999", "9912", "9456"}},
        // Whole rows of both surfaces, end to end in memory: copied as one block.
        BltCase{"FastWholeRows",
                Op::BltFast,
                {0, 1, 0, 0},
                {0, 2, 4, 4},
                DDBLTFAST_NOCOLORKEY,
                -1,
                -1,
                DD_OK,
                {"9999", "0123", "4567", "9999"}},
        BltCase{"FastWholeRowsWithKey",
                Op::BltFast,
                {0, 1, 0, 0},
                {0, 2, 4, 4},
                DDBLTFAST_SRCCOLORKEY,
                0,
                0,
                DD_OK,
                {"9999", "9123", "4567", "9999"}},
        BltCase{"FastPartlyOutsideRefused",
                Op::BltFast,
                {2, 2, 0, 0},
                {0, 0, 3, 2},
                DDBLTFAST_WAIT,
                -1,
                -1,
                DDERR_INVALIDRECT,
                Untouched},
        BltCase{"SelfOverlapDownRight",
                Op::SelfBlt,
                {1, 1, 4, 4},
                {0, 0, 3, 3},
                DDBLT_WAIT,
                -1,
                -1,
                DD_OK,
                {"0123", "4012", "0456", "4012"}},
        BltCase{"SelfOverlapUpLeft",
                Op::SelfBltFast,
                {0, 0, 0, 0},
                {1, 1, 4, 4},
                DDBLTFAST_WAIT,
                -1,
                -1,
                DD_OK,
                {"5673", "1237", "5673", "4567"}}),
    [](const testing::TestParamInfo<BltCase>& info) { return std::string(info.param.name); });

// One clipper stays attached to dst throughout, so each change of its list or window takes effect
// on the next blit without another SetClipper.
TEST(Blt, ClipListLimitsBltAndFill) {
    DD dd;
    IDirectDrawSurface* src = dd.Make(4, 4);
    IDirectDrawSurface* dst = dd.Make(4, 4);
    Paint(src, Source);
    Paint(dst, {"9999", "9999", "9999", "9999"});
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(DD_OK, dd.dd->CreateClipper(0, &clipper, nullptr));
    // An empty clip list lets nothing through.
    RGNDATAHEADER header{32, 1, 0, 0, {0, 0, 4, 4}};
    ASSERT_EQ(DD_OK, clipper->SetClipList(reinterpret_cast<RGNDATA*>(&header), 0));
    ASSERT_EQ(DD_OK, dst->SetClipper(clipper));
    // Null rectangles mean the whole surface. Being clipped away entirely still counts as success,
    // unlike a rectangle outside the surface.
    EXPECT_EQ(DD_OK, dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr));
    EXPECT_EQ(Untouched, Rows(dst));
    // Two rectangles: the right column and the bottom row, the exposed strips of a scroll.
    struct {
        // Lays the rectangles directly behind the header, as RGNDATA expects them. The count is 2
        // and the size 32, two RECTs of 16 bytes.
        RGNDATAHEADER h;
        RECT r[2];
    } list{{32, 1, 2, 32, {0, 0, 4, 4}}, {{3, 0, 4, 4}, {0, 3, 4, 4}}};
    ASSERT_EQ(DD_OK, clipper->SetClipList(reinterpret_cast<RGNDATA*>(&list), 0));
    EXPECT_EQ(DD_OK, dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr));
    // Only column 3 (3, 7, 3) and the bottom row 4567 come from the source; the other pixels keep
    // their 9.
    EXPECT_EQ((std::vector<std::string>{"9993", "9997", "9993", "4567"}), Rows(dst));
    DDBLTFX fx{};
    fx.dwFillColor = 8;
    EXPECT_EQ(DD_OK, dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx));
    EXPECT_EQ((std::vector<std::string>{"9998", "9998", "9998", "8888"}), Rows(dst));
    // A clipper with neither window nor list refuses; one bound to the window covers the surface.
    ASSERT_EQ(DD_OK, clipper->SetClipList(nullptr, 0));
    EXPECT_EQ(DDERR_NOCLIPLIST, dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr));
    // The handle only has to be non-null here; the test makes no window.
    clipper->SetHWnd(0, reinterpret_cast<HWND>(1));
    EXPECT_EQ(DD_OK, dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr));
    EXPECT_EQ(Source, Rows(dst));
    clipper->Release();
    src->Release();
    dst->Release();
}

// A width of 801 is used because its pitch, 804, differs from it, so code that mixed up the two
// would be caught.
TEST(Surface, PitchIsRoundedAndLockShowsIt) {
    DD dd;
    IDirectDrawSurface* s = dd.Make(801, 3);
    DDSURFACEDESC d{};
    d.dwSize = 108;
    ASSERT_EQ(DD_OK, s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr));
    EXPECT_EQ(804, d.lPitch);
    EXPECT_EQ(801u, d.dwWidth);
    EXPECT_EQ(s->Bits(), d.lpSurface);
    EXPECT_EQ(DD_OK, s->Unlock(nullptr));
    // The one lock was already given back, so a second unlock has nothing to end.
    EXPECT_EQ(DDERR_NOTLOCKED, s->Unlock(nullptr));
    RECT r{1, 2, 5, 3};
    ASSERT_EQ(DD_OK, s->Lock(&r, &d, DDLOCK_WAIT, nullptr));
    // A locked rectangle yields the address of its top left pixel: row 2 times 804 plus column 1,
    // byte 1609 of the picture.
    EXPECT_EQ(s->Bits() + 2 * 804 + 1, d.lpSurface);
    s->Unlock(nullptr);
    EXPECT_EQ(DD_OK, s->IsLost());
    s->Release();
}

// A scroll moves where the rows start: every pixel with a source on the surface comes from it, over
// a long run one way that outlasts the slack and moves the picture back, and in both directions of
// each axis; the uncovered pixels, repainted as the redraw does, then take blits, fills and locks at
// the moved picture. A locked surface or a move of the whole width is refused and changes nothing.
TEST(Surface, ScrollKeepsEveryPixelWithASource) {
    DD dd;
    constexpr int kW = 7, kH = 6;
    IDirectDrawSurface* s = dd.Make(kW, kH);
    IDirectDrawSurface* dot = dd.Make(1, 1);
    // 250, like the fill colour 240 below, lies outside the 1 to 200 that repaint hands out, so
    // these pixels cannot be mistaken for older ones.
    dot->Bits()[0] = 250;
    std::vector<int> model(kW * kH);
    int next = 1;
    // Writes the same value to the model and the surface. The values run from 1 to 200 and start
    // over, leaving out 0, and the first 42 pixels all differ.
    auto repaint = [&](int x, int y) {
        model[y * kW + x] = next;
        s->Bits()[y * s->Pitch() + x] = static_cast<uint8_t>(next);
        next = next % 200 + 1;
    };
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            repaint(x, y);
    // Bits() is asked for again at each pixel because a scroll moves the start of the rows; a
    // pointer kept from before would show the wrong place. A failed ASSERT leaves only this
    // lambda, not the test.
    auto check = [&](const char* what, int step) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                ASSERT_EQ(model[y * kW + x], s->Bits()[y * s->Pitch() + x])
                    << what << " step " << step << " at " << x << "," << y;
    };
    std::vector<POINT> moves;
    // Each move goes 5 rows, so the run adds up to more than twice the slack, while dx cycles
    // through -1, 0 and 1.
    for (int i = 0; i < 2 * IDirectDrawSurface::kScrollSlackRows / 5 + 3; ++i)
        moves.push_back(POINT{i % 3 - 1, 5}); // downhill far beyond the slack
    // Runs through the four diagonals in turn with the largest moves that are still allowed. On a
    // 7x6 surface a move by 6 and 5 keeps a single pixel.
    for (int i = 0; i < 40; ++i)
        moves.push_back(POINT{i % 2 ? 6 : -6, i % 4 < 2 ? -5 : 5});
    for (int i = 0; i < 3 * IDirectDrawSurface::kScrollSlackRows / 4; ++i)
        moves.push_back(POINT{3, -4}); // uphill and to the right
    for (size_t step = 0; step < moves.size(); ++step) {
        const int dx = moves[step].x, dy = moves[step].y;
        ASSERT_TRUE(s->Scroll(dx, dy)) << step;
        // Positive dx and dy bring in pixels from the right and from below: (x, y) takes the old
        // (x + dx, y + dy). The result goes to a second array so that no old value is overwritten
        // before it is read, and -1 marks pixels without a source.
        std::vector<int> moved(kW * kH, -1);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (x + dx >= 0 && x + dx < kW && y + dy >= 0 && y + dy < kH)
                    moved[y * kW + x] = model[(y + dy) * kW + x + dx];
        model = moved;
        // What Scroll leaves in uncovered pixels is not tested; they are painted over before the
        // check.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (model[y * kW + x] < 0)
                    repaint(x, y);
        check("scroll", static_cast<int>(step));
    }
    DDBLTFX fx{};
    fx.dwFillColor = 240;
    RECT fill{1, 1, 3, 2};
    ASSERT_EQ(DD_OK, s->Blt(&fill, nullptr, nullptr, DDBLT_COLORFILL, &fx));
    // Right and bottom are exclusive, so {1, 1, 3, 2} covers just columns 1 and 2 of row 1.
    model[1 * kW + 1] = model[1 * kW + 2] = 240;
    ASSERT_EQ(DD_OK, s->BltFast(4, 3, dot, nullptr, DDBLTFAST_WAIT));
    model[3 * kW + 4] = 250;
    check("blits", 0);
    DDSURFACEDESC d{};
    d.dwSize = 108;
    ASSERT_EQ(DD_OK, s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr));
    EXPECT_EQ(s->Bits(), d.lpSurface);
    // While the lock is held the caller has a pointer to the rows, which a scroll would leave
    // pointing at the wrong place.
    EXPECT_FALSE(s->Scroll(1, 0));
    s->Unlock(nullptr);
    // A move by the full width or height would leave no pixel with a source. The check below
    // confirms that the refusals left the picture alone.
    EXPECT_FALSE(s->Scroll(kW, 0));
    EXPECT_FALSE(s->Scroll(0, -kH));
    check("refused", 0);
    dot->Release();
    s->Release();
}

TEST(Palette, EntriesAreBoundedAndKept) {
    DD dd;
    PALETTEENTRY e[256] = {};
    e[7] = PALETTEENTRY{10, 20, 30, 0};
    IDirectDrawPalette* p = nullptr;
    ASSERT_EQ(DD_OK, dd.dd->CreatePalette(DDPCAPS_8BIT, e, &p, nullptr));
    PALETTEENTRY got[2];
    // Reading starts at entry 6, so got[1] is entry 7, the one that was set.
    ASSERT_EQ(DD_OK, p->GetEntries(0, 6, 2, got));
    EXPECT_EQ(10, got[1].peRed);
    EXPECT_EQ(30, got[1].peBlue);
    PALETTEENTRY set{1, 2, 3, 0};
    EXPECT_EQ(DD_OK, p->SetEntries(0, 255, 1, &set));
    // The last allowed entry is 255: one entry from there fits, but 255 + 2 and 200 + 57 both
    // reach 257 and are refused.
    EXPECT_EQ(DDERR_INVALIDPARAMS, p->SetEntries(0, 255, 2, e));
    EXPECT_EQ(DDERR_INVALIDPARAMS, p->GetEntries(0, 200, 57, e));
    // The refused SetEntries started at this entry with a zero colour, so a 3 here shows that it
    // wrote nothing, not even the part that would have fitted.
    EXPECT_EQ(3, p->Entries()[255].peBlue);
    p->Release();
}

} // namespace
