// Station track layouts: reading, turning and placing, entries from free ends, the generated layout
// files in every direction, malformed files refused, and the city-file record.
#include "TrackGraph.h"

#include "host/Charset.h"
#include "support/DatagenFolder.h"
#include "support/PixelsTestSupport.h"
#include "transport/network/RailRoad.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace tracktest;

namespace {

// Two tracks in a row along y and a lone one beside them: 3 tracks, 4 entries, 60 x 100.
constexpr const char* kSmall = "A B C D E\n"
                               "3 4 60 100\n"
                               "1 10 0 0 10 50 0\n2 0\n0 0\nTRACK\n"
                               "2 10 50 0 10 100 2\n0 0\n1 0\nBERTH\n"
                               "3 40 0 0 40 100 0\n0 0\n0 0\nWHATEVER\n";

// A file that can't be opened yields an empty string, because the stream iterator then equals the
// end iterator at once. A search for a message in a missing log therefore finds nothing and the
// check fails as it should.
std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Fixture that owns the layouts a test makes and checks at the end that both pools got every slot
// back. Tracks a test creates outside a layout are its own to delete before TearDown.
class RailRoadTest : public TrackTest {
protected:
    // The layouts must go before the counts are compared, since each one holds a RailRoadPool slot
    // and its tracks hold TrackPool slots.
    void TearDown() override {
        for (RailRoad* r : made_)
            delete r;
        EXPECT_EQ(RailRoadPool.capacity, RailRoadPool.freeCount);
        EXPECT_EQ(TrackPool.capacity, TrackPool.freeCount) << "a layout left tracks behind";
        TrackTest::TearDown();
    }
    // The returned pointer stays owned by made_. A test that deletes a layout itself has to clear
    // made_ as well, or TearDown would delete it a second time.
    RailRoad* Make() {
        made_.push_back(new RailRoad());
        return made_.back();
    }
    // The result of ParseRut is dropped here, so callers look at trackCount to learn whether the
    // text was accepted.
    RailRoad* Parse(const std::string& text, int direction = 0, float ox = 0, float oy = 0) {
        RailRoad* r = Make();
        r->ParseRut(text.data(), text.size(), "test", ox, oy, direction);
        return r;
    }
    std::vector<RailRoad*> made_;
};

} // namespace

TEST_F(RailRoadTest, ReadsTracksLinksKindsAndEntries) {
    RailRoad* r = Parse(kSmall);
    ASSERT_EQ(3, r->trackCount);
    EXPECT_EQ(60, r->width);
    EXPECT_EQ(100, r->height);
    Track* t1 = r->GetTrack(0);
    Track* t2 = r->GetTrack(1);
    Track* t3 = r->GetTrack(2);
    // The file numbers its tracks from 1 but GetTrack counts from 0, so index 3 is already past
    // the end and gives null, as a negative index does.
    EXPECT_EQ(nullptr, r->GetTrack(-1));
    EXPECT_EQ(nullptr, r->GetTrack(3));
    // The first point of a line is end 1.
    EXPECT_EQ(10, t1->x[1]);
    EXPECT_EQ(0, t1->y[1]);
    EXPECT_EQ(50, t1->y[0]);
    EXPECT_EQ(3.0f, t2->h[0]); // level 2 stored as 3
    EXPECT_EQ(kTrackPlain, t1->kind);
    EXPECT_EQ(kTrackBerth, t2->kind);
    EXPECT_EQ(kTrackNull, t3->kind); // an unknown keyword
    // The link line "2 0" of the first track holds a track number, and 0 means no link. The second
    // track must name track 1 in return, which shows up as its prev[0].
    EXPECT_EQ(t2, t1->next[0]);
    EXPECT_EQ(t1, t2->prev[0]);
    EXPECT_TRUE(LinksSound());
    // Free ends: t1's end 1, t2's end 0, and both ends of the lone t3.
    const struct {
        int x, y;
        Track* t;
    } entries[] = {{0, 0, t1}, {0, 4, t2}, {1, 4, t3}, {2, 0, t3}};
    // Entries follow track order, with end 0 before end 1. An entry is the tile inside the layout:
    // the end at y 100 gives row 4, not 100 / 20 = 5. The lone track's x of 40 lies on a tile
    // border and gives column 1 at end 0 but column 2 at end 1.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i].x, r->entries[i].x) << i;
        EXPECT_EQ(entries[i].y, r->entries[i].y) << i;
        EXPECT_EQ(entries[i].t, r->entries[i].track) << i;
    }
    EXPECT_EQ(t3, r->FindEntry(2, 0));
    EXPECT_EQ(nullptr, r->FindEntry(1, 1));

    // A second read of the same layout changes nothing.
    EXPECT_FALSE(r->ParseRut(kSmall, std::strlen(kSmall), "again", 0, 0, 2));
    EXPECT_EQ(t1, r->GetTrack(0));
    // Direction 2 would have turned this x into 60 - 10 = 50, so the unchanged 10 shows that the
    // second read was not applied.
    EXPECT_EQ(10, t1->x[1]);
}

