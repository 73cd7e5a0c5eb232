// The two city dialogs on a folder of their own: what they list, the result word, what OK posts.
#include "support/ControlsFixture.h"

#include "game/dialogs/CityPreview.h"
#include "game/dialogs/LoadCityDialog.h"
#include "game/dialogs/NewCityDialog.h"
#include "ui/controls/CaptionButton.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/RadioButton.h"
#include "world/GameFile.h"
#include "world/mapview/MapView.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class CityDialogTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        fs::create_directory("maps");
        fs::create_directory("SaveGame");
    }
    static void WriteCity(const char* name, int templateFlag) {
        ASSERT_EQ(1, TheMapView.CreateBlank(30, 30));
        ASSERT_EQ(1, TheGameFile.SaveGame(name, templateFlag));
        GameFile::ReleaseCity();
    }
    static void Press(CityDialog& d, uint16_t id) { d.OnCommand(id, CaptionButton::kClickCode); }
};

} // namespace

TEST_F(CityDialogTest, TheResultWordStartsOnEasyDevelopmentAndKeepsTheDifficultyInFreeMode) {
    NewCityDialog d(11303, screen.get());
    EXPECT_EQ(0x101, d.GetResult());
    Press(d, 8451);
    EXPECT_EQ(0x103, d.GetResult());
    Press(d, NewCityDialog::kFreeId);
    EXPECT_EQ(0x203, d.GetResult());
    EXPECT_EQ(0, d.levelButtons[0]->enabled);
    Press(d, NewCityDialog::kDevelopId);
    EXPECT_EQ(0x103, d.GetResult());
    EXPECT_EQ(1, d.levelButtons[2]->enabled);
}

TEST_F(CityDialogTest, OkPostsTheSelectedNameAndWithNoneOnlyCloses) {
    {
        NewCityDialog empty(11303, screen.get());
        EXPECT_EQ(0, empty.list->GetCount());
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
    d.list->SetCurSel(1);
    d.OnCommand(CityDialog::kListId, ListBox::kSelectCode);
    Press(d, CityDialog::kOkId);
    const std::vector<Notice> notices = Notices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(static_cast<UINT>(MsgPool::kCommand), notices[0].message);
    EXPECT_EQ(11303, notices[0].id);
    EXPECT_STREQ("Harbour", reinterpret_cast<const char*>(notices[0].value));
}

TEST_F(CityDialogTest, TheLoadDialogListsSavedCitiesAndStaysUsableAfterADamagedOne) {
    WriteCity("Alpha", 0);
    std::ofstream("SaveGame/Broken.zvs", std::ios::binary)
        << "ZORVA DESCRIPTION 101 TYPE: CITYMAP-02\n30 30\n";
    WriteCity("Gamma", 0);
    LoadCityDialog d(11302, screen.get());
    ASSERT_EQ(3, d.list->GetCount());
    EXPECT_EQ(30, d.preview->mapWidth); // the first row was shown at once
    const std::vector<uint8_t> shown = d.preview->colours;
    d.list->SetCurSel(1);
    d.OnCommand(CityDialog::kListId, ListBox::kSelectCode);
    EXPECT_EQ(shown, d.preview->colours);
    EXPECT_EQ(nullptr, TheMapView.cells);
    d.list->SetCurSel(2);
    d.OnCommand(CityDialog::kListId, ListBox::kSelectCode);
    Press(d, CityDialog::kOkId);
    const std::vector<Notice> notices = Notices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(11302, notices[0].id);
    EXPECT_STREQ("Gamma", reinterpret_cast<const char*>(notices[0].value));
}

TEST_F(CityDialogTest, EscCancelsWithoutPosting) {
    WriteCity("Bay", 1);
    NewCityDialog d(11303, screen.get());
    d.running = 1;
    d.OnKeyDown(VK_ESCAPE, 0);
    for (const Notice& n : Notices())
        EXPECT_NE(static_cast<UINT>(MsgPool::kCommand), n.message);
    EXPECT_EQ(0u, d.running);
}
