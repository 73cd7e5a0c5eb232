// The map redraw on software surfaces: the painter's walk and its culling, the scroll that repaints
// only the exposed strips, the dirty rectangle, the layers, the information pillars, the name tags,
// the repaint in front of an effect and the photo render.
#include "RedrawFixture.h"

#include "platform/memory/GeneralSlot.h"
#include "world/mapview/ConstructGrid.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

class RedrawTest : public RedrawFixture {
protected:
    void SetUp() override {
        RedrawFixture::SetUp();
        MakeCity(160);
    }
    // A unit on every fourth cell around (x, y), so the walk order and culling can be read back.
    std::vector<RecordingUnit*> Scatter(int x, int y, int reach) {
        std::vector<RecordingUnit*> out;
        for (int j = y - reach; j <= y + reach; j += 2)
            for (int i = x - reach; i <= x + reach; i += 2)
                if ((i + j) % 4 == 0)
                    out.push_back(
                        PlaceUnit(UnitBaseClass::Building, i, j, static_cast<uint8_t>(100 + (i + j) % 40)));
        return out;
    }
};

TEST_F(RedrawTest, NothingToDoAnswersZero) {
    CentreOn(80, 80);
    Poison(33);
    EXPECT_EQ(0, TheMapView.Redraw(kNoScroll, kNoScroll, nullptr, 0));
    EXPECT_EQ(33, At(lower_, 400, 300));
    EXPECT_EQ(33, At(upper_, 400, 300));
}

std::vector<POINT> DrawSequence;

// Appends each call to one list shared by all units, so the walk's order can be read back.
class SequenceUnit : public RecordingUnit {
public:
    using RecordingUnit::RecordingUnit;
    int32_t Draw(int cx, int cy, int h) override {
        DrawSequence.push_back(POINT{cx, cy});
        return RecordingUnit::Draw(cx, cy, h);
    }
};

// Every unit is drawn once, back to front: half-row by half-row down the screen and left to right
// within one, which is the order of their screen points. Units on the map border are never drawn.
TEST_F(RedrawTest, PaintersWalkOrder) {
    std::vector<std::unique_ptr<SequenceUnit>> units;
    for (int y = 62; y <= 98; y += 2)
        for (int x = 62; x <= 98; x += 3) {
            units.push_back(std::make_unique<SequenceUnit>(UnitBaseClass::Building, x, y, 100 + x % 40));
            TheMapView.SetUnit(x, y, WordOfUnit(units.back().get()));
        }
    units.push_back(std::make_unique<SequenceUnit>(UnitBaseClass::Building, 0, 80, 9));
    TheMapView.SetUnit(0, 80, WordOfUnit(units.back().get()));
    for (int z = 1; z <= 3; z += 2)
        for (int rotation = 0; rotation < 4; ++rotation) {
            SetProjection(z, rotation);
            CentreOn(80, 80);
            DrawSequence.clear();
            for (auto& u : units)
                u->drawn.clear();
            ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
            size_t onScreen = 0;
            for (auto& u : units) {
                POINT p;
                TheMapView.CellToScreen(u->x, u->y, 0, &p, -1);
                const bool shown = u->x > 0 && p.x >= 0 && p.y >= 0 && p.x + TileMetrics.width <= 800 &&
                                   p.y + TileMetrics.half <= 600;
                onScreen += shown;
                EXPECT_LE(u->drawn.size(), u->x == 0 ? 0u : 1u) << u->x << "," << u->y;
                if (shown) {
                    EXPECT_EQ(1u, u->drawn.size()) << u->x << "," << u->y << " rotation " << rotation;
                }
            }
            EXPECT_GT(onScreen, 20u);
            ASSERT_GE(DrawSequence.size(), onScreen);
            for (size_t k = 1; k < DrawSequence.size(); ++k) {
                POINT a, b;
                TheMapView.CellToScreen(DrawSequence[k - 1].x, DrawSequence[k - 1].y, 0, &a, -1);
                TheMapView.CellToScreen(DrawSequence[k].x, DrawSequence[k].y, 0, &b, -1);
                EXPECT_TRUE(a.y < b.y || (a.y == b.y && a.x < b.x))
                    << "zoom " << z << " rotation " << rotation << ": (" << DrawSequence[k - 1].x << ","
                    << DrawSequence[k - 1].y << ") before (" << DrawSequence[k].x << "," << DrawSequence[k].y
                    << ")";
            }
        }
    for (auto& u : units)
        TheMapView.SetUnit(u->x, u->y, 0);
}

