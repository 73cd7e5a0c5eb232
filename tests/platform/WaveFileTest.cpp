/*
 * Checks the wave reader in the order its calls are meant to be used: open the file and get its
 * format, start the data chunk, read it in pieces, close. Waves are built in memory, written to a
 * temporary folder and opened from there. Malformed ones must give a particular error code, while
 * good ones are followed down to the format fields, the extra format bytes and the samples.
 */
#include "platform/sound/WaveFile.h"

#include "support/TempDir.h"
#include "support/WaveFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace wavefixture;

namespace {

// The values run from 0 to 255 and repeat, so a piece read from the wrong place shows up unless it
// is off by a multiple of 256.
std::string Bytes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s.push_back(static_cast<char>(i & 0xFF));
    return s;
}

// Opens and finds the data: the first error on the way, 0 when both steps succeed.
int OpenAndStart(const char* path, MMCKINFO* data = nullptr) {
    HMMIO h = nullptr;
    WAVEFORMATEX* f = nullptr;
    MMCKINFO riff{}, chunk{};
    int e = OpenWaveFile(path, &h, &f, &riff);
    // A failed open must leave both pointers null, so there is nothing to close on this path.
    if (e != 0) {
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(f, nullptr);
        return e;
    }
    // The file is closed whether or not the data chunk is found.
    e = StartWaveData(h, &chunk, &riff);
    if (data)
        *data = chunk;
    CloseWaveFile(&h, &f);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(f, nullptr);
    return e;
}

} // namespace

TEST(WaveFile, MalformedFilesAreRefusedWithTheirCode) {
    const std::string fmt = Chunk("fmt ", Fmt(1, 22050, 16));
    const std::string data = Chunk("data", Bytes(40));
    std::string adpcm = Fmt(1, 22050, 16, 2);
    Put16(adpcm, 4); // four extra bytes announced, two given
    adpcm += "ab";
    std::string full = Riff(fmt + data);
    struct Case {
        const char* what;
        std::string bytes; // empty: no file at all
        int expected;
    };
    // An empty string means no file, so the "empty file" holds one zero byte. The number given
    // last to Chunk or Riff is an announced size that differs from the real one: a RIFF size of 4
    // covers just the word WAVE, leaving the fmt chunk outside. Cutting 10 bytes leaves 30 of the
    // 40 samples announced. Added in 32 bits, 0xFFFFFFF0 would step 16 bytes back instead of
    // forward.
    const Case cases[] = {
        {"missing file", "", WAVEERR_CANNOTOPEN},
        {"empty file", std::string("\0", 1), MMIOERR_CHUNKNOTFOUND},
        {"truncated header", std::string("RIFF\x20\0\0\0WA", 10), MMIOERR_CHUNKNOTFOUND},
        {"first chunk not RIFF", Chunk("LIST", "WAVE" + fmt + data), WAVEERR_NOTWAVEFILE},
        {"form not WAVE", Riff(fmt + data, "AVI "), WAVEERR_NOTWAVEFILE},
        {"no fmt chunk", Riff(data), MMIOERR_CHUNKNOTFOUND},
        {"fmt too short", Riff(Chunk("fmt ", Fmt(1, 22050, 16).substr(0, 14)) + data), WAVEERR_NOTWAVEFILE},
        {"fmt cut by the end of the file",
         Chunk("RIFF", std::string("WAVEfmt \x10\0\0\0\x01\0\x01\0", 16), 100), WAVEERR_CANNOTREAD},
        {"extra format bytes missing", Riff(Chunk("fmt ", adpcm) + data), WAVEERR_NOTWAVEFILE},
        {"RIFF size hides the fmt chunk", Riff(fmt + data, "WAVE", 4), MMIOERR_CHUNKNOTFOUND},
        {"no data chunk", Riff(fmt + Chunk("fact", "abcd")), MMIOERR_CHUNKNOTFOUND},
        {"data size past the end", full.substr(0, full.size() - 10), WAVEERR_CORRUPTDATA},
        {"data size field too big", Riff(fmt + Chunk("data", Bytes(40), 0x7FFFFFF0)), WAVEERR_CORRUPTDATA},
        {"chunk size wraps the offset", Riff(Chunk("junk", "", 0xFFFFFFF0) + fmt + data),
         MMIOERR_CHUNKNOTFOUND},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so the missing file is not found as a leftover of another.
        TempDir dir;
        if (!c.bytes.empty())
            dir.Write("Sound/t.wav", c.bytes);
        // Written with a slash and opened with a backslash: the reader has to accept the Windows
        // form of the path.
        EXPECT_EQ(OpenAndStart("Sound\\t.wav"), c.expected) << c.what;
    }
}

