// Renders a small map made from a generated map picture, with terrain and a scatter of single units,
// at every zoom and rotation, into BMP files of the test output folder.
#include "WorldTestSupport.h"

#include "host/Random.h"
#include "platform/FileData.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImagePack.h"
#include "support/PackPicture.h"
#include "support/ViewCentre.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A size x size piece of an 8-bit BMP (bottom-up, 256-entry table), the one whose land share is nearest
// to three fifths, written as a BMP of its own.
bool CropBmp(const std::string& from, const std::string& to, int size) {
    // A file shorter than 54 bytes can't hold the two headers read below (14 + 40 bytes), so it is
    // refused before any field is fetched.
    const std::vector<uint8_t> b = pixtest::ReadAll(from);
    if (b.size() < 54)
        return false;
    const uint32_t offBits = pixtest::GetLe32(b, 10);
    const int w = static_cast<int>(pixtest::GetLe32(b, 18)), h = static_cast<int>(pixtest::GetLe32(b, 22));
    // Rows of a BMP are padded to a multiple of four bytes: a width of 65 gives a stride of 68.
    const int stride = (w + 3) & ~3;
    // at() has no bounds check of its own, so the crop must fit in the picture and the file must
    // hold all its rows before any pixel is read.
    if (size > w || size > h || b.size() < offBits + static_cast<size_t>(stride) * h)
        return false;
    // Turns top-down coordinates into the bottom-up file order: with h = 128, y = 0 reads stored
    // row 127.
    auto at = [&](int x, int y) { return b[offBits + static_cast<size_t>(h - 1 - y) * stride + x]; };
    int left = 0, top = 0;
    // Greater than any real difference from 0.6, so the first window tried is always taken and
    // left and top are then always set from a window.
    double best = 2.0;
    // Windows move in steps of 8 and never hang over the right or bottom edge. The strict
    // comparison below keeps the earliest of equally good windows.
    for (int wy = 0; wy + size <= h; wy += 8)
        for (int wx = 0; wx + size <= w; wx += 8) {
            int land = 0;
            for (int y = 0; y < size; y += 2)
                for (int x = 0; x < size; x += 2)
                    land += at(wx + x, wy + y) == 191;
            // Every second pixel is sampled both ways, so an even size gives size * size / 4
            // samples. For 64 that is 1024, and 614 hits of index 191 make a share of about 0.6.
            const double share = land / (size * size / 4.0);
            if (std::abs(share - 0.6) < best) {
                best = std::abs(share - 0.6);
                left = wx;
                top = wy;
            }
        }
    pixtest::BmpSpec spec;
    spec.width = spec.height = size;
    // Colour entries start at byte 54 and are stored blue, green, red, spare, hence the reversed
    // order here. Entry 191 starts at 54 + 764 = 818.
    for (int i = 0; i < 256; ++i)
        spec.colours.push_back({b[54 + 4 * i + 2], b[54 + 4 * i + 1], b[54 + 4 * i]});
    spec.rows.assign(size, std::vector<uint8_t>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            spec.rows[y][x] = at(left + x, top + y);
    pixtest::WriteAll(to, pixtest::MakeBmp(spec));
    return true;
}

// Owns the pictures and surfaces for the length of one test and lends the surfaces to the global
// TheMapView. Tests set the projection, centre the view and paint, then read palette indexes
// straight from lower_.
class RenderTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        const fs::path data = ZV_TEST_DATA_DIR;
        // The loaders below use relative names, so the data is copied into the working directory
        // first. fs::copy without an overwrite option throws if a file is already there.
        for (const char* sub : {"SingleUnits", "Description", "Collection", "maps"})
            fs::copy(data / sub, sub, fs::copy_options::recursive);
        fs::copy(data / "Mask.bmp", "Mask.bmp");
        palette_ = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
        master_ = new ImagePack("Master.ICF", "Collection");
        auto load = [&](const char* name) { return LoadKeyedPicture(master_, name); };
        field_ = load("field1.bmp");
        water_ = load("water1.bmp");
        BlankMaskSprite = load("Blank.bmp");
        // Both surfaces have the 800 x 600 size that Paint, CentreOnMiddle and HolesInTerrain take
        // for granted.
        lower_ = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
        upper_ = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
        TheMapView.lowerSurface = lower_;
        TheMapView.upperSurface = upper_;
    }
    void TearDown() override {
        // TheMapView outlives the test, so its borrowed pointers are cleared before the surfaces
        // are released. BlankMaskSprite is reset for the same reason.
        TheMapView.lowerSurface = TheMapView.upperSurface = nullptr;
        lower_->Release();
        upper_->Release();
        delete field_;
        delete water_;
        delete BlankMaskSprite;
        BlankMaskSprite = nullptr;
        delete master_;
        if (palette_)
            palette_->Release();
        MapTest::TearDown();
    }

    // Puts map cell (32, 32) near the middle of the 800 x 600 view.
    void CentreOnMiddle() {
        const POINT v = MiddleOfFrameOffset();
        TheMapView.SetViewCenter(32 - v.x, 32 - v.y);
    }

    // The painter's walk over the screen slots: terrain tiles, then, when asked, the cell's code.
    void Paint(bool objects) {
        // Index 0 marks a pixel that no tile has covered; HolesInTerrain counts what is left of
        // it.
        ColorFill(lower_, 0, nullptr);
        ColorFill(upper_, 0, nullptr);
        // Two slot rows go to one tile height because the diamonds interlock. This gives 13
        // columns and 38 rows, so at ZoomScale 1 the walk covers c from -1 to 13 and r from 0 to
        // 88.
        const int cols = 800 / 64 + 1, rows = (600 / 32) * 2 + 2;
        for (int r = 0; r <= rows / ZoomScale + 50; ++r)
            for (int c = -1; c <= cols / ZoomScale; ++c) {
                int x, y;
                TheMapView.SlotToCell(c, r, &x, &y);
                // Skips slots off the map and also the outermost ring of cells, which is never
                // painted. Tests therefore look at cells 1 to 62 of a 64-wide map.
                if (x <= 0 || y <= 0 || x >= TheMapView.width - 1 || y >= TheMapView.height - 1)
                    continue;
                const _MapUnit& cell = *TheMapView.Cell(x, y);
                POINT pt;
                TheMapView.CellToScreen(x, y, cell.Height(), &pt, -1);
                const int t = TheMapView.GetTerrainTile(x, y, 0);
                // The sheet holds 64 x 32 tiles. Tile 0 is taken from the first column, with the
                // variant choosing the row; other tiles run down the following columns, eight to a
                // column. Tile 13 lies in column 2, row 5, so its box starts at (128, 160).
                const RECT src =
                    t == 0 ? RECT{0, cell.TerrainVariant() * 32, 64, cell.TerrainVariant() * 32 + 32}
                           : RECT{(t / 8 + 1) * 64, (t % 8) * 32, (t / 8 + 2) * 64, (t % 8) * 32 + 32};
                DrawFileData(lower_, pt.x, pt.y, &ScreenClipRect, cell.TerrainKind() == 3 ? water_ : field_,
                             &src, DDBLT_KEYSRC | DDBLT_WAIT);
                // Drawn in the same walk as the ground, so slots visited later can paint over it.
                if (objects && cell.unit)
                    TheMapView.DrawCode(x, y, cell.Height(), cell.unit, 0);
            }
    }

    // Pixels left transparent inside the diamonds of the inner cells that lie wholly on the screen.
    int HolesInTerrain() const {
        int holes = 0;
        const int W = TileMetrics.width, H = TileMetrics.half;
        for (int y = 1; y < 63; ++y)
            for (int x = 1; x < 63; ++x) {
                POINT p;
                TheMapView.CellToScreen(x, y, 0, &p, -1);
                // A tile cut by the screen edge is left out, which also keeps the reads from
                // Bits() inside the surface.
                if (p.x < 0 || p.y < 0 || p.x + W > 800 || p.y + H > 600)
                    continue;
                for (int j = 1; j < H - 1; ++j)
                    for (int i = 2; i < W - 2; ++i) {
                        // Diamond distance from the tile centre: 0 in the middle, 1 on the edge.
                        // With W = 64 and H = 32, pixel (32, 16) gives about 0.05 and (2, 16)
                        // about 0.95. The limit of 0.85 leaves out the rim, where neighbouring
                        // tiles meet.
                        const double u =
                            std::abs(i + 0.5 - W / 2.0) / (W / 2.0) + std::abs(j + 0.5 - H / 2.0) / (H / 2.0);
                        if (u < 0.85 && lower_->Bits()[(p.y + j) * lower_->Pitch() + p.x + i] == 0)
                            ++holes;
                    }
            }
        return holes;
    }

    LPDIRECTDRAWPALETTE palette_ = nullptr;
    ImagePack* master_ = nullptr;
    FileData* field_ = nullptr;
    FileData* water_ = nullptr;
    LPDIRECTDRAWSURFACE lower_ = nullptr;
    LPDIRECTDRAWSURFACE upper_ = nullptr;
};

