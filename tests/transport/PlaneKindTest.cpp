// Aircraft kinds and their shared shadow animations: the files' checks, the cache's user counts, the
// picture a heading shows, the shadow under the aircraft, and the generated kind.
#include "support/DisplayFixture.h"
#include "support/PixelsTestSupport.h"
#include "support/SoundFixture.h"

#include "platform/graphics/Display.h"
#include "platform/graphics/Projection.h"
#include "transport/vehicles/DUnitAnimation.h"
#include "transport/vehicles/PlaneBaseClass.h"
#include "transport/vehicles/VehicleSurfaces.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace {

// Builds the byte image of a unit file in `s`. Each call appends at the end with no alignment
// padding, so the calls must follow the order in which the reader takes the fields.
struct Bytes {
    std::string s;
    // Low byte first whatever the host's byte order: 48 becomes 30 00 00 00 in hex.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s.push_back(static_cast<char>(v >> (8 * i)));
    }
    // Negative values keep their two's complement form: -3 is written as FD FF, which is how a
    // negative picture count gets into a file.
    void I16(int v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    // Copies the bit pattern without converting it, so a NaN reaches the file as a NaN.
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    // A fixed-size field filled up with zero bytes: "Jet" in 30 bytes is followed by 27 zeros. The
    // text must be no longer than `size`, because the copy goes straight into the padded buffer.
    void Name(const char* n, size_t size) {
        std::string padded(size, '\0');
        std::memcpy(padded.data(), n, std::strlen(n));
        s += padded;
    }
    // A sheet of `pictures` pictures of 8 x 6, each filled with its own index + 1.
    void Sheet(int pictures, int width = 8) {
        // The height covers all pictures stacked in one column: 8 pictures give 48 rows, and at
        // width 8 that is 384 pixel bytes.
        U32(static_cast<uint32_t>(width)), U32(static_cast<uint32_t>(6 * pictures)), U32(1);
        for (int p = 0; p < pictures; ++p)
            s += std::string(static_cast<size_t>(width * 6), static_cast<char>(p + 1));
        U32(0);
    }
    // starts (n + 1, the last `lastStart`), x offsets and y offsets (n each).
    void Arrays(int n, int lastStart) {
        for (int i = 0; i < n; ++i)
            I16(6 * i);
        // The extra entry ends the last picture. With n = 8 the starts are 0, 6 .. 42, so 48
        // closes the sheet exactly, 49 runs past it and 30 lies before the last start. With n of 0
        // or less this is the only entry written.
        I16(lastStart);
        // The offsets 4 and 5 are what the drawing test relies on: a picture drawn at (100, 50)
        // has its top left corner at (96, 45).
        for (int i = 0; i < n; ++i)
            I16(4);
        for (int i = 0; i < n; ++i)
            I16(5);
    }
};

// One variation of a plane file. The defaults describe a well-formed one, so a case names only the
// fields up to the one it spoils; `ok` stays false unless a case sets it.
struct PlaneCase {
    const char* what;
    uint32_t type = 2;
    int n = 8, width = 8, lastStart = 48;
    float berth = 5;
    const char* keyword = "DUPLANE";
    bool ok = false;
};

// The sheet stays at 8 pictures of width 8 whatever the case says, so a changed count, width or
// last start disagrees with real pixels. An empty animation name leaves the last field all zeros.
std::string PlaneFile(const PlaneCase& c, const char* animation = "") {
    Bytes b;
    b.s = std::string("ZORVA DYNAMIC UNIT 101 ") + c.keyword + "\n";
    b.U32(c.type);
    b.Name("Jet", 30);
    b.Sheet(8);
    b.I16(c.width), b.I16(c.n);
    b.F32(c.berth);
    b.Arrays(c.n, c.lastStart);
    b.U32(0); // no sound
    b.Name(animation, 30);
    return b.s;
}

// Shares the sheet and array layout of a plane file, but has no name, berth offset or sound.
std::string AnimationFile(int n, int lastStart) {
    Bytes b;
    b.s = "ZORVA DYNAMIC UNIT 101 DUANIMATION\n";
    b.U32(7);
    b.Sheet(8);
    b.I16(8), b.I16(n);
    b.Arrays(n, lastStart);
    return b.s;
}

