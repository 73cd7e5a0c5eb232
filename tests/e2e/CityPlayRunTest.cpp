// The real program on the headless host, played by mouse in a grown city: Rivermouth is founded from
// the new-city dialog and run at the fastest speed for a year; the command panel's camera button
// saves a photo into "Gallery" that an independent reader opens; a tax slider of the statistics
// screen's finance report is moved up by its arrow, and the next month's business tax grows with it.
#include "game/LevelNotice.h"
#include "game/MainApp.h"
#include "game/dialogs/NewCityDialog.h"
#include "game/panel/CommandPanel.h"
#include "game/stats/AdviserOffice.h"
#include "game/stats/FinanceReport.h"
#include "game/stats/StatSlider.h"
#include "game/toolbar/MapToolbar.h"
#include "shell/EntryPoint.h"
#include "shell/Options.h"
#include "simulation/CityLevel.h"
#include "simulation/events/EventManager.h"
#include "ui/controls/BitmapButton.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/TextButton.h"
#include "world/CensusData.h"
#include "world/CityState.h"

#include "support/ScriptedHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace scripted;

std::string ReadText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr int kIncome = 34;  // the month's business tax
constexpr int kTaxRate = 43; // the rate the second slider sets

class CityPlayRunTest : public ScriptedRun {
protected:
    void SetUp() override { Start("zv-play", 40000); }

    // The title's first menu button, Rivermouth in the dialog's list and OK; the rank notice closed;
    // the fastest speed, and the event boxes and promotion notices answered without a key.
    void FoundRivermouth() {
        host_->Then(30, OnTitle, [this] { host_->Mouse(WM_MOUSEMOVE, MenuButton(0)); });
        host_->Then(60, nullptr, [this] { host_->Click(MenuButton(0)); });
        host_->Then(
            5, [] { return Top<NewCityDialog>() != nullptr; },
            [this] {
                NewCityDialog* d = Top<NewCityDialog>();
                for (int i = 0; i < d->list->GetCount(); ++i)
                    if (std::strstr(d->list->GetString(i), "Rivermouth")) {
                        int32_t x = 0, y = 0;
                        d->list->GetScreenOrigin(&x, &y);
                        host_->Click(POINT{x + 20, y + (i - d->list->topRow) * d->list->rowHeight +
                                                       d->list->rowHeight / 2});
                    }
            });
        host_->Then(5, nullptr, [this] { host_->Click(Centre(Top<NewCityDialog>()->okButton)); });
        host_->Then(
            1, [] { return Top<LevelNotice>() != nullptr; }, [this] { host_->Key(VK_RETURN); });
        host_->Then(10, InGame, [this] {
            founded = CurrentMainApp ? CurrentMainApp->CityName : "";
            TheLevelSeams.showNotice = nullptr;
            TheEventSeams.showBox = [](uint16_t, uint16_t, const char*) -> uint16_t { return 1; };
            FireWorkFlag = 0; // a promotion's show would pause the year
            host_->Click(Centre(GameCommandPanel->speedButtons[3]));
        });
    }
    // The toolbar's category (1..6), which opens its page on the command panel, then the page's button.
    void PanelButton(int category, int button) {
        host_->Then(
            10, [] { return InGame() && GameMapToolbar && GameCommandPanel; },
            [this, category] { host_->Click(Centre(GameMapToolbar->categories[category - 1])); });
        host_->Then(
            20, [] { return GameCommandPanel->slide == CommandPanel::kShown; },
            [this, button] { host_->Click(Centre(GameCommandPanel->pageButtons[button])); });
    }
    // Esc asks before leaving; Enter answers yes; F12 on the title ends the program.
    void Leave() {
        host_->Then(10, InGame, [this] {
            host_->Key(VK_ESCAPE);
            host_->Key(VK_RETURN);
        });
        host_->Then(5, OnTitle, [this] { host_->Key(VK_F12); });
    }

    std::string founded;
};

