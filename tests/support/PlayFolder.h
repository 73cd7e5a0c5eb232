// A folder for a whole run of the program: the generated data linked in, fresh folders for what the
// game writes, copies of the data folders the run itself writes into, and the registry kept inside.
// It is the current folder while it lives.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <unistd.h>

class PlayFolder {
public:
    explicit PlayFolder(const char* prefix, std::initializer_list<const char*> copied = {}) {
        namespace fs = std::filesystem;
        old_ = fs::current_path();
        std::string name = std::string("/tmp/") + prefix + "-XXXXXX";
        if (!mkdtemp(name.data()))
            return;
        path_ = name;
        for (const auto& entry : fs::directory_iterator(ZV_TEST_DATA_DIR)) {
            const std::string n = entry.path().filename().string();
            if (IsWritten(n) || n == "error.lst")
                continue;
            bool copy = false;
            for (const char* c : copied)
                copy = copy || n == c;
            if (copy)
                fs::copy(entry.path(), path_ / n, fs::copy_options::recursive);
            else
                fs::create_symlink(entry.path(), path_ / n);
        }
        for (const char* folder : kWritten)
            fs::create_directory(path_ / folder);
        fs::current_path(path_);
        setenv("ZORVANE_REGISTRY", (path_ / "registry").c_str(), 1);
    }
    ~PlayFolder() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    PlayFolder(const PlayFolder&) = delete;
    PlayFolder& operator=(const PlayFolder&) = delete;

    bool Made() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

private:
    static constexpr const char* kWritten[] = {"Temp", "Capture", "SaveGame", "Gallery", "Custom"};
    static bool IsWritten(const std::string& n) {
        for (const char* folder : kWritten)
            if (n == folder)
                return true;
        return false;
    }
    std::filesystem::path path_;
    std::filesystem::path old_;
};
