// Words matched character by character as they are typed, without an input field.
#pragma once

#include "platform/memory/BlockSlot.h"

#include <cstdint>

class KeywordList {
public:
    KeywordList();
    virtual ~KeywordList();
    KeywordList(const KeywordList&) = delete;
    KeywordList& operator=(const KeywordList&) = delete;

    // Appends a copy of the word (compared byte by byte, case-sensitive).
    void Add(const char* word, uint32_t id);
    // The id of the word this character completes, or -1. The first word completed stops the walk: the
    // words after it do not see the character.
    int32_t FeedChar(uint8_t c);

    struct Word {
        char* text;
        uint32_t length;
        int32_t progress;
        uint32_t id;
    };
    Word& At(int32_t index) const { return reinterpret_cast<Word*>(words.data)[index]; }
    int32_t Count() const { return words.count; }

private:
    BlockSlot words;
};
