// The band tables of the way sheets: where each frame of a sheet begins and how many frames it holds.
// Header-only so that the data generator draws its sheets from the same table the drawing cuts them
// with. A sheet missing from the table is one band of 32 rows.
#pragma once

namespace waybands {

// Bands [0, count) start at tops[i] and end one row before the next; the bands from `count` up to
// `frames` follow the last listed one, `step` rows each, beginning at `listedEnd`.
struct SheetBands {
    int sheet;
    const int* tops;
    int count;
    int listedEnd;
    int step;
    int frames;
};

inline constexpr int kGroundRail[] = {64, 96, 128, 160, 192, 224, 256, 288, 320};
inline constexpr int kGroundRailMask[] = {84, 126, 168, 204, 236, 268, 300, 332, 364};
inline constexpr int kElevatedRail[] = {0, 38, 76, 108, 140, 178, 216, 248, 280};
inline constexpr int kElevatedRailMask[] = {0, 46, 92, 132, 164, 202, 240, 272, 304};
inline constexpr int kCap5[] = {0, 32, 64, 96, 128};
inline constexpr int kRailPillar[] = {0, 32, 64, 96};
inline constexpr int kDeck1[] = {0, 44, 82, 118, 150, 188, 226, 262, 298};
inline constexpr int kDeck1Mask[] = {0, 46, 90, 132, 164, 202, 240, 276, 312};
inline constexpr int kDeck2[] = {0, 36, 74, 110, 148, 180, 212, 250, 288, 326, 358, 396, 428};
inline constexpr int kDeck2Mask[] = {0, 42, 80, 122, 160, 198, 230, 268, 306, 344, 376, 414, 446};
inline constexpr int kCap2[] = {0, 32, 64, 96, 128, 160, 192, 229, 266, 298, 330, 362, 394};
inline constexpr int kPillar2[] = {0, 32, 64, 96, 128, 160, 192, 224, 266, 298, 330, 362, 394};
inline constexpr int kHighPillar[] = {0, 66};
inline constexpr int kHighDeck[] = {0, 69};

// Frames of the one-lane pieces run to 8, of the two-lane pieces to 12; the pier caps list fewer
// bands than they have frames, the rest follow in 32-row steps.
inline constexpr SheetBands kSheets[] = {
    {13, nullptr, 0, 0, 48, 12}, // rail slope terminal
    {14, nullptr, 0, 0, 48, 12}, // one-lane terminal
    {15, nullptr, 0, 0, 48, 24}, // two-lane terminal
    {16, kGroundRail, 9, 352, 32, 9},
    {17, nullptr, 0, 0, 32, 8},  // ground rail curve
    {18, nullptr, 0, 0, 32, 16}, // ground rail branch
    {19, nullptr, 0, 0, 40, 16}, // elevated rail branch
    {20, kElevatedRail, 9, 312, 32, 9},
    {21, kCap5, 5, 160, 32, 9},
    {22, kRailPillar, 4, 128, 32, 4},
    {23, nullptr, 0, 0, 40, 8}, // elevated rail curve
    {24, kDeck1, 9, 334, 32, 9},
    {25, kCap5, 5, 160, 32, 9},
    {26, nullptr, 0, 0, 32, 3}, // shaft, water foot, land foot
    {27, nullptr, 0, 0, 40, 8}, // one-lane junction
    {28, kDeck2, 13, 460, 32, 13},
    {29, kCap2, 13, 426, 32, 13},
    {30, kPillar2, 13, 426, 32, 14}, // frame 13: the two-lane water foot
    {31, nullptr, 0, 0, 40, 16},     // two-lane junction
    {32, nullptr, 0, 0, 48, 8},      // one-lane ramp slope
    {33, nullptr, 0, 0, 48, 16},     // one-lane ramp foot, then the flat road beside the crossing
    {34, nullptr, 0, 0, 48, 8},      // two-lane ramp slope
    {35, nullptr, 0, 0, 48, 16},     // two-lane ramp foot, then the flat road
    {36, kGroundRailMask, 9, 396, 32, 9},
    {37, nullptr, 0, 0, 32, 8},
    {38, nullptr, 0, 0, 32, 16},
    {39, nullptr, 0, 0, 40, 16},
    {40, kElevatedRailMask, 9, 336, 32, 9},
    {41, nullptr, 0, 0, 40, 8},
    {42, nullptr, 0, 0, 48, 12},
    {43, nullptr, 0, 0, 48, 12},
    {44, nullptr, 0, 0, 48, 24},
    {45, kDeck1Mask, 9, 352, 32, 9},
    {46, nullptr, 0, 0, 40, 8},
    {47, kDeck2Mask, 13, 478, 32, 13},
    {48, nullptr, 0, 0, 40, 16},
    {49, nullptr, 0, 0, 48, 8},
    {50, nullptr, 0, 0, 48, 16},
    {51, nullptr, 0, 0, 48, 8},
    {52, nullptr, 0, 0, 48, 16},
    {66, nullptr, 0, 0, 32, 9},  // rail shadow, also the one-lane shadow (slot 71 shares its picture)
    {67, nullptr, 0, 0, 32, 8},  // rail curve shadow, also the one-lane junction's (slot 72)
    {68, nullptr, 0, 0, 32, 16}, // rail branch shadow
    {69, nullptr, 0, 0, 32, 13}, // two-lane shadow
    {70, nullptr, 0, 0, 32, 16}, // two-lane junction shadow
    {71, nullptr, 0, 0, 32, 9},  // one-lane shadow
    {72, nullptr, 0, 0, 32, 8},  // one-lane junction shadow
    {73, kHighPillar, 2, 132, 32, 2},
    {74, kHighPillar, 2, 132, 32, 2},
    {75, kHighDeck, 2, 138, 32, 2},
    {76, kHighDeck, 2, 138, 32, 2},
};

inline constexpr const SheetBands* Find(int sheet) {
    for (const SheetBands& s : kSheets)
        if (s.sheet == sheet)
            return &s;
    return nullptr;
}

// Top row and height of a frame; false past the sheet's frames.
inline constexpr bool Band(int sheet, int frame, int* top, int* rows) {
    const SheetBands* s = Find(sheet);
    if (!s) {
        if (frame != 0)
            return false;
        *top = 0;
        *rows = 32;
        return true;
    }
    if (frame < 0 || frame >= s->frames)
        return false;
    if (frame < s->count) {
        *top = s->tops[frame];
        *rows = (frame + 1 < s->count ? s->tops[frame + 1] : s->listedEnd) - *top;
    } else {
        *top = s->listedEnd + (frame - s->count) * s->step;
        *rows = s->step;
    }
    return true;
}

// Rows of a sheet's frames that hang below the tile box: the high-speed pillar, lifted with its deck,
// still reaches the ground.
inline constexpr int Hang(int sheet) {
    return sheet == 73 || sheet == 74 ? 24 : 0;
}

// The height of the whole sheet.
inline constexpr int SheetHeight(int sheet) {
    const SheetBands* s = Find(sheet);
    if (!s)
        return 32;
    return s->listedEnd + (s->frames - s->count) * s->step;
}

} // namespace waybands
