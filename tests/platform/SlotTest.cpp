/*
 * Checks the growing arrays that hold integers, points, pointers, fixed-size strings and raw
 * blocks. Each is built from a starting capacity and a growth step, and the string and block kinds
 * also take a record size. The tests look at data, count and capacity directly after adding,
 * inserting, finding and removing. Positions outside the used part must change nothing, and a
 * failed allocation must leave the array empty but usable, with a line in the log.
 */
#include "platform/graphics/Display.h"
#include "platform/memory/BlockSlot.h"
#include "platform/memory/GeneralSlot.h"
#include "platform/memory/IntSlot.h"
#include "platform/memory/PointSlot.h"
#include "platform/memory/StringSlot.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<uint32_t> Values(const IntSlot& s) {
    return std::vector<uint32_t>(s.data, s.data + s.count);
}

// Each record is read as a C string, so the text stops at the first zero byte and later fields of
// a record are not seen.
std::vector<std::string> Strings(const StringSlot& s) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < s.count; ++i)
        out.emplace_back(s.At(i));
    return out;
}

} // namespace

TEST(IntSlot, GrowsByItsStepKeepingOrder) {
    // Capacity starts at 2 and rises by 3 when full: the third Add makes it 5 and the sixth makes
    // it 8. Add answers the new count, hence v - 9 for values starting at 10.
    IntSlot s(2, 3);
    for (uint32_t v = 10; v < 15; ++v)
        EXPECT_EQ(int32_t(v - 9), s.Add(v));
    EXPECT_EQ(5, s.capacity);
    EXPECT_EQ((std::vector<uint32_t>{10, 11, 12, 13, 14}), Values(s));
    s.Add(15);
    EXPECT_EQ(8, s.capacity);
}

TEST(IntSlot, InsertRemoveAndFind) {
    IntSlot s(1, 1);
    s.Add(1);
    s.Add(3);
    s.Insert(2, 1);
    s.Insert(0, 0);
    // Position 4 equals count here, so this insert is a valid append.
    s.Insert(4, 4);
    s.Insert(9, 6); // beyond count: ignored
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 4}), Values(s));
    EXPECT_EQ(3, s.Find(3));
    EXPECT_EQ(-1, s.Find(7));
    EXPECT_EQ(-1, s.RemoveAt(s.count));
    EXPECT_EQ(-1, s.RemoveAt(-1));
    EXPECT_EQ(5, s.count);
    EXPECT_EQ(2, s.RemoveAt(2));
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 3, 4}), Values(s));
}

TEST(Slots, AllocationFailuresAreLoggedByNameAndTakeNothing) {
    TempDir dir;
    // A negative capacity fails in the constructor and leaves 0, and the step of 2 still lets the
    // later Add allocate.
    IntSlot ints(-1, 2);
    EXPECT_EQ(0, ints.capacity);
    EXPECT_EQ(1, ints.Add(5)); // grows from nothing
    PointSlot points(-5, 1);
    GeneralSlot pointers(-5, 1);
    // A record size of 0 makes both the first allocation and the later growth fail, which is why
    // the log must hold an Init and an ExpandMemory line.
    StringSlot strings(2, 1, 0);
    EXPECT_EQ(0, strings.Add("x"));
    BlockSlot blocks(1, 1, -4);
    blocks.Add("abcd");
    EXPECT_EQ(0, blocks.count);
    // This many four-byte values would need just under 8 GiB, and capacity must not claim memory
    // that was not obtained.
    IntSlot huge(INT32_MAX, 1);
    EXPECT_EQ(0, huge.capacity);
    std::string log = dir.Log();
    for (const char* text :
         {"Memory allocation->[IntSlotInit]\n", "Memory allocation->[PointSlotInit]\n",
          "Memory allocation->[GeneralSlotInit]\n", "Memory allocation->[StringSlotInit]\n",
          "Memory allocation->[StringSlotExpandMemory]\n", "Memory allocation->[BlockSlotInit]\n",
          "Memory allocation->[BlockSlotExpandMemory]\n"})
        EXPECT_NE(std::string::npos, log.find(text)) << text;
    // The reports ended the run: its quit message must not end a later test's loop.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    // The flag is global and outlives this test, so it is put back by hand.
    FatalErrorReported = 0;
}

