// The pool of small shared objects: blocks that do not overlap, and come back to whoever asks next,
// across threads and after a thread's end.
#include "base/ObjectPool.h"
#include "base/RefCounted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

#ifdef POOL_BYPASSED
constexpr bool kBypassed = true;
#else
constexpr bool kBypassed = false;
#endif
constexpr const char* kWhyBypassed = "the address sanitizer's own allocator serves the pool";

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

/// Whether `block` is among the next blocks of its size that this thread takes; more than a thread
/// keeps of its own, and given back at once.
bool amongTheNext(void* block, size_t bytes)
{
    std::vector<void*> next(64);
    for (void*& taken : next)
        taken = allocate(bytes);
    for (void* taken : next)
        release(taken, bytes);
    return std::ranges::find(next, block) != next.end();
}

TEST(ObjectPool, LendsAGivenBackBlockAgainBeforeItCarvesNewOnes)
{
    if (kBypassed)
        GTEST_SKIP() << kWhyBypassed;
    void* const first = allocate(1500);
    release(first, 1500);
    EXPECT_TRUE(amongTheNext(first, 1490));  // the same rounded size

    // One that another thread gives back comes to this one.
    void* const lent = allocate(1520);
    std::thread([=] { release(lent, 1520); }).join();
    EXPECT_TRUE(amongTheNext(lent, 1520));
}

TEST(ObjectPool, AThreadThatEndsLeavesItsBlocksToOthers)
{
    if (kBypassed)
        GTEST_SKIP() << kWhyBypassed;
    constexpr size_t kBytes = 1800;
    // Blocks of a size that this thread has never taken, given back by a thread that has ended.
    std::vector<void*> given(3);
    std::thread([&] {
        for (void*& block : given)
            block = allocate(kBytes);
        for (void* block : given)
            release(block, kBytes);
    }).join();
    // This one takes them all at once, uses one and keeps the rest, which it leaves as it ends.
    void* used = nullptr;
    std::thread([&] { used = allocate(kBytes); }).join();
    std::vector<void*> next(64);
    for (void*& block : next)
        block = allocate(kBytes);
    next.push_back(used);
    for (void* block : given)
        EXPECT_NE(std::ranges::find(next, block), next.end()) << block;
    for (void* block : next)
        release(block, kBytes);
}

TEST(ObjectPool, ServesSharedObjectsAndCountsThem)
{
    if (kBypassed)
        GTEST_SKIP() << kWhyBypassed;
    struct Shared final : RefCounted {
        char payload[1700] = {};
    };
    const long before = objectPool::blocksTaken();
    const Shared* address = nullptr;
    {
        const Ref<Shared> shared = makeRef<Shared>();
        address = shared.get();
    }
    EXPECT_EQ(objectPool::blocksTaken() - before, 1);
    EXPECT_TRUE(amongTheNext(const_cast<Shared*>(address), sizeof(Shared)));
}

}  // namespace
}  // namespace vornic
