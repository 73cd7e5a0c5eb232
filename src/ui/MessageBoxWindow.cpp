/*
 * Runs modal boxes whose low type bits choose a button set from one table. Keys, letters and
 * button commands lead to Decide, which stores the answer and ends the loop; the caller reads the
 * answer from the box before deleting it. The text is cut into lines by the same routine for
 * storing, measuring and drawing, so these steps agree on where lines break. Drawing also makes
 * the buttons, the first time it finds a surface.
 */
#include "ui/MessageBoxWindow.h"

#include "host/Release.h"
#include "platform/DebugLog.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/Draw.h"
#include "platform/graphics/TextOut.h"
#include "ui/controls/CaptionBitmapButton.h"
#include "ui/controls/TextButton.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// One button set: kinds run from left to right, and enter and esc hold results, not kinds.
struct SetTable {
    int count;
    uint8_t kinds[3];
    uint16_t enter;
    uint16_t esc;
    const char* letters; // letter, result, letter, result...
    // Entry i answers letters[i]: in set 3, "ync" goes with 6, 7, 2, so n gives 7.
    uint16_t letterResults[3];
};

// Kinds: 0 OK, 1 Cancel, 2 Yes, 3 No, 4 Abort, 5 Retry, 6 Ignore.
constexpr SetTable Sets[6] = {
    {1, {0}, 1, 1, "o", {1}},
    {2, {0, 1}, 1, 2, "oc", {1, 2}},
    {3, {4, 5, 6}, 3, 5, "ari", {3, 4, 5}},
    {3, {2, 3, 1}, 6, 2, "ync", {6, 7, 2}},
    {2, {2, 3}, 6, 7, "yn", {6, 7}},
    {2, {5, 1}, 4, 2, "rc", {4, 2}},
};
// Indexed by kind, as is KindCaption: kind 4, Abort, gives result 3 and caption 1006.
constexpr uint16_t KindResult[7] = {1, 2, 6, 7, 3, 4, 5};
constexpr UINT KindCaption[7] = {1002, 1003, 1004, 1005, 1006, 1007, 1008};

// ButtonSet can yield 6 to 15, which have no table entry; they get the plain OK set.
const SetTable& SetOf(int set) {
    return Sets[(set >= 0 && set < 6) ? set : 0];
}

} // namespace

MessageBoxForm::MessageBoxForm(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t boxType)
    : Form(left, top, right, bottom, 0, nullptr), type(boxType) {}

MessageBoxForm::~MessageBoxForm() {
    // The buttons were created with this box as parent, so they go here, while the base parts of
    // the box still stand.
    for (CaptionButton*& button : buttons) {
        SafeDelete(button);
    }
}

uint16_t MessageBoxForm::EnterResult(int set) {
    return SetOf(set).enter;
}

uint16_t MessageBoxForm::EscResult(int set) {
    return SetOf(set).esc;
}

uint16_t MessageBoxForm::LetterResult(int set, int letter) {
    const SetTable& s = SetOf(set);
    // The cast keeps the value in the range tolower accepts; the table holds lower case letters.
    int lower = std::tolower(static_cast<unsigned char>(letter));
    for (int i = 0; s.letters[i] != 0; ++i)
        if (s.letters[i] == lower)
            return s.letterResults[i];
    return 0;
}

// The caller's array needs room for three results, the size of the largest set.
int MessageBoxForm::ButtonResults(int set, uint16_t* results) {
    const SetTable& s = SetOf(set);
    for (int i = 0; i < s.count; ++i)
        results[i] = KindResult[s.kinds[i]];
    return s.count;
}

int32_t MessageBoxForm::ButtonLeft(int32_t width, int count, int i) {
    if (count <= 1)
        return (width - kButtonWidth) / 2;
    // Equal gaps between and outside the buttons: two in a width of 240 leave (240 - 160) / 3 =
    // 26, so they start at 26 and 132.
    int32_t gap = (width - count * kButtonWidth) / (count + 1);
    return (i + 1) * gap + i * kButtonWidth;
}

void MessageBoxForm::Decide(uint16_t answer) {
    // The done notification doesn't carry the answer, so it must be stored here for whoever called
    // Run.
    result = answer;
    Close();
}

