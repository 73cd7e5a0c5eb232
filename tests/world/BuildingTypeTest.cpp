// The common part of building types: census bookkeeping, the turned footprint, the front edges that
// draw, the construction-site kinds and the information masks.
#include "BuildingTestSupport.h"

#include "world/buildings/BuildingType.h"

#include <map>

namespace {

// A type with nothing of its own: the base behaviour with a given record and footprint.
class PlainType : public BuildingType {
public:
    // Sets the footprint and the record directly, so a test needs no building file to get a type
    // of a chosen size.
    PlainType(int x, int y, const BuildingInfo& i) : BuildingType(Block) {
        XSize = x;
        YSize = y;
        info = i;
    }
    // Forwards to ChooseSiteKinds, so that SiteKindsByZoneAndCapacity can check the choice on a
    // plain type.
    void Sites(int32_t* site, int32_t* top) const { ChooseSiteKinds(site, top); }
};

// One row per category. A series missing from the map must keep the value it had before the
// building was added.
struct CensusCase {
    uint8_t category;
    std::map<int, float> added; // series -> amount after AppendBuilding (cost 500 in series 41)
};

TEST(BuildingTypeTest, CensusSeriesByCategoryAndRemovalRestoresThem) {
    // The amounts come from the record made in the loop: 40 is its capacity, 12 its upkeep and 500
    // its cost. Category 1 therefore puts 40 in series 17 and 12 in series 36, while category 7
    // books the cost alone and category 0 nothing.
    const std::vector<CensusCase> cases = {
        {0, {}},
        {1, {{17, 40}, {36, 12}, {41, 500}}},
        {2, {{17, 40}, {36, 12}, {41, 500}}},
        {3, {{18, 40}, {37, 12}, {41, 500}}},
        {4, {{24, 40}, {39, 12}, {41, 500}}},
        {5, {{23, 40}, {38, 12}, {41, 500}}},
        {6, {{26, 12}, {41, 500}}},
        {7, {{41, 500}}},
        {8, {{40, 12}, {41, 500}}},
        {9, {{40, 12}, {41, 500}}},
        {10, {{40, 12}, {41, 500}}},
        {11, {{40, 12}, {41, 500}}},
        {12, {{26, 12}, {41, 500}}},
        {13, {{26, 12}, {41, 500}}},
        {14, {{26, 12}, {41, 500}}},
        {15, {{26, 12}, {41, 500}}},
    };
    pixtest::TempFolder folder;
    for (const CensusCase& c : cases) {
        SCOPED_TRACE(int(c.category));
        // The cost series does not return to zero on removal, so without a reset each case would
        // start with the 550 left by the one before.
        Census.Reset();
        Census.values[17][0] = 3; // amounts already there stay under the building's
        PlainType type(1, 1, bt::Info(c.category, 0, 40, 500, 12));
        EXPECT_EQ(0, AppendBuilding(&type));
        // Runs over all series, not just the listed ones, so an amount booked in the wrong place
        // fails too.
        for (int s = 0; s < CensusData::kSeries; ++s) {
            const float base = s == 17 ? 3.0f : 0.0f;
            const auto at = c.added.find(s);
            EXPECT_FLOAT_EQ(base + (at == c.added.end() ? 0.0f : at->second), Census.Current(s))
                << "series " << s;
        }
        EXPECT_EQ(0, RemoveBuilding(&type));
        // Stops at 40 because series 41 keeps the money spent: 500 for building and 50 more for
        // taking down.
        for (int s = 17; s <= 40; ++s)
            EXPECT_FLOAT_EQ(s == 17 ? 3.0f : 0.0f, Census.Current(s)) << "series " << s;
        // Building then taking down costs 1.1 times the cost.
        EXPECT_FLOAT_EQ(c.category ? 550.0f : 0.0f, Census.Current(41));
    }
    // Category 0 writes nothing; the others one line each way.
    const std::string log = pixtest::ReadText("error.lst");
    EXPECT_EQ(std::string::npos, log.find("其它"));
    // The name in the log belongs to the category, since the record's own name is "test" here. The
    // 40 matches the capacity.
    EXPECT_NE(std::string::npos, log.find("AppendBuilding:警察局(40)\n"));
    EXPECT_NE(std::string::npos, log.find("RemoveBuilding:警察局(40)\n"));
    // Census is global, so it is emptied for the tests that follow in the same process.
    Census.Reset();
}

// First checks that each turn maps the footprint one to one onto the building, then pins single
// points, then tries a direction outside 0 to 3.
TEST(BuildingTypeTest, RotatePointTurnsTheFootprintInEveryDirection) {
    PlainType type(3, 2, {});
    // Offsets inside the turned footprint (w' x h') land on distinct cells of the 3 x 2 building.
    for (int d = 0; d < 4; ++d) {
        SCOPED_TRACE(d);
        // Odd directions swap the sides, so the 3 x 2 building covers 2 x 3 cells.
        const int w = type.GetXSize(d), h = type.GetYSize(d);
        EXPECT_EQ(d % 2 ? 2 : 3, w);
        EXPECT_EQ(d % 2 ? 3 : 2, h);
        std::set<int> seen;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Starts outside the building, so a coordinate that RotatePoint fails to write is
                // caught by the bounds below.
                TilePointU16 p{99, 99};
                EXPECT_EQ(1, type.RotatePoint(&p, x, y, d));
                ASSERT_LT(p.x, 3);
                ASSERT_LT(p.y, 2);
                // With x below 3 this number is unique per cell. Six different numbers from six
                // offsets mean that no cell is hit twice or left out.
                seen.insert(p.y * 3 + p.x);
            }
        EXPECT_EQ(6u, seen.size());
    }
    // Distinct cells alone would also accept a mirrored turn or one the wrong way round, so these
    // points fix the orientation. In direction 1 offset (0, 0) is building cell (0, 1), and the
    // opposite corner (1, 2) is cell (2, 0).
    struct Case {
        int x, y, d, bx, by;
    } cases[] = {{0, 0, 0, 0, 0}, {0, 0, 1, 0, 1}, {0, 0, 2, 2, 1},
                 {0, 0, 3, 2, 0}, {1, 2, 1, 2, 0}, {1, 0, 3, 2, 1}};
    for (const Case& c : cases) {
        TilePointU16 p{};
        type.RotatePoint(&p, c.x, c.y, c.d);
        EXPECT_EQ(c.bx, p.x) << c.x << "," << c.y << " d" << c.d;
        EXPECT_EQ(c.by, p.y) << c.x << "," << c.y << " d" << c.d;
    }
    // Direction 4 still returns 1 but leaves the point as it was, so the return value does not
    // tell a caller that the point was turned.
    TilePointU16 untouched{7, 7};
    EXPECT_EQ(1, type.RotatePoint(&untouched, 0, 0, 4));
    EXPECT_EQ(7, untouched.x);
}

