/*
 * Makes a temporary folder of links to the data set's entries the current folder, until the
 * destructor undoes it. Own swaps one link for a real folder whose entries link to the old
 * target's, so new files stay out of the data set.
 */
#include "BenchData.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

BenchDataFolder::BenchDataFolder() {
    std::error_code ec;
    const fs::path data = ZV_BENCH_DATA_DIR;
    if (!fs::is_directory(data / "DynamicUnit", ec))
        return;
    char name[] = "/tmp/zv-bench-XXXXXX";
    if (!mkdtemp(name))
        return;
    folder_ = name;
    for (const auto& entry : fs::directory_iterator(data, ec))
        if (entry.path().filename() != "error.lst")
            fs::create_symlink(entry.path(), folder_ / entry.path().filename(), ec);
    old_ = fs::current_path(ec);
    fs::current_path(folder_, ec);
    ok_ = !ec;
}

bool BenchDataFolder::Own(const char* name) {
    std::error_code ec;
    const fs::path link = folder_ / name;
    const fs::path target = fs::read_symlink(link, ec);
    if (ec || !fs::remove(link, ec) || !fs::create_directory(link, ec))
        return false;
    for (const auto& entry : fs::directory_iterator(target, ec))
        fs::create_symlink(entry.path(), link / entry.path().filename(), ec);
    return !ec;
}

// The old folder becomes current again before the temporary one goes. remove_all deletes links
// without following them, so the data set itself stays.
BenchDataFolder::~BenchDataFolder() {
    std::error_code ec;
    if (!old_.empty())
        fs::current_path(old_, ec);
    if (!folder_.empty())
        fs::remove_all(folder_, ec);
}
