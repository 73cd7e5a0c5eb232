// The pictures of the cell-code families, single units with and without masks, the construction
// grid's dust frames, the layer auto-tiles and the clip lists of a scrolling redraw. Every frame of a
// test sheet is filled with a colour of its own, so the colour and the place of what lands on the map
// surfaces tell which frame was drawn and where.
#include "WorldTestSupport.h"

#include "host/Random.h"
#include "platform/FileData.h"
#include "world/mapview/ConstructGrid.h"
#include "world/mapview/TileByMask.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// columns x rows frames of fw x fh; frame (c, r) has colour base + c x rows + r.
FileData* FrameSheet(int columns, int rows, int fw, int fh, int base) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(columns * fw, rows * fh, 0, DDSCAPS_SYSTEMMEMORY);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const RECT frame{c * fw, r * fh, c * fw + fw, r * fh + fh};
            ColorFill(s, base + c * rows + r, &frame);
        }
    DDSURFACEDESC desc{};
    const RECT whole{0, 0, columns * fw, rows * fh};
    FileData* data = FileData::FileDataFromSurface(s, &whole, &desc, 0, DDSCAPS_SYSTEMMEMORY);
    FileData::SetColorKey(data, 0, -1);
    s->Release();
    return data;
}

struct Drawn {
    RECT bounds{0, 0, 0, 0}; // of every non-zero pixel
    std::set<int> colours;
};

Drawn Inspect(LPDIRECTDRAWSURFACE surface) {
    Drawn d;
    bool any = false;
    for (int y = 0; y < surface->Height(); ++y)
        for (int x = 0; x < surface->Width(); ++x) {
            const int v = surface->Bits()[y * surface->Pitch() + x];
            if (!v)
                continue;
            d.colours.insert(v);
            if (!any)
                d.bounds = RECT{x, y, x + 1, y + 1};
            any = true;
            d.bounds.left = std::min<LONG>(d.bounds.left, x);
            d.bounds.top = std::min<LONG>(d.bounds.top, y);
            d.bounds.right = std::max<LONG>(d.bounds.right, x + 1);
            d.bounds.bottom = std::max<LONG>(d.bounds.bottom, y + 1);
        }
    return d;
}

void ExpectPicture(const Drawn& d, int colour, LONG x, LONG y, LONG w, LONG h) {
    EXPECT_EQ(std::set<int>{colour}, d.colours);
    EXPECT_EQ(x, d.bounds.left);
    EXPECT_EQ(y, d.bounds.top);
    EXPECT_EQ(x + w, d.bounds.right);
    EXPECT_EQ(y + h, d.bounds.bottom);
}

constexpr int kRoadBase = 1, kRoadMaskBase = 100;
constexpr int kCrossBase = 1, kCrossMaskBase = 120;
constexpr int kRuinBase = 180;
constexpr int kRoadRows = 33;

class CodeDrawTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        ASSERT_EQ(1, TheMapView.CreateBlank(12, 12));
        lower_ = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
        upper_ = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
        TheMapView.lowerSurface = lower_;
        TheMapView.upperSurface = upper_;
        TheMapView.roadSprite = FrameSheet(2, kRoadRows, 64, 52, kRoadBase);
        TheMapView.roadMask = FrameSheet(2, kRoadRows, 64, 52, kRoadMaskBase);
        TheMapView.crossSprite = FrameSheet(2, 8, 64, 32, kCrossBase);
        TheMapView.crossMask = FrameSheet(2, 8, 64, 32, kCrossMaskBase);
        TheMapView.ruinSprite = FrameSheet(1, 15, 64, 42, kRuinBase);
    }
    void TearDown() override {
        ConstructGrid::Clear();
        for (FileData** f : {&TheMapView.roadSprite, &TheMapView.roadMask, &TheMapView.crossSprite,
                             &TheMapView.crossMask, &TheMapView.ruinSprite}) {
            delete *f;
            *f = nullptr;
        }
        TheMapView.lowerSurface = TheMapView.upperSurface = nullptr;
        lower_->Release();
        upper_->Release();
        MapTest::TearDown();
    }
    // Puts the view so that cell (x, y)'s tile box lies well inside the 800 x 600 surfaces.
    POINT Box(int x, int y) {
        for (int cx = -40; cx < 52; ++cx)
            for (int cy = -40; cy < 52; ++cy) {
                TheMapView.SetViewCenter(cx, cy);
                POINT p;
                TheMapView.CellToScreen(x, y, 0, &p, -1);
                if (p.x >= 200 && p.x <= 500 && p.y >= 200 && p.y <= 350)
                    return p;
            }
        ADD_FAILURE() << "no centre puts the cell on the screen";
        return POINT{0, 0};
    }
    void Clear() {
        ColorFill(lower_, 0, nullptr);
        ColorFill(upper_, 0, nullptr);
    }

    LPDIRECTDRAWSURFACE lower_ = nullptr;
    LPDIRECTDRAWSURFACE upper_ = nullptr;
};

