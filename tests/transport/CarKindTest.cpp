// The road vehicle kind file: its checks, the kinds the generator writes, and the picture choice.
#include "platform/graphics/Projection.h"
#include "support/DisplayFixture.h"
#include "support/PixelsTestSupport.h"
#include "support/SoundFixture.h"
#include "transport/vehicles/CarBaseClass.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace {

// Builds vehicle kind files in memory and checks what CarBaseClass makes of them. A set of fields
// that reads well is the starting point, and KindFile turns it into bytes, which ReadBytes puts
// into a temporary file for Read. The refusal cases alter one field at a time, so each failure has
// a single cause. A second test asks a loaded kind for its picture under different movements and
// view rotations, and the last one reads the generated kinds from disk.
struct Fields {
    std::string keyword = "DUCAR";
    int vehicleClass = 1;
    int width = 16, n = 8, extra = 0;
    int length = 9, carWidth = 4;
    float halfLength = 4.5f, halfWidth = 2.0f;
    int sheetHeight = -1; // -1: room for every picture
    float speed = 1.5f;
};

// A car kind file: the header line, the type, the name, the class, a sheet of 8-row pictures.
std::string KindFile(const Fields& k) {
    std::string f = "ZORVA DYNAMIC UNIT 101 " + k.keyword + "\n";
    // Numbers are written low byte first whatever the machine's own order is.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f.push_back(static_cast<char>(v >> (8 * i)));
    };
    // Negative values go out in two's complement: -8 becomes F8 FF, which the case with negative
    // headings relies on.
    auto i16 = [&](int v) {
        f.push_back(static_cast<char>(v & 0xFF));
        f.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto f32 = [&](float v) {
        uint32_t bits;
        // Copying the bytes gives the float's bit pattern without converting its value.
        std::memcpy(&bits, &v, 4);
        u32(bits);
    };
    u32(1);
    // The name fills a fixed field of 30 bytes, 7 letters and 23 zeros.
    f += std::string("TestCar", 7) + std::string(23, '\0');
    f.push_back(static_cast<char>(k.vehicleClass));
    // With n = -8 the count is held at 0, so the tables stay empty while the file still carries
    // the -8 itself.
    const int pictures = std::max(k.n + k.extra, 0);
    // Pictures stand below each other, 8 rows each, so eight of them need 64 rows. A forced height
    // of 40 has room for five, and the sixth, starting at row 40, falls outside.
    const int h = k.sheetHeight >= 0 ? k.sheetHeight : 8 * std::max(pictures, 1);
    u32(16), u32(static_cast<uint32_t>(h)), u32(1);
    f += std::string(static_cast<size_t>(16 * h), '\x05');
    u32(0);
    i16(k.width), i16(k.n), i16(k.extra);
    f.push_back(static_cast<char>(k.length));
    f.push_back(static_cast<char>(k.carWidth));
    f32(k.halfLength), f32(k.halfWidth);
    // One entry more than there are pictures, so the last one gives the row where the final
    // picture ends. The two tables after it have one entry per picture.
    for (int i = 0; i <= pictures; ++i)
        i16(8 * i);
    for (int i = 0; i < pictures; ++i)
        i16(8);
    for (int i = 0; i < pictures; ++i)
        i16(4);
    u32(0);
    i16(5000), i16(60), i16(4);
    // The speed is the last thing in the file, so a file cut at any point lacks at least part of
    // it and must be refused.
    f32(k.speed);
    return f;
}

// Writes only the first size bytes, which lets a caller cut the file short. The path is not
// opened: it is handed to Read, and the refusal cases look for it in the log.
bool ReadBytes(CarBaseClass& kind, const std::string& bytes, size_t size, const char* path) {
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, size, f);
    std::rewind(f);
    const bool ok = kind.Read(f, path);
    std::fclose(f);
    return ok;
}

using CarKindFileTest = DisplayTest; // the sheets become surfaces