TEST_F(RenderTest, LandscapeAtEveryZoomAndRotation) {
    // The crop goes into maps because CreateFromPicture is given the bare name. Its size of 64
    // fixes the map width checked below and the loop bounds of 1 to 62.
    ASSERT_TRUE(CropBmp("maps/RiverValley.bmp", "maps/Small.bmp", 64));
    ASSERT_EQ(1, TheMapView.CreateFromPicture("Small"));
    ASSERT_EQ(64, TheMapView.width);
    TheMapView.LoadSingleUnits();
    ASSERT_GE(TheMapView.loadedCount, 1);
    int land = 0, water = 0;
    // A fixed seed repeats the same sequence on each run. Adding or reordering calls of host::rand
    // below changes all later picks.
    host::srand(7);
    for (int y = 1; y < 63; ++y)
        for (int x = 1; x < 63; ++x) {
            _MapUnit& c = *TheMapView.Cell(x, y);
            (c.TerrainKind() == 2 ? land : water)++;
            // The kind is tested first, so water cells draw no random number. Roughly one land
            // cell in three goes on.
            if (c.TerrainKind() != 2 || host::rand() % 3 != 0)
                continue;
            // Six picks in ten give a kind from 1024 to 1059, two give 1 to 9 and two give 1408 to
            // 1438.
            const int pick = host::rand() % 10;
            const int kind = pick < 6 ? 1024 + host::rand() % 36
                                      : (pick < 8 ? 1 + host::rand() % 9 : 1408 + host::rand() % 31);
            uint32_t code;
            TheMapView.SetFamily0Code(&code, host::rand() % 4, kind, y * 64 + x);
        }
    // Out of 3844 inner cells, these minimums make sure the crop shows both land and water.
    ASSERT_GT(land, 200);
    ASSERT_GT(water, 50);
    const fs::path out = fs::path(ZV_TEST_OUTPUT_DIR) / "render";
    fs::create_directories(out);
    for (int z = 1; z <= 3; ++z)
        for (int r = 0; r < 4; ++r) {
            SetProjection(z, r);
            CentreOnMiddle();
            Paint(false);
            // Counted on the bare ground, before the second Paint, since an object drawn over a
            // gap would hide it.
            EXPECT_EQ(0, HolesInTerrain()) << "zoom " << z << " rotation " << r;
            Paint(true);
            const std::string name =
                (out / ("map_z" + std::to_string(z) + "_r" + std::to_string(r) + ".bmp")).string();
            EXPECT_EQ(1, SaveSurfaceBmp(lower_, name.c_str(), palette_)) << name;
        }
}

