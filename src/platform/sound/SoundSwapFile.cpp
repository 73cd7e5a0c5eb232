#include "platform/sound/SoundSwapFile.h"

#include "host/FileSystem.h"
#include "platform/DebugLog.h"
#include "platform/sound/SoundManager.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

std::string SwapSlotName(const char* name) {
    std::string cut;
    for (size_t i = 0; name[i] && cut.size() < kSwapSlotNameBytes - 1;) {
        bool lead = static_cast<uint8_t>(name[i]) > 160 && name[i + 1] != '\0';
        size_t width = lead ? 2 : 1;
        if (cut.size() + width > kSwapSlotNameBytes - 1)
            break;
        cut.append(name + i, width);
        i += width;
    }
    return cut;
}

void SoundManager::SaveTemp() {
    const uint32_t count = SoundRecordPool.capacity - SoundRecordPool.freeCount;
    if (count == 0)
        return;
    std::string path = WavePath(folder, "~sound.tmp");
    std::FILE* file = host::OpenFile(path.c_str(), "wb");
    if (!file)
        return;
    std::vector<uint8_t> directory(static_cast<size_t>(count) * kSwapSlotBytes, 0);
    uint8_t head[4] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                       static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
    std::fwrite(head, 1, 4, file);
    std::fwrite(directory.data(), 1, directory.size(), file);

    uint32_t slot = 0;
    long position = 4 + static_cast<long>(directory.size());
    for (SoundRecord* record : RecordsInUse()) {
        if (record->stream || (record->flags & SOUND_COPY))
            continue;
        if (std::fseek(file, position, SEEK_SET) != 0) {
            DebugLog("Set Data Pos:%ld Error!!\n", position);
            continue;
        }
        // A sound whose samples could not be written has no slot, so it never takes another's at resume.
        if (!record->SaveToFile(file))
            continue;
        std::string name = SwapSlotName(record->name);
        uint8_t* entry = directory.data() + static_cast<size_t>(slot) * kSwapSlotBytes;
        std::memcpy(entry, name.data(), name.size());
        for (int b = 0; b < 8; ++b)
            entry[kSwapSlotNameBytes + b] = static_cast<uint8_t>(static_cast<uint64_t>(position) >> (8 * b));
        ++slot;
        position = std::ftell(file);
    }
    if (std::fseek(file, 4, SEEK_SET) != 0)
        DebugLog("Set Dest Pos:%ld Error!!\n", 4L);
    else
        std::fwrite(directory.data(), 1, directory.size(), file);
    std::fclose(file);
}

void SoundManager::LoadTemp(SoundRecord* record) {
    std::string path = WavePath(folder, "~sound.tmp");
    std::FILE* file = host::OpenFile(path.c_str(), "rb");
    if (!file) {
        DebugLog("ERROR::Can't to Open Temp File !!\n");
        return;
    }
    uint8_t head[4];
    if (std::fread(head, 1, 4, file) != 4) {
        DebugLog("Swap file: header cut short\n");
    } else {
        uint32_t count = head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<uint32_t>(head[3]) << 24);
        std::string wanted = SwapSlotName(record->name);
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t entry[kSwapSlotBytes];
            if (std::fread(entry, 1, kSwapSlotBytes, file) != kSwapSlotBytes) {
                DebugLog("Swap file: %u slots announced, the directory ends at %u\n", count, i);
                break;
            }
            char slotName[kSwapSlotNameBytes + 1] = {};
            std::memcpy(slotName, entry, kSwapSlotNameBytes);
            if (slotName[0] == '\0' || wanted != slotName)
                continue;
            uint64_t at = 0;
            for (int b = 7; b >= 0; --b)
                at = (at << 8) | entry[kSwapSlotNameBytes + b];
            if (at > static_cast<uint64_t>(LONG_MAX) ||
                std::fseek(file, static_cast<long>(at), SEEK_SET) != 0) {
                DebugLog("ERROR::Set Data Pos:%ld Error!!\n", static_cast<long>(at));
                break;
            }
            record->LoadFromFile(file);
            break;
        }
    }
    std::fclose(file);
}
