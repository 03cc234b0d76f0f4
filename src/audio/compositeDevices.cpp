/*
 * Makes several devices answer as one by passing each call on to the members in a chosen order.
 * Opening and setting formats end at the first failure, whereas stopping and closing go to every
 * member regardless. Passive members are started before the active one, whose callback may feed
 * them. Since all must work with the same buffer length, setQueueSize() puts one member's answer
 * to the next and retries with double or half the request when they differ.
 */
#include "audio/compositeDevices.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace vornic {
namespace {

/// The queue size to try when `asked` was answered with something else.
int retrySize(int request, int asked, int answered)
{
    // For a request of 512 that was asked as such, an answer of 1024 leads to 1024, and an answer
    // of 400 leads to 256.
    return answered > asked ? 2 * request : request / 2;
}

int cannotReconcile(const char* what)
{
    std::fprintf(stderr, "Cannot reconcile %s queue sizes.\n", what);
    return -1;
}

}  // namespace

// Left to the vector, the order in which members are destroyed would be unspecified.
CompositeAudioDevice::~CompositeAudioDevice()
{
    // The active member goes first, because it may still be feeding the others.
    for (Member& member : _members)
        member.reset();
}

// One member's failure must not leave another's file unfinished.
int CompositeAudioDevice::windDown(int (AudioDevice::*operation)())
{
    int firstFailure = 0;
    // The call sits in the initialiser, so it is made for each member even once a failure has been
    // kept; the condition only guards which status is remembered.
    for (const Member& member : _members)
        if (const int status = (*member.*operation)(); firstFailure == 0)
            firstFailure = status;
    return firstFailure;
}

int CompositeAudioDevice::start(Callback callback)
{
    // The active member's callback may send frames as soon as it starts, so the others must be
    // ready by then. They get null callbacks, as only the active one runs them.
    for (std::size_t passive = _members.size() - 1; passive > 0; --passive)
        if (const int status = _members[passive]->start(nullptr, nullptr))
            return status;
    return active().start(callback);
}

bool CompositeAudioDevice::isOpen() const
{
    return std::ranges::all_of(_members, &AudioDevice::isOpen);
}

const char* CompositeAudioDevice::getLastError() const
{
    for (const Member& member : _members)
        if (*member->getLastError())
            return member->getLastError();
    return "";
}

// The references are bound before the pointers are moved away, and they stay good because moving a
// unique_ptr leaves the device itself in place.
AudioIODevice::AudioIODevice(Member input, Member output, bool outputPassive)
    : _input(*input), _output(*output)
{
    // Whichever device is not passive goes to the front, where active() looks for it.
    _members.push_back(std::move(outputPassive ? input : output));
    _members.push_back(std::move(outputPassive ? output : input));
}

int AudioIODevice::setFrameFormat(int format, int channels)
{
    return inTurn(std::array{&_input, &_output},
                  [&](AudioDevice& member) { return member.setFrameFormat(format, channels); });
}

int AudioIODevice::open(int mode, int format, int channels, double samplingRate)
{
    if ((mode & kDirectionBits) != kDuplex)
        return -1;
    const auto openMember = [&](AudioDevice& member, int ownMode) {
        return member.open(ownMode | roleOf(member), format, channels, samplingRate);
    };
    // Only the output receives the extra flags. A mode of 0x103 opens the input with 0x1 and the
    // output with 0x102, plus kPassive for the one that is not active.
    const int status = openMember(_input, kRecord);
    return status != 0 ? status : openMember(_output, kPlayback | (mode & ~kDirectionBits));
}

int AudioIODevice::setFormat(int format, int channels, double samplingRate)
{
    return inTurn(std::array{&_output, &_input}, [&](AudioDevice& member) {
        return member.setFormat(format, channels, samplingRate);
    });
}

