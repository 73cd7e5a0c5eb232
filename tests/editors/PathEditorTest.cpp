// The line editor on the headless display: the list rows, the join check of rail stops, the vehicle
// counts and what they cost, that a refused change leaves every line as it was, and how its controls
// stand on the small screen.
#include "support/ControlsFixture.h"

#include "transport/TrackGraph.h"

#include "editors/line/LineCounts.h"
#include "editors/line/LineJoin.h"
#include "editors/line/PathEditor.h"
#include "host/Release.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Bitmap.h"
#include "platform/memory/GeneralSlot.h"
#include "simulation/economy/CensusSeries.h"
#include "transport/transit/BusPath.h"
#include "transport/transit/TransPath.h"
#include "transport/vehicles/CarBaseClass.h"
#include "transport/vehicles/TrainBaseClass.h"
#include "ui/SurfaceWindow.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/ImageMapButton.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/ScrollList.h"
#include "ui/controls/TextButton.h"
#include "ui/controls/TextLabel.h"
#include "world/CensusData.h"
#include "world/units/StationUnitClass.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using tracktest::Chain;
using tracktest::Piece;

namespace {

// Plain buttons are sent this value with their command; the count and carriage buttons get one of
// their area numbers in its place.
constexpr LPARAM kPressed = 10003;

// Holds the platform tracks by station address. The table lives as long as the program, so
// TearDown has to empty it: a later station placed at the same address would otherwise find the
// tracks of a dead one.
std::map<const UnitBaseClass*, std::vector<Track*>>& Platforms() {
    static std::map<const UnitBaseClass*, std::vector<Track*>> table;
    return table;
}

// Slots count from 1, so slot 1 reads index 0. An unknown station, slot 0 and a slot past the end
// give null; the range is checked before the cast, because slot 0 would otherwise turn into a huge
// index.
Track* PlatformOf(const UnitBaseClass* station, int slot) {
    auto it = Platforms().find(station);
    if (it == Platforms().end() || slot < 1 || slot > static_cast<int>(it->second.size()))
        return nullptr;
    return it->second[static_cast<size_t>(slot - 1)];
}

int RailCategory(const UnitBaseClass*) {
    return 1;
}

int Answer = 0; // what the lines' questions are answered
std::vector<std::string> LineNotices;

// Stands in for the message box so that no test waits for a user. The text is kept in order of
// arrival, and Answer is returned only for a yes/no question; a plain notice gets 0 whatever
// Answer holds.
int RecordNotice(const char* text, int yesNo) {
    LineNotices.emplace_back(text);
    return yesNo ? Answer : 0;
}

} // namespace

