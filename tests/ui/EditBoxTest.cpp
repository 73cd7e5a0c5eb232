/*
 * Checks a text field whose caret and length limit count bytes while its edits work on whole Big5
 * characters. The first test calls the static boundary functions on plain strings. The others
 * build a box, feed it keys, characters, clicks or timer ticks, and read the text, caret and
 * notices back. Boxes built without a parent show editing alone; those given the screen also show
 * focus changes and the done notice.
 */
#include "support/ControlsFixture.h"

#include "ui/controls/EditBox.h"

#include <cstring>
#include <string>

using EditBoxTest = ControlsTest;

namespace {
// "ab" and one Big5 character (確, BD 54): 4 bytes.
const char* const kMixed = "ab確";

struct CaretCase {
    const char* name;
    int32_t caret;
    WPARAM key;
    const char* text;
    int32_t caretAfter;
};
} // namespace

TEST(EditBoxCaret, StepsOverWholeBig5Characters) {
    // Guards the literal's encoding: in UTF-8 the character would take three bytes, and the
    // offsets below would be wrong.
    EXPECT_EQ(4, static_cast<int>(std::strlen(kMixed)));
    EXPECT_EQ(2, EditBox::PrevCharStart(kMixed, 4));
    EXPECT_EQ(1, EditBox::PrevCharStart(kMixed, 2));
    EXPECT_EQ(0, EditBox::PrevCharStart(kMixed, 0));
    EXPECT_EQ(4, EditBox::NextCharEnd(kMixed, 2));
    EXPECT_EQ(3, EditBox::NextCharEnd("a確", 1));
    // The trail byte 54 is also ASCII 'T', so stepping back must not judge a byte by its value
    // alone; offset 1 would split the character.
    EXPECT_EQ(0, EditBox::PrevCharStart("確", 2));   // BD 54
    EXPECT_EQ(2, EditBox::PrevCharStart("確是", 4)); // BD 54 AC 4F
    // Three bytes would end on the lead byte BD, so the fit drops back to 2; the next case ends on
    // a character boundary and keeps all 4.
    EXPECT_EQ(2, EditBox::FitLength("ab確", 3));
    EXPECT_EQ(4, EditBox::FitLength("ab確c", 4));
}

TEST_F(EditBoxTest, KeysMoveTheCaretAndDeleteWholeCharacters) {
    const CaretCase cases[] = {
        {"Backspace over Big5", 4, VK_BACK, "ab", 2},
        {"Backspace over ASCII", 2, VK_BACK, "a確", 1},
        {"Backspace at start", 0, VK_BACK, "ab確", 0},
        {"Left over Big5", 4, VK_LEFT, "ab確", 2},
        {"Left over ASCII", 2, VK_LEFT, "ab確", 1},
        {"Right over Big5", 2, VK_RIGHT, "ab確", 4},
        {"Right at end", 4, VK_RIGHT, "ab確", 4},
        {"Delete Big5", 2, VK_DELETE, "ab", 2},
        {"Delete ASCII", 0, VK_DELETE, "b確", 0},
        {"Home", 2, VK_HOME, "ab確", 0},
        {"End", 0, VK_END, "ab確", 4},
    };
    for (const CaretCase& c : cases) {
        SCOPED_TRACE(c.name);
        EditBox box(10, 10, 200, 30, 7, kMixed, nullptr, 32);
        // The constructor leaves the caret at the end of the text, so each case sets its own byte
        // offset first.
        box.caret = c.caret;
        box.OnKeyDown(c.key, 0);
        EXPECT_STREQ(c.text, box.GetText());
        EXPECT_EQ(c.caretAfter, box.caret);
    }
}

TEST_F(EditBoxTest, TypingKeepsTheLimitInBytesAndNeverSplitsACharacter) {
    EditBox box(10, 10, 400, 30, 7, "abcde", nullptr, 6);
    // One byte of room: the lead byte fits, its trail does not, and both go.
    box.OnChar(0xBD, 0);
    box.OnChar(0x54, 0);
    EXPECT_STREQ("abcde", box.GetText());
    box.OnChar('f', 0);
    EXPECT_STREQ("abcdef", box.GetText());
    box.OnChar('g', 0); // full
    EXPECT_STREQ("abcdef", box.GetText());
    // A lead byte refused on a full box takes its trail byte with it.
    box.OnChar(0xBD, 0);
    box.OnChar(0x54, 0);
    EXPECT_STREQ("abcdef", box.GetText());
    EXPECT_EQ(6, box.caret);

    EditBox roomy(0, 40, 700, 60, 8, "", nullptr, 0); // wide enough for 32 characters
    // A limit of 0 becomes 64 bytes, which 32 two-byte characters fill exactly, so the 'x' below
    // is refused.
    EXPECT_EQ(64, roomy.maxLength);
    for (int i = 0; i < 32; ++i) {
        roomy.OnChar(0xBD, 0);
        roomy.OnChar(0x54, 0);
    }
    EXPECT_EQ(64, static_cast<int>(std::strlen(roomy.GetText())));
    roomy.OnChar('x', 0);
    EXPECT_EQ(64, static_cast<int>(std::strlen(roomy.GetText())));
}

