// The engine built into a program, with no host to tick it.
#include "api/VornicMain.h"
#include "api/registration.h"
#include "engine/commands.h"
#include "engine/standalone.h"
#include "support/TempDir.h"
#include "support/measure.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

TEST(Program, RendersItsCommandsToAFileOnTheDevicesThread)
{
    const TempDir folder;
    // Playing is turned off, so the rendering goes to the file alone. The note of 4410 samples
    // fills exactly ten buffers of 441.
    VornicProgram program(kRate, 1, 441, {"play = off"});
    rtprofile();
    Vornic::setparams(kRate, 1, 441, false, 8);
    EXPECT_NEAR(cmdval("cpspch", {8.09}), 440, 1e-2);
    EXPECT_EQ(cmdval("unheard_of"), VORNIC_NOT_FOUND);
    ASSERT_EQ(cmdval("rtoutput", {"out.wav", "float"}), 1);
    ASSERT_EQ(cmd("WAVETABLE", {0, 0.1, 1000, 441})->nSamps(), 4410);
    program.run();

    // Reading starts 0.05 s and 50 frames in, at frame 2205 + 50 = 2255, so the expected sine is
    // compared from that same sample on.
    const auto sound = sound_sample_buf_read("out.wav", 0.05 + 50 / kRate, 1);
    ASSERT_TRUE(sound);
    const Signal expected = sine(441, 4410, 1000);
    EXPECT_LT(maxDifference(sound->samples, Samples(expected).subspan(2255)), 0.3);
}

}  // namespace
}  // namespace vornic::test