// Puts test doubles and fixture members into the globals that the line editor and the join check
// read. What SetUp installs there points into this object or its tracks, so TearDown must take it
// out again before the object dies.
class PathEditorTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The expected texts in the tests are made from these entries. Text 1025 turns station 甲站
        // with slot 1 into "甲站 第1線", and the outer line names are what slots 250 (北外線), 251 (西外線)
        // and 253 (東外線) show.
        dir_->Write("Strings.txt",
                    Utf8(u8"1025\t%s 第%d線\n1201\t新增\n1225\t北外線\n1226\t西外線\n1227\t南外線\n"
                         u8"1228\t東外線\n2104\t無法指定，可能是(%s)=>(%s)\n2105\t無法指定，可能是(%s)\n"
                         u8"2106\t聯外鐵路未連接或距離過長。\n2107\t無法指定，可能是路線未連接或距離過長。\n"
                         u8"2108\t\\n每月路線支出:%s\\n\n2109\t修改路線收入:~%dd%s~d\\n市府剩餘資金:%s\n"
                         u8"2110\t修改路線支出:~%dd%s~d\\n市府剩餘資金:%s\n"));
        TheStationTrackFinder = {PlatformOf, RailCategory};
        savedNotice_ = LineNoticeBox;
        LineNoticeBox = RecordNotice;
        LineNotices.clear();
        Answer = 0;
        for (int i = 0; i < 4; ++i) {
            // The four edge lists are swapped for the fixture's own, so a test decides which
            // tracks touch the map's edge; the old pointers are put back in TearDown.
            savedEdges_[i] = TrackEdgeLists[i];
            TrackEdgeLists[i] = &edges_[i];
        }
        for (TrainBaseClass& k : trainKinds_)
            RegisterTrainKind(&k);
        trainKinds_[1].trainType = kTrainRapid;
        // The prices behind the expected balances: 10 for a carriage of the first train kind and 5
        // for a bus. Changing either means working out the balance table again.
        trainKinds_[0].secondValue = 10;
        bus_.secondValue = 5;
        RegisterCarKind(&bus_);
        Census.Reset();
        TheLineEditorView = LineEditorView{};
    }
    void TearDown() override {
        // The order matters here: the editor goes first because it points at lines, then the lines
        // because their stops point at stations, then the stations, and the tracks last.
        editor_.reset();
        TheTransPathManager.Clear();
        TheBusPathManager.Clear();
        stations_.clear();
        Platforms().clear();
        // The tests keep no list of the tracks that Chain and Piece make, so the pool is walked to
        // find and delete them.
        for (void* p = TrackPool.First(); p; p = TrackPool.Next())
            delete static_cast<Track*>(p);
        for (int i = 0; i < 4; ++i) {
            // The lists still hold the addresses of the tracks just deleted, so they are emptied
            // before the old lists return.
            edges_[i].count = 0;
            TrackEdgeLists[i] = savedEdges_[i];
        }
        ClearTrainKinds();
        ClearCarKinds();
        LineNoticeBox = savedNotice_;
        TheStationTrackFinder = {nullptr, nullptr};
        Census.Reset();
        ControlsTest::TearDown();
    }

    // The station is held through a unique_ptr, so the returned pointer stays good when the vector
    // grows. The first track given becomes slot 1, and a name too long for the field is cut by
    // snprintf.
    StationUnitClass* Station(const char* name, std::vector<Track*> platforms) {
        stations_.push_back(std::make_unique<StationUnitClass>(0, 0));
        StationUnitClass* s = stations_.back().get();
        std::snprintf(s->name, sizeof s->name, "%s", name);
        Platforms()[s] = std::move(platforms);
        return s;
    }

    // Builds a line from stops at slot 1 of each station, straight through AddStop and past the
    // join check. That is how a test can have a line such as {a_, c_}, whose stops are not joined.
    // The stop objects are handed to the line and not deleted here.
    TransPath* Line(std::vector<StationUnitClass*> stops) {
        TransPath* line = TheTransPathManager.NewPath(0);
        line->kind = &trainKinds_[0];
        for (StationUnitClass* s : stops)
            EXPECT_EQ(1, line->AddStop(new StopDataClass(s, 1)));
        return line;
    }

    PathEditor& Open() {
        // Top windows go in the order they came.
        editor_.reset();
        // The old editor is reset beforehand because an assignment alone would construct the new
        // one while the old one was still alive.
        editor_ = std::make_unique<PathEditor>();
        editor_->Initialize();
        return *editor_;
    }
    static std::vector<std::string> Rows(const PathEditor& e) {
        std::vector<std::string> rows;
        for (int i = 0; i < e.list->GetCount(); ++i)
            rows.emplace_back(e.list->GetString(i));
        return rows;
    }

    // Two stations on one stretch of rail, a third on a stretch of its own; edge tracks on the north
    // edge join the first stretch, those on the east edge join nothing.
    void World() {
        // The chain gives a_, d_ and b_ pieces 1, 2 and 4 of the same rail, so these three can be
        // joined in any order, while c_ stands on a piece far from the chain.
        std::vector<Track*> rail = Chain(6, 100);
        a_ = Station("甲站", {rail[1]});
        b_ = Station("乙站", {rail[4]});
        d_ = Station("丁站", {rail[2]});
        c_ = Station("丙站", {Piece(400, 400, 420, 400)});
        lone_ = Piece(0, 300, 20, 300);
        // The piece that reaches nothing is put at index 0 and the start of the chain at index 1.
        // A search that gave up after the first edge track would therefore fail, and the tests
        // expect data[1] as the track found.
        edges_[0].Add(lone_);
        edges_[0].Add(rail[0]);
        edges_[3].Add(Piece(600, 0, 620, 0));
    }

    std::unique_ptr<PathEditor> editor_;
    std::vector<std::unique_ptr<StationUnitClass>> stations_;
    TrainBaseClass trainKinds_[2];
    CarBaseClass bus_;
    GeneralSlot edges_[4] = {{8, 8}, {8, 8}, {8, 8}, {8, 8}};
    GeneralSlot* savedEdges_[4] = {};
    int (*savedNotice_)(const char*, int) = nullptr;
    // These stay null until World() has run; a test that uses them without it would be passing
    // null stations.
    StationUnitClass *a_ = nullptr, *b_ = nullptr, *c_ = nullptr, *d_ = nullptr;
    Track* lone_ = nullptr;
};

