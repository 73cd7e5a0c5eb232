/*
 * Turns an errno value into a sentence for the player and shows it in a modal-style message box in
 * the middle of the screen. TellSaveFailure builds the text once and uses it for both the log and
 * the box.
 */
#include "ui/SaveFailureNotice.h"

#include "platform/DebugLog.h"
#include "platform/graphics/Display.h"
#include "ui/MessageBoxWindow.h"

#include <cerrno>

namespace {

constexpr int kWidth = 470;
constexpr int kHeight = 255;
constexpr int kIconCode = 16;

const char* Cause(int error) {
    switch (error) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return "磁碟空間不足。";
    case EACCES:
    case EPERM:
    case EROFS:
        return "沒有寫入這個資料夾的權限。";
    case ENOENT:
    case ENOTDIR:
        return "找不到存檔的資料夾。";
    case 0:
        return "資料無法完整寫入。";
    default:
        return "檔案寫入失敗。";
    }
}

} // namespace

std::string SaveFailureText(const char* what, int error) {
    std::string text = "無法儲存「";
    // A null name leaves the quotation marks empty.
    text += what ? what : "";
    text += "」：";
    text += Cause(error);
    text += "\n原有的檔案沒有改變。";
    return text;
}

// The error comes in as an argument, so nothing called here can change it through errno.
void TellSaveFailure(const char* what, int error) {
    const std::string text = SaveFailureText(what, error);
    DebugLog("Save failed: %s (errno %d)\n", text.c_str(), error);
    // On a screen 800 wide the box starts at (800 - 470) / 2 = 165.
    const int32_t left = (ScreenWidth - kWidth) / 2, top = (ScreenHeight - kHeight) / 2;
    ShowMessageBox(left, top, left + kWidth, top + kHeight, MB_OK, kIconCode, text.c_str(), nullptr, 0);
}
