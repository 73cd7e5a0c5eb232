#include "platform/text/KeywordList.h"

#include <cstring>

KeywordList::KeywordList() : words(10, 5, sizeof(Word)) {}

KeywordList::~KeywordList() {
    for (int32_t i = 0; i < words.count; ++i)
        delete[] At(i).text;
}

void KeywordList::Add(const char* word, uint32_t id) {
    if (!word || !*word)
        return; // an empty word could never complete
    size_t n = std::strlen(word);
    Word entry{new char[n + 1], static_cast<uint32_t>(n), 0, id};
    std::memcpy(entry.text, word, n + 1);
    int32_t before = words.count;
    words.Add(&entry);
    if (words.count == before)
        delete[] entry.text; // the list could not grow
}

int32_t KeywordList::FeedChar(uint8_t c) {
    for (int32_t i = 0; i < words.count; ++i) {
        Word& w = At(i);
        if (static_cast<uint8_t>(w.text[w.progress]) == c) {
            if (static_cast<uint32_t>(++w.progress) == w.length) {
                w.progress = 0;
                return static_cast<int32_t>(w.id);
            }
        } else {
            w.progress = static_cast<uint8_t>(w.text[0]) == c ? 1 : 0;
        }
    }
    return -1;
}
