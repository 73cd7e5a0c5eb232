#include "support/ControlsFixture.h"

#include "ui/controls/ListBox.h"
#include "ui/controls/ScrollBar.h"

#include <memory>
#include <string>

using ListBoxTest = ControlsTest;

namespace {

// 100 x 80 at (10, 10): rows of the font's 18 pixels, 4 visible.
std::unique_ptr<TextListBox> MakeList(Control* parent, int rows) {
    auto list = std::make_unique<TextListBox>(10, 10, 110, 90, 32, 61, parent);
    for (int i = 0; i < rows; ++i)
        list->AddString(("row " + std::to_string(i)).c_str(), 0);
    list->Draw();
    return list;
}

} // namespace

TEST(ListBoxView, TheTopRowKeepsTheSelectionInView) {
    struct Case {
        int32_t top, selected, count, visible, expected;
    };
    const Case cases[] = {
        {0, 8, 10, 4, 6}, // on the last page
        {0, 5, 10, 4, 5}, // below the view
        {6, 2, 10, 4, 2}, // above the view
        {2, 3, 10, 4, 2}, // already in view
        {8, 9, 10, 4, 6}, // in view, the last page pulled full
        {0, 0, 2, 4, 0},  // fewer rows than the view
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ListBox::TopRowFor(c.top, c.selected, c.count, c.visible))
            << c.top << " " << c.selected << " " << c.count;
}

TEST_F(ListBoxTest, RowsAreSelectedInsertedAndDeletedByIndex) {
    auto list = MakeList(screen.get(), 5);
    EXPECT_EQ(18, list->rowHeight); // the font's line height
    EXPECT_EQ(4, list->visibleRows);
    EXPECT_EQ(1, list->SetCurSel(-1));
    EXPECT_EQ(4, list->selectedRow);
    EXPECT_EQ(0, list->SetCurSel(5));
    EXPECT_EQ(4, list->selectedRow);
    EXPECT_EQ(1, list->topRow); // the selection is kept in view

    list->SetCurSel(2);
    list->InsertString("new", 0, 1);
    EXPECT_EQ(3, list->selectedRow);
    EXPECT_STREQ("row 2", list->GetString(-1));
    EXPECT_EQ(0, list->FindString("new"));
    EXPECT_EQ(-1, list->FindString("row"));

    list->ResetContent();
    for (const char* row : {"a", "b", "c"})
        list->AddString(row, 1);
    list->SetCurSel(2);
    list->DeleteString(-1, 1);
    EXPECT_EQ(1, list->selectedRow);
    EXPECT_EQ(2, list->GetCount());
    EXPECT_STREQ("", list->GetString(7)); // outside the rows: an empty text, not a stray read

    // Rows longer than the longest row text are cut to it.
    list->AddString(std::string(100, 'x').c_str(), 1);
    EXPECT_EQ(32u, std::string(list->GetString(2)).size());
}

TEST_F(ListBoxTest, RowFromPointClampsToTheVisibleAndExistingRows) {
    auto list = MakeList(screen.get(), 10);
    EXPECT_EQ(0, list->RowFromPoint(20, 15));
    EXPECT_EQ(2, list->RowFromPoint(20, 55));
    EXPECT_EQ(3, list->RowFromPoint(20, 400)); // below the last visible row: the last visible row
    list->SetCurSel(9);
    EXPECT_EQ(6, list->topRow);
    EXPECT_EQ(8, list->RowFromPoint(20, 55));
    auto shortList = MakeList(screen.get(), 2);
    shortList->SetRect(std::data({RECT{200, 10, 300, 90}}));
    EXPECT_EQ(1, shortList->RowFromPoint(220, 75)); // past the last row: the last row
}

TEST_F(ListBoxTest, ClicksSelectAndDoubleClicksAreTold) {
    auto list = MakeList(screen.get(), 6);
    Notices();
    // Two quick presses: the host makes the second one a double click.
    for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP})
        Host().InjectMessage({MainWindow, message, 0, MAKELPARAM(20, 35), 0, {20, 35}});
    std::vector<Notice> seen = Notices();
    EXPECT_EQ((std::vector<Notice>{{1024, 61, ListBox::kSelectCode},
                                   {1024, 61, ListBox::kDoubleClickCode},
                                   {1024, 61, ListBox::kSelectCode}}),
              seen);
    EXPECT_EQ(1, list->selectedRow);
    EXPECT_EQ(0, screen->childList.capture);

    // Dragging with the button held moves the selection.
    Mouse(WM_LBUTTONDOWN, 20, 15);
    Mouse(WM_MOUSEMOVE, 20, 75);
    EXPECT_EQ(3, list->selectedRow);
    Mouse(WM_LBUTTONUP, 20, 75);
    EXPECT_EQ((std::vector<Notice>{{1024, 61, ListBox::kSelectCode}}), Notices());
}

TEST_F(ListBoxTest, ShiftAndCtrlKeysBuildAMultipleSelection) {
    auto list = MakeList(screen.get(), 8);
    list->multiSelection = new IntSlot(10, 5);
    auto chosen = [&] {
        std::vector<uint32_t> rows(list->multiSelection->data,
                                   list->multiSelection->data + list->multiSelection->count);
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    Mouse(WM_LBUTTONDOWN, 20, 15); // row 0, the anchor
    Mouse(WM_LBUTTONUP, 20, 15);
    Mouse(WM_LBUTTONDOWN, 20, 55, 4); // Shift: rows 0 to 2
    Mouse(WM_LBUTTONUP, 20, 55, 4);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), chosen());
    Mouse(WM_LBUTTONDOWN, 20, 35, 8); // Ctrl: row 1 out
    EXPECT_EQ((std::vector<uint32_t>{0, 2}), chosen());
    Mouse(WM_LBUTTONDOWN, 20, 75, 8); // Ctrl: row 3 in
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 3}), chosen());
    list->DeleteString(0, 1);
    EXPECT_EQ((std::vector<uint32_t>{1, 2}), chosen());
    list->InsertString("top", 0, 1);
    EXPECT_EQ((std::vector<uint32_t>{2, 3}), chosen());
}

TEST_F(ListBoxTest, TheScrollBarMovesTheRows) {
    auto list = MakeList(screen.get(), 20);
    ASSERT_NE(nullptr, list->scrollBar);
    EXPECT_EQ(ListBox::kScrollBarId, list->scrollBar->GetId());
    EXPECT_EQ(16, list->scrollBar->max);
    list->selectedRow = 14;
    list->scrollBar->SetPos(3, 1);
    Notices();
    EXPECT_EQ(3, list->topRow);
    list->scrollBar->SetPos(15, 1);
    Notices();
    EXPECT_EQ(15, list->topRow);
    // Scrolling by less than a page leaves the rows as drawing afresh would.
    list->scrollBar->SetPos(13, 1);
    Notices();
    std::vector<uint8_t> scrolled;
    for (int y = 10; y < 90; ++y)
        for (int x = 10; x < 90; ++x)
            scrolled.push_back(Pixel(x, y));
    list->Draw();
    std::vector<uint8_t> drawn;
    for (int y = 10; y < 90; ++y)
        for (int x = 10; x < 90; ++x)
            drawn.push_back(Pixel(x, y));
    EXPECT_EQ(13, list->topRow);
    size_t firstDifference = 0;
    while (firstDifference < drawn.size() && drawn[firstDifference] == scrolled[firstDifference])
        ++firstDifference;
    EXPECT_EQ(drawn.size(), firstDifference)
        << "at row " << firstDifference / 80 << " column " << firstDifference % 80;
}