TEST_F(CarKindFileTest, MalformedFilesAreRefusedWithALogLineAndLeaveTheDefaults) {
    struct Case {
        const char* what;
        Fields f;
        bool ok;
    };
    // Starts from the good fields and applies one change, so a row shows just what differs.
    auto with = [](auto change) {
        Fields f;
        change(f);
        return f;
    };
    // The accepted rows mark the edges: extra may be 0 or 8 with eight headings but not 4, and the
    // class may be 0 but not 6.
    const Case cases[] = {
        {"good", Fields{}, true},
        {"slopes", with([](Fields& f) { f.n = 16, f.extra = 8; }), true},
        {"train keyword", with([](Fields& f) { f.keyword = "DUTRAIN"; }), false},
        {"six headings", with([](Fields& f) { f.n = 6; }), false},
        {"no headings", with([](Fields& f) { f.n = 0; }), false},
        {"negative headings", with([](Fields& f) { f.n = -8; }), false},
        {"too few slopes", with([](Fields& f) { f.extra = 4; }), false},
        {"length 0", with([](Fields& f) { f.length = 0; }), false},
        {"width 0", with([](Fields& f) { f.carWidth = 0; }), false},
        {"half length 0", with([](Fields& f) { f.halfLength = 0.0f; }), false},
        {"half width not a number", with([](Fields& f) { f.halfWidth = std::nanf(""); }), false},
        {"class 0, a bus", with([](Fields& f) { f.vehicleClass = 0; }), true},
        {"class 6", with([](Fields& f) { f.vehicleClass = 6; }), false},
        {"class 9", with([](Fields& f) { f.vehicleClass = 9; }), false},
        {"pictures below the sheet", with([](Fields& f) { f.sheetHeight = 40; }), false},
        {"pictures wider than the sheet", with([](Fields& f) { f.width = 32; }), false},
        {"speed 0", with([](Fields& f) { f.speed = 0.0f; }), false},
    };
    for (const Case& c : cases) {
        const std::string bytes = KindFile(c.f);
        CarBaseClass kind;
        // Removed for each case, so a line found afterwards was written for this file.
        std::remove("error.lst");
        EXPECT_EQ(c.ok, ReadBytes(kind, bytes, bytes.size(), "t.duf")) << c.what;
        if (c.ok) {
            EXPECT_EQ(1.5f, kind.speedValue) << c.what;
            EXPECT_EQ(c.f.n, kind.directions);
            EXPECT_EQ(5000, kind.firstValue);
            EXPECT_STREQ("TestCar", kind.name);
        } else {
            // The file carries 1.5 and 5000 while a new kind holds 1.0 and 4000, so any figure
            // taken over before the refusal would show.
            EXPECT_EQ(1.0f, kind.speedValue) << c.what << ": a refused file left its figures behind";
            EXPECT_EQ(4000, kind.firstValue) << c.what;
            EXPECT_EQ(nullptr, kind.sheet) << c.what;
            EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find("t.duf"))
                << c.what << ": no log line";
        }
    }
    const std::string good = KindFile(Fields{});
    // Stays below the full size, so every length tried is a cut file, beginning with an empty one.
    // The null starts table shows that nothing half-read is kept.
    for (size_t cut = 0; cut < good.size(); cut += 5) {
        CarBaseClass kind;
        EXPECT_FALSE(ReadBytes(kind, good, cut, "cut.duf")) << cut;
        EXPECT_EQ(nullptr, kind.starts);
    }
}

