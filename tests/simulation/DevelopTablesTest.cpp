// The development tables as "Table.dat" holds them: known chunks read by their own element size,
// others skipped, and a damaged file refused whole with a log line.
#include "simulation/development/DevelopTables.h"
#include "support/Mutator.h"
#include "support/TempDir.h"
#include "world/units/StationUnitClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes the value with its lowest byte first, the order the tables are read in. The cast to
// unsigned keeps the shift well defined for negatives: -40 becomes D8 FF FF FF.
void PutI(std::string& s, int32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
}

// A chunk is a 16-byte header, the tag and three numbers, followed by the values. The header is
// not checked against the number of values, which lets the tests below build chunks that lie about
// their size.
std::string Chunk(const char* tag, int perElement, int columns, int rows,
                  const std::vector<int32_t>& values) {
    std::string s(tag, 4);
    PutI(s, perElement);
    PutI(s, columns);
    PutI(s, rows);
    for (int32_t v : values)
        PutI(s, v);
    return s;
}

// One DNST element: vitality to open, floor, land value, assembly and eight service flags.
std::vector<int32_t> Density(int open, int floor, int land, int assembly, std::vector<int32_t> bits) {
    std::vector<int32_t> v{open, floor, land, assembly};
    // Pads missing flags with zeros, so an element has 4 + 8 = 12 values however few are given.
    bits.resize(8);
    v.insert(v.end(), bits.begin(), bits.end());
    return v;
}

// The station coverage is a global array outside TheDevelopTables, so Clear is not relied on for
// it. It is copied before each test and put back afterwards, which keeps the values read here out
// of other tests.
class DevelopTablesTest : public testing::Test {
protected:
    void SetUp() override {
        std::memcpy(savedCoverage_, StationCoverageTable, sizeof savedCoverage_);
        TheDevelopTables.Clear();
    }
    void TearDown() override {
        std::memcpy(StationCoverageTable, savedCoverage_, sizeof savedCoverage_);
        TheDevelopTables.Clear();
    }
    // Must keep the dimensions of StationCoverageTable, since its size sets how many bytes are
    // copied both ways.
    int32_t savedCoverage_[3][3];
};

