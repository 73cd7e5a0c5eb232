#include "support/ControlsFixture.h"

#include "ui/controls/CheckBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/RadioButton.h"

#include <functional>
#include <memory>
#include <string>

using BackgroundColourTest = ControlsTest;

namespace {

RECT Box() {
    return RECT{20, 20, 220, 60};
}

} // namespace

// A control's colours are palette entries already: the control paints exactly the entry it holds,
// the interface entry it was given at creation or any other one set later.
TEST_F(BackgroundColourTest, ControlsPaintTheEntryTheyHold) {
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Control>(Control*)> make;
        bool hide; // the looks that paint their background only while hidden
    };
    const RECT box = Box();
    const Case cases[] = {
        {"check box", [&](Control* p) { return std::make_unique<TextCheckBox>(&box, "", 31, p, 0); }, false},
        {"radio button",
         [&](Control* p) { return std::make_unique<TextRadioButton>(&box, "", 32, nullptr, p, 0); }, false},
        {"hidden check box", [&](Control* p) { return std::make_unique<TextCheckBox>(&box, "", 33, p, 0); },
         true},
        {"list box", [&](Control* p) { return std::make_unique<TextListBox>(20, 20, 220, 60, 64, 34, p); },
         true},
        {"edit box", [&](Control* p) { return std::make_unique<EditBox>(&box, 35, "", p, 20); }, true},
    };
    // Entries whose low four bits would name a different interface entry.
    const uint32_t chosen[] = {77, 200, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillSurface(BackBuffer, nullptr, 99);
        std::unique_ptr<Control> control = c.make(screen.get());
        if (c.hide)
            control->Hide();
        else
            control->Draw();
        // Well right of the small box a check box draws at its left edge.
        EXPECT_EQ(UiColorTable[0], Pixel(200, 40));
        EXPECT_EQ(UiColorTable[0], Pixel(21, 21));
        for (uint32_t colour : chosen) {
            control->SetBackColor(colour);
            EXPECT_EQ(colour, Pixel(200, 40)) << colour;
            EXPECT_EQ(colour, Pixel(21, 21)) << colour;
        }
        control.reset();
        Notices();
    }
}

// The text of a check box is drawn in its own foreground entry.
TEST_F(BackgroundColourTest, CheckBoxTextIsInTheForegroundEntry) {
    const RECT box = Box();
    FillSurface(BackBuffer, nullptr, 99);
    TextCheckBox check(&box, "音樂音樂", 36, screen.get(), 0);
    check.SetForeColor(77);
    int ink = 0, other = 0;
    for (int y = 20; y < 60; ++y)
        for (int x = 40; x < 220; ++x) {
            uint8_t p = Pixel(x, y);
            if (p == 77)
                ++ink;
            else if (p != UiColorTable[0])
                ++other;
        }
    EXPECT_GT(ink, 20) << "the text shows in entry 77";
    EXPECT_EQ(0, other);
}
