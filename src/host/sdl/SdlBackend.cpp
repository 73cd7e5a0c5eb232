/*
 * Plays the program through SDL2 while speaking Windows messages to it. PumpEvents drains SDL's
 * queue through Translate, which turns events into MSGs; PresentChanged has the presenter write
 * rows into a streaming texture and then draws that texture scaled to the window. The video part
 * starts with the first OpenWindow and stays up until the destructor, while the audio part lives
 * as long as its device. Sound is mixed on SDL's own audio thread, so state shared with the
 * callback must be changed between LockAudio and UnlockAudio. Whenever the texture is lost or
 * replaced, the presenter must forget what it last sent.
 */
#include "host/sdl/SdlBackend.h"

#include "host/FrameConvert.h"

#include "host/Charset.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

// Letters and digits are their upper-case ASCII codes, as on Windows.
WPARAM VirtualKey(SDL_Keycode k) {
    // SDL's codes for letters are the lower-case ASCII ones, so SDLK_c, two past SDLK_a, gives
    // 'C'.
    if (k >= SDLK_a && k <= SDLK_z)
        return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9)
        return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return VK_F1 + (k - SDLK_F1);
    switch (k) {
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    // 0 stands for a key without a counterpart here; Translate sends no key message for it.
    default:
        return 0;
    }
}

// The keys for which Windows' translation also gives a character.
WPARAM KeyChar(WPARAM vk) {
    // SDL sends no text event for these keys, so Translate makes their WM_CHAR itself; other
    // characters come by SDL_TEXTINPUT and would be doubled if listed here.
    switch (vk) {
    case VK_RETURN:
    case VK_BACK:
    case VK_ESCAPE:
        return vk;
    default:
        return 0;
    }
}

MSG Message(UINT message, WPARAM wParam, LPARAM lParam, uint32_t time) {
    return {nullptr, message, wParam, lParam, time, {0, 0}};
}

} // namespace

SdlBackend::SdlBackend() {
    // Starts no subsystem yet; video and audio are brought up when a window or a device is first
    // asked for.
    SDL_Init(0);
    start_ = SDL_GetTicks64();
    const char* w = std::getenv("ZORVANE_WINDOWED");
    windowed_ = w && std::strcmp(w, "1") == 0;
}

SdlBackend::~SdlBackend() {
    // Audio goes first, as its callback uses this object from another thread; SDL_Quit must come
    // after the window and device are gone.
    CloseAudio();
    CloseWindow();
    SDL_Quit();
}

bool SdlBackend::OpenWindow(const std::string& titleUtf8, int width, int height) {
    if (window_ || width <= 0 || height <= 0)
        return false;
    // Stays set when the window closes, so a later OpenWindow does not start video again.
    if (!videoUp_) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::fprintf(stderr, "zorvane: no display: %s\n", SDL_GetError());
            return false;
        }
        videoUp_ = true;
    }
    // Read when a texture is made, so it must be set before EnsureTexture runs; it keeps scaled
    // pixels hard-edged.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    Uint32 flags = SDL_WINDOW_SHOWN | (windowed_ ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    window_ = SDL_CreateWindow(titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
    if (!window_) {
        std::fprintf(stderr, "zorvane: cannot open the window: %s\n", SDL_GetError());
        return false;
    }
    // An accelerated renderer in step with the screen is tried first, then the software one; with
    // neither, the window is taken down again so that HasWindow answers false.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_)
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        std::fprintf(stderr, "zorvane: no renderer: %s\n", SDL_GetError());
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    width_ = width;
    height_ = height;
    // From here SDL scales drawing to the window with bars where the shapes differ, and gives
    // mouse events in the same logical pixels.
    SDL_RenderSetLogicalSize(renderer_, width, height);
    // Black stays the draw colour, so the clear in PresentChanged paints the bars black too.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    SDL_StartTextInput();
    // A clip set before there was a window could only be remembered; it takes effect now.
    ApplyCursorClip();
    return true;
}

