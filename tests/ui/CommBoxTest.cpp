#include "support/ControlsFixture.h"

#include "ui/CommBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"

#include <string>

using CommBoxTest = ControlsTest;

namespace {

std::vector<std::string> Rows(ListBox* list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list->GetCount(); ++i)
        out.emplace_back(list->GetString(i));
    return out;
}

// A chooser whose closing is counted, so it can be driven without its loop.
struct Chooser : CommBox {
    using CommBox::CommBox;
    void Close() override {
        ++closed;
        CommBox::Close();
    }
    int closed = 0;
};

} // namespace

class CommBoxFiles : public CommBoxTest {
protected:
    void SetUp() override {
        CommBoxTest::SetUp();
        for (const char* name : {"maps/town.bmp", "maps/my.town.bmp", "maps/readme.txt", "maps/sub/inner.bmp",
                                 "maps/sub/deeper/x.bmp", "top.bmp"})
            dir_->Write(name, "BM");
    }
    std::unique_ptr<Chooser> Open(const char* folder, const char* extension, uint16_t flags,
                                  int32_t* selection = nullptr) {
        return std::make_unique<Chooser>(150, 100, 650, 500, "選擇地圖", folder, extension, selection, 77,
                                         flags, screen.get());
    }
    // OK pressed; the result the parent got, or "" when none came.
    std::string Ok(Chooser& box) {
        box.OnCommand(CommBox::kOkId, 10003);
        for (const Notice& n : Notices())
            if (n.message == 1024 && n.id == 77)
                return reinterpret_cast<const char*>(n.value);
        return "";
    }
};

TEST_F(CommBoxFiles, FillFileListKeepsAllButTheExtension) {
    TextListBox list(10, 10, 200, 200, 64, 5, screen.get());
    EXPECT_EQ(2, FillFileList(&list, "maps", "bmp"));
    EXPECT_EQ((std::vector<std::string>{"my.town", "town"}), Rows(&list));
    EXPECT_EQ(0, FillFileList(&list, "missing", "bmp"));
}

TEST_F(CommBoxFiles, OkBuildsThePathFromTheFolderTheNameAndTheExtension) {
    int32_t selection = 1;
    auto box = Open("maps\\", "bmp", CommBox::kAddExtension | CommBox::kWithFolder, &selection);
    EXPECT_STREQ("maps", box->folder);
    EXPECT_EQ((std::vector<std::string>{"my.town", "town"}), Rows(box->fileList));
    EXPECT_STREQ("town", box->nameField->GetText());
    EXPECT_EQ("maps\\town.bmp", Ok(*box));
    EXPECT_EQ(1, box->closed);

    struct Case {
        const char* typed;
        const char* result;
    };
    const Case cases[] = {
        {"my.town", "maps\\my.town.bmp"}, // a listed name keeps its dots and gets its extension back
        {"new.png", "maps\\new.png"},     // a typed name with a dot gets none
        {"fresh", "maps\\fresh.bmp"},
        {"sub\\inner", "maps\\sub\\inner.bmp"},
        {"..\\top", ""}, // outside the folder the chooser was opened on
        {"\\etc\\passwd", ""},
        {"c:\\x", ""},
        {"", "maps\\.bmp"}, // an empty name: the folder and the extension alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        box->nameField->SetText(c.typed);
        EXPECT_EQ(c.result, Ok(*box));
    }
}

TEST_F(CommBoxFiles, AWildcardExtensionKeepsWholeNames) {
    auto box = Open("maps", "*", CommBox::kAddExtension | CommBox::kWithFolder);
    EXPECT_EQ(0, box->cutExtensions);
    EXPECT_EQ((std::vector<std::string>{"my.town.bmp", "readme.txt", "town.bmp"}), Rows(box->fileList));
    box->nameField->SetText("readme.txt");
    EXPECT_EQ("maps\\readme.txt", Ok(*box));
    box->nameField->SetText("notes");
    EXPECT_EQ("maps\\notes", Ok(*box));
}

