// The small-message strip: one icon per (target, id, parameter), kept icons, the full row pushing
// out its oldest icon, the fall of a leaving icon, and which clicks reach an icon's owner.
#include "support/ControlsFixture.h"

#include "platform/graphics/Draw.h"
#include "ui/MessageStrip.h"

namespace {

struct Owner : MsgReceiver {
    int OnCommand(WORD id, LPARAM value) override {
        got.push_back({id, value});
        return 1;
    }
    std::vector<std::pair<WORD, LPARAM>> got;
};

class MessageStripTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        ScreenClipRect = RECT{0, 0, 800, 600}; // the front end sets it to the screen
        strip = std::make_unique<MessageStrip>(0, 5, 0, screen.get());
    }
    void TearDown() override {
        strip.reset();
        ScreenClipRect = RECT{0, 0, 0, 0};
        ControlsTest::TearDown();
    }
    // Frames until nothing slides or falls any more.
    void Settle() {
        for (int i = 0; i < 500 && strip->redraw; ++i)
            strip->Refresh();
    }
    std::unique_ptr<MessageStrip> strip;
    Owner owner;
};

} // namespace

TEST_F(MessageStripTest, TheSameMessageTwiceKeepsOneIconAndOnlyChangesItsLooks) {
    EXPECT_EQ(1, strip->AddMessage(&owner, 260, 7, 3, 0));
    EXPECT_EQ(2, strip->AddMessage(&owner, 260, 8, 3, 0));
    Settle();
    EXPECT_EQ(0, strip->redraw);
    EXPECT_EQ(0, strip->AddMessage(&owner, 260, 7, 3, 0)); // nothing changed: no redraw
    EXPECT_EQ(0, strip->redraw);
    EXPECT_EQ(0, strip->AddMessage(&owner, 260, 7, 2, 2));
    ASSERT_EQ(2u, strip->entries.size());
    EXPECT_EQ(2, strip->entries[0].icon);
    EXPECT_EQ(MessageStrip::kKept, strip->entries[0].Kind());
    EXPECT_EQ(1, strip->redraw);
    EXPECT_EQ(1, strip->FindMessage(&owner, 260, 8));
    EXPECT_EQ(-1, strip->FindMessage(&owner, 261, 8));
}

TEST_F(MessageStripTest, NewIconsSlideInFromTheLeftAndSettleOneIconApart) {
    strip->AddMessage(&owner, 260, 1, 0, 0);
    EXPECT_EQ(-36, strip->entries[0].offset);
    strip->AddMessage(&owner, 260, 2, 0, 0);
    // The newer icon takes over the slide still to go; the older one stands.
    EXPECT_EQ(-72, strip->entries[1].offset);
    EXPECT_EQ(0, strip->entries[0].offset);
    Settle();
    EXPECT_EQ(13, strip->entries[1].x);
    EXPECT_EQ(49, strip->entries[0].x);
}

