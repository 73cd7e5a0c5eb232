#include "support/ControlsFixture.h"

#include "ui/controls/CheckBox.h"
#include "ui/controls/RadioButton.h"

#include <cstring>
#include <memory>
#include <string>

using CheckBoxTest = ControlsTest;

namespace {
constexpr LPARAM Changed(int state) {
    return (CheckBox::kChangedCode << 16) | state;
}
RECT At(int x, int y) {
    return RECT{x, y, x + 100, y + 20};
}
} // namespace

TEST_F(CheckBoxTest, ClicksToggleAndTellTheParent) {
    TextCheckBox box(std::data({At(10, 10)}), "聲音", 21, screen.get(), 0);
    Click(20, 15);
    EXPECT_EQ(1, box.GetChecked());
    Click(20, 15);
    EXPECT_EQ(0, box.GetChecked());
    EXPECT_EQ((std::vector<Notice>{{1024, 21, Changed(1)}, {1024, 21, Changed(0)}}), Notices());
    // A release outside the box changes nothing; setting the current state posts nothing.
    Mouse(WM_LBUTTONDOWN, 20, 15);
    box.OnLButtonUp(300, 300, 0);
    box.SetChecked(0);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(CheckBoxTest, DisablingIsToldAndADisabledBoxDoesNotChange) {
    TextCheckBox box(std::data({At(10, 10)}), "音樂", 22, screen.get(), 1);
    box.SetEnabled(0);
    box.SetEnabled(0);
    EXPECT_EQ(0, box.OnMouseMove(20, 15, 0));
    Click(20, 15);
    EXPECT_EQ(0, box.GetChecked());
    box.SetEnabled(1);
    EXPECT_EQ((std::vector<Notice>{{1024, 22, CheckBox::kDisabledCode}}), Notices());
}

TEST_F(CheckBoxTest, TextsAreBoundedCopies) {
    TextCheckBox box(std::data({At(10, 10)}), nullptr, 23, screen.get(), 0);
    EXPECT_STREQ("", box.text);
    std::string longText = "x";
    for (int i = 0; i < 50; ++i)
        longText += "確";
    box.SetText(longText.c_str(), 1);
    EXPECT_EQ(63, static_cast<int>(std::strlen(box.text))); // "x" and 31 whole characters
    box.SetText(nullptr, 1);
    EXPECT_EQ(63, static_cast<int>(std::strlen(box.text)));
    box.SetTextId(1002, 1);
    EXPECT_STREQ("確定", box.text);
}

TEST_F(CheckBoxTest, RadioGroupsKeepOneChoice) {
    RadioGroup group(screen.get());
    auto a = std::make_unique<TextRadioButton>(std::data({At(10, 10)}), "一", 31, &group, screen.get(), 0);
    auto b = std::make_unique<TextRadioButton>(std::data({At(10, 40)}), "二", 32, &group, screen.get(), 0);
    auto c = std::make_unique<TextRadioButton>(std::data({At(10, 70)}), "三", 33, &group, screen.get(), 0);
    EXPECT_EQ(0, group.GetSelected());

    struct Step {
        int clickY;
        uint16_t selected;
        std::vector<Notice> notices;
    };
    const Step steps[] = {
        {15, 31, {{1024, 31, Changed(1)}}},
        {45, 32, {{1024, 32, Changed(1)}, {1024, 31, Changed(0)}}},
        {45, 32, {}}, // a checked radio button stays checked
        {75, 33, {{1024, 33, Changed(1)}, {1024, 32, Changed(0)}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.clickY);
        Click(20, step.clickY);
        EXPECT_EQ(step.selected, group.GetSelected());
        EXPECT_EQ(step.notices, Notices());
        int checkedCount = a->GetChecked() + b->GetChecked() + c->GetChecked();
        EXPECT_EQ(1, checkedCount);
    }

    // The program may clear the choice; destroying the checked button leaves no choice and says nothing.
    a->SetChecked(1);
    EXPECT_EQ(31, group.GetSelected());
    EXPECT_EQ(0, c->GetChecked());
    Notices();
    a.reset();
    EXPECT_EQ(0, group.GetSelected());
    EXPECT_TRUE(Notices().empty());
}

// The choice taken is the one that is lit: a radio's well is round and dark and its dot light, so a
// checked button never reads as the empty one; a check box is a light square that takes a dark tick.
// Disabled, neither keeps a light face, which would read as a choice taken: the mark is greyed.
TEST_F(CheckBoxTest, RadiosAreRoundWithALightDotChecksSquareWithATickAndDisabledOnesGreyed) {
    RadioGroup group(screen.get());
    TextRadioButton a(std::data({At(10, 10)}), "一", 31, &group, screen.get(), 0);
    TextRadioButton b(std::data({At(10, 40)}), "二", 32, &group, screen.get(), 0);
    TextCheckBox c(std::data({At(10, 70)}), "三", 33, screen.get(), 0);
    TextCheckBox d(std::data({At(10, 100)}), "四", 34, screen.get(), 0);
    b.SetChecked(1);
    d.SetChecked(1);
    // The 10-pixel box starts 2 pixels in and is centred on the 20-pixel row: (12, 15) to (22, 25)
    // for the first button; a radio's dot covers (15, 18) to (20, 23).
    const int back = static_cast<int>(a.backColor);
    EXPECT_EQ(UiColorTable[0], Pixel(17, 20)) << "unchecked: the well alone";
    EXPECT_EQ(UiColorTable[15], Pixel(17, 50)) << "checked: a light dot";
    EXPECT_EQ(UiColorTable[0], Pixel(14, 47)) << "round the dot, the well";
    EXPECT_EQ(back, Pixel(12, 15)) << "a radio is round: its corner is the background";
    EXPECT_EQ(back, Pixel(22, 55));
    EXPECT_NE(back, Pixel(12, 20)) << "its ring reaches the box's sides";
    EXPECT_EQ(UiColorTable[15], Pixel(17, 80)) << "unchecked: the light square alone";
    EXPECT_NE(back, Pixel(12, 75)) << "a check box is square: its corner is its bevel";
    EXPECT_EQ(UiColorTable[0], Pixel(13, 110)) << "the tick's short stroke";
    EXPECT_EQ(UiColorTable[0], Pixel(15, 112)) << "the tick's foot";
    EXPECT_EQ(UiColorTable[0], Pixel(20, 108)) << "the tick's long stroke";
    EXPECT_EQ(UiColorTable[15], Pixel(14, 107)) << "beside the tick, the light face";
    b.SetEnabled(0);
    d.SetEnabled(0);
    c.SetEnabled(0);
    EXPECT_EQ(UiColorTable[0], Pixel(14, 47));
    EXPECT_EQ(UiColorTable[8], Pixel(17, 50)) << "a disabled choice keeps its dot, greyed";
    EXPECT_EQ(UiColorTable[0], Pixel(17, 80)) << "a disabled check box has no light face";
    EXPECT_EQ(UiColorTable[8], Pixel(15, 112)) << "its tick greyed";
    EXPECT_EQ(UiColorTable[0], Pixel(14, 107));
}

TEST_F(CheckBoxTest, BitmapLooksShowThePictureOfTheirState) {
    // Four stacked 8 x 6 pictures in colours 11, 12, 13, 14.
    LPDIRECTDRAWSURFACE strip = CreateOffscreenSurface(8, 24, 0, DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(nullptr, strip);
    for (int i = 0; i < 4; ++i)
        FillSurfaceRect(strip, 0, i * 6, 8, i * 6 + 6, 11 + i);
    BitmapCheckBox box(100, 200, strip, nullptr, 41, screen.get());
    EXPECT_EQ(8, box.Width());
    EXPECT_EQ(6, box.Height());
    EXPECT_EQ(11, Pixel(103, 203));
    box.SetChecked(1);
    EXPECT_EQ(12, Pixel(103, 203));
    box.SetEnabled(0);
    EXPECT_EQ(13, Pixel(103, 203));
    strip->Release();
}
