// The route editor's node panel: one node's world position, height and type, with a shift to add,
// and the node's removal, which it asks of the editor.
#pragma once

#include "ui/Form.h"

#include <cstdint>

struct RouteGraphNode;
class EditBox;
class TextButton;
class TextListBox;

class NodeTypePanel : public Form {
public:
    static constexpr int32_t kWidth = 240;
    static constexpr int32_t kHeight = 210;
    static constexpr uint16_t kOkId = 20001;
    static constexpr uint16_t kAbortId = 20002;
    static constexpr uint16_t kRemoveId = 20003;

    NodeTypePanel(int32_t x, int32_t y, RouteGraphNode* node, Control* parent);
    ~NodeTypePanel() override;

    int OnCommand(WORD id, LPARAM code) override;
    // A typed number: decimal, 0 when it is none.
    static int32_t Number(const char* text);

    RouteGraphNode* node = nullptr;
    EditBox* worldX = nullptr;
    EditBox* worldY = nullptr;
    EditBox* height = nullptr;
    EditBox* shiftX = nullptr;
    EditBox* shiftY = nullptr;
    TextListBox* typeList = nullptr;
    TextButton* removeButton = nullptr;
    TextButton* okButton = nullptr;
    TextButton* abortButton = nullptr;
};
