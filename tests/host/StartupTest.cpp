/*
 * Checks how the data folder is found and entered, using real temporary folders. The current
 * directory and ZORVANE_DATA belong to the whole process, so the fixture notes the old directory,
 * returns to it and unsets the variable after each test.
 */
#include "host/Startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        // mkdtemp writes over the six X's, so the name needs a writable array.
        char name[] = "/tmp/zv-start-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(name));
        root_ = name;
    }
    void TearDown() override {
        // Leaves the folder before it is deleted.
        fs::current_path(old_);
        fs::remove_all(root_);
        unsetenv("ZORVANE_DATA");
    }
    fs::path old_, root_;
};

} // namespace

TEST_F(StartupTest, EntersTheNamedDataFolderAndMakesTheWritableFolders) {
    fs::path data = root_ / "data";
    fs::create_directories(data / "savegame"); // already there under another case
    setenv("ZORVANE_DATA", data.c_str(), 1);
    ASSERT_TRUE(host::EnterDataFolder());
    EXPECT_EQ(fs::canonical(data), fs::current_path());
    for (const char* name : {"Capture", "Gallery", "Temp", "Custom"})
        EXPECT_TRUE(fs::is_directory(data / name)) << name;
    // The lower-case folder is accepted as it is, so no second one appears beside it.
    EXPECT_FALSE(fs::exists(data / "SaveGame"));
    EXPECT_TRUE(host::EnterDataFolder()); // a second start changes nothing
}

TEST_F(StartupTest, AMissingDataFolderIsRefused) {
    setenv("ZORVANE_DATA", (root_ / "nothing").c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(host::EnterDataFolder());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("data folder"));
    EXPECT_EQ(old_, fs::current_path());
}

TEST_F(StartupTest, WithoutTheVariableTheFolderBesideTheExecutableIsUsed) {
    unsetenv("ZORVANE_DATA");
    // On Linux this link leads to the running test program.
    fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ((exe.parent_path() / "data").string(), host::DataFolder());
}
