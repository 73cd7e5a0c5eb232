// The command panel over the generated catalogue and interface pictures: its pages and their enabling
// under the tool limits, the catalogue lists, the commands each control posts to the game screen,
// the save page, the status strip and its tooltips, and the tool sub-panels it opens.
#include "support/ControlsFixture.h"

#include "game/GameWorldSetup.h"
#include "game/panel/CommandPanel.h"
#include "game/panel/PanelCatalogue.h"
#include "game/panel/PanelStatus.h"
#include "game/subpanels/ChoicePanels.h"
#include "game/subpanels/FrameRadioButton.h"
#include "game/subpanels/WayToolPanel.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/ImagePack.h"
#include "platform/text/NumberFormat.h"
#include "platform/text/StringResources.h"
#include "simulation/CityLevel.h"
#include "support/DatagenFolder.h"
#include "ui/controls/CaptionBitmapButton.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/RadioButton.h"
#include "world/CensusData.h"
#include "world/CityState.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr LPARAM Main(uint32_t command, uint32_t argument) {
    return static_cast<LPARAM>(command << 16 | argument);
}
constexpr LPARAM kChecked = (CheckBox::kChangedCode << 16) | 1;

class CommandPanelTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        data = std::make_unique<datatest::LinkedDataFolder>();
        InstallGameWorld();
        LoadGameCatalogues();
        InterfaceIFC = new ImagePack("Interface86.ICF", "Collection");
        Census.Reset();
        ResetCalendar();
        TheCityLevel.Start(1);
        panel = std::make_unique<CommandPanel>(nullptr, CommandPanel::kId, screen.get());
        Notices();
    }
    void TearDown() override {
        panel.reset();
        delete InterfaceIFC;
        InterfaceIFC = nullptr;
        Deliver();
        ReleaseGameCatalogues();
        TheCityLevel.Start(0);
        Census.Reset();
        data.reset();
        ControlsTest::TearDown();
    }
    // The commands the panel posted to the screen since the last call.
    std::vector<LPARAM> Posted() {
        std::vector<LPARAM> out;
        for (const Notice& n : Notices())
            if (n.id == CommandPanel::kId)
                out.push_back(n.value);
        return out;
    }
    // A page button clicked as the player does: it checks and notifies.
    void Press(int i) {
        ASSERT_NE(nullptr, panel->pageButtons[i]);
        panel->pageButtons[i]->SetChecked(1);
        Deliver();
    }
    template <class T> T* Sub() { return dynamic_cast<T*>(panel->host.current); }
    // Checks a sub-panel's button and lets its notice reach the panel and the panel's reach the screen.
    std::vector<LPARAM> Choose(RadioButton* button) {
        button->SetChecked(1);
        return Posted();
    }
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int32_t i = 0; i < panel->list->GetCount(); ++i)
            rows.emplace_back(panel->list->GetString(i));
        return rows;
    }

    std::unique_ptr<datatest::LinkedDataFolder> data;
    std::unique_ptr<CommandPanel> panel;
};

TEST_F(CommandPanelTest, ThePanelSitsOnTheBottomEdgeWithSpeedFiveAndRunningTime) {
    EXPECT_EQ(600, panel->bottom);
    EXPECT_EQ(400 - panel->Width() / 2, panel->left);
    EXPECT_EQ(1, panel->resumeButton->GetChecked());
    EXPECT_EQ(1, panel->speedButtons[1]->GetChecked());
    EXPECT_EQ(1, panel->powerBox->GetChecked());
    // Page 0: six blank, disabled places and no command.
    for (BitmapRadioButton* b : panel->pageButtons) {
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(0, b->GetId());
        EXPECT_EQ(0, b->enabled);
    }
    EXPECT_EQ(CommandPanel::kNoCommand, panel->command);
}