TEST(PointSlot, FindRemoveAndRemoveAt) {
    PointSlot s(1, 2);
    s.Add(1, 2);
    s.Add(3, 4);
    s.Add(-5, 6);
    EXPECT_EQ(2, s.Find(-5, 6));
    EXPECT_EQ(-1, s.Find(2, 1));
    EXPECT_EQ(0, s.Remove(9, 9));
    // The answer is a success flag, not a position: the point sat at position 0 and the answer is
    // 1.
    EXPECT_EQ(1, s.Remove(1, 2));
    POINT p{7, 7};
    // Position 5 is outside, so p must keep its 7, 7. The valid call below copies the removed
    // point into p.
    s.RemoveAt(&p, 5);
    EXPECT_EQ(7, p.x);
    EXPECT_EQ(2, s.count);
    s.RemoveAt(&p, 0);
    EXPECT_EQ(3, p.x);
    EXPECT_EQ(4, p.y);
    ASSERT_EQ(1, s.count);
    EXPECT_EQ(-5, s.data[0].x);
}

TEST(GeneralSlot, KeepsFullWidthPointers) {
    GeneralSlot s(1, 1);
    int a, b, c;
    s.Add(&a);
    s.Add(&c);
    s.Insert(&b, 1);
    EXPECT_EQ(1, s.Find(&b));
    // A pointer differing only above bit 32 is a different pointer.
    auto* high = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(&a) ^ (uintptr_t(1) << 40));
    EXPECT_EQ(-1, s.Find(high));
    EXPECT_EQ(0, s.Remove(high));
    // The order is a, b, c, so position 3 equals count and yields null, while position 2 yields c.
    EXPECT_EQ(nullptr, s.RemoveAt(3));
    EXPECT_EQ(&c, s.RemoveAt(2));
    EXPECT_EQ(1, s.Remove(&a));
    ASSERT_EQ(1, s.count);
    EXPECT_EQ(&b, s.data[0]);
}

TEST(StringSlot, SortFindAndLimits) {
    StringSlot s(2, 2, 8);
    s.Add("b");
    s.Add("a");
    s.Add("c");
    // The first argument of Sort is the byte offset of the key inside the record; 0 compares from
    // the start.
    s.Sort(0, 0);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Strings(s));
    EXPECT_EQ(-1, s.Find("B"));
    EXPECT_EQ(1, s.Find("b"));
    // Unsigned byte order: a Big5 lead byte sorts after ASCII.
    s.Add("\xA4\x40");
    s.Add("z");
    s.Sort(0, 0);
    // 0xA4 is 164 as an unsigned byte, above 'z' at 122. Compared as signed chars it would be -92
    // and come first.
    EXPECT_EQ("\xA4\x40", Strings(s).back());
    // Too long for the record: cut to recordSize - 1 and still terminated.
    s.Insert("0123456789", 0);
    EXPECT_EQ("0123456", std::string(s.At(0)));
    EXPECT_EQ(0, s.Find("0123456"));
    // Find compares with the stored, cut text, so the full original no longer matches.
    EXPECT_EQ(-1, s.Find("0123456789"));
    EXPECT_EQ(0, s.RemoveAt(s.count));
    EXPECT_EQ(1, s.RemoveAt(0));
    EXPECT_EQ("a", std::string(s.At(0)));
}

TEST(StringSlot, SortsByAKeyInsideTheRecord) {
    struct Row {
        char name[4];
        char key[4];
    };
    StringSlot s(4, 4, sizeof(Row));
    for (Row r : {Row{"x", "3"}, Row{"y", "1"}, Row{"z", "2"}})
        EXPECT_GT(s.AddData(&r, sizeof r), 0);
    // The key starts after the four bytes of name. Ordering the keys 1, 2, 3 gives the names y, z,
    // x.
    s.Sort(4, 0);
    EXPECT_EQ((std::vector<std::string>{"y", "z", "x"}), Strings(s));
}

TEST(BlockSlot, AddAndSetAtCopyWholeBlocks) {
    BlockSlot s(1, 1, 4);
    s.Add("abcd");
    s.Add("efgh");
    s.SetAt(0, "wxyz");
    s.SetAt(2, "bad!"); // outside: ignored
    EXPECT_EQ(2, s.count);
    // Two blocks of 4 bytes lie back to back without terminators, so 8 bytes are compared at once.
    EXPECT_EQ(0, std::memcmp(s.data, "wxyzefgh", 8));
}
