#include "fields/PField.h"

#include <gmock/gmock.h>

namespace vornic {
namespace {

TEST(TablePField, InterpolatesAsAsked)
{
    const std::pair<TablePField::Interpolator, double> halfway[] = {
        {TablePField::Truncate, 8},
        {TablePField::Interpolate1stOrder, 12},
        {TablePField::Interpolate2ndOrder, 0.375 * 8 + 0.625 * 16}};
    for (auto [interpolator, expected] : halfway)
        EXPECT_EQ(makeRef<TablePField>(Array{8, 16}, interpolator)->doubleValue(0.5), expected);
}

TEST(TablePField, StaysInsideItsArray)
{
    const auto table = makeRef<TablePField>(Array{1, 2, 3});
    EXPECT_EQ(table->doubleValue(7.0), 3);
    EXPECT_EQ(table->doubleValue(7), 3);
    EXPECT_EQ(table->doubleValue(-7.0), 1);
    EXPECT_EQ(table->doubleValue(-7), 1);
    EXPECT_EQ(table->doubleValue(std::nan("")), 1);
    EXPECT_EQ(makeRef<TablePField>(Array{})->doubleValue(0.5), 0);
}

TEST(PFieldBinaryOperator, StretchesTheShorterOperandOnlyWhenCopied)
{
    const auto sum = makeRef<AddPField>(makeRef<TablePField>(Array{0, 40}),
                                        makeRef<TablePField>(Array{1, 2, 3, 4, 5}));
    Array values(sum->values());
    sum->copyValues(values.data());
    EXPECT_THAT(values, testing::ElementsAre(1, 12, 23, 34, 45));
    EXPECT_EQ(sum->doubleValue(2), 43);
}

TEST(PField, ThatDoublesItsWorkAgainAndAgainGetsNoHandle)
{
    Ref<PField> field = makeRef<ConstPField>(1);
    for (int i = 0; i < 40; ++i)
        field = makeRef<AddPField>(field, field);
    EXPECT_FALSE(fieldHandle(field));
}

}  // namespace
}  // namespace vornic
