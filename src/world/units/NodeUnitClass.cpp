/*
 * Stacks several things on one map cell by chaining nodes, with the cell's unit word pointing at
 * the head. A node's held word is a unit or a cell code, and drawing, comparing and the sharing
 * test are passed on to what is held. Insertion and removal rewrite the cell word whenever the
 * head changes, so the x and y of a node must be those of its cell.
 */
#include "world/units/NodeUnitClass.h"

#include "platform/DebugLog.h"
#include "world/mapview/MapView.h"

NodeUnitClass* NodeOfWord(uintptr_t word) {
    UnitBaseClass* unit = UnitOfWord(word);
    return unit && unit->type == UnitBaseClass::Node ? static_cast<NodeUnitClass*>(unit) : nullptr;
}

UnitBaseClass* FirstObjectOnCell(int x, int y) {
    const uintptr_t word = TheMapView.GetUnit(x, y);
    if (MapView::IsCellCode(word))
        return nullptr;
    if (NodeUnitClass* node = NodeOfWord(word)) {
        for (; node; node = node->next)
            if (node->held && !MapView::IsCellCode(node->held))
                return UnitOfWord(node->held);
        return nullptr;
    }
    return UnitOfWord(word);
}

void* NodeUnitClass::operator new(std::size_t) noexcept {
    return NodeUnitPool.New();
}

void NodeUnitClass::operator delete(void* record) noexcept {
    NodeUnitPool.Delete(record);
}

NodeUnitClass::NodeUnitClass(int x, int y, uintptr_t current, uintptr_t held)
    : UnitBaseClass(Node, x, y), held(held) {
    if (current == 0) {
        SetCellWord(WordOfUnit(this));
        return;
    }
    NodeUnitClass* first = NodeOfWord(current);
    if (!first) {
        // Passing 0 as the current word makes the wrapper the cell's head at once, so the
        // recursion goes one level deep and the insertion below finds a chain in place.
        first = new NodeUnitClass(x, y, 0, current);
        if (!first) {
            DebugLog("NodeUnitClass[%d,%d] pool full\n", x, y);
            return;
        }
    }
    first->InsertOrdered(this, nullptr);
}

NodeUnitClass::NodeUnitClass(NodeUnitClass* previous, int x, int y, uintptr_t held)
    : UnitBaseClass(Node, x, y), held(held) {
    if (previous)
        previous->next = this;
    else
        SetCellWord(WordOfUnit(this));
}

void NodeUnitClass::SetCellWord(uintptr_t word) {
    if (TheMapView.Cell(x, y))
        TheMapView.SetUnit(x, y, word);
}

void NodeUnitClass::InsertOrdered(NodeUnitClass* node, NodeUnitClass* previous) {
    NodeUnitClass* h = this;
    NodeUnitClass* p = previous;
    while (h) {
        const int c = h->Compare(WordOfUnit(node));
        UnitBaseClass* unit = UnitOfWord(h->held);
        const bool standsLast =
            unit && (unit->type == Building || unit->type == Station || unit->type == Port);
        // A positive result means h belongs after the new node. On a tie the newcomer goes behind
        // h, unless h holds a building, station or port, which it then precedes.
        if (c > 0 || (c == 0 && standsLast)) {
            node->next = h;
            if (p)
                p->next = node;
            else
                h->SetCellWord(WordOfUnit(node));
            return;
        }
        if (!h->next) {
            h->next = node;
            return;
        }
        p = h;
        h = h->next;
    }
}

// In a chain A, B, removing A puts B's held word into the cell and deletes node B; removing B does
// the same with A. In a chain A, B, C, removing A only makes B the head.
void NodeUnitClass::RemoveUnit(NodeUnitClass* previous, NodeUnitClass* first) {
    if (!previous) {
        NodeUnitClass* m = next;
        if (!m) {
            SetCellWord(0); // a lone node: nothing is left on the cell
        } else if (m->next) {
            SetCellWord(WordOfUnit(m));
        } else {
            SetCellWord(m->held);
            delete m;
        }
    } else if (!next && previous == first) {
        SetCellWord(previous->held);
        delete previous;
    } else {
        previous->next = next;
    }
    next = nullptr;
}

int NodeUnitClass::CountChain(const NodeUnitClass* node) {
    int n = 0;
    for (; node; node = node->next)
        ++n;
    return n;
}

int32_t NodeUnitClass::Draw(int x, int y, int height) {
    for (NodeUnitClass* node = this; node; node = node->next) {
        if (UnitBaseClass* unit = UnitOfWord(node->held))
            unit->Draw(x, y, height);
        else if (node->held)
            TheMapView.DrawCode(x, y, height, node->held, 0);
    }
    return 0;
}

int32_t NodeUnitClass::Compare(uintptr_t other) {
    if (UnitBaseClass* unit = UnitOfWord(held))
        return unit->Compare(other);
    // With a code here and a unit there, the unit compares from its side and the sign is turned
    // round; two codes tie at 0.
    if (UnitBaseClass* unit = UnitOfWord(other))
        return -unit->Compare(held);
    return 0;
}

void NodeUnitClass::GetArea(TilePoint16* first, TilePoint16* last) {
    if (UnitBaseClass* unit = UnitOfWord(held))
        unit->GetArea(first, last);
}

int8_t NodeUnitClass::GetLevel() {
    UnitBaseClass* unit = UnitOfWord(held);
    return unit ? unit->GetLevel() : 0;
}

// One refusing unit decides for the whole chain; codes raise no objection.
int32_t NodeUnitClass::CanShareCell(int x, int y, int level) {
    for (NodeUnitClass* node = this; node; node = node->next)
        if (UnitBaseClass* unit = UnitOfWord(node->held); unit && unit->CanShareCell(x, y, level) == 0)
            return 0;
    return 1;
}