TEST_F(CommBoxFiles, FoldersAreWalkedIntoAndUpToTheProgramFolder) {
    auto top = Open(".", "bmp", CommBox::kShowFolders | CommBox::kWithFolder);
    EXPECT_EQ((std::vector<std::string>{"<maps>", "top"}), Rows(top->fileList)); // no way up from here
    EXPECT_STREQ("", top->nameField->GetText()); // a folder row puts no name in the field
    EXPECT_EQ(0, top->ChangeFolder("<..>"));
    EXPECT_STREQ(".", top->folder);
    top.reset();

    // Opened on a sub-folder, the chooser shows the way up to its parent.
    auto box = Open("maps", "bmp", CommBox::kShowFolders | CommBox::kAddExtension | CommBox::kWithFolder);
    EXPECT_EQ((std::vector<std::string>{"<..>", "<sub>", "my.town", "town"}), Rows(box->fileList));
    // OK on a folder row enters it, as a double click does; the selection after it is ignored.
    box->fileList->SetCurSel(1);
    EXPECT_EQ("", Ok(*box));
    EXPECT_STREQ("maps\\sub", box->folder);
    EXPECT_EQ((std::vector<std::string>{"<..>", "<deeper>", "inner"}), Rows(box->fileList));
    EXPECT_EQ(0, box->closed);
    box->fileList->SetCurSel(2);
    box->OnCommand(CommBox::kListId, ListBox::kSelectCode);
    EXPECT_STREQ("inner", box->nameField->GetText());
    box->fileList->SetCurSel(0); // ".."
    box->OnCommand(CommBox::kListId, ListBox::kDoubleClickCode);
    box->OnCommand(CommBox::kListId, ListBox::kSelectCode);
    EXPECT_STREQ("maps", box->folder);
    EXPECT_EQ(4, box->fileList->GetCount());
    // Up again: the program's folder, with no row above it.
    box->fileList->SetCurSel(0);
    box->OnCommand(CommBox::kListId, ListBox::kDoubleClickCode);
    box->OnCommand(CommBox::kListId, ListBox::kSelectCode);
    EXPECT_STREQ(".", box->folder);
    EXPECT_EQ((std::vector<std::string>{"<maps>", "top"}), Rows(box->fileList));
    EXPECT_EQ(0, box->ChangeFolder("<..>"));
    EXPECT_STREQ(".", box->folder);
    box->fileList->SetCurSel(1);
    box->OnCommand(CommBox::kListId, ListBox::kSelectCode);
    EXPECT_EQ(".\\top.bmp", Ok(*box));
}

TEST_F(CommBoxFiles, BigFiveFolderNamesWithABackslashTrailByteAreWalkedWhole) {
    // "功" and "許" end with the byte 0x5C, a backslash outside a character.
    dir_->Write(Utf8(u8"maps/功/town.bmp"), "BM");
    dir_->Write(Utf8(u8"maps/功/許/x.bmp"), "BM");
    const std::string gong = "功", xu = "許";
    ASSERT_EQ('\\', gong[1]);
    ASSERT_EQ('\\', xu[1]);
    const uint16_t flags = CommBox::kShowFolders | CommBox::kAddExtension | CommBox::kWithFolder;
    auto box = Open("maps", "bmp", flags);
    EXPECT_EQ((std::vector<std::string>{"<..>", "<sub>", "<" + gong + ">", "my.town", "town"}),
              Rows(box->fileList));
    ASSERT_EQ(1, box->ChangeFolder(("<" + gong + ">").c_str()));
    box->FillList();
    EXPECT_EQ("maps\\" + gong, box->folder);
    EXPECT_EQ((std::vector<std::string>{"<..>", "<" + xu + ">", "town"}), Rows(box->fileList));
    ASSERT_EQ(1, box->ChangeFolder(("<" + xu + ">").c_str()));
    box->FillList();
    EXPECT_EQ("maps\\" + gong + "\\" + xu, box->folder);
    EXPECT_EQ((std::vector<std::string>{"<..>", "x"}), Rows(box->fileList));
    // The way up cuts at the last real separator, never inside a character.
    ASSERT_EQ(1, box->ChangeFolder("<..>"));
    EXPECT_EQ("maps\\" + gong, box->folder);
    ASSERT_EQ(1, box->ChangeFolder("<..>"));
    EXPECT_STREQ("maps", box->folder);

    // Opened on such a folder, with or without a closing backslash, it keeps every byte.
    for (const std::string& given : {"maps\\" + gong, "maps\\" + gong + "\\"}) {
        SCOPED_TRACE(given);
        auto inner = Open(given.c_str(), "bmp", flags);
        EXPECT_EQ("maps\\" + gong, inner->folder);
        EXPECT_EQ((std::vector<std::string>{"<..>", "<" + xu + ">", "town"}), Rows(inner->fileList));
        inner->fileList->SetCurSel(2);
        inner->OnCommand(CommBox::kListId, ListBox::kSelectCode);
        EXPECT_EQ("maps\\" + gong + "\\town.bmp", Ok(*inner));
    }
}