TEST_F(CodeDrawTest, WayFrames) {
    struct Case {
        int rotation, axis, width, position, variant;
        int column, top; // -1: nothing drawn
    };
    const Case cases[] = {
        {0, 1, 1, 0, 0, 64, 0},        {0, 2, 1, 0, 5, 0, 0},
        {0, 1, 2, 0, 3, 64, 8 * 52},                               // L = 7: (L - p + 1)
        {0, 1, 2, 1, 3, 64, 7 * 52},   {0, 2, 2, 1, 2, 0, 6 * 52}, // (L + p)
        {2, 1, 2, 0, 1, 64, 3 * 52}, // a half turn mirrors the position across the road
        {1, 2, 2, 0, 0, 64, 1 * 52}, // turned once, axis 2 mirrors too
        {3, 1, 2, 1, 0, 0, 1 * 52},  // turned three times, axis 1 mirrors
        {1, 1, 2, 0, 0, 0, 1 * 52},  // turned once, axis 1 keeps its position
        {0, 1, 3, 1, 4, 0, 0},       // a width the sheet has no band for
        {0, 2, 0, 0, 4, 0, 0},         {0, 0, 1, 0, 0, -1, -1},    // axis 0 unturned has no column
        {1, 0, 1, 0, 0, 64, 0},        {2, 0, 2, 0, 0, 0, 2 * 52}, // mirrored to position 1
        {0, 3, 2, 1, 15, 64, 31 * 52},                             // the last band of the sheet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " axis " << c.axis << " width "
                                        << c.width << " position " << c.position << " variant " << c.variant);
        SetProjection(1, c.rotation);
        const POINT box = Box(5, 6);
        Clear();
        const uint32_t code = 0x4000 | (c.axis << 12) | (c.variant << 8) | (c.width << 6) | (c.position << 4);
        TheMapView.DrawCode(5, 6, 0, code, 0);
        if (c.column < 0) {
            EXPECT_TRUE(Inspect(lower_).colours.empty());
            EXPECT_TRUE(Inspect(upper_).colours.empty());
            continue;
        }
        const int frame = (c.column / 64) * kRoadRows + c.top / 52;
        ExpectPicture(Inspect(lower_), kRoadBase + frame, box.x, box.y - 20, 64, 52);
        ExpectPicture(Inspect(upper_), kRoadMaskBase + frame, box.x, box.y - 20, 64, 52);
    }
}

TEST_F(CodeDrawTest, RuinFrames) {
    struct Case {
        int variant, lift, zoom, row;
    };
    const Case cases[] = {{0, 0, 1, 0}, {7, 0, 1, 7},  {14, 0, 1, 14}, {15, 0, 1, 0},
                          {3, 6, 1, 3}, {3, -4, 1, 3}, {9, 6, 2, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "variant " << c.variant << " lift " << c.lift << " zoom " << c.zoom);
        SetProjection(c.zoom, 0);
        const POINT box = Box(4, 4);
        Clear();
        TheMapView.DrawCode(4, 4, 0, 0x8000 | (c.variant << 8), c.lift);
        const LONG y = box.y - static_cast<LONG>((c.lift + 10) * ZoomScale);
        const LONG w = 64 / ZoomDivisor, h = 42 / ZoomDivisor;
        // The ruin shows on both surfaces from its one sheet.
        ExpectPicture(Inspect(lower_), kRuinBase + c.row, box.x, y, w, h);
        ExpectPicture(Inspect(upper_), kRuinBase + c.row, box.x, y, w, h);
    }
}

