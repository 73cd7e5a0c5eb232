#include "platform/text/StringResources.h"

#include "host/StringTable.h"
#include "platform/WinProc.h"

#include <cstring>

namespace {

char SharedBuffer1[StringBufferSize];
char SharedBuffer2[StringBufferSize];

} // namespace

char* LoadStringBuf(UINT number, char* buffer) {
    if (number == 0 || !buffer)
        return nullptr;
    return LoadStringA(AppInstance, number, buffer, StringBufferSize) > 0 ? buffer : nullptr;
}

char* LoadStringBuf(UINT number, int which) {
    if (which != 1 && which != 2)
        return nullptr;
    return LoadStringBuf(number, which == 1 ? SharedBuffer1 : SharedBuffer2);
}

char* LoadStringCopy(UINT number) {
    const char* text = LoadStringBuf(number, 1);
    if (!text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

void StrCatStringId(char* string, UINT number) {
    if (const char* text = LoadStringBuf(number, 1))
        std::strcat(string, text);
}

void StrCpyStringId(char* string, UINT number) {
    if (const char* text = LoadStringBuf(number, 1))
        std::strcpy(string, text);
}