// A dirty-rectangle redraw equals the full redraw inside the rectangle, byte for byte on both
// surfaces, leaves everything outside it alone, and skips the cells whose tile span lies beyond the
// rectangle and its half-tile margins (units are drawn from the margins, other cells are not).
TEST_F(RedrawTest, DirtyRectangleEqualsFullRedrawInside) {
    ZoneMarkFlag = 1;
    for (int z = 1; z <= 3; ++z) {
        SetProjection(z, z - 1);
        CentreOn(80, 80);
        for (const auto& u : units_)
            TheMapView.SetUnit(u->x, u->y, 0);
        units_.clear();
        std::vector<RecordingUnit*> units = Scatter(80, 80, 30);
        ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
        const std::vector<uint8_t> fullLower = Pixels(lower_), fullUpper = Pixels(upper_);
        const RECT dirty{250, 170, 430, 330};
        Poison(66);
        for (RecordingUnit* u : units)
            u->drawn.clear();
        ASSERT_EQ(1, TheMapView.Redraw(0, 0, &dirty, 0));
        int inside = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const bool in = x >= dirty.left && x < dirty.right && y >= dirty.top && y < dirty.bottom;
                if (in) {
                    ASSERT_EQ(fullLower[y * 800 + x], At(lower_, x, y)) << x << "," << y << " zoom " << z;
                    ASSERT_EQ(fullUpper[y * 800 + x], At(upper_, x, y)) << x << "," << y << " zoom " << z;
                    inside += fullLower[y * 800 + x] != 0;
                } else {
                    ASSERT_EQ(66, At(lower_, x, y)) << x << "," << y << " zoom " << z;
                }
            }
        EXPECT_GT(inside, 20000);
        const int span = 64 / ZoomDivisor, margin = 32 / ZoomDivisor;
        for (RecordingUnit* u : units) {
            POINT p;
            TheMapView.CellToScreen(u->x, u->y, 0, &p, -1);
            const bool meets = p.x < dirty.right + margin && p.x + span > dirty.left - margin;
            if (!meets) {
                EXPECT_TRUE(u->drawn.empty()) << u->x << "," << u->y << " zoom " << z;
            } else if (p.y > dirty.top - 40 && p.y < dirty.bottom) {
                EXPECT_EQ(1u, u->drawn.size()) << u->x << "," << u->y << " zoom " << z;
            }
        }
    }
}

// After an edge scroll only the exposed strips are repainted: what the scroll kept stays (a mark put
// into the old picture survives, shifted), and the whole picture equals a full redraw at the new
// centre, byte for byte. A view move of one cell at zoom 1, or four at zoom 3, shifts by (32, -16).
TEST_F(RedrawTest, ScrollRepaintsOnlyTheExposedStrips) {
    ZoneMarkFlag = 1;
    Scatter(80, 80, 40);
    struct Case {
        int level, rotation, direction, step;
        int shiftX, shiftY;
    };
    const Case cases[] = {
        {1, 0, 6, 1, 32, -16}, {3, 0, 6, 1, 32, -16},  {2, 0, 6, 1, 32, -16}, {1, 1, 1, 2, -128, 0},
        {2, 2, 4, 1, 32, 16},  {1, 3, 8, 3, -96, -48}, {3, 2, 3, 1, 0, 32},
    };
    for (const Case& c : cases) {
        SetProjection(c.level, c.rotation);
        CentreOn(80, 80);
        ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
        TheMapView.EdgeScroll(c.direction, c.step);
        POINT shift;
        ViewOffsetToScreen(TheMapView.scrollX, TheMapView.scrollY, &shift);
        ASSERT_EQ(c.shiftX, shift.x) << c.level << "/" << c.rotation;
        ASSERT_EQ(c.shiftY, shift.y) << c.level << "/" << c.rotation;
        // A mark in the middle of the old picture lands at (400 - px, 300 - py), inside the kept part.
        lower_->Bits()[300 * lower_->Pitch() + 400] = 254;
        const POINT pending = PendingScroll;
        ASSERT_EQ(1, TheMapView.Redraw(pending.x, pending.y, nullptr, 0));
        EXPECT_EQ(kNoScroll, PendingScroll.x);
        EXPECT_EQ(0, ScrollKeptRect.right);
        const int mx = 400 - shift.x, my = 300 - shift.y;
        EXPECT_EQ(254, At(lower_, mx, my));
        const std::vector<uint8_t> scrolledLower = Pixels(lower_), scrolledUpper = Pixels(upper_);
        const int cx = TheMapView.centerX, cy = TheMapView.centerY;
        ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
        EXPECT_EQ(cx, TheMapView.centerX);
        EXPECT_EQ(cy, TheMapView.centerY);
        const std::vector<uint8_t> fullLower = Pixels(lower_), fullUpper = Pixels(upper_);
        int differ = 0;
        for (size_t i = 0; i < fullLower.size(); ++i)
            if (static_cast<int>(i) != my * 800 + mx)
                if (fullLower[i] != scrolledLower[i] || fullUpper[i] != scrolledUpper[i]) {
                    ++differ;
                    ADD_FAILURE() << "at " << i % 800 << "," << i / 800 << ": full " << int(fullLower[i])
                                  << "/" << int(fullUpper[i]) << ", scrolled " << int(scrolledLower[i]) << "/"
                                  << int(scrolledUpper[i]);
                }
        EXPECT_EQ(0, differ) << c.level << "/" << c.rotation << "/" << c.direction;
    }
}