void SdlBackend::CloseWindow() {
    // The texture that held the last picture goes away, so a later window must start from a whole
    // frame. Below, the texture goes before its renderer and the renderer before its window.
    presenter_.Forget();
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    textureWidth_ = textureHeight_ = 0;
}

bool SdlBackend::SetDisplaySize(int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    width_ = width;
    height_ = height;
    if (!window_)
        return true;
    if (windowed_)
        SDL_SetWindowSize(window_, width, height);
    bool sized = SDL_RenderSetLogicalSize(renderer_, width, height) == 0;
    // The old clip may reach past the new size: it is cut to fit, or dropped when CutToDisplay
    // refuses it.
    if (clipped_ && !CutToDisplay(&clip_, width, height))
        clipped_ = false;
    // Needed even for an unchanged clip, since the scale from logical to window pixels is now
    // another.
    ApplyCursorClip();
    return sized;
}

bool SdlBackend::SetCursorClip(const RECT* area) {
    if (!area) {
        clipped_ = false;
    } else {
        // The copy keeps the clip in force untouched when the new area is refused.
        RECT cut = *area;
        if (!CutToDisplay(&cut, width_, height_))
            return false;
        clip_ = cut;
        clipped_ = true;
    }
    ApplyCursorClip();
    return true;
}

void SdlBackend::ApplyCursorClip() {
    if (!window_ || !renderer_)
        return;
    if (!clipped_) {
        SDL_SetWindowMouseRect(window_, nullptr);
        return;
    }
    int left = 0, top = 0, right = 0, bottom = 0;
    // Both corners are mapped: with 640x480 shown in a 1280x960 window, a clip from (10, 20) to
    // (110, 120) becomes a rectangle at (20, 40), 200 wide and 200 high.
    SDL_RenderLogicalToWindow(renderer_, static_cast<float>(clip_.left), static_cast<float>(clip_.top), &left,
                              &top);
    SDL_RenderLogicalToWindow(renderer_, static_cast<float>(clip_.right), static_cast<float>(clip_.bottom),
                              &right, &bottom);
    // Scaling down may round a narrow clip to nothing, so each side is held to at least one pixel.
    SDL_Rect r{left, top, std::max(1, right - left), std::max(1, bottom - top)};
    SDL_SetWindowMouseRect(window_, &r);
}

// Keeps the texture while the frame size stays the same, else makes a new one. The recorded size
// is 0 when there is no texture. A new texture holds no earlier picture, so the caller must have
// the presenter forget first.
bool SdlBackend::EnsureTexture(int width, int height) {
    if (texture_ && textureWidth_ == width && textureHeight_ == height)
        return true;
    if (texture_)
        SDL_DestroyTexture(texture_);
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    textureWidth_ = texture_ ? width : 0;
    textureHeight_ = texture_ ? height : 0;
    return texture_ != nullptr;
}

void SdlBackend::Present(const uint8_t* pixels, int pitch, int width, int height, const uint32_t* palette) {
    PresentChanged(pixels, pitch, width, height, palette, nullptr);
}

uint32_t* SdlBackend::TextureRows::LockRows(int first, int count, size_t* pitch) {
    // A full-width band of rows; the pointer handed back is the start of row `first`, not of the
    // texture. SDL does not promise the old pixels in locked memory, so the whole band has to be
    // written.
    const SDL_Rect rows{0, first, owner_.textureWidth_, count};
    void* out = nullptr;
    int outPitch = 0;
    // Null tells the presenter that the rows could not be had; the pitch is then left unset.
    if (SDL_LockTexture(owner_.texture_, &rows, &out, &outPitch) != 0)
        return nullptr;
    *pitch = static_cast<size_t>(outPitch);
    return static_cast<uint32_t*>(out);
}

void SdlBackend::TextureRows::UnlockRows() {
    SDL_UnlockTexture(owner_.texture_);
}

