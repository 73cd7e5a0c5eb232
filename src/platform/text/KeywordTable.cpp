#include "platform/text/KeywordTable.h"

#include <bit>
#include <cstring>

uint16_t DeveloperLevel = 0;

static_assert(std::endian::native == std::endian::little, "a variable's low 16 bits are its first two bytes");

KeywordList* KeywordTable::words = nullptr;
BlockSlot* KeywordTable::actions = nullptr;

void KeywordTable::Init() {
    delete words;
    delete actions;
    words = new KeywordList();
    actions = new BlockSlot(10, 5, sizeof(Action));
}

int32_t KeywordTable::Register(const char* word, void* variable, uint16_t value, uint16_t mode) {
    if (!words)
        Init();
    Action action{variable, value, mode};
    int32_t index = actions->count;
    actions->Add(&action);
    if (actions->count == index)
        return -1;
    words->Add(word, static_cast<uint32_t>(index));
    return index;
}

void KeywordTable::OnChar(uint8_t c) {
    if (!words)
        return;
    int32_t id = words->FeedChar(c);
    if (id < 0 || id >= actions->count)
        return;
    Action action;
    std::memcpy(&action, actions->At(id), sizeof action);
    if (!action.variable || action.mode > 1)
        return;
    uint16_t low;
    std::memcpy(&low, action.variable, sizeof low);
    low = action.mode == 0 ? static_cast<uint16_t>(low ^ action.value) : action.value;
    std::memcpy(action.variable, &low, sizeof low);
}
