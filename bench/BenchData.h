// The generated data set the game loads (the build writes it beside the program), seen through links
// from a fresh folder that is the current folder for as long as this lives, so that the log and
// anything else the game writes land there.
#pragma once

#include <filesystem>

class BenchDataFolder {
public:
    BenchDataFolder();
    ~BenchDataFolder();
    BenchDataFolder(const BenchDataFolder&) = delete;
    BenchDataFolder& operator=(const BenchDataFolder&) = delete;
    // False when the data set was not found.
    bool Ok() const { return ok_; }
    // The linked data folder `name` turned into a folder of this one's, its entries linked, so that
    // files written into it stay here. False when that could not be done.
    bool Own(const char* name);

private:
    std::filesystem::path old_;
    std::filesystem::path folder_;
    bool ok_ = false;
};
