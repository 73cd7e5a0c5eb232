// Every wave file of the generated data set, read to its end by the sound code's own reader.
#include "platform/sound/WaveFile.h"

#include "support/DatagenFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

TEST(DatagenWaveTest, EveryWaveReadsToItsEndWithoutALoggedError) {
    datatest::LinkedDataFolder data;
    int waves = 0;
    for (const auto& entry : std::filesystem::directory_iterator("Sound")) {
        const std::string name = "Sound\\" + entry.path().filename().string();
        HMMIO mmio = nullptr;
        WAVEFORMATEX* format = nullptr;
        MMCKINFO riff{}, chunk{};
        // Fatal on failure, because the checks below dereference format.
        ASSERT_EQ(0, OpenWaveFile(name.c_str(), &mmio, &format, &riff)) << name;
        EXPECT_EQ(1, format->wFormatTag) << name;
        EXPECT_EQ(22050u, format->nSamplesPerSec) << name;
        EXPECT_EQ(16, format->wBitsPerSample) << name;
        // A 16-bit sample takes two bytes, so a mono block is 2 bytes and a stereo block 4.
        EXPECT_EQ(format->nChannels * 2u, format->nBlockAlign) << name;
        ASSERT_EQ(0, StartWaveData(mmio, &chunk, &riff)) << name;
        // Copied before the loop: ReadWaveData gets a pointer to chunk, and the sum must be held
        // against the starting size.
        const UINT total = chunk.cksize;
        EXPECT_GT(total, 0u) << name;
        std::vector<BYTE> buffer(65536);
        UINT got = 0, read = 0;
        // A read of zero bytes ends the loop; 100000 bytes would come as 65536, 34464, then 0.
        do {
            ASSERT_EQ(0, ReadWaveData(mmio, static_cast<UINT>(buffer.size()), buffer.data(), &chunk, &read))
                << name;
            got += read;
        } while (read > 0);
        EXPECT_EQ(total, got) << name;
        CloseWaveFile(&mmio, &format);
        ++waves;
    }
    // Without this count an empty folder would pass, as no check in the loop would run.
    EXPECT_EQ(15, waves) << "five music pieces and ten effects";
    EXPECT_EQ("", data.Log());
}
