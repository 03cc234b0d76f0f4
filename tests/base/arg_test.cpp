/*
 * Checks how an Arg owns what it holds as it is copied, moved, reassigned and stored in a growing
 * vector. The fixture holds one handle whose reference count shows how many arguments share it,
 * and whose object sets a flag when destroyed. Each test ends with no argument holding the handle.
 */
#include "base/Arg.h"

#include <gtest/gtest.h>

#include <vector>

namespace vornic {
namespace {

/// An object that says when it is gone, for a handle to name.
struct Watched final : RefCounted {
    explicit Watched(bool& gone) : gone(gone) {}
    ~Watched() override { gone = true; }
    bool& gone;
};

struct ArgTest : testing::Test {
    bool gone = false;
    // Declared after `gone`, so it is destroyed first and the object's destructor still has a flag
    // to write to.
    Handle handle = makeRef<_handle>(HandleKind::kField, makeRef<Watched>(gone));

    int counted() const { return handle->references() - 1; }  // less the test's own
};

TEST_F(ArgTest, CopiesCountAHandleAndMovesHandItOver)
{
    {
        Arg first(handle);
        Arg copy(first);
        EXPECT_EQ(counted(), 2);
        EXPECT_EQ(copy.handle(), handle.get());

        // The pointer changes owner without a new reference, so the count stays 2. The source
        // remains a handle by type, but an empty one.
        const Arg moved(std::move(first));
        EXPECT_EQ(counted(), 2);
        EXPECT_EQ(moved.handle(), handle.get());
        EXPECT_TRUE(first.isHandle());  // NOLINT(bugprone-use-after-move): what a move leaves
        EXPECT_EQ(first.handle(), nullptr);

        copy = 1.5;  // lets go of the handle
        EXPECT_EQ(counted(), 1);
        EXPECT_EQ(copy.number(), 1.5);
        EXPECT_EQ(copy.handle(), nullptr);
    }
    EXPECT_EQ(counted(), 0);
    // Drops the last reference, which must destroy the watched object at once.
    handle = nullptr;
    EXPECT_TRUE(gone);
}

TEST_F(ArgTest, AssignmentLetsGoOfWhatItReplacesAndKeepsWhatItTakes)
{
    Arg arg(Array{1, 2, 3});
    const Arg copy(arg);
    // Arrays are copied in full, unlike handles, so the two do not share storage.
    EXPECT_NE(copy.array().data(), arg.array().data());
    EXPECT_EQ(std::vector<double>(copy.array().begin(), copy.array().end()),
              (std::vector<double>{1, 2, 3}));

    arg = Arg(handle);
    EXPECT_EQ(counted(), 1);
    const Arg& same = arg;
    // Assigning an argument to itself must neither drop the handle nor count it twice.
    arg = same;
    EXPECT_EQ(counted(), 1);
    EXPECT_EQ(arg.handle(), handle.get());

    arg = "text";
    EXPECT_EQ(counted(), 0);
    // Asking for a kind that is not held gives an empty array, 0 or null rather than an error.
    EXPECT_TRUE(arg == "text");
    EXPECT_EQ(arg.array().size(), 0u);
    EXPECT_EQ(arg.number(), 0);

    arg = copy;
    EXPECT_EQ(arg.array().size(), 3u);
    EXPECT_EQ(arg.string(), nullptr);
    EXPECT_EQ(Arg().type(), VoidType);
}

TEST_F(ArgTest, AnArrayOfArgumentsThatGrowsKeepsEachAndEmptiesToNothing)
{
    std::vector<Arg> args;
    for (int i = 0; i < 100; ++i) {
        // The index modulo 4 picks the type, so 25 of the 100 hold the handle. Whenever the vector
        // grows, it moves or copies them, which must not change that count.
        switch (i % 4) {
        case 0:
            args.emplace_back(i);
            break;
        case 1:
            args.emplace_back(handle);
            break;
        case 2:
            args.emplace_back("s");
            break;
        default:
            // Parentheses make this `i` elements, each of value `i`; the size identifies the
            // argument later.
            args.emplace_back(Array(static_cast<size_t>(i), i));
        }
    }
    EXPECT_EQ(counted(), 25);
    constexpr VornicType kTypes[] = {DoubleType, HandleType, StringType, ArrayType};
    for (int i = 0; i < 100; ++i) {
        const Arg& arg = args[static_cast<size_t>(i)];
        ASSERT_EQ(arg.type(), kTypes[i % 4]);
        EXPECT_EQ(arg.number(), i % 4 == 0 ? i : 0);
        EXPECT_EQ(arg.handle(), i % 4 == 1 ? handle.get() : nullptr);
        if (i % 4 == 3) {
            EXPECT_EQ(arg.array().size(), static_cast<size_t>(i));
        }
    }
    args.clear();
    EXPECT_EQ(counted(), 0);
}

}  // namespace
}  // namespace vornic
