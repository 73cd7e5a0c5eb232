/*
 * Writes Strings.txt files into a TempDir and looks texts up by number through LoadStringA. The
 * look-ups read the file themselves, with no loading call, and problems end up in a log that the
 * tests search afterwards. Texts come back in Big5, which decides where a short buffer may cut
 * them.
 */
#include "host/StringTable.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Load(UINT id, int size = 2048) {
    // The 0x7F filling makes a missing terminator visible: strlen would run to the end and
    // disagree with n.
    std::string buffer(size, '\x7F');
    int n = LoadStringA(nullptr, id, buffer.data(), size);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buffer.c_str())));
    return buffer.c_str();
}

} // namespace

TEST(StringTable, ReadsNumberedTextsWithEscapesAsBig5) {
    TempDir dir;
    dir.Write("Strings.txt", Utf8(u8"\xEF\xBB\xBF# texts\n"
                                  u8"1021\t中央車站\n"
                                  u8"\n"
                                  u8"7\tline one\\nline two\\tand a \\\\ backslash \\q\r\n"
                                  u8"65535\tlast\n"));
    EXPECT_EQ("中央車站", Load(1021));
    // Known escapes are turned into characters, while the unknown \q stays as written.
    EXPECT_EQ("line one\nline two\tand a \\ backslash \\q", Load(7));
    EXPECT_EQ("last", Load(65535));
    EXPECT_EQ("", Load(8));
    EXPECT_EQ(0, LoadStringA(nullptr, 8, nullptr, 10));
    EXPECT_EQ("", dir.Log()); // a clean file logs nothing
}

TEST(StringTable, MalformedLinesAndDuplicatesAreLoggedAndSkipped) {
    TempDir dir;
    dir.Write("Strings.txt", "5\tfirst\n"
                             "no tab here\n"
                             "x5\tnot a number\n"
                             "70000\ttoo big\n"
                             "\tno number\n"
                             "5\tsecond\n"
                             "6\tsix\n");
    EXPECT_EQ("first", Load(5));
    EXPECT_EQ("six", Load(6));
    std::string log = dir.Log();
    for (int line : {2, 3, 4, 5})
        EXPECT_NE(std::string::npos, log.find("line " + std::to_string(line) + ":")) << line;
    EXPECT_NE(std::string::npos, log.find("line 6: number 5 given again"));
}

TEST(StringTable, AMissingFileAnswersNoneAndIsReadWhenItAppears) {
    TempDir dir;
    EXPECT_EQ("", Load(1));
    EXPECT_EQ("", Load(2));
    EXPECT_NE(std::string::npos, dir.Log().find("Strings.txt not found"));
    dir.Write("strings.TXT", "1\tnow\n"); // the name's case does not matter
    // The earlier failures are not remembered for good: this look-up finds the new file.
    EXPECT_EQ("now", Load(1));
}

TEST(StringTable, CutsToTheBufferWithoutSplittingACharacter) {
    TempDir dir;
    dir.Write("Strings.txt", Utf8(u8"1\tab確定\n"));
    // "ab確定" is 61 62 BD 54 A9 77 in Big5.
    struct {
        int size;
        std::string text;
    } cases[] = {{1, ""},           {2, "a"},          {3, "ab"},    {4, "ab"},
                 {5, "ab\xBD\x54"}, {6, "ab\xBD\x54"}, {7, "ab確定"}};
    // Size 4 leaves room for three bytes, but the third would be half of a character, so it is
    // dropped; size 5 fits that character whole.
    for (const auto& c : cases)
        EXPECT_EQ(c.text, Load(1, c.size)) << c.size;
    char one = 'x';
    EXPECT_EQ(0, LoadStringA(nullptr, 1, &one, 1));
    EXPECT_EQ(0, one);
}