TEST(WaveFile, PathsOutsideTheDataFolderAreRefused) {
    TempDir dir;
    EXPECT_EQ(OpenAndStart("..\\t.wav"), WAVEERR_CANNOTOPEN);
    // The code is the same as for a missing file, so the log line is what shows that the path
    // itself was turned down.
    EXPECT_NE(dir.Log().find("refused"), std::string::npos);
}

TEST(WaveFile, FormatBlockHoldsExtraBytesOnlyForOtherTags) {
    TempDir dir;
    // A PCM "fmt " of 18 bytes: the two extra bytes are not read and the extra size stays 0.
    std::string pcm18 = Fmt(2, 11025, 8);
    // A value that would be noticed in cbSize if these bytes were read after all.
    Put16(pcm18, 0x7777);
    dir.Write("pcm.wav", Riff(Chunk("fmt ", pcm18) + Chunk("data", Bytes(8))));
    std::string other = Fmt(1, 8000, 4, 0x11);
    Put16(other, 2);
    other += "\x05\x06";
    dir.Write("ima.wav", Riff(Chunk("fmt ", other) + Chunk("data", Bytes(8))));

    HMMIO h = nullptr;
    WAVEFORMATEX* f = nullptr;
    MMCKINFO riff{};
    ASSERT_EQ(OpenWaveFile("pcm.wav", &h, &f, &riff), 0);
    EXPECT_EQ(f->nChannels, 2);
    EXPECT_EQ(f->nSamplesPerSec, 11025u);
    // Two channels of one byte at 11025 a second give 22050.
    EXPECT_EQ(f->nAvgBytesPerSec, 22050u);
    EXPECT_EQ(f->cbSize, 0);
    CloseWaveFile(&h, &f);

    ASSERT_EQ(OpenWaveFile("ima.wav", &h, &f, &riff), 0);
    EXPECT_EQ(f->wFormatTag, 0x11);
    ASSERT_EQ(f->cbSize, 2);
    // The extra bytes lie directly behind the structure, in the same block, and cbSize says how
    // many there are.
    const auto* extra = reinterpret_cast<const uint8_t*>(f) + sizeof(WAVEFORMATEX);
    EXPECT_EQ(extra[0], 5);
    EXPECT_EQ(extra[1], 6);
    MMCKINFO data{};
    EXPECT_EQ(StartWaveData(h, &data, &riff), 0) << "the file was left after the fmt chunk";
    // Closing sets both pointers back to null, which is why the same variables can be used for the
    // next file and closed twice.
    CloseWaveFile(&h, &f);
    CloseWaveFile(&h, &f); // nulls are fine
}

TEST(WaveFile, ReadsTheDataChunkInPiecesAndRewinds) {
    TempDir dir;
    const std::string samples = Bytes(20000); // more than one mmio buffer
    dir.Write("long.wav", Wave(1, 22050, 8, samples));
    HMMIO h = nullptr;
    WAVEFORMATEX* f = nullptr;
    MMCKINFO riff{}, data{};
    ASSERT_EQ(OpenWaveFile("long.wav", &h, &f, &riff), 0);
    ASSERT_EQ(StartWaveData(h, &data, &riff), 0);
    EXPECT_EQ(data.cksize, 20000u);

    std::vector<BYTE> buf(30000);
    UINT read = 0;
    ASSERT_EQ(ReadWaveData(h, 12345, buf.data(), &data, &read), 0);
    EXPECT_EQ(read, 12345u);
    // The chunk's cksize counts down what is still unread: 20000 - 12345 = 7655.
    EXPECT_EQ(data.cksize, 20000u - 12345u);
    // Asks for more than is left. The read has to stop after 7655 bytes, which also keeps it
    // within the buffer.
    ASSERT_EQ(ReadWaveData(h, 30000, buf.data() + 12345, &data, &read), 0);
    EXPECT_EQ(read, 20000u - 12345u) << "exactly what remains";
    EXPECT_EQ(data.cksize, 0u);
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + 20000), samples);
    ASSERT_EQ(ReadWaveData(h, 100, buf.data(), &data, &read), 0)
        << "an exhausted chunk reads nothing and succeeds";
    EXPECT_EQ(read, 0u);

    // Starting the data again goes back to the first sample and restores the full count, even
    // after the chunk was used up.
    ASSERT_EQ(StartWaveData(h, &data, &riff), 0);
    EXPECT_EQ(data.cksize, 20000u);
    ASSERT_EQ(ReadWaveData(h, 3, buf.data(), &data, &read), 0);
    EXPECT_EQ(std::string(buf.begin(), buf.begin() + 3), samples.substr(0, 3));
    CloseWaveFile(&h, &f);
}