// The output's answer to the request is put to the input. If that will not do, twice and half the
// request are tried, at most once each, and the output must take them as they are: refusing one
// is failing to agree.
int AudioIODevice::setQueueSize(int* frames, int* count)
{
    const int request = *frames;
    std::vector<int> retries;
    while (true) {
        const int outputStatus = _output.setQueueSize(frames, count);
        // Before any retry a refusal by the output is its own error and is returned as such;
        // during a retry it counts as failure to agree.
        if (outputStatus != 0 && retries.empty())
            return outputStatus;
        if (!retries.empty() && (outputStatus != 0 || *frames != retries.back()))
            break;
        const int asked = *frames;
        const int status = _input.setQueueSize(frames, count);
        if (status != 0 || *frames == asked)
            return status;
        // The retry is derived from the original request, not from the last answer, so only two
        // values can arise and the loop must end. If 512 is answered with 1024, and then 1024 with
        // 2048, the next retry would be 1024 again, and the search gives up.
        const int retry = retrySize(request, asked, *frames);
        if (std::ranges::count(retries, retry) > 0)
            break;
        retries.push_back(retry);
        *frames = retry;
    }
    return cannotReconcile("input and output");
}

AudioOutputGroupDevice::AudioOutputGroupDevice(Member first, Member second, Member third)
{
    _members.push_back(std::move(first));
    _members.push_back(std::move(second));
    if (third)
        _members.push_back(std::move(third));
}

int AudioOutputGroupDevice::setFrameFormat(int format, int channels)
{
    return inTurn(_members,
                  [&](AudioDevice& member) { return member.setFrameFormat(format, channels); });
}

int AudioOutputGroupDevice::open(int mode, int format, int channels, double samplingRate)
{
    if ((mode & kDirectionBits) != kPlayback)
        return -1;
    // Here every member gets the whole mode, extra flags included: 0x102 reaches the first as it
    // is and the others as 0x112.
    return inTurn(_members, [&](AudioDevice& member) {
        return member.open(mode | roleOf(member), format, channels, samplingRate);
    });
}

int AudioOutputGroupDevice::setFormat(int format, int channels, double samplingRate)
{
    return inTurn(_members, [&](AudioDevice& member) {
        return member.setFormat(format, channels, samplingRate);
    });
}

int AudioOutputGroupDevice::setQueueSize(int* frames, int* count)
{
    const auto ask = [&](AudioDevice& member) { return member.setQueueSize(frames, count); };
    const int request = *frames;
    // All members share `frames`, so each is asked for what the one before it answered. An
    // unchanged value at the end is taken as agreement.
    if (const int status = inTurn(_members, ask); status != 0 || *frames == request)
        return status;

    // The whole group is asked again, because the earlier members have so far settled on the old
    // size. This single retry must come back unchanged.
    const int retry = *frames = retrySize(request, request, *frames);
    if (const int status = inTurn(_members, ask); status != 0 || *frames == retry)
        return status;
    return cannotReconcile("output");
}

int AudioOutputGroupDevice::sendFrames(Frames frames, int count)
{
    // A member that takes fewer frames ends the round, and those after it get nothing of this
    // buffer.
    for (const Member& member : _members)
        if (const int sent = member->sendFrames(frames, count); sent != count)
            return sent;
    return count;
}

double AudioOutputGroupDevice::getPeak(int channel, long* location) const
{
    // The last member is served last, so its peaks are those of the frames as the earlier members
    // left them.
    return _members.back()->getPeak(channel, location);
}

int AudioOutputGroupDevice::setMuteThreshold(double threshold)
{
    return inTurn(_members,
                  [&](AudioDevice& member) { return member.setMuteThreshold(threshold); });
}

// The live device is always the first member and so the active one. `liveFirst` changes only the
// order in which frames are sent, not who keeps time.
DualOutputAudioDevice::DualOutputAudioDevice(Member live, Member file, bool liveFirst)
    : AudioOutputGroupDevice(std::move(live), std::move(file)),
      _first(*_members[liveFirst ? 0 : 1]), _second(*_members[liveFirst ? 1 : 0])
{
}

int DualOutputAudioDevice::sendFrames(Frames frames, int count)
{
    const int sent = _first.sendFrames(frames, count);
    return sent == count ? _second.sendFrames(frames, count) : sent;
}

}  // namespace vornic
