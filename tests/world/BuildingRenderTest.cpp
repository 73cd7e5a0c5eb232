// The generated building catalogue read back through the program's readers, drawn one type at a time
// (every type in every direction on one contact sheet) and as a block of buildings on a map at every
// zoom and rotation, into BMP files of the test output folder; and placed public buildings zoning their
// land.
#include "BuildingTestSupport.h"

#include "host/Gdi.h"
#include "platform/DebugLog.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImagePack.h"
#include "support/ViewCentre.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/buildings/SplitBuilding.h"

#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

// Gives each test its own copy of the generated data folders, the palette used for saving
// pictures, and an empty catalogue that the test fills with LoadEverything.
class BuildingRenderTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        const fs::path data = ZV_TEST_DATA_DIR;
        // The readers look for these folders relative to the working directory, so they are copied
        // there under their own names.
        for (const char* sub : {"SingleUnits", "Description", "Collection", "buildings"})
            fs::copy(data / sub, sub, fs::copy_options::recursive);
        fs::copy(data / "Mask.bmp", "Mask.bmp");
        palette_ = LoadPaletteFromBitmap(DirectDrawObject, "Mask.bmp");
        // The pools and the census are globals that outlive a test, so they are reset to keep
        // units and counts of an earlier test out of this one.
        BuildingUnitPool.Reset();
        ModuleBuildingPool.Reset();
        Census.Reset();
    }
    // The catalogue and the palette are released while the base fixture is still up, in the
    // reverse order of SetUp. The palette is tested because it stays null when SetUp stops early.
    void TearDown() override {
        catalogue_.Release();
        if (palette_)
            palette_->Release();
        MapTest::TearDown();
    }
    // Lines of the log that report a refused or missing part.
    static std::vector<std::string> Complaints(const std::string& log) {
        std::vector<std::string> out;
        size_t at = 0;
        while (at < log.size()) {
            const size_t end = log.find('\n', at);
            // The last line may have no newline; then everything up to the end of the log is
            // taken.
            const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
            // "rror" finds both Error and error. The search stops at the first word that matches,
            // so a line with two of them is listed once.
            for (const char* word : {"refused", "left out", "rror", "cut short", "taken", "cannot", "NULL"})
                if (line.find(word) != std::string::npos) {
                    out.push_back(line);
                    break;
                }
            // This exit is needed for a last line without a newline: npos + 1 wraps round to 0 and
            // the loop would start again from the top of the log.
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        return out;
    }
    // The lower bounds make a test fail when the data folders are empty or mostly unreadable,
    // where its loops would otherwise have little to check. It returns void because the ASSERT
    // macros leave the enclosing function without a value.
    void LoadEverything() {
        TheMapView.LoadSingleUnits();
        ASSERT_GT(TheMapView.loadedCount, 9);
        ASSERT_GT(catalogue_.Load(), 30);
    }
    // Puts a map cell near the middle of the 800 x 600 view.
    static void CentreOn(int cx, int cy) {
        // SetViewCenter does not put its cell in the middle of the frame, so the offset between
        // the two is taken off first. The tests call this again after each SetProjection.
        const POINT v = MiddleOfFrameOffset();
        TheMapView.SetViewCenter(cx - v.x, cy - v.y);
    }
    // Makes the output folder when it is first needed, so only the tests that save pictures create
    // it.
    std::string Out(const std::string& name) const {
        const fs::path out = fs::path(ZV_TEST_OUTPUT_DIR) / "buildings";
        fs::create_directories(out);
        return (out / name).string();
    }

    BuildingCatalogue catalogue_;
    // Owned by the fixture: loaded in SetUp, lent to the tests for saving, released in TearDown.
    LPDIRECTDRAWPALETTE palette_ = nullptr;
};

