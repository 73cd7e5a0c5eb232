// Fixtures of the building tests: sprites made in memory, catalogue kinds, and ".bbt", ".sbf" and
// ".mdl" files written field by field.
#pragma once

#include "WorldTestSupport.h"

#include "platform/FileData.h"
#include "world/CensusData.h"
#include "world/buildings/BuildingInfo.h"

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& o, const RECT& r) {
    return o << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace bt {

// A w x h sprite of one palette index, at all three zoom levels.
inline FileData* MakeSprite(int w, int h, uint8_t fill) {
    LPDIRECTDRAWSURFACE s = CreateOffscreenSurface(w, h, -1, DDSCAPS_SYSTEMMEMORY);
    ColorFill(s, fill, nullptr);
    DDSURFACEDESC desc{};
    const RECT all{0, 0, w, h};
    FileData* f = FileData::FileDataFromSurface(s, &all, &desc, 0, DDSCAPS_SYSTEMMEMORY);
    s->Release();
    FileData::SetColorKey(f, 0, -1);
    return f;
}

// Gives a catalogue kind the same sprite in all four rotations; the map view does not own it.
inline void SetKindSprite(int kind, FileData* sprite) {
    for (int r = 0; r < 4; ++r)
        TheMapView.sprites[kind][r] = sprite;
    TheMapView.loadedCount = std::max(TheMapView.loadedCount, 1);
}
inline void ClearKindSprites() {
    for (auto& kind : TheMapView.sprites)
        for (FileData*& s : kind)
            s = nullptr;
    TheMapView.loadedCount = 0;
}

inline BuildingInfo Info(uint8_t category, uint8_t zone, uint16_t capacity, uint16_t cost, uint16_t upkeep,
                         const char* name = "test") {
    BuildingInfo i{};
    std::snprintf(i.name, sizeof(i.name), "%s", name);
    i.category = category;
    i.zone = zone;
    i.capacity = capacity;
    i.cost = cost;
    i.upkeep = upkeep;
    return i;
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    pixtest::WriteAll(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// One strip record of a ".sbf": offset 0 alone, or offset, height and a w x h image of one index.
struct Strip {
    int32_t offset = 0;
    int32_t height = 0;
    int w = 0, h = 0;
    uint8_t fill = 0;
};

struct SbfSpec {
    int32_t xSize = 2, ySize = 1, directions = 1;
    BuildingInfo info{};
    std::vector<std::vector<Strip>> strips; // per direction, xSize + ySize - 1 each
    std::vector<std::vector<Strip>> masks;  // empty: no marker 4097
    bool heights = false;
    int32_t topHeight = 0;
    std::vector<int32_t> cellHeights;
};

inline void AddStrip(std::vector<uint8_t>& o, const Strip& s) {
    pixtest::Le32(o, static_cast<uint32_t>(s.offset));
    if (s.offset == 0)
        return;
    pixtest::Le32(o, static_cast<uint32_t>(s.height));
    pixtest::Le32(o, static_cast<uint32_t>(s.w));
    pixtest::Le32(o, static_cast<uint32_t>(s.h));
    pixtest::Le32(o, 1);
    o.insert(o.end(), static_cast<size_t>(s.w) * s.h, s.fill);
    pixtest::Le32(o, 0);
}

inline std::vector<uint8_t> MakeSbf(const SbfSpec& s) {
    std::vector<uint8_t> o(42, 'h');
    pixtest::Le32(o, static_cast<uint32_t>(s.xSize));
    pixtest::Le32(o, static_cast<uint32_t>(s.ySize));
    pixtest::Le32(o, static_cast<uint32_t>(s.directions));
    pixtest::Le32(o, 0);
    uint8_t info[74];
    PackBuildingInfo(s.info, info);
    o.insert(o.end(), info, info + 74);
    for (const auto& d : s.strips)
        for (const Strip& st : d)
            AddStrip(o, st);
    if (!s.masks.empty()) {
        pixtest::Le32(o, 4097);
        for (const auto& d : s.masks)
            for (const Strip& st : d)
                AddStrip(o, st);
    }
    pixtest::Le32(o, s.heights ? 4098 : 0);
    if (s.heights) {
        pixtest::Le32(o, static_cast<uint32_t>(s.topHeight));
        for (int32_t h : s.cellHeights)
            pixtest::Le32(o, static_cast<uint32_t>(h));
    }
    return o;
}

// Strips of one direction, each a column of its own index.
inline std::vector<Strip> Column(int count, int offset, uint8_t fill) {
    std::vector<Strip> d;
    for (int i = 0; i < count; ++i)
        d.push_back({offset, offset, 32, offset, static_cast<uint8_t>(fill + i)});
    return d;
}

} // namespace bt
