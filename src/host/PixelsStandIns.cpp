// Stands in for the back end and the window calls of the core host until they land; drop this file
// when merging the core branch.
#include "host/Backend.h"

#include <cstdio>

namespace host {
namespace {

class NullBackend : public Backend {
public:
    bool OpenWindow(const std::string&, int, int) override { return window_ = true; }
    void CloseWindow() override { window_ = false; }
    bool HasWindow() const override { return window_; }
    bool SetDisplaySize(int, int) override { return true; }
    void Present(const uint8_t*, int, int, int, const uint32_t*) override {}
    void PumpEvents(std::vector<MSG>&) override {}
    void WaitEvents(int) override {}
    uint32_t Ticks() override { return 0; }
    void ShowSystemCursor(bool) override {}
    void ShowMessageBox(const std::string&, const std::string&) override {}
    bool OpenAudio(int, MixCallback) override { return false; }
    void CloseAudio() override {}
    void LockAudio() override {}
    void UnlockAudio() override {}

private:
    bool window_ = false;
};

std::unique_ptr<Backend>& Current() {
    static std::unique_ptr<Backend> backend = std::make_unique<NullBackend>();
    return backend;
}

} // namespace

Backend& GetBackend() {
    return *Current();
}
void SetBackend(std::unique_ptr<Backend> backend) {
    Current() = std::move(backend);
}

} // namespace host

BOOL DestroyWindow(HWND) {
    return TRUE;
}
int MessageBoxA(HWND, const char*, const char*, UINT) {
    return IDOK;
}
void OutputDebugStringA(const char* text) {
    std::fputs(text ? text : "", stderr);
}