TEST_F(RailRoadTest, EntriesStopAtTheDeclaredCount) {
    std::string text = kSmall;
    text.replace(text.find("3 4 60"), 6, "3 2 60");
    RailRoad* r = Parse(text);
    ASSERT_EQ(3, r->trackCount);
    // The layout has four free ends but declares two entries. Fewer entries than free ends is
    // accepted, and the first ones in track order are kept.
    EXPECT_EQ(2, r->entryCount);
    EXPECT_EQ(r->GetTrack(0), r->entries[0].track);
    EXPECT_EQ(r->GetTrack(1), r->entries[1].track);
}

TEST_F(RailRoadTest, RotatePointTurnsTheFrame) {
    RailRoad* r = Make();
    r->width = 100;
    r->height = 60;
    const struct {
        int direction;
        float x, y, rx, ry;
    } cases[] = {{0, 0, 0, 0, 0},     {1, 0, 0, 60, 0},    {2, 0, 0, 100, 60},  {3, 0, 0, 0, 100},
                 {1, 30, 10, 50, 30}, {2, 30, 10, 70, 50}, {3, 30, 10, 10, 70}, {7, 30, 10, 30, 10}};
    // Odd directions swap the axes. With a 100 x 60 frame, direction 1 takes (30, 10) to (60 - 10,
    // 30) = (50, 30), and direction 3 takes it to (10, 100 - 30) = (10, 70). Direction 7 leaves
    // the point alone; it is not reduced to 3.
    for (const auto& c : cases) {
        float x = c.x, y = c.y;
        r->RotatePoint(&x, &y, c.direction);
        EXPECT_EQ(c.rx, x) << c.direction;
        EXPECT_EQ(c.ry, y) << c.direction;
    }
}

TEST_F(RailRoadTest, OffsetPlacesTracksAndEntriesOnTheMap) {
    RailRoad* r = Parse(kSmall);
    // Tracks and entries move by different amounts. The points shift one tile less than the
    // offset, 140 - 20 = 120 and 60 - 20 = 40, while the entry tiles shift by the full 7 and 3. An
    // x of 40 thus becomes 160 and its entry column 2 becomes 9.
    r->Offset(20 * 7, 20 * 3);
    EXPECT_EQ(10 + 120, r->GetTrack(0)->x[1]);
    EXPECT_EQ(0 + 40, r->GetTrack(0)->y[1]);
    EXPECT_EQ(r->GetTrack(2), r->FindEntry(2 + 7, 0 + 3));
    EXPECT_EQ(nullptr, r->FindEntry(2, 0));
}

