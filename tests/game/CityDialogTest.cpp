// The two city dialogs on a folder of their own: what they list, the result word, what OK posts.
#include "support/ControlsFixture.h"

#include "game/dialogs/CityPreview.h"
#include "game/dialogs/LoadCityDialog.h"
#include "game/dialogs/NewCityDialog.h"
#include "ui/controls/CaptionButton.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/TextLabel.h"
#include "world/GameFile.h"
#include "world/mapview/MapView.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each test writes its cities, builds a dialog on the fixture's screen, drives it by calling its
// handlers directly, and then reads the dialog's fields or the notices it posted.
class CityDialogTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        fs::create_directory("maps");
        fs::create_directory("SaveGame");
    }
    // Saves a blank 30 by 30 city and releases it again, so nothing stays loaded when a dialog
    // opens. The flag decides the list: cities written with 1 are used with the new-city dialog,
    // those with 0 with the load dialog.
    static void WriteCity(const char* name, int templateFlag) {
        ASSERT_EQ(1, TheMapView.CreateBlank(30, 30));
        ASSERT_EQ(1, TheGameFile.SaveGame(name, templateFlag));
        GameFile::ReleaseCity();
    }
    static void Press(CityDialog& d, uint16_t id) { d.OnCommand(id, CaptionButton::kClickCode); }
    // The summary's pixels where it draws them, and how many are not its background.
    static std::vector<uint8_t> SummaryPixels(CityDialog& d, int* inked) {
        LPDIRECTDRAWSURFACE target = d.summary->Target();
        int32_t x = 0, y = 0;
        d.summary->GetOrigin(&x, &y);
        // A control with its own surface starts at that surface's corner; on a shared target its
        // origin has to be added.
        if (target == d.summary->surface)
            x = y = 0;
        std::vector<uint8_t> out;
        // The top left pixel stands for the background, so the inked count only holds while no
        // text covers that corner.
        const uint8_t background = target->Bits()[y * target->Pitch() + x];
        *inked = 0;
        for (int r = 0; r < d.summary->Height(); ++r)
            for (int c = 0; c < d.summary->Width(); ++c) {
                // Rows are stepped by the pitch, which may be wider than the control; the result
                // holds width times height bytes, so two snapshots compare directly.
                out.push_back(target->Bits()[(y + r) * target->Pitch() + x + c]);
                *inked += out.back() != background;
            }
        return out;
    }
};

} // namespace

// The radios as a click checks them: each one also reports the button its group unchecked and, in
// free mode, the difficulties being disabled; only a button that is now checked is a choice.
TEST_F(CityDialogTest, TheRadiosChooseTheDifficultyAndModeAndFreeModeDisablesTheDifficulties) {
    NewCityDialog d(11303, screen.get());
    // The low byte is the difficulty plus one and the high byte the mode plus one: levelButtons[2]
    // with modeButtons[1] gives 0x203.
    EXPECT_EQ(0x101, d.GetResult());
    auto check = [&](TextRadioButton* b) {
        b->SetChecked(-1);
        Deliver();
    };
    check(d.levelButtons[1]);
    EXPECT_EQ(0x102, d.GetResult()) << "一般 funds 100億";
    check(d.levelButtons[2]);
    EXPECT_EQ(0x103, d.GetResult());
    check(d.modeButtons[1]);
    EXPECT_EQ(0x203, d.GetResult()) << "free development keeps the difficulty";
    for (TextRadioButton* b : d.levelButtons)
        EXPECT_EQ(0, b->enabled);
    check(d.modeButtons[0]);
    // Leaving free mode gives 0x103 and not 0x101, because the third difficulty stayed chosen
    // while its button was disabled.
    EXPECT_EQ(0x103, d.GetResult());
    for (TextRadioButton* b : d.levelButtons)
        EXPECT_EQ(1, b->enabled);
    check(d.levelButtons[0]);
    EXPECT_EQ(0x101, d.GetResult());
    // A checked radio clicked again changes nothing.
    check(d.levelButtons[0]);
    EXPECT_EQ(0x101, d.GetResult());
}

