// The information rewrite of the building file dialog. The old way moved the description aside and
// wrote it anew, so that a write cut short lost the building; here the new text is made whole in
// memory, written beside the description and renamed over it only when every byte was written.
#include "editors/mbe/MbeFileDialog.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "ui/SaveFailureNotice.h"
#include "world/buildings/BuildingInfo.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Beyond these no description is a building; a larger count is a damaged file, not a long loop.
constexpr long kMaxSide = 1000, kMaxFloors = 1000;

class Rewriter {
public:
    Rewriter(std::FILE* in, const char* path) : in_(in), path_(path) {}

    // The whole new text, or false (logged) when the description cannot be read whole.
    bool Run(const std::function<void(BuildingInfo*)>& edit, std::string* out) {
        out_ = out;
        char word[256];
        for (int i = 0; i < 5; ++i) {
            if (!Word(word, "header"))
                return false;
            Put("%s ", word);
        }
        Put("\n");
        const bool version2 = std::strcmp(word, "MODULEBUILDING-B") == 0;
        long size[4] = {};
        for (int i = 0; i < 4; ++i)
            if (!Number(&size[i], i == 3 ? INT_MIN : 1, i == 3 ? INT_MAX : i == 2 ? kMaxFloors : kMaxSide))
                return Fail("sizes");
        const long x = size[0], y = size[1], floors = size[2];
        Put("%04ld %04ld %04ld %04ld\n", x, y, floors, size[3]);
        for (long f = 0; f < floors; ++f) {
            if (!CopyRows(x, y, "floor"))
                return false;
            if (!Word(word, "floor height"))
                return false;
            Put("%s ", word);
            if (version2) {
                int ox = 0, oy = 0;
                if (std::fscanf(in_, "%d %d", &ox, &oy) != 2)
                    return Fail("floor offsets");
                Put("%03d %03d", ox, oy);
            }
            Put("\n");
        }
        BuildingInfo info{};
        bool more = std::fscanf(in_, "%255s", word) == 1;
        if (more && std::strncmp(word, "infoblock", 9) == 0) {
            // A block cut short keeps what it gave; what follows it is gone with the cut.
            more = ReadInfoBlock(in_, word, &info) == 1 && std::fscanf(in_, "%255s", word) == 1;
        }
        edit(&info);
        Put("infoblock2\n%d\n%s\n", info.type, info.name[0] ? info.name : "(null)");
        Put("%s\n%s\n%s\n", kCategoryNames[info.category < 16 ? info.category : 0],
            kZoneNames[info.zone < 5 ? info.zone : 0], kGradeNames[info.grade < 4 ? info.grade : 0]);
        Put("%d\n%d\n%d\n", info.capacity, info.cost, info.upkeep);
        if (more && std::strcmp(word, "surface") == 0) {
            Put("surface\n");
            if (!CopyRows(x, y, "surface"))
                return false;
        }
        return true;
    }

private:
    bool Fail(const char* what) {
        DebugLog("EditFileInfo: %s cut short in %s; the description is left as it is\n", what, path_);
        return false;
    }
    bool Word(char (&word)[256], const char* what) {
        return std::fscanf(in_, "%255s", word) == 1 || Fail(what);
    }
    bool Number(long* value, long low, long high) {
        char word[32];
        if (std::fscanf(in_, "%31s", word) != 1)
            return false;
        errno = 0;
        char* end = nullptr;
        *value = std::strtol(word, &end, 10);
        return end != word && *end == 0 && errno == 0 && *value >= low && *value <= high;
    }
    bool CopyRows(long x, long y, const char* what) {
        char word[256];
        for (long r = 0; r < y; ++r) {
            for (long c = 0; c < x; ++c) {
                if (!Word(word, what))
                    return false;
                Put("%s ", word);
            }
            Put("\n");
        }
        return true;
    }
    void Put(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char line[512];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        if (n > 0)
            out_->append(line, static_cast<size_t>(std::min<int>(n, sizeof line - 1)));
    }

    std::FILE* in_;
    const char* path_;
    std::string* out_ = nullptr;
};

// False with the errno in `error` when the disk refused the bytes.
bool WriteWhole(const char* path, const std::string& bytes, int* error) {
    host::ReplacingFile file(path, "wb");
    *error = file.error();
    if (!file.file())
        return false;
    errno = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.file()) != bytes.size()) {
        *error = errno ? errno : EIO;
        return false;
    }
    const bool committed = file.Commit();
    *error = file.error();
    return committed;
}

} // namespace

bool MbeFileDialog::RewriteInfo(const char* folder, const char* name,
                                const std::function<void(BuildingInfo*)>& edit) {
    if (!folder || !name || !host::IsPlainFileName(name)) {
        DebugLog("EditFileInfo: refused name %.64s\n", name ? name : "");
        return false;
    }
    const std::string path = std::string(folder) + "\\" + name + ".mdl";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(host::OpenFile(path.c_str(), "rb"), std::fclose);
    if (!in) {
        DebugLog("EditFileInfo: can't open %s\n", path.c_str());
        return false;
    }
    std::string old;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0;)
        old.append(chunk, n);
    std::rewind(in.get());
    std::string text;
    if (!Rewriter(in.get(), path.c_str()).Run(edit, &text))
        return false;
    in.reset();
    int error = 0;
    if (!WriteWhole(path.c_str(), text, &error)) {
        DebugLog("EditFileInfo: %s not written; the description is left as it was\n", path.c_str());
        TellSaveFailure(path.c_str(), error);
        return false;
    }
    // The description as it was, for the player who wants it back.
    CreateDirectoryA("Temp", nullptr);
    if (!WriteWhole("Temp\\prvtmp.bak", old, &error))
        DebugLog("EditFileInfo: Temp\\prvtmp.bak not written\n");
    return true;
}