TEST_F(CommBoxFiles, AnEmptyNameAnswersWithTheFolderAndTheExtension) {
    // An empty folder: no row, so the name field stays empty.
    std::filesystem::create_directories(dir_->path() / "empty");
    struct Case {
        uint16_t flags;
        const char* result;
    } cases[] = {
        {CommBox::kAddExtension | CommBox::kWithFolder, "empty\\.bmp"},
        {CommBox::kWithFolder, "empty\\"},
        {0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        auto box = Open("empty", "bmp", c.flags);
        ASSERT_EQ(0, box->fileList->GetCount());
        ASSERT_STREQ("", box->nameField->GetText());
        box->OnCommand(CommBox::kOkId, 10003);
        std::vector<Notice> seen = Notices();
        ASSERT_EQ(2u, seen.size());
        EXPECT_EQ(77, seen[0].id);
        EXPECT_STREQ(c.result, reinterpret_cast<const char*>(seen[0].value));
        EXPECT_EQ((Notice{8, 77, 0}), seen[1]);
        EXPECT_EQ(1, box->closed);
    }
}

TEST_F(CommBoxFiles, DoubleClickingAFileAnswersAsOk) {
    auto box = Open("maps", "bmp", CommBox::kAddExtension | CommBox::kWithFolder);
    box->fileList->SetCurSel(0);
    box->OnCommand(CommBox::kListId, ListBox::kSelectCode);
    box->OnCommand(CommBox::kListId, ListBox::kDoubleClickCode);
    box->fileList->SetCurSel(1);
    box->OnCommand(CommBox::kListId, ListBox::kSelectCode); // ignored: it ends the double click
    EXPECT_STREQ("my.town", box->nameField->GetText());
    std::vector<Notice> seen = Notices();
    ASSERT_EQ(2u, seen.size());
    EXPECT_EQ(77, seen[0].id);
    EXPECT_STREQ("maps\\my.town.bmp", reinterpret_cast<const char*>(seen[0].value));
    EXPECT_EQ((Notice{8, 77, 0}), seen[1]); // the form's done notice
    EXPECT_EQ(1, box->closed);
}

TEST_F(CommBoxFiles, StayOpenPostsTheResultAndCancelClosesWithout) {
    auto box = Open("maps", "bmp", CommBox::kAddExtension | CommBox::kWithFolder | CommBox::kStayOpen);
    EXPECT_EQ("maps\\my.town.bmp", Ok(*box));
    EXPECT_EQ(0, box->closed);
    box->OnCommand(CommBox::kCancelId, 10003);
    EXPECT_EQ(1, box->closed);
    EXPECT_EQ((std::vector<Notice>{{8, 77, 0}}), Notices());
}

TEST_F(CommBoxFiles, FolderTextsNeverOverflow) {
    std::string deep = "maps";
    while (deep.size() + 11 <= 250)
        deep += "\\abcdefghij";
    auto box = Open(deep.c_str(), "bmp", CommBox::kShowFolders);
    EXPECT_EQ(deep, box->folder);
    EXPECT_EQ(0, box->ChangeFolder("<abcdefghij>"));
    EXPECT_EQ(deep, box->folder);
    auto tooLong = Open(std::string(300, 'a').c_str(), "bmp", CommBox::kShowFolders);
    EXPECT_STREQ("", tooLong->folder);
    EXPECT_EQ(0, tooLong->fileList->GetCount());
    EXPECT_EQ(0, tooLong->ChangeFolder("<maps>")); // a refused folder never becomes the root
}
