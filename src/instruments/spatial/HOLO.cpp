#include "instruments/common/Processor.h"

namespace vornic {
namespace {

constexpr int kTaps = 154;
using Taps = std::array<float, kTaps>;

/// The response from a loudspeaker to the ear on its own side: a main tap at 16 with its two
/// neighbours, a few small values before it and a long negative tail.
Taps sameSide()
{
    Taps s{};
    for (int i = 3; i < 15; ++i)
        s[i] = static_cast<float>((i % 2 ? -1 : 1) * 0.00069436 * std::pow(1.2, i - 2));
    // The tail decays from about -0.03 to the last value over 135 taps.
    const double tau = 135 / std::log(0.03 / 0.00046291);
    for (int i = 18; i < kTaps; ++i)
        s[i] = static_cast<float>(-0.03 * std::exp(-(i - 18) / tau));
    s[0] = 0.00027003f;
    s[1] = -0.00030861f;
    s[2] = 0.00069436f;
    s[15] = 0.71608222f;
    s[16] = 1;
    s[17] = -0.39586467f;
    s[153] = -0.00046291f;
    return s;
}

/// The crosstalk to the other ear: small up to 18, main taps at 19 to 21, then a small positive
/// tail.
Taps oppositeSide()
{
    Taps o{};
    for (int i = 3; i < 19; ++i)
        o[i] = static_cast<float>((i % 2 ? 1 : -1) * 0.00027003 * std::pow(1.1, i - 2));
    const double tau = 131 / std::log(0.006 / 4.56e-06);
    for (int i = 22; i < kTaps; ++i)
        o[i] = static_cast<float>(0.006 * std::exp(-(i - 22) / tau));
    o[0] = 3.858e-05f;
    o[1] = -0.00011573f;
    o[2] = -0.00027003f;
    o[19] = 0.30498013f;
    o[20] = -0.61057746f;
    o[21] = -0.29514331f;
    o[153] = 4.56e-06f;
    return o;
}

const Taps sameSideCoeffs = sameSide();
const Taps oppositeSideCoeffs = oppositeSide();

/// Widens a stereo input with a pair of fixed head-related filters: one for each ear's own side,
/// one for the crosstalk from the other, which it adds with a gain.
class HOLO final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kCrosstalk };

    int init(double* p, int) override
    {
        if (!setInput(p[kInskip]))
            return kRefused;
        if (!require(inputChannels() == 2, "Input must be stereo.") ||
            !require(outputChannels() == 2, "Output must be stereo.") ||
            !setOutput(p[kStart], p[kDuration]))
            return kRefused;
        // It reports success with 0, not the note's length.
        return 0;
    }

    void doupdate()
    {
        const auto p = readThrough<kCrosstalk>();
        _amp = static_cast<float>(p[kAmp]);
        _crosstalk = p[kCrosstalk] == 0 ? 1 : static_cast<float>(p[kCrosstalk]);
    }

    static float dot(const Taps& taps, const float* history)
    {
        float sum = 0;
        for (int m = 0; m < kTaps; ++m)
            sum += taps[m] * history[m];
        return sum;
    }

    void render(std::span<float> left, std::span<float> right)
    {
        const std::span<const float> in = input();
        for (size_t i = 0; i < left.size(); ++i) {
            // Each history is written twice, so that the newest kTaps samples lie in a row.
            _left[_write] = _left[_write + kTaps] = in[2 * i];
            _right[_write] = _right[_write + kTaps] = in[2 * i + 1];
            const float* l = &_left[_write];
            const float* r = &_right[_write];
            left[i] = _amp * (dot(sameSideCoeffs, l) + _crosstalk * dot(oppositeSideCoeffs, r));
            right[i] = _amp * (dot(sameSideCoeffs, r) + _crosstalk * dot(oppositeSideCoeffs, l));
            _write = _write == 0 ? kTaps - 1 : _write - 1;
        }
        addStereo(left, right);
    }

    int run() override
    {
        fetchInput();
        return renderSpans([&] { doupdate(); },
                           [&](std::span<float> left) {
                               std::array<float, kMaxSpan> right;
                               render(left, std::span(right).first(left.size()));
                           });
    }

    std::array<float, 2 * kTaps> _left{}, _right{};
    int _write = 0;
    float _amp = 0, _crosstalk = 1;
};

}  // namespace

VORNIC_INSTRUMENT(HOLO)

}  // namespace vornic
