/*
 * Runs the route editor as a screen that redraws the whole back buffer on every idle pass while
 * the program is active. Initialize builds the tool panel, the graph and the grid picture, and
 * Terminate releases them and gives the game its trace label back. Mouse and key handlers change
 * the graph or the shared view state, and the next DrawFrame shows the result. View, footprint and
 * origin are kept in cells: the view is the cell at the top left of the screen, the other two
 * place the footprint and the graph. The panel, the file choosers and the node panel all answer
 * through OnCommand.
 */
#include "editors/route/RouteEditor.h"

#include "editors/route/FileChooser.h"
#include "editors/route/NodeTypePanel.h"
#include "editors/route/RouteToolPanel.h"
#include "host/FileSystem.h"
#include "host/Release.h"
#include "platform/MsgPool.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Cursor.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "ui/MessageDialog.h"
#include "ui/SaveFailureNotice.h"
#include "ui/controls/TextLabel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kFileNameSize = 256;
// Must differ from 0, which DrawView uses as the grid picture's transparent colour.
constexpr int32_t kGridColor = 17;
constexpr int32_t kZeroLineColor = 255;
constexpr int32_t kCrossColor = 236;
constexpr int32_t kHoverColor = 196;
constexpr int32_t kDragLineColor = 191;
// The trace label stands at the right edge, inset as on a 1024 x 768 screen.
constexpr int32_t kTraceWidth = 300;
// On a 1024 x 768 screen the label spans 720 to 1020 across and 50 to 710 down.
constexpr int32_t kTraceRightInset = 4;
constexpr int32_t kTraceTop = 50;
constexpr int32_t kTraceBottomInset = 58;
// The node panel's size with a margin: it opens left of or above the mouse near those edges.
constexpr int32_t kPanelFlipX = 250;
constexpr int32_t kPanelFlipY = 220;
// The footprint reader's bounds: no building is larger.
constexpr int32_t kMaxFootprintSide = 512;
constexpr int32_t kMaxFloors = 256;

// The third of a cell a position inside it falls in, as the point 0, 10 or 19.
int32_t ThirdPoint(int32_t inside, int32_t c) {
    // With 20-pixel cells, 0 to 6 give 0, 7 to 13 give 10 and 14 to 19 give 19; smaller cells give
    // the same three points.
    const int32_t third = inside * 3 / c;
    return third <= 0 ? 0 : third == 1 ? 10 : 19;
}

void OutlineRect(SurfaceBits* bits, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int index) {
    DrawLine(bits, x1, y1, x2, y1, index);
    DrawLine(bits, x2, y1, x2, y2, index);
    DrawLine(bits, x2, y2, x1, y2, index);
    DrawLine(bits, x1, y2, x1, y1, index);
}

} // namespace

RouteEditor::RouteEditor() = default;

RouteEditor::~RouteEditor() {
    // Terminate normally released everything; a screen deleted without running leaves nothing either.
    SafeDelete(toolPanel);
    // Terminate leaves these pointers null, so running both does not release anything twice.
    SafeDelete(graph);
    delete[] fileName;
    fileName = nullptr;
    SafeRelease(grid);
    SafeRelease(footprint);
}

