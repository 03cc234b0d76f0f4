/*
 * Convolves the input with coefficients that init copies from the p-fields, then writes the scaled
 * result to the first output channel. filter works in place on a mono span and keeps past input in
 * _history, so the convolution runs on across span borders.
 */
#include "instruments/common/Processor.h"

namespace vornic {
namespace {

/// A finite impulse response given as p-fields, on input channel 0.
class FIR final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kCount, kUnused, kFirstCoefficient };
    static constexpr int kMostCoefficients = 101;

    int init(double* p, int) override
    {
        if (!setInput(p[kInskip]) || !setOutput(p[kStart], p[kDuration]) || !selectChannel(0))
            return kRefused;
        const std::optional<int> count = checkedSize(p[kCount], kMostCoefficients);
        if (!count)
            return refuse("The number of coefficients must be from 0 to %d.", kMostCoefficients);
        _count = *count;
        for (int k = 0; k < _count; ++k)
            _coefficients[k] = static_cast<float>(p[kFirstCoefficient + k]);
        return nSamps();
    }

    void filter(std::span<float> mono)
    {
        for (float& x : mono) {
            _history[0] = x;
            float y = 0;
            // _history[k] is the input k samples back, so coefficients 0.5 and 0.5 turn the input
            // 1, 0 into 0.5, 0.5. A count of 0 gives silence.
            for (int k = 0; k < _count; ++k)
                y += _coefficients[k] * _history[k];
            // Runs from the oldest slot down; the other way, the newest sample would overwrite the
            // whole history.
            for (int k = _count - 1; k > 0; --k)
                _history[k] = _history[k - 1];
            x = y * _amp;
        }
    }

    int run() override
    {
        return processSpans([&] { _amp = static_cast<float>(read<kAmp>()[kAmp]); },
                            [&](std::span<float> mono) {
                                filter(mono);
                                // One channel: any others stay silent.
                                const std::span<float> out = output();
                                std::ranges::fill(out, 0.0f);
                                // i counts frames, so in stereo mono sample 3 goes to out[6].
                                for (size_t i = 0; i < mono.size(); ++i)
                                    out[i * outputChannels()] = mono[i];
                            });
    }

    std::array<float, kMostCoefficients> _coefficients{}, _history{};
    int _count = 0;
    float _amp = 0;
};

}  // namespace

VORNIC_INSTRUMENT(FIR)

}  // namespace vornic