TEST_F(CommandPanelTest, PagesShowTheirButtonsAndBlankTheRest) {
    struct Case {
        int page;
        std::vector<uint16_t> ids;
    };
    const Case cases[] = {{1, {1, 2, 3, 4, 5, 6}},
                          {2, {17, 18, 19, 20, 21, 22}},
                          {3, {33, 34, 35, 0, 0, 0}},
                          {5, {65, 66, 67, 68, 69, 70}},
                          {6, {49, 50, 51, 52, 53, 54}}};
    for (const Case& c : cases) {
        panel->ShowPage(c.page);
        Deliver();
        for (int i = 0; i < 6; ++i) {
            ASSERT_NE(nullptr, panel->pageButtons[i]) << c.page << " " << i;
            EXPECT_EQ(c.ids[i], panel->pageButtons[i]->GetId()) << c.page << " " << i;
            if (c.ids[i] == 0) {
                EXPECT_EQ(0, panel->pageButtons[i]->enabled);
            }
        }
    }
}

// The catalogue's kinds of one category offered within a grade limit, counted here by hand.
int Offered(int category, int limit) {
    int n = 0;
    for (BuildingType* t : GameBuildings.types)
        if (t->kind != 0 && t->info.category == category && t->info.grade != 0 && t->info.grade <= limit)
            ++n;
    return n;
}

TEST_F(CommandPanelTest, PublicBuildingButtonsFollowTheLimitsOfTheRank) {
    ASSERT_GT(Offered(kCategoryHospital, 3), 0);
    ASSERT_GT(Offered(kCategoryPolice, 3) + Offered(kCategoryFire, 3), 0);
    // No hospital grade at limit 0: health is greyed while safety stays offered.
    uint16_t limits[13] = {0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0x041F, 0x01FF};
    panel->SetToolParams(limits);
    panel->ShowPage(1);
    Deliver();
    EXPECT_EQ(0, panel->pageButtons[2]->enabled);
    EXPECT_EQ(1, panel->pageButtons[0]->enabled);
    EXPECT_EQ(1, panel->pageButtons[5]->enabled);
    // Every rank's own limits: a button is offered exactly when the catalogue has a kind for it.
    for (int rank = 0; rank < CityLevel::kRanks; ++rank) {
        const uint16_t* l = CityLevel::ToolParams(rank);
        panel->SetToolParams(l);
        panel->ShowPage(1);
        Deliver();
        const int expected[5] = {Offered(kCategoryPolice, l[4]) + Offered(kCategoryFire, l[3]),
                                 Offered(kCategorySchool, l[1]) + Offered(kCategoryLibrary, l[2]),
                                 Offered(kCategoryHospital, l[0]), Offered(kCategoryReligion, l[5]), 1};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(expected[i] > 0 ? 1 : 0, panel->pageButtons[i]->enabled) << "rank " << rank << " " << i;
    }
    // The generated services are of the first grade: a new city (rank 0, no libraries and no
    // religion yet) already builds safety, schools and hospitals, and the next rank adds the rest.
    const int shown[2][4] = {{1, 1, 1, 0}, {1, 1, 1, 1}};
    for (int rank = 0; rank < 2; ++rank) {
        panel->SetToolParams(CityLevel::ToolParams(rank));
        panel->ShowPage(1);
        Deliver();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(shown[rank][i], panel->pageButtons[i]->enabled) << "rank " << rank << " " << i;
    }
    EXPECT_EQ(0, Offered(kCategoryLibrary, CityLevel::ToolParams(0)[2]));
    EXPECT_GT(Offered(kCategoryLibrary, CityLevel::ToolParams(1)[2]), 0);
}

