/*
 * Shows a small form with an edit field, an OK button and, on request, a restore button, and
 * writes the accepted text into the caller's buffer. OK and a notification from the field both
 * lead to Accept, while Esc and the restore button close the form without touching the buffer.
 * Whichever comes first sets closed_, and the later ones then do nothing. The constructor sets the
 * game speed to 0 and the destructor to 10000, so the pause lasts as long as the object.
 */
#include "game/dialogs/NameInputDialog.h"

#include "game/MainApp.h"
#include "platform/DebugLog.h"
#include "platform/WinProc.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "platform/text/StringResources.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/TextButton.h"

#include <cstring>

namespace {

constexpr const char* kPicture = "輸入物件名稱.bmp";
constexpr unsigned kPromptText = 2111;
constexpr uint8_t kPlainBackground = 225;

} // namespace

NameInputDialog::NameInputDialog(char* text, uint16_t resultId, Control* parentControl, uint32_t maxLength,
                                 int offerRestore)
    : Form(350, 100, 650, 220, resultId, parentControl) {
    if (CurrentMainApp)
        CurrentMainApp->SetGameSpeed(0);
    SubScreenActive = 1;
    Target = text;
    MaxLength = maxLength;
    Draw();
    // Sizes 0 and 1 would leave the field no room, so it gets a length of at least 1; Accept
    // applies the buffer's real limit again.
    const int32_t fieldLength = maxLength > 1 ? static_cast<int32_t>(maxLength) - 1 : 1;
    Edit = new EditBox(10, 40, 280, 65, kEditId, text ? text : "", this, fieldLength);
    OkButton = new TextButton(110, 80, 190, 110, "", kOkId, this);
    OkButton->SetTextId(1002, 1);
    if (offerRestore == 1) {
        RestoreButton = new TextButton(20, 80, 100, 110, "", kRestoreId, this);
        RestoreButton->SetTextId(1011, 1);
    }
    childList.SetFocus(Edit);
    // Scripts driving a window wait for this line before they answer the box.
    DebugLog("NameInputDialog: %s\n", text ? text : "");
}

NameInputDialog::~NameInputDialog() {
    // RestoreButton is still null when no restore was offered, and deleting null does nothing.
    delete Edit;
    delete OkButton;
    delete RestoreButton;
    if (CurrentMainApp)
        CurrentMainApp->SetGameSpeed(10000);
}

void NameInputDialog::Draw() {
    LPDIRECTDRAWSURFACE own = GetSurface();
    if (!own)
        return;
    FillSurface(own, nullptr, kPlainBackground);
    if (!InterfaceIFC || !InterfaceIFC->LoadToSurface(kPicture, own, 0, 0, nullptr))
        DebugLog("NameInputDialog: %s missing\n", kPicture);
    HDC dc = nullptr;
    const char* prompt = LoadStringBuf(kPromptText, 1);
    // The DC is taken last: DirectDraw keeps the surface locked while it is held, so fill and
    // picture must be done, and a missing prompt returns before there is a DC to release.
    if (!prompt || FAILED(own->GetDC(&dc)))
        return;
    SelectObject(dc, UiFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, PaletteIndexToRGB(UiColorTable[15]));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TextOutA(dc, 15, 10, prompt, static_cast<int>(std::strlen(prompt)));
    own->ReleaseDC(dc);
}

void NameInputDialog::Accept() {
    if (closed_)
        return;
    if (Target && MaxLength > 0 && Edit) {
        // The limit is one below the buffer size, so the zero written at Target[kept] still falls
        // inside the buffer.
        const int32_t kept = EditBox::FitLength(Edit->GetText(), static_cast<int32_t>(MaxLength) - 1);
        std::memcpy(Target, Edit->GetText(), static_cast<size_t>(kept));
        Target[kept] = 0;
    }
    closed_ = true;
    Close();
}

int NameInputDialog::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Esc keeps the old name: the field must not see it, as it would empty itself and report done.
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        if (!closed_) {
            closed_ = true;
            Close();
        }
        return 1;
    }
    return Form::OnMessage(window, message, wParam, lParam);
}

int NameInputDialog::OnCommand(WORD id, LPARAM) {
    if (id == kOkId) {
        Accept();
    } else if (id == kRestoreId && !closed_) {
        // Set before Close, so that whoever handles the closing can already tell a restore from a
        // cancel.
        RestoreChosen = 1;
        closed_ = true;
        Close();
    }
    return 1;
}

int NameInputDialog::OnNotify(WORD id, LPARAM) {
    if (id == kEditId)
        Accept();
    return 1;
}

int NameInputDialog::OnOtherMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
    // wParam is nonzero when the application becomes active and zero when it loses activation;
    // OnIdle reads the flag.
    if (message == WM_ACTIVATEAPP)
        SubScreenActive = wParam ? 1 : 0;
    return 1;
}

void NameInputDialog::OnIdle() {
    if (SubScreenActive == 0) {
        // Blocks until a message arrives, so the idle loop does not use up processor time while
        // another application is in front.
        WaitMessage();
        return;
    }
    Form::OnIdle();
}