TEST_F(CodeDrawTest, CrossingFrames) {
    struct Case {
        int rotation, size1, size2, pos1, pos2;
        int column, top;
    };
    const Case cases[] = {
        // Unturned, every case of the frame table.
        {0, 1, 1, 0, 0, 0, 0},
        {0, 1, 3, 0, 0, 0, 32},
        {0, 1, 3, 0, 2, 0, 64},
        {0, 1, 3, 0, 1, 0, 160},
        {0, 3, 1, 0, 0, 0, 96},
        {0, 3, 1, 2, 0, 0, 128},
        {0, 3, 1, 1, 0, 0, 192},
        {0, 3, 3, 0, 0, 64, 96},
        {0, 3, 3, 0, 2, 64, 64},
        {0, 3, 3, 0, 1, 64, 192},
        {0, 3, 3, 2, 0, 64, 0},
        {0, 3, 3, 2, 2, 64, 32},
        {0, 3, 3, 2, 1, 64, 128},
        {0, 3, 3, 1, 0, 64, 224},
        {0, 3, 3, 1, 2, 64, 160},
        {0, 3, 3, 1, 1, 0, 224},
        // Turned: the sizes and positions swap for odd turns and count from the other side.
        {1, 2, 3, 0, 0, 64, 0},
        {2, 3, 2, 0, 1, 64, 0},
        {3, 2, 3, 1, 0, 64, 96},
        {1, 1, 1, 0, 0, 0, 0},
        {2, 1, 1, 0, 0, 0, 0},
        {3, 1, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " sizes " << c.size1 << "x" << c.size2
                                        << " at " << c.pos1 << "," << c.pos2);
        SetProjection(1, c.rotation);
        const POINT box = Box(7, 3);
        Clear();
        uint32_t code = 0;
        TheMapView.SetFamilyC000Code(&code, 0, 1, c.size1, c.size2, c.pos1, c.pos2, -1);
        TheMapView.DrawCode(7, 3, 0, code, 0);
        const int frame = (c.column / 64) * 8 + c.top / 32;
        ExpectPicture(Inspect(lower_), kCrossBase + frame, box.x, box.y, 64, 32);
        ExpectPicture(Inspect(upper_), kCrossMaskBase + frame, box.x, box.y, 64, 32);
    }
}

TEST_F(CodeDrawTest, SingleUnitsWithAndWithoutMasks) {
    constexpr int kMasked = 1030, kPlain = 1031;
    FileData* sprites[4];
    for (int r = 0; r < 4; ++r) {
        sprites[r] = FrameSheet(1, 1, 64, 50, 10 + r);
        TheMapView.sprites[kMasked][r] = sprites[r];
    }
    FileData* mask = FrameSheet(1, 1, 64, 20, 30);
    TheMapView.masks[kMasked][1] = mask;
    FileData* plain = FrameSheet(1, 1, 64, 40, 40);
    TheMapView.sprites[kPlain][0] = plain;
    TheMapView.loadedCount = 1;

    const POINT box = Box(3, 8);
    // Rotation 1 of the kind at view rotation 0: its own sprite, its mask bottom-aligned above it.
    Clear();
    TheMapView.DrawCode(3, 8, 0, (1 << 12) | kMasked, 0);
    ExpectPicture(Inspect(lower_), 11, box.x, box.y - 18, 64, 50);
    ExpectPicture(Inspect(upper_), 30, box.x, box.y - 18 + 30, 64, 20);
    // The same code at view rotation 3 turns to sprite 0, which has no mask: the sprite itself above.
    SetProjection(1, 3);
    const POINT turned = Box(3, 8);
    Clear();
    TheMapView.DrawCode(3, 8, 0, (1 << 12) | kMasked, 5);
    ExpectPicture(Inspect(lower_), 10, turned.x, turned.y - 23, 64, 50);
    ExpectPicture(Inspect(upper_), 10, turned.x, turned.y - 23, 64, 50);
    // A kind with no sprite at the turned rotation draws nothing on either surface.
    Clear();
    TheMapView.DrawCode(3, 8, 0, kPlain, 0);
    EXPECT_TRUE(Inspect(lower_).colours.empty());
    EXPECT_TRUE(Inspect(upper_).colours.empty());
    SetProjection(1, 0);
    Box(3, 8);
    Clear();
    TheMapView.DrawCode(3, 8, 0, kPlain, 0);
    ExpectPicture(Inspect(lower_), 40, box.x, box.y - 8, 64, 40);
    ExpectPicture(Inspect(upper_), 40, box.x, box.y - 8, 64, 40);
    // A cell of the construction grid draws its picture lower by the sunk depth and no mask at all.
    ConstructGrid::Start(2, 8, 2, 1);
    ConstructGrid::Lookup(3, 8)->depth = 7;
    Clear();
    TheMapView.DrawCode(3, 8, 0, (1 << 12) | kMasked, 0);
    ExpectPicture(Inspect(lower_), 11, box.x, box.y - 18 + 7, 64, 50);
    EXPECT_TRUE(Inspect(upper_).colours.empty());
    ConstructGrid::Clear();

    for (int r = 0; r < 4; ++r)
        delete sprites[r];
    delete mask;
    delete plain;
}