// Enter and Esc come first, so a shortcut equal to either has no effect of its own. Any other
// shortcut returns its own key code, which can lie outside the results 1 to 7.
int MessageBoxForm::OnKeyDown(WPARAM key, LPARAM) {
    WPARAM code = LOWORD(key);
    if (code == VK_RETURN)
        Decide(EnterResult(ButtonSet()));
    else if (code == VK_ESCAPE)
        Decide(EscResult(ButtonSet()));
    else if (shortcutKey != 0 && code == shortcutKey)
        Decide(shortcutKey);
    return 1;
}

int MessageBoxForm::OnChar(WPARAM code, LPARAM) {
    // isalpha is defined for byte values, so larger codes must be stopped before the call.
    if (code > 0xFF || !std::isalpha(static_cast<int>(code)))
        return 1;
    uint16_t answer = LetterResult(ButtonSet(), static_cast<int>(code));
    if (answer != 0)
        Decide(answer);
    return 1;
}

int MessageBoxForm::OnCommand(WORD child, LPARAM) {
    // A button's id is its result, so the command number is already the answer.
    if (child >= 1 && child <= 7)
        Decide(child);
    return 1;
}

void MessageBoxForm::Refresh() {
    for (int32_t i = 0; i < childList.Count(); ++i) {
        Control* child = childList.At(i);
        if (child->IsVisible())
            child->Refresh();
    }
    Blit();
}

// ---------------------------------------------------------------------------------------------

MessageBoxWindow::MessageBoxWindow(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t boxType,
                                   int32_t, const char* s, const MessageBoxSkin* boxSkin)
    : MessageBoxForm(left, top, right, bottom, boxType), skin(boxSkin) {
    // The skin is already set, which matters because SetText draws at once and that first drawing
    // creates the buttons with the skin's pictures.
    SetText(s);
}

void MessageBoxWindow::SetText(const char* s) {
    int32_t n = 0;
    // n ends up as the end of the last line cut. CutLines stops at kMaxText, so n is at most 1024
    // and the terminator still fits.
    if (s != nullptr)
        CutLines(s, [&](const char* line, int32_t length) { n = static_cast<int32_t>(line - s) + length; });
    std::memcpy(text, s != nullptr ? s : "", n);
    text[n] = 0;
    Draw();
}

// Measures with the font Draw uses and returns a rectangle with the same centre. Asked for 100 to
// 500 across with a widest line of 300, the width is 300 + 72 = 372 and the box runs from 114 to
// 486.
RECT MessageBoxWindow::FitToText(const RECT& asked, uint16_t type, const char* text) {
    // Room round the text within the box's frame, and the least width that looks like a box.
    constexpr int32_t kSide = 36, kAbove = 22, kMinWidth = 240;
    HDC dc = CreateCompatibleDC(nullptr);
    // Without a context or font nothing can be measured, so the asked size stands.
    if (!dc || !UiFont) {
        if (dc)
            DeleteDC(dc);
        return asked;
    }
    SelectObject(dc, UiFont);
    const int32_t lineHeight = GetLineHeight(dc, 0);
    int32_t widest = 0, lines = 0;
    char copy[kMaxText + 1];
    std::strncpy(copy, text ? text : "", kMaxText);
    // strncpy adds no terminator when the text fills the whole count.
    copy[kMaxText] = 0;
    CutLines(copy, [&](const char* line, int32_t length) {
        SIZE size{0, 0};
        GetTextExtentPoint32A(dc, line, length, &size);
        widest = std::max<int32_t>(widest, size.cx);
        ++lines;
    });
    DeleteDC(dc);
    lines = std::max<int32_t>(lines, 1);
    const int count = SetOf(type & 15).count;
    // Room for gaps of 24, the gap ButtonLeft then finds: three buttons need 240 + 96 = 336, and
    // (336 - 240) / 4 is 24 again.
    const int32_t buttons = count * kButtonWidth + (count + 1) * 24;
    const int32_t askedW = asked.right - asked.left, askedH = asked.bottom - asked.top;
    // The text's first line starts kAbove below the top, as Draw centres it above the buttons.
    const int32_t w = std::min(askedW, std::max({widest + 2 * kSide, buttons, kMinWidth}));
    const int32_t h = std::min(askedH, 2 * kAbove + 20 + kButtonHeight + lineHeight * lines);
    const int32_t left = asked.left + (askedW - w) / 2, top = asked.top + (askedH - h) / 2;
    return RECT{left, top, left + w, top + h};
}

