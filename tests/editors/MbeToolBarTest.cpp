// The building editor's tool bar: what each press sends, the limits it keeps, and the floor range.
#include "editors/mbe/MbeToolBar.h"
#include "support/UiFixture.h"
#include "ui/controls/CaptionButton.h"
#include "ui/controls/CheckBox.h"
#include "ui/controls/EditBox.h"

#include <memory>

namespace {

// The bar's parent here is a spy control named "editor" that writes what it receives into the
// journal, so a test acts on the bar and then reads the replies through Sent().
class MbeToolBarTest : public UiTest {
protected:
    // The old bar goes before the spy is replaced, because it was given that spy as a raw pointer.
    // The start-up messages are delivered and thrown away, so the first Sent() of a test holds
    // only what the test itself caused.
    void Make(int site = 0) {
        bar.reset();
        spy = std::make_unique<SpyControl>(journal, "editor", 0, 0, 800, 600, nullptr);
        bar = std::make_unique<MbeToolBar>(604, 0, 800, 400, site, MbeToolBar::kId, spy.get());
        DeliverAll();
        journal.Take();
    }
    void TearDown() override {
        bar.reset();
        spy.reset();
        UiTest::TearDown();
    }
    // What the editor received since the last call.
    std::vector<std::string> Sent() {
        // Queued messages must be delivered before the journal is read, or a press would seem to
        // send nothing. The prefix "editor command " is 15 characters long, so "editor command
        // 50002 4" comes out as "50002 4"; other journal lines are dropped.
        DeliverAll();
        std::vector<std::string> out;
        for (const std::string& line : journal.Take())
            if (line.rfind("editor command ", 0) == 0)
                out.push_back(line.substr(15));
        return out;
    }
    void Press(int id) { bar->OnCommand(static_cast<WORD>(id), CaptionButton::kClickCode); }
    std::string BoxText(int id) { return bar->Box(id)->GetText(); }

    // Members are destroyed in reverse order, so the journal outlives the spy that writes to it,
    // and the spy outlives the bar.
    Journal journal;
    std::unique_ptr<SpyControl> spy;
    std::unique_ptr<MbeToolBar> bar;
};

TEST_F(MbeToolBarTest, ItStartsWithTheViewSwitchesOnAndTellsTheEditor) {
    // Built by hand, since Make() would discard the start-up messages this test looks for.
    spy = std::make_unique<SpyControl>(journal, "editor", 0, 0, 800, 600, nullptr);
    bar = std::make_unique<MbeToolBar>(604, 0, 800, 400, 0, MbeToolBar::kId, spy.get());
    const std::vector<std::string> sent = Sent();
    for (const char* s : {"13000 40000", "13000 40030", "13000 40060"})
        EXPECT_NE(sent.end(), std::find(sent.begin(), sent.end(), s)) << s;
    for (int id : {21020, 21021, 22041, 22060})
        EXPECT_EQ(1, bar->Check(id)->GetChecked()) << id;
    for (int id : {22042, 22040, 40020, 40021, 21035, 40050, 22061})
        EXPECT_EQ(0, bar->Check(id)->GetChecked()) << id;
    EXPECT_EQ("1", BoxText(22050));
    EXPECT_EQ("0", BoxText(50010));
    EXPECT_EQ(604 + 196, bar->right);
}

// Step buttons within and at their limits: a refused step sends nothing and keeps the box.
TEST_F(MbeToolBarTest, StepButtonsStayInsideTheirLimits) {
    struct Case {
        int box, start, button;
        const char* sent; // null: nothing
        int after;
    };
    // Box 50002 stays within 1 to 50 and box 50010 within 0 to 200. Buttons 21040 and 21041 step
    // box 50002 just as 21000 and 21001 do, but send the new number negated: from 3, 21040 sends
    // -4 while the box shows 4.
    const Case cases[] = {
        {50002, 3, 21000, "50002 4", 4},       {50002, 50, 21000, nullptr, 50},
        {50002, 3, 21001, "50002 2", 2},       {50002, 1, 21001, nullptr, 1},
        {50002, 3, 21040, "50002 -4", 4},      {50002, 50, 21040, nullptr, 50},
        {50002, 3, 21041, "50002 -2", 2},      {50002, 1, 21041, nullptr, 1},
        {50010, 199, 21011, "50010 200", 200}, {50010, 200, 21011, nullptr, 200},
        {50010, 1, 21012, "50010 0", 0},       {50010, 0, 21012, nullptr, 0},
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.button) + " from " + std::to_string(c.start));
        bar->SetValue(c.box, c.start);
        Press(c.button);
        const std::vector<std::string> sent = Sent();
        if (c.sent)
            EXPECT_EQ(std::vector<std::string>{c.sent}, sent);
        else
            EXPECT_TRUE(sent.empty());
        EXPECT_EQ(c.after, bar->GetValue(c.box));
    }
}