TEST_F(RailRoadTest, MalformedFilesAreRefusedAndLeaveTheLayoutEmpty) {
    pixtest::TempFolder folder;
    const std::string small = kSmall;
    // Swaps the first occurrence only. The check on the search keeps a case from quietly testing
    // the unaltered, valid text when kSmall changes.
    auto replaced = [&](const char* what, const char* with) {
        std::string s = small;
        const size_t at = s.find(what);
        EXPECT_NE(std::string::npos, at) << what;
        if (at != std::string::npos)
            s.replace(at, std::strlen(what), with);
        return s;
    };
    // Each text breaks one rule of kSmall. The two high entry counts differ: 7 exceeds the six
    // ends that three tracks can have, while 5 fits those but exceeds the four ends left free by
    // the links.
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"header only", "A B C D E\n"},
        {"truncated", small.substr(0, small.size() / 2)},
        {"last keyword missing", small.substr(0, small.rfind("WHATEVER"))},
        {"link to track 999", replaced("2 0\n0 0\nTRACK", "999 0\n0 0\nTRACK")},
        {"track count above the lines", replaced("3 4 60 100", "4 4 60 100")},
        {"huge track count", replaced("3 4 60 100", "40000 4 60 100")},
        {"negative entry count", replaced("3 4 60 100", "3 -4 60 100")},
        {"more entries than ends", replaced("3 4 60 100", "3 7 60 100")},
        {"more entries than free ends", replaced("3 4 60 100", "3 5 60 100")},
        {"more track lines than tracks", replaced("3 4 60 100", "2 2 60 100")},
        {"track number 0", replaced("3 40 0 0", "0 40 0 0")},
        {"track number repeated", replaced("3 40 0 0", "2 40 0 0")},
        {"linked to itself", replaced("0 0\n0 0\nWHATEVER", "3 0\n0 0\nWHATEVER")},
        {"link not returned", replaced("0 0\n0 0\nWHATEVER", "1 0\n0 0\nWHATEVER")},
        {"point not a number", replaced("1 10 0 0 10 50 0", "1 10 0 0 10 5x 0")},
        {"negative link", replaced("2 0\n0 0\nTRACK", "-2 0\n0 0\nTRACK")},
    };
    for (const auto& c : cases) {
        // The log is removed before each case, so the message found below must come from this case
        // and not from an earlier one.
        std::remove("error.lst");
        RailRoad* r = Make();
        EXPECT_FALSE(r->ParseRut(c.text.data(), c.text.size(), "bad", 0, 0, 0)) << c.why;
        EXPECT_EQ(0, r->trackCount) << c.why;
        EXPECT_EQ(0, r->entryCount) << c.why;
        EXPECT_EQ(nullptr, r->GetTrack(0)) << c.why;
        EXPECT_EQ(nullptr, r->FindEntry(0, 0)) << c.why;
        // Tracks created before the error was met must be given back at once. The refused layouts
        // stay alive in made_ until TearDown, so this can't rely on their destructors.
        EXPECT_EQ(TrackPool.capacity, TrackPool.freeCount) << c.why;
        EXPECT_NE(std::string::npos, ReadText("error.lst").find("RailRoad bad refused")) << c.why;
    }
    // A missing file is no error of the data: the layout stays empty.
    RailRoad* r = Make();
    EXPECT_FALSE(r->LoadRut("nothing", 0, 0, 0));
    EXPECT_EQ(0, r->trackCount);
}

TEST_F(RailRoadTest, AFullTrackPoolRefusesTheLayout) {
    std::vector<Track*> fill;
    // Two slots are left for a layout of three tracks, so the pool runs out in the middle of the
    // layout. The count of 2 afterwards shows that a partial layout is undone.
    while (TrackPool.freeCount > 2)
        fill.push_back(new Track());
    RailRoad* r = Parse(kSmall);
    EXPECT_EQ(0, r->trackCount);
    EXPECT_EQ(2u, TrackPool.freeCount);
    for (Track* t : fill)
        delete t;
}

TEST_F(RailRoadTest, DeletingALayoutDetachesItsTracksFromTheRailwayOutside) {
    RailRoad* r = Parse(kSmall);
    Track* outside = Piece(10, -20, 10, 0);
    Join(outside, 0, r->GetTrack(0), 1);
    delete r;
    // The layout is already deleted, so the stale pointer must leave made_ before TearDown walks
    // it.
    made_.clear();
    EXPECT_EQ(0, LinkCount(outside, 0));
    EXPECT_TRUE(LinksSound());
    delete outside;
}