void RouteEditor::Initialize() {
    // Borrowed: neither Terminate nor the destructor releases the back buffer.
    surface = BackBuffer;
    if (InterfacePictures[CursorNormalPicture] != nullptr)
        TheCursor.SetCursor(InterfacePictures[CursorNormalPicture], nullptr, 12, 1);
    viewWidth = ScreenWidth;
    viewHeight = ScreenHeight;
    // The game's label and its visibility are kept before the global pointer is replaced, so that
    // Terminate can restore both.
    gameTrace_ = TraceLabel;
    gameTraceVisible_ = gameTrace_ != nullptr ? gameTrace_->IsVisible() : 0;
    if (gameTrace_ != nullptr)
        gameTrace_->Hide();
    TraceLabel = new TextLabel(viewWidth - kTraceRightInset - kTraceWidth, kTraceTop,
                               viewWidth - kTraceRightInset, viewHeight - kTraceBottomInset, 0, this);
    FillSurface(BackBuffer, nullptr, 0);
    TraceLabel->SetStyle(static_cast<uint32_t>(UiColorTable[15]), 0, 0, 0);
    TraceLabel->SetMargin(0);
    TraceLabel->Hide();
    toolPanel = new RouteToolPanel(viewWidth - 150, 70, kPanelId, this);
    graph = new RouteGraph(this);
    // The parentheses zero the buffer: the name is empty until a route is loaded or saved.
    fileName = new char[kFileNameSize]();
    // Rounded down to whole 20-pixel cells, plus one pixel for the closing line: 1024 x 768 gives
    // 1020 x 760 and a picture of 1021 x 761.
    const int32_t gw = viewWidth - viewWidth % 20, gh = viewHeight - viewHeight % 20;
    grid = CreateOffscreenSurface(gw + 1, gh + 1, 0, DDSCAPS_SYSTEMMEMORY);
    DrawGrid(grid);
    DrawFrame();
    // Started after the first frame, so the time spent on setting up does not lower the first
    // frame rate.
    frameClock_ = GetTickCount();
    frames_ = 0;
}

void RouteEditor::Terminate() {
    SafeDelete(toolPanel);
    SafeDelete(graph);
    delete[] fileName;
    fileName = nullptr;
    SafeRelease(grid);
    SafeRelease(footprint);
    // Deleted while the global still points to the editor's own label; after the next line it
    // would be the game's.
    SafeDelete(TraceLabel);
    TraceLabel = gameTrace_;
    if (TraceLabel != nullptr && gameTraceVisible_)
        TraceLabel->Show();
    gameTrace_ = nullptr;
}

int RouteEditor::OnOtherMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_ACTIVATEAPP) {
        // For WM_ACTIVATEAPP wParam is nonzero when the program gains the focus; OnIdle stops
        // drawing while it is zero.
        active = static_cast<uint32_t>(wParam);
        // Restore brings back a surface's memory, not its picture; the next DrawFrame paints
        // everything anew.
        if (PrimarySurface != nullptr && PrimarySurface->IsLost() == DDERR_SURFACELOST)
            PrimarySurface->Restore();
        if (BackBuffer != nullptr && BackBuffer->IsLost() == DDERR_SURFACELOST)
            BackBuffer->Restore();
    }
    return 1;
}

void RouteEditor::OnIdle() {
    if (!active) {
        // Sleeps until a message arrives instead of spinning in the background.
        WaitMessage();
        return;
    }
    // The step in cells grows as the cells shrink, which keeps the speed on screen even. The cast
    // is needed because negating the unsigned divisor would wrap. The axes are tested apart, so a
    // corner scrolls both ways.
    const int32_t d = static_cast<int32_t>(divisor);
    if (mouseX < 2)
        ScrollX(-d, arrowMode);
    else if (mouseX >= viewWidth - 2)
        ScrollX(d, arrowMode);
    if (mouseY < 2)
        ScrollY(-d, arrowMode);
    else if (mouseY >= viewHeight - 2)
        ScrollY(d, arrowMode);
    DrawFrame();
}

// The order is the stacking order: view, child windows, then the cursor on top. The panel gets its
// cell numbers before the children are redrawn, so they belong to this frame.
void RouteEditor::DrawFrame() {
    FillSurface(BackBuffer, nullptr, 0);
    DrawView();
    if (toolPanel != nullptr) {
        POINT cell;
        ScreenToCell(mouseX, mouseY, &cell);
        toolPanel->ShowCell(cell.x, cell.y);
    }
    childList.RedrawAll();
    // With the cross lines on, the cursor is left out, except while bit 1 says the mouse has left
    // the screen's own area.
    if (!((viewFlags & 2) && !(viewFlags & 1)))
        TheCursor.Draw();
    ++frames_;
    const uint32_t now = GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps. 61 frames in 1016 ms give 61000
    // / 1016 = 60.
    if (now - frameClock_ >= 1000) {
        frameRate = frames_ * 1000 / (now - frameClock_);
        frames_ = 0;
        frameClock_ = now;
    }
    PresentFrame(1);
}

