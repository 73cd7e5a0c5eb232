// Saves that do not end: a save killed at a random point and a save onto a full disk. The city on the
// disk is always a whole one, the next start clears what a killed save left, and a player whose save
// failed is told so in a box naming the city and the cause, and plays on.
#include "support/GrownGame.h"

#include "host/Startup.h"
#include "support/DatagenFolder.h"
#include "support/FullDisk.h"
#include "support/Mutator.h"
#include "world/CityState.h"
#include "world/GameFile.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

long Micros() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000L + t.tv_nsec / 1000;
}

class SaveSafety : public GrownGameTest {
protected:
    void SetUp() override {
        GrownGameTest::SetUp();
        data_ = std::make_unique<datatest::LinkedDataFolder>();
        fs::remove("SaveGame"); // the link to the shared data: the cities written here stay here
        fs::create_directory("SaveGame");
        setenv("ZORVANE_DATA", data_->Path().c_str(), 1);
        Start(MainApp::kFromTemplate, 0x101, "Lakeside");
        ASSERT_EQ(1u, game->MapReady) << data_->Log();
        for (int i = 0; i < 10; ++i)
            Frame();
    }
    void TearDown() override {
        End();
        unsetenv("ZORVANE_DATA");
        data_.reset();
        GrownGameTest::TearDown();
    }
    std::unique_ptr<datatest::LinkedDataFolder> data_;
};

} // namespace

// A child saves the city over and over and is killed at a random point, twenty times. What it leaves
// is the last whole city and perhaps its temporary file; the next start removes the temporary file
// and the city loads.
TEST_F(SaveSafety, AKilledSaveLeavesAWholeCityAndTheNextStartClearsItsTemporaryFile) {
    ASSERT_EQ(1, game->SaveCityAs("Killed"));
    const long t0 = Micros();
    ASSERT_EQ(1, game->SaveCity());
    const long once = Micros() - t0;
    mutate::Mutator m(65);
    int tempsLeft = 0;
    constexpr int kTries = 20;
    for (int i = 0; i < kTries; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                ++GameDate;
                game->SaveCity();
            }
        }
        const auto delay = static_cast<useconds_t>(1000 + m.Below(static_cast<uint32_t>(3 * once)));
        usleep(delay);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status));
        tempsLeft += fs::exists("SaveGame/Killed.zvs.tmp") ? 1 : 0;
        // The next start, as the program enters its data folder.
        ASSERT_TRUE(host::EnterDataFolder());
        EXPECT_FALSE(fs::exists("SaveGame/Killed.zvs.tmp")) << "try " << i;
        // The city on the disk is whole: the title's preview reads it to its end.
        EXPECT_EQ(1, TheGameFile.LoadPreview("Killed", 0)) << "try " << i << " after " << delay << " us\n"
                                                           << data_->Log();
    }
    std::printf("one save %lld us; %d of %d killed saves left a temporary file\n",
                static_cast<long long>(once), tempsLeft, kTries);
    // The kills fell inside saves: some left their temporary file for the start to remove.
    EXPECT_GT(tempsLeft, 0);
    EXPECT_NE(std::string::npos, data_->Log().find("Killed.zvs.tmp, left by a save that did not end"));
    // The last whole city is the one the game opens.
    End();
    Start(MainApp::kSavedCity, 0, "Killed");
    EXPECT_EQ(1u, game->MapReady) << data_->Log();
}

// A disk that takes no more than half the city: F2 and save-as fail, the old file stays byte for byte,
// no temporary file is left, the player is told in the game's box which city failed and why, and the
// game runs on.
TEST_F(SaveSafety, AFullDiskKeepsTheOldCityAndTellsThePlayer) {
    ASSERT_EQ(1, game->SaveCityAs("Full"));
    const std::string old = mutate::ReadFile("SaveGame/Full.zvs");
    ASSERT_GT(old.size(), 4096u);
    fs::remove("error.lst"); // the log is written under the same limit
    const int code = fulldisk::RunFilling(old.size() / 2, [&] {
        // F2 as the player presses it, and Enter for the box it opens.
        Host().InjectMessage({MainWindow, WM_KEYDOWN, VK_F2, 0, 0, {0, 0}});
        Host().InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}});
        const uint32_t before = GameDate;
        for (int i = 0; i < 30; ++i)
            Frame();
        // Save-as under a new name fails the same way and leaves no file of that name.
        Host().InjectMessage({MainWindow, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}});
        if (game->SaveCityAs("Other") != 0)
            return 11;
        if (std::strcmp(game->CityName, "Full") != 0)
            return 12;
        for (int i = 0; i < 30; ++i)
            Frame();
        // The game runs on: its clock still counts the days.
        if (!game->MapReady || GameDate <= before)
            return 13;
        return 0;
    });
    EXPECT_EQ(0, code) << data_->Log();
    EXPECT_TRUE(old == mutate::ReadFile("SaveGame/Full.zvs")) << "the old city changed";
    EXPECT_FALSE(fs::exists("SaveGame/Full.zvs.tmp"));
    EXPECT_FALSE(fs::exists("SaveGame/Other.zvs"));
    EXPECT_FALSE(fs::exists("SaveGame/Other.zvs.tmp"));
    const std::string log = data_->Log();
    for (const char* name : {"Full", "Other"}) {
        const std::string box = std::string("MessageBox[0]: 無法儲存「") + name + "」：磁碟空間不足。";
        EXPECT_NE(std::string::npos, log.find(box)) << name << "\n" << log;
    }
    EXPECT_NE(std::string::npos, log.find("MessageBox closed: 1")) << log;
}
