// The real program on the headless host with the building editor: "loadmbe" typed on the title opens
// it; modules are placed by mouse on three floors, one is turned and a floor raised by a right drag;
// the save chooser writes the building, Esc and yes go back to the title. A new city then finds the
// building in its catalogue, the player picks it from the command panel's landmarks list and puts it
// up on open land.
#include "editors/MBEApp.h"
#include "editors/mbe/MBECheckQuit.h"
#include "editors/mbe/MbeEditView.h"
#include "editors/mbe/MbeToolBar.h"
#include "game/GameWorldSetup.h"
#include "game/LevelNotice.h"
#include "game/MainApp.h"
#include "game/TrainingWindow.h"
#include "game/commands/ToolState.h"
#include "game/dialogs/NewCityDialog.h"
#include "game/panel/CommandPanel.h"
#include "game/panel/PanelCatalogue.h"
#include "game/toolbar/MapToolbar.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/MacroPlayer.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Cursor.h"
#include "shell/EntryPoint.h"
#include "shell/FrontApp.h"
#include "ui/CommBox.h"
#include "ui/MessageBoxWindow.h"
#include "ui/controls/AnimButton.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/TextButton.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingType.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/buildings/SiteEditorSeams.h"
#include "world/mapview/MapView.h"
#include "world/units/UnitBaseClass.h"

#include "support/Mutator.h"
#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace scripted;

MBEApp* Editor() {
    MBEApp* e = Top<MBEApp>();
    return e && e->Ready ? e : nullptr;
}
// The middle of a cell's tile on the editor's current floor (the view sits at the screen's corner).
POINT CellPoint(int x, int y) {
    const MbeEditView& v = *Editor()->EditView;
    const POINT top = v.CellToScreen(x, y, 0, 1), bottom = v.CellToScreen(x, y, 0, 0);
    return POINT{top.x, (top.y + bottom.y) / 2};
}
BuildingUnitClass* BuildingAt(int x, int y) {
    UnitBaseClass* u = UnitOfWord(TheMapView.GetUnit(x, y));
    return u && u->type == UnitBaseClass::Building ? static_cast<BuildingUnitClass*>(u) : nullptr;
}

// The site editor the program runs, watched for the result code it hands back to the city.
void (*ProgramSiteEditor)(uint32_t*, int32_t*, const uint8_t*, int, int) = nullptr;
uint32_t LastSiteResult = 0;
void WatchedSiteEditor(uint32_t* result, int32_t* cell, const uint8_t* mask, int width, int height) {
    ProgramSiteEditor(result, cell, mask, width, height);
    LastSiteResult = *result;
}

class BuildingEditorRunTest : public ScriptedRun {
protected:
    void SetUp() override { Start("zv-mbe", 12000, {"Description", "buildings"}); }
};

} // namespace

