#pragma once

#include <array>
#include <cstddef>

namespace vornic {

/// A comb with a one-pole lowpass in its loop. The line belongs to the model.
struct fv_comb {
    float feedback = 0;
    float filterstore = 0;
    float damp1 = 0, damp2 = 1;
    float* buffer = nullptr;
    int bufsize = 0;
    int index = 0;

    void setbuffer(float* samples, int size)
    {
        buffer = samples;
        bufsize = size;
    }
    void mute();
    void setdamp(float damp)
    {
        damp1 = damp;
        damp2 = 1 - damp;
    }
    float getdamp() const { return damp1; }
    void setfeedback(float gain) { feedback = gain; }
    float getfeedback() const { return feedback; }

    float process(float x)
    {
        const float out = buffer[index];
        filterstore = out * damp2 + filterstore * damp1;
        buffer[index] = x + filterstore * feedback;
        if (++index >= bufsize)
            index = 0;
        return out;
    }
};

struct fv_allpass {
    float feedback = 0;
    float* buffer = nullptr;
    int bufsize = 0;
    int index = 0;

    void setbuffer(float* samples, int size)
    {
        buffer = samples;
        bufsize = size;
    }
    void mute();
    void setfeedback(float gain) { feedback = gain; }
    float getfeedback() const { return feedback; }

    float process(float x)
    {
        const float delayed = buffer[index];
        buffer[index] = x + delayed * feedback;
        if (++index >= bufsize)
            index = 0;
        return delayed - x;
    }
};

/// The pre-delay of the wet signal.
struct fv_delay {
    int delaysamps = 0;
    float* buffer = nullptr;
    int bufsize = 0;
    int index = 0;

    void setbuffer(float* samples, int size)
    {
        buffer = samples;
        bufsize = size;
    }
    void mute();
    /// Keeps the old delay unless the new one lies in 0 to the line's size.
    void setdelaysamps(int samples)
    {
        if (samples >= 0 && samples <= bufsize)
            delaysamps = samples;
    }
    int getdelaysamps() const { return delaysamps; }

    float process(float x)
    {
        const float out = buffer[index];
        buffer[index] = x;
        // At or above: a delay lowered below the index must not let it run off the line.
        if (++index >= delaysamps)
            index = 0;
        return out;
    }
};

/// Eight lowpass combs side by side and four allpasses in a row, for each side; the right side's
/// lines are 23 samples longer, at any rate. Settings run from 0 to 1, except the pre-delay, in
/// samples up to kMaxPredelay. All the memory lies inside the object.
class revmodel {
public:
    static constexpr int kCombs = 8, kAllpasses = 4;
    static constexpr int kMaxPredelay = 22050;
    static constexpr std::array<int, kCombs> kCombLengths = {1116, 1188, 1277, 1356,
                                                             1422, 1491, 1557, 1617};
    static constexpr std::array<int, kAllpasses> kAllpassLengths = {556, 441, 341, 225};
    static constexpr int kSpread = 23;

    revmodel();

    void mute();
    /// `inskip` and `outskip` are the strides, in samples, of the inputs and of the outputs. With
    /// one output pointer for both sides, the right side's result is what stays.
    void processreplace(const float* inputL, const float* inputR, float* outputL, float* outputR,
                        long frames, int inskip, int outskip);
    void processmix(const float* inputL, const float* inputR, float* outputL, float* outputR,
                    long frames, int skip);

    void setroomsize(float value);
    float getroomsize() const;
    void setdamp(float value);
    float getdamp() const;
    void setwet(float value);
    float getwet() const;
    void setdry(float value);
    float getdry() const;
    void setwidth(float value);
    float getwidth() const;
    void setmode(float value);
    float getmode() const;
    void setpredelay(int samples);
    int getpredelay() const { return predelay; }

private:
    void update();
    bool frozen() const { return mode >= 0.5f; }
    /// The wet mix of one frame, from the combs and allpasses.
    void wetFrame(float inL, float inR, float& mixL, float& mixR);

    static constexpr size_t kMemory = [] {
        size_t total = 2 * kMaxPredelay;
        for (int length : kCombLengths)
            total += 2 * length + kSpread;
        for (int length : kAllpassLengths)
            total += 2 * length + kSpread;
        return total;
    }();

    float gain = 0;
    float roomsize = 0, roomsize1 = 0;
    float damp = 0, damp1 = 0;
    float wet = 0, wet1 = 0, wet2 = 0;
    float dry = 0;
    float width = 0;
    float mode = 0;
    int predelay = 0;

    std::array<fv_comb, kCombs> combL, combR;
    std::array<fv_allpass, kAllpasses> allpassL, allpassR;
    fv_delay delayL, delayR;
    std::array<float, kMemory> memory{};
};

}  // namespace vornic
