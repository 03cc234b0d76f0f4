// What a note's init() is handed: its own p-fields' values, then zeros up to kMaxArguments,
// whatever the notes before it were given or did.
#include "engine/Instrument.h"

#include <gmock/gmock.h>

#include <functional>
#include <new>

namespace vornic::test {
namespace {

using testing::Each;

/// Keeps what its init() saw, then does what `then` asks.
struct Recorder final : Instrument {
    int init(double* p, int n) override
    {
        count = n;
        seen.assign(p, p + kMaxArguments);
        if (then)
            then(p, n);
        return 0;
    }
    int run() override { return 0; }

    int count = -1;
    std::vector<double> seen;
    std::function<void(double*, int)> then;
};

/// A note of `count` p-fields valued first, first + 1, …
Ref<Recorder> noteOf(int count, double first, std::function<void(double*, int)> then = {})
{
    Ref<Recorder> note = makeRef<Recorder>();
    note->then = std::move(then);
    PFieldSet fields(count);
    for (int i = 0; i < count; ++i)
        fields.load(first + i, i);
    note->setup(std::move(fields));
    return note;
}

void expectValues(const Recorder& note, int count, double first)
{
    ASSERT_EQ(note.count, count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(note.seen[i], first + i) << "p" << i;
    EXPECT_THAT(std::vector(note.seen.begin() + count, note.seen.end()), Each(0.0));
}

TEST(Setup, ANoteSeesZerosWhereItsPredecessorsHadValues)
{
    expectValues(*noteOf(10, 1), 10, 1);
    // One that writes over its values, and one that throws from init(), leave nothing behind.
    noteOf(12, 50, [](double* p, int n) { std::fill_n(p, n, 99.0); });
    EXPECT_THROW(noteOf(20, 70, [](double*, int) { throw std::bad_alloc(); }), std::bad_alloc);
    expectValues(*noteOf(3, 100), 3, 100);
    expectValues(*noteOf(0, 0), 0, 0);
}

TEST(Setup, InitIsToldNoMoreThanTheValuesItHas)
{
    expectValues(*noteOf(kMaxArguments + 5, 1), kMaxArguments, 1);
    expectValues(*noteOf(2, 7), 2, 7);
}

TEST(Setup, ANoteSetUpWithinAnothersInitLeavesItsValuesAlone)
{
    Ref<Recorder> inner;
    const Ref<Recorder> outer = noteOf(4, 10, [&](double* p, int n) {
        inner = noteOf(8, 30);
        EXPECT_EQ(std::vector(p, p + n), (std::vector<double>{10, 11, 12, 13}));
        EXPECT_EQ(p[n], 0);
    });
    expectValues(*inner, 8, 30);
    expectValues(*noteOf(1, 5), 1, 5);
}

}  // namespace
}  // namespace vornic::test