void Write(const std::string& path, const std::string& bytes) {
    // Binary mode keeps each newline byte as it is on Windows. The stream closes when the function
    // returns, so the file is complete before anything loads it.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

class PlaneKindTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // Kinds and animations loaded by name are looked for in this folder under the working
        // directory. An existing folder is no error.
        std::filesystem::create_directory("DynamicUnit");
    }
    void TearDown() override {
        // These are globals that outlive a test. The target is cleared because the drawing test
        // releases its surface, and the view rotation goes back to 0 so that the next test's
        // picture numbers hold.
        TheDUnitAnimationCache.Clear();
        SetVehicleTarget(nullptr);
        ReleaseVehicleScratch();
        ViewRotation = 0;
        DisplayTest::TearDown();
    }
    static bool ReadPlane(PlaneBaseClass& kind, const std::string& bytes) {
        std::FILE* f = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        // The reader starts at the current file position, which after writing is the end. The name
        // given to Read is not opened; it is what the log line has to mention.
        std::rewind(f);
        const bool ok = kind.Read(f, "t.duf");
        std::fclose(f);
        return ok;
    }
};

TEST_F(PlaneKindTest, BadFilesAreRefusedWithALogLineAndLeaveTheDefaults) {
    PlaneCase cases[] = {
        {"good", 2, 8, 8, 48, 5, "DUPLANE", true},
        {"a train file", 0},
        {"six directions", 2, 6},
        {"no directions", 2, 0},
        {"width 0", 2, 8, 0},
        {"wider than the sheet", 2, 8, 9},
        {"rows past the sheet", 2, 8, 8, 49},
        {"rows running backwards", 2, 8, 8, 30},
        {"a berth offset that is not a number", 2, 8, 8, 48, std::numeric_limits<float>::quiet_NaN()},
        {"the car keyword", 2, 8, 8, 48, 5, "DUCAR"},
    };
    for (const PlaneCase& c : cases) {
        // Starting without a log ensures that the line found below was written by this case.
        std::remove("error.lst");
        PlaneBaseClass kind;
        EXPECT_EQ(c.ok, ReadPlane(kind, PlaneFile(c))) << c.what;
        if (c.ok) {
            EXPECT_EQ(8, kind.GetDirectionCount());
            EXPECT_EQ(5.0f, kind.berthOffset);
            EXPECT_STREQ("Jet", kind.name);
            continue;
        }
        EXPECT_EQ(nullptr, kind.sheet) << c.what;
        EXPECT_EQ(0, kind.GetDirectionCount()) << c.what;
        EXPECT_EQ(0.0f, kind.berthOffset) << c.what;
        const std::string log = pixtest::ReadText("error.lst");
        EXPECT_NE(std::string::npos, log.find("t.duf")) << c.what << ": no log line";
        // The message belongs to a wrong type under the right keyword. The case with the car
        // keyword also has type 2, so it is only checked for the file name.
        if (c.type != 2 && std::strcmp(c.keyword, "DUPLANE") == 0) {
            EXPECT_NE(std::string::npos, log.find("is not PLANE DATA!!")) << log;
        }
    }
    // Every cut of a good file.
    const std::string good = PlaneFile(cases[0]);
    // The good file is 557 bytes long, so the cuts run from 0 to 555. Even the last, two bytes
    // short within the animation name, must be refused.
    for (size_t cut = 0; cut < good.size(); cut += 5) {
        PlaneBaseClass kind;
        EXPECT_FALSE(ReadPlane(kind, good.substr(0, cut))) << cut;
        EXPECT_EQ(nullptr, kind.sheet);
    }
}