void MessageBoxWindow::MakeButtons() {
    // Draw calls this each time, so existing buttons must stop it from making a second set.
    if (buttons[0] != nullptr || buttonHeight == 0)
        return;
    int32_t w = Width(), h = Height();
    int32_t top = h - 10 - kButtonHeight;
    const SetTable& set = SetOf(ButtonSet());
    for (int i = 0; i < set.count; ++i) {
        int kind = set.kinds[i];
        int32_t x = ButtonLeft(w, set.count, i);
        uint16_t answer = KindResult[kind];
        LPDIRECTDRAWSURFACE picture = skin != nullptr ? skin->buttons[kind] : nullptr;
        if (picture == nullptr) {
            buttons[i] = new TextButton(x, top, x + kButtonWidth, top + kButtonHeight, "", answer, this);
        } else {
            const RECT& strip = skin->buttonRects[kind];
            int style = skin->buttonStyles[kind];
            // The strip holds four pictures, and the size of one is needed to centre it in the
            // button's cell: a 60 x 20 picture moves 10 right and 2 down in 80 x 25.
            int32_t pw = style == 1 ? (strip.right - strip.left) / 4 : strip.right - strip.left;
            int32_t ph = style == 1 ? strip.bottom - strip.top : (strip.bottom - strip.top) / 4;
            buttons[i] = new CaptionBitmapButton(x + (kButtonWidth - pw) / 2, top + (kButtonHeight - ph) / 2,
                                                 "", picture, &strip, style == 1 ? 1 : 2, answer, this);
        }
        buttons[i]->SetTextId(KindCaption[kind], 1);
    }
}

void MessageBoxWindow::Draw() {
    LPDIRECTDRAWSURFACE surface = GetSurface();
    if (surface == nullptr)
        return;
    int32_t w = Width(), h = Height();
    if (skin != nullptr && skin->background != nullptr) {
        RECT whole{0, 0, w, h};
        // The null source rectangle takes the whole background, which Blt stretches to the box.
        // Pixels in its key colour are left out.
        surface->Blt(&whole, skin->background, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
    } else {
        FillSurface(surface, nullptr, UiColorTable[7]);
    }
    HDC dc = nullptr;
    if (SUCCEEDED(surface->GetDC(&dc))) {
        SelectObject(dc, UiFont);
        SetBkMode(dc, TRANSPARENT);
        SetTextAlign(dc, TA_CENTER | TA_BOTTOM);
        int32_t lineHeight = GetLineHeight(dc, 0);
        int32_t lines = 1;
        for (const char* p = text; *p != 0; ++p)
            lines += *p == '\n' ? 1 : 0;
        textX = w / 2;
        textY = (h - 20 - lineHeight * lines - kButtonHeight) / 2;
        int32_t y = textY;
        CutLines(text, [&](const char* line, int32_t length) {
            // A line of 125 bytes followed by a two-byte character is cut at 127; with the
            // terminator that fills these 128 bytes.
            char one[kMaxLineBytes + 3];
            std::memcpy(one, line, length);
            one[length] = 0;
            // Text is aligned by its bottom edge, so y moves down a line before drawing, not
            // after.
            y += lineHeight;
            TextOutShadow(dc, textX, y, one, 255, 237);
        });
        // The surface is locked while its device context is out, so this must come before the
        // buttons draw on it.
        surface->ReleaseDC(dc);
    }
    MakeButtons();
    for (CaptionButton* button : buttons)
        if (button != nullptr)
            button->Draw();
}

BoxPause* BoxPauseHook = nullptr;

uint16_t ShowMessageBox(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t type,
                        int32_t spare, const char* text, const MessageBoxSkin* skin, uint16_t shortcutKey) {
    // The local copy makes sure the object that was paused is the one resumed, even if the hook
    // changes while the box runs.
    BoxPause* game = BoxPauseHook;
    if (game != nullptr)
        game->PauseForBox();
    // Logged, so that whoever reads the log knows what waited for an answer.
    DebugLog("MessageBox[%u]: %s\n", static_cast<unsigned>(type), text ? text : "");
    const RECT fitted = MessageBoxWindow::FitToText(RECT{left, top, right, bottom}, type, text);
    auto* box =
        new MessageBoxWindow(fitted.left, fitted.top, fitted.right, fitted.bottom, type, spare, text, skin);
    if (shortcutKey != 0)
        box->shortcutKey = shortcutKey;
    box->Run();
    // The answer lives in the box, so it is copied before the delete.
    uint16_t result = box->result;
    delete box;
    DebugLog("MessageBox closed: %u\n", static_cast<unsigned>(result));
    if (game != nullptr)
        game->ResumeAfterBox();
    return result;
}
