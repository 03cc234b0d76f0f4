// The memory of notes: each block whole, aligned and apart from the others, cut in the order the
// notes are made, and a slab freed exactly when the last note cut from it goes, on any thread.
#include "engine/NoteMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace vornic::test {
namespace {

struct Block {
    void* memory;
    size_t bytes;
};

/// Fills a block with a pattern of its own, which holds() finds again only if nothing else wrote
/// there.
void mark(const Block& block, unsigned char tag)
{
    std::memset(block.memory, tag, block.bytes);
}

bool holds(const Block& block, unsigned char tag)
{
    const auto* const bytes = static_cast<const unsigned char*>(block.memory);
    return std::all_of(bytes, bytes + block.bytes, [&](unsigned char b) { return b == tag; });
}

bool aligned(const void* memory)
{
    return reinterpret_cast<std::uintptr_t>(memory) % alignof(std::max_align_t) == 0;
}

TEST(NoteMemory, CutsEachNoteWholeAlignedAndApartInTheOrderMade)
{
    // The sizes of a few notes, from the smallest to one of many p-fields, over several slabs.
    constexpr size_t kSizes[] = {776, 24, 1000, 7, 336, 4096, 130};
    std::vector<Block> blocks;
    size_t slabs = noteMemory::slabsHeld();
    for (int i = 0; i < 700; ++i) {
        const size_t bytes = kSizes[i % std::size(kSizes)];
        blocks.push_back({noteMemory::take(bytes), bytes});
        EXPECT_TRUE(aligned(blocks.back().memory)) << i;
        mark(blocks.back(), static_cast<unsigned char>(i));
        // Within a slab each note lies after the one made before it.
        const size_t now = noteMemory::slabsHeld();
        if (i > 0 && now == slabs) {
            EXPECT_GT(blocks[i].memory, blocks[i - 1].memory) << i;
        }
        slabs = now;
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        ASSERT_TRUE(holds(blocks[i], static_cast<unsigned char>(i))) << i;
    for (const Block& block : blocks)
        noteMemory::giveBack(block.memory, block.bytes);
    EXPECT_EQ(noteMemory::slabsHeld(), 1u) << "only the slab being cut";
}

TEST(NoteMemory, FreesASlabWhenTheLastNoteCutFromItGoesAndNotBefore)
{
    // The notes of one whole slab: from the one that opened it to the one before the next opens.
    constexpr size_t kBytes = 776;
    std::vector<void*> before{noteMemory::take(kBytes)}, whole, after;
    const size_t start = noteMemory::slabsHeld();
    while (noteMemory::slabsHeld() == start)
        before.push_back(noteMemory::take(kBytes));
    whole.push_back(before.back());
    before.pop_back();
    const size_t opened = noteMemory::slabsHeld();
    while (noteMemory::slabsHeld() == opened)
        whole.push_back(noteMemory::take(kBytes));
    after.push_back(whole.back());
    whole.pop_back();
    ASSERT_GT(whole.size(), 1u);

    // The slab before it and the one being cut stay while they hold anything.
    const size_t held = noteMemory::slabsHeld();
    for (size_t i = 0; i + 1 < whole.size(); ++i)
        noteMemory::giveBack(whole[i], kBytes);
    EXPECT_EQ(noteMemory::slabsHeld(), held);
    noteMemory::giveBack(whole.back(), kBytes);
    EXPECT_EQ(noteMemory::slabsHeld(), held - 1);

    for (void* memory : before)
        noteMemory::giveBack(memory, kBytes);
    EXPECT_EQ(noteMemory::slabsHeld(), held - 2);
    for (void* memory : after)
        noteMemory::giveBack(memory, kBytes);
    EXPECT_EQ(noteMemory::slabsHeld(), held - 2) << "the slab being cut stays";
}

TEST(NoteMemory, GivesANoteTooLargeForASlabMemoryOfItsOwn)
{
    const Block small{noteMemory::take(100), 100};
    const size_t slabs = noteMemory::slabsHeld();
    const Block large{noteMemory::take(size_t(1) << 20), size_t(1) << 20};
    EXPECT_EQ(noteMemory::slabsHeld(), slabs);
    EXPECT_TRUE(aligned(large.memory));
    mark(large, 1);
    mark(small, 2);
    EXPECT_TRUE(holds(large, 1));
    EXPECT_TRUE(holds(small, 2));
    noteMemory::giveBack(large.memory, large.bytes);
    noteMemory::giveBack(small.memory, small.bytes);
}

TEST(NoteMemory, TakesAndGivesBackOnManyThreadsAtOnce)
{
    // Each thread takes notes and gives back the notes that another thread took, as notes are
    // made on the thread that parses and freed on whichever lets go of them last.
    constexpr int kThreads = 4, kNotes = 3000;
    std::vector<std::vector<Block>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&taken, t] {
            for (int i = 0; i < kNotes; ++i) {
                const size_t bytes = 200 + 37 * (i % 20);
                taken[t].push_back({noteMemory::take(bytes), bytes});
                mark(taken[t].back(), static_cast<unsigned char>(t * 50 + i % 50));
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kNotes; ++i)
            ASSERT_TRUE(holds(taken[t][i], static_cast<unsigned char>(t * 50 + i % 50)));
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&taken, t] {
            for (const Block& block : taken[(t + 1) % kThreads])
                noteMemory::giveBack(block.memory, block.bytes);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(noteMemory::slabsHeld(), 1u) << "only the slab being cut";
}

#if defined(__SANITIZE_ADDRESS__)
TEST(NoteMemoryDeathTest, ReportsAWriteFromOneNoteIntoTheNext)
{
    auto* const first = static_cast<char*>(noteMemory::take(776));
    void* const second = noteMemory::take(776);
    EXPECT_DEATH(first[776] = 1, "use-after-poison");
    noteMemory::giveBack(second, 776);
    noteMemory::giveBack(first, 776);
}

TEST(NoteMemoryDeathTest, ReportsAUseOfANoteGivenBack)
{
    auto* const note = static_cast<char*>(noteMemory::take(336));
    void* const kept = noteMemory::take(336);  // so that the slab stays
    noteMemory::giveBack(note, 336);
    EXPECT_DEATH(note[0] = 1, "use-after-poison");
    noteMemory::giveBack(kept, 336);
}
#endif

}  // namespace
}  // namespace vornic::test
