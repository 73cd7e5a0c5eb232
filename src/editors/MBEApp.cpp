#include "editors/MBEApp.h"

#include "editors/mbe/MbeModuleRecord.h"
#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "platform/DeviceManager.h"
#include "platform/FileData.h"
#include "platform/graphics/Display.h"
#include "ui/controls/ProgressBar.h"
#include "world/buildings/BuildingInfo.h"
#include "world/mapview/MapView.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr size_t kLineLimit = 79;

// One line without its line end, however long; false at the end of the file.
bool ReadLine(std::FILE* file, std::string* line) {
    line->clear();
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n')
        line->push_back(static_cast<char>(c));
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return c != EOF || !line->empty();
}

bool EndsList(const std::string& line) {
    return line.compare(0, 3, "000") == 0;
}

} // namespace

// Stands in for the building editor until it is built: it ends at once.
MBEApp::MBEApp(uint8_t m, int32_t, int32_t) : mode(m), ModuleNames(64, 64, kLineLimit + 1) {}

MBEApp::~MBEApp() {
    ReleaseModules();
}

int MBEApp::ReadModuleRecord(const char* line, MbeModuleRecord* record) {
    int kind = 0, p[4] = {};
    char name[kLineLimit + 1] = {};
    int used = 0;
    if (std::strlen(line) > kLineLimit ||
        std::sscanf(line, "%d %79s %d %d %d %d %n", &kind, name, &p[0], &p[1], &p[2], &p[3], &used) != 6 ||
        kind <= 0 || line[used] != 0)
        return 0;
    size_t length = std::strlen(name);
    if (length > 0 && name[length - 1] == '*')
        name[--length] = 0;
    if (length == 0)
        return 0;
    MbeModuleRecord r;
    r.Kind = kind;
    for (int d = 0; d < 4; ++d) {
        int e = 0;
        while (e < d && p[e] != p[d])
            ++e;
        if (e < d) {
            r.Picture[d] = r.Picture[e];
            r.Size[d] = r.Size[e];
            r.Shared[d] = 1;
            continue;
        }
        // A picture number names one of the kind's rotation pictures (1 the first); a tens digit is the
        // map's mask code, which the editor has no use for.
        FileData* sprite = TheMapView.GetKindSprite(kind, p[d] % 10 - 1);
        if (!sprite)
            return 0;
        r.Picture[d] = sprite;
        r.Size[d] = {sprite->width, sprite->height};
        r.Shared[d] = 1;
        ++r.PictureCount;
    }
    *record = r;
    ModuleNames.Add(name);
    return 1;
}

int MBEApp::LoadModuleList(const char* path, const char*, MbeModuleRecord** records) {
    *records = nullptr;
    std::FILE* file = host::OpenFile(path, "rb");
    if (!file) {
        DebugLog("Can't open file.\n");
        return -1;
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
    std::string line;
    if (!ReadLine(file, &line)) {
        DebugLog("fget error.\n");
        return -1;
    }
    if (line.compare(0, 5, "ZORVA") != 0) {
        DebugLog("Not description file.\n");
        return -1;
    }
    const long start = std::ftell(file);
    int count = 0;
    while (ReadLine(file, &line) && !EndsList(line))
        ++count;
    if (count == 0) {
        DebugLog("No module list.\n");
        return -1;
    }
    auto* list = new MbeModuleRecord[count]();
    std::fseek(file, start, SEEK_SET);
    const RECT area{100, ScreenHeight - 110, ScreenWidth - 100, ScreenHeight - 80};
    auto bar = std::make_unique<ProgressBar>(&area, count, this);
    const int32_t namesBefore = ModuleNames.count;
    for (int i = 0; i < count; ++i) {
        ReadLine(file, &line);
        bar->SetPos(i + 1);
        bar->Draw();
        if (PrimarySurface)
            PresentFrame(0);
        TheDeviceManager.CheckEvent();
        if (!ReadModuleRecord(line.c_str(), &list[i])) {
            // A line left out would give every later module the number of the one before it.
            DebugLog("Module list line %d refused: \"%.79s\"\n", i + 2, line.c_str());
            while (ModuleNames.count > namesBefore)
                ModuleNames.RemoveAt(ModuleNames.count - 1);
            delete[] list;
            return -1;
        }
        if (list[i].Kind != i + 1)
            DebugLog("Module list line %d: kind %d is saved as module %d\n", i + 2, list[i].Kind, i + 1);
    }
    *records = list;
    return count;
}

void MBEApp::ReleaseModules() {
    for (int i = 0; ModuleRecords && i < ModuleCount; ++i)
        for (int d = 0; d < 4; ++d)
            if (!ModuleRecords[i].Shared[d])
                delete ModuleRecords[i].Picture[d];
    delete[] ModuleRecords;
    ModuleRecords = nullptr;
    ModuleCount = 0;
}
