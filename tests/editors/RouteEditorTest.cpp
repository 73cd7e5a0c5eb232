// The route editor screen on the headless host: mouse editing of the graph, zoom lock, scroll modes,
// the panels' commands, the node panel's arithmetic, the file chooser's paths, a footprint, and the
// layout following the screen mode.
#include "editors/route/RouteEditor.h"
#include "editors/route/FileChooser.h"
#include "editors/route/NodeTypePanel.h"
#include "editors/route/RouteToolPanel.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/TextOut.h"
#include "support/TempDir.h"
#include "support/UiFixture.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/TextButton.h"
#include "ui/controls/TextLabel.h"

#include <cstring>
#include <filesystem>

namespace {

// Owns the editor through a plain pointer. A test that closes it early must also set the pointer
// to null, or TearDown would close and delete it a second time.
class RouteEditorTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The editor and chooser use paths relative to the current folder, such as
        // "description\\mine.rut", so this folder has to exist before a route is saved.
        std::filesystem::create_directories("description");
        RouteGraph::TraceSink = nullptr;
    }
    void TearDown() override {
        if (editor != nullptr) {
            editor->Terminate();
            delete editor;
        }
        UiTest::TearDown();
    }
    // Messages that opening the editor put in the queue are delivered here, so that a test starts
    // with none waiting.
    void Open() {
        editor = new RouteEditor;
        editor->Initialize();
        DeliverAll();
    }
    // A press and release at screen points, with the moves between them.
    void LeftDrag(int x1, int y1, int x2, int y2) {
        // The first move puts the mouse at the start point before the button goes down. With equal
        // points the whole run is a plain click.
        Mouse(WM_MOUSEMOVE, x1, y1);
        Mouse(WM_LBUTTONDOWN, x1, y1, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, x2, y2, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x2, y2);
        DeliverAll();
    }
    void Click(int x, int y) { LeftDrag(x, y, x, y); }

    RouteEditor* editor = nullptr;
};

TEST_F(RouteEditorTest, ClicksAddNodesAndPlaceTheirPointsDragsLinkThem) {
    Open();
    // At the opening zoom a cell is 20 pixels wide, so 45 / 20 gives 2.
    Click(45, 45); // cell (2, 2)
    ASSERT_EQ(1u, editor->graph->Count());
    RouteGraphNode* a = editor->graph->Find(2, 2);
    ASSERT_NE(nullptr, a);
    // The click lay 5 pixels into the cell, in its first third, yet the point is in the middle:
    // the click that makes a node does not place its point.
    EXPECT_EQ(10, a->subX);
    // One pixel across and 18 down within the 20-pixel cell, so the point snaps to 0 across and to
    // 19, the last position, down.
    Click(41, 58); // first third across, last third down
    EXPECT_EQ(1u, editor->graph->Count()) << "a click on a node adds none";
    EXPECT_EQ(0, a->subX);
    EXPECT_EQ(19, a->subY);
    Click(150, 45); // cell (7, 2)
    RouteGraphNode* b = editor->graph->Find(7, 2);
    ASSERT_NE(nullptr, b);
    // The link is kept by the node where the drag began, so b gains none. Dragging the same way
    // again is a toggle.
    LeftDrag(45, 45, 150, 45);
    EXPECT_EQ(b, a->links[0]);
    EXPECT_EQ(nullptr, b->links[0]);
    LeftDrag(45, 45, 150, 45);
    EXPECT_EQ(nullptr, a->links[0]) << "the same drag again removes the link";
    LeftDrag(45, 45, 300, 300); // to an empty cell: nothing
    EXPECT_EQ(2u, editor->graph->Count());
    EXPECT_EQ(nullptr, a->links[0]);
    EXPECT_EQ(0u, editor->mouseState);
}

