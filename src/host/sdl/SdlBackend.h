// The back end for play: one SDL2 window (desktop full screen at the display mode's logical
// size, or a plain window with ZORVANE_WINDOWED=1), a streaming texture, an audio device.
#pragma once

#include "host/Backend.h"
#include "host/FramePresenter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace host {

class SdlBackend : public Backend {
public:
    SdlBackend();
    ~SdlBackend() override;

    bool OpenWindow(const std::string& titleUtf8, int width, int height) override;
    void CloseWindow() override;
    bool HasWindow() const override { return window_ != nullptr; }
    bool SetDisplaySize(int width, int height) override;
    void Present(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette) override;
    void SetSteadyAreas(const uint32_t* palette, const RECT* areas, int count) override {
        presenter_.SetSteadyAreas(palette, areas, count);
    }
    void PresentChanged(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette,
                        const uint8_t* changed) override;
    void PumpEvents(std::vector<MSG>& out) override;
    void WaitEvents(int timeoutMs) override;
    uint32_t Ticks() override;
    void ShowSystemCursor(bool show) override;
    bool SetCursorClip(const RECT* area) override;
    void ShowMessageBox(const std::string& titleUtf8, const std::string& textUtf8) override;
    bool OpenAudio(int sampleRate, MixCallback mix) override;
    void CloseAudio() override;
    void LockAudio() override;
    void UnlockAudio() override;

private:
    bool EnsureTexture(int width, int height);
    // Hands the clip to the window in its own pixels, which the logical size scales.
    void ApplyCursorClip();
    void Translate(const SDL_Event& e, std::vector<MSG>& out);
    WPARAM MouseKeys() const;
    LPARAM MousePoint(int x, int y) const;
    static void AudioThunk(void* self, uint8_t* stream, int len);

    // The streaming texture, a run of rows at a time.
    class TextureRows : public FramePresenter::Target {
    public:
        explicit TextureRows(SdlBackend& owner) : owner_(owner) {}
        uint32_t* LockRows(int first, int count, size_t* pitch) override;
        void UnlockRows() override;

    private:
        SdlBackend& owner_;
    };

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
    bool windowed_ = false;
    uint64_t start_ = 0;
    bool videoUp_ = false;
    uint32_t audioDevice_ = 0;
    MixCallback mix_;
    bool leftDown_ = false;
    bool rightDown_ = false;
    bool clipped_ = false;
    RECT clip_{0, 0, 0, 0};
    FramePresenter presenter_;
    TextureRows textureRows_{*this};
};

std::unique_ptr<Backend> CreateSdlBackend();

} // namespace host
