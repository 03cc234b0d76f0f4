/*
 * Runs the engine through its C interface inside the test process, with the buffers that an audio
 * application would own. A score enters through parse; tick then interleaves the live input, lets
 * the engine fill the output buffer and splits that into channels, and render repeats this until a
 * time or the end of play. The engine's callbacks store what they receive in the Host whose
 * pointer was registered with them. The interpreter's `capture` function instead leaves its
 * argument in a vector shared by the whole file, which values clears before the parse and reads
 * straight after it.
 */
#include "support/Host.h"

#include "engine/FunctionTable.h"
#include "fields/PField.h"
#include "support/allocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace vornic::test {
namespace {

constexpr double kLongestPlay = 120;  // seconds; a score that goes on for longer is stuck

/// What the score handed to `capture` last: the way out of the interpreter for a value.
std::vector<double> captured;

double capture(Args args)
{
    captured.clear();
    // Only the first argument is looked at: capture(x, 0) ignores the 0, and capture() leaves the
    // vector empty.
    for (const Arg& arg : args.first(std::min<size_t>(args.size(), 1))) {
        if (PField* field = fieldOf(arg)) {
            captured.resize(field->values());
            field->copyValues(captured.data());
        } else if (arg.isNumber()) {
            captured = {arg.number()};
        } else {
            captured.assign(arg.array().begin(), arg.array().end());
        }
    }
    return 0;
}

Host& host(void* context)
{
    return *static_cast<Host*>(context);
}

}  // namespace

Host::Host(Settings settings)
    : _settings(settings), _in(settings.frames * settings.channels), _out(_in.size())
{
    Vornic_init();
    addFunctions({{"capture", capture}});
    Vornic_setPrintCallback(
        [](const char* text, void* context) {
            // The text may hold several strings in a row, closed by an empty one: "a\0b\0\0"
            // appends "a", then "b".
            for (; *text; text += std::strlen(text) + 1)
                host(context)._messages += text;
        },
        this);
    Vornic_setBangCallback([](void* context) { ++host(context).bangs; }, this);
    Vornic_setValuesCallback(
        [](float* values, int count, void* context) {
            host(context).valueLists.emplace_back(values, values + count);
        },
        this);
    Vornic_setFinishedCallback(
        [](long long frame, void* context) { host(context).finishedFrames.push_back(frame); },
        this);
    Vornic_setPrintLevel(settings.printLevel);
    Vornic_setInteractive(settings.interactive);
    Vornic_setAudioBufferFormat(VORNIC_FORMAT_FLOAT, settings.channels);
    EXPECT_EQ(Vornic_setparams(settings.rate, settings.channels, settings.frames, settings.record,
                               settings.buses),
              0);
    // Drops what the setup printed, so that a test's first call to messages returns only what came
    // later.
    messages();
}

Host::~Host()
{
    // The callbacks are cleared after this call, so whatever the engine reports while it shuts
    // down still finds a living Host. Once they are cleared, no pointer to this object stays
    // registered.
    Vornic_destroy();
    Vornic_setPrintCallback(nullptr, nullptr);
    Vornic_setBangCallback(nullptr, nullptr);
    Vornic_setValuesCallback(nullptr, nullptr);
    Vornic_setFinishedCallback(nullptr, nullptr);
}

int Host::parse(std::string_view score)
{
    return Vornic_parseScore(score.data(), int(score.size()));
}

Sound Host::play(std::string_view score, double seconds)
{
    EXPECT_EQ(parse(score), 0) << score << "\n" << messages();
    return render(seconds);
}

Sound Host::render(double seconds)
{
    Sound sound(_settings.channels);
    const bool untilDone = seconds == kUntilDone;
    // The loop below stops at the first whole buffer that reaches this count: one second at 44100
    // Hz in buffers of 256 takes 173 ticks and yields 44288 frames.
    const double frames = (untilDone ? kLongestPlay : seconds) * _settings.rate;
    // The list still holds entries from earlier scores, so only its growth during this call means
    // that play has ended.
    const size_t finishedBefore = finishedFrames.size();
    while (sound[0].size() < frames) {
        const bool playing = tick(&sound);
        // With a fixed time the status is ignored, and ticking goes on to the full length even
        // after play has ended.
        if (untilDone && (!playing || finishedFrames.size() > finishedBefore))
            return sound;
    }
    EXPECT_FALSE(untilDone) << "play does not end";
    return sound;
}

