// The keywords typed anywhere in the program: each word toggles or sets a 16-bit variable. The window
// procedure feeds it every typed character, whatever screen is current.
#pragma once

#include "platform/memory/BlockSlot.h"
#include "platform/text/KeywordList.h"

#include <cstdint>

class KeywordTable {
public:
    // Creates the word and action lists (anew, when called again).
    static void Init();
    // Binds the word to an action on the low 16 bits of the variable (a 16- or 32-bit integer): mode 0
    // XORs them with value, mode 1 stores value, other modes do nothing. Answers the action's index.
    static int32_t Register(const char* word, void* variable, uint16_t value, uint16_t mode);
    // Feeds a typed character; a completed word applies its action, and the words registered after
    // it do not see that character.
    static void OnChar(uint8_t c);

private:
    struct Action {
        void* variable;
        uint16_t value;
        uint16_t mode;
    };
    static KeywordList* words;
    static BlockSlot* actions;
};

// The developer keys and logs: set by typed keywords, 0 at start.
extern uint16_t DeveloperLevel;
