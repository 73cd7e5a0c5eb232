// Rail line stops read from the city file: an edge stop names one of the four edge lists (slots 250 to
// 253); a slot past them is no stop and never reaches the transit graph.
#include "TrainWorld.h"

#include "support/PixelsTestSupport.h"

#include <cstdio>
#include <string>

namespace traintest {
namespace {

TEST_F(TrainRun, AnEdgeStopSlotPastTheFourEdgeListsIsRefusedOnLoad) {
    Track* edge = Piece(0, 0, 400, 0);
    const struct {
        int slot;
        bool kept;
    } cases[] = {{kEdgeSlot, true}, {kEdgeSlot + 3, true}, {kEdgeSlot + 4, false}, {255, false}};
    for (const auto& c : cases) {
        TransPath* line = TheTransPathManager.NewPath(1);
        line->AddStop(new StopDataClass(edge, kEdgeSlot));
        ByteWriter out;
        TheTransPathManager.Save(out);
        TheTransPathManager.Clear();
        out.bytes.back() = static_cast<uint8_t>(c.slot); // the only stop's slot ends the record
        std::remove("error.lst");
        ByteReader in(out.bytes.data(), out.bytes.size());
        ASSERT_TRUE(TheTransPathManager.Load(in)) << c.slot;
        ASSERT_EQ(1, TheTransPathManager.GetCount(1)) << c.slot;
        TransPath* back = TheTransPathManager.GetPath(1, 0);
        if (c.kept) {
            ASSERT_EQ(1, back->StopCount()) << c.slot;
            EXPECT_EQ(edge, back->Stop(0)->GetStation());
            EXPECT_EQ(c.slot, back->Stop(0)->slot);
        } else {
            EXPECT_EQ(0, back->StopCount()) << c.slot;
            EXPECT_NE(std::string::npos,
                      pixtest::ReadText("error.lst").find("slot " + std::to_string(c.slot)))
                << c.slot << ": dropped without a word";
        }
        TheTransPathManager.Clear();
    }
}

} // namespace
} // namespace traintest