TEST_F(CityPlayRunTest, ACameraClickSavesAPhotoAndARaisedTaxRaisesTheNextMonthsIncome) {
    FoundRivermouth();
    // A year of growth.
    host_->Then(
        10, [] { return InGame() && GameDate >= 360; }, [] {});
    // The camera: the sixth category's third button.
    std::vector<fs::path> photos;
    PanelButton(6, 2);
    // The photo is taken over many frames: its file is written at the end.
    host_->Then(
        10, [] { return InGame() && !fs::is_empty("Gallery"); },
        [&] {
            for (const auto& e : fs::directory_iterator("Gallery"))
                photos.push_back(e.path());
        });
    // The statistics screen: the fifth category's fifth button, then the finance tab.
    float before = 0.0f, rateBefore = 0.0f, rateAfter = 0.0f, after = 0.0f;
    uint32_t raisedIn = 0;
    PanelButton(5, 4);
    host_->Then(
        10, [] { return Top<AdviserOffice>() != nullptr; },
        [this] { host_->Click(Centre(Top<AdviserOffice>()->buttons[0])); });
    host_->Then(
        10,
        [] {
            AdviserOffice* o = Top<AdviserOffice>();
            return o && dynamic_cast<FinanceReport*>(o->screen) != nullptr;
        },
        [&] {
            before = Census.values[kIncome][0]; // the month closed last
            rateBefore = Census.values[kTaxRate][0];
            // The business tax's slider: its arrow up, pressed twenty times, a point each.
            StatSlider* tax = static_cast<FinanceReport*>(Top<AdviserOffice>()->screen)->sliders[1];
            for (int i = 0; i < 20; ++i)
                host_->Click(Centre(tax->secondButton));
        });
    host_->Then(10, nullptr, [&] {
        rateAfter = Census.values[kTaxRate][0];
        raisedIn = GameDate / 30;
        host_->Click(Centre(Top<AdviserOffice>()->buttons[AdviserOffice::kButtons - 1]));
    });
    // The next month's close reads the new rate.
    host_->Then(
        1, [&] { return InGame() && GameDate / 30 >= raisedIn + 1; },
        [&] { after = Census.values[kIncome][0]; });
    Leave();

    EXPECT_EQ(1, WinMain(nullptr, nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(host_->Steps(), host_->next) << "the run ended before its script";
    EXPECT_EQ("Rivermouth", founded);

    ASSERT_EQ(1u, photos.size()) << "the camera saved no photo, or more than one";
    std::printf("photo %s; business tax %.3f -> %.3f, its income %.1f -> %.1f\n", photos[0].c_str(),
                rateBefore, rateAfter, before, after);
    std::error_code ec;
    fs::create_directories(ZV_TEST_OUTPUT_DIR, ec);
    fs::copy_file(photos[0], fs::path(ZV_TEST_OUTPUT_DIR) / "camera-photo.bmp",
                  fs::copy_options::overwrite_existing, ec);
    EXPECT_EQ(".bmp", photos[0].extension());
    // An independent reader opens it: an 8-bit picture of the screen's size.
    if (std::system("command -v identify >/dev/null 2>&1") == 0) {
        const std::string command =
            "identify -format '%w %h %z' '" + photos[0].string() + "' > identified.txt";
        ASSERT_EQ(0, std::system(command.c_str())) << "identify cannot open " << photos[0];
        EXPECT_EQ("800 600 8", ReadText("identified.txt"));
    }

    EXPECT_GT(before, 0.0f) << "a grown town pays taxes";
    ASSERT_GT(rateAfter, rateBefore * 1.3f) << "the slider did not raise the rate";
    // The workers change little in a month: the income follows the rate.
    EXPECT_GT(after, before * (1.0f + (rateAfter / rateBefore - 1.0f) / 2.0f))
        << "income " << before << " at " << rateBefore << ", then " << after << " at " << rateAfter;
}

} // namespace
