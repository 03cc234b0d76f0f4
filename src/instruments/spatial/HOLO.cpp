#include "instruments/common/Processor.h"

#include <cstring>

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

    /// Four frames in a vector register.
    using Lanes = float __attribute__((vector_size(16)));

    using Span = std::array<float, kMaxSpan>;

    static Lanes load(const float* from)
    {
        Lanes v;
        std::memcpy(&v, from, sizeof v);
        return v;
    }

    /// Sets out[i] to the sum over taps of taps[m] × x[i − m], where x[0] is the span's first
    /// input and the kTaps − 1 before it are the history. Eight frames at a time keep their sums
    /// in registers while the taps go by; each frame still adds its products in the order of the
    /// taps, as a plain dot product would. The last group may run past the span's end into the
    /// spare room of both arrays.
    static void convolve(const Taps& taps, const float* x, size_t frames, Span& out)
    {
        for (size_t i = 0; i < frames; i += 8) {
            Lanes low{}, high{};
            for (int m = 0; m < kTaps; ++m) {
                low += taps[m] * load(x + i - m);
                high += taps[m] * load(x + i + 4 - m);
            }
            std::memcpy(&out[i], &low, sizeof low);
            std::memcpy(&out[i + 4], &high, sizeof high);
        }
    }

    void render(std::span<float> left, std::span<float> right)
    {
        const std::span<const float> in = input();
        const size_t n = left.size();
        float* l = _left.data() + kHistory;
        float* r = _right.data() + kHistory;
        for (size_t i = 0; i < n; ++i) {
            l[i] = in[2 * i];
            r[i] = in[2 * i + 1];
        }
        Span same, opposite;
        convolve(sameSideCoeffs, l, n, same);
        convolve(oppositeSideCoeffs, r, n, opposite);
        for (size_t i = 0; i < n; ++i)
            left[i] = _amp * (same[i] + _crosstalk * opposite[i]);
        convolve(sameSideCoeffs, r, n, same);
        convolve(oppositeSideCoeffs, l, n, opposite);
        for (size_t i = 0; i < n; ++i)
            right[i] = _amp * (same[i] + _crosstalk * opposite[i]);
        // The newest inputs become the next span's history.
        std::copy(_left.begin() + n, _left.begin() + n + kHistory, _left.begin());
        std::copy(_right.begin() + n, _right.begin() + n + kHistory, _right.begin());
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

    static constexpr size_t kHistory = kTaps - 1;
    static_assert(kMaxSpan % 8 == 0);
    std::array<float, kHistory + kMaxSpan> _left{}, _right{};
    float _amp = 0, _crosstalk = 1;
};

}  // namespace

VORNIC_INSTRUMENT(HOLO)

}  // namespace vornic
