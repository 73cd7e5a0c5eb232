// Rail line records, the train kind file's checks and the depth sorter's order.
#include "TrainWorld.h"

#include "platform/FileData.h"
#include "support/DisplayFixture.h"
#include "support/PixelsTestSupport.h"
#include "support/SoundFixture.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace traintest {
namespace {

TEST_F(TrainRun, LinesRoundTripThroughPathDataAndMeasureTheSame) {
    std::vector<Track*> t =
        Path({{0, 0}, {220, 0}, {380, 0}, {600, 0}, {600, 300}, {380, 300}, {220, 300}, {0, 300}}, true,
             {{1, kTrackBerth}, {5, kTrackBerth}});
    TrainBaseClass* kinds[] = {&kind_};
    TrainKinds[0] = kinds[0];
    TrainKindCount = 1;
    UnitBaseClass* north = Station({t[1]});
    UnitBaseClass* south = Station({t[5]});
    TransPath* a = Line({north, south}, 3, 4);
    std::snprintf(a->name, sizeof a->name, "Ring");
    TransPath* b = TheTransPathManager.NewPath(1);
    b->AddStop(new StopDataClass(t[3], kEdgeSlot + 2));
    const int32_t length = a->length;
    ASSERT_GT(length, 0);
    const PathFileIndex saved = ThePathFileIndex;
    // Station indexes as our own table gives them: their place in the fake table.
    ThePathFileIndex.stationToIndex = [](const UnitBaseClass* s) {
        uint16_t i = 0;
        for (auto& kv : FakeStations::Table()) {
            if (kv.first == s)
                return i;
            ++i;
        }
        return uint16_t(0xFFFF);
    };
    ThePathFileIndex.indexToStation = [](uint16_t index) -> UnitBaseClass* {
        uint16_t i = 0;
        for (auto& kv : FakeStations::Table())
            if (i++ == index)
                return const_cast<UnitBaseClass*>(static_cast<const UnitBaseClass*>(kv.first));
        return nullptr;
    };
    ByteWriter out;
    TheTransPathManager.Save(out);
    // list 0: 2 + 30 + 4 + 4 + 2 + 2 + 2 * 3; list 1: 2 + 42 + 3
    EXPECT_EQ(2u + 48 + 2 + 45, out.bytes.size());
    TheTransPathManager.Clear();
    ByteReader in(out.bytes.data(), out.bytes.size());
    ASSERT_TRUE(TheTransPathManager.Load(in));
    ASSERT_EQ(1, TheTransPathManager.GetCount(0));
    ASSERT_EQ(1, TheTransPathManager.GetCount(1));
    TransPath* back = TheTransPathManager.GetPath(0, 0);
    EXPECT_STREQ("Ring", back->name);
    EXPECT_EQ(3u, back->trainCount);
    EXPECT_EQ(4u, back->carriages);
    EXPECT_EQ(&kind_, back->kind);
    ASSERT_EQ(2, back->StopCount());
    EXPECT_EQ(north, back->Stop(0)->object);
    EXPECT_EQ(south, back->Stop(1)->object);
    EXPECT_EQ(1, back->Stop(0)->slot);
    EXPECT_EQ(length, back->length);
    TransPath* edge = TheTransPathManager.GetPath(1, 0);
    ASSERT_EQ(1, edge->StopCount());
    EXPECT_EQ(t[3], edge->Stop(0)->object);
    EXPECT_EQ(kEdgeSlot + 2, edge->Stop(0)->slot);

    // Every cut of the record is refused without a crash.
    for (size_t cut = 0; cut < out.bytes.size(); ++cut) {
        TheTransPathManager.Clear();
        ByteReader shortIn(out.bytes.data(), cut);
        EXPECT_FALSE(TheTransPathManager.Load(shortIn)) << cut;
    }
    // Counts the editor could never have set are refused.
    std::vector<uint8_t> big = out.bytes;
    big[2 + 30] = 0x00, big[2 + 31] = 0x01; // 256 trains
    TheTransPathManager.Clear();
    ByteReader bigIn(big.data(), big.size());
    EXPECT_FALSE(TheTransPathManager.Load(bigIn));
    TheTransPathManager.Clear();
    ThePathFileIndex = saved;
    ClearTrainKinds();
}

TEST_F(TrainRun, ALineWhoseLoopCannotCloseMeasuresXAndStartsNoTrain) {
    // Two platforms joined one way only: from the east end there is no way back to the west.
    Track* west = Piece(0, 0, 200, 0, kTrackBerth);
    Track* east = Piece(300, 0, 500, 0, kTrackBerth);
    Track* mid = Piece(200, 0, 300, 0);
    Join(west, 0, mid, 1);
    mid->AddNext(east); // one-sided on purpose: east does not name mid
    TransPath* line = Line({Station({west}), Station({east})}, 2, 1);
    EXPECT_EQ('X', line->CalcLength());
    EXPECT_EQ(0, line->length);
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_EQ(0u, line->running);
    mid->Unlink(east);
}

// A high-speed line starts and ends at one platform: its closing leg runs from a track to itself,
// which counts 0, so the line measures and runs.
TEST_F(TrainRun, AHighSpeedLineOfOnePlatformMeasuresAndRuns) {
    CreateTrackEdgeLists();
    Track* west = Piece(-1200, 0, 0, 0, kTrackEdge);
    Track* platform = Piece(0, 0, 400, 0, kTrackBerth);
    Track* east = Piece(400, 0, 1600, 0, kTrackEdge);
    Join(west, 0, platform, 1);
    Join(platform, 0, east, 1);
    TrackEdgeLists[0]->Add(west);
    TrackEdgeLists[2]->Add(east);
    TrainBaseClass* kinds[] = {&kind_};
    HighSpeedTrainKinds[0] = kinds[0];
    HighSpeedTrainKindCount = 1;
    Track* apart = Piece(0, 100, 400, 100, kTrackBerth); // platform 2 leads nowhere
    CreateBulletPath(Station({platform, apart}), 0);
    ASSERT_EQ(2, TheTransPathManager.GetCount(0));
    TransPath* line = TheTransPathManager.GetPath(0, 0);
    ASSERT_EQ(5, line->StopCount());
    EXPECT_EQ(west, line->Stop(1)->object);
    EXPECT_EQ(east, line->Stop(3)->object);
    EXPECT_EQ('O', line->CalcLength());
    EXPECT_GT(line->length, 0);
    // The same stops without the last: its closing leg is the other's last leg, and the other's
    // closing leg adds nothing.
    TransPath* open = TheTransPathManager.NewPath(1);
    for (int i = 0; i < 4; ++i)
        open->AddStop(new StopDataClass(line->Stop(i)->object, line->Stop(i)->slot));
    EXPECT_EQ('O', open->CalcLength());
    EXPECT_EQ(open->length, line->length);
    EXPECT_EQ(9u, line->carriages);
    EXPECT_EQ(10u, line->trainCount);
    for (int i = 0; i < 900; ++i)
        Frame();
    EXPECT_GT(line->running, 0u);
    EXPECT_GT(stopChanges_, 0) << "no train reached the edge of the map";
    TheTransPathManager.Clear();
    HighSpeedTrainKindCount = 0;
    HighSpeedTrainKinds[0] = nullptr;
    FreeTrackEdgeLists();
}

TEST_F(TrainRun, LineLimitsHoldWhateverTheLength) {
    TransPath* line = TheTransPathManager.NewPath(0);
    EXPECT_EQ(1u, line->carriages);
    EXPECT_EQ(1, line->MaxCarriages());
    for (int32_t length : {0, 50, 1000, 100000}) {
        line->length = length;
        EXPECT_GE(line->MaxTrains(), 2);
        EXPECT_LE(line->MaxTrains(), 20);
    }
    // A kind whose carriages have no length still divides by something.
    TrainBaseClass empty;
    EXPECT_EQ(19, empty.GetLength(1));
    Track* platform = Piece(0, 0, 119, 0, kTrackBerth);
    line->kind = &empty;
    line->AddStop(new StopDataClass(Station({platform}), 1));
    EXPECT_EQ((120 - 20) / 19, line->MaxCarriages());
    EXPECT_EQ(line->Stop(0), line->NextStop(line->Stop(0)));
}

// A train kind file: the header line, the type, the name, the type byte, one engine sheet.
std::string KindFile(int n, int extra, int p, int q, int r, int length = 20, uint32_t type = 0) {
    std::string f = "ZORVA DYNAMIC UNIT 101 DUTRAIN\n";
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f.push_back(static_cast<char>(v >> (8 * i)));
    };
    auto i16 = [&](int v) {
        f.push_back(static_cast<char>(v & 0xFF));
        f.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    u32(type);
    f += std::string("Test", 4) + std::string(26, '\0');
    f.push_back(0);
    u32(1);
    const int pictures = (extra > 0 ? extra : 0) + (p > 0 ? p : 0);
    const int h = 8 * (pictures > 0 ? pictures : 1);
    u32(16), u32(static_cast<uint32_t>(h)), u32(1);
    f += std::string(static_cast<size_t>(16 * h), '\x05');
    u32(0);
    for (int v : {16, length, n, extra, p, q, r})
        i16(v);
    for (int i = 0; i <= pictures; ++i)
        i16(8 * i);
    for (int i = 0; i < extra + q; ++i)
        i16(8);
    for (int i = 0; i < extra + r; ++i)
        i16(4);
    u32(0);
    i16(14000), i16(100), i16(10);
    const float speed = 1.5f;
    uint32_t bits;
    std::memcpy(&bits, &speed, 4);
    u32(bits);
    return f;
}

using KindFileTest = DisplayTest; // the sheets become surfaces

TEST_F(KindFileTest, BadCountsAreRefusedWithALogLine) {
    struct Case {
        int n, extra, p, q, r, length;
        bool ok;
    };
    const Case cases[] = {
        {8, 0, 8, 8, 8, 20, true},  {32, 8, 8, 8, 8, 20, true}, {6, 0, 6, 6, 6, 20, false},
        {8, 4, 8, 8, 8, 20, false}, {8, 0, 0, 8, 8, 20, false}, {8, 0, 8, 0, 8, 20, false},
        {8, 0, 8, 8, 0, 20, false}, {8, 0, 8, 8, 8, 0, false},  {-4, 0, 8, 8, 8, 20, false},
    };
    for (const Case& c : cases) {
        const std::string bytes = KindFile(c.n, c.extra, c.p, c.q, c.r, c.length);
        std::FILE* f = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::rewind(f);
        TrainBaseClass kind;
        std::remove("error.lst");
        EXPECT_EQ(c.ok, kind.Read(f, "t.duf")) << "n " << c.n << " extra " << c.extra;
        std::fclose(f);
        if (c.ok) {
            EXPECT_EQ(1.5f, kind.speedValue);
            EXPECT_EQ(c.n, kind.GetDirectionCount(0));
        } else {
            EXPECT_EQ(1.0f, kind.speedValue) << "a refused file left its figures behind";
            EXPECT_EQ(nullptr, kind.engineSheet.sheet);
            EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find("t.duf")) << "no log line";
        }
    }
    // Wrong type, and every cut of a good file.
    const std::string good = KindFile(8, 0, 8, 8, 8);
    for (size_t cut = 0; cut < good.size(); cut += 7) {
        std::FILE* f = std::tmpfile();
        std::fwrite(good.data(), 1, cut, f);
        std::rewind(f);
        TrainBaseClass kind;
        EXPECT_FALSE(kind.Read(f, "cut.duf")) << cut;
        std::fclose(f);
    }
    std::FILE* f = std::tmpfile();
    const std::string wrong = KindFile(8, 0, 8, 8, 8, 20, 1);
    std::fwrite(wrong.data(), 1, wrong.size(), f);
    std::rewind(f);
    TrainBaseClass kind;
    EXPECT_FALSE(kind.Read(f, "rapid.duf"));
    std::fclose(f);
    EXPECT_EQ(14000, kind.firstValue);
    EXPECT_NE(std::string::npos, pixtest::ReadText("error.lst").find("is not TRAIN DATA!!"));
}