// Only the rows that changed are converted, straight into the texture, and only they are sent on to
// the driver; the renderer keeps the rest of the texture as it was.
void SdlBackend::PresentChanged(const uint8_t* pixels, int pitch, int width, int height,
                                const uint32_t* palette, const uint8_t* changed) {
    if (!renderer_ || !pixels || !palette || width <= 0 || height <= 0 || pitch < width)
        return;
    // Must come before EnsureTexture, which brings the recorded size up to date and so hides the
    // change.
    if (!texture_ || textureWidth_ != width || textureHeight_ != height)
        presenter_.Forget();
    if (!EnsureTexture(width, height))
        return;
    presenter_.Present(pixels, pitch, width, height, palette, changed, textureRows_);
    // The whole window is drawn afresh even when few rows changed, because the back buffer's
    // content is not kept after a present.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

// The buttons come from what Translate has recorded, Shift and Ctrl from SDL's state at the moment
// of the call.
WPARAM SdlBackend::MouseKeys() const {
    WPARAM keys = 0;
    if (leftDown_)
        keys |= MK_LBUTTON;
    if (rightDown_)
        keys |= MK_RBUTTON;
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT)
        keys |= MK_SHIFT;
    if (mod & KMOD_CTRL)
        keys |= MK_CONTROL;
    return keys;
}

// The renderer's logical size turns window pixels into display-mode pixels; the bars beside a
// letterboxed picture are held to its edge.
LPARAM SdlBackend::MousePoint(int x, int y) const {
    // At width 640, x = -12 gives 0 and x = 700 gives 639. The inner max keeps the upper bound
    // from falling below 0, which std::clamp does not allow.
    x = std::clamp(x, 0, std::max(0, width_ - 1));
    y = std::clamp(y, 0, std::max(0, height_ - 1));
    LPARAM point = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
    // The window's mouse rectangle holds the pointer; scaling can still round a pixel outside.
    return clipped_ ? ClampPointTo(point, clip_) : point;
}

void SdlBackend::Translate(const SDL_Event& e, std::vector<MSG>& out) {
    // The stamp is the time of translation, shared by the messages made from one event.
    uint32_t now = Ticks();
    switch (e.type) {
    case SDL_QUIT:
        // Only a request: the window stays until CloseWindow is called.
        out.push_back(Message(WM_CLOSE, 0, 0, now));
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            out.push_back(Message(WM_ACTIVATEAPP, 1, 0, now));
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            out.push_back(Message(WM_ACTIVATEAPP, 0, 0, now));
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The texture's picture may be gone: the next frame is converted whole.
        presenter_.Forget();
        break;
    case SDL_MOUSEMOTION:
        out.push_back(Message(WM_MOUSEMOVE, MouseKeys(), MousePoint(e.motion.x, e.motion.y), now));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        UINT message;
        if (e.button.button == SDL_BUTTON_LEFT) {
            // Recorded before MouseKeys is called, so a press carries its own button's flag and a
            // release no longer does, as on Windows.
            leftDown_ = down;
            message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
            rightDown_ = down;
            message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        } else {
            // Other buttons leave the switch without a message.
            break;
        }
        out.push_back(Message(message, MouseKeys(), MousePoint(e.button.x, e.button.y), now));
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        WPARAM vk = VirtualKey(e.key.keysym.sym);
        // The text such a key types still comes through SDL_TEXTINPUT.
        if (vk == 0)
            break;
        if (e.type == SDL_KEYDOWN) {
            // Repeat count 1; bit 30 tells a held key's repeats.
            LPARAM flags = 1 | (e.key.repeat ? (LPARAM{1} << 30) : 0);
            out.push_back(Message(WM_KEYDOWN, vk, flags, now));
            // WM_CHAR follows its WM_KEYDOWN directly, the order Windows' own translation gives.
            if (WPARAM c = KeyChar(vk))
                out.push_back(Message(WM_CHAR, c, flags, now));
        } else {
            // Repeat count 1, with bits 30 and 31 set: the key was down before and is now being
            // released.
            out.push_back(Message(WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u), now));
        }
        break;
    }
    case SDL_TEXTINPUT: {
        // An input method's text arrives as Big5 bytes, lead byte first, one message each.
        std::string bytes = Utf8ToCp950(e.text.text);
        // Unsigned, so that a byte of 0x80 or more does not become a huge WPARAM by sign
        // extension.
        for (unsigned char c : bytes)
            out.push_back(Message(WM_CHAR, c, 1, now));
        break;
    }
    default:
        break;
    }
}

