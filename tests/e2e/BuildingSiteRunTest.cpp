// A reserved site in a saved city, reached as a player reaches it: the city is loaded from the title,
// the public buildings' category and its site page are clicked on the panels, and a click on the site
// opens the building editor on it. With ZV_MBESITE_EXPORT naming a folder, the saved city and the
// screen points of those clicks (taken once the loaded view has settled) go there for the same run in
// a real window.
#include "editors/MBEApp.h"
#include "editors/mbe/MBECheckQuit.h"
#include "game/dialogs/LoadCityDialog.h"
#include "game/panel/CommandPanel.h"
#include "game/toolbar/MapToolbar.h"
#include "shell/EntryPoint.h"
#include "ui/controls/RadioButton.h"
#include "world/buildings/BuildingType.h"
#include "world/mapview/MapView.h"

#include "support/Mutator.h"
#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace scripted;

constexpr int kSiteW = 5, kSiteH = 4;
constexpr POINT kOverviewPoint{62, 440};

class BuildingSiteRunTest : public ScriptedRun {
protected:
    void SetUp() override { Start("zv-mbesite", 24000, {"Description", "buildings"}); }
};

// Inside the map area the panels leave free at 800 x 600.
bool Shown(POINT p) {
    return p.x > 20 && p.x < 580 && p.y > 20 && p.y < 330;
}
// Dry and empty, zoned or not: the site may take a lot that nothing has grown on yet.
bool Free(int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const _MapUnit* c = TheMapView.Cell(x, y);
            if (!c || c->TerrainKind() == 3 || c->unit != 0)
                return false;
        }
    return true;
}

bool Reserved(POINT corner) {
    for (int y = corner.y; y < corner.y + kSiteH; ++y)
        for (int x = corner.x; x < corner.x + kSiteW; ++x)
            if (TheMapView.Cell(x, y)->LandUse() != 9)
                return false;
    return true;
}

void Export(POINT site) {
    const auto out = OpenWindowRunExport("ZV_MBESITE_EXPORT");
    if (!out)
        return;
    std::ofstream& points = *out;
    const POINT category = Centre(GameMapToolbar->categories[2]);
    const POINT page = Centre(GameCommandPanel->pageButtons[5]);
    const POINT cell = At(site.x + 2, site.y + 1);
    points << "overview " << kOverviewPoint.x << ' ' << kOverviewPoint.y << '\n'
           << "category " << category.x << ' ' << category.y << '\n'
           << "page " << page.x << ' ' << page.y << '\n'
           << "site " << cell.x << ' ' << cell.y << '\n';
}

} // namespace

TEST_F(BuildingSiteRunTest, TheSitePageOfALoadedCityOpensTheEditorOnAReservedSite) {
    ScriptedHost& h = *host_;
    POINT site{0, 0};
    bool planned = false, reservedAfterLoad = false, opened = false, siteShown = false;
    std::string log;
    FoundFirstCity();
    h.Then(10, InGame, [&] { h.Key(VK_F2); });
    LeaveAndLoadSaved(); // the points are those of the view a loaded city opens with
    // The view moved onto open land west of the town by a click on the overview map.
    h.Then(10, InGame, [&] { h.Click(kOverviewPoint); });
    // A site on the loaded view zoned as reserved with the zoning tool, then the city saved and loaded.
    h.Then(10, InGame, [&] {
        int fx = 0, fy = 0;
        planned = NearestFit(
            300, 170,
            [](int x, int y) {
                return Free(x, y, x + kSiteW - 1, y + kSiteH - 1) && Shown(At(x, y)) &&
                       Shown(At(x + kSiteW - 1, y + kSiteH - 1)) && Shown(At(x + kSiteW - 1, y)) &&
                       Shown(At(x, y + kSiteH - 1));
            },
            &fx, &fy);
        site = POINT{fx, fy};
        if (!planned)
            return;
        CurrentMainApp->MainCommand(276u << 16 | 1);
        CurrentMainApp->MainCommand(261u << 16 | 4);
        const POINT a = At(site.x, site.y), b = At(site.x + kSiteW - 1, site.y + kSiteH - 1);
        h.Mouse(WM_MOUSEMOVE, a);
        h.Mouse(WM_LBUTTONDOWN, a, MK_LBUTTON);
        h.Mouse(WM_MOUSEMOVE, POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}, MK_LBUTTON);
        h.Mouse(WM_MOUSEMOVE, b, MK_LBUTTON);
    });
    h.Then(5, InGame, [&] { h.Mouse(WM_LBUTTONUP, At(site.x + kSiteW - 1, site.y + kSiteH - 1)); });
    h.Then(5, InGame, [&] { h.Key(VK_F2); });
    LeaveAndLoadSaved();
    h.Then(
        10, [] { return InGame() && GameMapToolbar && GameCommandPanel; },
        [&] {
            reservedAfterLoad = Reserved(site);
            CurrentMainApp->MainCommand(289u << 16);
            h.Click(kOverviewPoint);
        });
    h.Then(10, InGame, [&] { h.Click(Centre(GameMapToolbar->categories[2])); });
    h.Then(
        20, [] { return GameCommandPanel->slide == CommandPanel::kShown; },
        [&] { h.Click(Centre(GameCommandPanel->pageButtons[5])); });
    h.Then(10, InGame, [&] {
        Export(site);
        const POINT p = At(site.x + 2, site.y + 1);
        siteShown = Shown(p);
        h.Mouse(WM_MOUSEMOVE, p);
        h.Mouse(WM_MOUSEMOVE, POINT{p.x + 1, p.y});
        h.Mouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
        h.Mouse(WM_LBUTTONUP, p);
    });
    // The editor on the site; left at once, an empty building asks nothing.
    h.Then(
        5, [] { return Top<MBEApp>() != nullptr && Top<MBEApp>()->Ready; },
        [&] {
            MBEApp* e = Top<MBEApp>();
            opened =
                e->Mode == MBEApp::kSite && e->EditView && e->SiteWidth == kSiteW && e->SiteHeight == kSiteH;
            h.Key(VK_ESCAPE);
        });
    h.Then(10, InGame, [&] {
        log = mutate::ReadFile("error.lst");
        h.Key(VK_ESCAPE);
        h.Key(VK_RETURN);
    });
    h.Then(10, OnTitle, [&] { h.Key(VK_F12); });

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(h.Steps(), h.next) << "the run ended before its script\n" << log;
    ASSERT_TRUE(planned);
    EXPECT_TRUE(reservedAfterLoad) << "the reserved site came back with the saved city";
    EXPECT_TRUE(siteShown) << "the loaded city opens on the view it was saved with, the site in it";
    EXPECT_TRUE(opened) << "the panel's site page and a click on the site open the editor on it";
    EXPECT_EQ(nullptr, CustomBuildingTable[0]) << "an empty site left unsaved builds nothing";
}
