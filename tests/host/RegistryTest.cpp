/*
 * Calls the registry functions against a text file and checks return codes, values read back and
 * the file itself. The fixture points ZORVANE_REGISTRY into a TempDir before a test and unsets it
 * afterwards; the path test stands outside the fixture and sets its own environment. Keys are
 * created or opened to get a handle, used through it and then closed, after which the handle is
 * refused.
 */
#include "host/Registry.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class RegistryTest : public testing::Test {
protected:
    // The reg folder is not made here, so storing the first key has to create it.
    void SetUp() override { setenv("ZORVANE_REGISTRY", (dir.path() / "reg" / "registry").c_str(), 1); }
    void TearDown() override { unsetenv("ZORVANE_REGISTRY"); }
    TempDir dir;
};

} // namespace

TEST_F(RegistryTest, TellsAMissingKeyFromAMissingValue) {
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\A\\B", 0, KEY_ALL_ACCESS, &key));
    EXPECT_EQ(nullptr, key);
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\A\\B", 0, " ", 0, KEY_ALL_ACCESS,
                                             nullptr, &key, &disposition));
    EXPECT_EQ(REG_CREATED_NEW_KEY, disposition);
    BYTE data[4] = {};
    DWORD size = 4, type = 0;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(key, "Missing", nullptr, &type, data, &size));
    const BYTE stored[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "Six", 0, REG_BINARY, stored, 6));
    // size enters as the room in data, 4, and comes back as the stored length, so a caller knows
    // how much to provide.
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExA(key, "Six", nullptr, &type, data, &size));
    EXPECT_EQ(6u, size);
    EXPECT_EQ(0, data[0]); // nothing copied
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(key));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryValueExA(key, "Six", nullptr, &type, data, &size));

    // Keys and value names ignore case; a key above a created one exists.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\a\\b", 0, KEY_READ, &key));
    BYTE big[8] = {};
    size = sizeof big;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "six", nullptr, &type, big, &size));
    EXPECT_EQ(REG_BINARY, type);
    EXPECT_EQ(6u, size);
    EXPECT_EQ(6, big[5]);
    RegCloseKey(key);
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\A", 0, KEY_READ, &key));
    RegCloseKey(key);
    // Sharing the beginning of a name with an existing key is not enough.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\A\\Bx", 0, KEY_READ, &key));
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\A\\B", 0, " ", 0, KEY_ALL_ACCESS,
                                             nullptr, &key, &disposition));
    EXPECT_EQ(REG_OPENED_EXISTING_KEY, disposition);
    RegCloseKey(key);
}

TEST_F(RegistryTest, WritesReplaceTheFileAndUnwritablePlacesFailCleanly) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, "K", 0, " ", 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    const BYTE one[4] = {1, 0, 0, 0};
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(key, "V", 0, REG_BINARY, one, 4));
    // 3 is the number of REG_BINARY, followed by the bytes as hex pairs in stored order.
    EXPECT_EQ("# Zorvane registry: [key], then name=type:hex data\n[HKEY_CURRENT_USER\\K]\nV=3:01000000\n",
              dir.Read("reg/registry"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "reg" / "registry.tmp"));
    // The file keeps one value per line, so a line break in a name would split the entry.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegSetValueExA(key, "bad\nname", 0, REG_BINARY, one, 4));
    RegCloseKey(key);

    // A file changed behind the program's back is read again.
    dir.Write("reg/registry", "[HKEY_CURRENT_USER\\K]\nV=3:02000000\n");
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "K", 0, KEY_READ, &key));
    BYTE data[4] = {};
    DWORD size = 4;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(key, "V", nullptr, nullptr, data, &size));
    EXPECT_EQ(2, data[0]);
    RegCloseKey(key);

    dir.Write("blocker", "a file where a folder should be");
    // The path now runs through a plain file, so no folder can be made for it. K from the earlier
    // file is not found either, which shows that the changed variable takes effect at once.
    setenv("ZORVANE_REGISTRY", (dir.path() / "blocker" / "registry").c_str(), 1);
    EXPECT_EQ(ERROR_ACCESS_DENIED,
              RegCreateKeyExA(HKEY_CURRENT_USER, "K", 0, " ", 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_CURRENT_USER, "K", 0, KEY_READ, &key));
}

// ZORVANE_REGISTRY wins and names the file itself; next comes XDG_CONFIG_HOME if absolute, then
// .config under HOME.
TEST(RegistryPath, FollowsTheEnvironment) {
    unsetenv("ZORVANE_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ("/cfg/zorvane/registry", host::RegistryPath());
    setenv("XDG_CONFIG_HOME", "relative", 1); // not absolute: ignored, as the XDG rules say
    setenv("HOME", "/home/x", 1);
    EXPECT_EQ("/home/x/.config/zorvane/registry", host::RegistryPath());
    setenv("ZORVANE_REGISTRY", "/tmp/r", 1);
    EXPECT_EQ("/tmp/r", host::RegistryPath());
    unsetenv("ZORVANE_REGISTRY");
}