TEST_F(BuildingRenderTest, EveryGeneratedBuildingFileReadsCleanly) {
    // Starts the log afresh, so the complaints looked for below can only come from the loading in
    // this test.
    fs::remove("error.lst");
    LoadEverything();
    size_t files = 0;
    for (const char* pattern : {"buildings", "Description"})
        for (const auto& e : fs::directory_iterator(pattern)) {
            // Each file with one of the three extensions adds 1. The count must equal the number
            // of types, so a file left out is noticed even if nothing was logged about it.
            const std::string ext = e.path().extension();
            files += ext == ".bbt" || ext == ".sbf" || ext == ".mdl";
        }
    EXPECT_EQ(files, catalogue_.types.size());
    EXPECT_EQ(std::vector<std::string>{}, Complaints(Log()));
    std::set<int> categories, formats;
    std::map<std::pair<int, int>, int> zoneGrades;
    for (BuildingType* t : catalogue_.types) {
        SCOPED_TRACE(t->kindName);
        BuildingInfo i{};
        // The checks work on a copy of the record filled by GetInfo, which also covers the way the
        // rest of the program asks for it.
        t->GetInfo(&i, kInfoAll);
        EXPECT_NE(0, i.name[0]);
        // A station is as large as its track layout, whose platforms hold a train.
        const bool station = i.category == kCategoryTrainStation || i.category == kCategoryRapidStation;
        EXPECT_GE(t->XSize, 1);
        EXPECT_LE(t->XSize, station ? 6 : 4);
        EXPECT_GE(t->YSize, 1);
        EXPECT_LE(t->YSize, station ? 12 : 4);
        categories.insert(i.category);
        formats.insert(int(t->kind));
        // Only category 0 is counted by zone and grade, for the check at the end that each pair
        // has enough kinds to choose from.
        if (i.category == 0)
            ++zoneGrades[{i.zone, i.grade}];
        if (i.category == kCategoryBusStop) {
            EXPECT_EQ(3, i.zone);
            EXPECT_EQ(3, i.grade);
        }
        // Category 0, religion, and the categories from the civic centre on may be free to run;
        // the ones between must cost something each month or so the record is incomplete.
        if (i.category != 0 && i.category != kCategoryReligion && i.category < kCategoryCivicCentre) {
            EXPECT_GT(i.upkeep, 0);
        }
        EXPECT_GT(i.cost, 0);
        for (int d = 0; d < 4; ++d) {
            LPDIRECTDRAWSURFACE picture = t->Draw2Surface(d);
            ASSERT_NE(nullptr, picture) << "direction " << d;
            picture->Release();
        }
        if (t->kind == BuildingType::Split) {
            EXPECT_GT(t->GetTopHeight(), 0); // rising buildings need a height to rise to
        }
    }
    EXPECT_EQ(16u, categories.size());
    EXPECT_EQ(3u, formats.size());
    // A pair that was never counted is created with 0 by the map's operator[] and so fails the
    // check. The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    for (int zone = 1; zone <= 3; ++zone)
        for (int grade = 1; grade <= 3; ++grade)
            EXPECT_GE((zoneGrades[{zone, grade}]), 3) << "zone " << zone << " grade " << grade;
}