TEST_F(PlaneKindTest, AnimationsWithBadCountsOrRowsAreRefused) {
    struct Case {
        int n, lastStart;
        bool ok;
    };
    // The sheet has 48 rows. A last start of 60 lies beyond them, and nine pictures would need 54.
    for (const Case c :
         {Case{8, 48, true}, Case{0, 0, false}, Case{-3, 0, false}, Case{8, 60, false}, Case{9, 54, false}}) {
        std::remove("error.lst");
        Write("DynamicUnit/Shadow.duf", AnimationFile(c.n, c.lastStart));
        DUnitAnimation a;
        EXPECT_EQ(c.ok, a.Load("Shadow")) << c.n << " " << c.lastStart;
        EXPECT_EQ(c.ok, a.sheet != nullptr);
        EXPECT_EQ(c.ok, a.thinned != nullptr);
        const std::string log = pixtest::ReadText("error.lst");
        // The load line is written on success as well, so only the ERROR:: mark tells a refusal
        // from a good load.
        EXPECT_NE(std::string::npos, log.find("Load DynamicUnit\\Shadow.duf")) << log;
        EXPECT_EQ(!c.ok, log.find("ERROR::") != std::string::npos) << log;
    }
    const std::string good = AnimationFile(8, 48);
    // An animation file is 493 bytes long; the last cut, at 490, leaves its final offsets
    // incomplete.
    for (size_t cut = 0; cut < good.size(); cut += 5) {
        Write("DynamicUnit/Cut.duf", good.substr(0, cut));
        DUnitAnimation a;
        EXPECT_FALSE(a.Load("Cut")) << cut;
    }
}

TEST_F(PlaneKindTest, KindsNamingOneAnimationShareItUntilTheLastGoes) {
    Write("DynamicUnit/Shadow.duf", AnimationFile(8, 48));
    Write("DynamicUnit/Other.duf", AnimationFile(8, 48));
    const PlaneCase good{"good", 2, 8, 8, 48, 5, "DUPLANE", true};
    Write("DynamicUnit/A.duf", PlaneFile(good, "Shadow"));
    Write("DynamicUnit/B.duf", PlaneFile(good, "Shadow"));
    Write("DynamicUnit/C.duf", PlaneFile(good, "Other"));
    auto* a = new PlaneBaseClass("A");
    auto* b = new PlaneBaseClass("B");
    auto* c = new PlaneBaseClass("C");
    ASSERT_NE(nullptr, a->animation);
    EXPECT_EQ(a->animation, b->animation);
    EXPECT_NE(a->animation, c->animation);
    EXPECT_EQ(2, TheDUnitAnimationCache.Users(a->animation));
    EXPECT_EQ(2, TheDUnitAnimationCache.Count());
    // Kept apart because the kind it is read from is deleted next, while the cache is still asked
    // about this animation.
    DUnitAnimation* shared = a->animation;
    delete a;
    EXPECT_EQ(1, TheDUnitAnimationCache.Users(shared));
    EXPECT_NE(nullptr, b->animation->sheet) << "the other kind's animation was freed";
    delete c; // leaves its block out; the shared one moves up and stays findable
    EXPECT_EQ(1, TheDUnitAnimationCache.Count());
    EXPECT_EQ(1, TheDUnitAnimationCache.Users(shared));
    delete b;
    EXPECT_EQ(0, TheDUnitAnimationCache.Count());
    EXPECT_EQ(0, TheDUnitAnimationCache.Users(shared));
    // An animation the cache never gave is left alone.
    DUnitAnimation stranger;
    TheDUnitAnimationCache.Release(&stranger);
    // More kinds than the first blocks hold grow the cache.
    for (int i = 0; i < 12; ++i)
        TheDUnitAnimationCache.Get(("Missing" + std::to_string(i)).c_str());
    // None of these files exists, yet each name takes an entry: a failed load is still counted.
    EXPECT_EQ(12, TheDUnitAnimationCache.Count());
}

