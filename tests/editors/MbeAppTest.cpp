// The building editor's screen on the headless host: its commands, keys and mouse, and the site
// handshake with the game.
#include "MbeTestSupport.h"
#include "support/FullDisk.h"

#include "editors/MBEApp.h"
#include "editors/mbe/MbeDescPanel.h"
#include "editors/mbe/MbeToolBar.h"
#include "editors/mbe/MbeViewer.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/StartupObjects.h"
#include "platform/TimerManager.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/TextOut.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"
#include "world/buildings/BuildingCatalogue.h"
#include "world/buildings/BuildingUnitClass.h"
#include "world/buildings/ModuleBuilding.h"
#include "world/mapview/MapView.h"
#include "world/units/UnitBaseClass.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using V = MbeEditView;
using mbetest::WriteBytes;

class MbeAppTest : public MbeTest {
protected:
    static std::string ReadText(const char* path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void SetUp() override {
        MbeTest::SetUp();
        sprite_ = mbetest::MakeSprite(64, 40);
        for (int kind = 1; kind <= 3; ++kind)
            for (int r = 0; r < 4; ++r)
                TheMapView.sprites[kind][r] = sprite_;
        WriteBytes("description/module1.lst",
                   "ZORVA MODULE LIST\n1 Lawn 1 1 1 1\n2 Wall 1 2 1 2\n3 Tower 1 2 3 4\n000 END 0 0 0 0\n");
    }
    void TearDown() override {
        Close();
        TheMapView.Release();
        for (auto& kind : TheMapView.sprites)
            for (FileData*& s : kind)
                s = nullptr;
        delete sprite_;
        MbeTest::TearDown();
    }
    MBEApp& Open(uint32_t mode = MBEApp::kStandAlone, const uint8_t* mask = nullptr, int w = 16, int h = 16) {
        app = new MBEApp(mode, mode == MBEApp::kSite ? &result : nullptr,
                         mode == MBEApp::kSite ? site : nullptr);
        app->SiteMask = mask;
        app->SiteWidth = w;
        app->SiteHeight = h;
        app->Initialize();
        DeliverAll();
        return *app;
    }
    void Close() {
        if (!app)
            return;
        app->Terminate();
        delete app;
        app = nullptr;
    }
    void Command(WORD id, LPARAM value) {
        app->OnCommand(id, value);
        DeliverAll();
    }
    void Key(WPARAM key) {
        app->OnKeyDown(key, 0);
        DeliverAll();
    }
    // The screen point in the middle of a cell's tile on the current floor.
    POINT Middle(int x, int y) {
        const POINT top = app->EditView->CellToScreen(x, y, 0, 1),
                    bottom = app->EditView->CellToScreen(x, y, 0, 0);
        return POINT{top.x, (top.y + bottom.y) / 2};
    }
    // A press, a move of 11 pixels towards the end when it lies farther, the end, the release.
    void Gesture(bool right, POINT from, POINT to) {
        right ? app->OnRButtonDown(from.x, from.y, 0) : app->OnLButtonDown(from.x, from.y, 0);
        if (std::abs(to.y - from.y) > 11)
            app->OnMouseMove(from.x, from.y + (to.y > from.y ? 11 : -11), 0);
        app->OnMouseMove(to.x, to.y, 0);
        right ? app->OnRButtonUp(to.x, to.y, 0) : app->OnLButtonUp(to.x, to.y, 0);
        DeliverAll();
    }
    static void Answer(UINT message, WPARAM code) {
        host::Headless()->InjectMessage({MainWindow, message, code, 0, 0, {0, 0}});
    }
    // A click the next modal loop takes.
    static void ClickAt(POINT p) {
        for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP})
            host::Headless()->InjectMessage({MainWindow, m, 0, MAKELPARAM(p.x, p.y), 0, {p.x, p.y}});
    }

    FileData* sprite_ = nullptr;
    MBEApp* app = nullptr;
    uint32_t result = 0;
    int32_t site[2] = {6, 7};
};

