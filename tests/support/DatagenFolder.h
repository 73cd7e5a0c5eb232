// The generated data folder seen through links from a fresh current folder, so that the debug log its
// readers may write lands there and nowhere shared.
#pragma once

#include "support/PixelsTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace datatest {

class LinkedDataFolder {
public:
    LinkedDataFolder() {
        for (const auto& entry : std::filesystem::directory_iterator(ZV_TEST_DATA_DIR))
            if (entry.path().filename() != "error.lst")
                std::filesystem::create_symlink(entry.path(), folder_.Path() / entry.path().filename());
    }
    const std::filesystem::path& Path() const { return folder_.Path(); }
    std::string Log() const {
        std::ifstream in(folder_.Path() / "error.lst", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    pixtest::TempFolder folder_;
};

} // namespace datatest
