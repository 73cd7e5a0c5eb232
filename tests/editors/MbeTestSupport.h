// Fixtures of the building editor tests: an edit view of the editor's capacities on the headless
// display, with a module list of a given length.
#pragma once

#include "support/UiFixture.h"

#include "editors/mbe/MbeEditView.h"
#include "editors/mbe/MbeModuleRecord.h"
#include "platform/FileData.h"
#include "platform/graphics/Display.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace mbetest {

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A w x h sprite of one palette index, as the map's catalogue holds them.
inline FileData* MakeSprite(int w, int h) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(w, h, -1, DDSCAPS_SYSTEMMEMORY);
    DDSURFACEDESC desc{};
    const RECT all{0, 0, w, h};
    FileData* f = FileData::FileDataFromSurface(s, &all, &desc, 0, DDSCAPS_SYSTEMMEMORY);
    s->Release();
    return f;
}

// The first line of a building description the editor writes.
inline const std::string kHeader = "ZORVA DESCRIPTION 101 TYPE: MODULEBUILDING-B\n";

inline uint16_t Cell(int number, int mark, int direction) {
    return MbeEditView::MakeCell(number, mark, direction);
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    const std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace mbetest

class MbeTest : public UiTest {
protected:
    static constexpr int kModules = 20;

    void SetUp() override {
        UiTest::SetUp();
        std::filesystem::create_directories("Description");
        std::filesystem::remove("error.lst"); // the display's set-up line
        records_.resize(kModules);
    }
    void TearDown() override {
        views_.clear();
        UiTest::TearDown();
    }

    // The editor's main view: 100 x 100 cells, 50 floors, with its information record.
    MbeEditView& View(uint16_t flags = MbeEditView::kKeepsInfo | MbeEditView::kPassMoves, int xCap = 100,
                      int yCap = 100, int floorCap = 50) {
        views_.push_back(
            std::make_unique<MbeEditView>(0, 0, 800, 500, 64, 32, xCap, yCap, floorCap, flags, 237));
        MbeEditView& v = *views_.back();
        v.Modules = records_.data();
        v.ModuleCount = kModules;
        return v;
    }

    // A building of x by y cells and the floors' cumulative tops.
    static void Shape(MbeEditView& v, int x, int y, const std::vector<int>& tops) {
        v.SetSize(MbeEditView::kAxisX, x);
        v.SetSize(MbeEditView::kAxisY, y);
        v.SetSize(MbeEditView::kAxisFloorCount, static_cast<int>(tops.size()));
        for (size_t f = 0; f < tops.size(); ++f)
            v.FloorTop[f] = static_cast<uint16_t>(tops[f]);
    }

    static std::vector<int> Tops(const MbeEditView& v) {
        return std::vector<int>(v.FloorTop.begin(), v.FloorTop.begin() + v.Floors);
    }

    std::vector<MbeModuleRecord> records_;
    std::vector<std::unique_ptr<MbeEditView>> views_;
};