TEST_F(RouteEditorTest, RightDragMovesANodeCellByCell) {
    Open();
    Click(45, 45);
    RouteGraphNode* a = editor->graph->Find(2, 2);
    Mouse(WM_RBUTTONDOWN, 45, 45, MK_RBUTTON);
    // The move takes the node to 105 / 20 = 5 and 85 / 20 = 4. It also tells a drag from a right
    // click, which would open the modal node panel on release.
    Mouse(WM_MOUSEMOVE, 105, 85, MK_RBUTTON);
    // A redraw falls between the move and the release, as it can in use, and must not upset the
    // drag.
    editor->DrawView();
    Mouse(WM_RBUTTONUP, 105, 85);
    DeliverAll();
    EXPECT_EQ(5, a->x);
    EXPECT_EQ(4, a->y);
    EXPECT_EQ(0u, editor->mouseState) << "a drag opens no node panel";
}

TEST_F(RouteEditorTest, ZoomLockTurnsClicksIntoZoomsWithinItsBounds) {
    Open();
    editor->OnCommand(RouteEditor::kPanelId, 30031);
    Click(45, 45);
    EXPECT_EQ(0u, editor->graph->Count()) << "no node while zoom lock is on";
    EXPECT_EQ(1u, editor->divisor) << "at 1 a further zoom in keeps 1";
    for (int i = 0; i < 3; ++i) {
        // Each right click doubles the divisor up to its limit: 1, 2, 4 and again 4. A cell is
        // then 20 / 4 = 5 pixels.
        Mouse(WM_RBUTTONDOWN, 200, 100, MK_RBUTTON);
        Mouse(WM_RBUTTONUP, 200, 100);
    }
    EXPECT_EQ(4u, editor->divisor) << "at 4 a further zoom out keeps 4";
    EXPECT_EQ(5, editor->CellSize());
    editor->OnCommand(RouteEditor::kPanelId, 30032);
    Click(52, 52); // cell (10, 10) at 5 pixels a cell, the view moved by the zooms
    // The zooms have shifted the view, so the expected cell is asked of the editor and not
    // computed from the pixels.
    POINT cell;
    editor->ScreenToCell(52, 52, &cell);
    EXPECT_EQ(1u, editor->graph->Count());
    EXPECT_TRUE(editor->graph->Exists(cell.x, cell.y));
}

TEST_F(RouteEditorTest, ArrowModesMoveTheViewTheZeroPointTheBuildingOrTheRoute) {
    Open();
    struct Case {
        uint32_t mode;
        // What one press of the right arrow adds in each mode. Mode 1 takes 1 from all three, so
        // view, building and route keep their places relative to each other.
        int32_t view, footprint, origin;
    } cases[] = {{0, 1, 0, 0}, {1, -1, -1, -1}, {2, 0, 1, 0}, {3, 0, 0, 1}};
    for (const Case& c : cases) {
        // All three are set back to 0 for each case, so a change seen below comes from this one
        // key press.
        editor->viewX = editor->footprintX = editor->originX = 0;
        editor->OnCommand(RouteEditor::kPanelId, static_cast<LPARAM>(30011 + c.mode));
        EXPECT_EQ(c.mode, editor->arrowMode);
        editor->OnKeyDown(VK_RIGHT, 0);
        EXPECT_EQ(c.view, editor->viewX) << c.mode;
        EXPECT_EQ(c.footprint, editor->footprintX) << c.mode;
        EXPECT_EQ(c.origin, editor->originX) << c.mode;
    }
    // With the origin moved the route is written shifted, and a node is found relative to it.
    editor->OnCommand(RouteEditor::kPanelId, 30014);
    editor->viewX = editor->originX = 0;
    editor->OnKeyDown(VK_RIGHT, 0);
    Click(45, 45);
    EXPECT_TRUE(editor->graph->Exists(1, 2));
}

// With the panels' small font the front end makes, "Cross Cursor" fits beside its box on the panel.
TEST_F(RouteEditorTest, TheBoxesTextsFitThePanel) {
    // The font must exist before the panel is made, since it is measured through the box's own
    // font and UiFont is just the fallback.
    TipFont = CreateFontA(-12, 0, 0, 0, 400, 0, 0, 0, TextCharset, 2, 0, 0, 0, "Times New Roman");
    Open();
    TextCheckBox* box = editor->toolPanel->boxes[0];
    HDC dc = nullptr;
    ASSERT_EQ(DD_OK, BackBuffer->GetDC(&dc));
    SelectObject(dc, box->font ? box->font : UiFont);
    SIZE extent{0, 0};
    GetTextExtentPoint32A(dc, "Cross Cursor", 12, &extent);
    BackBuffer->ReleaseDC(dc);
    // The text starts past the 10-pixel box and its margins.
    EXPECT_LE(16 + extent.cx, box->Width());
    // The editor is closed here and not left to TearDown, because its controls may still hold the
    // font that is deleted next.
    editor->Terminate();
    delete editor;
    editor = nullptr;
    DeleteObject(TipFont);
    TipFont = nullptr;
}