TEST_F(CityDialogTest, OkPostsTheSelectedNameAndWithNoneOnlyCloses) {
    {
        // The inner scope destroys this dialog before any city is written, so the second one
        // builds its list afresh.
        NewCityDialog empty(11303, screen.get());
        EXPECT_EQ(0, empty.list->GetCount());
        // Set by hand since no dialog loop runs here; closing shows as the flag falling to 0.
        empty.running = 1;
        Press(empty, CityDialog::kOkId);
        EXPECT_EQ(0u, empty.running);
        for (const Notice& n : Notices())
            EXPECT_NE(static_cast<UINT>(MsgPool::kCommand), n.message);
    }
    WriteCity("Bay", 1);
    WriteCity("Harbour", 1);
    NewCityDialog d(11303, screen.get());
    ASSERT_EQ(2, d.list->GetCount());
    // Row 1 is chosen so that a dialog posting its first row regardless would fail.
    d.list->SetCurSel(1);
    d.OnCommand(CityDialog::kListId, ListBox::kSelectCode);
    Press(d, CityDialog::kOkId);
    const std::vector<Notice> notices = Notices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(static_cast<UINT>(MsgPool::kCommand), notices[0].message);
    // The notice carries the id given to the constructor, not that of the OK button.
    EXPECT_EQ(11303, notices[0].id);
    EXPECT_STREQ("Harbour", reinterpret_cast<const char*>(notices[0].value));
}

TEST_F(CityDialogTest, TheLoadDialogClearsThePreviewOfADamagedCityAndSaysWhy) {
    dir_->Write("Strings.txt", Utf8(u8"1002\t確定\n1006\t取消\n1311\t%d / %d\\n\n"
                                    u8"1330\tcannot be opened\\n\n1331\tdamaged\\n\n"));
    WriteCity("Alpha", 0);
    // The file ends after its size line, with no cells following. The temporary stream closes at
    // the end of the statement, so the file is complete before the dialog reads it.
    std::ofstream("SaveGame/Broken.zvs", std::ios::binary)
        << "ZORVA DESCRIPTION 101 TYPE: CITYMAP-02\n30 30\n";
    WriteCity("Gamma", 0);
    LoadCityDialog d(11302, screen.get());
    ASSERT_EQ(3, d.list->GetCount());
    EXPECT_EQ(30, d.preview->mapWidth); // the first row was shown at once
    int inked = 0;
    const std::vector<uint8_t> alpha = SummaryPixels(d, &inked);
    EXPECT_GT(inked, 0);
    d.list->SetCurSel(1);
    d.OnCommand(CityDialog::kListId, ListBox::kSelectCode);
    EXPECT_EQ(CityPreview::kDamaged, d.preview->refusal);
    EXPECT_EQ(0, d.preview->mapWidth);
    EXPECT_TRUE(d.preview->colours.empty());
    const LPDIRECTDRAWSURFACE image = d.preview->image;
    // Every seventh pixel in both directions is sampled, enough to catch a map left behind.
    for (int y = 0; y < CityPreview::kSize; y += 7)
        for (int x = 0; x < CityPreview::kSize; x += 7)
            ASSERT_EQ(CityPreview::kBackground, image->Bits()[y * image->Pitch() + x]) << x << " " << y;
    const std::vector<uint8_t> broken = SummaryPixels(d, &inked);
    EXPECT_GT(inked, 0) << "the reason is written";
    EXPECT_NE(alpha, broken) << "the Alpha summary must not stay under Broken";
    // Showing a city, whole or damaged, must not leave it loaded as the current map.
    EXPECT_EQ(nullptr, TheMapView.cells);
    // The dialog stays usable.
    d.list->SetCurSel(2);
    d.OnCommand(CityDialog::kListId, ListBox::kSelectCode);
    // The earlier refusal must be replaced, not kept, once a good city is selected.
    EXPECT_EQ(CityPreview::kShown, d.preview->refusal);
    EXPECT_EQ(30, d.preview->mapWidth);
    Press(d, CityDialog::kOkId);
    const std::vector<Notice> notices = Notices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(11302, notices[0].id);
    EXPECT_STREQ("Gamma", reinterpret_cast<const char*>(notices[0].value));
}

TEST_F(CityDialogTest, EscCancelsWithoutPosting) {
    // With a city to list, the missing command is due to Esc and not to an empty list.
    WriteCity("Bay", 1);
    NewCityDialog d(11303, screen.get());
    d.running = 1;
    d.OnKeyDown(VK_ESCAPE, 0);
    for (const Notice& n : Notices())
        EXPECT_NE(static_cast<UINT>(MsgPool::kCommand), n.message);
    EXPECT_EQ(0u, d.running);
}