TEST_F(RedrawTest, InformationValues) {
    struct Case {
        int mode;
        int offset; // the u16 written
        uint16_t value;
        int expected;
    };
    const Case cases[] = {
        {1, 12, 0x0003, 15}, {2, 12, 0x00FC, 63}, {3, 12, 0x0200, 1},  {3, 12, 0x1400, 5},
        {3, 12, 0x0000, 0},  {4, 14, 0x0002, 1},  {4, 14, 0x0028, 10}, {5, 0, 0x0300, 6},
        {6, 16, 0x0103, 1},  {6, 16, 0x0110, 4},  {7, 16, 0x0A00, 40}, {8, 16, 0xB000, 44},
        {9, 20, 0x0200, 1},  {9, 20, 0x0100, 0},  {15, 20, 0x8000, 1}, {12, 20, 0x1000, 1},
        {0, 12, 0xFFFF, 0},  {16, 20, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        _MapUnit cell{};
        if (c.offset == 14)
            cell.At(14) = static_cast<uint8_t>(c.value); // byte 15 is the map's vitality plane
        else
            cell.SetWord(c.offset, c.value);
        EXPECT_EQ(c.expected, MapView::InfoValue(cell, 0, c.mode, false)) << c.mode << " " << c.value;
    }
    _MapUnit cell{};
    cell.SetWord(0, 0x0100); // bits 7-9: 2
    EXPECT_EQ(2, MapView::InfoValue(cell, 0xFB, 5, false));
    EXPECT_EQ(-5, MapView::InfoValue(cell, 0xFB, 5, true));
}

// The height of the pillar drawn over a cell: the rows of pillar or cap colour above its tile box.
int PillarRows(LPDIRECTDRAWSURFACE s, const POINT& box) {
    int rows = 0;
    for (int y = 0; y < box.y + 32; ++y) {
        const uint8_t v = s->Bits()[y * s->Pitch() + box.x + 32];
        rows += v == 250 || v == 251;
    }
    return rows;
}

TEST_F(RedrawTest, InformationPillarsStandInForTheObject) {
    CentreOn(80, 80);
    _MapUnit& c = *TheMapView.Cell(80, 80);
    c.SetTerrain(2, 0);
    c.bytes[2] = 0;
    c.SetWord(12, 0x0200); // mode 3: value 1
    c.SetWord(0, static_cast<uint16_t>((c.Word(0) & ~0x0380) | (3 << 7)));
    TheMapView.Vitality(&c) = 9;
    RecordingUnit* unit = PlaceUnit(UnitBaseClass::Building, 81, 80, 42);
    TheMapView.Cell(81, 80)->SetTerrain(2, 0);
    TheMapView.Cell(81, 80)->SetWord(12, 0x0001);
    POINT box;
    TheMapView.CellToScreen(80, 80, c.Height(), &box, -1);
    TheMapView.InfoViewMode = 3;
    ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
    EXPECT_EQ(32 + 1, PillarRows(lower_, box));
    EXPECT_EQ(32 + 1, PillarRows(upper_, box));
    EXPECT_EQ(251, At(lower_, box.x + 32, box.y + 31)); // the cap
    // A building that may give way is an object the pillar replaces (mode 1: value 5).
    TheMapView.InfoViewMode = 1;
    ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
    EXPECT_TRUE(unit->drawn.empty());
    // Mode 5: the redraw reads word 0, the repaint in front of an effect the signed byte 15.
    TheMapView.InfoViewMode = 5;
    ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
    EXPECT_EQ(32 + 3, PillarRows(lower_, box));
    ColorFill(lower_, 0, nullptr);
    const RECT screen{box.x - 10, 0, box.x + 74, box.y + 40};
    const RECT behind{81, 70, 90, 79}; // (80, 80) lies in front of it at rotation 0
    ASSERT_EQ(1, TheMapView.RedrawRect(&screen, &behind));
    EXPECT_EQ(32 + 9, PillarRows(lower_, box));
    // Without the pillar pictures nothing is drawn.
    delete TheMapView.sheets.pillar;
    TheMapView.sheets.pillar = nullptr;
    ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
    EXPECT_EQ(0, PillarRows(lower_, box));
}

// Layer 3 grows on empty cells and on units that share their cell; on a building that refuses the
// share there is no tree and the cell gets its zone mark instead.
TEST_F(RedrawTest, TreeLayerAndZoneMarks) {
    ZoneMarkFlag = 1;
    CentreOn(80, 80);
    for (int x = 78; x <= 82; ++x)
        for (int y = 78; y <= 82; ++y) {
            _MapUnit& c = *TheMapView.Cell(x, y);
            c.SetTerrain(2, 0);
            c.bytes[2] = 0;
            c.bytes[3] = 2; // land use 2: colour 234
        }
    TheMapView.Cell(80, 80)->bytes[2] = 3 | (5 << 3);
    TheMapView.Cell(80, 82)->bytes[2] = 3 | (5 << 3);
    PlaceUnit(UnitBaseClass::Building, 80, 80, 42, 0);
    PlaceUnit(UnitBaseClass::Building, 80, 82, 43, 1);
    auto upperHas = [&](int x, int y, auto pred) {
        POINT p;
        TheMapView.CellToScreen(x, y, 0, &p, -1);
        int n = 0;
        for (int j = -26; j < 32; ++j)
            for (int i = 0; i < 64; ++i)
                n += pred(At(upper_, p.x + i, p.y + j));
        return n;
    };
    auto lowerOutline = [&](int x, int y) {
        POINT p;
        TheMapView.CellToScreen(x, y, 0, &p, -1);
        return At(lower_, p.x + 1, p.y + 15) == 234 || At(lower_, p.x + 2, p.y + 15) == 234 ||
               At(lower_, p.x, p.y + 16) == 234;
    };
    ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
    const auto tree = [](uint8_t v) { return v >= kGreen && v < kGreen + 20; };
    EXPECT_EQ(0, upperHas(80, 80, tree));
    EXPECT_TRUE(lowerOutline(80, 80));
    EXPECT_GT(upperHas(80, 82, tree), 100);
    EXPECT_TRUE(lowerOutline(79, 81));
    ZoneMarkFlag = 0;
    ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
    EXPECT_FALSE(lowerOutline(80, 80));
}

// The upper surface holds only what stands above the ground, on the index the occlusion test reads
// as "nothing": a mover's silhouette test over open ground hides no pixel, over a tree it does.
TEST_F(RedrawTest, OpenGroundHidesNoMover) {
    CentreOn(80, 80);
    for (int x = 76; x <= 84; ++x)
        for (int y = 76; y <= 84; ++y)
            TheMapView.Cell(x, y)->bytes[2] = 0;
    TheMapView.Cell(80, 82)->bytes[2] = 3;
    ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
    LPDIRECTDRAWSURFACE car = CreateOffscreenSurface(12, 8, 0, DDSCAPS_SYSTEMMEMORY);
    auto hidden = [&](int x, int y) {
        POINT p;
        TheMapView.CellToScreen(x, y, 0, &p, -1);
        ColorFill(car, 7, nullptr);
        const RECT size{0, 0, 12, 8};
        const POINT origin{p.x + 26, p.y + 8};
        DrawSilhouette(car, upper_, &size, &origin, nullptr, 0, 1, 1, kUpperClearIndex);
        int n = 0;
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 12; ++i)
                n += car->Bits()[j * car->Pitch() + i] == 0;
        return n;
    };
    EXPECT_EQ(0, hidden(80, 78));
    EXPECT_GT(hidden(80, 82), 40);
    car->Release();
}