// Draws a building as the map does, cell by cell on an empty black map, and compares it with its
// whole picture: every pixel of the picture lands once, where the picture says.
TEST_F(BuildingRenderTest, CellByCellDrawingMatchesTheWholePicture) {
    LoadEverything();
    LPDIRECTDRAWSURFACE lower = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    LPDIRECTDRAWSURFACE upper = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    // The map view only borrows the two surfaces. The test owns them, and clears these pointers
    // again before it releases them.
    TheMapView.lowerSurface = lower;
    TheMapView.upperSurface = upper;
    ASSERT_EQ(1, TheMapView.CreateBlank(24, 24));
    TheMapView.SetViewCenter(12, 12);
    int checked = 0;
    for (const char* name : {"Tower1", "Office1", "Plant2", "Hospital", "train2", "airport"}) {
        BuildingType* type = catalogue_.Find(name);
        ASSERT_NE(nullptr, type) << name;
        for (int d = 0; d < 4; ++d)
            for (int r = 0; r < 4; ++r) {
                SCOPED_TRACE(std::string(name) + " direction " + std::to_string(d) + " rotation " +
                             std::to_string(r));
                SetProjection(1, r);
                CentreOn(11, 11);
                // Index 0 stands for "not written" in the comparisons below, so the layer must be
                // cleared before each unit.
                ColorFill(lower, 0, nullptr);
                // The constructor enters the unit in the cells of the map, which is how the scan
                // below finds its footprint again.
                auto* unit = new BuildingUnitClass(10, 10, 0, d, type, 0);
                ASSERT_NE(nullptr, unit);
                // The unit's cells in the painter's order: screen rows top to bottom.
                std::vector<std::pair<std::pair<int, int>, POINT>> cells;
                for (int y = 0; y < 24; ++y)
                    for (int x = 0; x < 24; ++x)
                        if (UnitOfWord(TheMapView.GetUnit(x, y)) == unit) {
                            POINT p;
                            TheMapView.CellToScreen(x, y, 0, &p, -1);
                            cells.push_back({{x, y}, p});
                        }
                // Sorted by screen row and then from left to right, because a cell nearer the
                // viewer has to be drawn over those behind it. Map order would only be right for
                // some of the rotations.
                std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) {
                    return a.second.y != b.second.y ? a.second.y < b.second.y : a.second.x < b.second.x;
                });
                for (const auto& c : cells)
                    unit->Draw(c.first.first, c.first.second, 0);
                RECT rect{};
                unit->GetScreenRect(&rect, 1);
                // Every kind's whole picture is asked for by the direction as the viewer sees it.
                LPDIRECTDRAWSURFACE picture = type->Draw2Surface((d + r) % 4);
                ASSERT_NE(nullptr, picture);
                EXPECT_EQ(picture->Width(), rect.right - rect.left);
                EXPECT_EQ(picture->Height(), rect.bottom - rect.top);
                int differ = 0, drawn = 0;
                for (int y = 0; y < picture->Height(); ++y)
                    for (int x = 0; x < picture->Width(); ++x) {
                        const int sx = rect.left + x, sy = rect.top + y;
                        // A large building can reach past the edge of the 800 x 600 surface; those
                        // pixels were clipped and cannot be compared.
                        if (sx < 0 || sy < 0 || sx >= 800 || sy >= 600)
                            continue;
                        // Rows are stepped by the pitch, which may be larger than the width of the
                        // surface.
                        const uint8_t want = picture->Bits()[y * picture->Pitch() + x];
                        const uint8_t got = lower->Bits()[sy * lower->Pitch() + sx];
                        drawn += got != 0;
                        // Pixels of value 237 in the whole picture are expected as 0 on the map,
                        // that is, as not drawn.
                        differ += (want == 237 ? 0 : want) != got;
                    }
                EXPECT_EQ(0, differ);
                // Without this, a picture and a layer that are both blank would agree and pass.
                EXPECT_GT(drawn, 200);
                // Nothing outside the picture's rectangle.
                int outside = 0;
                // The comparison above looks only inside the rectangle; this scan finds stray
                // pixels that a cell put anywhere else.
                for (int y = 0; y < 600; ++y)
                    for (int x = 0; x < 800; ++x)
                        if ((x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom) &&
                            lower->Bits()[y * lower->Pitch() + x])
                            ++outside;
                EXPECT_EQ(0, outside);
                picture->Release();
                // The unit is taken off the map before the next turn, as each one is placed at the
                // same cell 10,10.
                unit->state = 1;
                unit->Remove(unit);
                ++checked;
            }
    }
    EXPECT_EQ(6 * 16, checked);
    TheMapView.lowerSurface = TheMapView.upperSurface = nullptr;
    lower->Release();
    upper->Release();
}

