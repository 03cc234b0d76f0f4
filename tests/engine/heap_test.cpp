// The start-time heap: earliest first, equal starts in the order that its sifting gives them.
#include "engine/NoteHeap.h"

#include <gmock/gmock.h>

#include <random>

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

/// The sifting that decides the order of equal starts, step by step: a hole rises from the end on
/// insertion, and on removal the last slot sinks from the top while a child is earlier than it.
class PlainHeap {
public:
    void insert(FrameTime key, int id)
    {
        size_t hole = _slots.size();
        _slots.emplace_back();
        for (; hole > 0 && _slots[(hole - 1) / 2].first > key; hole = (hole - 1) / 2)
            _slots[hole] = _slots[(hole - 1) / 2];
        _slots[hole] = {key, id};
    }

    int removeEarliest()
    {
        const int id = _slots.front().second;
        const auto last = _slots.back();
        _slots.pop_back();
        size_t hole = 0;
        for (size_t child = 1; child < _slots.size(); child = 2 * hole + 1) {
            if (child + 1 < _slots.size() && _slots[child + 1].first < _slots[child].first)
                ++child;
            if (_slots[child].first >= last.first)
                break;
            _slots[hole] = _slots[child];
            hole = child;
        }
        if (!_slots.empty())
            _slots[hole] = last;
        return id;
    }

private:
    std::vector<std::pair<FrameTime, int>> _slots;
};

struct Numbered final : Instrument {
    explicit Numbered(int id) : id(id) {}
    int run() override { return 0; }
    const int id;
};

TEST(NoteHeap, LetsEqualStartsLeaveInTheOrderOfPlainSifting)
{
    std::minstd_rand random(7);
    for (int round = 0; round < 200; ++round) {
        // Few distinct starts, so that most are equal; removals between insertions, as in play.
        std::uniform_int_distribution<FrameTime> start(0, 1 + round % 9);
        NoteHeap heap;
        PlainHeap plain;
        int id = 0, waiting = 0;
        for (int step = 0; step < 300; ++step) {
            if (waiting > 0 && random() % 3 == 0) {
                const NoteHeap::Slot slot = heap.deleteMin(1000);
                ASSERT_TRUE(slot.note);
                ASSERT_EQ(static_cast<const Numbered&>(*slot.note).id, plain.removeEarliest())
                    << "round " << round << " step " << step;
                --waiting;
            } else if (waiting > 0 && random() % 5 == 0) {
                // Several at once, as a tick takes them, in the same order as one by one.
                std::array<NoteHeap::Slot, 4> due;
                const size_t room = 1 + random() % due.size();
                const size_t count = heap.deleteDue(1000, std::span(due).first(room));
                ASSERT_EQ(count, std::min<size_t>(waiting, room));
                for (size_t k = 0; k < count; ++k)
                    ASSERT_EQ(static_cast<const Numbered&>(*due[k].note).id, plain.removeEarliest())
                        << "round " << round << " step " << step << " taken " << k;
                waiting -= static_cast<int>(count);
            } else {
                const FrameTime key = start(random);
                heap.insert(makeRef<Numbered>(id), key);
                plain.insert(key, id++);
                ++waiting;
            }
        }
        for (; waiting > 0; --waiting)
            ASSERT_EQ(static_cast<const Numbered&>(*heap.deleteMin(1000).note).id,
                      plain.removeEarliest());
        EXPECT_TRUE(heap.empty());
    }
}

TEST(NoteHeap, TakesAtOnceOnlyTheNotesThatAreDue)
{
    NoteHeap heap;
    char name = 'a';
    for (FrameTime start : {40, 10, 30, 10, 20})
        heap.insert(makeRef<Note>(name++), start);
    std::array<NoteHeap::Slot, 8> due;
    const auto moveOn = [&due] {  // as a tick moves the notes on to its queues
        for (NoteHeap::Slot& slot : due)
            slot.note = nullptr;
    };
    ASSERT_EQ(heap.deleteDue(30, due), 3u);  // 30 itself is not before 30
    std::string order;
    for (const NoteHeap::Slot& slot : std::span(due).first(3))
        order += static_cast<const Note&>(*slot.note).name;
    EXPECT_EQ(order, "bde");
    EXPECT_EQ(due[0].key, 10);
    EXPECT_EQ(due[2].key, 20);
    EXPECT_EQ(heap.getTop(), 30);
    moveOn();
    EXPECT_EQ(heap.deleteDue(100, std::span(due).first(1)), 1u);  // no more than it holds
    EXPECT_EQ(static_cast<const Note&>(*due[0].note).name, 'c');
    moveOn();
    EXPECT_EQ(heap.deleteDue(100, due), 1u);
    EXPECT_EQ(heap.deleteDue(100, due), 0u);
    EXPECT_TRUE(heap.empty());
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

TEST(NoteHeap, HoldsOneReferenceOnEachWaitingNoteAndReleasesItOnce)
{
    // Each way of emptying a heap that still holds notes, after sifting has moved them about.
    const std::vector<std::pair<const char*, void (*)(std::unique_ptr<NoteHeap>&)>> emptyings = {
        {"destroyed", [](std::unique_ptr<NoteHeap>& heap) { heap.reset(); }},
        {"cleared", [](std::unique_ptr<NoteHeap>& heap) { heap->clear(); }},
        {"taken", [](std::unique_ptr<NoteHeap>& heap) { (void)heap->takeAll(); }},
        {"popped",
         [](std::unique_ptr<NoteHeap>& heap) {
             while (heap->deleteMin(1000).note) {
             }
         }},
    };
    for (const auto& [how, empty] : emptyings) {
        auto heap = std::make_unique<NoteHeap>();
        std::vector<Ref<Instrument>> notes;
        for (FrameTime start : {9, 4, 7, 1, 8, 2, 6, 3, 5, 0})
            heap->insert(notes.emplace_back(makeRef<Numbered>(static_cast<int>(start))), start);
        for (int k = 0; k < 3; ++k) {
            const NoteHeap::Slot slot = heap->deleteMin(1000);
            ASSERT_EQ(slot.note->references(), 2) << how;  // the slot's, and the test's own
            EXPECT_EQ(static_cast<const Numbered&>(*slot.note).id, k) << how;
        }
        for (const Ref<Instrument>& note : notes)
            ASSERT_EQ(note->references(), 2 - (static_cast<const Numbered&>(*note).id < 3)) << how;
        empty(heap);
        for (const Ref<Instrument>& note : notes)
            EXPECT_EQ(note->references(), 1) << how;
    }
}

}  // namespace
}  // namespace vornic::test