TEST_F(DevelopTablesTest, ReadsTheKnownChunksAndSkipsOthersByTheirHeader) {
    TempDir dir;
    std::vector<int32_t> two = Density(5, -40, 12, 20, {1, 0, 1});
    const std::vector<int32_t> first = Density(1, -2, 3, 4, {});
    // The plain element goes in front, so the one checked below is column 1. A reader with a wrong
    // element size would miss it.
    two.insert(two.begin(), first.begin(), first.end());
    // The header claims 99 values per element, yet 12 are read: a known tag uses its own size.
    std::string file = Chunk("DNST", 99, 2, 1, two);
    // An unknown tag can be skipped just by its header: 3 * 2 * 1 = 6 values, or 24 bytes. A wrong
    // skip would lose the REPL chunk behind it.
    file += Chunk("ABCD", 3, 2, 1, {7, 7, 7, 7, 7, 7});
    file += Chunk("REPL", 2, 1, 2, {10, 20, 30, 40});
    file += Chunk("P2RM", 2, 2, 1, {0, 0, 3, 30});
    file += Chunk("SCOV", 1, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    dir.Write("SingleUnits/Table.dat", file);
    ASSERT_EQ(1, TheDevelopTables.Read("SingleUnits\\Table.dat"));
    const DensityRule& d = TheDevelopTables.density[0][1];
    EXPECT_EQ(5, d.vitalityToOpen);
    EXPECT_EQ(-40, d.vitalityFloor);
    EXPECT_EQ(12, d.landValue);
    EXPECT_EQ(15, d.assembly); // 20 is capped
    // Flags 0 and 2 give 1 + 4 = 5, and the stored bits start one place higher, so the result is
    // 10.
    EXPECT_EQ((1u + 4u) << 1, d.serviceBits);
    EXPECT_EQ(4, TheDevelopTables.density[0][0].assembly);
    EXPECT_EQ(30, TheDevelopTables.replace[1][0].low);
    EXPECT_EQ(40, TheDevelopTables.replace[1][0].high);
    // The file holds the bit number 3, the table holds the mask 1 << 3 = 8.
    EXPECT_EQ(8, TheDevelopTables.service[1].mask);
    EXPECT_EQ(30, TheDevelopTables.service[1].radius);
    EXPECT_EQ(9, StationCoverageTable[2][2]);
    // The nine values fill the table row by row, so the fourth is the first of row 1.
    EXPECT_EQ(4, StationCoverageTable[1][0]);
}

TEST_F(DevelopTablesTest, AMissingFileKeepsTheTables) {
    TempDir dir;
    TheDevelopTables.density[2][7].landValue = 33;
    // A missing file returns 0, apart from the -1 of a refused one, and leaves the marker 33 in
    // place.
    EXPECT_EQ(0, TheDevelopTables.Read("SingleUnits\\Table.dat"));
    EXPECT_EQ(33, TheDevelopTables.density[2][7].landValue);
}

TEST_F(DevelopTablesTest, ADamagedFileIsRefusedWholeWithALogLine) {
    // Stands in front of each damaged tail. Its values 5 and 6 differ from the 70 and 80 set
    // below, so a partly taken file would show.
    const std::string good = Chunk("REPL", 2, 1, 1, {5, 6});
    // The two dimensions of 0x7FFFFFFF multiply to nearly 2 to the power of 62, far beyond a
    // 32-bit count. The short header is given its length of 8 because it contains zero bytes, and
    // it is half of the 16 needed.
    struct Case {
        const char* name;
        std::string tail;
    } cases[] = {
        {"negative rows", Chunk("DNST", 12, 1, -1, {})},
        {"negative element size of another tag", Chunk("XXXX", -1, 1, 1, {})},
        {"negative columns of another tag", Chunk("XXXX", 4, -3, 2, {})},
        {"more rows than the table", Chunk("DNST", 12, 1, 4, std::vector<int32_t>(48, 0))},
        {"more columns than the table", Chunk("SCOV", 1, 4, 1, {1, 2, 3, 4})},
        {"more service kinds than the table", Chunk("P2RM", 2, 17, 1, std::vector<int32_t>(34, 1))},
        {"values past the end", Chunk("REPL", 2, 3, 1, {1, 2})},
        {"another tag past the end", Chunk("XXXX", 1, 0x7FFFFFFF, 0x7FFFFFFF, {})},
        {"a header cut short", std::string("DNST\x0c\0\0\0", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TheDevelopTables.Clear();
        TheDevelopTables.replace[0][0] = ReplaceRange{70, 80};
        dir.Write("SingleUnits/Table.dat", good + c.tail);
        EXPECT_EQ(-1, TheDevelopTables.Read("SingleUnits\\Table.dat"));
        // The good chunk before the damage is not taken either.
        EXPECT_EQ(70, TheDevelopTables.replace[0][0].low);
        EXPECT_NE(std::string::npos, dir.Read("error.lst").find("Table.dat: ")) << dir.Read("error.lst");
    }
}

// Each of these was once taken and left the game on zero tables, stale tables or radii whose squares
// overflow: now the file is refused whole, with its own reason.
TEST_F(DevelopTablesTest, AFileTheGameCannotRunOnIsRefusedWithItsReason) {
    const std::string dnst = Chunk("DNST", 12, 1, 1, Density(1, -2, 3, 4, {}));
    const std::string repl = Chunk("REPL", 2, 1, 1, {5, 6});
    // Builds two service kinds, of which kind 1 has the tested radius; that is why the reasons
    // below name kind 1.
    auto services = [](int32_t radius) { return Chunk("P2RM", 2, 2, 1, {0, 0, 3, radius}); };
    auto coverage = [](int32_t radius) { return Chunk("SCOV", 1, 1, 1, {radius}); };
    // Apart from the empty file, the cases lack one needed chunk or hold one radius out of range,
    // so the logged reason can be checked exactly.
    struct Case {
        const char* name;
        std::string file;
        const char* reason;
    } cases[] = {
        {"an empty file", "", "Table.dat: the file is empty"},
        {"no service chunk", dnst + repl + coverage(8), "Table.dat: no P2RM chunk"},
        {"no density chunk", repl + services(30), "Table.dat: no DNST chunk"},
        {"no replacement chunk", dnst + services(30), "Table.dat: no REPL chunk"},
        {"a radius of 200000", dnst + repl + services(200000),
         "Table.dat: service kind 1 has radius 200000, beyond 0..1415"},
        {"a negative radius", dnst + repl + services(-1), "Table.dat: service kind 1 has radius -1"},
        {"the largest int as radius", dnst + repl + services(0x7FFFFFFF), "has radius 2147483647"},
        {"a station coverage of 200000", dnst + repl + services(30) + coverage(200000),
         "Table.dat: station coverage 200000 of row 0 is beyond 0..1415"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TheDevelopTables.Clear();
        // Values from before the read, which a refusal must leave untouched in both the service
        // table and the coverage.
        TheDevelopTables.service[1] = ServiceRule{8, 30, 3};
        StationCoverageTable[0][0] = 9;
        dir.Write("SingleUnits/Table.dat", c.file);
        EXPECT_EQ(-1, TheDevelopTables.Read("SingleUnits\\Table.dat"));
        EXPECT_EQ(30, TheDevelopTables.service[1].radius);
        EXPECT_EQ(9, StationCoverageTable[0][0]);
        EXPECT_NE(std::string::npos, dir.Read("error.lst").find(c.reason)) << dir.Read("error.lst");
    }
    // The largest radius a map can use is taken.
    TempDir dir;
    // Both ends of the allowed range are taken, the maximum as service radius and 0 as coverage.
    // The maximum of 1415 just covers the diagonal of a 1000 by 1000 map, about 1414.2.
    dir.Write("SingleUnits/Table.dat", dnst + repl + services(DevelopTables::kMaxRadius) + coverage(0));
    EXPECT_EQ(1, TheDevelopTables.Read("SingleUnits\\Table.dat"));
    EXPECT_EQ(DevelopTables::kMaxRadius, TheDevelopTables.service[1].radius);
}

// The generated tables damaged under a fixed seed: each mutant is taken or refused whole with its log
// line, and a refusal keeps the tables that were there.
TEST_F(DevelopTablesTest, AMutatedGeneratedFileIsTakenOrRefusedWhole) {
    const std::string original = mutate::ReadFile(std::string(ZV_TEST_DATA_DIR) + "/SingleUnits/Table.dat");
    ASSERT_GT(original.size(), 64u);
    TempDir dir;
    // The fixed seed gives the same mutants on each run, so the number and description in the
    // trace lead back to a failing one.
    mutate::Mutator m(13);
    int refused = 0;
    for (int i = 0; i < mutate::kMutations; ++i) {
        std::string what;
        const std::string bytes = m.Mutate(original, 64, false, &what);
        SCOPED_TRACE(std::to_string(i) + ": " + what);
        TheDevelopTables.Clear();
        // A marker set after Clear; a refusal must leave it standing.
        TheDevelopTables.replace[2][9] = ReplaceRange{71, 81};
        dir.Write("SingleUnits/Table.dat", bytes);
        // The directory is shared by the whole loop. Without emptying the log, the line of an
        // earlier refusal would satisfy the check for this one.
        dir.Write("error.lst", "");
        const int result = TheDevelopTables.Read("SingleUnits\\Table.dat");
        // 0 would mean that the file was not found, so it fails here as well.
        ASSERT_TRUE(result == 1 || result == -1) << result;
        if (result == -1) {
            ++refused;
            EXPECT_EQ(71, TheDevelopTables.replace[2][9].low);
            EXPECT_NE(std::string::npos, dir.Read("error.lst").find("Table.dat: "));
        }
    }
    // Makes sure that the checks for a refusal have run at least once.
    EXPECT_GT(refused, 0);
}

} // namespace
