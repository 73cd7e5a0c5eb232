#include "support/ControlsFixture.h"

#include "ui/MessageDialog.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/RadioButton.h"

#include <filesystem>
#include <string>

using MessageDialogTest = ControlsTest;

// A sample of every control of this family on one screen, written as a BMP for a person to look at.
TEST_F(MessageDialogTest, RendersASampleDialog) {
    FillSurface(BackBuffer, nullptr, UiColorTable[9]);
    TextListBox list(20, 20, 220, 200, 64, 1, screen.get());
    for (const char* row : {"台北市", "新竹科學園區", "高雄港", "台中", "花蓮", "台南古城", "基隆", "嘉義"})
        list.AddString(row, 0);
    list.SetCurSel(2);
    EditBox edit(20, 220, 220, 244, 2, "新城市", screen.get(), 32);
    screen->childList.SetFocus(&edit);
    edit.caretShown = 1;
    edit.Draw();
    RECT r1{20, 260, 160, 280}, r2{20, 285, 160, 305};
    TextCheckBox sound(&r1, "音效", 3, screen.get(), 0);
    TextCheckBox music(&r2, "背景音樂", 4, screen.get(), 0);
    sound.SetChecked(1);
    RadioGroup group(screen.get());
    RECT r3{20, 320, 160, 340}, r4{20, 345, 160, 365}, r5{20, 370, 160, 390};
    TextRadioButton slow(&r3, "慢速", 5, &group, screen.get(), 0);
    TextRadioButton normal(&r4, "正常", 6, &group, screen.get(), 0);
    TextRadioButton fast(&r5, "快速", 7, &group, screen.get(), 0);
    normal.SetChecked(1);
    for (Control* c : std::initializer_list<Control*>{&list, &sound, &music, &slow, &normal, &fast})
        c->Draw();

    MessageDialog box(260, 120, 700, 300, MB_YESNO | MB_ICONEXCLAMATION, 16, "城市尚未儲存", "是否要離開?",
                      nullptr, nullptr, nullptr);
    box.Refresh();
    MessageDialog info(260, 320, 700, 440, MB_OK | MB_ICONASTERISK, 16, "資料已儲存", nullptr, nullptr,
                       nullptr, nullptr);
    info.Refresh();

    std::filesystem::create_directories(ZV_TEST_OUTPUT_DIR);
    std::string path = std::string(ZV_TEST_OUTPUT_DIR) + "/controls_sample.bmp";
    ASSERT_EQ(1, SaveSurfaceBmp(BackBuffer, path.c_str(), ScreenPalette));
    EXPECT_GT(std::filesystem::file_size(path), 800u * 600u);
    // The dialog's surface reached the frame: its grey fill stands where the box is.
    EXPECT_EQ(UiColorTable[7], Pixel(690, 130));
    EXPECT_NE(UiColorTable[7], Pixel(290, 195)); // the icon
    // The house style: a gold frame round the navy panel, and light text on it.
    EXPECT_EQ(UiColorTable[14], Pixel(261, 200));
    EXPECT_EQ(UiColorTable[14], Pixel(480, 298));
    int light = 0;
    for (int y = 160; y < 210; ++y)
        for (int x = 400; x < 560; ++x)
            light += Pixel(x, y) == UiColorTable[15];
    EXPECT_GT(light, 40);
}