TEST_F(CodeDrawTest, DustFramesOverTheConstructionGrid) {
    FileData* first = FrameSheet(10, 1, 64, 32, 50);
    FileData* second = FrameSheet(10, 1, 64, 32, 70);
    SetConstructOverlays(first, second);
    const POINT box = Box(6, 6);
    Clear();
    DrawConstructCell(6, 6); // no grid
    EXPECT_TRUE(Inspect(lower_).colours.empty());

    host::srand(3);
    ConstructGrid::Start(5, 6, 3, 2);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            ConstructGrid::SetTarget(x, y, 20);
    ConstructCell* cell = ConstructGrid::Lookup(6, 6);
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(1, cell->mode);
    EXPECT_EQ(20, cell->targetDepth);
    struct Case {
        uint32_t animation;
        uint8_t flag;
        int colour; // 0: nothing drawn
    };
    const Case cases[] = {{0, 1, 0}, {1, 1, 50}, {10, 1, 59}, {11, 1, 0}, {4, 0, 73}, {10, 0, 79}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "animation " << c.animation << " flag " << int(c.flag));
        cell->animation = c.animation;
        cell->pictureFlag = c.flag;
        Clear();
        DrawConstructCell(6, 6);
        DrawConstructCell(4, 6); // outside the footprint
        if (c.colour == 0)
            EXPECT_TRUE(Inspect(lower_).colours.empty());
        else
            ExpectPicture(Inspect(lower_), c.colour, box.x, box.y, 64, 32);
        EXPECT_TRUE(Inspect(upper_).colours.empty());
    }
    ConstructGrid::Clear();
    Clear();
    DrawConstructCell(6, 6);
    EXPECT_TRUE(Inspect(lower_).colours.empty());
    SetConstructOverlays(nullptr, nullptr);
    delete first;
    delete second;
}