const char* NameOf(UnitBaseClass* unit) {
    static const char* const kNames[] = {"Harbour", "(null)", ""};
    return kNames[static_cast<RecordingUnit*>(unit)->share];
}

// One tag per station however many cells it covers, in its category's style; airports and custom
// buildings in style 0; no tag for an empty name or "(null)", nor for plain buildings.
TEST_F(RedrawTest, NameTags) {
    SetProjection(1, 0);
    CentreOn(80, 80);
    static int calls;
    calls = 0;
    MapRedrawSeams.unitName = [](UnitBaseClass* u) {
        ++calls;
        return NameOf(u);
    };
    MapRedrawSeams.stationCategory = [](UnitBaseClass*) { return 1; };
    MapRedrawSeams.isCustomBuilding = [](UnitBaseClass* u) { return u->x == 84 ? 1 : 0; };
    RecordingUnit* station = PlaceUnit(UnitBaseClass::Station, 78, 78, 60, 0);
    station->areaW = station->areaH = 3;
    for (int x = 78; x < 81; ++x)
        for (int y = 78; y < 81; ++y)
            TheMapView.SetUnit(x, y, WordOfUnit(station));
    PlaceUnit(UnitBaseClass::Station, 86, 76, 61, 1);  // "(null)"
    PlaceUnit(UnitBaseClass::Port, 76, 86, 62, 2);     // empty name
    PlaceUnit(UnitBaseClass::Building, 84, 84, 63, 0); // custom: tagged
    PlaceUnit(UnitBaseClass::Building, 70, 84, 64, 0); // plain: never asked
    TheMapView.UnitNameFlag = 1;
    ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
    EXPECT_EQ(4, calls);
    POINT p;
    TheMapView.CellToScreen(79, 79, 5, &p, -1);
    EXPECT_EQ(19, At(lower_, p.x - 5, p.y - 5));  // outer frame
    EXPECT_EQ(32, At(lower_, p.x - 4, p.y - 4));  // inner frame
    EXPECT_EQ(236, At(lower_, p.x - 3, p.y - 3)); // background
    EXPECT_EQ(236, At(upper_, p.x - 3, p.y - 3));
    std::set<int> text;
    for (int y = p.y; y < p.y + 12; ++y)
        for (int x = p.x; x < p.x + 40; ++x)
            text.insert(At(lower_, x, y));
    EXPECT_GT(text.size(), 1u) << "the name is written on the tag";
    TheMapView.CellToScreen(84, 84, 5, &p, -1);
    EXPECT_EQ(210, At(lower_, p.x - 5, p.y - 5));
    calls = 0;
    TheMapView.UnitNameFlag = 0;
    ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
    EXPECT_EQ(0, calls);
}

