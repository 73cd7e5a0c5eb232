// Shared fixtures of the map tests: a display on the recording back end in a fresh folder, projection
// state restored after each test, and small file writers.
#pragma once

#include "platform/graphics/Display.h"
#include "support/PixelsTestSupport.h"
#include "world/mapview/MapView.h"
#include "world/units/NodeUnitClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline void SetProjection(int zoom, int rotation) {
    MapView::SetZoomLevel(zoom);
    MapView::SetRotation(rotation);
}

class MapTest : public testing::Test {
protected:
    void SetUp() override {
        host::SetBackend(std::make_unique<pixtest::RecordingBackend>());
        ASSERT_EQ(1, InitDirectDraw(800, 600, 8));
        SetProjection(1, 0);
        ScreenClipRect = RECT{0, 0, 800, 600};
        ScreenFullRect = ScreenClipRect;
        TheMapView.Release();
        NodeUnitPool.Reset();
    }
    void TearDown() override {
        TheMapView.Release();
        TheMapView.ReleaseSingleUnits();
        NodeUnitPool.Reset();
        SetProjection(1, 0);
        ReleaseDirectDraw();
    }
    std::string Log() const { return pixtest::ReadText("error.lst"); }

    pixtest::TempFolder folder_;
};

// An image record of a headerless picture pack.
inline void AddImage(std::vector<uint8_t>& out, int w, int h, uint8_t fill) {
    pixtest::Le32(out, static_cast<uint32_t>(w));
    pixtest::Le32(out, static_cast<uint32_t>(h));
    pixtest::Le32(out, 1);
    out.insert(out.end(), static_cast<size_t>(w) * h, fill);
    pixtest::Le32(out, 0);
}
