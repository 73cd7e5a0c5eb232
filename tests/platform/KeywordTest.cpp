#include "platform/text/KeywordList.h"
#include "platform/text/KeywordTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The ids reported while typing the text, with the position of the character that completed each.
std::vector<std::pair<size_t, int32_t>> Type(KeywordList& list, const std::string& text) {
    std::vector<std::pair<size_t, int32_t>> hits;
    for (size_t i = 0; i < text.size(); ++i)
        if (int32_t id = list.FeedChar(static_cast<uint8_t>(text[i])); id != -1)
            hits.emplace_back(i, id);
    return hits;
}

using Hits = std::vector<std::pair<size_t, int32_t>>;

} // namespace

TEST(KeywordList, MatchesAsTyped) {
    struct {
        std::vector<const char*> words;
        std::string typed;
        Hits hits;
    } cases[] = {
        {{"usermode"}, "usermode", {{7, 0}}},
        {{"usermode"}, "xusermode", {{8, 0}}}, // the x only restarts the word
        {{"aab"}, "aaab", {}},                 // no overlap search
        {{"aab"}, "aaabaab", {{6, 0}}},        // typing "aab" afterwards does
        {{"speedplay", "speedpause"}, "speedplay", {{8, 0}}},
        {{"speedplay", "speedpause"}, "speedpause", {{9, 1}}},
        {{"usermode"}, "USERMODE", {}},         // case matters
        {{"ab", "b"}, "ab", {{1, 0}}},          // the first completed word stops the walk
        {{"ab", "b"}, "abb", {{1, 0}, {2, 1}}}, // so "b" saw only the second b
        {{"ab", "bc"}, "abc", {{1, 0}}},        // the b that completed "ab" never began "bc"
        {{"ab", "bc"}, "abbc", {{1, 0}, {3, 1}}},
        {{"確定"}, "確定", {{3, 0}}}, // Big5 bytes as unsigned bytes
        {{"usermode"}, "usermodeusermode", {{7, 0}, {15, 0}}},
    };
    for (const auto& c : cases) {
        KeywordList list;
        for (size_t i = 0; i < c.words.size(); ++i)
            list.Add(c.words[i], static_cast<uint32_t>(i));
        EXPECT_EQ(c.hits, Type(list, c.typed)) << c.typed;
    }
}

TEST(KeywordList, GrowsPastItsFirstTenWords) {
    KeywordList list;
    for (uint32_t i = 0; i < 23; ++i) {
        std::string word = std::to_string(i);
        word.insert(word.begin(), 'w');
        word.push_back(';');
        list.Add(word.c_str(), 100 + i);
    }
    EXPECT_EQ(23, list.Count());
    EXPECT_EQ((Hits{{3, 122}}), Type(list, "w22;"));
}

TEST(KeywordTable, TogglesAndSetsTheLow16Bits) {
    KeywordTable::Init();
    int32_t level = 0x12340000;
    uint16_t speed = 3;
    uint16_t flag = 0;
    EXPECT_EQ(0, KeywordTable::Register("bluefoxjumpsby", &level, 2, 1));
    EXPECT_EQ(1, KeywordTable::Register("usermode", &level, 1, 1));
    EXPECT_EQ(2, KeywordTable::Register("speedpause", &speed, 0, 1));
    EXPECT_EQ(3, KeywordTable::Register("speedplay", &speed, 5, 1));
    EXPECT_EQ(4, KeywordTable::Register("flip", &flag, 0x8001, 0));
    EXPECT_EQ(5, KeywordTable::Register("noop", &flag, 7, 2));
    auto type = [](const char* text) {
        for (const char* c = text; *c; ++c)
            KeywordTable::OnChar(static_cast<uint8_t>(*c));
    };
    type("usermod");
    EXPECT_EQ(0x12340000, level);
    type("e");
    EXPECT_EQ(0x12340001, level); // only the low 16 bits are written
    type("bluefoxjumpsby");
    EXPECT_EQ(0x12340002, level);
    type("speedplay");
    EXPECT_EQ(5, speed);
    type("speedpause");
    EXPECT_EQ(0, speed);
    type("flip");
    EXPECT_EQ(0x8001, flag);
    type("flip");
    EXPECT_EQ(0, flag);
    type("noop");
    EXPECT_EQ(0, flag);
    KeywordTable::Init(); // the words point at this test's variables: none may outlive it
}

TEST(KeywordTable, ACompletedWordStopsTheWalkBeforeTheWordsAfterIt) {
    KeywordTable::Init();
    uint16_t first = 0, second = 0;
    KeywordTable::Register("ab", &first, 1, 1);
    KeywordTable::Register("bc", &second, 1, 1);
    for (char c : std::string("abc"))
        KeywordTable::OnChar(static_cast<uint8_t>(c));
    EXPECT_EQ(1, first);
    EXPECT_EQ(0, second) << "the b that completed the first word must not begin the second";
    for (char c : std::string("bc"))
        KeywordTable::OnChar(static_cast<uint8_t>(c));
    EXPECT_EQ(1, second);
    KeywordTable::Init();
}
