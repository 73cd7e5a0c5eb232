#include "host/FrameConvert.h"
#include "host/FramePresenter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> Palette(uint32_t seed) {
    std::vector<uint32_t> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = 0xAB000000u | (static_cast<uint32_t>(i) * 0x010203u + seed);
    return palette;
}

uint32_t Want(const std::vector<uint32_t>& palette, uint8_t index) {
    return 0xFF000000u | (palette[index] & 0xFFFFFFu);
}

// A picture of width x height that counts what reaches it and can refuse to be had.
struct MemoryTarget : host::FramePresenter::Target {
    MemoryTarget(int w, int h) : width(w), pixels(static_cast<size_t>(w) * h, 0x12345678u) {}
    uint32_t* LockRows(int first, int count, size_t* pitch) override {
        if (refuse)
            return nullptr;
        rows += count;
        ++locks;
        *pitch = static_cast<size_t>(width) * 4;
        return pixels.data() + static_cast<size_t>(first) * width;
    }
    void UnlockRows() override {}
    int width;
    std::vector<uint32_t> pixels;
    int rows = 0, locks = 0;
    bool refuse = false;
};

} // namespace

// Widths around each form's step (8 plain, 64 vector), with a padded pitch on both sides.
TEST(FrameConvert, EveryFormPutsEveryPixelThroughThePaletteAtAnyWidth) {
    const std::vector<uint32_t> palette = Palette(0);
    uint32_t argb[256];
    host::OpaqueTable(palette.data(), argb);
    for (const host::ConvertForm& form : host::ConvertForms()) {
        for (int width : {1, 7, 8, 9, 17, 63, 64, 65, 127, 129, 803}) {
            const int height = 3, pitch = width + 5, outWidth = width + 2;
            std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * height);
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = static_cast<uint8_t>(i * 37 + 11 + i / 256);
            std::vector<uint32_t> out(static_cast<size_t>(outWidth) * height, 0x12345678u);
            form.convert(pixels.data(), pitch, width, height, argb, out.data(), outWidth * 4);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ(Want(palette, pixels[y * pitch + x]), out[y * outWidth + x])
                        << form.name << " " << width << " at " << x << "," << y;
                // The row's padding is left alone.
                EXPECT_EQ(0x12345678u, out[y * outWidth + width]) << form.name;
            }
        }
    }
}

// The presenter converts the marked rows only, in runs, and everything again after a new palette, a
// new size, an unmarked present or a refused picture; the picture always ends equal to the frame.
TEST(FramePresenter, ConvertsOnlyWhatChangedAndKeepsThePictureEqualToTheFrame) {
    const int w = 70, h = 9;
    std::vector<uint8_t> frame(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint32_t> palette = Palette(0);
    host::FramePresenter presenter;
    MemoryTarget target(w, h);
    auto same = [&] {
        for (int i = 0; i < w * h; ++i)
            if (target.pixels[i] != Want(palette, frame[i]))
                return false;
        return true;
    };
    std::vector<uint8_t> changed(h, 0);
    // The first frame is converted whole, whatever it marks.
    EXPECT_EQ(h, presenter.Present(frame.data(), w, w, h, palette.data(), changed.data(), target));
    EXPECT_TRUE(same());
    // A still frame converts nothing.
    EXPECT_EQ(0, presenter.Present(frame.data(), w, w, h, palette.data(), changed.data(), target));
    // Rows 2, 3 and 7 change: two runs.
    for (int y : {2, 3, 7}) {
        frame[static_cast<size_t>(y) * w + 5] ^= 0x55;
        changed[y] = 1;
    }
    target.locks = 0;
    EXPECT_EQ(3, presenter.Present(frame.data(), w, w, h, palette.data(), changed.data(), target));
    EXPECT_EQ(2, target.locks);
    EXPECT_TRUE(same());
    changed.assign(h, 0);
    // One colour changes: everything is converted again.
    palette[frame[0]] ^= 0x00010101u;
    EXPECT_EQ(h, presenter.Present(frame.data(), w, w, h, palette.data(), changed.data(), target));
    EXPECT_TRUE(same());
    // Only the alpha byte differs: the colours are the same and nothing is converted.
    for (uint32_t& c : palette)
        c ^= 0x5A000000u;
    EXPECT_EQ(0, presenter.Present(frame.data(), w, w, h, palette.data(), changed.data(), target));
    // No marks: every row.
    EXPECT_EQ(h, presenter.Present(frame.data(), w, w, h, palette.data(), nullptr, target));
    // A picture that cannot be had leaves the next frame to be converted whole.
    frame[0] ^= 1;
    changed[0] = 1;
    target.refuse = true;
    EXPECT_EQ(0, presenter.Present(frame.data(), w, w, h, palette.data(), changed.data(), target));
    target.refuse = false;
    frame[static_cast<size_t>(4) * w] ^= 1;
    changed.assign(h, 0);
    EXPECT_EQ(h, presenter.Present(frame.data(), w, w, h, palette.data(), changed.data(), target));
    EXPECT_TRUE(same());
    // Forget, and a new size, convert whole.
    presenter.Forget();
    EXPECT_EQ(h, presenter.Present(frame.data(), w, w, h, palette.data(), changed.data(), target));
    EXPECT_EQ(h - 1, presenter.Present(frame.data(), w, w, h - 1, palette.data(), changed.data(), target));
}

// The steady areas are converted through their own palette, a changed row only inside its areas,
// and a new set of areas (or none) shows the next frame whole again.
TEST(FramePresenter, SteadyAreasShowThroughTheirOwnPalette) {
    const int w = 70, h = 9;
    std::vector<uint8_t> frame(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i * 5);
    const std::vector<uint32_t> faded = Palette(0), steady = Palette(0x404040);
    host::FramePresenter presenter;
    MemoryTarget target(w, h);
    const RECT areas[2] = {{3, 1, 20, 4}, {60, 6, 90, 12}}; // the second reaches past the frame
    auto inside = [&](int x, int y) {
        for (const RECT& a : areas)
            if (x >= a.left && x < a.right && y >= a.top && y < a.bottom)
                return true;
        return false;
    };
    auto shows = [&] {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t i = frame[static_cast<size_t>(y) * w + x];
                if (target.pixels[static_cast<size_t>(y) * w + x] != Want(inside(x, y) ? steady : faded, i))
                    return false;
            }
        return true;
    };
    std::vector<uint8_t> changed(h, 0);
    presenter.Present(frame.data(), w, w, h, faded.data(), changed.data(), target);
    presenter.SetSteadyAreas(steady.data(), areas, 2);
    EXPECT_EQ(h, presenter.Present(frame.data(), w, w, h, faded.data(), changed.data(), target));
    EXPECT_TRUE(shows());
    // The same areas again keep the picture; a changed row is converted with its area.
    presenter.SetSteadyAreas(steady.data(), areas, 2);
    frame[static_cast<size_t>(2) * w + 4] ^= 0x33;
    changed[2] = 1;
    EXPECT_EQ(1, presenter.Present(frame.data(), w, w, h, faded.data(), changed.data(), target));
    EXPECT_TRUE(shows());
    // Without areas the whole frame goes through the frame's palette.
    presenter.SetSteadyAreas(nullptr, nullptr, 0);
    changed.assign(h, 0);
    EXPECT_EQ(h, presenter.Present(frame.data(), w, w, h, faded.data(), changed.data(), target));
    for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(Want(faded, frame[i]), target.pixels[i]) << i;
}