TEST_F(MbeAppTest, ItOpensOnAnEmptySiteOfSixteenCells) {
    MBEApp& a = Open();
    ASSERT_TRUE(a.Ready) << Log();
    EXPECT_EQ(3, a.ModuleCount);
    EXPECT_EQ(16, a.EditView->X);
    EXPECT_EQ(1, a.EditView->Floors);
    EXPECT_EQ(16, a.ToolBar->GetValue(MbeToolBar::kSizeY));
    EXPECT_EQ(1, a.ToolBar->GetValue(MbeToolBar::kFloorCount));
    EXPECT_STREQ("NULL", a.ModuleNameBox->GetText());
    EXPECT_EQ(800 - 196, a.ToolBar->left);
    EXPECT_EQ(600 - 160, a.EditView->bottom);
    EXPECT_FALSE(a.GroundPanel->IsVisible());
    EXPECT_EQ(1, a.EditView->ShowOffsets) << "the tool bar's start-up checks reach the view";
    // Frames before the mouse was seen keep the view; the cursor at an edge scrolls it.
    const int ox = a.EditView->OriginX, oy = a.EditView->OriginY;
    a.OnIdle();
    a.OnIdle();
    EXPECT_EQ(ox, a.EditView->OriginX);
    EXPECT_EQ(oy, a.EditView->OriginY);
    a.OnMouseMove(0, 300, 0);
    a.OnIdle();
    EXPECT_EQ(ox - 1, a.EditView->OriginX);
    EXPECT_EQ(oy - 1, a.EditView->OriginY);
}

TEST_F(MbeAppTest, CommandsOfTheToolBarEditTheView) {
    MBEApp& a = Open();
    V& v = *a.EditView;
    Command(12000, 2);
    EXPECT_EQ(2, a.PickedModule);
    EXPECT_STREQ("Tower", a.ModuleNameBox->GetText());
    EXPECT_NE(0, a.PreviewView->GetCell(3, 1, 0)) << "four pictures: four turned modules in the preview";
    Command(13000, 20012);
    EXPECT_EQ(1, v.EditRotation);
    EXPECT_EQ(1, a.ToolBar->direction);
    Command(13000, 20011);
    EXPECT_EQ(0, v.EditRotation);
    // Sizes: refused ones show the view's value again.
    for (int bad : {0, 101}) {
        Command(50000, bad);
        EXPECT_EQ(16, v.X);
        EXPECT_EQ(16, a.ToolBar->GetValue(MbeToolBar::kSizeX));
    }
    Command(50000, 20);
    EXPECT_EQ(20, v.X);
    for (int bad : {0, 51, -51}) {
        Command(50002, bad);
        EXPECT_EQ(1, v.Floors);
    }
    Command(50002, 3);
    EXPECT_EQ(3, v.Floors);
    EXPECT_EQ(3, a.ToolBar->GetValue(MbeToolBar::kFloorCount));
    Command(50010, 40);
    EXPECT_EQ(40, v.GetFloorHeight(-1));
    // A typed height the 16-bit tops cannot hold is cut to what they hold, and the box says so.
    v.CurrentFloor = 1;
    Command(50010, 70000);
    EXPECT_EQ(65535, v.FloorTop[2]);
    EXPECT_LT(v.FloorTop[0], v.FloorTop[1]);
    EXPECT_EQ(v.GetFloorHeight(-1), a.ToolBar->GetValue(MbeToolBar::kFloorHeight));
    Command(50010, 40);
    EXPECT_EQ(40, v.GetFloorHeight(-1));
    v.CurrentFloor = 2;
    a.ToolBar->Check(MbeToolBar::kOffsetX)->checked = 1;
    Command(13000, 40020);
    EXPECT_EQ(10, v.OffsetX[v.CurrentFloor]);
    Command(13000, 40041);
    EXPECT_EQ(0u, a.ZSwapMode);
    Command(40050, 2);
    EXPECT_EQ(2, v.ZoomDivisor);
    // Growing side 0 at rotation 0 adds a row at the near end: the building moves one row on.
    v.SetCell(0, 0, 0, V::MakeCell(1, 0, 0));
    Command(40010, 0);
    EXPECT_EQ(17, v.Y);
    EXPECT_EQ(17, a.ToolBar->GetValue(MbeToolBar::kSizeY));
    EXPECT_NE(0, v.GetCell(0, 1, 0));
    Command(40010, 2);
    EXPECT_EQ(18, v.Y);
    EXPECT_NE(0, v.GetCell(0, 1, 0)) << "the far end grows without moving the building";
    Command(40011, 1);
    EXPECT_EQ(19, v.X);
    // Demolish without a selection drops the picked module.
    Command(13000, 20001);
    EXPECT_EQ(-1, a.PickedModule);
    EXPECT_STREQ("NULL", a.ModuleNameBox->GetText());
    Command(13000, 40070);
    EXPECT_TRUE(a.GroundPanel->IsVisible());
}

