#include "instruments/reverbs/revmodel.h"

#include <algorithm>

namespace vornic {
namespace {

constexpr float kFixedGain = 0.015f;
constexpr float kScaleWet = 3, kScaleDry = 2, kScaleDamp = 0.4f;
constexpr float kScaleRoom = 0.28f, kOffsetRoom = 0.7f;
constexpr float kAllpassFeedback = 0.5f;

}  // namespace

void fv_comb::mute()
{
    std::fill_n(buffer, bufsize, 0.0f);
}

void fv_allpass::mute()
{
    std::fill_n(buffer, bufsize, 0.0f);
}

void fv_delay::mute()
{
    std::fill_n(buffer, bufsize, 0.0f);
}

revmodel::revmodel()
{
    float* next = memory.data();
    const auto take = [&](auto& element, int size) {
        element.setbuffer(next, size);
        next += size;
    };
    for (int i = 0; i < kCombs; ++i) {
        take(combL[i], kCombLengths[i]);
        take(combR[i], kCombLengths[i] + kSpread);
    }
    for (int i = 0; i < kAllpasses; ++i) {
        take(allpassL[i], kAllpassLengths[i]);
        take(allpassR[i], kAllpassLengths[i] + kSpread);
        allpassL[i].setfeedback(kAllpassFeedback);
        allpassR[i].setfeedback(kAllpassFeedback);
    }
    take(delayL, kMaxPredelay);
    take(delayR, kMaxPredelay);

    wet = 1.0f;
    dry = 0;
    damp = 0.2f;
    width = 1.0f;
    mode = 0;
    roomsize = 0.84f;
    setpredelay(0);
    update();
    mute();
}

void revmodel::mute()
{
    if (frozen())
        return;
    for (int i = 0; i < kCombs; ++i) {
        combL[i].mute();
        combR[i].mute();
    }
    for (int i = 0; i < kAllpasses; ++i) {
        allpassL[i].mute();
        allpassR[i].mute();
    }
    delayL.mute();
    delayR.mute();
}

void revmodel::wetFrame(float inL, float inR, float& mixL, float& mixR)
{
    const float x = (inL + inR) * gain;
    float left = 0, right = 0;
    for (int i = 0; i < kCombs; ++i) {
        left += combL[i].process(x);
        right += combR[i].process(x);
    }
    for (int i = 0; i < kAllpasses; ++i) {
        left = allpassL[i].process(left);
        right = allpassR[i].process(right);
    }
    mixL = left * wet1 + right * wet2;
    mixR = right * wet1 + left * wet2;
}

void revmodel::processreplace(const float* inputL, const float* inputR, float* outputL,
                              float* outputR, long frames, int inskip, int outskip)
{
    const bool delayed = predelay != 0;
    for (long i = 0; i < frames; ++i) {
        float mixL, mixR;
        wetFrame(*inputL, *inputR, mixL, mixR);
        if (delayed) {
            mixL = delayL.process(mixL);
            mixR = delayR.process(mixR);
        }
        *outputL = mixL + *inputL * dry;
        *outputR = mixR + *inputR * dry;
        inputL += inskip;
        inputR += inskip;
        outputL += outskip;
        outputR += outskip;
    }
}

void revmodel::processmix(const float* inputL, const float* inputR, float* outputL, float* outputR,
                          long frames, int skip)
{
    for (long i = 0; i < frames; ++i) {
        float mixL, mixR;
        wetFrame(*inputL, *inputR, mixL, mixR);
        *outputL += mixL + *inputL * dry;
        *outputR += mixR + *inputR * dry;
        inputL += skip;
        inputR += skip;
        outputL += skip;
        outputR += skip;
    }
}

void revmodel::update()
{
    wet1 = wet * (width / 2 + 0.5f);
    wet2 = wet * ((1 - width) / 2);
    if (frozen()) {
        roomsize1 = 1;
        damp1 = 0;
        gain = 0;
    } else {
        roomsize1 = roomsize;
        damp1 = damp;
        gain = kFixedGain;
    }
    for (int i = 0; i < kCombs; ++i) {
        combL[i].setfeedback(roomsize1);
        combR[i].setfeedback(roomsize1);
    }
    for (int i = 0; i < kCombs; ++i) {
        combL[i].setdamp(damp1);
        combR[i].setdamp(damp1);
    }
}

void revmodel::setroomsize(float value)
{
    roomsize = value * kScaleRoom + kOffsetRoom;
    update();
}

float revmodel::getroomsize() const
{
    return (roomsize - kOffsetRoom) / kScaleRoom;
}

void revmodel::setdamp(float value)
{
    damp = value * kScaleDamp;
    update();
}

float revmodel::getdamp() const
{
    return damp / kScaleDamp;
}

void revmodel::setwet(float value)
{
    wet = value * kScaleWet;
    update();
}

float revmodel::getwet() const
{
    return wet / kScaleWet;
}

void revmodel::setdry(float value)
{
    dry = value * kScaleDry;
}

float revmodel::getdry() const
{
    return dry / kScaleDry;
}

void revmodel::setwidth(float value)
{
    width = value;
    update();
}

float revmodel::getwidth() const
{
    return width;
}

void revmodel::setmode(float value)
{
    mode = value;
    update();
}

float revmodel::getmode() const
{
    return frozen() ? 1 : 0;
}

void revmodel::setpredelay(int samples)
{
    if (samples <= kMaxPredelay)
        predelay = samples;
    delayL.setdelaysamps(predelay);
    delayR.setdelaysamps(predelay);
}

}  // namespace vornic
