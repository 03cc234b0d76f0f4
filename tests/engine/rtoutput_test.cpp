/*
 * Plays short scores through rtoutput and reads the resulting files back with libsndfile, checking
 * format, length and samples against what was heard. The tests also cover the status each refusal
 * returns, and opening a file while a second thread runs the ticks. A file is read back only after
 * its host is destroyed or its audio is reset.
 */
#include "support/Host.h"
#include "support/TempDir.h"
#include "support/scores.h"

#include <gmock/gmock.h>
#include <sndfile.hh>

#include <atomic>
#include <thread>

namespace vornic::test {
namespace {

using testing::HasSubstr;

TEST(Rtoutput, WritesWhatTheHostHearsInTheFormatAsked)
{
    const TempDir folder;
    // A level of 16384 is split over two channels, so 8192 is heard on each. Scaled by 32768 that
    // reads back as 0.25, while plain "float" keeps 8192. A format word outranks the extension, as
    // "d.au" shows.
    const std::tuple<std::string, std::string, int, float> cases[] = {
        {"a.WAV", "", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.25},
        {"b.aiff", R"(, "float")", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 8192},
        {"./c", "", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 0.25},
        {"d.au", R"(, "24", "WAV", "big")", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 0.25},
        {"e.snd", R"(, "normfloat")", SF_FORMAT_AU | SF_FORMAT_FLOAT, 0.25},
        {"f.sf", "", SF_FORMAT_IRCAM | SF_FORMAT_PCM_16, 0.25}};
    for (const auto& [path, words, format, value] : cases) {
        // The host is a temporary, so it is gone before the file is opened below.
        const Sound heard =
            Host().play("rtoutput(\"" + path + "\"" + words + ")" + level(100, 200, 16384));
        EXPECT_EQ(heard[1][100], 8192);

        SndfileHandle file(path);
        EXPECT_EQ(file.format() & ~SF_FORMAT_ENDMASK, format) << path;
        ASSERT_EQ(file.frames(), 512) << path;
        Signal samples(1024);
        file.read(samples.data(), 1024);
        // Samples are interleaved: frames 100 to 299 of two channels are samples 200 to 599.
        for (int i = 0; i < 1024; ++i)
            ASSERT_EQ(samples[i], i >= 200 && i < 600 ? value : 0) << path << " " << i;
    }
}

TEST(Rtoutput, AFailureIsAResultButBlocksNotesUntilAFileOpens)
{
    const TempDir folder;
    writeFile("precious.wav", "keep");
    const std::tuple<std::string, int, std::string> cases[] = {
        {"", -2, "you didn't specify a file name!"},
        {"123456789", -2, "NULL or empty file name!"},
        {R"("a.mp3")", -2, R"(Unrecognized sound file extension: ".mp3")"},
        {R"("a.wav", "loud")", -2, R"(unrecognized argument "loud")"},
        {R"("a.wav", 24)", -2, "must be strings"},
        {R"("precious.wav")", -5, "Specified output file already exists!"},
        {R"("precious.wav/a.wav")", -5, "Error accessing file"},
        {R"("absent/a.wav")", -4, "Can't create output for"}};
    // One host takes every failure in turn, so none of them may leave an output open.
    Host host;
    for (const auto& [arguments, status, complaint] : cases) {
        EXPECT_EQ(host.eval("rtoutput(" + arguments + ")"), status) << arguments;
        EXPECT_THAT(host.messages(), HasSubstr(complaint));
    }
    EXPECT_EQ(readFile("precious.wav"), "keep");
    EXPECT_THAT(host.refusal(level(0, 1)), HasSubstr("No output open for this instrument"));

    host.parse(R"(set_option("clobber_on"))");
    EXPECT_EQ(host.eval(R"(rtoutput("precious.wav"))"), 1);
    EXPECT_EQ(host.parse(level(0, 1)), 0);
    // The status is -5 even with clobber_on, because the first file is still open.
    EXPECT_EQ(host.eval(R"(rtoutput("second.wav"))"), -5);
}

TEST(Rtoutput, ResettingAudioFinishesTheFileAndAllowsAnother)
{
    const TempDir folder;
    Host host({.interactive = true});
    host.play(R"(rtoutput("first.wav"))", 0.01);
    ASSERT_EQ(host.resetAudio({}), 0);
    // 0.01 s is 441 frames, rounded up to two buffers of 256. The host is still alive here, so the
    // reset itself must have completed the file.
    EXPECT_EQ(SndfileHandle("first.wav").frames(), 512);
    EXPECT_EQ(host.eval(R"(rtoutput("second.wav"))"), 1);
}

TEST(Rtoutput, AFileJoinsWhileAnotherThreadTicks)
{
    const TempDir folder;
    // With play on the file joins the live device and records the note. With play off it takes the
    // live device's place, and the host's ticks go on without starting it.
    for (const auto& [play, heard] : {std::pair{"on", 2000}, {"off", 0}}) {
        SCOPED_TRACE(play);
        {
            Host host({.interactive = true, .printLevel = 0});
            std::atomic<bool> done = false;
            std::atomic<int> ticks = 0;
            std::thread audio([&] {
                while (!done) {
                    host.tick();
                    ++ticks;
                }
            });
            const auto waitFor = [&](int count) {
                for (const int now = ticks; ticks < now + count;)
                    std::this_thread::yield();
            };
            // Makes sure the other thread is already ticking when the file opens.
            waitFor(2);
            // Not an ASSERT, which would return while the thread is still joinable and so end the
            // program.
            EXPECT_EQ(host.parse(std::string("set_option(\"play = ") + play +
                                 "\")\nrtoutput(\"out.wav\")\n" + level(0, 2000, 16384)),
                      0);
            waitFor(20);  // 2000 frames are 8 buffers, and the note starts at the next one
            done = true;
            audio.join();
        }
        SndfileHandle file("out.wav");
        Signal samples(file.frames() * 2);
        file.read(samples.data(), std::ssize(samples));
        // Frames where the left channel sounds; with play off there are none, so front() and
        // back() may not be called.
        std::vector<size_t> loud;
        for (size_t i = 0; i < samples.size(); i += 2)
            if (samples[i] != 0)
                loud.push_back(i / 2);
        ASSERT_EQ(std::ssize(loud), heard);
        if (heard) {
            EXPECT_EQ(loud.back() - loud.front(), loud.size() - 1);  // one unbroken run
            EXPECT_EQ(samples[2 * loud.front()], 0.25);
        }
        // Without clobber_on, the next pass would be refused a name that exists.
        std::filesystem::remove("out.wav");
    }
}

}  // namespace
}  // namespace vornic::test