// A typed name is one file of the description folder, never a path out of it.
TEST_F(MbeAppTest, SaveAndLoadStayInsideTheFolder) {
    MBEApp& a = Open();
    a.EditView->SetCell(2, 2, 0, V::MakeCell(2, 0, 1));
    static char evil[] = "..\\outside";
    static char nested[] = "sub\\inner";
    for (char* name : {evil, nested}) {
        Command(MBEApp::kSaveChooser, reinterpret_cast<LPARAM>(name));
        EXPECT_EQ("", a.CurrentName) << name;
    }
    EXPECT_FALSE(std::filesystem::exists("outside.mdl"));
    EXPECT_FALSE(std::filesystem::exists("Description/sub"));
    static char house[] = "house";
    Command(MBEApp::kSaveChooser, reinterpret_cast<LPARAM>(house));
    ASSERT_TRUE(std::filesystem::exists("Description/house.mdl")) << Log();
    EXPECT_STREQ("house", a.BuildingNameBox->GetText());
    Command(13000, 20002);
    EXPECT_EQ(0, a.EditView->GetCell(2, 2, 0));
    EXPECT_EQ("", a.CurrentName);
    Command(MBEApp::kLoadChooser, reinterpret_cast<LPARAM>(house));
    EXPECT_EQ(V::MakeCell(2, 0, 1), a.EditView->GetCell(2, 2, 0));
    EXPECT_EQ("house", a.CurrentName);
}

// Every size the tool bar lets a player set is saved, read by the game, listed in its catalogue and
// stands on the map; one past the grid is refused and the box shows the size again.
TEST_F(MbeAppTest, EverySizeTheEditorSavesIsABuildingOfTheGame) {
    ASSERT_EQ(1, TheMapView.CreateBlank(128, 128));
    static char names[][8] = {"s1", "s64", "s65", "s100"};
    const int sizes[] = {1, 64, 65, 100};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(sizes[i]);
        MBEApp& a = Open();
        Command(MbeToolBar::kSizeX, sizes[i]);
        Command(MbeToolBar::kSizeY, sizes[i]);
        ASSERT_EQ(sizes[i], a.EditView->X);
        ASSERT_EQ(sizes[i], a.EditView->Y);
        a.EditView->SetCell(sizes[i] - 1, sizes[i] - 1, 0, V::MakeCell(2, 0, 0));
        Command(MBEApp::kSaveChooser, reinterpret_cast<LPARAM>(names[i]));
        Close();
        auto* type = ModuleBuilding::New(names[i], "Description", 0);
        ASSERT_TRUE(type->readOk) << Log();
        EXPECT_EQ(sizes[i], type->GetXSize(0));
        auto* unit = new BuildingUnitClass(10, 10, 0, 0, type, 0);
        EXPECT_EQ(WordOfUnit(unit), TheMapView.GetUnit(10 + sizes[i] - 1, 10 + sizes[i] - 1));
        unit->Remove(unit);
        delete type;
    }
    BuildingCatalogue catalogue;
    ASSERT_EQ(4, catalogue.Load()) << Log();
    for (const char* name : {"s1", "s64", "s65", "s100"})
        EXPECT_NE(nullptr, catalogue.Find(name)) << name << " is in the game's list";
    MBEApp& a = Open();
    Command(MbeToolBar::kSizeX, MBEApp::kMaxSize + 1);
    EXPECT_EQ(16, a.EditView->X);
    EXPECT_EQ(16, a.ToolBar->GetValue(MbeToolBar::kSizeX));
    EXPECT_NE(std::string::npos, Log().find("MBE notice: ")) << "the designer is told of the limit\n"
                                                             << Log();
}

