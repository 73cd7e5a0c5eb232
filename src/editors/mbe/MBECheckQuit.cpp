/*
 * Asks for a name and one of three answers on a small form. The constructor paints the background
 * and the title into the form's surface, then creates the controls and draws them on top. Buttons
 * and keys both go through Answer, which records the choice and closes the form. The answer and
 * the name have to be read while the form still exists, since the destructor deletes the name box.
 */
#include "editors/mbe/MBECheckQuit.h"

#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "platform/text/StringResources.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/TextButton.h"

#include <cstring>

namespace {

// ComputeSiteInfo in the building view cuts names to the same 63 bytes.
constexpr int32_t kNameLength = 63;
constexpr int32_t kFallbackFill = 225;

void DrawTitle(LPDIRECTDRAWSURFACE surface) {
    const char* text = LoadStringBuf(1133, 1);
    HDC dc = nullptr;
    // GetDC is tried last, so no DC is held when the surface or the text is missing.
    if (!surface || !text || FAILED(surface->GetDC(&dc)))
        return;
    SelectObject(dc, UiFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TextOutA(dc, 15, 10, text, static_cast<int>(std::strlen(text)));
    surface->ReleaseDC(dc);
}

// The caption starts empty and is then set from the string table by its id.
TextButton* Button(int32_t left, UINT text, uint16_t id, Control* parent) {
    auto* b = new TextButton(left, 80, left + 60, 110, "", id, parent);
    b->SetTextId(text, 0);
    return b;
}

} // namespace

MBECheckQuit::MBECheckQuit(int32_t left, int32_t top, const char* text, int32_t, Control* parent)
    : Form(left, top, left + kWidth, top + kHeight, 0, parent) {
    bool drawn = false;
    if (InterfaceIFC && surface) {
        DDSURFACEDESC desc{};
        if (LPDIRECTDRAWSURFACE picture = InterfaceIFC->LoadSurface(
                "輸入物件名稱.bmp", &desc, 0, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY)) {
            // A failed blit counts as not drawn, so the plain fill below covers that case as well
            // as a missing picture. The picture is released either way.
            drawn = SUCCEEDED(surface->BltFast(0, 0, picture, nullptr, DDBLTFAST_WAIT));
            picture->Release();
        }
    }
    if (!drawn) {
        DebugLog("MBECheckQuit: 輸入物件名稱.bmp missing\n");
        FillSurface(surface, nullptr, kFallbackFill);
    }
    DrawTitle(surface);
    nameBox = new EditBox(10, 40, 280, 65, kNameBoxId, text ? text : "", this, kNameLength);
    yesButton = Button(10, 1004, kYesId, this);
    noButton = Button(120, 1005, kNoId, this);
    cancelButton = Button(230, 1006, kCancelId, this);
    for (int32_t i = 0; i < childList.Count(); ++i)
        childList.At(i)->Draw();
}

MBECheckQuit::~MBECheckQuit() {
    SafeDelete(nameBox);
    SafeDelete(yesButton);
    SafeDelete(noButton);
    SafeDelete(cancelButton);
}

const char* MBECheckQuit::GetName() const {
    return nameBox ? nameBox->GetText() : "";
}

void MBECheckQuit::Answer(uint16_t value) {
    // Stored before Close, so that the choice is in place by the time the form is closed.
    answer = value;
    Close();
}

int MBECheckQuit::OnCommand(WORD id, LPARAM) {
    switch (id) {
    case kYesId:
        Answer(kYes);
        break;
    case kNoId:
        Answer(kNo);
        break;
    case kCancelId:
        Answer(kCancel);
        break;
    default:
        break;
    }
    return 1;
}

int MBECheckQuit::OnKeyDown(WPARAM key, LPARAM) {
    // Enter gives the same answer as the yes button and Escape the same as cancel. Leaving without
    // saving has no key here.
    if (key == VK_RETURN)
        Answer(kYes);
    else if (key == VK_ESCAPE)
        Answer(kCancel);
    return 1;
}