// The repaint in front of an effect draws only the cells in front of the cell rectangle, and only
// inside the screen rectangle.
TEST_F(RedrawTest, RepaintInFrontOfAnEffect) {
    const RECT cells{78, 78, 82, 82};
    for (int rotation = 0; rotation < 4; ++rotation) {
        SetProjection(1, rotation);
        CentreOn(80, 80);
        for (const auto& u : units_)
            TheMapView.SetUnit(u->x, u->y, 0);
        units_.clear();
        std::vector<RecordingUnit*> units = Scatter(80, 80, 10);
        POINT p;
        TheMapView.CellToScreen(80, 80, 0, &p, -1);
        const RECT screen{p.x - 96, p.y - 64, p.x + 160, p.y + 96};
        Poison(5);
        ASSERT_EQ(1, TheMapView.RedrawRect(&screen, &cells));
        int drawn = 0;
        for (RecordingUnit* u : units) {
            const int x = u->x, y = u->y;
            const bool front = rotation == 0   ? (x < cells.left || y > cells.bottom)
                               : rotation == 1 ? (x > cells.right || y > cells.bottom)
                               : rotation == 2 ? (x > cells.right || y < cells.top)
                                               : (x < cells.left || y < cells.top);
            if (!front) {
                EXPECT_TRUE(u->drawn.empty()) << x << "," << y << " rotation " << rotation;
            }
            drawn += !u->drawn.empty();
        }
        EXPECT_GT(drawn, 3) << "rotation " << rotation;
        for (int y = 0; y < 600; y += 7)
            for (int x = 0; x < 800; x += 7)
                if (x < screen.left || x >= screen.right || y < screen.top || y >= screen.bottom) {
                    ASSERT_EQ(5, At(lower_, x, y));
                }
    }
}