// A paste that would raise the building past 50 floors shows the height warning with the count it
// needs and leaves every floor as it was.
TEST_F(MbeAppTest, APasteTooTallIsWarnedAndChangesNothing) {
    MBEApp& a = Open();
    V& v = *a.EditView;
    Shape(v, 4, 4, {10, 20});
    v.SetCell(0, 0, 0, V::MakeCell(1, 0, 0));
    v.SetCell(0, 0, 1, V::MakeCell(1, 0, 0));
    v.SetSelection(0, 0, 0, 0);
    ASSERT_EQ(1, v.CopySelection(0, 1));
    Shape(v, 4, 4, std::vector<int>(49, 0));
    for (int f = 0; f < 49; ++f) {
        v.FloorTop[f] = static_cast<uint16_t>(f);
        v.SetCell(3, 3, f, V::MakeCell(2, 0, 0));
    }
    v.CurrentFloor = 48;
    const std::vector<uint16_t> tops = v.FloorTop;
    Command(13000, 20062);
    ASSERT_EQ(1u, a.PastePending);
    // The box takes both keys; without it PgUp would reach the editor and turn the view.
    Answer(WM_KEYDOWN, VK_PRIOR);
    Answer(WM_KEYDOWN, VK_RETURN);
    const POINT p = Middle(1, 1);
    app->OnLButtonDown(p.x, p.y, 0);
    DeliverAll();
    EXPECT_EQ(0, v.EditRotation) << "the warning box was shown";
    EXPECT_EQ(0u, a.PastePending);
    EXPECT_EQ(49, v.Floors);
    EXPECT_EQ(tops, v.FloorTop);
    EXPECT_EQ(0, v.GetCell(1, 1, 48));
}

// The save chooser offers the building's own name: OK on a new building overwrites nothing of the
// folder, and OK on a saved one saves it again.
TEST_F(MbeAppTest, TheSaveChooserOffersTheBuildingsOwnName) {
    WriteBytes("Description/BusStop1.mdl", "theirs");
    MBEApp& a = Open();
    a.EditView->SetCell(2, 2, 0, V::MakeCell(2, 0, 1));
    const POINT ok{400, 425};
    ClickAt(ok);
    Command(13000, 20050);
    EXPECT_EQ("theirs", mbetest::ReadBytes("Description/BusStop1.mdl")) << "the first name is not offered";
    EXPECT_EQ("", a.CurrentName);
    static char mine[] = "mine";
    Command(MBEApp::kSaveChooser, reinterpret_cast<LPARAM>(mine));
    std::filesystem::remove("Description/mine.mdl");
    ClickAt(ok);
    Command(13000, 20050);
    EXPECT_TRUE(std::filesystem::exists("Description/mine.mdl")) << "its own name is offered";
    EXPECT_EQ("theirs", mbetest::ReadBytes("Description/BusStop1.mdl"));
}

// With the panels' small font the front end makes, the description panel's folder names fit their
// list whole.
TEST_F(MbeAppTest, TheFolderNamesFitTheirList) {
    TipFont = CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, TextCharset, 2, 0, 0, 0, "Times New Roman");
    MBEApp& a = Open();
    TextListBox* list = a.DescPanel->folderList;
    HDC dc = nullptr;
    ASSERT_EQ(DD_OK, BackBuffer->GetDC(&dc));
    SelectObject(dc, list->font ? list->font : UiFont);
    SIZE extent{0, 0};
    GetTextExtentPoint32A(dc, "Description", 11, &extent);
    BackBuffer->ReleaseDC(dc);
    EXPECT_LE(extent.cx, list->Width() - 4) << "\"Description\" is cut";
    Close();
    DeleteObject(TipFont);
    TipFont = nullptr;
}