TEST_F(CarKindFileTest, PictureTurnsWithTheViewTakesSlopesAndNeverIndexesWithMinusOne) {
    const std::string bytes = KindFile([] {
        Fields f;
        f.n = 8, f.extra = 8;
        return f;
    }());
    CarBaseClass kind;
    ASSERT_TRUE(ReadBytes(kind, bytes, bytes.size(), "t.duf"));
    const int saved = ViewRotation;
    // With eight headings a quarter turn of the view adds 2, modulo 8: heading 6 (-y) turned once
    // gives 8, so picture 0. Slope pictures follow the first eight, as 9 and 10 show. If ref and
    // pos are equal there is no direction to work out, so keep is used: 6 turned twice is 10, so
    // picture 2.
    struct Case {
        int rotation;
        float ref[3], pos[3];
        int keep, picture;
    };
    const Case cases[] = {
        {0, {0, 0, 0}, {1, 0, 0}, 0, 0},     // +x
        {0, {0, 0, 0}, {0, 1, 0}, 0, 2},     // +y
        {1, {0, 0, 0}, {1, 1, 0}, 0, 3},     // one eighth, turned a quarter
        {1, {0, 0, 0}, {0, -1, 0}, 0, 0},    // -y turned a quarter wraps
        {0, {0, 0, 0.3f}, {1, 0, 0}, 0, 9},  // going down on heading quarter 0: n + 1
        {0, {0, 0, 0}, {0, 1, 0.3f}, 0, 10}, // going up on quarter 1: n + 2
        {0, {0, 0, 0.1f}, {0, 1, 0}, 0, 2},  // below the slope threshold
        {0, {5, 5, 0}, {5, 5, 0}, 6, 6},     // not moved: the kept heading
        {2, {5, 5, 0}, {5, 5, 0}, 6, 2},     // not moved, turned half round
    };
    // The checks are EXPECTs, so a wrong picture does not end the test before the shared
    // ViewRotation is put back.
    for (const Case& c : cases) {
        ViewRotation = c.rotation;
        EXPECT_EQ(c.picture, kind.PictureIndex(c.ref, c.pos, c.keep)) << c.rotation << " keep " << c.keep;
    }
    ViewRotation = saved;
}

class GeneratedCarKindTest : public SoundFixture {
protected:
    // A generated kind needs both halves of this setup: its sheet becomes a surface and its sounds
    // are looked up as records.
    void SetUp() override {
        SoundFixture::SetUp();
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
    }
    void TearDown() override {
        ReleaseDirectDraw();
        SoundFixture::TearDown();
    }
};

TEST_F(GeneratedCarKindTest, EveryGeneratedCarKindReadsWithAnEmptyLogAndEveryClassIsThere) {
    namespace fs = std::filesystem;
    fs::copy(fs::path(ZV_TEST_DATA_DIR) / "DynamicUnit", "DynamicUnit", fs::copy_options::recursive);
    std::remove("error.lst");
    std::set<int> classes;
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator("DynamicUnit")) {
        // The folder may hold other kinds of unit, so only files with the car keyword at the end
        // of a line are read.
        if (entry.path().extension() != ".duf" ||
            pixtest::ReadText(entry.path().string()).find("DUCAR\n") == std::string::npos)
            continue;
        CarBaseClass kind(entry.path().stem().string().c_str());
        ASSERT_NE(nullptr, kind.sheet) << entry.path();
        EXPECT_EQ(16, kind.directions);
        EXPECT_EQ(8, kind.extra);
        for (const KindSound& s : kind.sounds)
            EXPECT_NE(nullptr, s.record) << entry.path();
        EXPECT_STREQ(entry.path().stem().string().c_str(), kind.name);
        // 29 letters and the closing zero fill the 30 bytes of the name field.
        EXPECT_LE(std::strlen(kind.name), 29u);
        EXPECT_EQ(nullptr, std::strchr(kind.name, ' '));
        EXPECT_GT(kind.halfLength, 0.0f);
        classes.insert(kind.vehicleClass);
        names.insert(kind.name);
    }
    // Comparing whole sets checks both ways: each class from 0 to 5 has a kind, and no kind has a
    // class outside that range.
    EXPECT_EQ((std::set<int>{0, 1, 2, 3, 4, 5}), classes) << "a bus for the routes, cars and services";
    EXPECT_GE(names.size(), 8u) << "several private car colours, a bus and the three service vehicles";
    EXPECT_FALSE(fs::exists("error.lst")) << pixtest::ReadText("error.lst");
}

} // namespace