TEST_F(RailRoadTest, RecordRoundTripRebuildsTheLayout) {
    // Resetting the pool makes it hand out slots from 0 again, so the three tracks land in slots 0
    // to 2. The same is done before reading back, so that slot numbers from before and after can
    // be compared.
    TrackPool.Reset();
    RailRoad* r = Parse(kSmall);
    r->Offset(100, 200);
    char* bytes = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&bytes, &size);
    for (int i = 0; i < r->trackCount; ++i)
        ASSERT_EQ(i, r->GetTrack(i)->PoolIndex());
    for (int i = 0; i < r->trackCount; ++i)
        r->GetTrack(i)->Save(out);
    ASSERT_TRUE(r->Save(out));
    // The buffer and size of open_memstream are dependable only after a flush or close, so this
    // has to come before size is read.
    std::fclose(out);
    // After the track records come 8 bytes of header, 2 bytes for each of three tracks and 6 for
    // each of four entries: 8 + 6 + 24 = 38.
    ASSERT_EQ(3 * kTrackRecordSize + 8 + 2 * 3 + 6 * 4, size);
    // Copied now because the entries are part of the layout deleted next.
    std::vector<RailRoadEntry> before(r->entries, r->entries + r->entryCount);
    delete r;
    made_.clear();
    TrackPool.Reset();

    // The tracks are read before the layout, in the order they were saved, so each returns to its
    // old slot by the time the layout record is read. The layout then takes them over, which is
    // why the pointers are not kept.
    std::FILE* in = fmemopen(bytes, size, "rb");
    for (int i = 0; i < 3; ++i)
        new Track(in);
    made_.push_back(new RailRoad(in));
    std::fclose(in);
    RailRoad* back = made_.back();
    ASSERT_EQ(3, back->trackCount);
    EXPECT_EQ(60, back->width);
    EXPECT_EQ(100, back->height);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(i, back->GetTrack(i)->PoolIndex());
    ASSERT_EQ(4, back->entryCount);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(before[i].x, back->entries[i].x);
        EXPECT_EQ(before[i].y, back->entries[i].y);
        EXPECT_EQ(before[i].track->PoolIndex(), back->entries[i].track->PoolIndex());
    }
    EXPECT_EQ(back->GetTrack(1), back->GetTrack(0)->next[0]);
    EXPECT_TRUE(LinksSound());

    // Short and inconsistent records are refused.
    for (size_t cut : {size_t{4}, 3 * kTrackRecordSize + 10, size - 1}) {
        // The stream starts at the layout record, past the tracks. The three cuts leave 4 bytes,
        // which ends inside the header, 10 bytes, which ends after the first track's 2 bytes, and
        // 37 bytes, one short of the whole record.
        std::FILE* f = fmemopen(bytes + 3 * kTrackRecordSize,
                                cut > 3 * kTrackRecordSize ? cut - 3 * kTrackRecordSize : cut, "rb");
        RailRoad* shortOne = Make();
        EXPECT_FALSE(shortOne->Load(f)) << cut;
        EXPECT_EQ(0, shortOne->trackCount);
        std::fclose(f);
    }
    // Little-endian 16-bit values: width 60, height 100, then 0xFFFF, which is -1 as a signed
    // count.
    uint8_t negative[8] = {60, 0, 100, 0, 0xFF, 0xFF, 0, 0};
    std::FILE* f = fmemopen(negative, sizeof negative, "rb");
    EXPECT_FALSE(Make()->Load(f));
    std::fclose(f);
    // The test owns the buffer from open_memstream, and the fmemopen streams above read from it,
    // so it is freed only after the last of them is closed.
    std::free(bytes);
}

// The generated layout files, in all four directions.
class GeneratedLayoutTest : public RailRoadTest {};