// F2 onto a disk that takes half the description: the old description stays byte for byte, no
// temporary file is left, and the designer is told which file failed and why.
TEST_F(MbeAppTest, AQuickSaveOntoAFullDiskKeepsTheOldFileAndTellsTheDesigner) {
    MBEApp& a = Open();
    a.CurrentName = "full";
    a.EditView->SetCell(2, 2, 0, V::MakeCell(2, 0, 1));
    Key(VK_F2);
    const std::string old = ReadText("Description/full.mdl");
    ASSERT_GT(old.size(), 64u);
    a.EditView->SetCell(3, 3, 0, V::MakeCell(3, 0, 0));
    std::remove("error.lst"); // the log is written under the same limit
    const int code = fulldisk::RunFilling(old.size() / 2, [&] {
        Answer(WM_KEYDOWN, VK_RETURN); // the box's OK
        Key(VK_F2);
        // The editor goes on: the next key still acts.
        Key(VK_PRIOR);
        return a.EditView->EditRotation == 1 ? 0 : 11;
    });
    EXPECT_EQ(0, code) << Log();
    EXPECT_EQ(old, ReadText("Description/full.mdl"));
    EXPECT_FALSE(std::filesystem::exists("Description/full.mdl.tmp"));
    EXPECT_NE(std::string::npos,
              Log().find("MessageBox[0]: 無法儲存「Description\\full.mdl」：磁碟空間不足。"))
        << Log();
}

TEST_F(MbeAppTest, KeysTurnTheViewAndQuickSaveWithOneNoticeTimer) {
    MBEApp& a = Open();
    Key(VK_PRIOR);
    EXPECT_EQ(1, a.EditView->EditRotation);
    Key(VK_HOME);
    EXPECT_EQ(0, a.EditView->EditRotation);
    // F2 without a name fails, and the notice still goes away after five seconds.
    Key(VK_F2);
    const uint16_t first = a.NoticeTimer;
    EXPECT_NE(MBEApp::kNoTimer, first);
    a.CurrentName = "quick";
    Key(VK_F2);
    EXPECT_TRUE(std::filesystem::exists("Description/quick.mdl"));
    EXPECT_NE(MBEApp::kNoTimer, a.NoticeTimer);
    Step(4000);
    EXPECT_NE(MBEApp::kNoTimer, a.NoticeTimer) << "the first timer was removed, not left to clear the second";
    Step(1500);
    EXPECT_EQ(MBEApp::kNoTimer, a.NoticeTimer);
    // Escape asks first: "no" stays, "yes" leaves.
    a.running = 1;
    Answer(WM_CHAR, 'n');
    Key(VK_ESCAPE);
    EXPECT_EQ(1u, a.running);
    Answer(WM_KEYDOWN, VK_RETURN);
    Key(VK_ESCAPE);
    EXPECT_EQ(0u, a.running);
}

TEST_F(MbeAppTest, ClicksPlaceAndTurnDragsSelectAndSetTheHeight) {
    MBEApp& a = Open();
    V& v = *a.EditView;
    Command(12000, 1);
    const POINT p = Middle(5, 5);
    Gesture(false, p, POINT{p.x + 10, p.y - 10});
    EXPECT_EQ(V::MakeCell(2, 0, 0), v.GetCell(5, 5, 0)) << "ten pixels is still a click";
    Gesture(true, p, p);
    EXPECT_EQ(1, V::Direction(v.GetCell(5, 5, 0))) << "a right click turns the module";
    Command(12000, 0);
    Gesture(false, p, POINT{p.x + 11, p.y});
    EXPECT_TRUE(v.HasSelection()) << "eleven pixels starts a selection";
    EXPECT_EQ(2, V::ModuleNumber(v.GetCell(5, 5, 0))) << "and places nothing";
    // A right drag up sets the height, clamped at 200; down clamps at 0.
    Gesture(true, POINT{300, 400}, POINT{300, 150});
    EXPECT_EQ(200, v.GetFloorHeight(-1));
    EXPECT_EQ(200, a.ToolBar->GetValue(MbeToolBar::kFloorHeight));
    Gesture(true, POINT{300, 100}, POINT{300, 430});
    EXPECT_EQ(0, v.GetFloorHeight(-1));
    EXPECT_EQ(0, a.MouseState);
    // Copy and paste: the next click pastes.
    Command(13000, 20060);
    Command(13000, 20062);
    EXPECT_EQ(1u, a.PastePending);
    Gesture(false, Middle(8, 8), Middle(8, 8));
    EXPECT_EQ(0u, a.PastePending);
    EXPECT_EQ(2, V::ModuleNumber(v.GetCell(8, 8, 0))) << "the click pasted the copied module";
}

