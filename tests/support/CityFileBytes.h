// A city file as bytes in memory: saved from the running city, read back through a temporary file, and
// searched for its section words, as the city-file tests mutate and compare it.
#pragma once

#include "world/GameFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace cityfilebytes {

using Bytes = std::vector<uint8_t>;

inline Bytes SaveBytes(int templateFlag = 0) {
    std::FILE* f = std::tmpfile();
    EXPECT_EQ(1, TheGameFile.SaveTo(f, templateFlag));
    Bytes out(static_cast<size_t>(std::ftell(f)));
    std::rewind(f);
    EXPECT_EQ(out.size(), std::fread(out.data(), 1, out.size(), f));
    std::fclose(f);
    return out;
}

// A temporary file holding the bytes, at its start; the caller closes it.
inline std::FILE* FileOf(const Bytes& bytes) {
    std::FILE* f = std::tmpfile();
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

inline int LoadBytes(const Bytes& bytes, int templateFlag = 0) {
    std::FILE* f = FileOf(bytes);
    const int r = TheGameFile.LoadFrom(f, templateFlag, "test");
    std::fclose(f);
    return r;
}

inline size_t Find(const Bytes& b, const std::string& word, size_t from = 0) {
    if (from > b.size())
        return std::string::npos;
    auto at = std::search(b.begin() + static_cast<long>(from), b.end(), word.begin(), word.end());
    return at == b.end() ? std::string::npos : static_cast<size_t>(at - b.begin());
}

} // namespace cityfilebytes
