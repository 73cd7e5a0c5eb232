// The building file dialog: the folder's scan and order, the grid and its scroll range, picking with
// the left button, and the information rewrite behind the right button, which must never lose a
// description.
#include "MbeTestSupport.h"

#include "editors/mbe/MbeFileDialog.h"
#include "editors/mbe/MbeInfoPanel.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/memory/StringSlot.h"
#include "ui/controls/ScrollBar.h"
#include "world/buildings/BuildingInfo.h"

#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using mbetest::ReadBytes;
using mbetest::WriteBytes;

using mbetest::kHeader;
const std::string kCells = "001\x80 002\x81 \n000\x80 003\x82 \n";
// Two floors of 2 x 2 cells, the second with offsets, then the information and the ground.
const std::string kHouse = kHeader + "0002 0002 0002 -005\n" + kCells + "030 000 000\n" + kCells +
                           "045 010 000\n" + "infoblock2\n3\nOld Hall\n醫院\n住宅\n中級\n10\n20\n30\n" +
                           "surface\n00000 25112 \n00100 00000 \n";

class Parent : public SurfaceWindow {
public:
    Parent() : SurfaceWindow(0, 0, 800, 600, 0, nullptr) {}
    int OnCommand(WORD id, LPARAM value) override {
        picks.emplace_back(id, reinterpret_cast<const char*>(value));
        return 1;
    }
    std::vector<std::pair<WORD, std::string>> picks;
};

class MbeFileDialogTest : public MbeTest {
protected:
    static void Inject(UINT message, int x = 0, int y = 0, WPARAM w = 0) {
        host::Headless()->InjectMessage({MainWindow, message, w, MAKELPARAM(x, y), 0, {x, y}});
    }
    static void Press(bool right, POINT down, POINT up) {
        Inject(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, down.x, down.y);
        Inject(right ? WM_RBUTTONUP : WM_LBUTTONUP, up.x, up.y);
    }
    // The middle of a thumbnail of the shown page.
    static POINT Cell(int row, int column) {
        return POINT{column * MbeFileDialog::kCellWidth + 96, row * MbeFileDialog::kCellHeight + 100};
    }
    static void Describe(const std::string& name, const std::string& bytes = kHouse) {
        WriteBytes("Description/" + name + ".mdl", bytes);
    }
    Parent parent;
};