TEST_F(BuildingEditorRunTest, ABuildingMadeInTheEditorStandsInANewCity) {
    ScriptedHost& h = *host_;
    int floorsSeen = 0, placedKind = -1, chosenKind = -1;
    bool planned = false, catalogued = false, listed = false, standing = false;
    POINT plan{0, 0}, categoryPoint{0, 0}, pagePoint{0, 0}, rowPoint{0, 0};
    std::string log;
    // The title takes typed words.
    h.Then(40, OnTitle, [&] {
        for (char c : std::string("loadmbe"))
            h.Char(c);
    });
    // Floor 0: three modules in a row.
    h.Then(
        5, [] { return Editor() != nullptr; },
        [&] {
            Editor()->OnCommand(MBEApp::kPickerId, 0);
            for (int x : {7, 8, 9})
                h.Click(CellPoint(x, 8));
        });
    // Two more floors, a module on each, the top one turned and raised by a right drag.
    for (int floor = 1; floor <= 2; ++floor) {
        h.Then(5, nullptr, [&] { h.Click(Centre(Editor()->ToolBar->Find(21000))); });
        h.Then(5, nullptr, [&, floor] {
            Editor()->OnCommand(MBEApp::kPickerId, floor);
            h.Click(CellPoint(8, 8));
        });
    }
    h.Then(5, nullptr, [&] {
        const POINT p = CellPoint(8, 8);
        h.RightClick(p);
        h.Mouse(WM_RBUTTONDOWN, POINT{300, 300}, MK_RBUTTON);
        h.Mouse(WM_MOUSEMOVE, POINT{300, 280}, MK_RBUTTON);
        h.Mouse(WM_MOUSEMOVE, POINT{300, 240}, MK_RBUTTON);
        h.Mouse(WM_RBUTTONUP, POINT{300, 240});
    });
    // Saved under a name, as the save chooser answers it.
    h.Then(5, nullptr, [&] {
        floorsSeen = Editor()->EditView->Floors;
        static char name[] = "Tower3";
        Editor()->OnCommand(MBEApp::kSaveChooser, reinterpret_cast<LPARAM>(name));
    });
    h.Then(
        5, [] { return Editor() != nullptr && fs::exists("Description/Tower3.mdl"); },
        [&] { h.Key(VK_ESCAPE); });
    h.Then(
        5, [] { return Top<MessageBoxForm>() != nullptr; }, [&] { h.Key(VK_RETURN); });
    // A new city: the building is in its catalogue and put up by the building tool.
    FoundFirstCity();
    h.Then(10, InGame, [&] {
        for (size_t i = 0; i < GameBuildings.types.size(); ++i)
            if (std::strcmp(GameBuildings.types[i]->info.name, "Tower3") == 0 ||
                (GameBuildings.types[i]->kind == BuildingType::Module && placedKind < 0 &&
                 fs::exists("Description/Tower3.mdl") && GameBuildings.types[i]->GetFloorCount() == 3))
                placedKind = static_cast<int>(i);
        catalogued = placedKind >= 0;
        if (!catalogued)
            return;
        CurrentMainApp->MainCommand(289u << 16);
        // Zoomed out, the screen reaches open land for the whole site beside the town.
        TheMapView.Zoom(1);
        TheMapView.Zoom(1);
        // The toolbar's public buildings, then the panel's landmarks page, as the player picks them.
        for (BitmapRadioButton* category : GameMapToolbar->categories)
            if (category && category->GetId() == 1) {
                categoryPoint = Centre(category);
                h.Click(categoryPoint);
            }
    });
    h.Then(
        10, [&] { return !catalogued || (GameCommandPanel->slide == CommandPanel::kShown); },
        [&] {
            if (catalogued) {
                pagePoint = Centre(GameCommandPanel->pageButtons[4]);
                h.Click(pagePoint);
            }
        });
    // The building's row in the list: a click on it chooses the building for the tool.
    h.Then(5, nullptr, [&] {
        SkinnedListBox* list = GameCommandPanel->list;
        for (int32_t i = 0; catalogued && list && i < list->GetCount(); ++i)
            if (PanelCatalogue::RowNumber(list->GetString(i)) == placedKind && i >= list->topRow &&
                i < list->topRow + list->visibleRows) {
                int32_t x = 0, y = 0;
                list->GetScreenOrigin(&x, &y);
                rowPoint = POINT{x + 40, y + (i - list->topRow) * list->rowHeight + list->rowHeight / 2};
                h.Click(rowPoint);
                listed = true;
            }
    });
    // Open land whose corners are clicks on the map itself, clear of the panels that came up.
    h.Then(5, nullptr, [&] {
        chosenKind = SelectedBuildingKind;
        if (!listed)
            return;
        int fx = 0, fy = 0;
        planned = NearestFit(
            400, 250,
            [](int x, int y) {
                return Land(x - 16, y - 4, x + 4, y + 18) && OnMap(At(x, y)) && OnMap(At(x - 8, y + 8)) &&
                       OnMap(At(x + 8, y + 5));
            },
            &fx, &fy);
        if (!planned)
            return;
        plan = POINT{fx, fy};
        h.Mouse(WM_MOUSEMOVE, At(plan.x, plan.y));
        // The same clicks for the window run, which makes the same building and founds the same city.
        if (const auto out = OpenWindowRunExport("ZV_MBENEW_EXPORT")) {
            const POINT spot = At(plan.x, plan.y);
            *out << "category " << categoryPoint.x << ' ' << categoryPoint.y << '\n'
                 << "page " << pagePoint.x << ' ' << pagePoint.y << '\n'
                 << "row " << rowPoint.x << ' ' << rowPoint.y << '\n'
                 << "spot " << spot.x << ' ' << spot.y << '\n';
        }
    });
    // The tool judges the site in the frame it draws under the mouse: the press comes after that.
    h.Then(2, nullptr, [&] {
        if (!planned)
            return;
        const POINT p = At(plan.x, plan.y);
        h.Mouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
        h.Mouse(WM_LBUTTONUP, p);
    });
    h.Then(20, InGame, [&] {
        for (int y = plan.y; y < plan.y + 16 && !standing; ++y)
            for (int x = plan.x - 15; x <= plan.x && !standing; ++x)
                if (BuildingUnitClass* b = BuildingAt(x, y))
                    standing = CustomBuildingTable[0] && b->buildingType == CustomBuildingTable[0];
        log = mutate::ReadFile("error.lst");
        // Esc asks before leaving; Enter answers yes.
        h.Key(VK_ESCAPE);
        h.Key(VK_RETURN);
    });
    h.Then(10, OnTitle, [&] { h.Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(h.Steps(), h.next) << "the run ended before its script\n" << log;
    EXPECT_EQ(3, floorsSeen);
    // What the editor wrote: three floors, the turned top module, the raised floor.
    auto* saved = ModuleBuilding::New("Tower3", "Description", 1);
    ASSERT_TRUE(saved->readOk);
    EXPECT_EQ(3, saved->GetFloorCount());
    EXPECT_EQ(16, saved->GetXSize(0)) << "stand-alone, the whole site is written";
    delete saved;
    EXPECT_TRUE(catalogued) << "the new city's catalogue has the building";
    EXPECT_TRUE(listed) << "the panel's landmarks list shows the building";
    EXPECT_EQ(placedKind, chosenKind) << "a click on its row chooses it for the building tool";
    EXPECT_TRUE(planned);
    EXPECT_TRUE(standing) << "the catalogue's building stands where it was put\n" << log;
}

// The tool bar's 儲存 opens the save chooser; the name typed there is where the building goes, and a
// name that climbs out of the folder writes nothing.
TEST_F(BuildingEditorRunTest, TheSaveChooserWritesTheBuildingUnderTheTypedName) {
    ScriptedHost& h = *host_;
    std::string shown, log;
    bool refusedStayed = false;
    auto typeName = [&](const char* name) {
        CommBox* box = Top<CommBox>();
        h.Click(Centre(box->nameField));
        for (int i = 0; i < 20; ++i)
            h.Key(VK_BACK);
        h.Type(name);
        h.Click(Centre(box->okButton));
    };
    h.Then(40, OnTitle, [&] { h.Type("loadmbe"); });
    h.Then(
        5, [] { return Editor() != nullptr; },
        [&] {
            Editor()->OnCommand(MBEApp::kPickerId, 0);
            h.Click(CellPoint(8, 8));
        });
    h.Then(5, nullptr, [&] { h.Click(Centre(Editor()->ToolBar->Find(20050))); });
    h.Then(
        5, [] { return Top<CommBox>() != nullptr; }, [&] { typeName("..\\Escaped"); });
    h.Then(10, nullptr, [&] {
        refusedStayed = Top<CommBox>() != nullptr;
        if (refusedStayed)
            typeName("Chosen");
    });
    h.Then(
        5, [] { return Editor() != nullptr && fs::exists("Description/Chosen.mdl"); },
        [&] {
            shown = Editor()->BuildingNameBox->GetText();
            h.Key(VK_ESCAPE);
        });
    h.Then(
        5, [] { return Top<MessageBoxForm>() != nullptr; }, [&] { h.Key(VK_RETURN); });
    h.Then(10, OnTitle, [&] {
        log = mutate::ReadFile("error.lst");
        h.Key(VK_F12);
    });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(h.Steps(), h.next) << "the run ended before its script\n" << log;
    EXPECT_TRUE(refusedStayed) << "a name outside the folder is refused and the chooser stays";
    EXPECT_FALSE(fs::exists("Escaped.mdl"));
    EXPECT_FALSE(fs::exists("Description/../Escaped.mdl"));
    EXPECT_EQ("Chosen", shown);
    auto* saved = ModuleBuilding::New("Chosen", "Description", 1);
    ASSERT_TRUE(saved->readOk);
    EXPECT_EQ(1, saved->GetFloorCount());
    delete saved;
}

// A reserved site of a running city opens the editor on the site; what is saved there stands on the
// site when the city comes back, and a second visit starts from that building and replaces it. A
// third visit whose save cannot be written leaves the city told that nothing was saved, and the
// building stays as it was rather than being replaced by the description left from before.
TEST_F(BuildingEditorRunTest, AReservedSiteOpensTheEditorAndTheCityPutsUpWhatItSaved) {
    ScriptedHost& h = *host_;
    POINT plan{0, 0};
    bool planned = false, reserved = false;
    uint32_t results[3] = {0, 0, 0}, unwrittenResult = 0;
    int siteSize[2] = {0, 0}, modesSeen = 0;
    bool copiedWasBuilt = false, toolCursorBack = false, failureTold = false;
    BuildingType* first = nullptr;
    BuildingType* second = nullptr;
    BuildingType* third = nullptr;
    int standingAfterReplace = 0, standingAfterUnwritten = 0;
    std::string log;
    int standingTypes = 0, rising = 0;
    // The editor's building on the site (the only one there, counted in standingTypes).
    auto siteBuilding = [&]() -> BuildingType* {
        std::set<BuildingType*> types;
        for (int y = plan.y; y < plan.y + 4; ++y)
            for (int x = plan.x; x < plan.x + 5; ++x)
                if (BuildingUnitClass* b = BuildingAt(x, y))
                    if (b->buildingType && b->buildingType->kind == BuildingType::Module) {
                        types.insert(b->buildingType);
                        rising += b->stage != 0;
                    }
        standingTypes = static_cast<int>(types.size());
        return types.empty() ? nullptr : *types.begin();
    };
    // The editor on the site: two modules placed by mouse, then Esc and the question's yes.
    auto editSite = [&](int visit) {
        h.Then(
            5, [] { return Editor() != nullptr; },
            [&, visit] {
                MBEApp* e = Editor();
                modesSeen += e->Mode == MBEApp::kSite;
                results[visit] = e->ResultPtr ? *e->ResultPtr : 0;
                siteSize[0] = e->EditView->X;
                siteSize[1] = e->EditView->Y;
                if (visit == 1)
                    copiedWasBuilt = !e->EditView->IsEmpty();
                e->OnCommand(MBEApp::kPickerId, visit);
                h.Click(CellPoint(1, 1));
                h.Click(CellPoint(2 + visit, 2));
            });
        h.Then(5, nullptr, [&, visit] {
            // The save goes beside the description first: a folder in that place cannot be written.
            if (visit == 2)
                fs::create_directories("Temp/temp.mdl.tmp");
            h.Key(VK_ESCAPE);
        });
        h.Then(
            5, [] { return Top<MBECheckQuit>() != nullptr; },
            [&] { h.Click(Centre(Top<MBECheckQuit>()->yesButton)); });
        if (visit == 2)
            h.Then(
                5, [] { return Top<MessageBoxWindow>() != nullptr; },
                [&] {
                    failureTold = std::string(Top<MessageBoxWindow>()->text).find("Temp\\temp.mdl") !=
                                  std::string::npos;
                    h.Key(VK_RETURN);
                });
    };
    // The site tool, clicked on cell (x, y) of the site. The public page posts its first building as
    // it opens: the tool is chosen a step later, once that post has arrived.
    POINT siteCell{-1, -1};
    auto openSite = [&](int x, int y) {
        CurrentMainApp->MenuCommand(1);
        siteCell = POINT{x, y};
    };
    auto clickSite = [&] {
        h.Then(5, InGame, [&] {
            if (siteCell.x < 0)
                return;
            CurrentMainApp->MainCommand(294u << 16);
            const POINT p = At(siteCell.x, siteCell.y);
            siteCell = POINT{-1, -1};
            h.Mouse(WM_MOUSEMOVE, p);
            h.Mouse(WM_MOUSEMOVE, POINT{p.x + 1, p.y});
            h.Mouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
            h.Mouse(WM_LBUTTONUP, p);
        });
    };
    FoundFirstCity();
    // A site of 5 x 4 cells zoned as reserved with the zoning tool.
    h.Then(10, InGame, [&] {
        ProgramSiteEditor = TheSiteEditorSeams.run;
        TheSiteEditorSeams.run = WatchedSiteEditor;
        CurrentMainApp->MainCommand(289u << 16);
        // Zoomed out, the screen reaches open land beside the town.
        TheMapView.Zoom(1);
        int fx = 0, fy = 0;
        planned = NearestFit(
            400, 250,
            [](int x, int y) {
                return Land(x - 1, y - 1, x + 5, y + 4) && OnMap(At(x, y)) && OnMap(At(x + 4, y + 3));
            },
            &fx, &fy);
        plan = POINT{fx, fy};
        if (!planned)
            return;
        CurrentMainApp->MainCommand(276u << 16 | 1);
        CurrentMainApp->MainCommand(261u << 16 | 4);
        const POINT a = At(plan.x, plan.y), b = At(plan.x + 4, plan.y + 3);
        h.Mouse(WM_MOUSEMOVE, a);
        h.Mouse(WM_LBUTTONDOWN, a, MK_LBUTTON);
        h.Mouse(WM_MOUSEMOVE, POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}, MK_LBUTTON);
        h.Mouse(WM_MOUSEMOVE, b, MK_LBUTTON);
    });
    h.Then(5, InGame, [&] { h.Mouse(WM_LBUTTONUP, At(plan.x + 4, plan.y + 3)); });
    h.Then(5, InGame, [&] {
        reserved = true;
        for (int y = plan.y; y < plan.y + 4; ++y)
            for (int x = plan.x; x < plan.x + 5; ++x)
                reserved = reserved && TheMapView.Cell(x, y)->LandUse() == 9;
        if (reserved)
            openSite(plan.x + 2, plan.y + 1);
    });
    clickSite();
    editSite(0);
    h.Then(10, InGame, [&] {
        first = siteBuilding();
        toolCursorBack = ToolCursorSheet != nullptr && TheCursor.surface == ToolCursorSheet;
        // The second visit starts on a cell of that building.
        for (int y = plan.y; y < plan.y + 4 && first; ++y)
            for (int x = plan.x; x < plan.x + 5 && first; ++x)
                if (BuildingUnitClass* b = BuildingAt(x, y); b && b->buildingType == first) {
                    openSite(x, y);
                    return;
                }
    });
    clickSite();
    editSite(1);
    h.Then(10, InGame, [&] {
        second = siteBuilding();
        standingAfterReplace = standingTypes;
        for (int y = plan.y; y < plan.y + 4 && second; ++y)
            for (int x = plan.x; x < plan.x + 5 && second; ++x)
                if (BuildingUnitClass* b = BuildingAt(x, y); b && b->buildingType == second) {
                    openSite(x, y);
                    return;
                }
    });
    clickSite();
    editSite(2);
    h.Then(10, InGame, [&] {
        unwrittenResult = LastSiteResult;
        third = siteBuilding();
        standingAfterUnwritten = standingTypes;
        fs::remove_all("Temp/temp.mdl.tmp");
        TheSiteEditorSeams.run = ProgramSiteEditor;
        log = mutate::ReadFile("error.lst");
        h.Key(VK_ESCAPE);
        h.Key(VK_RETURN);
    });
    h.Then(10, OnTitle, [&] { h.Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(h.Steps(), h.next) << "the run ended before its script\n" << log;
    ASSERT_TRUE(planned);
    EXPECT_TRUE(reserved) << "the zoning tool reserved the site";
    EXPECT_EQ(3, modesSeen) << "every visit ran the editor on the site";
    EXPECT_EQ(5, siteSize[0]);
    EXPECT_EQ(4, siteSize[1]);
    EXPECT_EQ(uint32_t(MBEApp::kStarted), results[0]) << "an empty site";
    EXPECT_EQ(uint32_t(MBEApp::kCopied), results[1]) << "the site's building copied into the editor";
    EXPECT_TRUE(copiedWasBuilt);
    EXPECT_TRUE(toolCursorBack) << "back in the city the cursor is the site tool's again";
    ASSERT_NE(nullptr, first) << "the first visit's building stands on the site\n" << log;
    ASSERT_NE(nullptr, second) << log;
    EXPECT_NE(first, second) << "the second visit replaced it";
    EXPECT_EQ(1, standingAfterReplace) << "the old building is gone from the site";
    EXPECT_EQ(0, rising) << "the editor's building stands finished, not as a site under construction";
    // The third visit's save failed.
    EXPECT_EQ(uint32_t(MBEApp::kCopied), results[2]);
    EXPECT_NE(std::string::npos, log.find("MBE: Temp\\temp.mdl not written")) << log;
    EXPECT_TRUE(failureTold) << "the designer is told the save failed, in a box naming the file";
    EXPECT_EQ(uint32_t(MBEApp::kLeftUnsaved), unwrittenResult) << "the city is told nothing was saved";
    EXPECT_EQ(second, third) << "the building stays as the second visit left it";
    EXPECT_EQ(1, standingAfterUnwritten) << "one building on the site after each visit";
}