TEST_F(CommandPanelTest, TheBuildingListHoldsTheGroupsKindsSortedByNameAndPostsTheSelectedOne) {
    panel->ShowPage(1);
    Posted();
    Press(2); // health
    ASSERT_EQ(257u, panel->command);
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(static_cast<size_t>(Offered(kCategoryHospital, 3)), rows.size());
    std::set<int> seen;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int k = PanelCatalogue::RowNumber(rows[i].c_str());
        ASSERT_GE(k, 0);
        ASSERT_LT(k, static_cast<int>(GameBuildings.types.size()));
        EXPECT_EQ(kCategoryHospital, GameBuildings.types[k]->info.category);
        EXPECT_TRUE(seen.insert(k).second);
        if (i > 0) {
            EXPECT_LE(rows[i - 1].substr(4), rows[i].substr(4));
        }
    }
    EXPECT_EQ(4, panel->list->textOffset);
    const int first = PanelCatalogue::RowNumber(rows[0].c_str());
    EXPECT_EQ(std::vector<LPARAM>{Main(257, first)}, Posted());

    // The same button once more: the list stands and nothing is posted.
    panel->OnCommand(3, 1);
    EXPECT_TRUE(Posted().empty());

    // A click on the last row posts its kind and is remembered for the next opening of the page.
    const int32_t last = panel->list->GetCount() - 1;
    panel->list->SetCurSel(last);
    panel->OnCommand(CommandPanel::kListId, ListBox::kSelectCode);
    EXPECT_EQ(std::vector<LPARAM>{Main(257, PanelCatalogue::RowNumber(rows.back().c_str()))}, Posted());
    EXPECT_EQ(last, panel->buildingRows[2]);
}

TEST_F(CommandPanelTest, AKindWithoutAnInformationNameIsListedUnderItsFileName) {
    BuildingType* type = nullptr;
    for (BuildingType* t : GameBuildings.types)
        if (t->kind != 0 && t->info.category == kCategoryReligion && t->info.grade == 1)
            type = t;
    ASSERT_NE(nullptr, type);
    std::snprintf(type->info.name, sizeof type->info.name, "(null)");
    bool found = false;
    for (const std::string& row : PanelCatalogue::BuildingRows(3, CityLevel::ToolParams(5)))
        found |= row.substr(4) == type->kindName;
    EXPECT_TRUE(found);
}

TEST_F(CommandPanelTest, TransportButtonsPostTheirToolAndList) {
    // The page opens its remembered first button, the ways.
    panel->ShowPage(2);
    std::vector<LPARAM> posted = Posted();
    EXPECT_EQ(258u, panel->command);
    ASSERT_NE(nullptr, Sub<WayToolPanel>());
    EXPECT_EQ(1, panel->list->hidden);
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(Main(275, 0), posted.front());
    Press(2);
    EXPECT_EQ(265u, panel->command);
    EXPECT_EQ(nullptr, panel->host.current);
    EXPECT_EQ(0, panel->list->hidden);
    ASSERT_EQ(1, panel->list->GetCount());
    EXPECT_STREQ(std::string("公車站").c_str(), panel->list->GetString(0));
    EXPECT_EQ((std::vector<LPARAM>{Main(275, 2), Main(265, 0)}), Posted());
}

// The tip of a listed kind fills its grade, cost and upkeep into the text's own format: the grade's
// name and the format must not share one text buffer.
TEST_F(CommandPanelTest, ListTipsNameTheGradeInTheirOwnFormat) {
    // The tip opens with the format's text up to its first field, then one of the grade names and the
    // format's next line.
    auto opensWithAGrade = [](unsigned format, const char* tip) {
        char fmt[StringBufferSize] = {};
        if (!LoadStringBuf(format, fmt) || !std::strstr(fmt, "%s\n"))
            return false;
        const char* field = std::strstr(fmt, "%s\n");
        const std::string head(fmt, static_cast<size_t>(field - fmt));
        for (UINT grade = 3040; grade <= 3043; ++grade) {
            char name[StringBufferSize] = {};
            if (LoadStringBuf(grade, name) && std::string(tip).rfind(head + name + "\n", 0) == 0)
                return true;
        }
        return false;
    };
    panel->ShowPage(2);
    Press(3); // train stations
    ASSERT_EQ(263u, panel->command);
    EXPECT_TRUE(opensWithAGrade(2025, panel->itemTip)) << panel->itemTip;
    EXPECT_EQ(nullptr, std::strstr(panel->itemTip, "%"));

    panel->ShowPage(1);
    Press(2); // health
    ASSERT_EQ(257u, panel->command);
    EXPECT_TRUE(opensWithAGrade(2024, panel->itemTip)) << panel->itemTip;
    EXPECT_EQ(nullptr, std::strstr(panel->itemTip, "%"));
}