// A scroll passes over a building's cell whose reach lies wholly in the kept picture, so the reach must
// hold every pixel the cell's drawing writes on either layer: at every zoom, rotation and direction,
// with the unit above its cells, for generated kinds of both cut styles and for strips that hang below
// their base point under masks taller than themselves.
TEST_F(BuildingRenderTest, EveryCellDrawsWithinTheReachAScrollTrusts) {
    LoadEverything();
    // The strips are 60 high but start only 20 above their base point, so they hang below it, and
    // the masks are 90 high. A reach worked out from the strips' height alone would be too small
    // for this type.
    bt::SbfSpec spec;
    spec.xSize = spec.ySize = 2;
    spec.info = bt::Info(9, 0, 10, 20, 30, "Reach");
    spec.strips = {std::vector<bt::Strip>(3, bt::Strip{20, 20, 32, 60, 11})};
    spec.masks = {std::vector<bt::Strip>(3, bt::Strip{20, 20, 32, 90, 90})};
    pixtest::WriteAll("buildings/Reach.sbf", bt::MakeSbf(spec));
    SplitBuilding hanging("Reach");
    ASSERT_TRUE(hanging.readOk) << Log();
    LPDIRECTDRAWSURFACE lower = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    LPDIRECTDRAWSURFACE upper = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    TheMapView.lowerSurface = lower;
    TheMapView.upperSurface = upper;
    ASSERT_EQ(1, TheMapView.CreateBlank(24, 24));
    // The box of the written pixels of both layers; empty when none.
    const std::vector<uint8_t> blank(800, 0);
    auto written = [&] {
        // The box starts inside out, left 800 and right 0, so the first written pixel sets all
        // four sides. If nothing is written it stays that way, and left >= right means empty.
        RECT box{800, 600, 0, 0};
        for (LPDIRECTDRAWSURFACE s : {lower, upper})
            for (int y = 0; y < 600; ++y) {
                const uint8_t* row = s->Bits() + y * s->Pitch();
                // Most rows are blank, and comparing a whole row at once keeps the many scans of
                // this test short.
                if (std::memcmp(row, blank.data(), 800) == 0)
                    continue;
                for (int x = 0; x < 800; ++x)
                    if (row[x])
                        box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                                   std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
            }
        return box;
    };
    int drawn = 0;
    // The first type is a local object and the others belong to the catalogue, so the list only
    // points to them and deletes none. Names that were not found come in as null and are caught at
    // the top of the loop.
    std::vector<BuildingType*> types{&hanging};
    for (const char* name : {"Tower1", "Office1", "Hospital"})
        types.push_back(catalogue_.Find(name));
    for (BuildingType* type : types) {
        ASSERT_NE(nullptr, type);
        ASSERT_TRUE(type->kind == BuildingType::Block || type->kind == BuildingType::Split) << type->kindName;
        // With the four rotations, two directions show every picture and both turns of the footprint.
        for (int zoom = 1; zoom <= 3; ++zoom)
            for (int r = 0; r < 4; ++r)
                for (int d = 0; d < 2; ++d)
                    for (int level : {0, 3}) {
                        SCOPED_TRACE(std::string(type->kindName) + " zoom " + std::to_string(zoom) +
                                     " rotation " + std::to_string(r) + " direction " + std::to_string(d) +
                                     " level " + std::to_string(level));
                        SetProjection(zoom, r);
                        CentreOn(11, 11);
                        auto* unit = new BuildingUnitClass(10, 10, level, d, type, 0);
                        ASSERT_NE(nullptr, unit);
                        for (int y = 0; y < 24; ++y)
                            for (int x = 0; x < 24; ++x) {
                                if (UnitOfWord(TheMapView.GetUnit(x, y)) != unit)
                                    continue;
                                // Both layers are cleared for each cell, not for each unit, so the
                                // box holds the pixels of this one cell only.
                                ColorFill(lower, 0, nullptr);
                                ColorFill(upper, 0, nullptr);
                                unit->Draw(x, y, 0);
                                POINT ground;
                                // The point is that of the ground, also for the unit at level 3.
                                // The reach has to allow for the height of the unit itself.
                                TheMapView.CellToScreen(x, y, 0, &ground, -1);
                                RECT reach;
                                ASSERT_TRUE(unit->CellReach(x, y, 0, ground, &reach));
                                const RECT box = written();
                                // A cell may draw nothing, and an inside-out box would say nothing
                                // about the reach.
                                if (box.left >= box.right)
                                    continue;
                                ++drawn;
                                EXPECT_TRUE(box.left >= reach.left && box.top >= reach.top &&
                                            box.right <= reach.right && box.bottom <= reach.bottom)
                                    << "cell " << x << "," << y << " wrote " << box << " beyond " << reach;
                            }
                        unit->state = 1;
                        unit->Remove(unit);
                    }
    }
    // 4 types at 3 zooms, 4 rotations, 2 directions and 2 levels make 192 units. The bound shows
    // that enough of their cells really drew something.
    EXPECT_GT(drawn, 400);
    TheMapView.lowerSurface = TheMapView.upperSurface = nullptr;
    lower->Release();
    upper->Release();
}

