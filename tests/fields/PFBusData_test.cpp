/*
 * Plays fields on numbered buses through PFBusData and reads them back through PFBusPField. The
 * two meet only by bus number.
 */
#include "fields/PFBusData.h"

#include "fields/fixtures.h"

namespace vornic::test {
namespace {

TEST(PFBusData, PlaysAFieldOneStepPerReadAndHoldsItsEnd)
{
    for (bool dequeue : {false, true}) {
        const auto bus = makeRef<PFBusPField>(3, 9);
        EXPECT_EQ(reads(bus, 2), (Array{9, 9}));
        PFBusData::play(3, tableOf({0, 4}), 0.25, dequeue);
        EXPECT_EQ(bus->peek(0), 9);
        // A step of 0.25 makes four reads: positions 0, 0.25 and 0.5 give 0, 1 and 2, and the
        // fourth read goes to the end, 4, instead of 3.
        EXPECT_EQ(reads(bus, 3), (Array{0, 1, 2}));
        EXPECT_FALSE(PFBusData::mustEnd(3));
        EXPECT_EQ(reads(bus, 2), (Array{4, 4}));
        EXPECT_EQ(PFBusData::mustEnd(3), dequeue);
        EXPECT_EQ(PFBusData::isConnected(3), !dequeue);
    }
    PFBusData::connect(3, 0);
    EXPECT_FALSE(PFBusData::mustEnd(3));
}

TEST(PFBusData, AReadThatComesBackToItsBusSeesTheCurrentValue)
{
    const auto a = makeRef<PFBusPField>(0, 10), b = makeRef<PFBusPField>(1, 0);
    PFBusData::play(0, makeRef<AddPField>(b, constant(1)), 0.01, false);
    // Reading a reads b, which reads a again; that inner read gives 10 instead of recursing, so
    // the first result is 11.
    PFBusData::play(1, a, 0.01, false);
    EXPECT_EQ(reads(a, 3), (Array{11, 12, 13}));
}

TEST(PFBusData, ReleasesTheFieldThatIsReplaced)
{
    const auto table = tableOf({0, 1});
    PFBusData::play(0, table, 0.5, false);
    PFBusData::play(0, constant(1), 0.5, false);
    EXPECT_EQ(table->references(), 1);
}

}  // namespace
}  // namespace vornic::test