TEST_F(CommandPanelTest, PauseAndResumeAreOneGroupAndSpeedsPostTheirIds) {
    panel->pauseButton->SetChecked(1);
    Deliver();
    EXPECT_EQ(0, panel->resumeButton->GetChecked());
    panel->speedButtons[3]->SetChecked(1);
    EXPECT_EQ((std::vector<LPARAM>{Main(289, 0), Main(301, 0)}), Posted());
    EXPECT_EQ(0, panel->speedButtons[1]->GetChecked());
}

TEST_F(CommandPanelTest, TheSavePageFillsTheEditLineAndOkSavesUnderIt) {
    fs::remove("SaveGame");
    fs::create_directory("SaveGame");
    for (const char* name : {"Harbour.zvs", "Alpha.zvs", "notes.txt"})
        std::ofstream(fs::path("SaveGame") / name) << "x";
    panel->ShowPage(6);
    Notices();
    Press(1);
    EXPECT_EQ(291u, panel->command);
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Harbour"}), Rows());
    EXPECT_EQ(0, panel->edit->hidden);
    EXPECT_EQ(0, panel->okButton->hidden);
    EXPECT_EQ(std::vector<LPARAM>{Main(256, 0)}, Posted());
    // A row fills the edit line and posts nothing.
    panel->list->SetCurSel(1);
    panel->OnCommand(CommandPanel::kListId, ListBox::kSelectCode);
    EXPECT_STREQ("Harbour", panel->GetEditText());
    EXPECT_TRUE(Posted().empty());
    // OK posts the save command and the panel goes back to no command.
    panel->OnCommand(CommandPanel::kOkId, CheckBox::kChangedCode);
    EXPECT_EQ(std::vector<LPARAM>{Main(291, 0)}, Posted());
    EXPECT_EQ(CommandPanel::kNoCommand, panel->command);
    EXPECT_EQ(1, panel->edit->hidden);
    // The edit line losing the focus does the same.
    panel->ShowSavePage();
    panel->OnNotify(CommandPanel::kEditId, 0);
    EXPECT_EQ(std::vector<LPARAM>{Main(291, 0)}, Posted());
    EXPECT_EQ(CommandPanel::kNoCommand, panel->command);
}

TEST_F(CommandPanelTest, AClickOnAnEmptyListPostsNothing) {
    fs::remove("SaveGame");
    panel->ShowSavePage();
    ASSERT_EQ(0, panel->list->GetCount());
    panel->OnCommand(CommandPanel::kListId, ListBox::kSelectCode);
    EXPECT_TRUE(Posted().empty());
    EXPECT_STREQ("", panel->GetEditText());
}

TEST_F(CommandPanelTest, ZoningSubPanelGreysTheCapitalAndPostsShiftedZoneCodes) {
    panel->ShowPage(3);
    Press(0);
    auto* zoning = Sub<ZoningPanel>();
    ASSERT_NE(nullptr, zoning);
    ASSERT_EQ(10u, zoning->buttons.size());
    EXPECT_EQ(0, zoning->buttons[9]->enabled);
    Posted();
    struct Case {
        int index;
        uint32_t zone;
    };
    for (const Case c : {Case{1, 1}, Case{4, 9}, Case{5, 4}, Case{8, 7}})
        EXPECT_EQ(std::vector<LPARAM>{Main(261, c.zone)}, Choose(zoning->buttons[c.index])) << c.index;
    // A remembered capital reopens with "取消分區" checked while the capital is not offered.
    panel->host.memory[SubPanelHost::kZoning] = 9;
    panel->ShowFloorTools();
    panel->ShowZoneTools();
    zoning = Sub<ZoningPanel>();
    ASSERT_NE(nullptr, zoning);
    EXPECT_EQ(1, zoning->buttons[0]->GetChecked());
    // New limits that offer the capital cancel the zoning tool and open it again with them.
    uint16_t limits[13] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 0x041F, 0x03FF};
    panel->SetToolParams(limits);
    Deliver();
    zoning = Sub<ZoningPanel>();
    ASSERT_NE(nullptr, zoning);
    EXPECT_EQ(1, zoning->buttons[9]->enabled);
    EXPECT_EQ(1, zoning->buttons[9]->GetChecked());
    // The first rank offers the three basic zones and "預定地", nothing after it.
    panel->SetToolParams(CityLevel::ToolParams(0));
    Deliver();
    zoning = Sub<ZoningPanel>();
    ASSERT_NE(nullptr, zoning);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(i <= 4 ? 1 : 0, zoning->buttons[i]->enabled) << i;
}

