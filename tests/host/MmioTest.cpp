/*
 * Exercises the RIFF chunk calls and the buffered reading calls on small files written into a
 * TempDir. A descend fills an MMCKINFO and leaves the file position inside that chunk, an ascend
 * moves on past it, and an MMCKINFO passed as parent limits the search. The buffer test instead
 * walks the pointers of an MMIOINFO, refilling with mmioAdvance and handing them back with
 * mmioSetInfo.
 */
#include "host/Mmio.h"

#include "support/TempDir.h"
#include "support/WaveFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace wavefixture;

namespace {

// RIFF/WAVE with an odd-sized chunk before "fmt " (so its pad byte must be skipped) and a LIST chunk.
std::string Sample() {
    std::string data;
    for (int i = 0; i < 100; ++i)
        data.push_back(static_cast<char>(i));
    return Riff(Chunk("junk", "abc") + Chunk("LIST", "INFOxxxx") + Chunk("fmt ", Fmt(1, 22050, 8)) +
                Chunk("data", data));
}

} // namespace

TEST(Mmio, DescendsFindsAndAscendsChunks) {
    TempDir dir;
    dir.Write("Sound/a.wav", Sample());
    HMMIO h = mmioOpen("Sound\\a.wav", nullptr, MMIO_ALLOCBUF | MMIO_READ);
    ASSERT_NE(h, nullptr);

    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    // The data offset lies right after the id and size, so the data includes the form type that
    // the position has already passed.
    EXPECT_EQ(riff.dwDataOffset, 8u);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 12) << "after the form type";

    MMCKINFO fmt{};
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    ASSERT_EQ(mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    EXPECT_EQ(fmt.cksize, 16u);
    // 12 bytes of RIFF header, 8 + 3 + 1 pad for junk, 8 + 8 for LIST, then the 8-byte header of
    // this chunk: 48.
    EXPECT_EQ(fmt.dwDataOffset, 12u + 12u + 16u + 8u);
    char first[2];
    ASSERT_EQ(mmioRead(h, first, 2), 2);
    EXPECT_EQ(first[0], 1) << "format tag";
    // Just 2 of the 16 bytes were read; ascending skips the rest, so the next descend starts at a
    // chunk header.
    ASSERT_EQ(mmioAscend(h, &fmt, 0), MMSYSERR_NOERROR);

    MMCKINFO data{};
    ASSERT_EQ(mmioDescend(h, &data, &riff, 0), MMSYSERR_NOERROR) << "the next chunk, whatever it is";
    EXPECT_EQ(data.ckid, mmioFOURCC('d', 'a', 't', 'a'));
    EXPECT_EQ(data.cksize, 100u);
    char bytes[200];
    EXPECT_EQ(mmioRead(h, bytes, 200), 100) << "fewer at the end of the file";
    EXPECT_EQ(bytes[99], 99);

    MMCKINFO missing{};
    missing.ckid = mmioFOURCC('c', 'u', 'e', ' ');
    // Searches run forward from the current position, so go back to the first inner chunk.
    mmioSeek(h, 12, SEEK_SET);
    EXPECT_EQ(mmioDescend(h, &missing, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    EXPECT_EQ(mmioSeek(h, -1, SEEK_SET), -1);
    mmioClose(h, 0);
}

TEST(Mmio, ChunksAreLookedForOnlyInsideTheirParent) {
    TempDir dir;
    // The RIFF chunk claims only its form type, so "fmt " lies outside it.
    dir.Write("w.wav", Riff(Chunk("fmt ", Fmt(1, 22050, 8)), "WAVE", 4));
    HMMIO h = mmioOpen("w.wav", nullptr, MMIO_READ);
    ASSERT_NE(h, nullptr);
    MMCKINFO riff{};
    ASSERT_EQ(mmioDescend(h, &riff, nullptr, 0), MMSYSERR_NOERROR);
    MMCKINFO fmt{};
    fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
    // The parent ends at 8 + 4 = 12, the very offset where this chunk starts.
    EXPECT_EQ(mmioDescend(h, &fmt, &riff, MMIO_FINDCHUNK), MMIOERR_CHUNKNOTFOUND);
    mmioClose(h, 0);
}

TEST(Mmio, DirectBufferAccessRefillsAcrossTheFile) {
    TempDir dir;
    std::string bytes;
    // Multiples of 7 modulo 256 repeat after 256 bytes, not 64, so a refill from a neighbouring
    // 64-byte piece shows.
    for (int i = 0; i < 1000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    dir.Write("raw.bin", bytes);
    MMIOINFO open{};
    open.cchBuffer = 64;
    HMMIO h = mmioOpen("raw.bin", &open, MMIO_ALLOCBUF | MMIO_READ);
    ASSERT_NE(h, nullptr);
    mmioSeek(h, 10, SEEK_SET);
    MMIOINFO info{};
    ASSERT_EQ(mmioGetInfo(h, &info, 0), MMSYSERR_NOERROR);
    std::string got;
    while (got.size() < 990) {
        if (info.pchNext == info.pchEndRead) {
            ASSERT_EQ(mmioAdvance(h, &info, MMIO_READ), MMSYSERR_NOERROR);
            // Pointers still equal after a successful advance mean the end of the file; without
            // this check the loop would read past the buffer.
            if (info.pchNext == info.pchEndRead)
                break;
            EXPECT_LE(info.pchEndRead - info.pchNext, 64);
        }
        got.push_back(*info.pchNext++);
    }
    EXPECT_EQ(got, bytes.substr(10));
    ASSERT_EQ(mmioAdvance(h, &info, MMIO_READ), MMSYSERR_NOERROR);
    EXPECT_EQ(info.pchNext, info.pchEndRead) << "nothing more at the end";
    // Gives the used-up pointers back to the handle, so that the seek below reports 1000.
    ASSERT_EQ(mmioSetInfo(h, &info, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(mmioSeek(h, 0, SEEK_CUR), 1000);
    mmioClose(h, 0);
}

TEST(Mmio, OpenFailuresSayWhy) {
    TempDir dir;
    MMIOINFO info{};
    EXPECT_EQ(mmioOpen("nothing.wav", &info, MMIO_READ), nullptr);
    EXPECT_EQ(info.wErrorRet, MMIOERR_FILENOTFOUND);
    dir.Write("x.wav", "RIFF");
    EXPECT_EQ(mmioOpen("x.wav", &info, MMIO_WRITE), nullptr) << "reading only";
    EXPECT_EQ(info.wErrorRet, MMIOERR_CANNOTOPEN);
}
