/*
 * Spreads one selected input channel over the outputs in two ways: PAN divides it between two by a
 * position that can move, and SPLITTER gives each output a gain of its own. In both, init checks
 * the fields and prepares what the note needs, and run hands processSpans two steps: doupdate,
 * which refreshes the gains, and a loop that applies them to a span of samples. The gains start at
 * 0, so nothing sounds until doupdate has run.
 */
#include "instruments/common/Processor.h"

namespace vornic {
namespace {

/// Pans one input channel across two outputs, with a constant-power or a linear law.
class PAN final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kChannel, kLaw, kPan };
    static constexpr int kPanSlot = 2;

    int init(double* p, int n) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !setInput(p[kInskip]))
            return kRefused;
        if (!require(outputChannels() == 2, "Output must be stereo.") ||
            !selectChannel(fieldOr(p, kChannel, 0)))
            return kRefused;
        _envelope = {kEnvelopeSlot, SR, dur()};
        // kPan is index 6, so a note with fewer than seven fields takes its position from the
        // curve in kPanSlot, and is refused if that is missing too. doupdate makes the same choice
        // through given(kPan).
        if (n <= kPan) {
            _panCurve = {kPanSlot, SR, dur()};
            if (!_panCurve)
                return refuse("Either use the pan pfield (p6) or make an old-style gen function "
                              "in slot 2.");
        }
        return nSamps();
    }

    void doupdate()
    {
        const auto p = read<kAmp, kLaw, kPan>();
        _amp = static_cast<float>(p[kAmp]) * _envelope.at(currentFrame(), 1);
        // Position 1 is fully left and 0 fully right. Confining it to that range keeps both square
        // roots real.
        const double position = given(kPan) ? p[kPan] : _panCurve.at(currentFrame());
        // A change of law alone waits for the next change of position.
        if (_position.changesTo(confine(position, 0.0, 1.0))) {
            // A missing law counts as 0, constant power: position 0.25 gives gains of 0.5 and
            // about 0.866, whose squares add up to 1. Another value is linear: 0.25 and 0.75.
            if (!given(kLaw) || p[kLaw] == 0) {
                _left = std::sqrt(_position);
                _right = std::sqrt(1 - _position);
            } else {
                _left = _position;
                _right = 1 - _position;
            }
        }
    }

    int run() override
    {
        return processSpans([&] { doupdate(); },
                            [&](std::span<float> mono) {
                                // Not initialised, so only the part that the loop fills is passed
                                // on.
                                std::array<float, kMaxSpan> right;
                                for (size_t i = 0; i < mono.size(); ++i) {
                                    // Taken before mono[i] is overwritten, because the span brings
                                    // the input in and carries the left output away.
                                    const float x = mono[i] * _amp;
                                    mono[i] = _left * x;
                                    right[i] = _right * x;
                                }
                                addStereo(mono, std::span(right).first(mono.size()));
                            });
    }

    SpreadCurve _envelope, _panCurve;
    Watched<> _position;
    float _amp = 0, _left = 0, _right = 0;
};

/// One input channel copied to every output channel, each with its own gain.
class SPLITTER final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kChannel, kFirstGain };

    int init(double* p, int n) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !setInput(p[kInskip]) ||
            !selectChannel(p[kChannel], "input."))
            return kRefused;
        // Exactly one gain per output: four outputs need nine fields. This also keeps kFirstGain +
        // c inside _fields in doupdate.
        if (n != outputChannels() + kFirstGain)
            return refuse("You supplied amp multipliers for %d output channels, but the "
                          "instrument is configured for %d channels.",
                          n - kFirstGain, outputChannels());
        _fields.resize(n);
        _gains.resize(outputChannels());
        return nSamps();
    }

    void doupdate()
    {
        update(_fields.data(), static_cast<int>(_fields.size()));
        _amp = static_cast<float>(_fields[kAmp]);
        for (size_t c = 0; c < _gains.size(); ++c)
            _gains[c] = static_cast<float>(_fields[kFirstGain + c]);
    }

    int run() override
    {
        return processSpans([&] { doupdate(); },
                            [&](std::span<float> mono) {
                                const std::span<float> out = output();
                                const size_t channels = _gains.size();
                                for (size_t i = 0; i < mono.size(); ++i) {
                                    const float x = mono[i] * _amp;
                                    // Frames are interleaved: with four channels, frame 2 of
                                    // channel 1 is out[9].
                                    for (size_t c = 0; c < channels; ++c)
                                        out[i * channels + c] = _gains[c] * x;
                                }
                            });
    }

    std::vector<double> _fields;
    std::vector<float> _gains;
    float _amp = 0;
};

}  // namespace

VORNIC_INSTRUMENT(PAN)
VORNIC_INSTRUMENT(SPLITTER)

}  // namespace vornic