TEST_F(CommandPanelTest, WaySubPanelGreysWhatTheEnableWordLeavesOut) {
    struct Case {
        uint16_t enable;
        uint32_t start;
        int ways;       // enabled way types, counted from the first
        int heights;    // enabled heights
        int checkedWay; // after opening with the start value
    };
    for (const Case c : {Case{0x041F, 0x0304, 5, 4, 4}, Case{0x0207, 0x0304, 3, 2, 0}}) {
        WayToolPanel way(59, 48, 347, 184, c.start, c.enable, 20031, panel.get());
        for (int i = 0; i < WayToolPanel::kWays; ++i)
            EXPECT_EQ(i < c.ways ? 1 : 0, way.ways[i]->enabled) << c.enable << " way " << i;
        for (int j = 0; j < WayToolPanel::kHeights; ++j)
            EXPECT_EQ(j < c.heights ? 1 : 0, way.heights[j]->enabled) << c.enable << " height " << j;
        EXPECT_EQ(1, way.ways[c.checkedWay]->GetChecked());
        EXPECT_EQ(c.heights == 4 ? 1 : 0, way.heights[3]->GetChecked());
        // The highest height sits at the top of the right-hand column, the first at its bottom.
        EXPECT_LT(way.heights[3]->top, way.heights[0]->top);
        EXPECT_EQ(way.Width() - way.pictureW, way.heights[0]->left);
    }
}

TEST_F(CommandPanelTest, WayAndHeightChoicesPostTheirOwnCommandsAndAreRememberedApart) {
    panel->ShowPage(2);
    Press(0);
    auto* way = Sub<WayToolPanel>();
    ASSERT_NE(nullptr, way);
    Posted();
    EXPECT_EQ(std::vector<LPARAM>{Main(258, 2)}, Choose(way->ways[2]));
    EXPECT_EQ(std::vector<LPARAM>{Main(267, 1)}, Choose(way->heights[1]));
    EXPECT_EQ(1, way->ways[2]->GetChecked());
    // Another sub-panel and back: the way panel opens with both choices of its own kind.
    panel->ShowBusStopList();
    EXPECT_EQ(nullptr, Sub<WayToolPanel>());
    panel->ShowRoadTools();
    way = Sub<WayToolPanel>();
    ASSERT_NE(nullptr, way);
    EXPECT_EQ(1, way->ways[2]->GetChecked());
    EXPECT_EQ(1, way->heights[1]->GetChecked());
}