TEST_F(MbeFileDialogTest, TheGridListsTheFolderInByteOrderAndScrollsByRows) {
    // The last name is longer than a short record would hold: picked cut, it would name no file.
    const std::string longName = "c9" + std::string(100, 'x');
    const char* names[] = {"b", "Zeta", "alpha", "Beta", "c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"};
    for (const char* n : names)
        Describe(n);
    Describe(longName);
    WriteBytes("Description/notes.txt", "not a description");
    fs::create_directories("Description/folder.mdl");
    MbeFileDialog d(788, 600, "", "Description", MbeFileDialog::kLoad, 13120, &parent);
    EXPECT_EQ(4, MbeFileDialog::Columns);
    EXPECT_EQ(3, MbeFileDialog::RowsShown);
    ASSERT_EQ(13, d.names->count);
    const char* sorted[] = {"Beta", "Zeta", "alpha", "b", "c1"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(sorted[i], d.names->At(i)) << i;
    EXPECT_EQ(longName, d.names->At(12));
    EXPECT_EQ(4, d.listRows);
    EXPECT_EQ(0, d.scrollBar->min);
    EXPECT_EQ(1, d.scrollBar->max);
    EXPECT_EQ(3, d.scrollBar->page);
    // The page never scrolls past the last row.
    d.ShowPage(5);
    EXPECT_EQ(1, d.topRow);
    d.ShowPage(-2);
    EXPECT_EQ(0, d.topRow);
    // Hits: each cell of the page, right of the last column, below the last row, past the list.
    EXPECT_EQ(0, d.IndexAt(10, 10));
    EXPECT_EQ(6, d.IndexAt(2 * 192 + 5, 200 + 5));
    EXPECT_EQ(-1, d.IndexAt(4 * 192 + 5, 10)) << "right of the last column";
    d.ShowPage(1);
    EXPECT_EQ(12, d.IndexAt(0, 2 * 200 + 199));
    EXPECT_EQ(-1, d.IndexAt(192 + 5, 2 * 200 + 5)) << "past the last description";
    // The thumbnail's caption: the name and the size.
    const RECT caption{0, 0, 190, 14};
    EXPECT_LT(Count(d.surface, caption, 237), 190 * 14) << "the first caption is drawn";

    // The current name opens the page on its row.
    MbeFileDialog e(788, 600, "c2", "Description", MbeFileDialog::kLoad, 13120, &parent);
    EXPECT_EQ(1, e.topRow);
    EXPECT_EQ(1, e.scrollBar->GetPos());
    // A folder that is not there gives an empty grid.
    MbeFileDialog none(788, 600, "", "Nowhere", MbeFileDialog::kLoad, 13120, &parent);
    EXPECT_EQ(0, none.names->count);
    EXPECT_EQ(0, none.scrollBar->max);
    EXPECT_EQ(-1, none.IndexAt(10, 10));
}

TEST_F(MbeFileDialogTest, ALeftClickOnOneThumbnailPicksItAndTheRightButtonOnlyLoads) {
    for (const char* n : {"a", "b", "c", "d", "e"})
        Describe(n);
    {
        MbeFileDialog d(788, 600, "", "Description", MbeFileDialog::kLoad, 13120, &parent);
        Press(false, Cell(0, 0), Cell(0, 1)); // released on another thumbnail
        Press(false, Cell(0, 3), Cell(0, 3)); // the pick
        d.Run();
        DeliverAll();
        ASSERT_EQ(1u, parent.picks.size());
        EXPECT_EQ(13120, parent.picks[0].first);
        EXPECT_EQ("d", parent.picks[0].second);
    }
    parent.picks.clear();
    {
        // Importing: the right button does nothing, an empty cell picks nothing, Esc leaves.
        MbeFileDialog d(788, 600, "", "Description", MbeFileDialog::kImport, 13130, &parent);
        Press(true, Cell(0, 0), Cell(0, 0));
        Press(false, Cell(1, 2), Cell(1, 2));
        Inject(WM_KEYDOWN, 0, 0, VK_ESCAPE);
        d.Run();
        DeliverAll();
        EXPECT_TRUE(parent.picks.empty());
        EXPECT_EQ(kHouse, ReadBytes("Description/a.mdl"));
    }
    {
        // Loading: a right click opens the information panel over the description and writes it back.
        MbeFileDialog d(788, 600, "", "Description", MbeFileDialog::kLoad, 13120, &parent);
        Press(true, Cell(0, 1), Cell(0, 1));
        // Esc leaves the panel with the block's values, the next Esc the dialog.
        Inject(WM_KEYDOWN, 0, 0, VK_ESCAPE);
        Inject(WM_KEYDOWN, 0, 0, VK_ESCAPE);
        d.Run();
        DeliverAll();
        EXPECT_TRUE(parent.picks.empty()) << "the dialog stays open after an edit";
        EXPECT_EQ(nullptr, d.infoPanel);
    }
    const std::string b = ReadBytes("Description/b.mdl");
    EXPECT_EQ(0u, b.find("ZORVA DESCRIPTION 101 TYPE: MODULEBUILDING-B \n")) << "rewritten word by word";
    EXPECT_NE(std::string::npos, b.find("infoblock2\n3\nOld Hall\n醫院\n住宅\n中級\n10\n20\n30\n"));
    EXPECT_EQ(kHouse, ReadBytes("Temp/prvtmp.bak"));
}

// The rewrite copies every cell, floor line and ground token as read; only the block is new.
TEST_F(MbeFileDialogTest, TheRewriteKeepsEveryCellAndWritesTheNewBlock) {
    Describe("house");
    BuildingInfo seen{};
    ASSERT_TRUE(MbeFileDialog::RewriteInfo("Description", "house", [&](BuildingInfo* r) {
        seen = *r;
        std::strcpy(r->name, "New Hall");
        r->category = 12;
        r->zone = 1;
        r->grade = 3;
        r->capacity = 65000;
        r->cost = 7;
        r->upkeep = 0;
    })) << Log();
    EXPECT_STREQ("Old Hall", seen.name) << "the panel opens on the block as read";
    EXPECT_EQ(3, seen.category);
    EXPECT_EQ(30, seen.upkeep);
    const std::string want = "ZORVA DESCRIPTION 101 TYPE: MODULEBUILDING-B \n0002 0002 0002 -005\n" + kCells +
                             "030 000 000\n" + kCells + "045 010 000\n" +
                             "infoblock2\n3\nNew Hall\n大學\n工業\n高級\n65000\n7\n0\n" +
                             "surface\n00000 25112 \n00100 00000 \n";
    EXPECT_EQ(want, ReadBytes("Description/house.mdl"));
    EXPECT_EQ(kHouse, ReadBytes("Temp/prvtmp.bak")) << "the old description is kept aside";

    // Version 1: floor lines without offsets stay so; an old block and a missing one both become
    // "infoblock2", and the ground after them stays.
    struct Case {
        std::string body, want;
    };
    const std::string v1 =
        "ZORVA DESCRIPTION 101 TYPE: MODULEBUILDING\n0002 0001 0001 0000\n001\x80 002\x80 \n020 \n";
    const std::string v1Out =
        "ZORVA DESCRIPTION 101 TYPE: MODULEBUILDING \n0002 0001 0001 0000\n001\x80 002\x80 \n020 \n";
    const Case cases[] = {
        {v1, v1Out + "infoblock2\n0\n(null)\n其它\n其它\n其它\n0\n0\n0\n"},
        {v1 + "surface\n00000 00012 \n",
         v1Out + "infoblock2\n0\n(null)\n其它\n其它\n其它\n0\n0\n0\nsurface\n00000 00012 \n"},
        {v1 + "infoblock\n4\nShop\n休閒\n商業\n初級\n50\nsurface\n00000 00012 \n",
         v1Out + "infoblock2\n4\nShop\n休閒\n商業\n初級\n50\n0\n0\nsurface\n00000 00012 \n"},
    };
    for (const Case& c : cases) {
        Describe("old", c.body);
        ASSERT_TRUE(MbeFileDialog::RewriteInfo("Description", "old", [](BuildingInfo*) {})) << Log();
        EXPECT_EQ(c.want, ReadBytes("Description/old.mdl")) << c.body;
    }
}

// Cut short, damaged or unreachable: the description stays as it was.
TEST_F(MbeFileDialogTest, ADescriptionThatCannotBeReadWholeIsLeftAlone) {
    const std::string cut = kHouse.substr(0, kHouse.find("045"));
    const std::string bad[] = {cut, kHeader + "0002 zero 0001 0000\n", kHeader + "0002 0002 -3 0000\n",
                               "ZORVA DESCRIPTION\n", kHouse.substr(0, kHouse.find("00100"))};
    for (const std::string& b : bad) {
        Describe("bad", b);
        bool edited = false;
        EXPECT_FALSE(MbeFileDialog::RewriteInfo("Description", "bad", [&](BuildingInfo*) { edited = true; }));
        EXPECT_EQ(b, ReadBytes("Description/bad.mdl"));
        EXPECT_EQ(b == bad[4], edited) << "only a cut ground is found after the panel";
    }
    for (const char* name : {"..\\house", "missing", ""})
        EXPECT_FALSE(MbeFileDialog::RewriteInfo("Description", name, [](BuildingInfo*) {})) << name;
}

// A write that fails half way (the file size limit stops it after 100 bytes) leaves the description
// byte for byte, and no half-written file beside it.
TEST_F(MbeFileDialogTest, AWriteThatFailsHalfWayLeavesTheDescriptionAsItWas) {
    Describe("house");
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    rlimit tight = old;
    tight.rlim_cur = 100;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &tight));
    Inject(WM_KEYDOWN, 0, 0, VK_RETURN); // the box that tells the designer is answered
    const bool done = MbeFileDialog::RewriteInfo("Description", "house",
                                                 [](BuildingInfo* r) { std::strcpy(r->name, "Lost"); });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(done);
    EXPECT_EQ(kHouse, ReadBytes("Description/house.mdl"));
    for (const auto& e : fs::directory_iterator("Description"))
        EXPECT_EQ("house.mdl", e.path().filename().string());
}

} // namespace