// A photo is the map as the view would show it centred on another cell, drawn into the target with
// the moving units over it; the view, its surfaces and the clip rectangle are left as they were.
TEST_F(RedrawTest, PhotoRender) {
    Scatter(60, 60, 20);
    SetProjection(2, 1);
    CentreOn(60, 60);
    const int cx = TheMapView.centerX, cy = TheMapView.centerY;
    ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
    const std::vector<uint8_t> view = Pixels(lower_);
    CentreOn(100, 100);
    LPDIRECTDRAWSURFACE photo = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    static LPDIRECTDRAWSURFACE seenBack;
    seenBack = nullptr;
    MapRedrawSeams.drawMovingUnits = [](LPDIRECTDRAWSURFACE target) {
        seenBack = BackBuffer;
        const RECT car{10, 10, 20, 15};
        ColorFill(target, 99, &car);
    };
    ScreenClipRect = RECT{0, 0, 640, 480};
    ASSERT_EQ(1, TheMapView.RenderToSurface(cx, cy, photo));
    EXPECT_EQ(photo, seenBack);
    EXPECT_NE(photo, BackBuffer);
    EXPECT_EQ(640, ScreenClipRect.right);
    EXPECT_EQ(lower_, TheMapView.Lower());
    EXPECT_EQ(upper_, TheMapView.Upper());
    POINT o;
    TheMapView.GetViewOrigin(&o);
    EXPECT_EQ(100, o.x);
    int differ = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (!(x >= 10 && x < 20 && y >= 10 && y < 15))
                differ += photo->Bits()[y * photo->Pitch() + x] != view[y * 800 + x];
    EXPECT_EQ(0, differ);
    EXPECT_EQ(99, photo->Bits()[12 * photo->Pitch() + 12]);
    photo->Release();
}

// The scroll's early culling reads each cell's point from its slot and height: over hills and way and
// ruin codes, with zone marks on, at every zoom and in both directions of each axis, the scrolled picture
// still equals a full redraw byte for byte. The hill rises high enough that raised cells whose slots lie
// below the screen show on it, outlines included.
TEST_F(RedrawTest, ScrollOverRaisedGroundAndCodesEqualsFullRedraw) {
    ZoneMarkFlag = 1;
    for (int y = 1; y < 159; ++y)
        for (int x = 1; x < 159; ++x) {
            _MapUnit& c = *TheMapView.Cell(x, y);
            c.SetZoning((x / 3 + y / 5) % 16, 0);
            const int dx = x - 80, dy = y - 84;
            const int hill = 40 - (dx * dx + dy * dy) / 12;
            TheMapView.SetGroundHeight(x, y, hill > 0 ? hill : 0);
            if ((x * 5 + y * 3) % 13 == 0)
                TheMapView.SetRandom8000Code(x, y, (x + y) % 15);
            else if ((x + 3 * y) % 19 == 0)
                TheMapView.SetUnit(x, y, 0xC000 | 0x0140);
        }
    ASSERT_EQ(40, TheMapView.HeightBound);
    struct Case {
        int level, rotation, direction, step;
    };
    const Case cases[] = {{1, 0, 6, 1}, {1, 0, 2, 1}, {2, 1, 4, 1}, {2, 3, 8, 2}, {3, 2, 5, 1}, {1, 2, 7, 3}};
    for (const Case& c : cases) {
        SetProjection(c.level, c.rotation);
        CentreOn(80, 80);
        ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
        TheMapView.EdgeScroll(c.direction, c.step);
        const POINT pending = PendingScroll;
        ASSERT_EQ(1, TheMapView.Redraw(pending.x, pending.y, nullptr, 0));
        const std::vector<uint8_t> scrolledLower = Pixels(lower_), scrolledUpper = Pixels(upper_);
        ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
        const std::vector<uint8_t> fullLower = Pixels(lower_), fullUpper = Pixels(upper_);
        int differ = 0;
        for (size_t i = 0; i < fullLower.size(); ++i)
            if (fullLower[i] != scrolledLower[i] || fullUpper[i] != scrolledUpper[i]) {
                if (differ < 8)
                    ADD_FAILURE() << i % 800 << "," << i / 800 << " full " << int(fullLower[i]) << "/"
                                  << int(fullUpper[i]) << " scrolled " << int(scrolledLower[i]) << "/"
                                  << int(scrolledUpper[i]);
                ++differ;
            }
        EXPECT_EQ(0, differ) << c.level << "/" << c.rotation << "/" << c.direction;
    }
}

