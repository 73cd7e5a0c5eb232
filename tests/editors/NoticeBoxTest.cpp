// The centred notice box: where it stands on both screen sizes and what a yes/no question answers;
// the lines' notices reach it once it is installed.
#include "support/ControlsFixture.h"

#include "editors/NoticeBox.h"
#include "transport/transit/TransPath.h"
#include "ui/MessageBoxWindow.h"

using NoticeBoxTest = ControlsTest;

namespace {

void Press(WPARAM key) {
    host::Headless()->InjectMessage({MainWindow, WM_CHAR, key, 0, 0, {0, 0}});
}

} // namespace

TEST_F(NoticeBoxTest, TheBoxIsCentredOnEitherScreen) {
    struct Case {
        int width, height;
        RECT rect;
    };
    const Case cases[] = {{800, 600, {165, 172, 635, 427}}, {1024, 768, {277, 256, 747, 511}}};
    for (const Case& c : cases) {
        const RECT r = NoticeBoxRect(c.width, c.height);
        EXPECT_EQ(c.rect.left, r.left);
        EXPECT_EQ(c.rect.top, r.top);
        EXPECT_EQ(c.rect.right, r.right);
        EXPECT_EQ(c.rect.bottom, r.bottom);
    }
}

TEST_F(NoticeBoxTest, AYesNoQuestionAnswersSixOrSevenAndTheLinesAskThroughIt) {
    Press('n');
    EXPECT_EQ(7, ShowNoticeBox(10, 10, 4, "刪除路線?"));
    Press('y');
    EXPECT_EQ(6, ShowNoticeBox(10, 10, 4, "刪除路線?"));
    int (*saved)(const char*, int) = LineNoticeBox;
    InstallNoticeBox();
    Press('y');
    EXPECT_EQ(1, LineNoticeBox("刪除路線?", 1));
    Press('n');
    EXPECT_EQ(0, LineNoticeBox("刪除路線?", 1));
    LineNoticeBox = saved;
}