TEST_F(RouteEditorTest, ToolPanelReportsItsButtonsListAndBoxes) {
    Open();
    RouteToolPanel* panel = editor->toolPanel;
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(800 - 150, panel->left);
    EXPECT_EQ(120, panel->Width());
    EXPECT_EQ(430, panel->Height());
    // "Run Test" on: the box's notice becomes the editor's option.
    panel->boxes[2]->SetChecked(1);
    // The box reports its change through the message queue, so the editor's flags are not up to
    // date until the queue has been delivered.
    DeliverAll();
    EXPECT_EQ(2u, editor->optionFlags);
    panel->boxes[2]->SetChecked(0);
    DeliverAll();
    EXPECT_EQ(0u, editor->optionFlags);
    panel->boxes[0]->SetChecked(1);
    DeliverAll();
    EXPECT_EQ(2u, editor->viewFlags & 2);
    panel->modeList->SetCurSel(2);
    // Setting the selection from code is followed by the list's select command sent by hand, which
    // stands for the user's click.
    panel->OnCommand(30010, ListBox::kSelectCode);
    DeliverAll();
    EXPECT_EQ(2u, editor->arrowMode);
    // The zoom buttons, clicked on the screen.
    Mouse(WM_LBUTTONDOWN, 650 + 50, 70 + 200, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 650 + 50, 70 + 200);
    DeliverAll();
    EXPECT_EQ(2u, editor->divisor) << "the button zooms out";
    EXPECT_EQ(0u, editor->graph->Count()) << "a click on the panel is no click on the grid";
    // The readout shows the cell of the mouse's last place over the grid.
    Mouse(WM_MOUSEMOVE, 300, 150);
    editor->DrawFrame();
    EXPECT_STREQ("(30,15)", panel->cellReadout->text);
}

TEST_F(RouteEditorTest, NodePanelTurnsWorldUnitsIntoCellsAndSendsTheRemoval) {
    Open();
    Click(45, 45);
    RouteGraphNode* node = editor->graph->Find(2, 2);
    ASSERT_NE(nullptr, node);
    struct Case {
        const char *wx, *dx;
        int32_t cell, sub;
    } cases[] = {{"45", "-10", 1, 15}, {"-5", "0", -1, 15}, {"abc", "40", 2, 0}, {"-40", "", -2, 0}};
    for (const Case& c : cases) {
        NodeTypePanel panel(100, 100, node, editor);
        EXPECT_STREQ("0", panel.shiftX->GetText());
        panel.worldX->SetText(c.wx);
        panel.shiftX->SetText(c.dx);
        panel.typeList->SetCurSel(kRouteBerth);
        panel.OnCommand(NodeTypePanel::kOkId, TextButton::kClickCode);
        EXPECT_EQ(c.cell, node->x) << c.wx << c.dx;
        EXPECT_EQ(c.sub, node->subX) << c.wx << c.dx;
        EXPECT_EQ(kRouteBerth, node->type);
        DeliverAll();
    }
    {
        NodeTypePanel panel(100, 100, node, editor);
        // The last case left the node in cell -2 at position 0, and a new panel turns that back
        // into -2 * 20 + 0 = -40.
        EXPECT_STREQ("-40", panel.worldX->GetText());
        // The removal is sent as a message and carried out at the delivery below, when the panel
        // is already gone; the node must stay alive until then.
        panel.OnCommand(NodeTypePanel::kRemoveId, TextButton::kClickCode);
    }
    // The node travels whole in the command's value: a pointer cut to 32 bits would miss it.
    DeliverAll();
    EXPECT_EQ(0u, editor->graph->Count());
}