TEST_F(CodeDrawTest, ConstructionGridSeedsNearTheMiddle) {
    struct Case {
        int width, height, minX, maxX, minY, maxY;
    };
    const Case cases[] = {{1, 1, 0, 0, 0, 0}, {5, 4, 1, 2, 1, 2}, {2, 7, 0, 0, 2, 4}, {6, 1, 1, 3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        std::set<std::pair<int, int>> seeds;
        for (unsigned seed = 1; seed <= 60; ++seed) {
            host::srand(seed);
            ConstructGrid::Start(3, 2, c.width, c.height);
            const int x = ConstructGrid::SeedX(), y = ConstructGrid::SeedY();
            EXPECT_TRUE(x >= c.minX && x <= c.maxX && y >= c.minY && y <= c.maxY) << x << "," << y;
            seeds.insert({x, y});
            // Only the seed has started sinking.
            for (int j = 0; j < c.height; ++j)
                for (int i = 0; i < c.width; ++i)
                    EXPECT_EQ(i == x && j == y ? 1 : 0, ConstructGrid::Lookup(3 + i, 2 + j)->depth);
            EXPECT_EQ(nullptr, ConstructGrid::Lookup(3 + c.width, 2));
            EXPECT_EQ(nullptr, ConstructGrid::Lookup(3, 1));
        }
        EXPECT_EQ(static_cast<size_t>((c.maxX - c.minX + 1) * (c.maxY - c.minY + 1)), seeds.size());
    }
    ConstructGrid::Clear();
    EXPECT_EQ(nullptr, ConstructGrid::Lookup(3, 2));
}

TEST_F(CodeDrawTest, FootprintSpritesHangFromTheFrontCorner) {
    // A 2 x 2 footprint with a sheet 96 high: 32 of it stands above the footprint's diamond.
    FileData* sheet = FrameSheet(4, 2, 128, 96, 90);
    FootprintSprite sprite;
    sprite.Set(sheet, 2, 2, 4, 2);
    EXPECT_EQ(192 - 64, sprite.baseOffset);
    const POINT corners[4] = {{4, 4}, {4, 5}, {5, 5}, {5, 4}};
    for (int rotation = 0; rotation < 4; ++rotation) {
        SCOPED_TRACE(rotation);
        SetProjection(1, rotation);
        const POINT box = Box(corners[rotation].x, corners[rotation].y);
        Clear();
        sprite.Draw(lower_, 4, 4, 5); // frame 5: column 1, row 1
        ExpectPicture(Inspect(lower_), 90 + 1 * 2 + 1, box.x, box.y - (32 + 128 - 16), 128, 96);
    }
    FootprintSprite none;
    none.Set(nullptr, 1, 1, 10, 1);
    Clear();
    none.Draw(lower_, 4, 4, 0);
    EXPECT_TRUE(Inspect(lower_).colours.empty());
    delete sheet;
}

TEST_F(CodeDrawTest, LayerTiles) {
    auto setLayer = [](int x, int y, int v) {
        _MapUnit* c = TheMapView.Cell(x, y);
        c->bytes[2] = static_cast<uint8_t>((c->bytes[2] & ~7) | v);
    };
    // A 3 x 3 block of value 2 around (5, 5), one neighbour of (8, 5) to its right, and value 1 and 3
    // cells on their own.
    for (int y = 4; y <= 6; ++y)
        for (int x = 4; x <= 6; ++x)
            setLayer(x, y, 2);
    setLayer(8, 2, 2);
    setLayer(9, 2, 2);
    setLayer(1, 9, 1);
    setLayer(3, 9, 3);
    setLayer(0, 0, 2);
    EXPECT_EQ(0, TheMapView.GetLayerTile(5, 5));
    EXPECT_EQ(255, TheMapView.GetLayerNeighbourMask(5, 5));
    EXPECT_TRUE(TheMapView.IsLayerSolid(5, 5));
    EXPECT_FALSE(TheMapView.IsLayerSolid(4, 4)); // value 2 on the block's edge
    EXPECT_TRUE(TheMapView.IsLayerSolid(1, 9));  // value 1 always hides the terrain
    EXPECT_FALSE(TheMapView.IsLayerSolid(3, 9)); // value 3 never does
    EXPECT_FALSE(TheMapView.IsLayerSolid(2, 2)); // value 0
    EXPECT_FALSE(TheMapView.IsLayerSolid(-1, 3));
    EXPECT_FALSE(TheMapView.IsLayerSolid(0, 0)); // neighbours outside the map count as 0
    EXPECT_EQ(0, TheMapView.GetLayerTile(12, 0));
    // The one matching neighbour, east of (8, 2), sits at another ring position in each rotation.
    const int bit[4] = {4, 6, 3, 1};
    for (int rotation = 0; rotation < 4; ++rotation) {
        SCOPED_TRACE(rotation);
        SetProjection(1, rotation);
        EXPECT_EQ(1 << bit[rotation], TheMapView.GetLayerNeighbourMask(8, 2));
        EXPECT_EQ(TileByMask[1 << bit[rotation]], TheMapView.GetLayerTile(8, 2));
        // The corner (4, 4) of the block sees its three neighbours to the south-east.
        const int mask = TheMapView.GetLayerNeighbourMask(4, 4);
        EXPECT_EQ(3, __builtin_popcount(mask));
        EXPECT_EQ(TileByMask[mask], TheMapView.GetLayerTile(4, 4));
    }
    // Terrain in mode 1 is read unturned whatever the view's rotation.
    TheMapView.Cell(9, 9)->SetTerrain(3, 0);
    SetProjection(1, 0);
    const int unturned = TheMapView.GetTerrainTile(8, 8, 0);
    SetProjection(1, 1);
    EXPECT_EQ(unturned, TheMapView.GetTerrainTile(8, 8, 1));
    EXPECT_NE(unturned, TheMapView.GetTerrainTile(8, 8, 0));
}

// The auto-tile masks of every cell, the border's included, against the ring read cell by cell through
// the public neighbour offsets, over seeded maps of few values so that many neighbours match.
TEST_F(CodeDrawTest, RingMasksMatchTheCellByCellRead) {
    host::srand(77);
    for (int round = 0; round < 6; ++round) {
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                _MapUnit* c = TheMapView.Cell(x, y);
                c->SetTerrain(host::rand() % (2 + round % 3), 0);
                c->bytes[2] = static_cast<uint8_t>((c->bytes[2] & ~7) | host::rand() % (2 + round % 2));
            }
        for (int rotation = 0; rotation < 4; ++rotation) {
            SetProjection(1, rotation);
            for (int y = -1; y <= 12; ++y)
                for (int x = -1; x <= 12; ++x) {
                    auto ring = [&](int turn, auto value) {
                        const _MapUnit* centre = TheMapView.Cell(x, y);
                        if (!centre)
                            return 0;
                        int mask = 0;
                        for (int k = 0; k < 8; ++k) {
                            int dx, dy;
                            NeighbourRingOffset(turn, k, &dx, &dy);
                            const _MapUnit* n = TheMapView.Cell(x + dx, y + dy);
                            if ((n ? value(*n) : 0) == value(*centre))
                                mask |= 1 << k;
                        }
                        return mask;
                    };
                    auto terrain = [](const _MapUnit& c) { return c.TerrainKind(); };
                    auto layer = [](const _MapUnit& c) { return c.LayerValue(); };
                    const bool on = TheMapView.Cell(x, y) != nullptr;
                    SCOPED_TRACE(testing::Message() << round << " " << rotation << " " << x << "," << y);
                    EXPECT_EQ(ring(rotation, layer), TheMapView.GetLayerNeighbourMask(x, y));
                    EXPECT_EQ(on ? TileByMask[ring(rotation, layer)] : 0, TheMapView.GetLayerTile(x, y));
                    EXPECT_EQ(on ? TileByMask[ring(rotation, terrain)] : 0,
                              TheMapView.GetTerrainTile(x, y, 0));
                    EXPECT_EQ(on ? TileByMask[ring(0, terrain)] : 0, TheMapView.GetTerrainTile(x, y, 1));
                }
        }
    }
}

