// Blits and the frame's present against the plain memory work they stand on; each case reports its
// time as a multiple of its reference ("x_reference"), measured in the same run.
#include "host/Backend.h"
#include "host/DDraw.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int W = 800, H = 600;

// <chrono> does not build with the Big5 execution character set; the monotonic clock does the same.
double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The caller owns the returned surface and must release it.
IDirectDrawSurface* MakeSurface(IDirectDraw* dd) {
    DDSURFACEDESC d{};
    d.dwSize = 108;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    d.dwWidth = W;
    d.dwHeight = H;
    IDirectDrawSurface* s = nullptr;
    dd->CreateSurface(&d, &s, nullptr);
    // As 7 is odd, the bytes run through all 256 values before repeating. With key 0, one byte in
    // 256 is therefore transparent, at offsets 0, 256, 512 and so on.
    for (int i = 0; i < s->Pitch() * H; ++i)
        s->Bits()[i] = static_cast<uint8_t>(i * 7);
    return s;
}

// Seconds per run of `work`, averaged over enough runs to be steady.
template <typename F> double SecondsPer(F work) {
    // The clock is read only before and after all the runs, so the cost of reading it is spread
    // over 200 of them.
    constexpr int runs = 200;
    const double start = Now();
    for (int i = 0; i < runs; ++i)
        work();
    return (Now() - start) / runs;
}

// Times the library's own loop with the same clock as SecondsPer, so that the two results can be
// divided. The count is kept by hand, and a loop that never ran divides by 1 instead of 0.
template <typename F> double TimeLoop(benchmark::State& state, F work) {
    const double start = Now();
    int64_t n = 0;
    for (auto _ : state) {
        work();
        ++n;
    }
    return (Now() - start) / static_cast<double>(n ? n : 1);
}

// The argument picks the blit: 0 copies every pixel, 1 skips those equal to the source key. The
// memcpy reference is measured first, in the same call, so both times come from the same machine
// state as nearly as possible.
void BM_BltAgainstMemcpy(benchmark::State& state) {
    IDirectDraw* dd = nullptr;
    DirectDrawCreate(nullptr, &dd, nullptr);
    IDirectDrawSurface* src = MakeSurface(dd);
    IDirectDrawSurface* dst = MakeSurface(dd);
    DDCOLORKEY key{0, 0};
    src->SetColorKey(DDCKEY_SRCBLT, &key);
    // The key is set on the source in both cases, but takes part only when DDBLT_KEYSRC is given.
    const DWORD flags = state.range(0) ? DDBLT_KEYSRC | DDBLT_WAIT : DDBLT_WAIT;
    // The buffers are as large as a surface with its row padding. Both are filled here, so their
    // memory has already been written once before the reference is timed.
    std::vector<uint8_t> a(static_cast<size_t>(src->Pitch()) * H, 1), b(a.size());
    const double reference = SecondsPer([&] {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::ClobberMemory();
    });
    const double blit = TimeLoop(state, [&] {
        dst->Blt(nullptr, src, nullptr, flags, nullptr);
        benchmark::ClobberMemory();
    });
    state.counters["x_reference"] = blit / reference;
    // Counts visible pixels at one byte each, so any row padding that the memcpy also copies is
    // left out.
    state.SetBytesProcessed(state.iterations() * W * H);
    state.SetLabel(state.range(0) ? "source key vs memcpy" : "plain vs memcpy");
    src->Release();
    dst->Release();
    dd->Release();
}
BENCHMARK(BM_BltAgainstMemcpy)->Arg(0)->Arg(1);

// A back end that turns each frame into 0x00RRGGBB pixels, as a streaming texture receives them.
class ConvertingBackend : public host::Backend {
public:
    // The assignment is meant: it records the window as open and reports success in one step.
    bool OpenWindow(const std::string&, int, int) override { return window_ = true; }
    void CloseWindow() override {}
    bool HasWindow() const override { return window_; }
    bool SetDisplaySize(int, int) override { return true; }
    void Present(const uint8_t* pixels, int pitch, int w, int h, const uint32_t* palette) override {
        // Allocates on the first frame only; later frames of the same size reuse the buffer, so
        // the loop times conversion and not allocation.
        out_.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            // Source rows are `pitch` bytes apart while the output rows are packed, w pixels each,
            // so the two offsets differ whenever the pitch is wider than the picture.
            const uint8_t* row = pixels + static_cast<size_t>(y) * pitch;
            uint32_t* o = &out_[static_cast<size_t>(y) * w];
            for (int x = 0; x < w; ++x)
                o[x] = palette[row[x]];
        }
        // Nothing else reads the pixels, so without this the compiler could drop the conversion.
        benchmark::DoNotOptimize(out_.data());
    }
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
    std::vector<uint32_t> out_;
};

// Compares a whole flip with a bare palette lookup over the same number of pixels, 800 x 600 =
// 480000. What x_reference shows above 1 is the cost of everything around the lookup.
void BM_PresentAgainstPaletteConversion(benchmark::State& state) {
    // Installed before any display call, so that the display mode and the frames go to this back
    // end.
    host::SetBackend(std::make_unique<ConvertingBackend>());
    IDirectDraw* dd = nullptr;
    DirectDrawCreate(nullptr, &dd, nullptr);
    dd->SetDisplayMode(W, H, 8);
    DDSURFACEDESC d{};
    d.dwSize = 108;
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    d.dwBackBufferCount = 1;
    IDirectDrawSurface* primary = nullptr;
    dd->CreateSurface(&d, &primary, nullptr);
    PALETTEENTRY entries[256];
    // Each entry gets its own colour; entry 100, for example, is red 100, green 155, blue 50.
    for (int i = 0; i < 256; ++i)
        entries[i] = PALETTEENTRY{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    IDirectDrawPalette* palette = nullptr;
    dd->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr);
    primary->SetPalette(palette);

    std::vector<uint8_t> frame(W * H);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i * 13);
    uint32_t rgb[256];
    // The table is made once outside the timed work, so the reference holds only the lookups and
    // stores.
    palette->ToRgb(rgb);
    std::vector<uint32_t> out(W * H);
    const double reference = SecondsPer([&] {
        for (size_t i = 0; i < frame.size(); ++i)
            out[i] = rgb[frame[i]];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
    const double present = TimeLoop(state, [&] { primary->Flip(nullptr, DDFLIP_WAIT); });
    state.counters["x_reference"] = present / reference;
    state.SetItemsProcessed(state.iterations() * W * H);
    state.SetLabel("flip and present vs palette conversion");
    palette->Release();
    primary->Release();
    dd->Release();
}
BENCHMARK(BM_PresentAgainstPaletteConversion);

} // namespace
