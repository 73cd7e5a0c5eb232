/*
 * Paints the dialog's picture, creates its controls and answers their commands and keys. Filling
 * the list or selecting a row calls the derived class's ShowSelection, and Preview is there to
 * load a row and report a refusal in the summary. OK copies the chosen name into the global
 * CityDialogName and sends its address to the parent under the dialog's id. Escape and a double
 * click post the same commands as the cancel and OK buttons, so each outcome has one path.
 */
#include "game/dialogs/CityDialog.h"

#include "game/dialogs/CityPreview.h"
#include "platform/DebugLog.h"
#include "platform/MsgPool.h"
#include "platform/StartupObjects.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/ImagePack.h"
#include "platform/graphics/TextOut.h"
#include "platform/text/StringResources.h"
#include "ui/CommBox.h"
#include "ui/controls/CaptionButton.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/TextButton.h"
#include "ui/controls/TextLabel.h"

#include <cstdio>
#include <cstring>

char CityDialogName[kCityDialogNameSize] = {};

namespace {

constexpr uint8_t kPlainBackground = 225;

// A screen 800 wide gives 100. The position is worked out once, when the dialog is constructed.
int32_t Left() {
    return (ScreenWidth - CityDialog::kWidth) / 2;
}
int32_t Top() {
    return (ScreenHeight - CityDialog::kHeight) / 2;
}

} // namespace

CityDialog::CityDialog(uint16_t dialogId, Control* parentControl, const char* picture, UINT title,
                       int32_t listBottom)
    : Form(Left(), Top(), Left() + kWidth, Top() + kHeight, dialogId, parentControl) {
    LPDIRECTDRAWSURFACE own = GetSurface();
    if (own) {
        // The plain fill comes first, so the dialog still has a background when the picture cannot
        // be loaded.
        FillSurface(own, nullptr, kPlainBackground);
        if (!InterfaceIFC || !InterfaceIFC->LoadToSurface(picture, own, 0, 0, nullptr))
            DebugLog("CityDialog: %s missing\n", picture);
    }
    if (const char* text = LoadStringBuf(title, 1))
        DrawText(30, 15, text);
    list = new SkinnedListBox(30, 50, 290, listBottom, 20, kCityDialogNameSize, VScrollSkin, VScrollStyle,
                              kListId, this);
    preview = new CityPreview(320, 50, 0, this);
    summary = new TextLabel(320, 300, 560, 430, 0, this);
    // The summary clears to the colour of the well it sits in, never to the transparent index.
    const uint8_t well = own ? own->Bits()[305 * own->Pitch() + 325] : 0;
    // The sampled pixel is (325, 305), five in from the summary's top left corner, so the picture
    // must be loaded by now. Without a surface, or with index 0 there, the plain background is
    // used.
    summary->SetStyle(static_cast<uint32_t>(UiColorTable[15]), well != 0 ? well : kPlainBackground, 4, 0);
    okButton = new TextButton(320, 440, 420, 470, "", kOkId, this);
    okButton->SetTextId(1002, 1);
    cancelButton = new TextButton(460, 440, 560, 470, "", kCancelId, this);
    cancelButton->SetTextId(1006, 1);
    // Cancelling never writes the name, so it is still empty afterwards.
    CityDialogName[0] = 0;
}

// The dialog owns the controls made in its constructor; derived classes must not delete them.
CityDialog::~CityDialog() {
    delete list;
    delete preview;
    delete summary;
    delete okButton;
    delete cancelButton;
}

void CityDialog::DrawText(int32_t x, int32_t y, const char* text) {
    LPDIRECTDRAWSURFACE own = GetSurface();
    HDC dc = nullptr;
    // GetDC is tried only once there is a surface and a text. Code added after this test must
    // still reach ReleaseDC.
    if (!own || !text || FAILED(own->GetDC(&dc)))
        return;
    SelectObject(dc, UiFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, PaletteIndexToRGB(UiColorTable[15]));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
    own->ReleaseDC(dc);
}

bool CityDialog::Preview(const char* row, int type) {
    const int shown = preview->Show(row, type);
    summary->Redraw();
    if (shown)
        return true;
    // The refusal is a string id, read only after Show has turned the row down.
    const char* why = LoadStringBuf(preview->refusal, 1);
    DebugLog("CityDialog: %s not shown: %s\n", row ? row : "", why ? why : "");
    if (why)
        summary->Printf("%s", why);
    return false;
}

int CityDialog::FillNames(const char* folder, const char* extension) {
    const int rows = FillFileList(list, folder, extension);
    // With no rows ShowSelection is not called, so the preview and summary stay as they were.
    if (rows > 0) {
        list->SetCurSel(0);
        ShowSelection();
    }
    return rows;
}

int CityDialog::OnKeyDown(WPARAM key, LPARAM) {
    if (key == VK_ESCAPE)
        TheMsgPool.Send(MsgPool::kCommand, this, this, kCancelId, CaptionButton::kClickCode);
    else if (key == VK_F4)
        LoadRandomBitmap(BackBuffer, ScreenPalette, "Capture", "ZVCap%04d", 10000);
    // Each key counts as handled, even one that did nothing.
    return 1;
}

int CityDialog::OnCommand(WORD child, LPARAM code) {
    switch (child) {
    case kListId:
        if (code == ListBox::kSelectCode)
            ShowSelection();
        else if (code == ListBox::kDoubleClickCode)
            TheMsgPool.Send(MsgPool::kCommand, this, this, kOkId, CaptionButton::kClickCode);
        return 1;
    case kOkId: {
        if (code != CaptionButton::kClickCode)
            return 1;
        const char* row = list->GetCount() > 0 ? list->GetString(-1) : nullptr;
        // A name longer than 127 bytes is cut to fit and stays terminated.
        std::snprintf(CityDialogName, sizeof CityDialogName, "%s", row ? row : "");
        // An empty name sends nothing, and the dialog just closes. The address is that of a
        // global, so it outlives the dialog, but the next CityDialog constructed empties the
        // buffer; the receiver has to read it before then.
        if (CityDialogName[0] != 0)
            TheMsgPool.Send(MsgPool::kCommand, this, parent, id, reinterpret_cast<LPARAM>(CityDialogName));
        Close();
        return 1;
    }
    case kCancelId:
        if (code == CaptionButton::kClickCode)
            Close();
        return 1;
    default:
        return Form::OnCommand(child, code);
    }
}
