// The building editor's small forms and its description panel: the information panel's clamps and
// defaults, the name question's answers, and the panel's commands and side codes.
#include "MbeTestSupport.h"

#include "editors/mbe/MBECheckQuit.h"
#include "editors/mbe/MbeDescPanel.h"
#include "editors/mbe/MbeInfoPanel.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/MsgPool.h"
#include "ui/controls/CaptionButton.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/TextButton.h"
#include "world/buildings/BuildingInfo.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

// Collects the commands the panels send to their parent.
class Receiver : public SurfaceWindow {
public:
    Receiver() : SurfaceWindow(0, 0, 800, 600, 0, nullptr) {}
    // Keeps the id and the raw value in order of arrival, so a test can index the list by the
    // order in which it pressed the buttons.
    int OnCommand(WORD id, LPARAM value) override {
        got.emplace_back(id, value);
        return 1;
    }
    std::vector<std::pair<WORD, LPARAM>> got;
};

using MbeFormsTest = MbeTest;

// A record whose numeric fields are all nonzero and all different, so a field that is left out,
// cleared or swapped with another shows up in the comparisons.
BuildingInfo Record() {
    BuildingInfo r{};
    r.type = 7;
    std::strcpy(r.name, "Hall");
    r.category = 3;
    r.zone = 2;
    r.grade = 1;
    r.capacity = 120;
    r.cost = 900;
    r.upkeep = 40;
    return r;
}

TEST_F(MbeFormsTest, TheInformationPanelShowsTheRecordAndStoresItClamped) {
    BuildingInfo r = Record();
    {
        MbeInfoPanel p(282, 10, "Building Info", &r, 0, nullptr);
        EXPECT_STREQ("Hall", p.nameBox->GetText());
        EXPECT_STREQ("7", p.typeBox->GetText());
        EXPECT_STREQ("120", p.capacityBox->GetText());
        EXPECT_EQ(3, p.categoryList->selectedRow);
        // Sixteen rows make 15 the last category that can be stored; the cases below try 15 and
        // 20.
        EXPECT_EQ(16, p.categoryList->GetCount());
        EXPECT_EQ(2, p.zoneList->selectedRow);
        EXPECT_EQ(1, p.gradeList->selectedRow);
        EXPECT_EQ(300, p.Width());
        EXPECT_EQ(215, p.Height());
    }
    struct Case {
        const char *name, *type, *capacity, *cost, *upkeep;
        int category, zone, grade;
        BuildingInfo want;
    };
    // Row one goes past the limits: type 300 is stored as 250, capacity 70000 as 65000, cost 70000
    // as 65535, upkeep -5 as 0, and the empty name as "(null)". Row two has text after or before
    // the digits, so "12abc" gives 12 and "x9" gives 0, and its list rows 20, 5 and 4 lie past the
    // ends and fall back to 0. Row three has a number too long for 32 bits, which ends at 65535
    // instead of wrapping.
    const Case cases[] = {
        {"", "300", "70000", "70000", "-5", 15, 4, 3, {250, "(null)", 15, 4, 3, 65000, 65535, 0}},
        {"Tower", "12abc", "x9", "65535", "1", 20, 5, 4, {12, "Tower", 0, 0, 0, 0, 65535, 1}},
        {"A", "-3", "65000", "0", "99999999999999999999", 0, 0, 0, {0, "A", 0, 0, 0, 65000, 0, 65535}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh record, so the type is 7 again for the check that nothing
        // is stored too early.
        BuildingInfo stored = Record();
        MbeInfoPanel p(0, 0, "", &stored, 0, nullptr);
        p.nameBox->SetText(c.name);
        p.typeBox->SetText(c.type);
        p.capacityBox->SetText(c.capacity);
        p.costBox->SetText(c.cost);
        p.upkeepBox->SetText(c.upkeep);
        p.categoryList->selectedRow = c.category;
        p.zoneList->selectedRow = c.zone;
        p.gradeList->selectedRow = c.grade;
        // Run is not called here, so the flag is raised by hand; otherwise the check that OK
        // clears it would prove nothing.
        p.running = 1;
        // The right id with a code other than the click: the panel must look at both before it
        // stores.
        p.OnCommand(MbeInfoPanel::kOkId, 10001);
        EXPECT_EQ(7, stored.type) << "only the button's press stores";
        p.OnCommand(MbeInfoPanel::kOkId, CaptionButton::kClickCode);
        EXPECT_EQ(0u, p.running) << "OK closes the panel";
        const BuildingInfo& w = c.want;
        EXPECT_EQ(w.type, stored.type) << c.type;
        EXPECT_STREQ(w.name, stored.name);
        EXPECT_EQ(w.category, stored.category) << c.category;
        EXPECT_EQ(w.zone, stored.zone) << c.zone;
        EXPECT_EQ(w.grade, stored.grade) << c.grade;
        EXPECT_EQ(w.capacity, stored.capacity) << c.capacity;
        EXPECT_EQ(w.cost, stored.cost) << c.cost;
        EXPECT_EQ(w.upkeep, stored.upkeep) << c.upkeep;
    }
}

TEST_F(MbeFormsTest, EscapeLeavesTheRecordAsItWas) {
    BuildingInfo r = Record();
    MbeInfoPanel p(0, 0, "", &r, 0, nullptr);
    // The edits stay in the boxes; the record may change only through OK.
    p.nameBox->SetText("Changed");
    p.typeBox->SetText("99");
    // The key is queued before Run, because the test gets no turn of its own until Run returns.
    host::Headless()->InjectMessage({MainWindow, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}});
    p.Run();
    EXPECT_STREQ("Hall", r.name);
    EXPECT_EQ(7, r.type);
}