TEST_F(EditBoxTest, TypingStopsAtTheBoxWidth) {
    EditBox box(10, 10, 60, 30, 7, "", nullptr, 64); // 50 wide: text up to 40 pixels
    // Thirty letters stay under the 64-byte limit, so stopping short of 30 can only come from the
    // width.
    for (int i = 0; i < 30; ++i)
        box.OnChar('W', 0);
    size_t typed = std::strlen(box.GetText());
    EXPECT_GT(typed, 0u);
    EXPECT_LT(typed, 30u);
    HDC dc = nullptr;
    ASSERT_EQ(DD_OK, BackBuffer->GetDC(&dc));
    SelectObject(dc, UiFont);
    SIZE extent{0, 0};
    GetTextExtentPoint32A(dc, box.GetText(), static_cast<int>(typed), &extent);
    BackBuffer->ReleaseDC(dc);
    EXPECT_LE(extent.cx, 40);
}

TEST_F(EditBoxTest, ControlCharactersAreIgnored) {
    EditBox box(10, 10, 200, 30, 7, "ab", nullptr, 10);
    // Backspace does its work as a key press in OnKeyDown; its character form must not delete a
    // second time.
    box.OnChar('\b', 0);
    box.OnChar('\r', 0);
    EXPECT_STREQ("ab", box.GetText());
}

TEST_F(EditBoxTest, LongTextsAreCutAtTheLimitWithoutSplitting) {
    std::string text = "abc";
    // 3 + 40 * 2 = 83 bytes against a limit of 10: three characters reach byte 9, and a fourth
    // would need 11.
    for (int i = 0; i < 40; ++i)
        text += "確";
    EditBox box(10, 10, 200, 30, 7, text.c_str(), nullptr, 10);
    EXPECT_EQ(9, static_cast<int>(std::strlen(box.GetText()))); // "abc" and three characters
    EXPECT_EQ(9, box.caret);
    box.SetText(text.c_str());
    EXPECT_EQ(9, static_cast<int>(std::strlen(box.GetText())));
    box.SetText(nullptr);
    EXPECT_STREQ("", box.GetText());
}

TEST_F(EditBoxTest, EscEmptiesTheTextAndTheParentHearsTheFocusLeave) {
    EditBox box(10, 10, 200, 30, 7, "name", screen.get(), 20);
    Click(20, 20);
    EXPECT_EQ(&box, screen->childList.focus);
    EXPECT_EQ(1, box.focused);
    Key(VK_ESCAPE);
    EXPECT_STREQ("", box.GetText());
    EXPECT_EQ(0, box.focused);
    // Leaving by Esc sends the same notice as Enter, id and value 0, so the notice alone does not
    // tell the parent which key it was.
    EXPECT_EQ((std::vector<Notice>{{MsgPool::kDone, 7, 0}}), Notices());
}

TEST_F(EditBoxTest, EnterKeepsTheTextAndSendsTheDoneNotice) {
    EditBox box(10, 10, 200, 30, 9, "name", screen.get(), 20);
    screen->childList.SetFocus(&box);
    Char('s');
    Key(VK_RETURN);
    EXPECT_STREQ("names", box.GetText());
    EXPECT_EQ((std::vector<Notice>{{MsgPool::kDone, 9, 0}}), Notices());
}

TEST_F(EditBoxTest, TheCaretBlinksOnlyWhileFocused) {
    EditBox box(10, 10, 200, 30, 9, "x", screen.get(), 20);
    box.OnTimer(0, 0);
    EXPECT_EQ(0, box.caretShown);
    screen->childList.SetFocus(&box);
    box.OnTimer(0, 0);
    EXPECT_EQ(1, box.caretShown);
    box.OnTimer(0, 0);
    EXPECT_EQ(0, box.caretShown);
    // Hiding drops the focus without a done notice.
    box.Hide();
    EXPECT_EQ(nullptr, screen->childList.focus);
    EXPECT_EQ(0, box.focused);
    EXPECT_TRUE(Notices().empty());
}
