// The host interface, called rightly and wrongly.
#include "support/Host.h"
#include "support/scores.h"

#include <vornic/vornic.h>

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>

namespace vornic::test {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Pending text reaches the callback as strings laid end to end, with an empty string marking the
// end. The callback writes to the local `all`, so it has to be removed before that string goes out
// of scope.
std::string printed()
{
    std::string all;
    Vornic_setPrintCallback(
        [](const char* text, void* context) {
            for (; *text; text += std::strlen(text) + 1)
                *static_cast<std::string*>(context) += text;
        },
        &all);
    checkForPrint();
    Vornic_setPrintCallback(nullptr, nullptr);
    return all;
}

int parse(std::string_view score)
{
    return Vornic_parseScore(score.data(), int(score.size()));
}

// Expects the same refusals whenever no audio is set up: before init, after init alone, and after
// a host has gone. The last two calls report nothing here; they have only to return.
void expectEverythingToFail()
{
    float buffer[2 * 512] = {};
    EXPECT_EQ(Vornic_runAudio(buffer, buffer, 512), -1);
    EXPECT_EQ(parse(level(0, 1)), VORNIC_CONFIGURATION_ERROR);
    EXPECT_EQ(Vornic_resetAudio(44100, 2, 512, 0), VORNIC_CONFIGURATION_ERROR);
    EXPECT_EQ(Vornic_setInputBuffer("b", buffer, 1, 1, 0), -1);
    EXPECT_EQ(Vornic_getBufferChannelCount("b"), -1);
    EXPECT_EQ(loadinst("absent"), 0);
    unloadinst();
    Vornic_flushScore();
}

TEST(HostInterface, CallsOutOfOrderFailHarmlessly)
{
    expectEverythingToFail();
    EXPECT_EQ(Vornic_setparams(44100, 2, 512, 0, 0), VORNIC_CONFIGURATION_ERROR);
    EXPECT_EQ(Vornic_destroy(), 0);
    Vornic_init();
    EXPECT_THAT(printed(), StartsWith("--------> Vornic-mm 5.2.0 <--------\n"));
    expectEverythingToFail();
    EXPECT_THAT(printed(),
                HasSubstr("[WAVETABLE]:  You need to start the audio device before doing this."));
    // The temporary Host lasts only to the end of this statement, so the calls that follow meet an
    // engine that has played and been taken down again.
    EXPECT_EQ(peak(Host({.interactive = true}).play(level(0, 1, 2))[0]), 1);
    expectEverythingToFail();
}

// The note is parsed before the refusals and rendered after them, so a refused call may neither
// drop what is queued nor disturb the settings in force. NaN has its own case because it compares
// false with everything, and a plain test for rate <= 0 would let it through.
TEST(HostInterface, BadAudioParametersAreRefusedAndPlayGoesOn)
{
    const struct {
        float rate;
        int channels, frames, buses;
        const char* complaint;
    } cases[] = {{0, 2, 256, 0, "Sampling rate must be greater than 0."},
                 {NAN, 2, 256, 0, "Sampling rate must be greater than 0."},
                 {44100, 1, 256, 1, "Bus count must be >= channel count"},
                 {44100, 2, 256, 7, "Bus count must be between 8 and 129"},
                 {44100, 2, 256, 129, "Bus count must be between 8 and 129"},
                 {44100, 18, 256, 0, "You can only have up to 17 output channels."},
                 {44100, 0, 256, 0, "at least one output channel"},
                 {44100, 2, 0, 0, "Frames per buffer must be"}};
    Host host;
    host.parse(level(0, 1, 2));
    for (const auto& [rate, channels, frames, buses, complaint] : cases) {
        EXPECT_EQ(Vornic_setparams(rate, channels, frames, 0, buses), VORNIC_PARAM_ERROR);
        EXPECT_THAT(host.messages(), HasSubstr(complaint));
        // Vornic_resetAudio takes no bus count, so only the cases that fail for another reason
        // apply to it.
        if (buses == 0) {
            EXPECT_EQ(Vornic_resetAudio(rate, channels, frames, 0), VORNIC_PARAM_ERROR);
        }
    }
    EXPECT_EQ(peak(host.render()[0]), 1);
}

// The count is too large for a 32-bit int. The note covers frames 300 to 499, past the first
// buffer of 256, and all 200 of its frames must be heard.
TEST(HostInterface, AnyBufferCountKeepsTheFramesAsked)
{
    Host host;
    host.parse(R"(set_option("buffer_count = 99999999999"))");
    ASSERT_EQ(Vornic_setparams(44100, 2, 256, 0, 0), 0);
    EXPECT_THAT(host.messages(), Not(HasSubstr("Buffer size reset")));
    EXPECT_EQ(indicesAbove(host.play(level(300, 200))[0]).size(), 200);
}

TEST(HostInterface, EachSampleFormatHasItsScale)
{
    Host host({.channels = 1, .frames = 1});
    // The argument `sample` picks the type and is also the one-frame output buffer. The format is
    // set before Vornic_setparams, which is the call that fails below when the format cannot be
    // played.
    const auto firstSample = [&]<class Sample>(int format, double value, Sample sample) {
        Vornic_setAudioBufferFormat(format, 1);
        EXPECT_EQ(Vornic_setparams(44100, 1, 1, 0, 0), 0);
        host.parse(level(0, 1, value));
        Vornic_runAudio(nullptr, &sample, 1);
        return sample;
    };
    // Integers are cut towards zero and clipped, so -100.75 gives -100 and 50000 gives 32767. The
    // 24-bit value keeps eight bits of fraction: 100.5 * 256 = 25728. The normalized float is
    // divided by 32768, and the plain one is neither scaled nor clipped.
    EXPECT_EQ(firstSample(VORNIC_FORMAT_INT16, -100.75, short{}), -100);
    EXPECT_EQ(firstSample(VORNIC_FORMAT_INT16, 50000, short{}), 32767);
    EXPECT_EQ(firstSample(VORNIC_FORMAT_INT24, 100.5, int{}), 100 * 256 + 128);
    EXPECT_EQ(firstSample(VORNIC_FORMAT_FLOAT_NORMALIZED, 8192, float{}), 0.25);
    EXPECT_EQ(firstSample(VORNIC_FORMAT_FLOAT, 50000, float{}), 50000);

    Vornic_setAudioBufferFormat(3, 1);
    EXPECT_THAT(host.messages(), HasSubstr("Unknown format"));
    Vornic_setAudioBufferFormat(VORNIC_FORMAT_INT32, 1);
    EXPECT_EQ(Vornic_setparams(44100, 1, 1, 0, 0), VORNIC_SYSTEM_ERROR);
    EXPECT_FALSE(host.tick());
}

// Inlet 64 is the last valid one. It must still read 0.5 after the writes to 65 and 0, which shows
// that neither landed in its place.
TEST(HostInterface, InletsOutsideOneTo64AreRefused)
{
    Host host;
    host.parse(R"(last = makeconnection("inlet", 64, 0))");
    pfield_set(64, 0.5);
    Vornic_setPField(65, 1);
    Vornic_setPField(0, 1);
    EXPECT_EQ(host.eval("last"), 0.5);
    EXPECT_THAT(host.messages(), HasSubstr("exceeded max inlet count [64]"));
}

// The score variable still holds the note after it has played and the audio has been set up anew.
// Using it again must bring a refusal, which needs the handle to be still valid.
TEST(HostInterface, AHandleOutlivesItsNoteAndTheAudioSettings)
{
    Host host({.printLevel = 5});
    host.play("note = " + level(0, 1));
    ASSERT_EQ(Vornic_setparams(44100, 2, 256, 0, 8), 0);
    EXPECT_THAT(host.refusal("CHAIN(0, 1, 1, note)"), HasSubstr("already scheduled"));
}

}  // namespace
}  // namespace vornic::test