void RouteEditor::ScreenToCell(int32_t x, int32_t y, POINT* cell) const {
    const int32_t c = CellSize();
    cell->x = x / c + viewX;
    cell->y = y / c + viewY;
}

// The graph numbers its cells from its own origin. With 20-pixel cells, viewX 3 and originX 5, x =
// 205 is cell 10 + 3 - 5 = 8.
POINT RouteEditor::GraphCell(int32_t x, int32_t y) const {
    POINT cell;
    ScreenToCell(x, y, &cell);
    cell.x -= originX;
    cell.y -= originY;
    return cell;
}

// The modes are the arrowMode values: 0 moves the view, 1 the zero point, 2 the footprint, 3 the
// graph. Other values do nothing.
void RouteEditor::ScrollX(int32_t delta, uint32_t mode) {
    switch (mode) {
    case 0:
        viewX += delta;
        break;
    case 1:
        // View, footprint and origin change by the same amount, so the differences DrawView works
        // with stay equal: footprint and graph keep their place on the screen while the zero lines
        // shift.
        viewX -= delta;
        pressedX -= delta;
        footprintX -= delta;
        originX -= delta;
        break;
    case 2:
        footprintX += delta;
        break;
    case 3:
        originX += delta;
        break;
    default:
        break;
    }
}

// The vertical twin of ScrollX; both receive the same arrowMode, so their cases must stay alike.
void RouteEditor::ScrollY(int32_t delta, uint32_t mode) {
    switch (mode) {
    case 0:
        viewY += delta;
        break;
    case 1:
        viewY -= delta;
        pressedY -= delta;
        footprintY -= delta;
        originY -= delta;
        break;
    case 2:
        footprintY += delta;
        break;
    case 3:
        originY += delta;
        break;
    default:
        break;
    }
}

// Depends on the cell size, so Zoom must call it again after every change.
void RouteEditor::DrawGrid(LPDIRECTDRAWSURFACE picture) {
    if (picture == nullptr)
        return;
    FillSurface(picture, nullptr, 0);
    SurfaceBits bits;
    if (LockSurfaceBits(picture, &bits) == nullptr)
        return;
    const int32_t c = CellSize();
    // These are the last valid positions and the loops include them: a picture 1021 wide gets its
    // closing line at 1020.
    const int32_t w = bits.width - 1, h = bits.height - 1;
    for (int32_t x = 0; x <= w; x += c)
        FillPixels(&bits, x, 0, x + 1, h + 1, kGridColor);
    for (int32_t y = 0; y <= h; y += c)
        FillPixels(&bits, 0, y, w + 1, y + 1, kGridColor);
}

// Reads five words, which are skipped, then width, depth, floor count and one more number, then
// for each floor a word per cell and three numbers. Null means the file, its header or the surface
// failed; a file that ends early still gives the cells read so far. The caller owns the surface.
LPDIRECTDRAWSURFACE RouteEditor::LoadFootprint(const char* path) {
    std::FILE* f = host::OpenFile(path, "rb");
    if (f == nullptr)
        return nullptr;
    char word[256];
    for (int i = 0; i < 5; ++i)
        if (std::fscanf(f, "%255s", word) != 1) {
            std::fclose(f);
            return nullptr;
        }
    int sx = 0, sy = 0, floors = 0, base = 0;
    // Checked before the surface is made, since the sizes come straight from the file.
    if (std::fscanf(f, "%d %d %d %d", &sx, &sy, &floors, &base) != 4 || sx < 1 || sy < 1 ||
        sx > kMaxFootprintSide || sy > kMaxFootprintSide || floors < 1 || floors > kMaxFloors) {
        std::fclose(f);
        return nullptr;
    }
    LPDIRECTDRAWSURFACE picture = CreateOffscreenSurface(sx, sy, 0, DDSCAPS_SYSTEMMEMORY);
    if (picture == nullptr) {
        std::fclose(f);
        return nullptr;
    }
    // Index 0 marks an empty cell, which DrawView skips.
    FillSurface(picture, nullptr, 0);
    SurfaceBits bits;
    LockSurfaceBits(picture, &bits);
    bool cut = false;
    for (int floor = 0; floor < floors && !cut; ++floor) {
        for (int y = 0; y < sy && !cut; ++y)
            for (int x = 0; x < sx && !cut; ++x) {
                if (std::fscanf(f, "%255s", word) != 1) {
                    cut = true;
                    break;
                }
                char number[4] = {};
                // The first three characters decide whether the cell is filled: "001234" gives
                // "001", so 1, while "000234" gives 0. The fourth byte of number stays 0 and ends
                // the string.
                std::memcpy(number, word, std::min<size_t>(3, std::strlen(word)));
                if (std::atoi(number) != 0)
                    PutPixel(&bits, x, y, floor == 0 ? 16 : 236);
            }
        // These three numbers are read to reach the next floor and are not used.
        int a = 0, b = 0, c = 0;
        if (!cut && std::fscanf(f, "%d %d %d", &a, &b, &c) != 3)
            cut = true;
    }
    std::fclose(f);
    return picture;
}