// Runs each row of the table on a fresh line and compares both the verdict and the notice, which
// must stay empty when the stop is accepted.
TEST_F(PathEditorTest, TheJoinCheckAcceptsJoinedStopsAndNamesWhatIsNotJoined) {
    World();
    struct Case {
        const char* what;
        std::vector<StationUnitClass*> stops;
        StationUnitClass* station;
        uint8_t slot;
        // With insert 1 the new stop goes in front of the given row; with insert 0 it is appended,
        // and row does not choose a place.
        int insert, row;
        bool pass;
        const char* notice;
    };
    // The lines {a_, c_} and {c_, a_} are broken on purpose. Putting b_ before row 0 meets only a_
    // and passes; before row 1 it lands between a_ and c_ and fails on c_. Appended to {c_, a_} it
    // passes, because the old gap between c_ and a_ is not looked at again.
    const Case cases[] = {
        {"an empty line takes any stop", {}, c_, 1, 0, 0, true, ""},
        {"an empty line takes an outer line", {}, nullptr, 253, 0, 0, true, ""},
        {"joined platforms", {a_}, b_, 1, 0, 0, true, ""},
        {"a platform on other rail", {a_}, c_, 1, 0, 0, false, "無法指定，可能是路線未連接或距離過長。"},
        {"inserting at row 0 checks stop 0 only", {a_, c_}, b_, 1, 1, 0, true, ""},
        {"inserting at row 1 checks stop 1 too",
         {a_, c_},
         b_,
         1,
         1,
         1,
         false,
         "無法指定，可能是路線未連接或距離過長。"},
        {"appending checks the last stop", {c_, a_}, b_, 1, 0, 1, true, ""},
        {"an outer line whose edge reaches the last stop", {a_}, nullptr, 250, 0, 0, true, ""},
        {"an outer line whose edge reaches nothing",
         {a_},
         nullptr,
         253,
         0,
         0,
         false,
         "無法指定，可能是(東外線)\n聯外鐵路未連接或距離過長。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransPath* line = Line(c.stops);
        Track* edge = nullptr;
        std::string notice;
        EXPECT_EQ(c.pass, LineJoin::Check(line, c.station, c.slot, c.insert, c.row, &edge, &notice));
        EXPECT_EQ(c.notice, notice);
        // The line is removed after each case, so the next one is again the only line, at index 0.
        TheTransPathManager.DeletePathAt(0, 0);
    }
}

TEST_F(PathEditorTest, AnOuterLineLearnsTheFirstEdgeTrackThatJoins) {
    World();
    // A first stop needs no check: the north line's edge track is found when the next stop comes.
    TransPath* line = TheTransPathManager.NewPath(0);
    // An outer stop has no station. Its object is null until a check finds the edge track, and
    // from then on the object is that track; for a platform stop the object is the station.
    line->AddStop(new StopDataClass(nullptr, 250));
    Track* edge = nullptr;
    std::string notice;
    ASSERT_TRUE(LineJoin::Check(line, a_, 1, 0, 0, &edge, &notice));
    EXPECT_EQ(edges_[0].data[1], line->Stop(0)->object) << "the first edge track reaches nothing";
    // The track found belongs to the stop already on the line, so it is written there. The edge
    // result is for the new stop, and a station needs none.
    EXPECT_EQ(nullptr, edge);

    // Two outer lines: a pair of their edge tracks must be joined.
    TransPath* outer = TheTransPathManager.NewPath(0);
    outer->AddStop(new StopDataClass(nullptr, 250));
    // The north list has two tracks and the east list one, which makes two pairs, and neither is
    // joined yet. The notice names both outer lines because no single one is at fault.
    EXPECT_FALSE(LineJoin::Check(outer, nullptr, 253, 0, 0, &edge, &notice));
    EXPECT_EQ("無法指定，可能是(北外線)=>(東外線)\n聯外鐵路未連接或距離過長。", notice);
    // Joining the east piece to lone_ makes the first pair good. The check then stores lone_ in
    // the existing north stop and returns the east piece through edge, for the stop about to be
    // added.
    tracktest::Join(static_cast<Track*>(edges_[3].data[0]), 1, lone_, 0);
    EXPECT_TRUE(LineJoin::Check(outer, nullptr, 253, 0, 0, &edge, &notice));
    EXPECT_EQ(lone_, outer->Stop(0)->object);
    EXPECT_EQ(edges_[3].data[0], edge);
}

TEST_F(PathEditorTest, TheBalancePricesPurchasesWholeAndRefundsSalesAtEightyPercent) {
    struct Case {
        int carriages, buses;
        int32_t balance;
        const char* label;
    };
    // A positive balance is money to pay. Three carriages cost 3 * 10 = 30, and three sold return
    // 30 * 0.8 = 24, shown as -24. In the last row -8 for the carriage and +10 for two buses give
    // 2; netting the full prices first would give 0, so the cut is taken kind by kind. A balance
    // of 0 carries the income label.
    const Case cases[] = {
        {3, 0, 30, "修改路線支出"}, {-3, 0, -24, "修改路線收入"}, {0, -1, -4, "修改路線收入"},
        {2, 3, 35, "修改路線支出"}, {0, 0, 0, "修改路線收入"},    {-1, 2, 2, "修改路線支出"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        LineCounts counts;
        counts.Allocate();
        counts.AddCarriages(&trainKinds_[0], c.carriages);
        counts.AddBuses(&bus_, c.buses);
        EXPECT_EQ(c.balance, counts.Balance());
        EXPECT_NE(std::string::npos, counts.Summary().find(c.label)) << counts.Summary();
    }
}

// A booking goes to the month's construction spending and leaves the funds value itself alone. A
// refund is negative spending: 1000 - (-24) = 1024.
TEST_F(PathEditorTest, TheRefundForSoldVehiclesReachesTheFunds) {
    Census.values[series::kFunds][0] = 1000.0f;
    const float transitIncome = Census.values[series::kTransitIncome][1];
    LineCounts::Book(-24);
    // What the monthly close adds to the cash: the balance less the month's spending.
    EXPECT_FLOAT_EQ(1024.0f, Census.values[series::kFunds][0] - Census.values[series::kConstruction][0]);
    EXPECT_FLOAT_EQ(transitIncome, Census.values[series::kTransitIncome][1]) << "booked as lower income";
    LineCounts::Book(30);
    // Bookings add up: spending is now -24 + 30 = 6, so 1000 - 6 = 994 remains.
    EXPECT_FLOAT_EQ(994.0f, Census.values[series::kFunds][0] - Census.values[series::kConstruction][0]);
}

TEST_F(PathEditorTest, TheListShowsOneRowPerLineAndOnePerStopInEditMode) {
    World();
    TransPath* joined = Line({a_, b_});
    joined->trainCount = 2;
    std::snprintf(joined->name, sizeof joined->name, "%s", "東線");
    TransPath* single = Line({c_});
    std::snprintf(single->name, sizeof single->name, "%s", "西線");
    TransPath* bullet = Line({a_, b_});
    // The kind is entered in the high-speed table as well as set on the line, so that this third
    // line, joined like the first, is left out of the list for its kind alone.
    HighSpeedTrainKinds[0] = &trainKinds_[1];
    HighSpeedTrainKindCount = 1;
    bullet->kind = &trainKinds_[1];
    // The stop is given its edge track at once, as if a join check had already run. Slot 251 is
    // what makes its row read 西外線 in edit mode.
    joined->AddStop(new StopDataClass(edges_[0].data[1], 251));
    PathEditor& e = Open();
    // The number after the slash is the line's train count, here 2 and 0. The carriage value is
    // read from the line, so the test fixes the row's layout and not that figure.
    const std::vector<std::string> lines = {
        "000 O 東線 0/2  " + std::to_string(joined->CarriageValue()),
        "001 X 西線 0/0  " + std::to_string(single->CarriageValue()),
    };
    EXPECT_EQ(lines, Rows(e)) << "the high-speed line is not listed";
    // The first listed line is selected on opening, which is why the edit command can follow
    // without choosing a row.
    EXPECT_EQ(joined, e.rail);
    e.OnCommand(PathEditor::kEdit, kPressed);
    EXPECT_EQ((std::vector<std::string>{"甲站 第1線", "乙站 第1線", "西外線"}), Rows(e));
    e.OnCommand(PathEditor::kBack, kPressed);
    EXPECT_EQ(lines, Rows(e));
    EXPECT_FALSE(e.flags & PathEditor::kEditMode);
}

TEST_F(PathEditorTest, CountsFollowTheTrainsAndCarriagesAndDeletingALineSellsItsVehicles) {
    World();
    TransPath* line = Line({a_, b_});
    line->trainCount = 1;
    PathEditor& e = Open();
    e.OnCommand(PathEditor::kEdit, kPressed);
    struct Step {
        uint16_t button;
        int area;
        uint32_t trains, carriages;
        int counted;
    };
    // The editor counts carriages bought less carriages sold, which is trains * carriages minus
    // the one carriage the line had on opening: 2*1-1 = 1, 2*2-1 = 3, 1*2-1 = 1 and 0*2-1 = -1.
    // Adding a carriage to a line of two trains therefore buys two.
    const Step steps[] = {
        {PathEditor::kCount, PathEditor::kIncrease, 2, 1, 1},
        {PathEditor::kCarriages, PathEditor::kIncrease, 2, 2, 3},
        {PathEditor::kCount, PathEditor::kDecrease, 1, 2, 1},
        {PathEditor::kCount, PathEditor::kMinimum, 0, 2, -1},
    };
    for (const Step& s : steps) {
        e.OnCommand(s.button, s.area);
        EXPECT_EQ(s.trains, line->trainCount);
        EXPECT_EQ(s.carriages, line->carriages);
        EXPECT_EQ(s.counted, e.counts.Carriages(&trainKinds_[0]));
    }
    e.OnCommand(PathEditor::kCount, PathEditor::kMaximum);
    const int most = line->MaxTrains();
    EXPECT_EQ(static_cast<uint32_t>(most), line->trainCount);
    // The last step left the count at -1 with two carriages to a train, so filling the line from
    // zero trains adds 2 * most.
    EXPECT_EQ(-1 + 2 * most, e.counts.Carriages(&trainKinds_[0]));
    const int before = e.counts.Carriages(&trainKinds_[0]);
    const int sold = static_cast<int>(line->trainCount * line->carriages);
    e.OnCommand(PathEditor::kBack, kPressed);
    // Back in the list of lines, the delete command removes the whole line; in edit mode the same
    // button is about a stop and asks first.
    e.OnCommand(PathEditor::kDelete, kPressed);
    EXPECT_EQ(0, TheTransPathManager.GetCount(0));
    // Selling all the line had brings the count back to -1, the carriage it started with. That is
    // worth -(10 * 0.8) = -8, hence the negative balance asserted below.
    EXPECT_EQ(before - sold, e.counts.Carriages(&trainKinds_[0]));
    EXPECT_TRUE(LineNotices.empty()) << "a line is deleted without a question";
    // Closing the editor is the only charge: the month's spending takes the balance, a refund too.
    const int32_t balance = e.counts.Balance();
    ASSERT_LT(balance, 0);
    e.Terminate();
    EXPECT_FLOAT_EQ(static_cast<float>(balance), Census.values[series::kConstruction][0]);
    EXPECT_FALSE(LineEditorOpen);
}

TEST_F(PathEditorTest, ARefusedChangeLeavesEveryLineAsItWas) {
    World();
    TransPath* line = Line({a_, b_, d_});
    TransPath* other = Line({a_});
    PathEditor& e = Open();
    // The count is set on the line directly, past the editor, so its purchase counts stay at 0 and
    // the next increase has no room left.
    line->trainCount = static_cast<uint32_t>(line->MaxTrains());
    e.OnCommand(PathEditor::kEdit, kPressed);
    // Takes in the name, both counts and the object and slot of every stop on both lines, so that
    // a half-made change, such as an edge track stored in a stop, would show up too.
    auto snapshot = [&] {
        std::vector<std::string> s;
        for (TransPath* p : {line, other}) {
            std::string t = std::string(p->name) + "|" + std::to_string(p->trainCount) + "|" +
                            std::to_string(p->carriages);
            for (int i = 0; i < p->StopCount(); ++i)
                t += "|" + std::to_string(reinterpret_cast<uintptr_t>(p->Stop(i)->object)) + "/" +
                     std::to_string(p->Stop(i)->slot);
            s.push_back(t);
        }
        return s;
    };
    const auto before = snapshot();
    const auto rows = Rows(e);

    e.pendingStation = c_; // on rail of its own
    e.pendingSlot = 1;
    e.AddPendingStop();
    EXPECT_EQ("無法指定，可能是路線未連接或距離過長。", e.lastNotice);
    // Slot 0 with a good station adds nothing and says nothing; the notice count of four below
    // proves the silence, as it does for the press outside the areas.
    e.pendingSlot = 0; // no platform under the mouse
    e.pendingStation = b_;
    e.AddPendingStop();
    e.OnCommand(PathEditor::kEast, kPressed);
    EXPECT_EQ("無法指定，可能是(東外線)\n聯外鐵路未連接或距離過長。", e.lastNotice);
    e.OnCommand(PathEditor::kCount, PathEditor::kIncrease + 100); // no area
    e.OnCommand(PathEditor::kCount, PathEditor::kIncrease);
    // The recorder returns this to the removal question, so the chosen stop must survive.
    Answer = 0;
    e.list->SetCurSel(1);
    e.OnCommand(PathEditor::kDelete, kPressed); // asked first, and answered no

    // The two joins, the count past the line's room, and the question before the removal.
    ASSERT_EQ(4u, LineNotices.size());
    EXPECT_NE(std::string::npos, LineNotices[2].find("路線長度只能容納")) << LineNotices[2];
    EXPECT_NE(std::string::npos, LineNotices[3].find("是否確定要移除")) << LineNotices[3];
    EXPECT_EQ(before, snapshot());
    EXPECT_EQ(rows, Rows(e));
    EXPECT_EQ(0, e.counts.Carriages(&trainKinds_[0]));
    EXPECT_EQ(0, e.counts.Balance());
}

TEST_F(PathEditorTest, AJoinedStopIsAddedOrInsertedWithItsRow) {
    World();
    TransPath* line = Line({a_});
    PathEditor& e = Open();
    e.OnCommand(PathEditor::kEdit, kPressed);
    e.pendingStation = b_;
    e.pendingSlot = 1;
    e.AddPendingStop();
    EXPECT_EQ((std::vector<std::string>{"甲站 第1線", "乙站 第1線"}), Rows(e));
    // With the box ticked and row 0 chosen, the north line goes in front of 甲站 and not at the end.
    // Its edge track is found in the same step, since a_ is already there to be joined to.
    e.insertBox->SetChecked(1);
    e.list->SetCurSel(0);
    e.OnCommand(PathEditor::kNorth, kPressed);
    EXPECT_EQ((std::vector<std::string>{"北外線", "甲站 第1線", "乙站 第1線"}), Rows(e));
    ASSERT_EQ(3, line->StopCount());
    EXPECT_EQ(250, line->Stop(0)->slot);
    EXPECT_EQ(edges_[0].data[1], line->Stop(0)->object) << "the edge track that reaches stop 0";
}

// Changes one choice in each group, closes and reopens the editor, and then does the same again
// with the bus routes cleared in between, after which the starting choices must be back.
TEST_F(PathEditorTest, TheViewAndChoicesOutliveTheVisitUntilTheRoutesAreCleared) {
    PathEditor& e = Open();
    e.overlayBoxes[2]->SetChecked(0);
    e.overlayBoxes[0]->SetChecked(1);
    e.listButtons[2]->SetChecked(1);
    e.demandButtons[3]->SetChecked(1);
    e.viewButtons[12]->SetChecked(1);
    e.Terminate();
    // Open destroys the previous editor, so e must not be used from here on.
    PathEditor& again = Open();
    EXPECT_EQ(1, again.overlayBoxes[0]->GetChecked());
    EXPECT_EQ(0, again.overlayBoxes[2]->GetChecked());
    EXPECT_EQ(2, again.GetListKind());
    EXPECT_EQ(1, again.demandButtons[3]->GetChecked());
    EXPECT_EQ(1, again.viewButtons[12]->GetChecked());
    again.Terminate();
    // The clear comes after the second editor has been closed and before the third is built, so
    // what fresh shows is what the clear left behind.
    TheBusPathManager.Clear();
    PathEditor& fresh = Open();
    EXPECT_EQ(0, fresh.GetListKind());
    EXPECT_EQ(1, fresh.overlayBoxes[2]->GetChecked());
    EXPECT_EQ(1, fresh.demandButtons[0]->GetChecked());
}

// On the small screen (the fixture's 800 x 600) every control lies inside the screen and no two of
// them cover each other or the overview map.
TEST_F(PathEditorTest, EveryControlStandsOnTheSmallScreenClearOfTheOthers) {
    PathEditor& e = Open();
    std::vector<std::pair<std::string, RECT>> placed = {{"map", RECT{279, 20, 779, 520}}};
    auto add = [&](const std::string& name, const Control* c) {
        ASSERT_NE(nullptr, c) << name;
        placed.emplace_back(name, RECT{c->left, c->top, c->right, c->bottom});
    };
    add("list", e.list);
    add("kinds", e.kinds);
    add("insert", e.insertBox);
    add("count", e.countButton);
    add("carriages", e.carriageButton);
    add("cost", e.costLabel);
    for (int i = 0; i < 5; ++i)
        add("button " + std::to_string(i), e.buttons[i]);
    for (int i = 0; i < 3; ++i) {
        add("overlay " + std::to_string(i), e.overlayBoxes[i]);
        add("list kind " + std::to_string(i), e.listButtons[i]);
    }
    for (int i = 0; i < 4; ++i)
        add("outer " + std::to_string(i), e.outerButtons[i]);
    // Indices 8 and 9 are passed over; the other fifteen must exist, because add reports a null
    // control.
    for (int i = 0; i < 17; ++i)
        if (i < 8 || i >= 10)
            add("view " + std::to_string(i), e.viewButtons[i]);
    for (int i = 0; i < 5; ++i)
        add("demand " + std::to_string(i), e.demandButtons[i]);
    for (size_t i = 0; i < placed.size(); ++i) {
        const auto& [name, r] = placed[i];
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 800 && r.bottom <= 600 && r.left < r.right &&
                    r.top < r.bottom)
            << name << " at (" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
        // Comparing with earlier entries alone tests each pair once and no control against itself.
        // The comparisons are strict, so controls that share an edge do not count as covering each
        // other.
        for (size_t j = 0; j < i; ++j) {
            const RECT& o = placed[j].second;
            EXPECT_FALSE(r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom)
                << name << " covers " << placed[j].first;
        }
    }
}

// The count buttons' captions are drawn in the interface's text colour on the generated number
// picture: every pixel the caption changes must stand well apart in brightness from what was there.
TEST_F(PathEditorTest, TheCountCaptionsReadOnTheirButton) {
    // The generated picture, read as the front end reads it from the data folder.
    const std::string path = std::string(ZV_TEST_DATA_DIR) + "/Collection/NumButton.bmp";
    std::filesystem::copy_file(path, "NumButton.bmp");
    DDSURFACEDESC desc{};
    LPDIRECTDRAWSURFACE picture = LoadBitmap(DirectDrawObject, "NumButton.bmp", &desc, DDSD_CKSRCBLT,
                                             DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(nullptr, picture) << path;
    LPDIRECTDRAWSURFACE saved = NumButtonSurface;
    // The picture is set before the editor opens, so that its buttons are drawn on it and not on
    // whatever the fixture had.
    NumButtonSurface = picture;
    World();
    TransPath* line = Line({a_, b_});
    line->trainCount = 2;
    PathEditor& e = Open();
    e.OnCommand(PathEditor::kEdit, kPressed);
    LPDIRECTDRAWSURFACE target = static_cast<SurfaceWindow*>(e.panel)->surface;
    // The weights add up to 1000, so the result runs from 0 to 255: white gives 255 and full green
    // alone 255 * 587 / 1000 = 149. Palette indices say nothing about brightness, hence the way
    // through RGB.
    auto brightness = [](uint8_t index) {
        const COLORREF c = PaletteIndexToRGB(index);
        return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
    };
    for (ImageMapButton* b : {e.countButton, e.carriageButton}) {
        // Draws the button with the caption and copies its rectangle from the panel's surface, one
        // byte a pixel. Pitch, not the width, leads from one row to the next.
        auto grab = [&](const char* caption) {
            b->SetText(caption, 0);
            b->Draw();
            std::vector<uint8_t> pixels;
            for (int y = b->top; y < b->bottom; ++y)
                for (int x = b->left; x < b->right; ++x)
                    pixels.push_back(target->Bits()[y * target->Pitch() + x]);
            return pixels;
        };
        const std::vector<uint8_t> bare = grab("");
        const std::vector<uint8_t> shown = grab("88");
        int changed = 0, faint = 0;
        for (size_t i = 0; i < bare.size(); ++i)
            if (bare[i] != shown[i]) {
                ++changed;
                faint += std::abs(brightness(shown[i]) - brightness(bare[i])) < 100;
            }
        // Without this lower bound a caption that was not drawn at all would pass, as no changed
        // pixel means no faint one.
        EXPECT_GT(changed, 20) << "the caption and its + and - are drawn";
        EXPECT_EQ(0, faint) << "of " << changed << " caption pixels";
    }
    // The editor is closed while the picture still exists; only then is the old surface put back
    // and the picture released.
    e.Terminate();
    NumButtonSurface = saved;
    SafeRelease(picture);
}
