#include "instruments/common/Processor.h"

#include <bit>
#include <cstdint>

namespace vornic {
namespace {

/// Zero for a subnormal, infinite or NaN value, so that none circulates in the network.
inline float flush(float v)
{
    const uint32_t exponent = std::bit_cast<uint32_t>(v) & 0x7f800000u;
    return exponent == 0 || exponent == 0x7f800000u ? 0.0f : v;
}

/// Rounds to the nearest integer, halves to even.
inline int ff_round(float f)
{
    return static_cast<int>(std::nearbyint(f));
}

struct ty_fixeddelay {
    explicit ty_fixeddelay(int length) : buf(static_cast<size_t>(std::max(length, 1))) {}

    float read(int n) const
    {
        const int size = static_cast<int>(buf.size());
        return buf[static_cast<size_t>(((index - n) % size + size) % size)];
    }
    void write(float x)
    {
        buf[static_cast<size_t>(index)] = x;
        index = index + 1 < static_cast<int>(buf.size()) ? index + 1 : 0;
    }

    std::vector<float> buf;
    int index = 0;
};

struct ty_damper {
    float damping;
    float delay = 0;

    float step(float x) { return delay = x * (1 - damping) + delay * damping; }
};

/// An allpass.
struct ty_diffuser {
    ty_diffuser(int length, float coefficient)
        : buf(static_cast<size_t>(std::max(length, 1))), coeff(coefficient)
    {
    }

    float step(float x)
    {
        const float b = buf[index];
        const float w = flush(x - b * coeff);
        buf[index] = w;
        index = index + 1 < buf.size() ? index + 1 : 0;
        return flush(b + w * coeff);
    }

    std::vector<float> buf;
    float coeff;
    size_t index = 0;
};

/// An input lowpass and diffuser, early reflections from a tapped line, and a tail from four lines
/// that feed each other through a 4 x 4 matrix. Times are in samples, the room size is in metres.
class Network {
public:
    static constexpr float kMaxRoomSize = 300;
    static constexpr int kTapLine = 44000;

    explicit Network(float sr)
        : rate(static_cast<int>(sr)), maxdelay(sr * kMaxRoomSize / 340),
          largestdelay(sr * 50 / 340), fdndels(4, ty_fixeddelay(static_cast<int>(maxdelay) + 1000)),
          tapdelay(kTapLine)
    {
        alpha = std::pow(0.001f, 1.0f / static_cast<float>(static_cast<int>(sr * 7)));
        constexpr float kLengths[4] = {1.0f, 0.81649f, 0.7071f, 0.63245f};
        for (int i = 0; i < 4; ++i) {
            fdnlens[i] = static_cast<int>(largestdelay * kLengths[i]);
            fdngains[i] = -std::pow(static_cast<float>(alpha), static_cast<float>(fdnlens[i]));
        }
        const float d = static_cast<float>(static_cast<int>(largestdelay * 0.63245f)) / 1341;
        constexpr int kLeft[4] = {210, 160, 599, 372}, kRight[4] = {210, 151, 565, 415};
        constexpr float kCoefficients[4] = {0.75f, 0.75f, 0.625f, 0.625f};
        for (int i = 0; i < 4; ++i) {
            ldifs.emplace_back(static_cast<int>(kLeft[i] * d), kCoefficients[i]);
            rdifs.emplace_back(static_cast<int>(kRight[i] * d), kCoefficients[i]);
        }
        constexpr float kTaps[4] = {0.41f, 0.3f, 0.155f, 0};
        for (int i = 0; i < 4; ++i) {
            taps[i] = tapAt(5 + static_cast<int>(largestdelay * kTaps[i]));
            tapgains[i] = std::pow(static_cast<float>(alpha), static_cast<float>(taps[i]));
        }
    }

    void setRoomSize(float size)
    {
        roomsize = size <= 1 || std::isnan(size) ? 1 : std::min(size, kMaxRoomSize);
        largestdelay = static_cast<float>(rate) * roomsize * 0.00294f;
        constexpr float kLengths[4] = {1.0f, 0.81649f, 0.7071f, 0.63245f};
        for (int i = 0; i < 4; ++i) {
            fdnlens[i] = ff_round(largestdelay * kLengths[i]);
            fdngains[i] = -std::pow(static_cast<float>(alpha), static_cast<float>(fdnlens[i]));
        }
        constexpr float kTaps[4] = {0.41f, 0.3f, 0.155f, 0};
        for (int i = 0; i < 4; ++i) {
            taps[i] = tapAt(5 + ff_round(largestdelay * kTaps[i]));
            tapgains[i] = std::pow(static_cast<float>(alpha), static_cast<float>(taps[i]));
        }
    }

