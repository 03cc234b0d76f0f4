#include "base/BlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace vornic {
namespace {

TEST(BlockPool, GivesAlignedBlocksOfTheirOwnAndTakesThemBack)
{
    for (size_t bytes : {size_t(1), size_t(32), size_t(33), size_t(464), blockPool::kLargestBlock,
                         blockPool::kLargestBlock + 1}) {
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < 100; ++i) {
            auto* block = static_cast<unsigned char*>(blockPool::allocate(bytes));
            if (bytes <= blockPool::kLargestBlock) {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u) << bytes;
            }
            std::memset(block, i, bytes);
            blocks.push_back(block);
        }
        // Had two blocks overlapped, a later fill would show in an earlier one.
        for (int i = 0; i < 100; ++i)
            EXPECT_TRUE(blocks[i][0] == i && blocks[i][bytes - 1] == i) << bytes << " " << i;
        if (bytes > blockPool::kLargestBlock) {
            for (unsigned char* block : blocks)
                blockPool::release(block, bytes);
            continue;
        }
        // What goes back is what comes out next, with no new memory.
        for (unsigned char* block : blocks)
            blockPool::release(block, bytes);
        for (int i = 0; i < 100; ++i) {
            void* const block = blockPool::allocate(bytes);
            EXPECT_NE(std::find(blocks.begin(), blocks.end(), block), blocks.end()) << bytes;
            blockPool::release(block, bytes);
        }
    }
}

TEST(BlockPool, BlocksGoBackOnOneThreadWhileAnotherTakesThem)
{
    // One thread makes blocks and hands them over; another checks and returns them. A block handed
    // out twice, or lost, would show as a torn pattern.
    constexpr int kBlocks = 20000;
    constexpr size_t kBytes = 96;
    std::vector<std::atomic<uint64_t*>> handed(kBlocks);
    std::atomic<int> torn = 0;
    std::thread giver([&] {
        for (int i = 0; i < kBlocks; ++i) {
            uint64_t* block;
            while (!(block = handed[i].load(std::memory_order_acquire)))
                std::this_thread::yield();
            for (size_t word = 0; word < kBytes / 8; ++word)
                torn += block[word] != uint64_t(i);
            blockPool::release(block, kBytes);
        }
    });
    for (int i = 0; i < kBlocks; ++i) {
        auto* block = static_cast<uint64_t*>(blockPool::allocate(kBytes));
        std::fill(block, block + kBytes / 8, uint64_t(i));
        handed[i].store(block, std::memory_order_release);
    }
    giver.join();
    EXPECT_EQ(torn, 0);
}

// Blocks lie side by side in chunks of their own, which the address sanitizer would not see into.
TEST(BlockPoolDeathTest, TheSanitizerReportsAnOverrunOrAUseAfterRelease)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only under the address sanitizer";
#endif
    constexpr size_t kBytes = 480;  // a whole number of grains: no spare bytes after it
    auto* const first = static_cast<volatile char*>(blockPool::allocate(kBytes));
    auto* const second = static_cast<volatile char*>(blockPool::allocate(kBytes));
    auto* const given = static_cast<char*>(blockPool::allocate(kBytes));
    blockPool::release(given, kBytes);
    EXPECT_DEATH(first[kBytes] = 1, "AddressSanitizer") << "past the end";
    EXPECT_DEATH(second[-1] = 1, "AddressSanitizer") << "before the start";
    EXPECT_DEATH(static_cast<volatile char*>(given)[8] = 1, "AddressSanitizer") << "released";
}

}  // namespace
}  // namespace vornic