// Paints in layers: footprint, grid, zero lines, cross lines, highlights, then the graph. It also
// changes state: a node dragged with the right button is moved here, once per frame, not in
// OnMouseMove.
void RouteEditor::DrawView() {
    const int32_t c = CellSize();
    const int32_t gw = viewWidth - viewWidth % 20, gh = viewHeight - viewHeight % 20;
    SurfaceBits bits;
    if (LockSurfaceBits(BackBuffer, &bits) == nullptr)
        return;
    if (footprint != nullptr) {
        SurfaceBits fb;
        LockSurfaceBits(footprint, &fb);
        for (int32_t y = 0; y < fb.height; ++y)
            for (int32_t x = 0; x < fb.width; ++x) {
                const int index = GetPixel(&fb, x, y);
                if (index == 0)
                    continue;
                // With footprintX 4, viewX 1 and 20-pixel cells, column 2 starts at (4 - 1 + 2) *
                // 20 = 100. The fill below is clipped to the grid's area.
                const int32_t px = (footprintX - viewX + x) * c, py = (footprintY - viewY + y) * c;
                FillPixels(&bits, std::max(px, 0), std::max(py, 0), std::min(px + c, gw + 1),
                           std::min(py + c, gh + 1), index);
            }
    }
    if (grid != nullptr) {
        // Index 0 is transparent, so the footprint shows between the grid lines.
        SetColorKey(grid, 0);
        // The grid's closing line lies one pixel past a screen of whole cells.
        RECT shown{0, 0, std::min(gw + 1, viewWidth), std::min(gh + 1, viewHeight)};
        BackBuffer->Blt(&shown, grid, &shown, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
    }
    DebugTextOut(10, viewHeight - 26, "ROUTE : %s", fileName != nullptr ? fileName : "");
    LockSurfaceBits(BackBuffer, &bits);
    // The zero cell's place on the screen: viewX -3 with 20-pixel cells puts the line at 60, and a
    // positive viewX puts it off the left edge, undrawn.
    const int32_t zeroX = -viewX * c, zeroY = -viewY * c;
    if (zeroX >= 0 && zeroX <= gw)
        FillPixels(&bits, zeroX, 0, zeroX + 1, gh + 1, kZeroLineColor);
    if (zeroY >= 0 && zeroY <= gh)
        FillPixels(&bits, 0, zeroY, gw + 1, zeroY + 1, kZeroLineColor);
    // An exact test: bit 1, set while the mouse is away, hides the cross lines as well.
    if (viewFlags == 2) {
        FillPixels(&bits, mouseX, 0, mouseX + 1, viewHeight, kCrossColor);
        FillPixels(&bits, 0, mouseY, viewWidth, mouseY + 1, kCrossColor);
    }
    if (graph == nullptr)
        return;
    const POINT mouse = GraphCell(mouseX, mouseY);
    if ((mouseState & kOnNode) && (mouseState & kRightLeft) && (mouse.x != pressedX || mouse.y != pressedY)) {
        // Moves by the step since the last frame, then takes the mouse cell as the new pressed
        // cell, so that the next step starts from there. kNodeMoved remains and keeps the release
        // from counting as a click, even if the node came back to its first cell.
        graph->MoveNode(pressedX, pressedY, mouse.x - pressedX, mouse.y - pressedY);
        pressedX = mouse.x;
        pressedY = mouse.y;
        mouseState |= kNodeMoved;
    }
    const int32_t cellLeft = (mouse.x + originX - viewX) * c, cellTop = (mouse.y + originY - viewY) * c;
    // No highlight in zoom mode, where the buttons do not edit nodes.
    if (graph->Exists(mouse.x, mouse.y) && !(optionFlags & 1)) {
        OutlineRect(&bits, cellLeft, cellTop, cellLeft + c, cellTop + c, kHoverColor);
        int32_t dx, dy;
        if (graph->GetPartnerOffset(mouse.x, mouse.y, &dx, &dy)) {
            const int32_t l = cellLeft + dx / divisor, t = cellTop + dy / divisor;
            OutlineRect(&bits, l, t, l + c, t + c, kHoverColor);
        }
        int32_t wx, wy;
        graph->GetNodePoint(mouse.x, mouse.y, &wx, &wy);
        // Node points count 20 units to a cell. Point 110 with the graph 3 cells right of the view
        // and divisor 2 gives (110 + 60) / 2 = 85. The cast keeps the division signed for points
        // left of the view.
        const int32_t px = (wx + (originX - viewX) * 20) / static_cast<int32_t>(divisor);
        const int32_t py = (wy + (originY - viewY) * 20) / static_cast<int32_t>(divisor);
        FillPixels(&bits, px - 2, py - 2, px + 3, py + 3, kHoverColor);
    }
    // A left drag from a node draws a line to the mouse with the distance in cells; the link
    // itself is made in OnLButtonUp.
    if ((mouseState & kOnNode) && (mouseState & kLeftLeft)) {
        int32_t wx, wy;
        graph->GetNodePoint(pressedX, pressedY, &wx, &wy);
        const int32_t px = (wx + (originX - viewX) * 20) / static_cast<int32_t>(divisor);
        const int32_t py = (wy + (originY - viewY) * 20) / static_cast<int32_t>(divisor);
        DrawLine(&bits, px, py, mouseX, mouseY, kDragLineColor);
        DebugTextOut(mouseX + 15, mouseY + 5, "(%d,%d)", std::abs(mouse.x - pressedX),
                     std::abs(mouse.y - pressedY));
    }
    if (optionFlags & 2)
        graph->DrawBent(BackBuffer, originX - viewX, originY - viewY, c);
    else
        graph->Draw(BackBuffer, originX - viewX, originY - viewY, c);
}

// Only the sign of step counts: negative halves the divisor and enlarges, otherwise it doubles and
// shrinks, within 1 to 4. At a limit the cell size, and so the view, stays as it is.
void RouteEditor::Zoom(int step, int32_t x, int32_t y) {
    const int32_t before = CellSize();
    if (step < 0)
        divisor = std::max<uint32_t>(divisor / 2, 1);
    else
        divisor = std::min<uint32_t>(divisor * 2, 4);
    const int32_t after = CellSize();
    // The cell under the mouse stays under it.
    viewX += x / before - x / after;
    // Going from 20 to 10 pixels at y = 100 changes viewY by 5 - 10 = -5, and 100 / 10 - 5 is
    // again the 5 cells of before.
    viewY += y / before - y / after;
    DrawGrid(grid);
}

int RouteEditor::OnMouseMove(int x, int y, WPARAM) {
    mouseX = x;
    mouseY = y;
    const POINT cell = GraphCell(x, y);
    const bool away = cell.x != pressedX || cell.y != pressedY;
    if (mouseState & kLeftDown) {
        // The bit follows the mouse both ways, so coming back to the pressed cell turns a drag
        // into a click again.
        mouseState = away ? mouseState | kLeftLeft : mouseState & ~kLeftLeft;
    } else if (mouseState & kRightDown) {
        mouseState = away ? mouseState | kRightLeft : mouseState & ~kRightLeft;
    }
    return 1;
}

// Shared start of both buttons: keeps the pressed cell in graph cells and notes whether a node
// stood there, which decides later between click, link and move.
void RouteEditor::Press(int x, int y, uint32_t button) {
    mouseX = x, mouseY = y;
    mouseState |= button;
    const POINT cell = GraphCell(x, y);
    pressedX = cell.x;
    pressedY = cell.y;
    if (graph != nullptr && graph->Exists(cell.x, cell.y))
        mouseState |= kOnNode;
}

int RouteEditor::OnLButtonDown(int x, int y, WPARAM) {
    if (optionFlags & 1)
        return 1;
    RouteGraph::Trace("Mouse L_DOWN\n");
    Press(x, y, kLeftDown);
    return 1;
}

int RouteEditor::OnLButtonUp(int x, int y, WPARAM) {
    if (optionFlags & 1) {
        // In zoom mode the press is ignored and the release zooms in; the right button zooms out.
        Zoom(-1, x, y);
        return 1;
    }
    // A release without a press recorded here is ignored.
    if (!(mouseState & kLeftDown) || graph == nullptr)
        return 1;
    mouseX = x, mouseY = y;
    const POINT cell = GraphCell(x, y);
    // Released in the pressed cell: an empty cell gets a node, a cell with a node gets a new
    // offset. Released elsewhere: the two cells are linked if the target holds a node.
    if (cell.x == pressedX && cell.y == pressedY) {
        RouteGraph::Trace("Mouse L_CLICK\n");
        if (!(mouseState & kOnNode) && !graph->Exists(cell.x, cell.y)) {
            if (graph->AddNode(cell.x, cell.y) != nullptr)
                RouteGraph::Trace("add(%d,%d)\n", static_cast<int>(cell.x), static_cast<int>(cell.y));
        } else {
            const int32_t c = CellSize();
            // The remainder within the cell picks one of three points per axis: x = 214 with
            // 20-pixel cells leaves 14, the last third, so 19.
            const int32_t sx = ThirdPoint(x - (x / c) * c, c), sy = ThirdPoint(y - (y / c) * c, c);
            graph->SetOffset(cell.x, cell.y, sx, sy);
            RouteGraph::Trace("offset(%d,%d)\n", sx, sy);
        }
    } else {
        RouteGraph::Trace("Mouse L_UP\n");
        if (graph->Exists(cell.x, cell.y))
            graph->Link(pressedX, pressedY, cell.x, cell.y);
    }
    // Bits 16, 32 and 64 are left for OnRButtonUp to clear, while both handlers clear 0xF000.
    mouseState &= ~(1u | 2u | 4u | 0xF000u);
    return 1;
}

int RouteEditor::OnRButtonDown(int x, int y, WPARAM) {
    if (optionFlags & 1)
        return 1;
    RouteGraph::Trace("Mouse R_DOWN\n");
    Press(x, y, kRightDown);
    return 1;
}

int RouteEditor::OnRButtonUp(int x, int y, WPARAM) {
    if (optionFlags & 1) {
        Zoom(1, x, y);
        return 1;
    }
    if (!(mouseState & kRightDown))
        return 1;
    mouseX = x, mouseY = y;
    if (mouseState & (kRightLeft | kNodeMoved))
        RouteGraph::Trace("Mouse R_UP\n");
    // An exact match: any further bit, such as a drag, a moved node or the left button, means this
    // was no plain click.
    if (mouseState == (kOnNode | kRightDown) && graph != nullptr) {
        RouteGraph::Trace("Mouse R_CLICK\n");
        OpenNodePanel(graph->Find(pressedX, pressedY));
    }
    mouseState &= ~(16u | 32u | 64u | 0xF000u);
    return 1;
}

// On a screen 1024 wide the flip starts beyond 774: a click at 900 opens the panel at 650, and its
// 240 pixels end at 890, left of the mouse.
POINT RouteEditor::NodePanelPlace(int32_t x, int32_t y) const {
    POINT place{x, y};
    if (x > viewWidth - kPanelFlipX)
        place.x -= kPanelFlipX;
    if (y > viewHeight - kPanelFlipY)
        place.y -= kPanelFlipY;
    return place;
}

void RouteEditor::OpenNodePanel(RouteGraphNode* node) {
    if (node == nullptr)
        return;
    const POINT place = NodePanelPlace(mouseX, mouseY);
    // Read before the panel runs, because OK overwrites the type in the node and TypeChanged needs
    // the old one.
    const int32_t type = node->type;
    auto* panel = new NodeTypePanel(place.x, place.y, node, this);
    panel->Run();
    delete panel;
    graph->TypeChanged(node, type);
}

int RouteEditor::OnMouseLeave() {
    // Bit 1 means the mouse is not over the screen itself: the cursor is drawn then and the cross
    // lines are not.
    viewFlags |= 1;
    return 1;
}

int RouteEditor::OnMouseEnter() {
    viewFlags &= static_cast<uint16_t>(~1u);
    return 1;
}

int RouteEditor::OnKeyDown(WPARAM key, LPARAM) {
    switch (key) {
    case VK_ESCAPE:
        // The panel's exit command at once: keys typed after Esc answer its question.
        OnCommand(kPanelId, 9999);
        break;
    case VK_LEFT:
        // Arrow keys move one cell at every zoom, unlike the edge scrolling in OnIdle.
        ScrollX(-1, arrowMode);
        break;
    case VK_RIGHT:
        ScrollX(1, arrowMode);
        break;
    case VK_UP:
        ScrollY(-1, arrowMode);
        break;
    case VK_DOWN:
        ScrollY(1, arrowMode);
        break;
    case VK_F1:
        if (TraceLabel != nullptr)
            TraceLabel->ToggleVisible();
        break;
    case VK_F4:
        if (TraceLabel != nullptr)
            TraceLabel->Redraw();
        break;
    default:
        break;
    }
    return 1;
}

// Zooming about 0, 0 keeps the top left cell in place.
int RouteEditor::OnChar(WPARAM code, LPARAM) {
    if (code == '+')
        Zoom(-1, 0, 0);
    else if (code == '-')
        Zoom(1, 0, 0);
    return 1;
}

// Keeps what follows the last backslash: description\town.rut becomes town.rut. A path without one
// is kept whole, and a long name is cut to the buffer.
void RouteEditor::StoreFileName(const char* path) {
    const char* name = std::strrchr(path, '\\');
    std::snprintf(fileName, kFileNameSize, "%s", name != nullptr ? name + 1 : path);
}

// No row is asked for, hence the null. The chosen path comes back to OnCommand under the id in
// result.
void RouteEditor::OpenChooser(const char* title, const char* extension, uint16_t result) {
    auto* chooser = new FileChooser(200, 200, 600, 500, title, "description", extension, nullptr, result,
                                    FileChooser::kAddExtension | FileChooser::kWithFolder, this);
    chooser->Run();
    delete chooser;
}

// Runs Output with kCheckOnly first. A result of 1 goes straight on to the kRepair output; any
// other result needs the user's yes, as the question warns of lost data. The file name changes
// only after an output that succeeded.
void RouteEditor::SaveComplete(const char* path) {
    if (graph->Output(path, originX, originY, RouteGraph::kCheckOnly) == 1) {
        if (graph->Output(path, originX, originY, RouteGraph::kRepair))
            StoreFileName(path);
        else if (graph->SaveError)
            TellSaveFailure(path, graph->SaveError);
        return;
    }
    // The pointer to the debug log is added when the trace label exists but is hidden.
    const char* hint = TraceLabel != nullptr && !TraceLabel->IsVisible() ? "(細節請參考DebugView)" : nullptr;
    if (MessageBox(300, 300, 700, 500, MB_YESNO, 0, "部份路線編輯不正確", "強制儲存可能會遺失資料",
                   "是否要繼續儲存?", hint, nullptr, 0) != IDYES)
        return;
    if (graph->Output(path, originX, originY, RouteGraph::kRepair))
        StoreFileName(path);
    else if (graph->SaveError)
        TellSaveFailure(path, graph->SaveError);
}

int RouteEditor::OnCommand(WORD id, LPARAM value) {
    // Holds a path only for the chooser ids; for the panel the value is a button number, for a
    // removal a node's address.
    const char* path = reinterpret_cast<const char*>(value);
    switch (id) {
    case kPanelId:
        switch (value) {
        case 9999:
            if (MessageBox(300, 300, 700, 500, MB_YESNO, 0, "結束編輯程式?", nullptr, nullptr, nullptr,
                           nullptr, 0) == IDYES)
                Quit();
            break;
        case 30001:
            OpenChooser("Load  Route", "rut", kLoadRoute);
            break;
        case 30002:
            OpenChooser("Save  Route", "rut", kSaveRoute);
            break;
        case 30003:
            OpenChooser("Building  List", "mdl", kLoadFootprint);
            break;
        case 30004:
            Zoom(-1, 0, 0);
            break;
        case 30005:
            Zoom(1, 0, 0);
            break;
        case 30006:
            // Brings view, footprint and graph back to the zero point together before the graph is
            // normalized.
            viewX = viewY = footprintX = footprintY = originX = originY = 0;
            graph->Normalize();
            break;
        case 30007:
            originX = originY = 0;
            graph->Reset();
            fileName[0] = 0;
            break;
        case 30008:
            OpenChooser("Save  Complete  Route", "rut", kSaveCompleteRoute);
            break;
        case 30011:
        case 30012:
        case 30013:
        case 30014:
            // Maps 30011 to 30014 onto the scroll modes 0 to 3: 30013 gives 2, the footprint.
            arrowMode = static_cast<uint32_t>(value - 30011);
            break;
        case 30021:
            viewFlags |= 2;
            break;
        case 30022:
            viewFlags &= static_cast<uint16_t>(~2u);
            break;
        case 30031:
            // Zoom mode: from here the mouse buttons zoom instead of editing, until 30032.
            optionFlags |= 1;
            break;
        case 30032:
            optionFlags &= static_cast<uint16_t>(~1u);
            break;
        case 30041:
            optionFlags |= 2;
            break;
        case 30042:
            optionFlags &= static_cast<uint16_t>(~2u);
            break;
        default:
            break;
        }
        return 1;
    case kLoadFootprint:
        RouteGraph::Trace("structure : %s\n", path);
        // The old picture goes first; if the new one cannot be read, footprint is null and
        // DrawView leaves it out.
        SafeRelease(footprint);
        footprint = LoadFootprint(path);
        // Only a log line: the handle's low bits are enough to tell two pictures apart.
        RouteGraph::Trace("Projection %X\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(footprint)));
        return 1;
    case kLoadRoute:
        viewX = viewY = originX = originY = 0;
        // A refused file leaves the graph empty, and an empty graph is named after no file.
        if (graph->Load(path))
            StoreFileName(path);
        else
            fileName[0] = 0;
        return 1;
    case kSaveRoute:
        // Three outcomes: saved, a failure with a SaveError code, or a refusal without one, which
        // is reported as an invalid file name.
        if (graph->Output(path, originX, originY, 0))
            StoreFileName(path);
        else if (graph->SaveError)
            TellSaveFailure(path, graph->SaveError);
        else
            MessageBox(300, 300, 700, 500, MB_OK, 0, "指定的檔案名稱無效", nullptr, nullptr, nullptr, nullptr,
                       0);
        return 1;
    case kSaveCompleteRoute:
        SaveComplete(path);
        return 1;
    case kRemoveNode:
        // The value is the node's own address, as sent by the node panel.
        graph->RemoveNode(reinterpret_cast<RouteGraphNode*>(value));
        return 1;
    default:
        return 1;
    }
}