TEST_F(GeneratedLayoutTest, EveryDirectionTurnsTheLayoutAndKeepsItsEntriesInside) {
    datatest::LinkedDataFolder data;
    std::vector<std::string> names;
    // Only .rut files that contain the word RAILROAD count as station layouts; others in the
    // folder are passed over. The names are converted to code page 950 before they go to LoadRut.
    for (const auto& e : std::filesystem::directory_iterator(data.Path() / "Description"))
        if (e.path().extension() == ".rut" && ReadText(e.path()).find("RAILROAD") != std::string::npos)
            names.push_back(host::Utf8ToCp950(e.path().stem().string()));
    ASSERT_GE(names.size(), 2u);
    int mostBerths = 0;
    for (const std::string& name : names) {
        RailRoad* base = Make();
        ASSERT_TRUE(base->LoadRut(name.c_str(), 0, 0, 0)) << data.Log();
        // Footprint in tiles of 20 units, used below to bound the entries.
        const int w = base->width / 20, h = base->height / 20;
        int berths = 0;
        for (int i = 0; i < base->trackCount; ++i)
            if (base->GetTrack(i)->kind == kTrackBerth) {
                ++berths;
                EXPECT_GE(base->GetTrack(i)->Length(), 100) << "a berth shorter than a carriage";
            }
        mostBerths = std::max(mostBerths, berths);
        EXPECT_GE(berths, 2);
        for (int d = 0; d < 4; ++d) {
            // Every layout stays alive until TearDown, five for each name with the base, so the
            // pools must have room for all of them together.
            RailRoad* r = Make();
            ASSERT_TRUE(r->LoadRut(name.c_str(), 0, 0, d));
            ASSERT_EQ(base->trackCount, r->trackCount);
            EXPECT_TRUE(LinksSound());
            for (int i = 0; i < r->trackCount; ++i) {
                const Track* a = base->GetTrack(i);
                const Track* b = r->GetTrack(i);
                for (int e = 0; e < 2; ++e) {
                    const float x = a->x[e], y = a->y[e];
                    const float W = base->width, H = base->height;
                    // The expected points are worked out here from the unturned layout, without
                    // calling RotatePoint, so a mistake there can't hide itself. W and H are the
                    // unturned size in every direction.
                    const float rx[4] = {x, H - y, W - x, y}, ry[4] = {y, x, H - y, W - x};
                    EXPECT_EQ(rx[d], b->x[e]) << name.size() << " direction " << d << " track " << i;
                    EXPECT_EQ(ry[d], b->y[e]) << " direction " << d << " track " << i;
                }
            }
            // Every entry is made, from a free end, on a tile inside the turned footprint that the end
            // point borders.
            const int tw = d % 2 ? h : w, th = d % 2 ? w : h;
            for (int i = 0; i < r->entryCount; ++i) {
                const RailRoadEntry& en = r->entries[i];
                // Must stop the test on null, since the track is dereferenced below.
                ASSERT_NE(nullptr, en.track) << "direction " << d << " entry " << i;
                EXPECT_GE(en.x, 0);
                EXPECT_LT(en.x, tw) << "direction " << d << " entry " << i;
                EXPECT_GE(en.y, 0);
                EXPECT_LT(en.y, th) << "direction " << d << " entry " << i;
                // Both borders of the tile count, because end points may lie exactly on one: an
                // end at y 100 belongs to row 4, which spans 80 to 100. Only an end without links
                // qualifies.
                bool bordered = false;
                for (int e = 0; e < 2; ++e)
                    if (LinkCount(en.track, e) == 0) {
                        const float px = en.track->x[e], py = en.track->y[e];
                        bordered |= px >= en.x * 20 && px <= en.x * 20 + 20 && py >= en.y * 20 &&
                                    py <= en.y * 20 + 20;
                    }
                EXPECT_TRUE(bordered) << "direction " << d << " entry " << i;
            }
        }
    }
    // Each layout needs just two berths; this asks that at least one of them has four or more.
    EXPECT_GE(mostBerths, 4) << "no four-platform station";
}
