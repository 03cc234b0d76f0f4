// The memory of notes: after the first notes, making and freeing one asks nothing of the system
// allocator on any thread, the blocks of a thread that ends serve the others, and the address
// sanitizer still sees a note used after it was freed or written past its end.
#include "engine/Instrument.h"
#include "support/allocator.h"

#include <gmock/gmock.h>

#include <set>
#include <thread>
#include <vector>

namespace vornic::test {
namespace {

struct Small final : Instrument {
    int run() override { return 0; }
};

/// A note of another size of block.
struct Larger final : Instrument {
    int run() override { return 0; }
    std::array<double, 40> state{};
};

/// Too large for the pool.
struct Huge final : Instrument {
    int run() override { return 0; }
    std::array<double, 2000> state{};
};

/// Makes `count` notes of each kind, holds them all, then lets them go: the calls that made them.
/// `Kinds` are the kinds of note.
template <class... Kinds>
AllocatorCalls makeAndFree(int count, std::vector<void*>* addresses = nullptr)
{
    std::vector<Ref<Instrument>> notes;
    notes.reserve(count * sizeof...(Kinds));
    if (addresses)
        addresses->reserve(addresses->size() + notes.capacity());
    const CountAllocatorCalls counting;
    for (int i = 0; i < count; ++i)
        (notes.push_back(makeRef<Kinds>()), ...);
    if (addresses)
        for (const Ref<Instrument>& note : notes)
            addresses->push_back(note.get());
    notes.clear();
    return counting.calls();
}

TEST(NoteMemory, AfterTheFirstNotesNeitherMakingNorFreeingOneCallsTheAllocator)
{
    ASSERT_NE(noteMemory::blockBytes(sizeof(Small)), noteMemory::blockBytes(sizeof(Larger)));
    ASSERT_EQ(noteMemory::blockBytes(sizeof(Huge)), 0);
    makeAndFree<Small, Larger>(3000);
    const AllocatorCalls again = makeAndFree<Small, Larger>(3000);
    EXPECT_EQ(again.allocations, 0);
    EXPECT_EQ(again.frees, 0);
    // Fewer than one call a note even the first time: blocks are carved from larger slabs.
    const AllocatorCalls many = makeAndFree<Small, Larger>(10000);
    EXPECT_LT(many.allocations, 1000);

    // A note too large for the pool is allocated on its own, and freed at once.
    const AllocatorCalls huge = makeAndFree<Huge>(10);
    EXPECT_EQ(huge.allocations, 10);
    EXPECT_EQ(huge.frees, 10);
}

TEST(NoteMemory, ANoteFreedOnAnotherThreadServesTheNextNoteMadeThere)
{
    // As notes made by a score and freed by the thread that tears the engine down.
    std::vector<Ref<Instrument>> made;
    for (int i = 0; i < 500; ++i)
        made.push_back(makeRef<Small>());
    std::thread([&] {
        std::vector<Ref<Instrument>> held = std::move(made);
        held.clear();
        EXPECT_EQ(makeAndFree<Small>(500).allocations, 0);
    }).join();
}

/// Notes that a thread holds until it ends, and lets go of after its pool has gone.
thread_local struct Late {
    std::vector<Ref<Instrument>> notes;
} late;

TEST(NoteMemory, TheBlocksOfAThreadThatEndsServeTheOthers)
{
    std::vector<void*> left, found;
    std::thread([&] { makeAndFree<Small>(700, &left); }).join();
    // A thread that has no block and no slab of its own takes those that the first left.
    std::thread([&] {
        makeAndFree<Small>(1);  // a thread's first note arranges what its end will do
        EXPECT_EQ(makeAndFree<Small>(700, &found).allocations, 0);
    }).join();
    EXPECT_EQ(std::set(found.begin(), found.end()), std::set(left.begin(), left.end()));
    // The notes that a thread frees after its pool has gone go to the others too.
    std::vector<void*> lateOnes;
    std::thread([&] {
        late.notes.push_back(makeRef<Larger>());
        lateOnes.push_back(late.notes.back().get());
    }).join();
    found.clear();
    std::thread([&] { makeAndFree<Larger>(1, &found); }).join();
    EXPECT_EQ(found, lateOnes);
}

// The pool keeps blocks side by side in slabs of its own, which the sanitizer would not see into.
TEST(NoteMemoryDeathTest, TheSanitizerReportsANoteUsedAfterItsFreeOrWrittenPastItsEnd)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only under the address sanitizer";
#endif
    Ref<Instrument> kept = makeRef<Small>(), freed = makeRef<Small>();
    auto* const gone = reinterpret_cast<volatile char*>(freed.get());
    freed = nullptr;
    const struct {
        const char* what;
        volatile char* where;
    } cases[] = {
        {"a note freed", gone + 8},
        {"the start of a note freed", gone},
        {"just past a note", reinterpret_cast<volatile char*>(kept.get()) + sizeof(Small)},
    };
    for (const auto& [what, where] : cases)
        EXPECT_DEATH(*where = 1, "AddressSanitizer") << what;
    *reinterpret_cast<volatile char*>(kept.get()) = *reinterpret_cast<volatile char*>(kept.get());
}

}  // namespace
}  // namespace vornic::test