// The strip picks, the description panel chooses the folder and opens the information panel, and F1's
// file dialog loads the description clicked.
TEST_F(MbeAppTest, TheStripThePanelAndTheFileDialogReachTheEditor) {
    MBEApp& a = Open();
    MbeViewer& strip = *a.ModulePicker;
    EXPECT_EQ(600 - 160, strip.top);
    EXPECT_EQ(3, strip.count);
    const POINT wall{strip.strip.left + 72 + 20, strip.top + strip.strip.top + 20};
    Mouse(WM_LBUTTONDOWN, wall.x, wall.y);
    DeliverAll();
    EXPECT_EQ(1, a.PickedModule);
    EXPECT_STREQ("Wall", a.ModuleNameBox->GetText());
    Command(13000, 20001);
    EXPECT_EQ(-1, strip.selected) << "dropping the pick clears the strip's highlight";

    MbeDescPanel& panel = *a.DescPanel;
    EXPECT_TRUE(panel.IsVisible());
    EXPECT_EQ(800 - 326, panel.left);
    EXPECT_EQ("Description", a.Folder);
    panel.folderList->SetCurSel(1);
    panel.OnCommand(MbeDescPanel::kFolderListId, ListBox::kSelectCode);
    DeliverAll();
    EXPECT_EQ("Custom", a.Folder);
    Key(VK_F5);
    EXPECT_FALSE(panel.IsVisible());
    Key(VK_F5);
    EXPECT_TRUE(panel.IsVisible());
    Command(MbeDescPanel::kId, MbeDescPanel::kCloseId);
    EXPECT_FALSE(panel.IsVisible());
    // The information panel: a typed name and OK go into the building's record.
    const int px = 800 - 518, py = 10;
    ClickAt(POINT{px + 100, py + 25});
    for (char c : std::string("Inn"))
        Answer(WM_CHAR, static_cast<WPARAM>(c));
    ClickAt(POINT{px + 150, py + 192});
    Command(MbeDescPanel::kId, MbeDescPanel::kInfoId);
    EXPECT_STREQ("Inn", a.EditView->Info.name);
    EXPECT_EQ(0u, a.DialogOpen);

    std::filesystem::create_directories("Custom");
    a.EditView->SetCell(1, 1, 0, V::MakeCell(3, 0, 0));
    static char inn[] = "inn";
    Command(MBEApp::kSaveChooser, reinterpret_cast<LPARAM>(inn));
    EXPECT_TRUE(std::filesystem::exists("Custom/inn.mdl")) << "saved to the folder chosen";
    // F1: the file dialog over the view; a click on the second thumbnail loads it.
    Command(MbeDescPanel::kId, MbeDescPanel::kCloseId);
    panel.folderList->SetCurSel(0);
    panel.OnCommand(MbeDescPanel::kFolderListId, ListBox::kSelectCode);
    DeliverAll();
    for (const char* name : {"one", "two"}) {
        V& w = View();
        Shape(w, 3, 2, {0});
        w.SetCell(0, 0, 0, V::MakeCell(name[0] == 'o' ? 1 : 2, 0, 0));
        ASSERT_EQ(1, w.Save((std::string("Description\\") + name + ".mdl").c_str(), 0, 0, 0));
    }
    ClickAt(POINT{192 + 90, 90});
    Key(VK_F1);
    EXPECT_EQ("two", a.CurrentName);
    EXPECT_STREQ("two", a.BuildingNameBox->GetText());
    EXPECT_EQ(3, a.EditView->X);
    EXPECT_EQ(V::MakeCell(2, 0, 0), a.EditView->GetCell(0, 0, 0));
    EXPECT_EQ(0u, a.DialogOpen);
}

