// A note's handles: the first lives inside the note, and like any other it keeps the note alive
// for as long as something holds it, in whatever order the holders let go.
#include "engine/Instrument.h"
#include "support/allocator.h"

#include <gmock/gmock.h>

#include <array>
#include <functional>

namespace vornic::test {
namespace {

/// Counts the notes of its kind that have been destroyed.
struct Counted final : Instrument {
    static inline int destroyed = 0;
    ~Counted() override { ++destroyed; }
    int run() override { return 0; }
};

TEST(NoteHandle, TheFirstNeedsNoAllocationAndAnyLaterOneIsANewHandle)
{
    const Ref<Counted> note = makeRef<Counted>();
    Handle first, second;
    {
        const CountAllocatorCalls counted;
        first = createInstHandle(note.get());
        EXPECT_EQ(counted.calls().allocations, 0);
    }
    second = createInstHandle(note.get());
    EXPECT_NE(first, second);
    EXPECT_EQ(noteOf(first.get()), note.get());
    EXPECT_EQ(noteOf(second.get()), note.get());
    EXPECT_EQ(first->type, HandleKind::kNote);
    // The handle inside the note, once let go of, is not given again.
    first = nullptr;
    const Handle third = createInstHandle(note.get());
    EXPECT_EQ(noteOf(third.get()), note.get());
}

TEST(NoteHandle, KeepsItsNoteUntilTheLastHolderLetsGo)
{
    // Which of the note, its own handle and a second handle goes last.
    for (const int last : {0, 1, 2}) {
        SCOPED_TRACE(last);
        Counted::destroyed = 0;
        Ref<Counted> note = makeRef<Counted>();
        Counted* const named = note.get();
        Handle own = createInstHandle(named);
        Handle other = createInstHandle(named);
        std::array<std::function<void()>, 3> letGo = {
            [&] { note = nullptr; }, [&] { own = nullptr; }, [&] { other = nullptr; }};
        for (int k = 0; k < 3; ++k)
            if (k != last) {
                letGo[k]();
                EXPECT_EQ(Counted::destroyed, 0);
            }
        for (const Handle& held : {own, other})
            EXPECT_TRUE(!held || noteOf(held.get()) == named);
        letGo[last]();
        EXPECT_EQ(Counted::destroyed, 1);
    }
}

TEST(NoteHandle, AHostMayHoldItThroughTheExportedCalls)
{
    Counted::destroyed = 0;
    _handle* handle = nullptr;
    {
        const Ref<Counted> note = makeRef<Counted>();
        handle = createInstHandle(note.get());
        EXPECT_EQ(refHandle(handle), 1);
        EXPECT_EQ(refHandle(handle), 2);
    }
    EXPECT_EQ(unrefHandle(handle), 1);
    EXPECT_EQ(Counted::destroyed, 0);
    EXPECT_NE(noteOf(handle), nullptr);
    EXPECT_EQ(unrefHandle(handle), 0);
    EXPECT_EQ(Counted::destroyed, 1);
}

}  // namespace
}  // namespace vornic::test
