// The start-time heap: earliest first, equal starts in the order that its sifting gives them.
#include "engine/NoteHeap.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

struct Note final : Instrument {
    explicit Note(char name) : name(name) {}
    int run() override { return 0; }
    const char name;
};

/// Inserts a note for each start, named a, b, c … in turn, and names them in the order they leave.
std::string leaving(const std::vector<FrameTime>& starts)
{
    NoteHeap heap;
    char name = 'a';
    for (FrameTime start : starts)
        heap.insert(makeRef<Note>(name++), start);
    std::string order;
    FrameTime last = 0;
    for (NoteHeap::Slot slot; (slot = heap.deleteMin(1000)).note;) {
        EXPECT_LE(last, slot.key);
        last = slot.key;
        order += static_cast<const Note&>(*slot.note).name;
    }
    return order;
}

TEST(NoteHeap, GivesTheEarliestFirstAndEqualStartsInItsOwnOrder)
{
    EXPECT_EQ(leaving({5, 3, 8, 3}), "bdac");
    EXPECT_EQ(leaving({7, 7, 7}), "acb");
}

TEST(NoteHeap, ReportsTheEarliestStartOfANoteThatIsNotDue)
{
    NoteHeap heap;
    EXPECT_EQ(heap.deleteMin(100).key, 0);
    heap.insert(makeRef<Note>('a'), 100);
    const NoteHeap::Slot early = heap.deleteMin(100);
    EXPECT_FALSE(early.note);
    EXPECT_EQ(early.key, 100);
    EXPECT_EQ(heap.deleteMin(101).key, 100);
    EXPECT_TRUE(heap.empty());
    heap.insert(makeRef<Note>('b'), 50);
    EXPECT_EQ(heap.getTop(), 50);
    EXPECT_TRUE(heap.deleteMin(51).note);
}

}  // namespace
}  // namespace vornic::test