TEST_F(CodeDrawTest, ScrollClipLists) {
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(DD_OK, DirectDrawObject->CreateClipper(0, &clipper, nullptr));
    MapClipper = clipper;
    ScreenClipRect = RECT{10, 20, 790, 580};
    auto list = [&] {
        DWORD size = 0;
        EXPECT_EQ(DD_OK, clipper->GetClipList(nullptr, nullptr, &size));
        std::vector<char> block(size);
        auto* data = reinterpret_cast<RGNDATA*>(block.data());
        EXPECT_EQ(DD_OK, clipper->GetClipList(nullptr, data, &size));
        std::vector<RECT> rects(data->rdh.nCount);
        std::memcpy(rects.data(), data->Buffer, sizeof(RECT) * rects.size());
        return rects;
    };
    auto same = [](const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    struct Case {
        int dx, dy;
        RECT column, row, kept;
    };
    const Case cases[] = {
        {30, 0, {760, 20, 790, 580}, {0, 0, 1, 1}, {10, 20, 760, 580}},
        {-30, 0, {10, 20, 40, 580}, {0, 0, 1, 1}, {40, 20, 790, 580}},
        {0, 16, {0, 0, 1, 1}, {10, 564, 790, 580}, {10, 20, 790, 564}},
        {0, -16, {0, 0, 1, 1}, {10, 20, 790, 36}, {10, 36, 790, 580}},
        {64, -32, {726, 20, 790, 580}, {10, 20, 790, 52}, {10, 52, 726, 580}},
        {0, 0, {0, 0, 1, 1}, {0, 0, 1, 1}, {10, 20, 790, 580}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        TheMapView.SetScrollClipList(c.dx, c.dy);
        const std::vector<RECT> rects = list();
        ASSERT_EQ(2u, rects.size());
        EXPECT_TRUE(same(c.column, rects[0]));
        EXPECT_TRUE(same(c.row, rects[1]));
        RECT kept;
        TheMapView.GetPreservedRect(&kept, c.dx, c.dy);
        EXPECT_TRUE(same(c.kept, kept));
    }
    const RECT one{100, 120, 300, 200};
    TheMapView.SetClipRect(&one);
    const std::vector<RECT> rects = list();
    ASSERT_EQ(1u, rects.size());
    EXPECT_TRUE(same(one, rects[0]));
    MapClipper = nullptr;
    clipper->Release();
}

} // namespace
