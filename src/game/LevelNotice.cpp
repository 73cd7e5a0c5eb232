/*
 * Shows a modal window with the picture and the text lines of the city's current rank.
 * RunLevelNotice makes the form, waits in Run until it closes and deletes it; the constructor
 * pauses the game and the destructor gives the speed back, so the two must stay paired. The lines
 * come from the string table by number and pass through ColourFields, which fills in the colour
 * and the rank's name. The key handler and the OK button are free functions that other notice
 * windows can share.
 */
#include "game/LevelNotice.h"

#include "game/MainApp.h"
#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "platform/graphics/SaveCapture.h"
#include "platform/text/KeywordTable.h"
#include "platform/text/StringResources.h"
#include "simulation/CityLevel.h"
#include "ui/controls/CaptionBitmapButton.h"
#include "ui/controls/CaptionButton.h"
#include "ui/controls/TextButton.h"
#include "ui/controls/TextLabel.h"

#include <cstdio>
#include <string>

namespace {

// Centres the notice: a screen 1024 wide gives (1024 - 500) / 2 = 262.
int32_t Left() {
    return (ScreenWidth - LevelNotice::kWidth) / 2;
}
int32_t Top() {
    return (ScreenHeight - LevelNotice::kHeight) / 2;
}

// First line and the lines after it, by rank; the first line names the rank where it says %s.
struct Lines {
    unsigned first, from, to;
};
constexpr Lines kLines[CityLevel::kRanks] = {{2401, 2402, 2407}, {2411, 2412, 2416}, {2421, 2422, 2425},
                                             {2431, 2432, 2435}, {2441, 2442, 2444}, {2451, 2452, 2454}};
constexpr int kFirstColour = 28;
constexpr uint8_t kPlainPaper = 225;
// The ink of the game's notice boxes.
constexpr uint32_t kInk = 255;
constexpr int kColour = 196;

std::string Line(unsigned id, int colour, const char* name) {
    return ColourFields(LoadStringBuf(id, 2), colour, name);
}

} // namespace

// Copies the text piece by piece: with colour 28 and name "Town", "~%ddNow %s" becomes "~28dNow
// Town". Null text gives an empty string, a null name fills in nothing, and any other % is copied
// unchanged.
std::string ColourFields(const char* t, int colour, const char* name) {
    if (!t)
        return {};
    std::string s;
    const std::string field = "~%dd";
    for (const char* p = t; *p;) {
        if (std::string(p).rfind(field, 0) == 0) {
            s += '~';
            s += std::to_string(colour);
            s += 'd';
            p += field.size();
        } else if (p[0] == '%' && p[1] == 's') {
            s += name ? name : "";
            p += 2;
        } else {
            s += *p++;
        }
    }
    return s;
}

int NoticeKeyDown(Form* form, WPARAM key) {
    if (key == VK_RETURN || key == VK_ESCAPE)
        form->Quit();
    else if (key == VK_F4 && DeveloperLevel >= 2)
        SaveCapture(BackBuffer, ScreenPalette, "Capture", "ZVCap%04d", 10000);
    return 1;
}

CaptionButton* NoticeOkButton(uint16_t id, Control* parent, LPDIRECTDRAWSURFACE* picture, int32_t top) {
    *picture = nullptr;
    DDSURFACEDESC desc{};
    if (InterfaceIFC)
        *picture = InterfaceIFC->LoadSurface("按鈕ok.bmp", &desc, DDSD_CKSRCBLT,
                                             DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY);
    CaptionButton* button = nullptr;
    if (*picture) {
        button = new CaptionBitmapButton(210, top, "", *picture, nullptr, BitmapButton::kStacked, id, parent);
    } else {
        DebugLog("Notice: 按鈕ok.bmp missing\n");
        // The text button is 80 by 30 at the same corner and carries the same id, so the caller
        // handles either kind alike.
        button = new TextButton(210, top, 290, top + 30, "", id, parent);
    }
    button->SetTextId(1002, 1);
    return button;
}

LevelNotice::LevelNotice(uint16_t noticeId, Control* parentControl)
    : Form(Left(), Top(), Left() + kWidth, Top() + kHeight, noticeId, parentControl) {
    // Code 0 saves the running speed, which the destructor's 10000 brings back.
    if (CurrentMainApp)
        CurrentMainApp->SetGameSpeed(0);
    char picture[32];
    std::snprintf(picture, sizeof picture, "Level_%d.bmp", TheCityLevel.level);
    LPDIRECTDRAWSURFACE own = GetSurface();
    if (own && (!InterfaceIFC || !InterfaceIFC->LoadToSurface(picture, own, 0, 0, nullptr)))
        DebugLog("LevelNotice: %s missing\n", picture);
    text = new TextLabel(10, 10, 490, 250, 0, this);
    // The text box clears to the paper of the picture, never to the transparent index.
    const uint8_t paper = own ? own->Bits()[12 * own->Pitch() + 12] : 0;
    // The sample is the pixel at (12, 12), just inside the label's corner at (10, 10); index 0
    // gives way to 225.
    text->SetStyle(kInk, paper != 0 ? paper : kPlainPaper, 4, 0);
    okButton = NoticeOkButton(kOkId, this, &okPicture);
    FillText(text, TheCityLevel.level);
}

LevelNotice::~LevelNotice() {
    delete text;
    delete okButton;
    // Released only after the button that was given this surface is gone.
    SafeRelease(okPicture);
    if (CurrentMainApp)
        CurrentMainApp->SetGameSpeed(10000);
}

void LevelNotice::FillText(TextLabel* label, int rank) {
    // A rank outside the table leaves the label as it was.
    if (!label || rank < 0 || rank >= CityLevel::kRanks)
        return;
    label->Redraw();
    const Lines& l = kLines[rank];
    const char* name = CityLevel::RankName(rank);
    // The finished line goes in as the argument of "%s", so a % left in it is printed and not read
    // as a format.
    label->Printf("%s", Line(l.first, kFirstColour, name).c_str());
    for (unsigned id = l.from; id <= l.to; ++id)
        label->Printf("%s", Line(id, kColour, name).c_str());
}

int LevelNotice::OnCommand(WORD id, LPARAM code) {
    if (id == kOkId && code == CaptionButton::kClickCode)
        Quit();
    return 1;
}

void RunLevelNotice(int id) {
    DebugLog("LevelNotice: rank %d\n", TheCityLevel.level);
    auto* notice = new LevelNotice(static_cast<uint16_t>(id), CurrentMainApp);
    notice->Run();
    delete notice;
    DebugLog("LevelNotice: closed\n");
}