// Each picture of the test sheet is filled with its own index + 1, so the pixel under the point
// names the picture drawn; the shadow hangs the position's height lower.
TEST_F(PlaneKindTest, PictureTurnsWithTheViewAndTheShadowFallsBelowByTheHeight) {
    Write("DynamicUnit/Shadow.duf", AnimationFile(8, 48));
    const PlaneCase good{"good", 2, 8, 8, 48, 5, "DUPLANE", true};
    Write("DynamicUnit/A.duf", PlaneFile(good, "Shadow"));
    PlaneBaseClass kind("A");
    ASSERT_NE(nullptr, kind.sheet);
    // The heading runs from the first point to the second. With 8 pictures a quarter turn is 2, so
    // +x is 0 and -y is 6; one step of view rotation adds 2 and moves +x to picture 2.
    const float ref[3] = {0, 0, 0}, east[3] = {10, 0, 40}, north[3] = {0, -10, 40};
    EXPECT_EQ(0, kind.PictureIndex(ref, east));
    EXPECT_EQ(6, kind.PictureIndex(ref, north));
    ViewRotation = 1;
    EXPECT_EQ(2, kind.PictureIndex(ref, east));
    // Heading 0 is still turned with the view, hence 2 and not 0.
    EXPECT_EQ(2, kind.PictureIndex(ref, ref)) << "a standing aircraft keeps heading 0";
    ViewRotation = 0;

    LPDIRECTDRAWSURFACE target = nullptr;
    DDSURFACEDESC desc{};
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = 200, desc.dwHeight = 200;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    ASSERT_EQ(DD_OK, DirectDrawObject->CreateSurface(&desc, &target, nullptr));
    SetVehicleTarget(target);
    const RECT savedClip = ScreenClipRect;
    // Makes the clip rectangle match the 200 x 200 target for the draw.
    ScreenClipRect = RECT{0, 0, 200, 200};
    kind.Draw(100, 50, ref, east, 0); // in the air: the thinned shadow, nothing masks
    // The aircraft: picture 0 (value 1) spans x 96..103, y 45..50.
    EXPECT_EQ(1, At(target, 97, 46));
    // The shadow, 40 lower: every other pixel of its picture 0.
    const int a = At(target, 97, 86), b = At(target, 98, 86);
    EXPECT_TRUE((a == 1 && b == 0) || (a == 0 && b == 1)) << a << " " << b;
    EXPECT_EQ(0, At(target, 97, 70)) << "nothing between the two";
    ScreenClipRect = savedClip;
    target->Release();
}

class GeneratedPlaneTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the cached animations go first, while the display and sound are
        // still up.
        TheDUnitAnimationCache.Clear();
        ReleaseDirectDraw();
        SoundFixture::TearDown();
    }
};

TEST_F(GeneratedPlaneTest, EveryGeneratedPlaneKindReadsWithItsShadowAndAnEmptyLog) {
    namespace fs = std::filesystem;
    fs::copy(fs::path(ZV_TEST_DATA_DIR) / "DynamicUnit", "DynamicUnit", fs::copy_options::recursive);
    std::remove("error.lst");
    int planes = 0;
    for (const auto& entry : fs::directory_iterator("DynamicUnit")) {
        // Planes are picked by the keyword in the file, not by file name, so other unit files in
        // the folder are passed over.
        if (pixtest::ReadText(entry.path().string()).find("DUPLANE\n") == std::string::npos)
            continue;
        // The kind takes the bare name without folder or extension. It is destroyed at the end of
        // each round, which gives up its use of the animation.
        PlaneBaseClass kind(entry.path().stem().string().c_str());
        EXPECT_NE(nullptr, kind.sheet) << entry.path();
        EXPECT_EQ(32, kind.GetDirectionCount());
        EXPECT_GT(kind.berthOffset, 0);
        EXPECT_NE(nullptr, kind.sound.record);
        ASSERT_NE(nullptr, kind.animation);
        EXPECT_EQ(32, kind.animation->frames) << "a shadow for every heading";
        EXPECT_NE(nullptr, kind.animation->thinned);
        ++planes;
    }
    // Without this the test would pass on a folder that holds no plane at all.
    EXPECT_GE(planes, 1);
    const std::string log = pixtest::ReadText("error.lst");
    // Loads leave their own lines in the log, so it is searched for errors instead of being
    // expected to have no text.
    EXPECT_EQ(std::string::npos, log.find("ERROR")) << log;
}

} // namespace
