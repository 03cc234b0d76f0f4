#include "support/Host.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(DELAY, EchoesRepeatAtTheDelayLessOneFrameWithTheRegeneration)
{
    Host host({.channels = 1});
    host.setInput({impulse(1, 1000)});
    const Signal out = host.play("DELAY(0, 0, 0.01, 2, 441 / 44100, 0.5, 0.02, 0)")[0];
    EXPECT_THAT(indicesAbove(out, 1e-3), ElementsAre(0, 440, 880, 1320));
    EXPECT_FLOAT_EQ(out[0], 2000);
    EXPECT_NEAR(out[440], 1000, 1e-2);
    EXPECT_NEAR(out[880], 500, 1e-2);
}

}  // namespace
}  // namespace vornic::test
