#include "fields/PField.h"
#include "fields/PFieldSet.h"

#include <gmock/gmock.h>

#include <cmath>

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

// Constants and tables are read in place, other fields through their own reads; each shape, with
// each operator that is done in place and one that is not, gives the value worked out by hand.
TEST(PFieldBinaryOperator, CombinesEveryShapeOfOperandInOrder)
{
    // At a quarter of the way: the table reads 5, the sum 3 + 1 reads 4, the constant 2.
    const auto table = [] { return makeRef<TablePField>(Array{4, 8}); };
    const auto sum = [] {
        return makeRef<AddPField>(makeRef<ConstPField>(3), makeRef<ConstPField>(1));
    };
    const auto two = [] { return makeRef<ConstPField>(2); };
    const auto zero = [] { return makeRef<ConstPField>(0); };
    const auto power = [](double a, double b) { return std::pow(a, b); };
    const struct {
        Ref<PField> left, right;
        PFieldBinaryOperator::Operator operation;
        double expected;
    } cases[] = {
        {table(), two(), AddPField::Add, 7},
        {two(), table(), _dosub, -3},
        {sum(), table(), MultPField::Mult, 20},
        {table(), sum(), _dodiv, 1.25},
        {table(), zero(), _dodiv, 1e18},
        {two(), sum(), power, 16},
        {sum(), two(), _dosub, 2},
        {table(), table(), MultPField::Mult, 25},
        {two(), table(), MultPField::Mult, 10},
        {table(), two(), MultPField::Mult, 10},
    };
    for (const auto& [left, right, operation, expected] : cases) {
        const auto field = makeRef<PFieldBinaryOperator>(left, right, operation);
        EXPECT_EQ(field->doubleValue(0.25), expected);
        EXPECT_EQ(field->peek(0.25), expected);
    }
}

// A number times a table is read straight from the table: it sees what is stored in the table
// after the product is made, the table's own interpolation, and an empty table's 0.
TEST(PFieldBinaryOperator, ReadsATableTimesANumberAsTheTableIsNow)
{
    const auto linear = makeRef<TablePField>(Array{4, 8});
    const auto stepped = makeRef<TablePField>(Array{4, 8}, TablePField::Truncate);
    const auto three = makeRef<ConstPField>(3);
    const auto before = makeRef<MultPField>(three, linear);
    const auto after = makeRef<MultPField>(linear, three);
    linear->store(1, 16);
    EXPECT_EQ(before->doubleValue(0.25), 21);  // 3 * (4 + 12 / 4)
    EXPECT_EQ(after->doubleValue(0.25), 21);
    EXPECT_EQ(after->doubleValue(2.0), 48);
    EXPECT_EQ(after->doubleValue(-1.0), 12);
    EXPECT_EQ(makeRef<MultPField>(three, stepped)->doubleValue(0.75), 12);
    EXPECT_EQ(makeRef<MultPField>(makeRef<TablePField>(Array{}), three)->doubleValue(0.5), 0);
    // A product of NaN and infinity is worked out as before, not assumed away.
    const auto infinite = makeRef<ConstPField>(INFINITY);
    EXPECT_TRUE(std::isnan(
        makeRef<MultPField>(infinite, makeRef<TablePField>(Array{0, 0}))->doubleValue(0.5)));
}

TEST(PFieldSet, AReaderFoundOnceReadsWhatTheSetReadsAsItsFieldsAreNow)
{
    // A number, each kind read in place, one read through its virtual call, and a place past the
    // set; then the tables change under readers that were found before.
    const auto table = makeRef<TablePField>(Array{4, 8});
    const auto three = makeRef<ConstPField>(3);
    PFieldSet fields(5);
    fields.load(2.5, 0);
    fields.load(three, 1);
    fields.load(table, 2);
    fields.load(makeRef<MultPField>(three, table), 3);
    fields.load(makeRef<AddPField>(table, table), 4);
    std::vector<PFieldSet::Reader> readers;
    for (int index = 0; index < 7; ++index)
        readers.push_back(fields.reader(index));
    const auto expect = [&](double percent, const std::vector<double>& values) {
        for (size_t index = 0; index < readers.size(); ++index) {
            EXPECT_EQ(readers[index].at(percent), values[index]) << index << " at " << percent;
            if (index < 5) {
                EXPECT_EQ(readers[index].at(percent), fields.value(int(index), percent)) << index;
            }
        }
    };
    expect(0.5, {2.5, 3, 6, 18, 12, 0, 0});
    table->store(1, 16);
    expect(0.5, {2.5, 3, 10, 30, 20, 0, 0});
    expect(1.0, {2.5, 3, 16, 48, 32, 0, 0});
}

TEST(PFieldSet, AMovedSetReadsAsTheOneItTookAndLetsGoOfWhatItHeld)
{
    // Sets in place and beyond it, moved into sets of each kind that hold fields of their own.
    const int lengths[] = {0, 3, PFieldSet::kInPlace, PFieldSet::kInPlace + 3};
    const auto made = [](int length, double first, const Ref<PField>& field) {
        PFieldSet fields(length);
        for (int i = 0; i < length; ++i)
            if (i % 2)
                fields.load(field, i);
            else
                fields.load(first + i, i);
        return fields;
    };
    for (const int from : lengths)
        for (const int into : lengths) {
            SCOPED_TRACE(testing::Message() << from << " into " << into);
            const auto given = makeRef<ConstPField>(-1), held = makeRef<ConstPField>(-2);
            PFieldSet source = made(from, 10, given);
            PFieldSet target = made(into, 100, held);
            const int givenCount = given->references();
            target = std::move(source);
            EXPECT_EQ(source.size(), 0);
            EXPECT_EQ(source.field(0), nullptr);
            EXPECT_EQ(held->references(), 1);  // its own reference alone
            EXPECT_EQ(given->references(), givenCount);
            ASSERT_EQ(target.size(), from);
            for (int i = 0; i < from; ++i)
                EXPECT_EQ(target.value(i, 0), i % 2 ? -1 : 10 + i) << i;
            const PFieldSet constructed(std::move(target));
            EXPECT_EQ(target.size(), 0);
            ASSERT_EQ(constructed.size(), from);
            for (int i = 0; i < from; ++i)
                EXPECT_EQ(constructed.value(i, 0), i % 2 ? -1 : 10 + i) << i;
            EXPECT_EQ(given->references(), givenCount);
        }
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
