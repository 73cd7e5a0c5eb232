/*
 * Keeps heap copies of the incident texts in an array indexed by id minus the first id, where a
 * pointer from AccidentText lasts only until the next load or free.
 */
#include "simulation/incidents/AccidentTexts.h"

#include "platform/text/StringResources.h"

#include <cstring>

namespace {

char* Texts[kLastAccidentText - kFirstAccidentText + 1] = {};

} // namespace

void LoadAccidentTexts() {
    FreeAccidentTexts();
    for (unsigned id = kFirstAccidentText; id <= kLastAccidentText; ++id) {
        const char* text = LoadStringBuf(id, 1);
        // An absent or empty string leaves its slot null, which AccidentText answers with "".
        if (!text || !*text)
            continue;
        const size_t n = std::strlen(text) + 1;
        Texts[id - kFirstAccidentText] = new char[n];
        std::memcpy(Texts[id - kFirstAccidentText], text, n);
    }
}

void FreeAccidentTexts() {
    for (char*& t : Texts) {
        delete[] t;
        t = nullptr;
    }
}

const char* AccidentText(unsigned id) {
    if (id < kFirstAccidentText || id > kLastAccidentText)
        return "";
    const char* t = Texts[id - kFirstAccidentText];
    return t ? t : "";
}
