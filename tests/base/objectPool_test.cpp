// The pool of small shared objects: blocks that do not overlap, and come back to whoever asks next,
// across threads and after a thread's end.
#include "base/ObjectPool.h"
#include "base/RefCounted.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define POOL_BYPASSED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOL_BYPASSED 1
#endif
#endif

namespace vornic {
namespace {

using objectPool::allocate;
using objectPool::release;

void skipIfBypassed()
{
#ifdef POOL_BYPASSED
    GTEST_SKIP() << "the address sanitizer's own allocator serves the pool";
#endif
}

TEST(ObjectPool, GivesAlignedBlocksThatDoNotOverlap)
{
    // Sizes on both sides of each rounding step, and one beyond the pool.
    const size_t sizes[] = {
        1, 15, 16, 17, 40, 48, 1000, objectPool::kLargest, objectPool::kLargest + 1};
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    for (int round = 0; round < 300; ++round)
        for (size_t bytes : sizes)
            blocks.emplace_back(static_cast<unsigned char*>(allocate(bytes)), bytes);
    for (size_t i = 0; i < blocks.size(); ++i) {
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i].first) % alignof(std::max_align_t),
                  0u);
        std::memset(blocks[i].first, static_cast<int>(i % 251), blocks[i].second);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto [block, bytes] = blocks[i];
        for (size_t k = 0; k < bytes; ++k)
            ASSERT_EQ(block[k], i % 251) << "block " << i << " byte " << k;
        release(block, bytes);
    }
}

TEST(ObjectPool, LendsAGivenBackBlockToTheNextOfItsSize)
{
    skipIfBypassed();
    void* const first = allocate(1500);
    release(first, 1500);
    void* const again = allocate(1490);  // the same rounded size
    EXPECT_EQ(again, first);
    release(again, 1490);

    // A block that another thread gives back comes to this one.
    void* const lent = allocate(1520);
    std::thread([=] { release(lent, 1520); }).join();
    void* const back = allocate(1520);
    EXPECT_EQ(back, lent);
    release(back, 1520);
}

TEST(ObjectPool, AThreadThatEndsLeavesItsBlocksToOthers)
{
    skipIfBypassed();
    constexpr size_t kBytes = 1800;
    std::set<void*> given;
    for (int i = 0; i < 3; ++i)
        given.insert(allocate(kBytes));
    for (void* block : given)
        release(block, kBytes);
    // The thread takes all three at once, uses one and keeps two, which it leaves as it ends.
    void* used = nullptr;
    std::thread([&] { used = allocate(kBytes); }).join();
    EXPECT_TRUE(given.contains(used));
    std::set<void*> left = {allocate(kBytes), allocate(kBytes)};
    given.erase(used);
    EXPECT_EQ(left, given);
    for (void* block : left)
        release(block, kBytes);
}

TEST(ObjectPool, ServesSharedObjectsAndCountsThem)
{
    skipIfBypassed();
    struct Shared final : RefCounted {
        char payload[1700] = {};
    };
    const long before = objectPool::blocksTaken();
    const Shared* address = nullptr;
    {
        const Ref<Shared> first = makeRef<Shared>();
        address = first.get();
    }
    const Ref<Shared> second = makeRef<Shared>();
    EXPECT_EQ(second.get(), address);
    EXPECT_EQ(objectPool::blocksTaken() - before, 2);
}

}  // namespace
}  // namespace vornic