TEST_F(RouteEditorTest, ARightClickOpensTheNodePanelInsideTheScreen) {
    Open();
    Click(785, 585);
    ASSERT_EQ(1u, editor->graph->Count());
    // The panel runs modally; Esc, waiting in the queue, closes it.
    PostMessageA(MainWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    Mouse(WM_RBUTTONDOWN, 785, 585, MK_RBUTTON);
    Mouse(WM_RBUTTONUP, 785, 585);
    EXPECT_EQ(0u, editor->mouseState);
    const POINT place = editor->NodePanelPlace(785, 585);
    EXPECT_LE(place.x + NodeTypePanel::kWidth, 800);
    EXPECT_LE(place.y + NodeTypePanel::kHeight, 600);
    EXPECT_GE(place.x, 0);
    // With room to the right the panel opens at the mouse itself.
    EXPECT_EQ(100, editor->NodePanelPlace(100, 100).x);
}

// The layout of a 1024 x 768 screen, kept in the larger mode and carried to the smaller one.
TEST_F(RouteEditorTest, LayoutFollowsTheScreenMode) {
    Open();
    ASSERT_NE(nullptr, TraceLabel);
    EXPECT_LE(TraceLabel->right, 800);
    EXPECT_LE(TraceLabel->bottom, 600);
    EXPECT_GT(TraceLabel->left, 400);
    editor->Terminate();
    delete editor;
    editor = nullptr;
    // The editor is closed first, because its drawing relies on the surfaces that go away with
    // DirectDraw. The second Open then lays everything out for the new mode.
    ReleaseDirectDraw();
    ASSERT_EQ(1, InitDirectDraw(1024, 768, 8));
    Open();
    EXPECT_EQ(720, TraceLabel->left);
    EXPECT_EQ(50, TraceLabel->top);
    EXPECT_EQ(1020, TraceLabel->right);
    EXPECT_EQ(710, TraceLabel->bottom);
    EXPECT_EQ(1024 - 150, editor->toolPanel->left);
    // The panel flips to the other side of the mouse when it would pass the edge: 775 + 250 = 1025
    // is over 1024 and 549 + 220 = 769 is over 768. At 774 and 548 it ends exactly on the edge and
    // stays where it is.
    EXPECT_EQ(775 - 250, editor->NodePanelPlace(775, 549).x);
    EXPECT_EQ(549 - 220, editor->NodePanelPlace(775, 549).y);
    EXPECT_EQ(774, editor->NodePanelPlace(774, 548).x);
    EXPECT_EQ(548, editor->NodePanelPlace(774, 548).y);
}

TEST_F(RouteEditorTest, SavedAndLoadedThroughTheCommandsAndTheChoosersPath) {
    Open();
    Click(45, 45);
    Click(85, 45);
    LeftDrag(45, 45, 85, 45);
    FileChooser chooser(200, 200, 600, 500, "Save  Route", "description", "rut", nullptr,
                        RouteEditor::kSaveRoute, FileChooser::kAddExtension | FileChooser::kWithFolder,
                        editor);
    char path[FileChooserResultSize];
    ASSERT_TRUE(chooser.BuildPath(path, sizeof path));
    // The path is put together as folder, backslash, name, dot and extension, so an empty name
    // leaves "description\\.rut". A name that climbs out of the folder is refused.
    EXPECT_STREQ("description\\.rut", path) << "an empty name still answers";
    chooser.nameField->SetText("..\\outside");
    EXPECT_FALSE(chooser.BuildPath(path, sizeof path));
    chooser.nameField->SetText("mine");
    // Pressing OK sends the save command with the path to the editor, which acts on it at
    // delivery. The editor remembers the file name without its folder.
    chooser.OnCommand(FileChooser::kOkId, TextButton::kClickCode);
    DeliverAll();
    EXPECT_STREQ("mine.rut", editor->fileName);
    ASSERT_TRUE(std::filesystem::exists("description/mine.rut"));

    editor->OnCommand(RouteEditor::kPanelId, 30007);
    EXPECT_EQ(0u, editor->graph->Count());
    EXPECT_STREQ("", editor->fileName);
    // A leftover origin shows that loading sets it back to 0; otherwise the nodes would not be
    // looked up at the cells they were saved in.
    editor->originX = 3;
    editor->OnCommand(RouteEditor::kLoadRoute, reinterpret_cast<LPARAM>("description\\mine.rut"));
    EXPECT_EQ(0, editor->originX);
    EXPECT_EQ(2u, editor->graph->Count());
    // The link is stored in the file along with the nodes: it again leads from (2, 2) to the node
    // made by the click at 85 / 20 = 4.
    EXPECT_EQ(editor->graph->Find(4, 2), editor->graph->Find(2, 2)->links[0]);
    EXPECT_STREQ("mine.rut", editor->fileName);

    // The chooser lists the folder's route files by name.
    FileChooser list(200, 200, 600, 500, "Load  Route", "description", "rut", nullptr,
                     RouteEditor::kLoadRoute, 3, editor);
    // The names are listed without their extension, and files of another kind are left out: the
    // folder holds one rut file, so the chooser for mdl files finds nothing.
    ASSERT_EQ(1, list.fileList->GetCount());
    EXPECT_STREQ("mine", list.fileList->GetString(0));
    FileChooser none(200, 200, 600, 500, "Building  List", "description", "mdl", nullptr, 0, 3, editor);
    EXPECT_EQ(0, none.fileList->GetCount());
}

TEST_F(RouteEditorTest, FootprintMarksBuiltCellsByFloor) {
    Open();
    TempDir dir;
    // A hex escape in a C++ string takes in every hex digit after it, so the space behind each
    // \x80 is needed to end it as well as to part the cells.
    dir.Write("description/hall.mdl", "ZORVA DESCRIPTION 101 TYPE: MODULEBUILDING-B\n0003 0002 0002 0000\n"
                                      "001\x80 000\x80 002\x80 \n000\x80 000\x80 000\x80 \n000 000 000\n"
                                      "000\x80 003\x80 000\x80 \n000\x80 000\x80 000\x80 \n000 000 000\n");
    LPDIRECTDRAWSURFACE f = RouteEditor::LoadFootprint("description\\hall.mdl");
    ASSERT_NE(nullptr, f);
    // A cell filled in the first floor's block gives 16, one filled only in the second block gives
    // 236, and one empty in both stays 0.
    EXPECT_EQ(16, GetSurfacePixel(f, 0, 0));
    EXPECT_EQ(236, GetSurfacePixel(f, 1, 0)) << "an upper floor";
    EXPECT_EQ(16, GetSurfacePixel(f, 2, 0));
    EXPECT_EQ(0, GetSurfacePixel(f, 0, 1));
    // LoadFootprint hands the surface over, so the caller releases it. A missing file and sizes
    // out of range both give null.
    f->Release();
    EXPECT_EQ(nullptr, RouteEditor::LoadFootprint("description\\nowhere.mdl"));
    dir.Write("description/huge.mdl", "ZORVA DESCRIPTION 101 TYPE: MODULEBUILDING-B\n9999 9999 0001 0000\n");
    EXPECT_EQ(nullptr, RouteEditor::LoadFootprint("description\\huge.mdl")) << "sizes of no building";

    editor->OnCommand(RouteEditor::kLoadFootprint, reinterpret_cast<LPARAM>("description\\hall.mdl"));
    ASSERT_NE(nullptr, editor->footprint);
    // Shifting the building by 2 puts its pixel 0 on cell 2 and its pixel 1 on cell 3. The 5 added
    // to 2 * 20 reads inside the cell, clear of the grid lines.
    editor->footprintX = 2;
    editor->DrawView();
    EXPECT_EQ(16, At(BackBuffer, 2 * 20 + 5, 5)) << "each pixel covers one cell";
    EXPECT_EQ(236, At(BackBuffer, 3 * 20 + 5, 5));
}

TEST_F(RouteEditorTest, ViewDrawsTheGridTheZeroLinesAndTheGraph) {
    Open();
    // With the view starting at (-2, -1), cell 0 begins 2 * 20 = 40 pixels across and 20 down,
    // which is where the zero lines are looked for.
    editor->viewX = -2;
    editor->viewY = -1;
    Click(45, 45);
    editor->DrawFrame();
    EXPECT_EQ(255, At(BackBuffer, 40, 300)) << "the file's vertical zero line";
    EXPECT_EQ(255, At(BackBuffer, 300, 20)) << "the horizontal one";
    EXPECT_EQ(17, At(BackBuffer, 60, 300)) << "a grid line";
    // The node's square in its type's colour at the point inside the cell.
    EXPECT_EQ(RouteTypeColors[kRouteTrack], At(BackBuffer, 50, 50));
    EXPECT_EQ(RouteTypeColors[kRouteTrack], At(BackBuffer, 48, 52));
}

} // namespace