    /// The tap gains keep the decay in force at the last change of room size.
    void setReverbTime(float seconds)
    {
        revtime = std::clamp(seconds, 0.1f, 360.0f);
        alpha = std::pow(0.001f, 1.0f / (static_cast<float>(rate) * revtime));
        for (int i = 0; i < 4; ++i)
            fdngains[i] = -std::pow(static_cast<float>(alpha), static_cast<float>(fdnlens[i]));
    }

    void setDamping(float value)
    {
        fdndamping = value;
        for (ty_damper& damper : fdndamps)
            damper.damping = value;
    }

    void setBandwidth(float value)
    {
        inputbandwidth = value;
        inputdamper.damping = 1 - value;
    }

    void step(float x, float& left, float& right)
    {
        float z = ldifs[0].step(inputdamper.step(x));
        float u[4], d[4], f[4];
        for (int i = 0; i < 4; ++i)
            u[i] = tapgains[i] * tapdelay.read(taps[i]);
        tapdelay.write(z);
        for (int i = 0; i < 4; ++i)
            d[i] = fdndamps[i].step(fdngains[i] * fdndels[i].read(fdnlens[i]));

        const float sum = (tailgain * d[0] + earlygain * u[0]) -
                          (tailgain * d[1] + earlygain * u[1]) +
                          (tailgain * d[2] + earlygain * u[2]) -
                          (tailgain * d[3] + earlygain * u[3]) + x * earlygain;
        f[0] = 0.5f * (d[0] + d[1] - d[2] - d[3]);
        f[1] = 0.5f * (d[0] - d[1] - d[2] + d[3]);
        f[2] = 0.5f * (-d[0] + d[1] - d[2] + d[3]);
        f[3] = 0.5f * (d[0] + d[1] + d[2] + d[3]);
        for (int i = 0; i < 4; ++i)
            fdndels[i].write(flush(u[i] + f[i]));

        left = ldifs[3].step(ldifs[2].step(ldifs[1].step(sum)));
        right = rdifs[3].step(rdifs[2].step(rdifs[1].step(sum)));
    }

    int rate;
    float inputbandwidth = 0.5f;
    float drylevel = 0, taillevel = 0, earlylevel = 0;
    float drygain = 0, tailgain = 0, earlygain = 0;
    ty_damper inputdamper{0.5f};
    float roomsize = 50, revtime = 7;
    float maxdelay, largestdelay;
    std::vector<ty_fixeddelay> fdndels;
    float fdngains[4] = {};
    int fdnlens[4] = {};
    ty_damper fdndamps[4] = {{0.5f}, {0.5f}, {0.5f}, {0.5f}};
    float fdndamping = 0.5f;
    std::vector<ty_diffuser> ldifs, rdifs;  // the first right one is made but never used
    ty_fixeddelay tapdelay;
    int taps[4] = {};
    float tapgains[4] = {};
    double alpha = 0;

private:
    /// At the highest rates the longest rooms would reach beyond the tap line.
    static int tapAt(int delay) { return std::min(delay, kTapLine - 1); }
};

/// A reverb of a feedback delay network: diffused early reflections and a dense, smooth tail.
/// One input channel in, stereo out.
class GVERB final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kRoomSize,
        kReverbTime,
        kDamping,
        kBandwidth,
        kDry,
        kEarly,
        kTail,
        kRingdown,
        kChannel
    };

    /// A level in dB, or silence at -90 and below.
    static float gainOf(double db)
    {
        return db > -90 ? static_cast<float>(std::pow(10, db * 0.05)) : 0;
    }