class Stub : public DUnitBaseClass {
public:
    Stub(float x, float y, std::vector<Stub*>* log) : log_(log) {
        position[0] = x, position[1] = y;
        reference[0] = x - 1, reference[1] = y;
    }
    int Draw() override {
        log_->push_back(this);
        return 0;
    }
    std::vector<Stub*>* log_;
};

TEST(DepthSorter, OrderHoldsAndTheNearerUnitIsDrawnLater) {
    std::vector<Stub*> drawn;
    std::vector<std::unique_ptr<Stub>> units;
    // A cluster: units close together around one point, plus one unit that did not move.
    for (int i = 0; i < 60; ++i)
        units.push_back(std::make_unique<Stub>(200.0f + (i % 8) * 6, 200.0f + (i / 8) * 6, &drawn));
    units[5]->reference[0] = units[5]->position[0]; // direction -1
    DUnitSorter& s = TheDUnitSorter;
    s.Clear();
    for (auto& u : units)
        s.Add(u.get(), 5000, 5000);
    EXPECT_EQ(-1, s.Add(nullptr, 0, 0));
    s.Resolve();
    const std::vector<uint16_t> order = s.DrawOrder();
    EXPECT_EQ(60u, std::set<uint16_t>(order.begin(), order.end()).size());
    const std::vector<uint16_t> xs = s.XOrder();
    ASSERT_EQ(60u, xs.size());
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_LE(s.Box(xs[i - 1]).left, s.Box(xs[i]).left);
    EXPECT_EQ(0, s.Draw(0, 0, 0));
    EXPECT_EQ(60, s.Draw(0, -1, 0));
    std::set<Stub*> once(drawn.begin(), drawn.end());
    EXPECT_EQ(60u, once.size());
    // Of two overlapping boxes, the one in front is drawn after the other.
    for (size_t i = 0; i < order.size(); ++i)
        for (size_t j = i + 1; j < order.size(); ++j) {
            const SorterBox a = s.Box(order[i]), b = s.Box(order[j]);
            if (DUnitSorter::Compare(a, b) == 1 && DUnitSorter::Compare(b, a) == -1)
                ADD_FAILURE() << "a box in front is drawn first";
        }
    s.Clear();
    EXPECT_EQ(0u, s.Count());
    // Off the widened screen nothing is added.
    Stub far(1e6f, 1e6f, &drawn);
    EXPECT_EQ(0, s.Add(&far, 60, 60));
    EXPECT_EQ(0u, s.Count());
}

} // namespace
} // namespace traintest