namespace {

TEST_F(RouteEditorTest, MarchingLinksShowTheirDirectionAndBentLinksTurnAtTheTarget) {
    Open();
    SurfaceBits bits;
    ASSERT_NE(nullptr, LockSurfaceBits(BackBuffer, &bits));
    FillSurface(BackBuffer, nullptr, 0);
    RouteGraph::DrawMarchingLine(&bits, 10, 10, 30, 10, 0, 194);
    RouteGraph::DrawMarchingLine(&bits, 10, 20, 30, 20, 2, 194);
    for (int x = 10; x <= 30; ++x) {
        // One pixel in five is lit, and the end point is left dark. Phase 0 lights 10, 15, 20 and
        // 25; phase 2 moves the dots on to 12, 17, 22 and 27, so a growing phase makes them travel
        // towards the target.
        EXPECT_EQ((x - 10) % 5 == 0 && x < 30 ? 194 : 0, At(BackBuffer, x, 10)) << x;
        EXPECT_EQ((x - 12) % 5 == 0 && x > 10 && x < 30 ? 194 : 0, At(BackBuffer, x, 20)) << x;
    }
    // A link between cells that differ in both directions, with "Run Test" on: the target's hint
    // -1 bends it along the row first, and the node's own hint becomes 1.
    RouteGraphNode* a = editor->graph->AddNode(2, 2);
    RouteGraphNode* b = editor->graph->AddNode(10, 6);
    editor->graph->Link(2, 2, 10, 6);
    b->dir = -1;
    editor->OnCommand(RouteEditor::kPanelId, 30041);
    FillSurface(BackBuffer, nullptr, 0);
    // With 20-pixel cells and the points in the middle, a lies at (50, 50) and b at (210, 130).
    // The bend is thus at (210, 50), and the loops below count lit pixels along y = 50 and x =
    // 210, keeping off the ends where the nodes are.
    editor->graph->DrawBent(BackBuffer, 0, 0, 20);
    EXPECT_EQ(1, a->dir);
    int onRow = 0, onColumn = 0;
    for (int x = 50; x < 190; ++x)
        onRow += At(BackBuffer, x, 50) == 194;
    for (int y = 70; y < 130; ++y)
        onColumn += At(BackBuffer, 210, y) == 194;
    EXPECT_GT(onRow, 10) << "along the node's row";
    EXPECT_GT(onColumn, 5) << "down the target's column";
}

TEST_F(RouteEditorTest, TheMouseAtAnEdgeScrollsByTheZoom) {
    Open();
    Mouse(WM_MOUSEMOVE, 0, 300);
    // The mouse move alone only notes the place; the view scrolls when the editor is idle.
    editor->OnIdle();
    EXPECT_EQ(-1, editor->viewX);
    editor->OnCommand(RouteEditor::kPanelId, 30005);
    Mouse(WM_MOUSEMOVE, 799, 599);
    editor->OnIdle();
    // The step grew from one cell to two with the zoom: -1 + 2 = 1 across, and 0 + 2 = 2 down,
    // because (799, 599) touches the right and the lower edge at once.
    EXPECT_EQ(1, editor->viewX);
    EXPECT_EQ(2, editor->viewY);
    // A zero wParam in WM_ACTIVATEAPP says that the program is losing the foreground. The mouse is
    // then put in a corner that would otherwise scroll both ways.
    editor->OnOtherMessage(nullptr, WM_ACTIVATEAPP, 0, 0);
    Mouse(WM_MOUSEMOVE, 0, 0);
    editor->OnIdle();
    EXPECT_EQ(1, editor->viewX) << "not while the program is in the background";
}

} // namespace
