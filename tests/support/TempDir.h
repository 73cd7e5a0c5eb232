// A fresh folder under the test output folder, made the current folder while the fixture lives, so
// files a test writes (the debug log among them) never meet another test's.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A UTF-8 literal (u8"...") as the plain bytes the file system sees; plain literals are Big5.
inline std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

class TempDir {
public:
    TempDir() {
        std::filesystem::path base = std::filesystem::path(ZV_TEST_OUTPUT_DIR);
        std::filesystem::create_directories(base);
        std::string pattern = (base / "tmpXXXXXX").string();
        path_ = mkdtemp(pattern.data());
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

    // Writes bytes to a file relative to the folder, making its parents.
    void Write(const std::filesystem::path& relative, const std::string& bytes) const {
        std::filesystem::path p = path_ / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string Read(const std::filesystem::path& relative) const {
        std::ifstream in(path_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // What the debug log holds so far.
    std::string Log() const { return Read("error.lst"); }

private:
    std::filesystem::path path_;
    std::filesystem::path old_;
};
