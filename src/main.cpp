// Chooses the back end, enters the data folder and runs the program.
#include "host/Backend.h"
#include "host/Startup.h"
#include "host/headless/HeadlessBackend.h"
#include "host/sdl/SdlBackend.h"
#include "shell/EntryPoint.h"

#include <cstdlib>
#include <cstring>

namespace {

// A headless run of the real program: ZORVANE_HEADLESS_FRAMES=N closes the window after N frames.
std::unique_ptr<host::Backend> MakeHeadless() {
    auto backend = std::make_unique<host::HeadlessBackend>();
    uint64_t frames = 0;
    if (const char* env = std::getenv("ZORVANE_HEADLESS_FRAMES"))
        frames = std::strtoull(env, nullptr, 10);
    backend->SetAutoRun(frames);
    return backend;
}

} // namespace

int main(int argc, char** argv) {
    const char* hostName = std::getenv("ZORVANE_HOST");
    if (hostName && std::strcmp(hostName, "headless") == 0)
        host::SetBackend(MakeHeadless());
    else
        host::SetBackend(host::CreateSdlBackend());

    if (!host::EnterDataFolder()) {
        host::SetBackend(nullptr);
        return 2;
    }
    static char module;
    char* commandLine = argc > 1 ? argv[1] : const_cast<char*>("");
    int result = WinMain(reinterpret_cast<HINSTANCE>(&module), nullptr, commandLine, SW_SHOWDEFAULT);
    host::SetBackend(nullptr);
    // WinMain answers 0 when the window could not be made or a fatal error ended the run.
    return result == 0 ? 1 : 0;
}