TEST_F(MbeFormsTest, TheNameQuestionAnswersByButtonAndKey) {
    // For a key message "what" is the virtual key; for a mouse message it is the id of the button
    // to click.
    struct Case {
        UINT message;
        WPARAM what;
        uint16_t answer;
    };
    const Case cases[] = {
        {WM_KEYDOWN, VK_RETURN, MBECheckQuit::kYes},
        {WM_KEYDOWN, VK_ESCAPE, MBECheckQuit::kCancel},
        {WM_LBUTTONUP, MBECheckQuit::kYesId, MBECheckQuit::kYes},
        {WM_LBUTTONUP, MBECheckQuit::kNoId, MBECheckQuit::kNo},
        {WM_LBUTTONUP, MBECheckQuit::kCancelId, MBECheckQuit::kCancel},
    };
    for (const Case& c : cases) {
        MBECheckQuit q(350, 100, "Plaza", 0, nullptr);
        EXPECT_STREQ("Plaza", q.GetName());
        EXPECT_EQ(300, q.Width());
        // Overwrites what the constructor left, so the answer compared after Run cannot come from
        // there.
        q.answer = 0;
        if (c.message == WM_KEYDOWN) {
            host::Headless()->InjectMessage({MainWindow, WM_KEYDOWN, c.what, 0, 0, {0, 0}});
        } else {
            // The button's own press, as a click on it sends it.
            int32_t x = 0, y = 0;
            Control* b = c.what == MBECheckQuit::kYesId  ? static_cast<Control*>(q.yesButton)
                         : c.what == MBECheckQuit::kNoId ? static_cast<Control*>(q.noButton)
                                                         : static_cast<Control*>(q.cancelButton);
            // Mouse messages carry positions on the screen, not within the button, so the click
            // goes 5 pixels in from the button's screen origin.
            b->GetScreenOrigin(&x, &y);
            for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP})
                host::Headless()->InjectMessage(
                    {MainWindow, m, 0, MAKELPARAM(x + 5, y + 5), 0, {x + 5, y + 5}});
        }
        q.Run();
        EXPECT_EQ(c.answer, q.answer) << c.message << " " << c.what;
    }
}

TEST_F(MbeFormsTest, TheDescriptionPanelSendsItsCommandsAndSideCodes) {
    Receiver editor;
    for (int site : {0, 1}) {
        MbeDescPanel p(800 - 326, 0, site, MbeDescPanel::kId, &editor);
        EXPECT_STREQ(site ? "Custom" : "Description", p.GetFolder());
        // Clearing after construction and before delivery shows that the folder notice is posted:
        // it arrives only with DeliverAll.
        editor.got.clear();
        DeliverAll();
        ASSERT_EQ(1u, editor.got.size()) << "the editor learns the folder at once";
        EXPECT_EQ(MbeDescPanel::kId, editor.got[0].first);
        EXPECT_EQ(MbeDescPanel::kFolderListId, editor.got[0].second);
    }
    MbeDescPanel p(0, 0, 0, MbeDescPanel::kId, &editor);
    // Takes in the folder notice of this panel's construction, which would otherwise be counted
    // with the five commands below.
    DeliverAll();
    p.folderList->SetCurSel(1);
    EXPECT_STREQ("Custom", p.GetFolder());
    editor.got.clear();
    for (uint16_t id : {MbeDescPanel::kAddId, MbeDescPanel::kDecId, MbeDescPanel::kAutoSizeId,
                        MbeDescPanel::kInfoId, MbeDescPanel::kCloseId})
        p.OnCommand(id, CaptionButton::kClickCode);
    DeliverAll();
    ASSERT_EQ(5u, editor.got.size());
    // The command carries the panel's own id and the value names the button; index 3 is the fourth
    // id pressed, the information button.
    EXPECT_EQ(MbeDescPanel::kId, editor.got[3].first);
    EXPECT_EQ(MbeDescPanel::kInfoId, editor.got[3].second);
    // Each arrow's side, grown while the box is off, shrunk while it is on.
    struct Arrow {
        uint16_t id;
        LPARAM side;
        const char *out, *in;
    };
    // Listed in the order of the panel's arrow array, where neither ids nor sides run in sequence.
    // Arrow 21050, for example, sends 40010 with side 3 while the box is off and 40011 with the
    // same side 3 while it is on; only its caption turns round.
    const Arrow arrows[] = {
        {21052, 0, "↖", "↘"}, {21050, 3, "↗", "↙"}, {21053, 1, "↙", "↗"}, {21051, 2, "↘", "↖"}};
    for (int shrink : {0, 1}) {
        p.shrinkBox->SetChecked(shrink);
        // Delivers anything the box has posted before the captions are read and before the first
        // arrow is pressed.
        DeliverAll();
        for (int i = 0; i < 4; ++i) {
            EXPECT_STREQ(shrink ? arrows[i].in : arrows[i].out, p.arrows[i]->text) << i;
            EXPECT_EQ(arrows[i].id, p.arrows[i]->id);
            // Emptied for each arrow, so that entry 0 belongs to the press that follows.
            editor.got.clear();
            p.OnCommand(arrows[i].id, CaptionButton::kClickCode);
            DeliverAll();
            ASSERT_EQ(1u, editor.got.size());
            EXPECT_EQ(shrink ? 40011 : 40010, editor.got[0].first) << i;
            EXPECT_EQ(arrows[i].side, editor.got[0].second) << i;
        }
    }
}

} // namespace