void SdlBackend::PumpEvents(std::vector<MSG>& out) {
    if (!videoUp_)
        return;
    SDL_Event e;
    // Empties the queue in one call; messages are added behind those already in `out`.
    while (SDL_PollEvent(&e))
        Translate(e, out);
}

void SdlBackend::WaitEvents(int timeoutMs) {
    if (!videoUp_)
        return;
    // A negative timeout waits without limit. The null event leaves what arrived in the queue, for
    // PumpEvents to take.
    if (timeoutMs < 0)
        SDL_WaitEvent(nullptr);
    else
        SDL_WaitEventTimeout(nullptr, timeoutMs);
}

uint32_t SdlBackend::Ticks() {
    // Counts from construction and, cut to 32 bits, wraps after about 49.7 days; compare times by
    // their difference.
    return static_cast<uint32_t>(SDL_GetTicks64() - start_);
}

void SdlBackend::ShowSystemCursor(bool show) {
    if (videoUp_)
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void SdlBackend::ShowMessageBox(const std::string& titleUtf8, const std::string& textUtf8) {
    // Also to the error stream, so the text is kept where no box can be shown.
    std::fprintf(stderr, "[%s] %s\n", titleUtf8.c_str(), textUtf8.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, titleUtf8.c_str(), textUtf8.c_str(), window_);
}

// Called on SDL's audio thread. The length is in bytes and a stereo 16-bit frame takes 4, so 4096
// bytes ask for 1024 frames.
void SdlBackend::AudioThunk(void* self, uint8_t* stream, int len) {
    auto* b = static_cast<SdlBackend*>(self);
    if (b->mix_)
        b->mix_(reinterpret_cast<int16_t*>(stream), len / 4);
    else
        std::memset(stream, 0, static_cast<size_t>(len));
}

bool SdlBackend::OpenAudio(int sampleRate, MixCallback mix) {
    if (audioDevice_ != 0 || sampleRate <= 0 || !mix)
        return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "zorvane: no sound: %s\n", SDL_GetError());
        return false;
    }
    // In place before the device exists, so the callback finds it from its first call.
    mix_ = std::move(mix);
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // Frames per callback: at 44100 Hz about 23 ms of sound.
    want.samples = 1024;
    want.callback = &SdlBackend::AudioThunk;
    want.userdata = this;
    // No changes allowed: SDL converts to whatever the device takes.
    audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (audioDevice_ == 0) {
        std::fprintf(stderr, "zorvane: no sound device: %s\n", SDL_GetError());
        // Undoes both earlier steps, so that a later OpenAudio starts afresh.
        mix_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens a device paused; this starts the callbacks.
    SDL_PauseAudioDevice(audioDevice_, 0);
    return true;
}

void SdlBackend::CloseAudio() {
    if (audioDevice_ == 0)
        return;
    // Closing ends the callbacks, and only then may mix_ be cleared without the lock.
    SDL_CloseAudioDevice(audioDevice_);
    audioDevice_ = 0;
    mix_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlBackend::LockAudio() {
    // Holds the callback off until the matching UnlockAudio.
    if (audioDevice_ != 0)
        SDL_LockAudioDevice(audioDevice_);
}

void SdlBackend::UnlockAudio() {
    if (audioDevice_ != 0)
        SDL_UnlockAudioDevice(audioDevice_);
}

std::unique_ptr<Backend> CreateSdlBackend() {
    return std::make_unique<SdlBackend>();
}

} // namespace host
