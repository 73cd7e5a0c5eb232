/*
 * Checks file access through Windows-style names: either slash, any ASCII case and Big5 bytes in
 * the names passed in, UTF-8 names on the disk. Each test first builds a small tree in a TempDir,
 * and the relative names it then uses resolve inside that tree. Plain literals with Chinese
 * characters hold Big5, while Utf8(u8"...") gives the spelling on the disk, so a test often writes
 * a file under one form and looks it up under the other.
 */
#include "host/FileSystem.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Returns the names in the order the search gives them, so callers can check the sorting too. No
// match gives an empty list, and then there is no handle to close. The attributes, if asked for,
// run parallel to the names.
std::vector<std::string> Find(const char* pattern, std::vector<DWORD>* attributes = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(pattern, &found);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileA has already filled in the first entry, so it is stored before the next one is
    // fetched.
    do {
        names.emplace_back(found.cFileName);
        if (attributes)
            attributes->push_back(found.dwFileAttributes);
    } while (FindNextFileA(h, &found));
    EXPECT_TRUE(FindClose(h));
    return names;
}

} // namespace

TEST(FileSystem, ResolvesEachComponentIgnoringCaseAndConvertsBig5) {
    TempDir dir;
    dir.Write("Collection/Interface86.ICF", "pack");
    dir.Write(Utf8(u8"maps/台北.bmp"), "map");
    struct {
        const char* windowsPath;
        std::string onDisk;
    } cases[] = {
        {"collection\\interface86.icf", "Collection/Interface86.ICF"},
        {"COLLECTION/Interface86.icf", "Collection/Interface86.ICF"},
        {"maps\\台北.BMP", Utf8(u8"maps/台北.bmp")},
        {"Maps\\new.bmp", "maps/new.bmp"},            // a new file keeps its own last name
        {"nothere\\Sub\\x.txt", "nothere/Sub/x.txt"}, // below a missing folder nothing is matched
        {".\\MAPS", "./maps"},
        {"Maps\\許可.bmp", Utf8(u8"maps/許可.bmp")}, // 許 is B3 5C: its trail byte is a backslash
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.onDisk, host::ResolvePath(c.windowsPath)) << c.windowsPath;
    // Opening resolves the name in the same way, so a caller need not call ResolvePath first.
    std::FILE* f = host::OpenFile("COLLECTION\\INTERFACE86.ICF", "rb");
    ASSERT_NE(nullptr, f);
    std::fclose(f);
    // An exact match wins over one that differs only in case.
    dir.Write("Description/a.mdl", "1");
    // The two folders differ only in case, so this needs a file system that keeps them apart.
    // DESCRIPTION matches neither exactly, and the expected answer is Description, which sorts
    // first in ASCII.
    dir.Write("description/a.mdl", "2");
    EXPECT_EQ("description/a.mdl", host::ResolvePath("description\\A.MDL"));
    EXPECT_EQ("Description/a.mdl", host::ResolvePath("DESCRIPTION\\a.mdl"));
}

TEST(FileSystem, WritingCreatesTheUtf8Name) {
    TempDir dir;
    dir.Write("Capture/.keep", "");
    // The existing folder keeps its spelling, Capture, while the new last name is converted from
    // Big5. Reading the file back by its UTF-8 name proves both.
    std::FILE* f = host::OpenFile("capture\\照片.bmp", "wb");
    ASSERT_NE(nullptr, f);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_EQ("x", dir.Read(Utf8(u8"Capture/照片.bmp")));
}

TEST(FileSystem, FindReturnsMatchingNamesSortedAsBig5) {
    TempDir dir;
    for (const std::string& name : {std::string("b.BMP"), std::string("a.bmp"), Utf8(u8"台北.bmp"),
                                    std::string("c.txt"), std::string("A2.bmp"), Utf8(u8"高雄.bmp")})
        dir.Write("maps/" + name, "");
    dir.Write("maps/sub.bmp/inner", ""); // a folder whose name matches
    dir.Write(Utf8(u8"maps/許可.txt"), "");
    std::vector<DWORD> attributes;
    // The order goes by plain bytes although the matching ignores case: A2.bmp comes before a.bmp
    // because A is 41 and a is 61 in hexadecimal.
    std::vector<std::string> names = Find("MAPS\\*.bmp", &attributes);
    // 台 is A578 and 高 is B0AA in Big5: byte order puts them after ASCII, 台 first.
    std::vector<std::string> expected = {"A2.bmp", "a.bmp", "b.BMP", "sub.bmp", "台北.bmp", "高雄.bmp"};
    EXPECT_EQ(expected, names);
    ASSERT_EQ(6u, attributes.size());
    // Entry 3 is sub.bmp, as the attributes follow the order of the names. The size is asserted
    // first so that this index exists.
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, attributes[3] & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(0u, attributes[0] & FILE_ATTRIBUTE_DIRECTORY);
    // A question mark stands for exactly one character: c.txt matches, but 許可.txt has two
    // characters before the dot and does not.
    EXPECT_EQ((std::vector<std::string>{"c.txt"}), Find("maps\\?.TXT"));
    EXPECT_TRUE(Find("maps\\*.wav").empty());
    // Case is folded on ASCII only: the trail bytes of Big5 characters are never folded.
    EXPECT_EQ((std::vector<std::string>{"台北.bmp"}), Find("maps\\?北.BMP"));
    // The second byte of 許 is a backslash, so the folder part must be split off by characters; a
    // split by bytes would cut this pattern in the middle of the name.
    EXPECT_EQ((std::vector<std::string>{"許可.txt"}), Find("maps\\許*"));
    EXPECT_TRUE(Find("nowhere\\*").empty());
}

