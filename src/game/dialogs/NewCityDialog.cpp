/*
 * Builds the template list, three difficulty buttons and two mode buttons, and packs the player's
 * choice into one 16-bit result. OnCommand replaces only the byte that belongs to the button
 * pressed, so the difficulty survives a change of mode. ShowSelection has the preview read the
 * chosen template and prints its area when that worked.
 */
#include "game/dialogs/NewCityDialog.h"

#include "game/dialogs/CityPreview.h"
#include "platform/DebugLog.h"
#include "platform/text/StringResources.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/RadioButton.h"
#include "ui/controls/TextLabel.h"

NewCityDialog::NewCityDialog(uint16_t id, Control* parentControl)
    : CityDialog(id, parentControl, "選擇新城市.bmp", 1302, 250), commandId(id) {
    DebugLog("NewCityDialog: open\n");
    if (const char* text = LoadStringBuf(1304, 1))
        DrawText(60, 270, text);
    levelGroup = new RadioGroup(this);
    modeGroup = new RadioGroup(this);
    for (int i = 0; i < 3; ++i) {
        const RECT r{40, 300 + 28 * i, 290, 322 + 28 * i};
        levelButtons[i] = new TextRadioButton(&r, LoadStringBuf(1305 + i, 1),
                                              static_cast<uint16_t>(kFirstLevelId + i), levelGroup, this, 1);
    }
    for (int i = 0; i < 2; ++i) {
        const RECT r{40 + 125 * i, 400, 160 + 125 * i, 422};
        modeButtons[i] = new TextRadioButton(&r, LoadStringBuf(1308 + i, 1),
                                             static_cast<uint16_t>(kDevelopId + i), modeGroup, this, 1);
    }
    // These checks match the starting result 0x101 set just below. quiet is held at 1 around them
    // and dropped again for the player's own clicks.
    for (TextRadioButton* b : {levelButtons[0], modeButtons[0]}) {
        b->quiet = 1;
        b->SetChecked(1);
        b->quiet = 0;
    }
    result = 0x101;
    FillNames("maps", "map");
}

NewCityDialog::~NewCityDialog() {
    // The buttons go before the groups they were given, so no button outlives its group.
    for (TextRadioButton* b : levelButtons)
        delete b;
    for (TextRadioButton* b : modeButtons)
        delete b;
    delete levelGroup;
    delete modeGroup;
}

void NewCityDialog::ShowSelection() {
    const char* row = list->GetString(-1);
    if (!row || !Preview(row, CityPreview::kTemplate))
        return;
    if (const char* format = LoadStringBuf(1310, 1))
        summary->Printf(format, preview->area);
}

int NewCityDialog::OnCommand(WORD child, LPARAM code) {
    const bool level = child >= kFirstLevelId && child < kFirstLevelId + 3;
    const bool mode = child == kDevelopId || child == kFreeId;
    if (!level && !mode)
        return CityDialog::OnCommand(child, code);
    // A radio also reports being unchecked by its group and being disabled: only a button that is
    // now checked is the player's choice.
    if (code != ((CheckBox::kChangedCode << 16) | 1))
        return 1;
    if (level) {
        // The second button, id 8450, gives 8450 - 8448 = 2, which turns 0x101 into 0x102.
        result = static_cast<uint16_t>((result & 0xFF00) | (child - (kFirstLevelId - 1)));
        return 1;
    }
    const bool free = child == kFreeId;
    // Choosing free development turns 0x102 into 0x202. Going back gives 0x102 again, with the
    // earlier difficulty still in the low byte as its buttons are enabled once more.
    result = static_cast<uint16_t>((result & 0x00FF) | (free ? 0x200 : 0x100));
    // Free development has no difficulty.
    for (TextRadioButton* b : levelButtons)
        b->SetEnabled(free ? 0 : 1);
    return 1;
}