// A public service building, placed as the building tool and the template towns place it, turns the
// land under it into public land, where the map information finds it; on unzoned land it would read
// as open land.
TEST_F(BuildingRenderTest, EveryPublicServiceTurnsItsLandPublic) {
    LoadEverything();
    ASSERT_EQ(1, TheMapView.CreateBlank(24, 24));
    std::set<int> categories;
    for (BuildingType* t : catalogue_.types) {
        BuildingInfo info{};
        t->GetInfo(&info, kInfoAll);
        // The categories from school to religion are taken as one unbroken range of numbers; a new
        // public category has to lie between them to be covered here.
        if (info.category < kCategorySchool || info.category > kCategoryReligion)
            continue;
        categories.insert(info.category);
        for (int d = 0; d < 4; ++d) {
            SCOPED_TRACE(std::string(t->kindName) + " direction " + std::to_string(d));
            auto* unit = new BuildingUnitClass(8, 8, 0, d, t, 0);
            ASSERT_NE(nullptr, unit);
            int cells = 0, unzoned = 0;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x)
                    if (UnitOfWord(TheMapView.GetUnit(x, y)) == unit) {
                        ++cells;
                        // Land use 4 is public land. Counting the cells that differ lets one check
                        // cover the whole footprint.
                        unzoned += TheMapView.Cell(x, y)->LandUse() != 4;
                    }
            // GetXSize and GetYSize take the direction, since a turned building swaps its sides.
            // This also shows that the scan found the full footprint.
            EXPECT_EQ(t->GetXSize(d) * t->GetYSize(d), cells);
            EXPECT_EQ(0, unzoned);
            unit->state = 1;
            unit->Remove(unit);
            // The zoning is cleared over the whole map, so the next building at the same place has
            // to zone its land itself and cannot pass on what this one left.
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x)
                    TheMapView.Cell(x, y)->SetZoning(0, 0);
        }
    }
    // Shows that the generated catalogue has a building of each of the seven categories and that
    // the filter above did not skip them all.
    EXPECT_EQ(7u, categories.size());
}

