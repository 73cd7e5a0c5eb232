/*
 * Opens the cell window centred on the screen, stops the game while the object lives and sets its
 * speed to 10000 on destruction. The constructor loads the frame picture onto the window's own
 * surface and makes the text box and the OK button, which the destructor deletes; a missing
 * picture is only logged. A click on OK ends the window through Quit, while keys go to
 * NoticeKeyDown.
 */
#include "game/mapinfo/MapInfoWindow.h"

#include "game/LevelNotice.h"
#include "game/MainApp.h"
#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "platform/graphics/TextOut.h"
#include "ui/controls/CaptionButton.h"
#include "ui/controls/TextLabel.h"

#include <cstring>

namespace {

constexpr int kShadowColour = 237;
constexpr uint32_t kInk = 255;
// Centred on the point, as the page titles are placed.
constexpr UINT kCentred = 6;

int32_t Left() {
    return (ScreenWidth - MapInfoWindow::kWidth) / 2;
}
int32_t Top() {
    return (ScreenHeight - MapInfoWindow::kHeight) / 2;
}

} // namespace

// The shadow goes first, so that the text covers it where the two overlap. A null dc or text draws
// nothing.
void DrawShadowText(HDC dc, int x, int y, const char* text, int colour) {
    if (!dc || !text)
        return;
    const int n = static_cast<int>(std::strlen(text));
    SetBkMode(dc, TRANSPARENT);
    SetTextColours(dc, PaletteIndexToRGB(kShadowColour), 0, kCentred);
    TextOutA(dc, x + 1, y + 1, text, n);
    SetTextColours(dc, PaletteIndexToRGB(colour), 0, kCentred);
    TextOutA(dc, x, y, text, n);
}

MapInfoWindow::MapInfoWindow(uint16_t windowId, Control* parentControl)
    : Form(Left(), Top(), Left() + kWidth, Top() + kHeight, windowId, parentControl) {
    if (CurrentMainApp) {
        // The map under the window shows no hover effect while it is open.
        CurrentMainApp->OnMouseMove(ScreenWidth / 2, ScreenHeight / 2, 0);
        CurrentMainApp->SetGameSpeed(0);
    }
    text = new TextLabel(10, 28, 490, 350, 0, this);
    text->SetStyle(kInk, 0, 0, 1);
    LPDIRECTDRAWSURFACE own = GetSurface();
    if (own && (!InterfaceIFC || !InterfaceIFC->LoadToSurface("MapInfo.bmp", own, 0, 0, nullptr)))
        DebugLog("MapInfoWindow: MapInfo.bmp missing\n");
    okButton = NoticeOkButton(kOkId, this, &okPicture, 360);
}

MapInfoWindow::~MapInfoWindow() {
    // The button goes before okPicture, which NoticeOkButton filled in when it made the button.
    delete okButton;
    SafeRelease(okPicture);
    delete text;
    if (CurrentMainApp)
        CurrentMainApp->SetGameSpeed(10000);
}

int MapInfoWindow::OnCommand(WORD control, LPARAM code) {
    if (control == kOkId && code == CaptionButton::kClickCode)
        Quit();
    return 1;
}

int MapInfoWindow::OnKeyDown(WPARAM key, LPARAM) {
    return NoticeKeyDown(this, key);
}
