// Tests of the window procedure and the loop: a fresh temp folder as the current folder (the
// debug log lands there), the main window on the headless host, and a receiver that records.
#pragma once

#include "host/Window.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/MsgReceiver.h"
#include "platform/WinProc.h"
#include "ui/AppWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Seen&) const = default;
};

// The four little-endian bytes of v, as the binary formats hold a 32-bit word.
inline std::string U32(uint32_t v) {
    std::string s(4, 0);
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

inline std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{" << s.message << ", " << s.wParam << ", " << s.lParam << "}";
}

// Records every message it is given, then dispatches it as usual.
template <typename Base> class Recording : public Base {
public:
    int OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        seen.push_back({message, wParam, lParam});
        return Base::OnMessage(window, message, wParam, lParam);
    }
    std::vector<Seen> seen;
};
// Its own parent, so commands it does not take stop with it.
struct RecordingReceiver : Recording<MsgReceiver> {
    RecordingReceiver() { parent = this; }
};
using FakeTopWindow = Recording<AppWindow>;

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        char name[] = "/tmp/zv-shell-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(name));
        dir_ = name;
        std::filesystem::current_path(dir_);
        // A screen that reads the options must never touch the user's own file.
        setenv("ZORVANE_REGISTRY", (dir_ / "registry").c_str(), 1);
        // A test may have closed the window that takes the input.
        if (!IsWindow(MainWindow) || !host::InputWindow()) {
            ASSERT_EQ(1, InitWindow(nullptr, SW_SHOW));
        }
        TraceFrame = 0;
        DeliverAll();
        std::filesystem::remove("error.lst");
    }
    void TearDown() override {
        TraceFrame = 0;
        DeliverAll();
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }

    // Dispatches everything that waits, as the loop would, and returns how many were dispatched.
    static int DeliverAll() {
        int n = 0;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT)
                continue;
            DispatchMessageA(&m);
            ++n;
        }
        return n;
    }

    static std::string Log() {
        std::ifstream f("error.lst", std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

    static host::HeadlessBackend& Host() { return *host::Headless(); }

private:
    std::filesystem::path old_;
    std::filesystem::path dir_;
};