TEST(FileSystem, FolderSearchGivesDotEntriesAsWindowsDoes) {
    TempDir dir;
    dir.Write("Description/x.mdl", "");
    dir.Write("Description/Sub/y.mdl", "");
    std::vector<std::string> all = Find("description\\*");
    EXPECT_EQ((std::vector<std::string>{".", "..", "Sub", "x.mdl"}), all);
    // As on Windows, *.* also matches names without a dot, such as Sub.
    EXPECT_EQ(all, Find("Description\\*.*"));
    WIN32_FIND_DATAA found;
    // A null handle is answered with FALSE by both calls.
    EXPECT_FALSE(FindNextFileA(nullptr, &found));
    EXPECT_FALSE(FindClose(nullptr));
}

TEST(FileSystem, NamesFromDataCannotLeaveTheDataFolder) {
    TempDir dir;
    dir.Write("Description/ok.mdl", "ok");
    dir.Write("secret.txt", "s");
    // A name is refused when it is empty, starts at a root or a drive, or has a component of
    // exactly two dots. The rule goes by the written form: Description\..\secret.txt would end
    // inside the folder again and is still refused.
    struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"Description\\ok.mdl", true},
        {"ok.mdl", true},
        {".\\Description\\ok.mdl", true},
        {"Description\\..\\secret.txt", false},
        {"..\\secret.txt", false},
        {"Description/../../etc/passwd", false},
        {"\\etc\\passwd", false},
        {"/etc/passwd", false},
        {"C:\\Windows\\win.ini", false},
        {"", false},
        {"a..b\\c..", true}, // dots inside names are names
        {"許..", true},      // B3 5C 2E 2E: one name, not a folder and ".."
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.safe, host::IsSafeDataPath(c.path)) << c.path;
    // The file does exist, so the null result comes from the rule and not from a missing file. The
    // refused name is logged as it was given.
    EXPECT_EQ(nullptr, host::OpenFile("Description\\..\\secret.txt", "rb", host::PathSource::Data));
    EXPECT_NE(std::string::npos, dir.Log().find("Description\\..\\secret.txt"));
    std::FILE* f = host::OpenFile("description\\OK.mdl", "rb", host::PathSource::Data);
    ASSERT_NE(nullptr, f);
    std::fclose(f);
    // The program's own relative paths may climb.
    dir.Write("Description/Sub/.keep", "");
    // Without PathSource::Data the two dots are allowed. Sub was created just above because the
    // path passes through it before climbing back.
    f = host::OpenFile("Description\\Sub\\..\\ok.mdl", "rb");
    ASSERT_NE(nullptr, f);
    std::fclose(f);
}

TEST(FileSystem, DeleteCreateAndAttributes) {
    TempDir dir;
    dir.Write("error.lst", "log");
    EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, GetFileAttributesA("ERROR.LST"));
    EXPECT_TRUE(DeleteFileA("Error.lst"));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("error.lst"));
    EXPECT_FALSE(DeleteFileA("error.lst"));
    EXPECT_TRUE(CreateDirectoryA("存檔", nullptr));
    // The folder exists by now, so creating it again fails.
    EXPECT_FALSE(CreateDirectoryA("存檔", nullptr));
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesA("存檔"));
    EXPECT_FALSE(DeleteFileA("存檔")); // folders are not files
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / Utf8(u8"存檔")));
    dir.Write("a.txt", "a");
    // These two helpers return 0 for success, like the C functions rename and remove, unlike the
    // Windows calls above, which return TRUE.
    EXPECT_EQ(0, host::RenameFile("A.TXT", "b.txt"));
    EXPECT_TRUE(host::FileExists("B.txt"));
    EXPECT_EQ(0, host::RemoveFile("b.TXT"));
    EXPECT_FALSE(host::FileExists("b.txt"));
}

TEST(FileSystem, ReplacingFileKeepsTheOldFileUntilCommit) {
    TempDir dir;
    dir.Write("SaveGame/city.zvs", "old");
    {
        // Leaving the block destroys the object without a Commit, so the half-written text is
        // dropped and the old content stays.
        host::ReplacingFile out("savegame\\city.zvs");
        ASSERT_NE(nullptr, out.file());
        std::fputs("half", out.file());
    } // given up
    EXPECT_EQ("old", dir.Read("SaveGame/city.zvs"));
    host::ReplacingFile out("savegame\\city.zvs");
    std::fputs("new", out.file());
    // What is written stays apart from the real file until Commit puts it in place, so a reader
    // still gets the old content here.
    EXPECT_EQ("old", dir.Read("SaveGame/city.zvs"));
    EXPECT_TRUE(out.Commit());
    EXPECT_EQ("new", dir.Read("SaveGame/city.zvs"));
    EXPECT_EQ((std::vector<std::string>{".", "..", "city.zvs"}), Find("SaveGame\\*")); // no temporary left
    // The folder does not exist, so nothing can be opened. The constructor reports this only
    // through a null file(), which callers must check before they write.
    host::ReplacingFile nowhere("missing\\x.zvs");
    EXPECT_EQ(nullptr, nowhere.file());
    EXPECT_FALSE(nowhere.Commit());
}