namespace traintest {
namespace {

// The kinds' sheets become surfaces and their sounds buffers of the headless sound device.
class GeneratedKindTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
    }
    void TearDown() override {
        ReleaseDirectDraw();
        SoundFixture::TearDown();
    }
};

TEST_F(GeneratedKindTest, EveryGeneratedTrainKindReadsWithAnEmptyLog) {
    namespace fs = std::filesystem;
    fs::copy(fs::path(ZV_TEST_DATA_DIR) / "DynamicUnit", "DynamicUnit", fs::copy_options::recursive);
    std::remove("error.lst");
    int count = 0, bullets = 0;
    for (const auto& entry : fs::directory_iterator("DynamicUnit")) {
        if (entry.path().extension() != ".duf" ||
            pixtest::ReadText(entry.path().string()).find("DUTRAIN\n") == std::string::npos)
            continue; // road, plane and animation files share the folder
        TrainBaseClass kind(entry.path().stem().string().c_str());
        EXPECT_NE(nullptr, kind.engineSheet.sheet) << entry.path();
        EXPECT_NE(nullptr, kind.carriageSheet.sheet) << entry.path();
        EXPECT_EQ(32, kind.GetDirectionCount(1));
        for (const KindSound& s : kind.sounds)
            EXPECT_NE(nullptr, s.record) << entry.path();
        EXPECT_STREQ(entry.path().stem().string().c_str(), kind.name);
        bullets += kind.trainType == kTrainBullet;
        ++count;
    }
    EXPECT_GE(count, 4);
    EXPECT_GE(bullets, 1) << "the high-speed lines need a kind of train class 2";
    EXPECT_FALSE(fs::exists("error.lst")) << pixtest::ReadText("error.lst");
}