TEST_F(BuildingRenderTest, ContactSheetOfEveryTypeInEveryDirection) {
    LoadEverything();
    constexpr int kCell = 280, kColumns = 8, kLabel = 20;
    // Rounded up to whole rows: 31 types make 124 pictures, and (124 + 7) / 8 = 16 rows, the last
    // one half filled.
    const int rows = static_cast<int>((catalogue_.types.size() * 4 + kColumns - 1) / kColumns);
    LPDIRECTDRAWSURFACE sheet =
        CreateOffscreenSurface(kColumns * kCell, rows * (kCell + kLabel), -1, DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(nullptr, sheet);
    ColorFill(sheet, 16 * 11 + 5, nullptr); // a dark grass green
    sheet->SetPalette(palette_);
    HDC dc = nullptr;
    ASSERT_EQ(DD_OK, sheet->GetDC(&dc));
    // A negative height asks for the height of the characters in pixels. The Big5 character set is
    // there for the Chinese names in the labels.
    HFONT font = CreateFontA(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, CHINESEBIG5_CHARSET, 2, 0, 0, 0, "細明體");
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    int n = 0;
    for (BuildingType* t : catalogue_.types)
        for (int d = 0; d < 4; ++d, ++n) {
            // Picture 10 falls in column 2 of row 1, so its corner is at 560, 300. The label takes
            // the top 20 pixels and the picture the box below it, with a margin of 4 pixels on the
            // other sides.
            const int cx = (n % kColumns) * kCell, cy = (n / kColumns) * (kCell + kLabel);
            const RECT box{cx + 4, cy + kLabel, cx + kCell - 4, cy + kLabel + kCell - 4};
            EXPECT_EQ(1, t->DrawStretched(sheet, &box, d, DDBLT_KEYSRC)) << t->kindName << " " << d;
            char label[160];
            std::snprintf(label, sizeof(label), "%s %s d%d", t->kindName, t->info.name, d);
            TextOutA(dc, cx + 4, cy + 2, label, static_cast<int>(std::strlen(label)));
        }
    // The device context is given back before the font is deleted, as a GDI object must not be
    // deleted while it is selected, and before the surface is read for saving.
    sheet->ReleaseDC(dc);
    DeleteObject(font);
    EXPECT_EQ(1, SaveSurfaceBmp(sheet, Out("contact_sheet.bmp").c_str(), palette_));
    sheet->Release();
}

TEST_F(BuildingRenderTest, BlockOfBuildingsAtEveryZoomAndRotation) {
    LoadEverything();
    ImagePack master("Master.ICF", "Collection");
    DDSURFACEDESC desc{};
    FileData* field = master.LoadFileData("field1.bmp", &desc, 0, DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(nullptr, field);
    FileData::SetColorKey(field, 0, -1);
    LPDIRECTDRAWSURFACE lower = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    LPDIRECTDRAWSURFACE upper = CreateOffscreenSurface(800, 600, 0, DDSCAPS_SYSTEMMEMORY);
    TheMapView.lowerSurface = lower;
    TheMapView.upperSurface = upper;
    ASSERT_EQ(1, TheMapView.CreateBlank(64, 64));
    // A town block: rows of buildings of all three formats with a one-cell gap between them.
    const char* names[] = {"House1",   "House2",    "House3",      "Flats1",   "Tower1",   "Shop1",
                           "Office2",  "Highrise1", "Highrise2",   "Works1",   "Factory1", "Plant1",
                           "School",   "Police",    "FireStation", "Hospital", "Temple",   "Park",
                           "BusStop1", "train2",    "metro1",      "Library",  "CityHall", "airport"};
    // The block starts at cell 22,22 and fills rows to the right. rowDepth keeps the deepest
    // building of the current row, so the next row clears all of them.
    int x = 22, y = 22, rowDepth = 0, placed = 0;
    std::set<std::string> kinds;
    for (const char* name : names) {
        BuildingType* type = catalogue_.Find(name);
        ASSERT_NE(nullptr, type) << name;
        // The directions go round with each building placed, so neighbours face different ways.
        const int d = placed % 4;
        // A building that would reach past column 44 starts a new row: at x = 42 a width of 4
        // gives 46, so x goes back to 22 and y moves down by the row's depth and a gap of one
        // cell.
        if (x + type->GetXSize(d) > 44) {
            x = 22;
            y += rowDepth + 1;
            rowDepth = 0;
        }
        // The pointer is not kept. The unit lives in the building unit pool and is destroyed with
        // the others by DestroyUnits at the end.
        ASSERT_NE(nullptr, new BuildingUnitClass(x, y, 0, d, type, 0));
        kinds.insert(std::to_string(type->kind));
        x += type->GetXSize(d) + 1;
        rowDepth = std::max(rowDepth, type->GetYSize(d));
        ++placed;
    }
    EXPECT_EQ(3u, kinds.size());
    for (int z = 1; z <= 3; ++z)
        for (int r = 0; r < 4; ++r) {
            SetProjection(z, r);
            CentreOn(32, 30);
            ColorFill(lower, 0, nullptr);
            ColorFill(upper, 0, nullptr);
            // The painter's walk: screen rows top to bottom, terrain then the cell's unit.
            const int cols = 800 / 64 + 1, rows = (600 / 32) * 2 + 2;
            // Counts cells that hold a unit, not buildings: a building of 2 x 2 cells counts four
            // times.
            int unitsDrawn = 0;
            // The walk goes well beyond the screen on all sides, because a tall building can show
            // in the picture while its ground lies below the edge.
            for (int row = -40; row <= rows / ZoomScale + 60; ++row)
                for (int c = -20; c <= cols / ZoomScale + 20; ++c) {
                    int cx, cy;
                    TheMapView.SlotToCell(c, row, &cx, &cy);
                    const _MapUnit* cell = TheMapView.Cell(cx, cy);
                    // The wide walk also passes slots outside the map, for which there is no cell.
                    if (!cell)
                        continue;
                    POINT pt;
                    TheMapView.CellToScreen(cx, cy, 0, &pt, -1);
                    // The terrain pictures are 64 x 32 and stand one above the other, so variant 3
                    // is taken from rows 96 to 128.
                    const RECT src{0, cell->TerrainVariant() * 32, 64, cell->TerrainVariant() * 32 + 32};
                    DrawFileData(lower, pt.x, pt.y, &ScreenClipRect, field, &src, DDBLT_KEYSRC | DDBLT_WAIT);
                    if (UnitBaseClass* unit = UnitOfWord(cell->unit)) {
                        unit->Draw(cx, cy, 0);
                        ++unitsDrawn;
                    }
                }
            EXPECT_GT(unitsDrawn, 40) << z << "/" << r;
            const std::string name = Out("block_z" + std::to_string(z) + "_r" + std::to_string(r) + ".bmp");
            EXPECT_EQ(1, SaveSurfaceBmp(lower, name.c_str(), palette_)) << name;
        }
    // The units go while the catalogue is still loaded, since they were made from its types, which
    // TearDown releases.
    DestroyUnits<BuildingUnitClass>(BuildingUnitPool);
    TheMapView.lowerSurface = TheMapView.upperSurface = nullptr;
    lower->Release();
    upper->Release();
    // LoadFileData hands its result over to the caller, so the terrain picture is deleted here.
    delete field;
}

} // namespace
