// The note buffers that waiting notes reserve and sounding notes hold: each one whole and zeroed,
// none shared, and no allocation once reserved.
#include "engine/NoteBuffers.h"
#include "support/allocator.h"

#include <gmock/gmock.h>

#include <array>
#include <atomic>
#include <numeric>
#include <thread>

namespace vornic::test {
namespace {

using testing::Each;

std::vector<float> contents(std::span<const float> buffer)
{
    return {buffer.begin(), buffer.end()};
}

TEST(NoteBuffers, LendsEveryReservedBufferZeroedAndApartWithoutAllocating)
{
    // More buffers of a stereo note of 256 frames than one block of memory holds.
    constexpr size_t kFloats = 512, kNotes = 1200;
    const Ref<NoteBuffers> lender = makeRef<NoteBuffers>();
    for (size_t i = 0; i < kNotes; ++i)
        lender->reserve(kFloats);
    std::vector<std::span<float>> lent;
    lent.reserve(kNotes);

    long allocations = allocationsSoFar();
    for (size_t i = 0; i < kNotes; ++i)
        lent.push_back(lender->lend(kFloats));
    allocations = allocationsSoFar() - allocations;
    for (size_t i = 0; i < kNotes; ++i) {
        ASSERT_EQ(lent[i].size(), kFloats);
        ASSERT_THAT(contents(lent[i]), Each(0.0f)) << i;
        std::ranges::fill(lent[i], static_cast<float>(i));
    }
    for (size_t i = 0; i < kNotes; ++i)
        ASSERT_THAT(contents(lent[i]), Each(static_cast<float>(i))) << "overwritten";
    const long before = allocationsSoFar();
    for (std::span<float> buffer : lent)
        lender->giveBack(buffer);
    EXPECT_EQ(allocations + allocationsSoFar() - before, 0);
}

TEST(NoteBuffers, ABufferGivenBackIsTheNextLentAndComesZeroed)
{
    const Ref<NoteBuffers> lender = makeRef<NoteBuffers>();
    lender->reserve(6);
    lender->reserve(6);
    const std::span<float> first = lender->lend(6), second = lender->lend(6);
    std::iota(first.begin(), first.end(), 1.0f);
    std::iota(second.begin(), second.end(), 1.0f);
    lender->giveBack(first);
    lender->reserve(6);
    const std::span<float> again = lender->lend(6);
    EXPECT_EQ(again.data(), first.data());
    EXPECT_THAT(contents(again), Each(0.0f));
    EXPECT_EQ(contents(second), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST(NoteBuffers, ABufferGivenBackUnwrittenComesZeroedWithoutItsLink)
{
    // One that its note never wrote holds nothing but the link to the next; one written and one
    // not, of each size, come back zeroed whichever list they went on, and are lent again first.
    for (size_t floats : {1, 6}) {
        const Ref<NoteBuffers> lender = makeRef<NoteBuffers>();
        for (int i = 0; i < 4; ++i)
            lender->reserve(floats);
        const std::span<float> clean = lender->lend(floats), other = lender->lend(floats);
        const std::span<float> written = lender->lend(floats);
        std::ranges::fill(written, 3.0f);
        lender->giveBack(clean, false);
        lender->giveBack(other, false);  // so that the first one back holds a link
        lender->giveBack(written, true);
        std::vector<float*> again;
        for (int i = 0; i < 3; ++i) {
            const std::span<float> buffer = lender->lend(floats);
            EXPECT_THAT(contents(buffer), Each(0.0f)) << floats << " floats, lent " << i;
            again.push_back(buffer.data());
            if (i < 2)
                lender->reserve(floats);
        }
        std::ranges::sort(again);
        std::vector<float*> back = {clean.data(), other.data(), written.data()};
        std::ranges::sort(back);
        EXPECT_EQ(again, back) << floats;
    }
}

TEST(NoteBuffers, KeepsEachSizeApartAndBuffersSmallerThanALink)
{
    const Ref<NoteBuffers> lender = makeRef<NoteBuffers>();
    for (size_t floats : {1, 2, 1, 300})
        lender->reserve(floats);
    lender->cancel(2);
    const std::span<float> one = lender->lend(1), other = lender->lend(1);
    const std::span<float> large = lender->lend(300);
    one[0] = 5;
    other[0] = 6;
    std::ranges::fill(large, 7.0f);
    lender->giveBack(one);  // keeps its link beside the float it lends
    EXPECT_EQ(other[0], 6);
    EXPECT_THAT(contents(large), Each(7.0f));
    lender->reserve(1);
    EXPECT_EQ(lender->lend(1).data(), one.data());
}

TEST(NoteBuffers, LendsToSeveralNotesAtOnceAsOneByOne)
{
    // Sizes that change from loan to loan, and buffers that come back written, clean or not yet
    // lent at all: each loan is what lend() of its size would give, zeroed and apart.
    const Ref<NoteBuffers> lender = makeRef<NoteBuffers>();
    for (size_t floats : {6, 6, 300, 6, 6, 300})
        lender->reserve(floats);
    const std::span<float> written = lender->lend(6), clean = lender->lend(6);
    const std::span<float> large = lender->lend(300);
    std::ranges::fill(written, 2.0f);
    std::ranges::fill(large, 3.0f);
    lender->giveBack(written, true);
    lender->giveBack(clean, false);
    lender->giveBack(large, true);
    for (size_t floats : {6, 300, 6})
        lender->reserve(floats);

    constexpr size_t kSizes[] = {6, 300, 6, 6, 300};
    std::array<std::span<float>, std::size(kSizes)> lent;
    std::vector<NoteBuffers::Loan> loans;
    for (size_t k = 0; k < lent.size(); ++k)
        loans.push_back({kSizes[k], &lent[k], false});
    const long before = allocationsSoFar();
    lender->lend(loans);
    EXPECT_EQ(allocationsSoFar() - before, 0);
    std::vector<float*> seen;
    for (size_t k = 0; k < lent.size(); ++k) {
        ASSERT_EQ(lent[k].size(), kSizes[k]);
        EXPECT_THAT(contents(lent[k]), Each(0.0f)) << kSizes[k];
        seen.push_back(lent[k].data());
        std::ranges::fill(lent[k], 1.0f);
    }
    // The clean one first, then the written one; the large one given back before any new one.
    EXPECT_EQ(seen[0], clean.data());
    EXPECT_EQ(seen[1], large.data());
    EXPECT_EQ(seen[2], written.data());
    std::ranges::sort(seen);
    EXPECT_EQ(std::ranges::adjacent_find(seen), seen.end()) << "one buffer lent twice";
}

TEST(NoteBuffers, ReservesOnOneThreadWhileAnotherLendsAndGivesBack)
{
    // As a score reserves for the notes it makes while the audio thread lends to those that start
    // and takes back from those that end: every reservation finds its buffer, of either size,
    // whether it took a spare one or one given back, and each comes zeroed.
    constexpr int kNotes = 20000;
    constexpr size_t kSizes[] = {512, 256};
    const Ref<NoteBuffers> lender = makeRef<NoteBuffers>();
    std::atomic<int> reserved = 0;
    std::thread score([&] {
        for (int i = 0; i < kNotes; ++i) {
            lender->reserve(kSizes[i % 7 == 0]);
            reserved.store(i + 1, std::memory_order_release);
        }
    });
    std::vector<std::span<float>> sounding;
    int lent = 0, dirty = 0;
    while (lent < kNotes) {
        for (const int ready = reserved.load(std::memory_order_acquire); lent < ready; ++lent) {
            const std::span<float> buffer = lender->lend(kSizes[lent % 7 == 0]);
            dirty += !std::ranges::all_of(buffer, [](float x) { return x == 0; });
            std::ranges::fill(buffer, 1.0f);
            sounding.push_back(buffer);
        }
        while (sounding.size() > 40) {  // the oldest end
            lender->giveBack(sounding.front());
            sounding.erase(sounding.begin());
        }
    }
    score.join();
    EXPECT_EQ(dirty, 0);
    for (const std::span<float> buffer : sounding)
        lender->giveBack(buffer);
}

// Buffers lie side by side in blocks of their own, which the address sanitizer would not see into.
TEST(NoteBuffersDeathTest, TheSanitizerReportsAWriteOutsideALentBuffer)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only under the address sanitizer";
#endif
    const Ref<NoteBuffers> lender = makeRef<NoteBuffers>();
    for (int i = 0; i < 4; ++i)
        lender->reserve(512);
    const std::span<float> first = lender->lend(512), second = lender->lend(512);
    const std::span<float> given = lender->lend(512);
    lender->giveBack(given);
    const struct {
        const char* what;
        volatile float* where;
    } cases[] = {
        {"just past the end", first.data() + first.size()},
        {"just before the start", second.data() - 1},
        {"at the start of a buffer given back", given.data()},
        {"in a buffer given back", given.data() + 100},
        {"in a buffer never lent", second.data() + 2 * second.size() + 64},
    };
    for (const auto& [what, where] : cases)
        EXPECT_DEATH(*where = 1, "AddressSanitizer") << what;
    first.back() = second.front() = 1;  // and not inside them
}

}  // namespace
}  // namespace vornic::test
