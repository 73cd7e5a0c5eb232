#include "WorldTestSupport.h"

namespace {

// A unit of a chosen type and level that may share its cell.
class Piece : public UnitBaseClass {
public:
    Piece(uint8_t type, int level) : UnitBaseClass(type, 2, 2) { this->level = static_cast<int8_t>(level); }
    int32_t CanShareCell(int, int, int) override { return share; }
    int share = 1;
};

std::vector<uintptr_t> Chain(int x, int y) {
    std::vector<uintptr_t> held;
    for (NodeUnitClass* n = NodeOfWord(TheMapView.GetUnit(x, y)); n; n = n->next)
        held.push_back(n->held);
    return held;
}

using NodeUnitTest = MapTest;

TEST_F(NodeUnitTest, ChainsAreOrderedByLevel) {
    ASSERT_EQ(1, TheMapView.CreateBlank(5, 5));
    Piece low(UnitBaseClass::Section, -1), high(UnitBaseClass::Section, 1),
        building(UnitBaseClass::Building, 0), section(UnitBaseClass::Section, 0);
    const uintptr_t road = 0x4040;
    TheMapView.SetUnit(2, 2, road);
    new NodeUnitClass(2, 2, TheMapView.GetUnit(2, 2), WordOfUnit(&high));
    EXPECT_EQ((std::vector<uintptr_t>{road, WordOfUnit(&high)}), Chain(2, 2));
    new NodeUnitClass(2, 2, TheMapView.GetUnit(2, 2), WordOfUnit(&low));
    new NodeUnitClass(2, 2, TheMapView.GetUnit(2, 2), WordOfUnit(&building));
    new NodeUnitClass(2, 2, TheMapView.GetUnit(2, 2), WordOfUnit(&section));
    // Within level 0 the section goes behind the road and before the building.
    EXPECT_EQ((std::vector<uintptr_t>{WordOfUnit(&low), road, WordOfUnit(&section), WordOfUnit(&building),
                                      WordOfUnit(&high)}),
              Chain(2, 2));
    NodeUnitClass* first = NodeOfWord(TheMapView.GetUnit(2, 2));
    EXPECT_EQ(5, NodeUnitClass::CountChain(first));
    EXPECT_EQ(0, NodeUnitClass::CountChain(nullptr));
    EXPECT_EQ(1, first->CanShareCell(2, 2, 0));
    section.share = 0;
    EXPECT_EQ(0, first->CanShareCell(2, 2, 0));

    uint32_t code = 0;
    EXPECT_EQ(3, TheMapView.GetCode(2, 2, &code)); // the road inside the chain
    EXPECT_EQ(road, code);
    uintptr_t found = 0;
    TheMapView.FindUnitAtLevel(2, 2, 1, &found);
    EXPECT_EQ(WordOfUnit(&high), found);
    TheMapView.FindUnitAtLevel(2, 2, 0, &found);
    EXPECT_EQ(WordOfUnit(&low), found); // a way code at level 0 answers the chain's first entry
}

TEST_F(NodeUnitTest, RemovalCollapsesToAPlainWord) {
    ASSERT_EQ(1, TheMapView.CreateBlank(5, 5));
    Piece a(UnitBaseClass::Section, 0), b(UnitBaseClass::Section, 2), c(UnitBaseClass::Section, 4);
    new NodeUnitClass(1, 1, 0, WordOfUnit(&a)); // a lone node on an empty cell
    EXPECT_EQ(1, NodeUnitClass::CountChain(NodeOfWord(TheMapView.GetUnit(1, 1))));
    TheMapView.SetUnit(1, 1, 0x0405);
    NodeUnitPool.Reset();

    new NodeUnitClass(1, 1, TheMapView.GetUnit(1, 1), WordOfUnit(&a));
    new NodeUnitClass(1, 1, TheMapView.GetUnit(1, 1), WordOfUnit(&b));
    new NodeUnitClass(1, 1, TheMapView.GetUnit(1, 1), WordOfUnit(&c));
    NodeUnitClass* first = NodeOfWord(TheMapView.GetUnit(1, 1));
    ASSERT_EQ(4, NodeUnitClass::CountChain(first));
    // Middle node: unlinked, the chain stays.
    NodeUnitClass* middle = first->next->next;
    middle->RemoveUnit(first->next, first);
    delete middle;
    EXPECT_EQ((std::vector<uintptr_t>{0x0405, WordOfUnit(&a), WordOfUnit(&c)}), Chain(1, 1));
    // First node: the second becomes the first.
    NodeUnitClass* head = NodeOfWord(TheMapView.GetUnit(1, 1));
    head->RemoveUnit(nullptr, head);
    delete head;
    EXPECT_EQ((std::vector<uintptr_t>{WordOfUnit(&a), WordOfUnit(&c)}), Chain(1, 1));
    // Last of two: the cell holds the other thing directly and both records are free.
    head = NodeOfWord(TheMapView.GetUnit(1, 1));
    NodeUnitClass* last = head->next;
    last->RemoveUnit(head, head);
    delete last;
    EXPECT_EQ(WordOfUnit(&a), TheMapView.GetUnit(1, 1));
    EXPECT_EQ(NodeUnitPool.capacity, NodeUnitPool.freeCount);
}

TEST_F(NodeUnitTest, PoolHandsOutSlotsInOrderAfterReset) {
    ASSERT_EQ(1, TheMapView.CreateBlank(5, 5));
    Piece a(UnitBaseClass::Section, 0);
    for (int i = 0; i < 5; ++i)
        delete new NodeUnitClass(3, 3, 0, WordOfUnit(&a)); // freed in LIFO order
    auto* keep = new NodeUnitClass(nullptr, 0, 0, WordOfUnit(&a));
    auto* keep2 = new NodeUnitClass(keep, 0, 0, WordOfUnit(&a));
    EXPECT_EQ(keep2, keep->next);
    NodeUnitPool.Reset();
    for (int i = 0; i < 3; ++i) {
        auto* node = new NodeUnitClass(nullptr, 4, 4, WordOfUnit(&a));
        EXPECT_EQ(i, Pool::IndexOf(node));
    }
}

TEST_F(NodeUnitTest, AFullPoolGivesNoNodeAndKeepsTheCell) {
    ASSERT_EQ(1, TheMapView.CreateBlank(5, 5));
    Piece a(UnitBaseClass::Section, 1);
    while (NodeUnitPool.freeCount > 1)
        NodeUnitPool.New();
    TheMapView.SetUnit(0, 0, 0x0405);
    // The last record goes to the new node; wrapping the code finds the pool empty.
    const int origin = 0;
    auto* node = new NodeUnitClass(origin, origin, TheMapView.GetUnit(0, 0), WordOfUnit(&a));
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(0x0405u, TheMapView.GetUnit(0, 0));
    EXPECT_EQ(nullptr, new NodeUnitClass(origin, origin, uintptr_t{0}, WordOfUnit(&a)));
    EXPECT_NE(std::string::npos, Log().find("pool full"));
}

} // namespace