TEST_F(MessageStripTest, AnEleventhOrdinaryIconPushesTheOldestOutAndItFallsOffTheScreen) {
    for (int i = 0; i < 10; ++i)
        strip->AddMessage(&owner, 260, i, 0, 0);
    Settle();
    ASSERT_EQ(10u, strip->entries.size());
    strip->AddMessage(&owner, 260, 10, 0, 0);
    strip->Refresh();
    ASSERT_TRUE(strip->entries[0].Leaving());
    EXPECT_EQ(0, strip->entries[0].parameter);
    // A leaving icon is still found but takes no click.
    EXPECT_EQ(0, strip->FindMessage(&owner, 260, 0));
    const int x = strip->entries[0].x + 5;
    EXPECT_NE(0, strip->HitTest(x, 10));
    std::vector<int> fall;
    while (!strip->entries.empty() && strip->entries[0].parameter == 0) {
        fall.push_back(strip->entries[0].offset);
        strip->Refresh();
    }
    const std::vector<int> expected = {30, 45, 67, 100, 150, 225, 337, 505};
    EXPECT_EQ(expected, fall); // 757 is past the bottom of 600 rows
    EXPECT_EQ(-1, strip->FindMessage(&owner, 260, 0));
    Settle();
    ASSERT_EQ(10u, strip->entries.size());
    EXPECT_EQ(13, strip->entries[9].x);
    EXPECT_EQ(13 + 9 * 36, strip->entries[0].x);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(MessageStripTest, KeptIconsBeyondTenPostTheOldestAndDropItAtOnce) {
    for (int i = 0; i < 11; ++i)
        strip->AddMessage(&owner, static_cast<uint16_t>(513 + i), i, 5, MessageStrip::kKept);
    // The icons added at once slide in together; the row overflows when the last one is in.
    Settle();
    Deliver();
    ASSERT_EQ(1u, owner.got.size());
    EXPECT_EQ(513, owner.got[0].first);
    EXPECT_EQ(0, owner.got[0].second);
    EXPECT_EQ(-1, strip->FindMessage(&owner, 513, 0));
    EXPECT_EQ(10u, strip->entries.size());
}

TEST_F(MessageStripTest, OnlyAClickOnAnIconReachesItsOwner) {
    strip->AddMessage(&owner, 260, 100, 0, 0);
    strip->AddMessage(&owner, 261, 200, 0, 0);
    Settle();
    // Newest first from x = 13, one icon every 36 pixels, each taking clicks 1..29 pixels in.
    struct Case {
        int x;
        WORD id;
    };
    const Case cases[] = {{14, 261}, {42, 261}, {13, 0}, {43, 0}, {48, 0},
                          {50, 260}, {78, 260}, {79, 0}, {200, 0}};
    for (const Case& c : cases) {
        owner.got.clear();
        Mouse(WM_LBUTTONDOWN, c.x, 20);
        Mouse(WM_LBUTTONUP, c.x, 20);
        Deliver();
        if (c.id == 0) {
            EXPECT_TRUE(owner.got.empty()) << c.x;
        } else {
            ASSERT_EQ(1u, owner.got.size()) << c.x;
            EXPECT_EQ(c.id, owner.got[0].first);
            EXPECT_EQ(c.id == 261 ? 200 : 100, owner.got[0].second);
        }
    }
}

TEST_F(MessageStripTest, RemovingSettingAndDeletingMindTheirIndexes) {
    strip->AddMessage(&owner, 260, 1, 0, 0);
    strip->AddMessage(&owner, 260, 2, 0, 0);
    Settle();
    EXPECT_EQ(0, strip->RemoveMessage(&owner, 260, 99));
    EXPECT_FALSE(strip->entries[0].Leaving());
    EXPECT_FALSE(strip->entries[1].Leaving());
    EXPECT_EQ(0, strip->SetMessage(2, &owner, 513, 5, 4, 2));
    EXPECT_EQ(0, strip->SetMessage(-1, &owner, 513, 5, 4, 2));
    EXPECT_EQ(1, strip->SetMessage(1, &owner, 513, 5, 4, 2));
    EXPECT_EQ(1, strip->FindMessage(&owner, 513, 5));
    strip->RemoveMessage(&owner, 513, 5);
    EXPECT_TRUE(strip->entries[1].Leaving());
    // The older icon closes the gap the leaving one left.
    EXPECT_EQ(36, strip->entries[0].offset);
    strip->DeleteAt(0);
    ASSERT_EQ(1u, strip->entries.size());
    EXPECT_EQ(513, strip->entries[0].id);
}

TEST_F(MessageStripTest, TheBarBehindTheIconsIsAsLongAsTheRow) {
    strip->AddMessage(&owner, 260, 1, 0, 0);
    Settle();
    auto at = [&](int x, int y) { return GetSurfacePixel(strip->surface, x, y); };
    EXPECT_EQ(91, at(0, 0));
    EXPECT_EQ(87, at(2, 2));
    EXPECT_EQ(55, at(2, 7));
    EXPECT_EQ(55, at(45, 3)); // the bar's last column: 36 + 10 wide
    EXPECT_EQ(0, at(46, 3));
    EXPECT_EQ(0, at(2, 20)); // the bar is 15 rows high; no icon sheet here
}