TEST_F(MbeToolBarTest, EditedBoxesSendTheirNumberAndTheRangeBoxesChooseTheRange) {
    Make();
    // Text is read as a number up to the first character that is no digit: "abc" gives 0 and "12x"
    // gives 12. The box is then rewritten with the number that was sent.
    bar->Box(50000)->SetText("abc");
    bar->OnNotify(50000, 0);
    EXPECT_EQ(std::vector<std::string>{"50000 0"}, Sent());
    EXPECT_EQ("0", BoxText(50000));
    bar->Box(50001)->SetText("12x");
    bar->OnNotify(50001, 0);
    EXPECT_EQ(std::vector<std::string>{"50001 12"}, Sent());
    EXPECT_EQ("12", BoxText(50001));
    bar->OnNotify(22051, 0);
    Sent();
    EXPECT_EQ(1, bar->Check(22040)->GetChecked());
    EXPECT_EQ(0, bar->Check(22041)->GetChecked()) << "the range box unchecks the above box";
    // Getters: a check box's state, a box's number, and the id itself for anything else.
    EXPECT_EQ(20001, bar->GetValue(20001));
    // SetValue changes the box silently, while SetChecked on the same box sends a code, as the
    // switches test below shows.
    bar->SetValue(40020, 1);
    EXPECT_EQ(1, bar->GetValue(40020));
    EXPECT_TRUE(Sent().empty()) << "the editor setting a box is no change to report";
}

TEST_F(MbeToolBarTest, TheFloorRangeFollowsTheBoxes) {
    struct Case {
        bool range, above, below;
        const char *first, *last;
        int wantFirst, wantLast;
    };
    // Five floors, current floor 2.
    const Case cases[] = {
        {false, false, false, "1", "1", 2, 2},  {false, true, false, "1", "1", 2, 4},
        {false, false, true, "1", "1", 0, 2},   {false, true, true, "1", "1", 0, 4},
        {true, false, false, "2", "4", 1, 3},   {true, false, false, "4", "2", -1, -1},
        {true, false, false, "0", "2", -1, -1}, {true, false, false, "2", "6", -1, -1},
    };
    Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + ".." + c.last);
        bar->SetValue(50002, 5);
        bar->SetCurrentFloor(2, 2, 2);
        // The range box is cleared first and set last because these switches can act on each
        // other.
        bar->Check(22040)->SetChecked(0);
        bar->Check(22041)->SetChecked(c.above);
        bar->Check(22042)->SetChecked(c.below);
        if (c.range)
            bar->Check(22040)->SetChecked(1);
        Sent();
        bar->Box(22050)->SetText(c.first);
        bar->Box(22051)->SetText(c.last);
        // 9 is no expected result, so an output left unwritten fails the checks.
        int first = 9, last = 9;
        bar->GetFloorRange(&first, &last);
        EXPECT_EQ(c.wantFirst, first);
        EXPECT_EQ(c.wantLast, last);
        if (first < 0) {
            EXPECT_EQ("3", BoxText(22050)) << "a bad range shows the current floor again";
            EXPECT_EQ("3", BoxText(22051));
        }
    }
}

TEST_F(MbeToolBarTest, DirectionZoomAndSwitchesSendTheirCodes) {
    Make();
    bar->SetValue(20020, 2);
    bar->SetValue(20020, 7); // ignored
    EXPECT_STREQ("S", static_cast<CaptionButton*>(bar->Find(20020))->text);
    Press(20020);
    // The message carries 2 although the press leaves direction at 0 with the label N.
    EXPECT_EQ(std::vector<std::string>{"20020 2"}, Sent());
    EXPECT_STREQ("N", static_cast<CaptionButton*>(bar->Find(20020))->text);
    EXPECT_EQ(0, bar->direction);
    // This box reports under its own id, with 2 for checked and 1 for unchecked, instead of a
    // 13000 code.
    bar->Check(40050)->SetChecked(1);
    bar->Check(40050)->SetChecked(0);
    EXPECT_EQ((std::vector<std::string>{"40050 2", "40050 1"}), Sent());
    bar->Check(40020)->SetChecked(1);
    // The code sent need not be the control's id: 21035 sends 40040, and 22061 below sends 40070.
    bar->Check(21035)->SetChecked(1);
    EXPECT_EQ((std::vector<std::string>{"13000 40020", "13000 40040"}), Sent());
    // Editing the ground shows it.
    bar->Check(22060)->SetChecked(0);
    // Drops the message from unchecking 22060, so the next comparison sees only what checking
    // 22061 causes: its own code, then the one for 22060 coming back on.
    Sent();
    bar->Check(22061)->SetChecked(1);
    EXPECT_EQ((std::vector<std::string>{"13000 40070", "13000 40060"}), Sent());
    EXPECT_EQ(1, bar->Check(22060)->GetChecked());
    for (int id : {20001, 20002, 20011, 20012, 20060, 20061, 20062, 20040}) {
        Press(id);
        EXPECT_EQ(std::vector<std::string>{"13000 " + std::to_string(id)}, Sent());
    }
}

TEST_F(MbeToolBarTest, TheFileButtonsFollowTheMode) {
    Make(0);
    EXPECT_NE(nullptr, bar->Find(20050));
    EXPECT_NE(nullptr, bar->Find(20051));
    EXPECT_EQ(nullptr, bar->Find(20100));
    EXPECT_EQ(nullptr, bar->Find(20101));
    // The mode is a constructor argument, so changing it takes a new bar. Find gives null for a
    // button that the mode leaves out.
    Make(1);
    EXPECT_EQ(nullptr, bar->Find(20050));
    EXPECT_NE(nullptr, bar->Find(20100));
    EXPECT_NE(nullptr, bar->Find(20101));
}

} // namespace
