/*
 * Centres a fixed-size message box on the current screen and lets the transit code reach it
 * through the LineNoticeBox hook.
 */
#include "editors/NoticeBox.h"

#include "platform/graphics/Display.h"
#include "transport/transit/TransPath.h"
#include "ui/MessageBoxWindow.h"

namespace {

constexpr int kWidth = 470;
constexpr int kHeight = 255;
constexpr int kIconCode = 16;
constexpr int kYesNoStyle = 4;
constexpr int kYes = 6;

// Reduces the box's answer to 1 for the yes code and 0 for anything else.
int LineNotice(const char* text, int yesNo) {
    return ShowNoticeBox(0, 0, yesNo ? kYesNoStyle : 0, text) == kYes ? 1 : 0;
}

} // namespace

RECT NoticeBoxRect(int screenWidth, int screenHeight) {
    // On a 1024 x 768 screen this gives left 277 and top 256.
    const int left = (screenWidth - kWidth) / 2, top = (screenHeight - kHeight) / 2;
    return RECT{left, top, left + kWidth, top + kHeight};
}

int ShowNoticeBox(int, int, int style, const char* text) {
    const RECT r = NoticeBoxRect(ScreenWidth, ScreenHeight);
    return ShowMessageBox(r.left, r.top, r.right, r.bottom, static_cast<uint16_t>(style), kIconCode, text,
                          nullptr, 0);
}

void InstallNoticeBox() {
    LineNoticeBox = LineNotice;
}