// The site handshake: 1 when started, 2 when the site's building was copied in, 3 when left unsaved;
// a save writes Temp\temp.mdl and moves the caller's cell by the building's offset.
TEST_F(MbeAppTest, TheSiteHandshakeReportsItsResults) {
    ASSERT_EQ(1, TheMapView.CreateBlank(16, 16));
    std::vector<uint8_t> mask(100 * 100, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            mask[y * 100 + x] = 0x11;
    // An empty site: started, then left at once.
    MBEApp& a = Open(MBEApp::kSite, mask.data(), 4, 3);
    EXPECT_EQ(MBEApp::kStarted, result);
    EXPECT_EQ(4, a.EditView->X);
    EXPECT_EQ(0, a.EditView->InGrid(5, 1));
    Command(50000, 5);
    EXPECT_EQ(4, a.EditView->X) << "the site's size is the only size";
    EXPECT_EQ(4, a.ToolBar->GetValue(MbeToolBar::kSizeX));
    Key(VK_F2);
    EXPECT_EQ(MBEApp::kNoTimer, a.NoticeTimer) << "no quick save on a site";
    EXPECT_FALSE(a.DescPanel->IsVisible());
    Key(VK_F5);
    EXPECT_FALSE(a.DescPanel->IsVisible()) << "no description panel on a site";
    EXPECT_EQ("Custom", std::string(a.DescPanel->GetFolder()));
    Key(VK_ESCAPE);
    EXPECT_EQ(MBEApp::kLeftUnsaved, result);
    EXPECT_EQ(0u, a.running);

    // A building on the site, saved: the result stays 2 and the description is written.
    Close();
    {
        V& w = View();
        Shape(w, 4, 3, {0, 20});
        w.SetCell(1, 1, 0, V::MakeCell(1, 0, 0));
        w.SetCell(2, 1, 1, V::MakeCell(2, 0, 0));
        w.ComputeSiteInfo("Plaza", 9);
        ASSERT_EQ(1, w.Save("Description\\Plaza.mdl", 0, 0, 0));
    }
    auto* type = ModuleBuilding::New("Plaza", "Description", 1);
    ASSERT_TRUE(type->readOk) << Log();
    auto* unit = new BuildingUnitClass(5, 6, 0, 0, type, 1);
    ASSERT_EQ(WordOfUnit(unit), TheMapView.GetUnit(6, 7));
    // The site tool's answer: the site's corner lies one column and one row before the clicked cell.
    TheAreaSelection = AreaSelection{4, 3, 1, 1};
    MBEApp& b = Open(MBEApp::kSite, mask.data(), 4, 3);
    EXPECT_EQ(MBEApp::kCopied, result);
    EXPECT_EQ(2, b.EditView->Floors);
    EXPECT_EQ(2, b.ToolBar->GetValue(MbeToolBar::kFloorCount));
    EXPECT_STREQ("Plaza", b.SiteTitle);
    EXPECT_NE(0, b.EditView->GetCell(2, 1, 1));
    // The name question: Esc goes back to editing, "否(N)" leaves without saving.
    Answer(WM_KEYDOWN, VK_ESCAPE);
    Command(13000, 20040);
    EXPECT_EQ(MBEApp::kCopied, result) << "cancel: still editing";
    ClickAt(POINT{(800 - 100) / 2 + 150, 100 + 95});
    Command(13000, 20040);
    EXPECT_EQ(MBEApp::kLeftUnsaved, result) << "no: left without saving";
    EXPECT_FALSE(std::filesystem::exists("Temp/temp.mdl"));
    result = MBEApp::kCopied;
    Answer(WM_KEYDOWN, VK_RETURN);
    Command(13000, 20040);
    EXPECT_EQ(MBEApp::kCopied, result);
    ASSERT_TRUE(std::filesystem::exists("Temp/temp.mdl")) << Log();
    EXPECT_EQ(6 + 1, site[0]) << "moved by the first occupied column";
    EXPECT_EQ(7 + 1, site[1]);
    auto* saved = ModuleBuilding::New("temp", "Temp", 1);
    EXPECT_TRUE(saved->readOk);
    EXPECT_EQ(2, saved->GetXSize(0));
    BuildingInfo info{};
    saved->GetInfo(&info, kInfoName);
    EXPECT_STREQ("Plaza", info.name) << "the name from the question";
    delete saved;
    Close();
    unit->Remove(unit);
    delete type;
}

} // namespace