    int init(double* p, int) override
    {
        if (!setOutput(p[kStart], p[kDuration] + p[kRingdown]) ||
            !require(outputChannels() == 2, "stereo output required") || !setInput(p[kInskip]) ||
            !selectChannel(p[kChannel]))
            return kRefused;
        endInputAtFrame(saturate(double(SR) * p[kDuration]));
        _amp = static_cast<float>(p[kAmp]);
        _net.emplace(SR);

        if (!require(p[kRoomSize] >= 1 && p[kRoomSize] <= 300, "bogus roomsize: %f\n",
                     p[kRoomSize]) ||
            !require(p[kReverbTime] >= 0.1 && p[kReverbTime] <= 360, "bad revtime: %f\n",
                     p[kReverbTime]) ||
            !require(p[kDamping] >= 0 && p[kDamping] <= 1, "incorrect damping: %f\n",
                     p[kDamping]) ||
            !require(p[kBandwidth] >= 0 && p[kBandwidth] <= 1, "input bandwith problem: %f\n",
                     p[kBandwidth]) ||
            !require(p[kDry] >= -90 && p[kDry] <= 0, "dry level wrong: %f\n", p[kDry]) ||
            !require(p[kEarly] >= -90 && p[kEarly] <= 0,
                     "problem with early reflection level: %f\n", p[kEarly]) ||
            !require(p[kTail] >= -90 && p[kTail] <= 0, "bogus tail level: %f\n", p[kTail]))
            return kRefused;
        _net->setRoomSize(static_cast<float>(p[kRoomSize]));
        _net->setReverbTime(static_cast<float>(p[kReverbTime]));
        _net->setDamping(static_cast<float>(p[kDamping]));
        _net->setBandwidth(static_cast<float>(p[kBandwidth]));
        _net->drygain = gainOf(p[kDry]);
        _net->earlygain = gainOf(p[kEarly]);
        _net->tailgain = gainOf(p[kTail]);
        return nSamps();
    }

    /// Out of range values are clamped; each p-field complains once in a note.
    void warnOnce(int field, const char* format, double value)
    {
        if (_warned[field].first())
            vornic_warn(name(), format, value);
    }

    void doupdate()
    {
        const auto p = readThrough<kTail>();
        _amp = static_cast<float>(p[kAmp]);
        Network& net = *_net;
        // Compared in single precision, as they are stored.
        if (static_cast<float>(p[kRoomSize]) != net.roomsize) {
            if (!(p[kRoomSize] >= 1 && p[kRoomSize] <= 300))
                warnOnce(kRoomSize, "bogus roomsize: %f\n", p[kRoomSize]);
            net.setRoomSize(static_cast<float>(p[kRoomSize]));
        }
        if (static_cast<float>(p[kReverbTime]) != net.revtime) {
            if (!(p[kReverbTime] >= 0.1 && p[kReverbTime] <= 360))
                warnOnce(kReverbTime, "bad revtime: %f\n", p[kReverbTime]);
            net.setReverbTime(confine(static_cast<float>(p[kReverbTime]), 0.1f, 360.0f));
        }
        if (static_cast<float>(p[kDamping]) != net.fdndamping) {
            if (!(p[kDamping] >= 0 && p[kDamping] <= 1))
                warnOnce(kDamping, "incorrect damping: %f\n", p[kDamping]);
            net.setDamping(confine(static_cast<float>(p[kDamping]), 0.0f, 1.0f));
        }
        if (static_cast<float>(p[kBandwidth]) != net.inputbandwidth) {
            if (!(p[kBandwidth] >= 0 && p[kBandwidth] <= 1))
                warnOnce(kBandwidth, "input bandwith problem: %f\n", p[kBandwidth]);
            net.setBandwidth(confine(static_cast<float>(p[kBandwidth]), 0.0f, 1.0f));
        }
        const auto level = [&](int field, float& gain, const char* format) {
            if (gainOf(p[field]) == gain)
                return;
            if (!(p[field] >= -90 && p[field] <= 0))
                warnOnce(field, format, p[field]);
            gain = gainOf(confine(p[field], -90.0, 0.0));
        };
        level(kDry, net.drygain, "dry level wrong: %f\n");
        level(kEarly, net.earlygain, "problem with early reflection level: %f\n");
        level(kTail, net.tailgain, "bogus tail level: %f\n");
    }

    int run() override
    {
        return processSpans([&] { doupdate(); },
                            [&](std::span<float> mono) {
                                const std::span<float> out = output();
                                Network& net = *_net;
                                for (size_t i = 0; i < mono.size(); ++i) {
                                    const float in = mono[i];
                                    const float x = std::isfinite(in) && std::abs(in) <= 100000 &&
                                                            std::isnormal(in)
                                                        ? in
                                                        : 0;
                                    float left, right;
                                    net.step(x, left, right);
                                    out[2 * i] = in * net.drygain + left * _amp;
                                    out[2 * i + 1] = in * net.drygain + right * _amp;
                                }
                            });
    }

    std::optional<Network> _net;
    float _amp = 0;
    std::array<Once, kTail + 1> _warned;
};

}  // namespace

VORNIC_INSTRUMENT(GVERB)

}  // namespace vornic