class FrontEdgeTest : public MapTest {};

// The front cells form an L of two edges that share a corner. The test checks their number, their
// strip indexes and their order on the screen in each of the four rotations.
TEST_F(FrontEdgeTest, OnlyTheTwoFrontEdgesDrawInEveryRotation) {
    ASSERT_EQ(1, TheMapView.CreateBlank(16, 16));
    TheMapView.SetViewCenter(8, 8);
    for (int r = 0; r < 4; ++r) {
        SetProjection(1, r);
        SCOPED_TRACE(r);
        // A 3 x 2 footprint: 3 + 2 - 1 front cells with distinct strip indexes, the corner at hh.
        std::set<int> indexes;
        // Screen y grows downwards, so the lowest cell is the one with the largest y. If no corner
        // is found, cornerY keeps its start value and the comparison after the loops fails.
        int front = 0, cornerY = -1000, lowest = -1000;
        for (int y = 4; y < 6; ++y)
            for (int x = 4; x < 7; ++x) {
                const FrontCell f = FrontCellOf(4, 4, 3, 2, x, y);
                POINT p;
                TheMapView.CellToScreen(x, y, 0, &p, -1);
                lowest = std::max<int>(lowest, p.y);
                if (!f.front)
                    continue;
                ++front;
                indexes.insert(f.index);
                // hh is the number of strips left of the corner, one less than the length of the
                // left edge: 2 - 1 in even rotations, 3 - 1 in odd ones.
                EXPECT_EQ(r % 2 ? 2 : 1, f.hh);
                // The corner strip itself does not count as right; that begins one index after it.
                EXPECT_EQ(f.index > f.hh, f.right);
                if (f.index == f.hh)
                    cornerY = p.y;
            }
        // Four cells with four different indexes from 0 to 3 leave no gap and no duplicate.
        EXPECT_EQ(4, front);
        EXPECT_EQ(4u, indexes.size());
        EXPECT_EQ(0, *indexes.begin());
        EXPECT_EQ(3, *indexes.rbegin());
        EXPECT_EQ(lowest, cornerY); // the corner is the cell nearest the viewer
        // Strip index runs from left to right on the screen.
        int lastX = -100000;
        // Goes by strip index first, because the map order of the cells matches the screen order
        // only in some rotations.
        for (int i = 0; i < 4; ++i)
            for (int y = 4; y < 6; ++y)
                for (int x = 4; x < 7; ++x)
                    if (const FrontCell f = FrontCellOf(4, 4, 3, 2, x, y); f.front && f.index == i) {
                        POINT p;
                        TheMapView.CellToScreen(x, y, 0, &p, -1);
                        EXPECT_GT(p.x, lastX);
                        lastX = p.x;
                    }
    }
}

