// Clocks, the named mutex, message boxes and debug output.
#include "host/Backend.h"
#include "host/Charset.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct NamedMutex {
    std::string name;
};

std::vector<std::unique_ptr<NamedMutex>>& Mutexes() {
    static std::vector<std::unique_ptr<NamedMutex>> mutexes;
    return mutexes;
}

} // namespace

// One clock for both names: milliseconds since program start.
DWORD GetTickCount() {
    return host::GetBackend().Ticks();
}
DWORD timeGetTime() {
    return host::GetBackend().Ticks();
}

// The program never looks at whether another instance holds the name, so the mutex is only
// a handle that lives until it is closed.
HANDLE CreateMutexA(void*, BOOL, const char* name) {
    Mutexes().push_back(std::make_unique<NamedMutex>(NamedMutex{name ? name : ""}));
    return Mutexes().back().get();
}

BOOL CloseHandle(HANDLE h) {
    auto& m = Mutexes();
    for (auto it = m.begin(); it != m.end(); ++it) {
        if (it->get() == h) {
            m.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT) {
    host::GetBackend().ShowMessageBox(host::Cp950ToUtf8(caption ? caption : ""),
                                      host::Cp950ToUtf8(text ? text : ""));
    // The program's only box is the fatal report, a plain OK box.
    return IDOK;
}

void OutputDebugStringA(const char* text) {
    if (!text)
        return;
    std::string utf8 = host::Cp950ToUtf8(text);
    std::fputs(utf8.c_str(), stderr);
}