// The map surfaces scroll by moving where their rows start and now and then move the whole picture back
// into their room: over a long run of steps one way, then back, with every step repainting only its
// strips, the picture still equals a full redraw byte for byte (at the zooms where the run stays clear
// of the map's border).
TEST_F(RedrawTest, ALongScrollOneWayAndBackEqualsAFullRedraw) {
    ZoneMarkFlag = 1;
    Scatter(80, 80, 40);
    for (int z = 1; z <= 2; ++z) {
        SetProjection(z, 0);
        CentreOn(80, 80);
        ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
        const int steps = 24;
        for (int i = 0; i < 2 * steps; ++i) {
            TheMapView.EdgeScroll(i < steps ? 6 : 2, 1);
            const POINT pending = PendingScroll;
            ASSERT_TRUE(pending.x != 0 || pending.y != 0) << "zoom " << z << " step " << i;
            ASSERT_EQ(1, TheMapView.Redraw(pending.x, pending.y, nullptr, 0));
            if (i != steps - 1 && i != 2 * steps - 1)
                continue;
            const std::vector<uint8_t> scrolledLower = Pixels(lower_), scrolledUpper = Pixels(upper_);
            ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
            EXPECT_EQ(Pixels(lower_), scrolledLower) << "zoom " << z << " step " << i;
            EXPECT_EQ(Pixels(upper_), scrolledUpper) << "zoom " << z << " step " << i;
        }
    }
}

// A unit whose cells' drawing a scroll may pass over: it bounds its block exactly, as a building
// bounds its picture.
class BoundedUnit : public RecordingUnit {
public:
    using RecordingUnit::RecordingUnit;
    bool CellReach(int, int, int height, const POINT& ground, RECT* out) override {
        const int y = static_cast<int>(ground.y - 8 * height * ZoomScale);
        *out = RECT{ground.x + 28, y + 4, ground.x + 36, y + 12};
        return true;
    }
};

// A scroll passes over a cell whose unit it keeps whole, but not while a sinking building's grid lies
// on it; every redraw draws the grid cell's ruin and dust.
TEST_F(RedrawTest, AScrollVisitsAKeptCellOfASinkingGrid) {
    SetProjection(1, 0);
    FileData* dust = ShapedSheet(10, 1, 64, 32, 236, 10);
    SetConstructOverlays(dust, dust);
    TheMapView.ruinSprite = ShapedSheet(1, 15, 64, 42, 220, 15);
    auto owned = std::make_unique<BoundedUnit>(UnitBaseClass::Building, 80, 80, 99);
    BoundedUnit* unit = owned.get();
    TheMapView.SetUnit(80, 80, WordOfUnit(unit));
    auto shown = [&](int from, int to) {
        const std::vector<uint8_t> p = Pixels(lower_);
        return std::any_of(p.begin(), p.end(), [&](uint8_t v) { return v >= from && v <= to; });
    };
    for (bool sinking : {false, true}) {
        SCOPED_TRACE(sinking ? "sinking" : "standing");
        if (sinking) {
            ConstructGrid::Start(80, 80, 1, 1);
            ConstructGrid::Lookup(80, 80)->animation = 3;
        }
        CentreOn(80, 80);
        ASSERT_EQ(1, TheMapView.Redraw(0, 0, nullptr, 0));
        EXPECT_EQ(sinking, shown(236, 245)) << "dust";
        EXPECT_EQ(sinking, shown(220, 234)) << "ruin";
        unit->drawn.clear();
        TheMapView.EdgeScroll(6, 1);
        const POINT pending = PendingScroll;
        ASSERT_EQ(1, TheMapView.Redraw(pending.x, pending.y, nullptr, 0));
        EXPECT_EQ(sinking ? 1u : 0u, unit->drawn.size());
    }
    ConstructGrid::Clear();
    SetConstructOverlays(nullptr, nullptr);
    delete TheMapView.ruinSprite;
    TheMapView.ruinSprite = nullptr;
    TheMapView.SetUnit(80, 80, 0);
    delete dust;
}