// Picture d heads along the direction sector d, counted from the map's +x towards +y; at rotation 0
// +x runs up the screen to the right and +y down it to the right, so a carriage's long axis must
// slope the same way on the screen as its heading does.
TEST_F(GeneratedKindTest, EveryTrainPictureLiesAlongItsHeading) {
    namespace fs = std::filesystem;
    fs::copy(fs::path(ZV_TEST_DATA_DIR) / "DynamicUnit", "DynamicUnit", fs::copy_options::recursive);
    int checked = 0;
    for (const auto& entry : fs::directory_iterator("DynamicUnit")) {
        if (entry.path().extension() != ".duf" ||
            pixtest::ReadText(entry.path().string()).find("DUTRAIN\n") == std::string::npos)
            continue;
        TrainBaseClass kind(entry.path().stem().string().c_str());
        for (const TrainSheet* sheet : {&kind.engineSheet, &kind.carriageSheet}) {
            ASSERT_NE(nullptr, sheet->sheet);
            LPDIRECTDRAWSURFACE surface = sheet->sheet->surfaces[0];
            ASSERT_NE(nullptr, surface);
            const int n = sheet->directions;
            // Heading +x: the axis rises to the right (negative covariance); +y: it falls.
            for (const auto& [d, sign] : {std::pair{0, -1}, std::pair{n / 4, 1}, std::pair{n / 2, -1}}) {
                int start, xo, yo;
                sheet->Entries(d, &start, &xo, &yo);
                const int top = sheet->starts[start], bottom = sheet->starts[start + 1];
                double count = 0, sx = 0, sy = 0, sxy = 0;
                for (int y = top; y < bottom; ++y)
                    for (int x = 0; x < sheet->width; ++x)
                        if (surface->Bits()[y * surface->Pitch() + x] != 0) {
                            count += 1, sx += x, sy += y, sxy += static_cast<double>(x) * y;
                        }
                ASSERT_GT(count, 0) << entry.path() << " picture " << d;
                const double covariance = sxy / count - (sx / count) * (sy / count);
                EXPECT_GT(sign * covariance, 0) << entry.path() << " picture " << d;
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 24);
}

} // namespace
} // namespace traintest
