/*
 * Reads uncompressed BMP files into a Dib and looks up single pixels in it. ReadBmp works through
 * the file in order: headers, checks, colour table, then pixels, and any failure logs a reason and
 * returns null. The pixel bytes are kept exactly as stored, so IndexAt and ColourAt do the
 * unpacking, with Row hiding whether the rows run up or down. The file is expected to stand at the
 * start of the BMP, and the caller still has to close it.
 */
#include "host/Dib.h"

#include "host/Log.h"

#include <cstring>

namespace host {
namespace {

// Put together byte by byte, so neither the machine's byte order nor the alignment of p matters:
// 28 00 00 00 in hex gives 40.
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool Refuse(const char* name, const char* why) {
    host::Log("BMP %s refused: %s\n", name ? name : "?", why);
    return false;
}

} // namespace

// The leftmost pixel sits in the highest bits of a byte. At 1 bit, x = 10 is byte 1 shifted right
// by 5; at 4 bits, x = 5 is the low half of byte 2. Nothing checks x and y, so they must lie
// inside the bitmap.
uint8_t Dib::IndexAt(int x, int y) const {
    const uint8_t* row = Row(y);
    switch (bitCount) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
        return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8:
        return row[x];
    default:
        return 0;
    }
}

uint32_t Dib::ColourAt(int x, int y) const {
    if (Indexed()) {
        const uint8_t i = IndexAt(x, y);
        // A file may hold fewer colours than its pixel format can address.
        if (i >= colours.size())
            return 0;
        const PALETTEENTRY& e = colours[i];
        return (static_cast<uint32_t>(e.peRed) << 16) | (static_cast<uint32_t>(e.peGreen) << 8) | e.peBlue;
    }
    // Pixels are stored blue, green, red; the fourth byte of a 32-bit pixel is ignored.
    const uint8_t* p = Row(y) + static_cast<size_t>(x) * (bitCount / 8);
    return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

std::unique_ptr<Dib> ReadBmp(std::FILE* file, const char* name) {
    if (!file) {
        Refuse(name, "no file");
        return nullptr;
    }
    // Room for the file header and the largest information header accepted below.
    uint8_t head[14 + 124];
    // These 18 bytes are the 14-byte file header and the size field of the information header,
    // which decides how much more to read.
    if (std::fread(head, 1, 18, file) != 18 || head[0] != 'B' || head[1] != 'M') {
        Refuse(name, "no BMP header");
        return nullptr;
    }
    const uint32_t offBits = Le32(head + 10);
    const uint32_t infoSize = Le32(head + 14);
    if (infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 108 && infoSize != 124) {
        Refuse(name, "unknown information header size");
        return nullptr;
    }
    if (std::fread(head + 18, 1, infoSize - 4, file) != infoSize - 4) {
        Refuse(name, "truncated information header");
        return nullptr;
    }
    const uint8_t* info = head + 14;
    const int32_t width = static_cast<int32_t>(Le32(info + 4));
    const int32_t rawHeight = static_cast<int32_t>(Le32(info + 8));
    const uint16_t planes = Le16(info + 12);
    const uint16_t bitCount = Le16(info + 14);
    const uint32_t compression = Le32(info + 16);
    const uint32_t clrUsed = Le32(info + 32);
    // These limits also keep the later arithmetic in range: negating the height cannot overflow,
    // and the largest image is 16384 * 16384 * 4 bytes, or 1 GiB.
    if (width <= 0 || width > 16384 || rawHeight == 0 || rawHeight < -16384 || rawHeight > 16384) {
        Refuse(name, "bad size");
        return nullptr;
    }
    if (planes != 1 ||
        (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)) {
        Refuse(name, "unsupported pixel format");
        return nullptr;
    }
    if (compression != 0) {
        Refuse(name, "compressed");
        return nullptr;
    }
    auto dib = std::make_unique<Dib>();
    dib->width = width;
    // A negative height marks rows stored from the top down.
    dib->height = rawHeight < 0 ? -rawHeight : rawHeight;
    dib->topDown = rawHeight < 0;
    dib->bitCount = bitCount;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and get a stride of 16.
    dib->stride = Dib::StrideFor(width, bitCount);

    uint32_t colourCount = 0;
    if (bitCount <= 8) {
        const uint32_t most = 1u << bitCount;
        if (clrUsed > most) {
            Refuse(name, "colour count larger than the pixel format allows");
            return nullptr;
        }
        // A count of 0 stands for the full table, such as 256 colours at 8 bits.
        colourCount = clrUsed ? clrUsed : most;
    }
    // For a full 8-bit table after a 40-byte header this is 14 + 40 + 1024 = 1078, the lowest
    // pixel offset accepted.
    const uint64_t tableEnd = 14ull + infoSize + 4ull * colourCount;
    if (offBits < tableEnd && bitCount <= 8) {
        Refuse(name, "pixels overlap the colour table");
        return nullptr;
    }
    if (offBits < 14ull + infoSize) {
        Refuse(name, "pixels overlap the header");
        return nullptr;
    }
    dib->colours.resize(colourCount);
    for (uint32_t i = 0; i < colourCount; ++i) {
        uint8_t q[4];
        if (std::fread(q, 1, 4, file) != 4) {
            Refuse(name, "truncated colour table");
            return nullptr;
        }
        // The file stores blue, green, red and a spare byte, while PALETTEENTRY starts with red.
        dib->colours[i] = PALETTEENTRY{q[2], q[1], q[0], 0};
    }
    if (std::fseek(file, static_cast<long>(offBits), SEEK_SET) != 0) {
        Refuse(name, "bad pixel offset");
        return nullptr;
    }
    const size_t size = static_cast<size_t>(dib->stride) * dib->height;
    // The header's size is checked against the file before anything that large is allocated.
    long fileEnd = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        fileEnd = std::ftell(file);
    // Measuring the file left it at its end, so the last condition also moves it back to the
    // pixels.
    if (fileEnd < 0 || static_cast<uint64_t>(offBits) + size > static_cast<uint64_t>(fileEnd) ||
        std::fseek(file, static_cast<long>(offBits), SEEK_SET) != 0) {
        Refuse(name, "truncated pixels");
        return nullptr;
    }
    dib->bits.resize(size);
    if (std::fread(dib->bits.data(), 1, size, file) != size) {
        Refuse(name, "truncated pixels");
        return nullptr;
    }
    return dib;
}

} // namespace host