// A cell outline writes exactly the pixels of the platform's clipped outline, whatever the clip: none,
// a dirty rectangle or a kept picture that crosses it, and outlines running off the surface.
TEST_F(RedrawTest, CellOutlineMatchesTheClippedPlatformOutline) {
    constexpr int kW = 800, kH = 600;
    const RECT clips[] = {{0, 0, 0, 0}, {140, 130, 650, 390}, {-10, -10, 900, 700}, {361, 7, 362, 596}};
    for (int z = 1; z <= 3; ++z) {
        SetProjection(z, 0);
        CentreOn(80, 80);
        for (int mode = 0; mode <= 2; ++mode)
            for (const RECT& clip : clips) {
                std::vector<uint8_t> ours(kW * kH, 7), theirs(kW * kH, 7);
                SurfaceBits a{ours.data(), kW, kW, kH, mode}, b{theirs.data(), kW, kW, kH, mode};
                RedrawClipRect = clip;
                ScrollKeptRect = mode == 2 ? clip : RECT{0, 0, 0, 0};
                int drawn = 0;
                for (int y = 30; y < 130; ++y)
                    for (int x = 30; x < 130; ++x) {
                        POINT p;
                        TheMapView.CellToScreen(x, y, 0, &p, -1);
                        if (p.x < -80 || p.x > kW + 16 || p.y < -48 || p.y > kH + 16)
                            continue;
                        const uint8_t colour = static_cast<uint8_t>(10 + (x * 3 + y) % 200);
                        TheMapView.DrawCellOutline(&a, x, y, colour);
                        int32_t points[8];
                        bool kept = true;
                        const int corners[4] = {0, 3, 1, 2};
                        for (int i = 0; i < 4; ++i) {
                            TheMapView.CellToScreen(x, y, 0, &p, corners[i]);
                            points[2 * i] = p.x;
                            points[2 * i + 1] = p.y;
                            const RECT& k = ScrollKeptRect;
                            kept = kept && p.x >= k.left && p.x <= k.right && p.y >= k.top && p.y <= k.bottom;
                        }
                        if (!kept)
                            DrawTriangle(&b, points, 4, colour);
                        ++drawn;
                    }
                ASSERT_GT(drawn, 10);
                ASSERT_EQ(theirs, ours)
                    << "zoom " << z << " mode " << mode << " clip " << clip.left << "," << clip.top;
            }
    }
    RedrawClipRect = RECT{0, 0, 0, 0};
    ScrollKeptRect = RECT{0, 0, 0, 0};
}

// The zone mark drawn from the cell's point writes the same pixels as the outline from its corners: on
// raised ground, at every zoom, in every rotation, for cells hanging off the surface's top and left
// edges, with an origin that falls between pixels at the smaller zooms, with and without a kept picture.
TEST_F(RedrawTest, AnOutlineFromTheCellsPointMatchesTheOneFromItsCorners) {
    constexpr int kW = 800, kH = 600;
    for (int y = 1; y < 159; ++y)
        for (int x = 1; x < 159; ++x)
            TheMapView.SetGroundHeight(x, y, (x * 7 + y * 3) % 11);
    const RECT kept{100, 80, 700, 520};
    const POINT origins[] = {{-32, -16}, {-31, -15}, {-30, -17}, {-33, -14}};
    for (int z = 1; z <= 3; ++z)
        for (int rotation = 0; rotation < 4; ++rotation)
            for (const POINT& origin : origins)
                for (int mode : {0, 2}) {
                    SetProjection(z, rotation);
                    CentreOn(80, 80);
                    TheMapView.originX = origin.x;
                    TheMapView.originY = origin.y;
                    std::vector<uint8_t> ours(kW * kH, 7), theirs(kW * kH, 7);
                    SurfaceBits a{ours.data(), kW, kW, kH, mode}, b{theirs.data(), kW, kW, kH, mode};
                    TheMapView.RedrawMode = mode;
                    ScrollKeptRect = mode == 2 ? kept : RECT{0, 0, 0, 0};
                    int offLeft = 0;
                    for (int y = 1; y < 159; ++y)
                        for (int x = 1; x < 159; ++x) {
                            POINT p;
                            TheMapView.CellToScreen(x, y, TheMapView.Cell(x, y)->Height(), &p, -1);
                            if (p.x < -80 || p.x > kW + 16 || p.y < -48 || p.y > kH + 16)
                                continue;
                            offLeft += p.x < 0 || p.y < 0;
                            const uint8_t colour = static_cast<uint8_t>(10 + (x * 3 + y) % 200);
                            TheMapView.DrawCellOutlineAt(&a, x, y, p, colour);
                            TheMapView.DrawCellOutline(&b, x, y, colour);
                        }
                    ASSERT_GT(offLeft, 4);
                    ASSERT_EQ(theirs, ours) << "zoom " << z << " rotation " << rotation << " origin "
                                            << origin.x << "," << origin.y << " mode " << mode;
                }
    TheMapView.RedrawMode = 0;
    TheMapView.originX = -32;
    TheMapView.originY = -16;
    ScrollKeptRect = RECT{0, 0, 0, 0};
}

} // namespace