// The rows sit on the edges of the rules. In zones 2 and 3 a capacity of 201 gives a higher site
// kind than 200. In zone 1 the footprint changes the top: 2 x 3 gives 1413 and 3 x 3 gives 1412.
TEST(BuildingTypeTest, SiteKindsByZoneAndCapacity) {
    struct Case {
        int x, y;
        uint8_t zone;
        uint16_t capacity;
        int site, top;
    } cases[] = {
        {2, 3, 1, 0, 1409, 1413},   {3, 3, 1, 0, 1409, 1412},   {1, 1, 2, 201, 1410, 1411},
        {1, 1, 2, 200, 1409, 1412}, {1, 1, 3, 201, 1409, 1411}, {1, 1, 3, 200, 1408, 1413},
        {1, 1, 0, 999, 1410, 1412}, {4, 4, 4, 10, 1410, 1412},
    };
    for (const Case& c : cases) {
        PlainType type(c.x, c.y, bt::Info(0, c.zone, c.capacity, 0, 0));
        // No row expects 0, so a kind that is never written shows up as a failure.
        int32_t site = 0, top = 0;
        type.Sites(&site, &top);
        EXPECT_EQ(c.site, site) << int(c.zone) << "/" << c.capacity;
        EXPECT_EQ(c.top, top) << int(c.zone) << "/" << c.capacity;
    }
}

TEST(BuildingTypeTest, ZoomScaleAndConstructionLayers) {
    EXPECT_DOUBLE_EQ(1.0, GetZoomScale(1));
    EXPECT_DOUBLE_EQ(0.5, GetZoomScale(2));
    EXPECT_DOUBLE_EQ(0.25, GetZoomScale(3));
    SetProjection(2, 0);
    // Zoom -1 means the level of the current projection, which is 2 at this point.
    EXPECT_DOUBLE_EQ(0.5, GetZoomScale(-1));
    SetProjection(1, 0);
    // The count is the stage, limited by the whole layers of 39 that fit in the height.
    EXPECT_EQ(2, ConstructionLayers(100, 2));
    EXPECT_EQ(2, ConstructionLayers(100, 5)); // floor(100 / 39)
    EXPECT_EQ(0, ConstructionLayers(0, 3));
    // The division rounds down, not towards zero, so a height of -1 gives -1 and stays apart from
    // the 0 layers of a flat building.
    EXPECT_EQ(-1, ConstructionLayers(-1, 3));
}

TEST(BuildingTypeTest, InfoMasksCopyOnlyTheirFields) {
    PlainType type(1, 1, bt::Info(4, 2, 40, 500, 12, "警察局一"));
    // Info leaves type and grade at zero, as they are in the target, so they get values here to
    // show that kInfoAll copies them.
    type.info.type = 9;
    type.info.grade = 3;
    BuildingInfo out = bt::Info(1, 1, 1, 1, 1, "old");
    type.GetInfo(&out, kInfoName | kInfoCost);
    EXPECT_STREQ("警察局一", out.name);
    EXPECT_EQ(500, out.cost);
    EXPECT_EQ(1, out.category);
    EXPECT_EQ(1, out.capacity);
    type.GetInfo(&out, kInfoAll);
    // Compares every byte of the two records, so a field left out of kInfoAll would still hold its
    // old value and fail.
    EXPECT_EQ(0, std::memcmp(&out, &type.info, sizeof(out)));
    const BuildingInfo in = bt::Info(7, 4, 2, 3, 4, "new");
    // The source differs in category, capacity, cost and name as well, but only the two fields in
    // the mask may change; category stays 4.
    type.SetInfo(&in, kInfoZone | kInfoUpkeep);
    EXPECT_EQ(4, type.info.zone);
    EXPECT_EQ(4, type.info.upkeep);
    EXPECT_EQ(4, type.info.category);
    EXPECT_EQ(1, type.IsCustomZone());
    EXPECT_EQ(1, type.IsPublic());
    // The stored record is field by field, little-endian.
    uint8_t bytes[74];
    // Capacity starts at byte 68 and cost at byte 70. 500 is 0x01F4, so F4 comes first and 01
    // second.
    PackBuildingInfo(type.info, bytes);
    EXPECT_EQ(40, bytes[68]);
    EXPECT_EQ(500 & 0xFF, bytes[70]);
    EXPECT_EQ(500 >> 8, bytes[71]);
    // Unpacking into a blank record must give back the same bytes, which shows that the 74 bytes
    // carry every field.
    BuildingInfo back{};
    UnpackBuildingInfo(bytes, &back);
    EXPECT_EQ(0, std::memcmp(&back, &type.info, sizeof(back)));
}

} // namespace