TEST_F(CommandPanelTest, ChoiceSubPanelsPostTheirMappedValues) {
    panel->ShowDisasterTools();
    auto* disasters = Sub<DisasterPanel>();
    ASSERT_NE(nullptr, disasters);
    Posted();
    EXPECT_EQ(std::vector<LPARAM>{Main(304, 4)}, Choose(disasters->buttons[1])); // an epidemic
    EXPECT_EQ(std::vector<LPARAM>{Main(304, 5)}, Choose(disasters->buttons[3]));
    panel->ShowDrillTools();
    auto* drills = Sub<DrillPanel>();
    ASSERT_NE(nullptr, drills);
    Posted();
    EXPECT_EQ(std::vector<LPARAM>{Main(304, 8)}, Choose(drills->buttons[1]));
    panel->ShowIndexMap();
    auto* view = Sub<DataViewPanel>();
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(15u, view->buttons.size());
    for (RadioButton* b : view->buttons)
        EXPECT_NE(4099, b->GetId());
    Posted();
    EXPECT_EQ(std::vector<LPARAM>{Main(273, 4)}, Choose(view->buttons[3])); // "密度" after "便利"
    panel->ShowRemoveTools(5);
    auto* removal = Sub<DemolitionPanel>();
    ASSERT_NE(nullptr, removal);
    EXPECT_EQ(1, removal->buttons[5]->GetChecked());
    Posted();
    EXPECT_EQ(std::vector<LPARAM>{Main(272, 1)}, Choose(removal->buttons[1]));
}

TEST_F(CommandPanelTest, TheLayerBrushSendsZeroForTheFirstFloorWhateverTheSecondGroupHolds) {
    panel->ShowPage(3);
    Press(1);
    auto* layers = Sub<LayerSelectorPanel>();
    ASSERT_NE(nullptr, layers);
    Posted();
    EXPECT_EQ(std::vector<LPARAM>{Main(259, 0)}, Choose(layers->levels[2]));
    EXPECT_EQ(std::vector<LPARAM>{Main(259, 4 | 2 << 8)}, Choose(layers->buttons[4]));
    EXPECT_EQ(std::vector<LPARAM>{Main(259, 0)}, Choose(layers->buttons[0]));
    // The same kind asked again is neither made anew nor reset.
    panel->ShowSubPanel(SubPanelHost::kLayers);
    EXPECT_EQ(layers, Sub<LayerSelectorPanel>());
    EXPECT_EQ(1, layers->buttons[0]->GetChecked());
}

TEST_F(CommandPanelTest, ADisabledFramedButtonIsStippledAndShowsTheFrameColour) {
    FillSurface(BackBuffer, nullptr, 5);
    const RECT cell{10, 10, 30, 30};
    FrameRadioButton button(&cell, 28, 200, 1, nullptr, screen.get());
    button.SetEnabled(0);
    button.SetChecked(1);
    button.Draw();
    EXPECT_EQ(200, Pixel(10, 10));
    EXPECT_EQ(200, Pixel(11, 11));
    EXPECT_EQ(237, Pixel(12, 12));
    EXPECT_EQ(5, Pixel(13, 12));
}

TEST(PanelStatusDate, GameDaysReadAsMonthDayAndYear) {
    struct Case {
        uint32_t day;
        const char* text;
    };
    for (const Case c : {Case{0, "01.00.1900"}, Case{29, "01.29.1900"}, Case{30, "02.00.1900"},
                         Case{359, "12.29.1900"}, Case{360, "01.00.1901"}}) {
        char text[16];
        PanelStatus::DateText(c.day, text, sizeof text);
        EXPECT_STREQ(c.text, text) << c.day;
    }
}

TEST(PanelStatusGauge, BarsScaleByTheLargerFigureAndANewCityShowsNone) {
    struct Case {
        float a, b, c, d;
        int32_t w1, w2;
    };
    for (const Case k : {Case{0, 0, 0, 0, 0, 0}, Case{0, 0, 5, 7, 0, 0}, Case{100, 50, 10, 20, 80, 16},
                         Case{50, 100, 200, 300, 80, 160}, Case{10, 0, 0, 0, 160, 0}}) {
        int32_t w1 = -1, w2 = -1;
        PanelStatus::GaugeWidths(160, k.a, k.b, k.c, k.d, &w1, &w2);
        EXPECT_EQ(k.w1, w1) << k.a << " " << k.b;
        EXPECT_EQ(k.w2, w2) << k.a << " " << k.b;
    }
}