// One land cell in open water, drawn in every rotation: each water cell beside it carries its beach on
// the side that faces the land (just outside each edge and corner of the land cell the ground is not
// water), its far side stays open water (no beach on the wrong edge, no spurs), and the land cell
// itself is grass.
TEST_F(RenderTest, ShoresFaceTheLandInEveryRotation) {
    pixtest::BmpSpec spec;
    spec.width = spec.height = 64;
    for (int i = 0; i < 256; ++i)
        spec.colours.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)});
    // The grey ramp makes level and index the same number: 40 for the sea and 191 for the single
    // land cell.
    spec.rows.assign(64, std::vector<uint8_t>(64, 40));
    spec.rows[32][32] = 191;
    fs::create_directories("maps");
    pixtest::WriteAll("maps/Isle.bmp", pixtest::MakeBmp(spec));
    ASSERT_EQ(1, TheMapView.CreateFromPicture("Isle"));
    ASSERT_EQ(2, TheMapView.Cell(32, 32)->TerrainKind());
    ASSERT_EQ(3, TheMapView.Cell(31, 32)->TerrainKind());
    PALETTEENTRY e[256];
    ASSERT_EQ(DD_OK, palette_->GetEntries(0, 0, 256, e));
    // Judges a painted index by its palette colour. Red 20, green 60, blue 120 counts as water;
    // red 100, green 110, blue 120 doesn't, as blue must lead red by more than 30.
    auto isWater = [&](uint8_t i) {
        return i != 0 && e[i].peBlue > e[i].peRed + 30 && e[i].peBlue > e[i].peGreen;
    };
    auto isGrass = [&](uint8_t i) {
        return i != 0 && e[i].peGreen > e[i].peBlue && e[i].peGreen > e[i].peRed;
    };
    struct Probe {
        int dx, dy; // from the top-left of the land cell's tile box
        bool water;
        const char* where;
    };
    // Offsets suit a 64 x 32 tile box. At x = 16 the upper-left edge of the land diamond runs at y
    // = 8, so (16, 5) lies just outside it, in the neighbour. That neighbour's box starts at (-32,
    // -16), so (-16, -5) is its point (16, 11), close to its far edge.
    const Probe probes[] = {
        {16, 5, false, "outside the upper-left edge"},
        {47, 5, false, "outside the upper-right edge"},
        {16, 26, false, "outside the lower-left edge"},
        {47, 26, false, "outside the lower-right edge"},
        {31, -3, false, "above the top corner"},
        {31, 34, false, "below the bottom corner"},
        {-3, 15, false, "left of the left corner"},
        {66, 15, false, "right of the right corner"},
        {-16, -5, true, "far edge of the upper-left neighbour"},
        {79, -5, true, "far edge of the upper-right neighbour"},
        {-16, 36, true, "far edge of the lower-left neighbour"},
        {79, 36, true, "far edge of the lower-right neighbour"},
        {31, -24, true, "two cells up"},
    };
    for (int r = 0; r < 4; ++r) {
        // Zoom 1 is needed because the probe offsets are in unscaled pixels. Centring keeps them
        // all on the surface, as at() doesn't check bounds.
        SetProjection(1, r);
        CentreOnMiddle();
        Paint(false);
        POINT p;
        TheMapView.CellToScreen(32, 32, 0, &p, -1);
        auto at = [&](int dx, int dy) { return lower_->Bits()[(p.y + dy) * lower_->Pitch() + p.x + dx]; };
        EXPECT_TRUE(isGrass(at(32, 16))) << "rotation " << r;
        for (const Probe& q : probes)
            EXPECT_EQ(q.water, isWater(at(q.dx, q.dy))) << "rotation " << r << ", " << q.where;
    }
}

} // namespace
