/*
 * Covers several small helpers: the debug log, numbered strings read from a text file, clipping of
 * a blit to the screen, character replacement and the choice of an unused file name. Tests that
 * touch files or the log create a TempDir first and then read or write through it. Some helpers
 * use state shared by the process, namely the log switch, the numbered string buffers and the
 * random generator, so the tests also check what a call leaves behind there.
 */
#include "host/FileSystem.h"
#include "host/Random.h"
#include "platform/DebugLog.h"
#include "platform/graphics/ScreenClip.h"
#include "platform/text/RandomName.h"
#include "platform/text/ReplaceChar.h"
#include "platform/text/StringResources.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>

TEST(DebugLog, AppendsWithoutAddingLineBreaks) {
    TempDir dir;
    DebugLog("CheckRegistry...");
    DebugLog("OK\n");
    DebugLog("Value[%d,%s]\n", 12, "x");
    EXPECT_EQ("CheckRegistry...OK\nValue[12,x]\n", dir.Log());
    // The switch is global, so it must be set back to 1 or later tests would find their logs
    // empty.
    LogEnabled = 0;
    DebugLog("hidden\n");
    LogEnabled = 1;
    EXPECT_EQ("CheckRegistry...OK\nValue[12,x]\n", dir.Log());
}

TEST(StringResources, SharedBuffersAndCopies) {
    TempDir dir;
    dir.Write("Strings.txt", "1\tone\n2\ttwo\n3\tthree\n");
    char* first = LoadStringBuf(1, 1);
    ASSERT_NE(nullptr, first);
    EXPECT_STREQ("one", first);
    // Here the second argument picks one of two shared buffers; 3 is refused further down. Loading
    // into buffer 1 again overwrites the text that first points to.
    char* second = LoadStringBuf(3, 2);
    EXPECT_STREQ("two", LoadStringBuf(2, 1));
    EXPECT_EQ(first, LoadStringBuf(2, 1)); // the same shared buffer
    EXPECT_STREQ("three", second);         // buffer 2 kept its own
    // Number 0 answers none and leaves buffer 1 alone; so does a number without text.
    EXPECT_EQ(nullptr, LoadStringBuf(0, 1));
    EXPECT_STREQ("two", first);
    EXPECT_EQ(nullptr, LoadStringBuf(9, 1));
    EXPECT_EQ(nullptr, LoadStringBuf(1, 3));
    char own[StringBufferSize];
    EXPECT_EQ(own, LoadStringBuf(3, own));
    EXPECT_STREQ("three", own);

    // The copy is a new array owned by the caller, so it is released with delete[] through the
    // unique_ptr.
    std::unique_ptr<char[]> copy(LoadStringCopy(1));
    ASSERT_TRUE(copy);
    EXPECT_STREQ("one", copy.get());
    EXPECT_NE(first, copy.get());
    EXPECT_EQ(nullptr, LoadStringCopy(0));
    EXPECT_EQ(nullptr, LoadStringCopy(9));

    char text[32] = "x";
    StrCatStringId(text, 2);
    // String 9 has no text, so nothing is appended and the earlier result stays.
    StrCatStringId(text, 9);
    EXPECT_STREQ("xtwo", text);
    StrCpyStringId(text, 3);
    StrCpyStringId(text, 0);
    EXPECT_STREQ("three", text);
}

TEST(ClipToScreen, CutsTheDestinationAndMovesTheSource) {
    struct {
        RECT d, s, clippedD, clippedS;
    } cases[] = {
        {{-10, 5, 90, 55}, {0, 0, 100, 50}, {0, 5, 90, 55}, {10, 0, 100, 50}},
        {{10, -20, 60, 30}, {0, 0, 50, 50}, {10, 0, 60, 30}, {0, 20, 50, 50}},
        {{780, 590, 830, 640}, {0, 0, 50, 50}, {780, 590, 800, 600}, {0, 0, 20, 10}},
        {{-5, -5, 805, 605}, {0, 0, 810, 610}, {0, 0, 800, 600}, {5, 5, 805, 605}},
        {{10, 10, 20, 20}, {1, 2, 11, 12}, {10, 10, 20, 20}, {1, 2, 11, 12}},
        // Wholly outside: not emptied, the blit refuses it.
        {{900, 10, 950, 20}, {0, 0, 50, 10}, {900, 10, 800, 20}, {0, 0, -100, 10}},
    };
    // Whatever is cut from an edge of the destination is cut from the same edge of the source. In
    // the third case the right edge moves from 830 to 800, so the source's right edge moves by the
    // same 30, from 50 to 20. In the last case the cut of 150 takes it from 50 to -100.
    for (auto& c : cases) {
        RECT d = c.d, s = c.s;
        ClipToScreen(&d, &s, 800, 600);
        EXPECT_EQ(std::make_tuple(c.clippedD.left, c.clippedD.top, c.clippedD.right, c.clippedD.bottom),
                  std::make_tuple(d.left, d.top, d.right, d.bottom))
            << c.d.left << "," << c.d.top;
        EXPECT_EQ(std::make_tuple(c.clippedS.left, c.clippedS.top, c.clippedS.right, c.clippedS.bottom),
                  std::make_tuple(s.left, s.top, s.right, s.bottom))
            << c.d.left << "," << c.d.top;
    }
}

TEST(ReplaceChar, ReplacesEveryOccurrenceOnly) {
    char path[] = "Capture\\Sub\\ZVCap0001.bmp";
    ReplaceChar(path, '\\', '/');
    EXPECT_STREQ("Capture/Sub/ZVCap0001.bmp", path);
    ReplaceChar(path, 'x', 'y');
    EXPECT_STREQ("Capture/Sub/ZVCap0001.bmp", path);
}

TEST(PickRandomName, NeverPicksATakenNameNorDisturbsTheSharedGenerator) {
    TempDir dir;
    // Numbers 0, 1, 2 and 4 are taken, which leaves 3 as the one free name out of five.
    for (int i = 0; i < 5; ++i)
        if (i != 3)
            dir.Write("Capture/ZVCap000" + std::to_string(i) + ".bmp", "");
    char name[RandomNameSize];
    host::srand(99);
    // The comma operator drops the first number and keeps the second. After reseeding and one
    // draw, the generator must still answer that second number once the twenty picks are done.
    int expected = (host::rand(), host::rand());
    host::srand(99);
    host::rand();
    for (int round = 0; round < 20; ++round) {
        // The folder is written in lower case here but exists as Capture, so the lookup must
        // ignore case or taken names would look free.
        ASSERT_EQ(1, PickRandomName("capture", name, "ZVCap%04d", 5));
        EXPECT_STREQ("ZVCap0003", name);
    }
    EXPECT_EQ(expected, host::rand());

    // Within one second, names still differ and each capture lands on a free one.
    std::set<std::string> picked;
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(1, PickRandomName("Capture", name, "ZVCap%04d", 10000));
        EXPECT_TRUE(picked.insert(name).second) << name;
        dir.Write(std::string("Capture/") + name + ".bmp", "");
    }

    dir.Write("Capture/ZVCap0003.bmp", "");
    // With 3 taken as well, none of the five names is free: the answer is 0 and name is emptied.
    EXPECT_EQ(0, PickRandomName("Capture", name, "ZVCap%04d", 5));
    EXPECT_STREQ("", name);
    // The formatted name would be 24 characters long.
    EXPECT_EQ(0, PickRandomName("Capture", name, "AVeryLongCaptureName%04d", 10)); // 16 bytes or more
    EXPECT_EQ(0, PickRandomName("Capture", name, "ZVCap%04d", 0));
}