bool Host::tick(Sound* sound)
{
    const size_t channels = _settings.channels, frames = _settings.frames;
    // Only the channels that the live sound has are written; the others keep the zeros from
    // setLiveInput. Frame i of channel c lands at i * channels + c, and frames past the end of the
    // sound become 0.
    for (size_t c = 0; c < std::min(channels, _live.size()); ++c)
        for (size_t i = 0; i < frames; ++i)
            _in[i * channels + c] = _liveFrame + i < _live[c].size() ? _live[c][_liveFrame + i] : 0;
    _liveFrame += frames;

    // Otherwise samples that the engine leaves unwritten would repeat the previous tick's output.
    std::ranges::fill(_out, 0.0f);
    const int status = Vornic_runAudio(_in.data(), _out.data(), int(frames));
    if (sound) {
        sound->resize(channels);
        for (size_t i = 0; i < _out.size(); ++i)
            (*sound)[i % channels].push_back(_out[i]);
    }
    return status == 0;
}

void Host::setInput(const Sound& sound, const char* name)
{
    const size_t channels = sound.size(), frames = sound.at(0).size();
    // A list does not move its elements as it grows, so the pointer handed over below stays valid
    // when more buffers are lent. The members outlive the destructor's body, and so the call to
    // Vornic_destroy in it.
    Signal& interleaved = _lent.emplace_back(frames * channels);
    // The first channel sets the length; at() throws if another one is shorter.
    for (size_t i = 0; i < interleaved.size(); ++i)
        interleaved[i] = sound[i % channels].at(i / channels) / 32767;
    EXPECT_EQ(Vornic_setInputBuffer(name, interleaved.data(), int(frames), int(channels),
                                    int(_lent.size())),
              0);
}

void Host::setLiveInput(Sound sound)
{
    _live = std::move(sound);
    _liveFrame = 0;
    // Clears the channels that the new sound lacks, which tick never writes and which could hold
    // older input.
    std::ranges::fill(_in, 0.0f);
}

int Host::resetAudio(Settings settings)
{
    _settings = settings;
    // The buffers must match the new frames and channels before the next tick, which hands their
    // pointers to the engine. The live input and its position are kept, so it runs on from the
    // same frame.
    _in.assign(settings.frames * settings.channels, 0);
    _out = _in;
    Vornic_setAudioBufferFormat(VORNIC_FORMAT_FLOAT, settings.channels);
    return Vornic_resetAudio(settings.rate, settings.channels, settings.frames, settings.record);
}

std::string Host::messages()
{
    checkForPrint();
    return std::exchange(_messages, {});
}

std::vector<double> Host::values(std::string_view expression)
{
    // If the parse fails before `capture` runs, the result is an empty list and not the previous
    // one; eval turns that into NaN.
    captured.clear();
    // The second argument keeps a list from being spread.
    parse("capture(" + std::string(expression) + ", 0)");
    return captured;
}

double Host::eval(std::string_view expression)
{
    const std::vector<double> all = values(expression);
    return all.empty() ? NAN : all.front();
}

std::string Host::refusal(std::string_view score)
{
    // Discards older messages, so that the text returned comes from this parse alone.
    messages();
    EXPECT_NE(parse(score), 0) << score;
    return messages();
}

long Host::tickAllocations(std::string_view score, const Sound& input, double seconds)
{
    // The call has a Host of its own, so no other may exist while it runs.
    Host host({.interactive = true, .printLevel = 0});
    if (!input.empty())
        host.setInput(input);
    EXPECT_EQ(host.parse(score), 0) << score << "\n" << host.messages();
    // The callbacks of this class allocate.
    Vornic_setPrintCallback(nullptr, nullptr);
    // The bang callback can stay, as it only increments a counter.
    Vornic_setValuesCallback(nullptr, nullptr);
    Vornic_setFinishedCallback(nullptr, nullptr);

    // Counting starts after the parse and the setup. The ticks below are given no Sound, whose
    // growth would add allocations of the test's own.
    const long before = allocationsSoFar();
    for (double frame = 0; frame < seconds * kRate; frame += host._settings.frames)
        host.tick();
    return allocationsSoFar() - before;
}

}  // namespace vornic::test