TEST_F(CommandPanelTest, TheStatusStripReadsTheSeries) {
    Census.values[1][0] = 1234.4f;
    // Column 1 is the funds less this month's building; column 0 is as the last month closed them.
    Census.values[31][0] = 2000000.0f;
    Census.values[31][1] = 1000000.0f;
    GameDate = 0;
    std::string texts[4];
    PanelStatus::StatusTexts(texts);
    EXPECT_EQ("1234", texts[0]);
    int32_t step = 3;
    EXPECT_EQ(NumberFormat::FormatMoney(1000000.0f * 10000.0f, &step, 2), texts[1]);
    EXPECT_EQ("01.00.1900", texts[2]);
    EXPECT_EQ(CityLevel::RankName(0), texts[3]);
    EXPECT_NE("", texts[3]);
    GameDate = 359;
    PanelStatus::StatusTexts(texts);
    EXPECT_EQ("12.29.1900", texts[2]);
    // Drawn every refresh: the strip's fields hold text over their background.
    panel->Refresh();
    const int32_t e32 = ScreenLayoutTable[1][32], e36 = ScreenLayoutTable[1][36];
    std::set<int> colours;
    for (int x = e36 - 50; x < e36; ++x)
        colours.insert(GetSurfacePixel(panel->surface, x, e32 + 4));
    EXPECT_GT(colours.size(), 1u);
    EXPECT_TRUE(colours.count(PanelStatus::kStatusBack));
}

TEST_F(CommandPanelTest, StatusTooltipsFollowTheFiguresAndFitTheirBuffer) {
    Census.values[11][0] = 10, Census.values[15][0] = 5;
    char tip[128];
    PanelStatus::StatusTipText(2, tip, sizeof tip);
    EXPECT_EQ(std::string("工作機會太少"), tip);
    Census.values[15][0] = 20, Census.values[21][0] = 1, Census.values[19][0] = 1;
    PanelStatus::StatusTipText(2, tip, sizeof tip);
    EXPECT_EQ(std::string("工作人口太少，交通不便\n部分市民無法順利就業"), tip);
    // At the top ranks the rank tip is the one line of its name.
    TheCityLevel.SetLevel(4);
    PanelStatus::StatusTipText(5, tip, sizeof tip);
    EXPECT_EQ(std::string("城市等級為") + CityLevel::RankName(4), tip);
    // Every requirement unmet: the longest tip is cut at a whole character inside the buffer.
    TheCityLevel.SetLevel(0);
    TheCityLevel.failedMask[0] = 0x3FF;
    char wide[512];
    PanelStatus::StatusTipText(5, wide, sizeof wide);
    struct {
        char tip[128];
        char guard[8];
    } cut;
    std::memset(cut.guard, 'G', sizeof cut.guard);
    PanelStatus::StatusTipText(5, cut.tip, sizeof cut.tip);
    EXPECT_EQ(0, std::memcmp(cut.guard, "GGGGGGGG", 8));
    const size_t n = std::strlen(cut.tip);
    EXPECT_LT(n, sizeof cut.tip);
    EXPECT_EQ(0, std::strncmp(wide, cut.tip, n));
    EXPECT_EQ(n, static_cast<size_t>(EditBox::FitLength(wide, static_cast<int32_t>(n))));
}

TEST_F(CommandPanelTest, TheMouseOverTheStripShowsAFieldTipAndLeavingHidesIt) {
    int32_t x = 0, y = 0;
    panel->GetScreenOrigin(&x, &y);
    const int32_t e32 = ScreenLayoutTable[1][32], e38 = ScreenLayoutTable[1][38];
    panel->OnMouseMove(x + e38 - 10, y + e32 + 2, 0);
    EXPECT_EQ(4, panel->tipField);
    EXPECT_EQ(std::string("遊戲日期"), panel->tipText);
    panel->OnMouseMove(x + 200, y + 150, 0);
    EXPECT_EQ(PanelStatus::kNoField, panel->tipField);
    panel->OnMouseMove(x + e38 - 10, y + e32 + 2, 0);
    EXPECT_EQ(4, panel->tipField);
}

} // namespace
