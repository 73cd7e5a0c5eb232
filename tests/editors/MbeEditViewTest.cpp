/*
 * Tests the building behind MbeEditView through its data instead of its pixels. The largest test
 * walks a table of cases, each shaping a small building, running an operation and reading cells,
 * floor tops or return values back; the others drive the floor bar, the rotation and a mouse drag.
 * In the cells, 0 is empty and a module is stored as its PlaceModule index plus one, with a Z-swap
 * mark and a direction beside it. Floor -1 addresses the ground.
 */
#include "MbeTestSupport.h"

#include <functional>

namespace {

using V = MbeEditView;

using mbetest::Cell;

} // namespace

// Each case builds a small building, runs one operation and checks what it left.
TEST_F(MbeTest, OperationsOnTheBuilding) {
    // The same view goes to run and then to check. A check may go on changing the building where
    // return values or a second step matter. An ASSERT that fails inside run leaves only that
    // lambda, so check still runs on whatever state was reached.
    struct Case {
        const char* name;
        std::function<void(V&)> run;
        std::function<void(V&)> check;
    };
    // The list given to Shape holds running floor tops, not heights: {30, 55, 80} makes floors 30,
    // 25 and 25 high. Cell takes the stored module number, the Z-swap mark and the direction.
    const std::vector<Case> cases = {
        {"a module placed facing 0 with the view turned by 1 is stored facing 3",
         [](V& v) {
             // The stored direction does not depend on the view: 0 seen at rotation 1 becomes 0 -
             // 1, which wraps to 3. Index 6 is stored as 7. Resetting the rotation afterwards must
             // leave the cell as it is.
             Shape(v, 4, 4, {30});
             v.Rotate(1, 1);
             v.PlaceModule(1, 1, 0, 6, 0);
         },
         [](V& v) {
             EXPECT_EQ(Cell(7, 0, 3), v.GetCell(1, 1, 0));
             v.ResetRotation();
             EXPECT_EQ(0, v.EditRotation);
             EXPECT_EQ(3, V::Direction(v.GetCell(1, 1, 0)));
         }},
        {"a module index outside the list empties the cell",
         [](V& v) {
             // Indexes run from 0 to kModules - 1, so kModules is the first one outside. The cell
             // is filled beforehand, because a call that did nothing would otherwise pass.
             Shape(v, 2, 2, {30});
             v.SetCell(0, 0, 0, Cell(3, 0, 1));
             v.PlaceModule(0, 0, 0, kModules, 0);
         },
         [](V& v) { EXPECT_EQ(0, v.GetCell(0, 0, 0)); }},
        {"placing clears the selection and ignores floors above the building",
         [](V& v) {
             // With a single floor, floor 1 is the nearest one above the building and 5 a distant
             // one. Neither call may add floors.
             Shape(v, 3, 3, {30});
             v.SetSelection(0, 0, 1, 1);
             v.PlaceModule(0, 0, 1, 2, 0);
             v.PlaceModule(0, 0, 5, 2, 0);
         },
         [](V& v) {
             EXPECT_FALSE(v.HasSelection());
             EXPECT_EQ(1, v.Floors);
             EXPECT_EQ(0, v.GetCell(0, 0, 0));
         }},
        {"shifting module numbers by one leaves the last module of the list",
         [](V& v) {
             // Stored numbers end at kModules, so kModules - 1 can still move up by one while
             // kModules has to stay. Marks and directions are kept.
             Shape(v, 3, 1, {30});
             v.SetCell(0, 0, 0, Cell(1, 2, 1));
             v.SetCell(1, 0, 0, Cell(kModules - 1, 0, 0));
             v.SetCell(2, 0, 0, Cell(kModules, 0, 3));
             v.ShiftModuleNumbers(1);
         },
         [](V& v) {
             EXPECT_EQ(Cell(2, 2, 1), v.GetCell(0, 0, 0));
             EXPECT_EQ(Cell(kModules, 0, 0), v.GetCell(1, 0, 0));
             EXPECT_EQ(Cell(kModules, 0, 3), v.GetCell(2, 0, 0));
         }},
        {"a Z-swap mark needs a zero-height floor with a module on it and above it",
         [](V& v) {
             // These tops give heights 0, 30 and 0. Floor 1 therefore fails only because of its
             // height, and floor 2 only because nothing is above it.
             Shape(v, 3, 1, {0, 30, 30});
             for (int f = 0; f < 3; ++f)
                 v.SetCell(0, 0, f, Cell(1, 0, 0));
             v.SetCell(1, 0, 0, Cell(1, 0, 0));
             v.ToggleZSwap(0, 0, 0, 2); // floor 0: height 0, module above: marked 3
             v.ToggleZSwap(0, 0, 1, 2); // floor 1: height 30
             v.ToggleZSwap(1, 0, 0, 2); // nothing above
             v.ToggleZSwap(0, 0, 2, 2); // the top floor has nothing above it
         },
         [](V& v) {
             // A mark is the rotation plus one, so that 0 can mean no mark: rotation 2 gives 3.
             EXPECT_EQ(3, V::ZSwapMark(v.GetCell(0, 0, 0)));
             EXPECT_EQ(0, V::ZSwapMark(v.GetCell(0, 0, 1)));
             EXPECT_EQ(0, V::ZSwapMark(v.GetCell(1, 0, 0)));
             EXPECT_EQ(0, V::ZSwapMark(v.GetCell(0, 0, 2)));
             // Asking for the same rotation a second time takes the mark off again.
             v.ToggleZSwap(0, 0, 0, 2);
             EXPECT_EQ(0, V::ZSwapMark(v.GetCell(0, 0, 0)));
         }},
        {"setting floor 1's height moves the floors above",
         [](V& v) {
             Shape(v, 1, 1, {30, 55, 80});
             v.SetFloorHeight(10, 1);
         },
         [](V& v) {
             // Floor 1 now ends at 30 + 10 = 40, and floor 2 keeps its own height of 25 and ends
             // at 65.
             EXPECT_EQ((std::vector<int>{30, 40, 65}), Tops(v));
             EXPECT_EQ(10, v.GetFloorHeight(1));
             EXPECT_EQ(0, v.GetFloorHeight(3));
         }},
        {"an empty middle floor is removed and the floor below takes its height",
         [](V& v) {
             Shape(v, 1, 1, {30, 55, 80});
             v.SetCell(0, 0, 0, Cell(1, 0, 0));
             v.SetCell(0, 0, 2, Cell(2, 0, 0));
             v.RemoveEmptyFloors();
         },
         [](V& v) {
             // Floor 0 grows from 30 to 55, so the module above still starts at height 55 although
             // its floor number drops from 2 to 1.
             EXPECT_EQ((std::vector<int>{55, 80}), Tops(v));
             EXPECT_EQ(Cell(2, 0, 0), v.GetCell(0, 0, 1));
         }},
        {"a floor inserted at the current floor is empty with height 0 and the offsets of the floor it lifts",
         [](V& v) {
             Shape(v, 1, 1, {30, 55, 80});
             v.SetCell(0, 0, 1, Cell(4, 0, 0));
             v.OffsetX[1] = 10;
             v.CurrentFloor = 1;
             // A negative size gives the new count and makes the change at the current floor
             // instead of the top: with three floors, -4 inserts one at floor 1.
             v.SetSize(V::kAxisFloors, -(v.Floors + 1));
         },
         [](V& v) {
             // The new floor's top equals the one below it, 30, so no height above changes. Only
             // the floor numbers do, and module 4 moves from floor 1 to floor 2.
             EXPECT_EQ((std::vector<int>{30, 30, 55, 80}), Tops(v));
             EXPECT_EQ(0, v.GetCell(0, 0, 1));
             EXPECT_EQ(Cell(4, 0, 0), v.GetCell(0, 0, 2));
             EXPECT_EQ(10, v.OffsetX[1]);
         }},
        {"removing the current floor keeps the own heights of the floors above",
         [](V& v) {
             Shape(v, 1, 1, {30, 55, 80});
             v.SetCell(0, 0, 2, Cell(4, 0, 0));
             v.CurrentFloor = 1;
             v.SetSize(V::kAxisFloors, -(v.Floors - 1));
         },
         [](V& v) {
             // Floor 1 leaves with its 25 units. The floor above keeps its own 25 and now ends at
             // 30 + 25 = 55.
             EXPECT_EQ((std::vector<int>{30, 55}), Tops(v));
             EXPECT_EQ(Cell(4, 0, 0), v.GetCell(0, 0, 1));
         }},
        {"floors appended take the top floor's height; the current top floor follows the new top",
         [](V& v) {
             Shape(v, 1, 1, {30, 55});
             v.CurrentFloor = 1;
             v.SetSize(V::kAxisFloors, 4);
         },
         [](V& v) {
             // The top floor is 55 - 30 = 25 high, so the two new tops are 80 and 105. The bar
             // counts from the top, which puts floor 3 at position 0.
             EXPECT_EQ((std::vector<int>{30, 55, 80, 105}), Tops(v));
             EXPECT_EQ(3, v.CurrentFloor);
             EXPECT_EQ(3, v.FloorBarMax);
             EXPECT_EQ(0, v.FloorBarPos);
         }},
        {"growing the near end moves the contents with the origin",
         [](V& v) {
             Shape(v, 3, 2, {30});
             v.SetCell(0, 1, 0, Cell(5, 0, 2));
             v.SetCell(1, 1, -1, 0x21);
             v.OriginX = 7;
             // Going from 3 to 5 columns at the near end puts two in front: modules and ground
             // move by 2 in x, and OriginX goes from 7 to 9 with them.
             v.SetSize(V::kAxisX, -5);
         },
         [](V& v) {
             EXPECT_EQ(5, v.X);
             EXPECT_EQ(9, v.OriginX);
             EXPECT_EQ(Cell(5, 0, 2), v.GetCell(2, 1, 0));
             EXPECT_EQ(0, v.GetCell(0, 1, 0));
             EXPECT_EQ(0x21, v.GetGround(3, 1));
         }},
        {"cells cut off at the far end come back empty",
         [](V& v) {
             Shape(v, 4, 1, {30});
             v.SetCell(3, 0, 0, Cell(5, 0, 0));
             v.SetSize(V::kAxisX, 2);
             v.SetSize(V::kAxisX, 4);
         },
         [](V& v) { EXPECT_EQ(0, v.GetCell(3, 0, 0)); }},
        {"a floor cannot be inserted at the capacity", [](V& v) { Shape(v, 1, 1, std::vector<int>(50, 0)); },
         [](V& v) {
             EXPECT_EQ(0, v.InsertFloor(0));
             EXPECT_EQ(50, v.Floors);
             // The resize route must stop at the capacity of 50 as well, not just InsertFloor.
             v.SetSize(V::kAxisFloors, -(v.Floors + 1));
             EXPECT_EQ(50, v.Floors);
         }},
        {"delete skips floors outside the building and needs a selection",
         [](V& v) {
             Shape(v, 2, 2, {30, 60});
             v.SetCell(0, 0, 0, Cell(1, 0, 0));
             v.SetCell(1, 1, 1, Cell(1, 0, 0));
         },
         [](V& v) {
             EXPECT_EQ(0, v.DeleteSelection(0, 1));
             v.SetSelection(0, 0, 1, 1);
             // The result is 1 although no cell was emptied: it tells that there was a selection,
             // not that anything was removed.
             EXPECT_EQ(1, v.DeleteSelection(-1, -1));
             EXPECT_EQ(Cell(1, 0, 0), v.GetCell(0, 0, 0));
             v.SetSelection(0, 0, 1, 1);
             // Floor 1 is emptied, and floors 2 to 7 of the range are passed over because the
             // building ends at floor 1.
             EXPECT_EQ(1, v.DeleteSelection(1, 7));
             EXPECT_EQ(0, v.GetCell(1, 1, 1));
             EXPECT_EQ(Cell(1, 0, 0), v.GetCell(0, 0, 0));
             EXPECT_FALSE(v.HasSelection());
         }},
        {"copying with the view turned by 1 gives a clipboard of depth by width",
         [](V& v) {
             Shape(v, 5, 5, {30});
             v.SetCell(1, 1, 0, Cell(2, 0, 0));
             v.SetCell(3, 2, 0, Cell(3, 0, 0));
             v.Rotate(1, 1);
             // Selection bounds are inclusive, so this is 3 columns by 2 rows, which the turn
             // makes 2 wide and 3 deep. Cell (x, y) lands at (2 - y, x - 1): (3, 2) goes to (0,
             // 2).
             v.SetSelection(1, 1, 3, 2);
             EXPECT_EQ(1, v.CopySelection(0, 0));
         },
         [](V& v) {
             EXPECT_EQ(2, v.ClipWidth);
             EXPECT_EQ(3, v.ClipDepth);
             // Row x = 1, y from the bottom: (1, 2) then (1, 1), turned by one step.
             EXPECT_EQ(Cell(2, 0, 1), v.ClipCell(0, 1, 0));
             EXPECT_EQ(Cell(3, 0, 1), v.ClipCell(0, 0, 2));
         }},
        {"copy needs a selection and floors of the building", [](V& v) { Shape(v, 2, 2, {30}); },
         [](V& v) {
             EXPECT_EQ(0, v.CopySelection(0, 0));
             v.SetSelection(0, 0, 1, 1);
             // The range lies wholly above the one floor, so the copy fails even with a selection.
             // With no successful copy in this case, both paste calls must fail too.
             EXPECT_EQ(0, v.CopySelection(3, 4));
             EXPECT_EQ(0, v.StartPaste(1));
             EXPECT_EQ(0, v.Paste(0, 0));
         }},
        {"a clipboard floor that starts 20 units into a floor of height 30 splits it into 20 and 10",
         [](V& v) {
             Shape(v, 4, 4, {20, 30});
             v.SetCell(0, 0, 0, Cell(1, 0, 0));
             v.SetCell(0, 0, 1, Cell(2, 0, 0));
             v.SetSelection(0, 0, 0, 0);
             // The clipboard now holds floors 20 and 10 high. It has to outlast the Shape call
             // below, which replaces the building it came from.
             ASSERT_EQ(1, v.CopySelection(0, 1));
             Shape(v, 4, 4, {30});
             v.Clear(1);
             v.SetCell(3, 3, 0, Cell(5, 0, 0));
             EXPECT_EQ(2, v.PasteFloorsNeeded());
             ASSERT_EQ(1, v.Paste(2, 2));
         },
         [](V& v) {
             // The floor of 30 is cut at 20, where the second clipboard floor starts. The module
             // that was already there stays on the lower part.
             EXPECT_EQ((std::vector<int>{20, 30}), Tops(v));
             EXPECT_EQ(Cell(1, 0, 0), v.GetCell(2, 2, 0));
             EXPECT_EQ(Cell(2, 0, 0), v.GetCell(2, 2, 1));
             EXPECT_EQ(Cell(5, 0, 0), v.GetCell(3, 3, 0));
         }},
        {"a turned copy pastes back in its stored orientation",
         [](V& v) {
             Shape(v, 8, 8, {30});
             v.SetCell(2, 2, 0, Cell(3, 0, 1));
             v.SetCell(3, 2, 0, Cell(4, 0, 2));
             v.SetCell(2, 3, -1, 0x13);
             v.Rotate(1, 1);
             v.SetSelection(2, 2, 3, 3);
             ASSERT_EQ(1, v.CopySelection(0, 0));
             v.SetSelection(0, 0, 7, 7);
             // The originals are removed first, so that what is found after the paste can only
             // come from the clipboard.
             v.DeleteSelection(0, 0);
             ASSERT_EQ(1, v.Paste(5, 5));
         },
         [](V& v) {
             // Clipboard 2 x 2 (hw = hh = 1) placed around (5, 5) at rotation 1.
             EXPECT_EQ(Cell(3, 0, 1), v.GetCell(4, 5, 0));
             EXPECT_EQ(Cell(4, 0, 2), v.GetCell(5, 5, 0));
             EXPECT_EQ(0x13, v.GetGround(4, 6));
         }},
        {"a paste beyond the floor capacity is counted past it and leaves the building as it was",
         [](V& v) {
             Shape(v, 2, 2, {10, 20});
             v.SetCell(0, 0, 0, Cell(1, 0, 0));
             v.SetCell(0, 0, 1, Cell(1, 0, 0));
             v.SetSelection(0, 0, 0, 0);
             ASSERT_EQ(1, v.CopySelection(0, 1));
         },
         [](V& v) {
             Shape(v, 2, 2, std::vector<int>(49, 0));
             for (int f = 0; f < 49; ++f) {
                 // Floor 48 spans 47 to 48, so the second clipboard floor would start at 47 + 10 =
                 // 57, above the top of the building. That gap is what calls for the spacer.
                 v.FloorTop[f] = static_cast<uint16_t>(f);
                 v.SetCell(1, 1, f, Cell(2, 0, 0));
             }
             v.CurrentFloor = 48;
             // Floor 48 takes the first clipboard floor; the second, 10 higher, needs a spacer floor
             // and its own: 51.
             EXPECT_EQ(51, v.PasteFloorsNeeded());
             EXPECT_EQ(49, v.Floors);
             // This has to be a copy, not a reference, or the comparison after Paste would hold
             // whatever Paste did to the tops.
             const std::vector<uint16_t> tops = v.FloorTop;
             EXPECT_EQ(0, v.Paste(0, 0));
             EXPECT_EQ(49, v.Floors);
             EXPECT_EQ(tops, v.FloorTop) << "the floors keep their heights";
             EXPECT_EQ(0, v.GetCell(0, 0, 48)) << "nothing of the paste is left";
             EXPECT_EQ(Cell(2, 0, 0), v.GetCell(1, 1, 48));
         }},
        {"shrinking a building whose one module is at (5, 7) on floor 2 leaves 1 x 1 of 3 floors",
         [](V& v) {
             Shape(v, 10, 10, {30, 60, 90, 120, 150});
             v.SetCell(5, 7, 2, Cell(1, 0, 0));
         },
         [](V& v) {
             int x = 0, y = 0, f = 0;
             // Shrink reports the new size and moves the contents to the origin. Empty floors
             // below the module stay, so it remains on floor 2, while the two above it go.
             v.Shrink(&x, &y, &f);
             EXPECT_EQ(1, x);
             EXPECT_EQ(1, y);
             EXPECT_EQ(3, f);
             EXPECT_EQ(Cell(1, 0, 0), v.GetCell(0, 0, 2));
         }},
        {"a module on a shifted floor in the last column keeps one more column",
         [](V& v) {
             Shape(v, 10, 10, {30});
             v.SetCell(2, 2, 0, Cell(1, 0, 0));
             // The shift in x pushes the module into the next column, so the width must be 2.
             // There is no shift in y, and the depth stays 1.
             v.OffsetX[0] = 10;
         },
         [](V& v) {
             int x = 0, y = 0, f = 0;
             v.Shrink(&x, &y, &f);
             EXPECT_EQ(2, x);
             EXPECT_EQ(1, y);
         }},
        {"forest painted on a slab keeps the slab; slabs take their tree",
         [](V& v) {
             Shape(v, 2, 1, {30});
             v.PaintGround(0, 4u | (2u << 16), 0, 0); // slab 2 with a palm
             v.PaintGround(0, 1, 0, 0);
             v.PaintGround(0, 1, 1, 0);
             v.PaintGround(1, 3, 1, 0);
         },
         [](V& v) {
             // The value is 256 + 4096 + 32768 = 37120, which would turn negative in a signed
             // 16-bit type.
             EXPECT_EQ(1 << 8 | 2 << 11 | 2 << 14, v.GetGround(0, 0));
             const uint16_t g = v.GetGround(1, 0);
             EXPECT_EQ(3, (g >> 8) & 7);
             // Only upper limits are checked for these bits, so any value below 12 passes.
             EXPECT_LT(g >> 11, 12);
             EXPECT_EQ(3, g & 15);
             EXPECT_LT((g >> 4) & 15, 8);
         }},
        {"site information counts ground and the height of each column's top module",
         [](V& v) {
             Shape(v, 3, 1, {30, 60, 90});
             v.SetCell(0, 0, 0, Cell(1, 0, 0));
             v.SetCell(1, 0, 2, Cell(1, 0, 0));
             v.SetCell(2, 0, -1, 1);
             v.ComputeSiteInfo("館", 7);
         },
         [](V& v) {
             // 1 for the module on floor 0, 1 + 60 / 10 - 0.5 truncated to 6, then 1 for the ground.
             EXPECT_EQ(7, v.Info.capacity);
             EXPECT_EQ(140, v.Info.cost);
             EXPECT_EQ(14, v.Info.upkeep);
             EXPECT_EQ(12, v.Info.category);
             EXPECT_EQ(4, v.Info.zone);
             EXPECT_EQ(9, v.Info.type);
             EXPECT_EQ(0, v.Info.grade);
         }},
        {"measure and emptiness", [](V& v) { Shape(v, 4, 4, {30}); },
         [](V& v) {
             int x = -1, y = -1;
             EXPECT_EQ(0, v.Measure(&x, &y));
             EXPECT_EQ(1, v.IsEmpty());
             // The smallest x comes from the module at (1, 3) and the smallest y from the ground
             // at (2, 1), so (1, 1) is found only if both are measured.
             v.SetCell(2, 1, -1, 1);
             v.SetCell(1, 3, 0, Cell(1, 0, 0));
             EXPECT_EQ(1, v.Measure(&x, &y));
             EXPECT_EQ(1, x);
             EXPECT_EQ(1, y);
             EXPECT_EQ(0, v.IsEmpty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MbeEditView& v = View();
        c.run(v);
        c.check(v);
    }
}

// The floor bar's position counts from the top; the view tells its parent the new floor's height.
TEST_F(MbeTest, FloorBarChoosesTheFloorFromTheTop) {
    MbeEditView& v = View();
    Shape(v, 2, 2, {30, 55, 80});
    v.OnCommand(MbeEditView::kFloorBarId, 0);
    // With three floors, position p selects floor 2 - p.
    EXPECT_EQ(2, v.CurrentFloor);
    v.OnCommand(MbeEditView::kFloorBarId, 2);
    EXPECT_EQ(0, v.CurrentFloor);
    // Here -1 asks for the current floor: 30 is the height of floor 0, while the other two are 25
    // high.
    EXPECT_EQ(30, v.GetFloorHeight(-1));
}

// Turning the view and turning it back leaves the origin where it was; the projection finds the cell
// under the point it draws.
TEST_F(MbeTest, ViewTurnsAndFindsCells) {
    MbeEditView& v = View();
    Shape(v, 10, 10, {30});
    v.CenterView();
    const int ox = v.OriginX, oy = v.OriginY;
    for (int r = 0; r < 4; ++r) {
        v.Rotate(1, 1);
        EXPECT_EQ((r + 1) % 4, v.GetRotation(12000));
    }
    EXPECT_EQ(ox, v.OriginX);
    EXPECT_EQ(oy, v.OriginY);
    v.Rotate(1, 1);
    v.Rotate(-1, 1);
    EXPECT_EQ(ox, v.OriginX);
    EXPECT_EQ(oy, v.OriginY);
    for (int r = 0; r < 4; ++r) {
        // Setting the field directly leaves the origin alone, unlike Rotate, which may move it.
        v.EditRotation = r;
        int vx = 0, vy = 0, x = 0, y = 0, f = -1;
        v.ModelToView(4, 6, &vx, &vy);
        v.ViewToModel(vx, vy, &x, &y);
        EXPECT_EQ(4, x);
        EXPECT_EQ(6, y);
        // The middle of the cell's diamond: slot column (vx + vy) / 2 and half-row vy - vx.
        const int px = (vx + vy) * 32, py = (vy - vx) * 16;
        // The point is computed without the origin, so ModelToView's result must already include
        // it.
        EXPECT_EQ(1, v.ScreenToCell(px, py, &x, &y, &f));
        EXPECT_EQ(4, x);
        EXPECT_EQ(6, y);
        EXPECT_EQ(0, f);
    }
}

// A drag spans the selection between its start cell and the cell under the mouse, clamped to the grid.
TEST_F(MbeTest, DraggingSpansTheSelection) {
    MbeEditView& v = View();
    Shape(v, 10, 10, {30});
    v.CenterView();
    auto centre = [&](int x, int y, int* px, int* py) {
        int vx = 0, vy = 0;
        v.ModelToView(x, y, &vx, &vy);
        *px = (vx + vy) * 32;
        *py = (vy - vx) * 16;
    };
    int px = 0, py = 0;
    centre(2, 3, &px, &py);
    ASSERT_GE(px, 0);
    ASSERT_LT(py, 500);
    v.BeginSelection(px, py);
    ASSERT_TRUE(v.Dragging);
    centre(5, 1, &px, &py);
    v.TrackMouse(px, py);
    // The drag went right and up, from (2, 3) to (5, 1), so each side is the smaller or larger of
    // the two cells and not simply start and end.
    EXPECT_EQ(2, v.Selection.left);
    EXPECT_EQ(1, v.Selection.top);
    EXPECT_EQ(5, v.Selection.right);
    EXPECT_EQ(3, v.Selection.bottom);
    // Cell (40, 40) lies far outside the 10 x 10 grid, and the selection has to stop at its last
    // cell, (9, 9).
    centre(40, 40, &px, &py);
    v.TrackMouse(px, py);
    EXPECT_EQ(9, v.Selection.right);
    EXPECT_EQ(9, v.Selection.bottom);
    v.EndSelection();
    EXPECT_FALSE(v.Dragging);
    EXPECT_TRUE(v.HasSelection());
    // Off the grid no drag starts; without a drag the mouse only moves the hover cell.
    MbeEditView& w = View();
    Shape(w, 2, 2, {30});
    // The origin moves the small grid away from the point (10, 10), so no cell is found there.
    w.OriginX = 50;
    w.BeginSelection(10, 10);
    EXPECT_FALSE(w.Dragging);
    w.TrackMouse(10, 10);
    EXPECT_FALSE(w.HasSelection());
}
