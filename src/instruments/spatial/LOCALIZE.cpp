#include "dsp/oclass/Oonepole.h"
#include "instruments/common/Processor.h"
#include "instruments/delays/lines.h"

namespace vornic {
namespace {

/// Places one input channel for a listener from source and listener coordinates: the far ear
/// hears it later and softer, a source behind can be dulled, and distance can lower it.
class LOCALIZE final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kSourceX,
        kSourceY,
        kSourceZ,
        kListenerX,
        kListenerY,
        kListenerZ,
        kInterauralScale,
        kDistanceScale,
        kChannel,
        kHeadShadow,
        kDistanceMode,
        kLeastGain,
        kSilentDistance
    };
    enum DistanceMode { kNone, kLinear, kInverse };
    static constexpr float kLineSeconds = 0.1f;
    static constexpr double kQuarterTurn = kPi / 2;

    int init(double* p, int) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !setInput(p[kInskip]) ||
            !selectChannel(p[kChannel]) ||
            !require(outputChannels() == 2, "Output must be stereo."))
            return kRefused;
        _headShadow = p[kHeadShadow] == 1;
        const int mode = saturate(p[kDistanceMode]);
        _distanceMode = mode == kLinear || mode == kInverse ? DistanceMode(mode) : kNone;
        _leastGain = static_cast<float>(p[kLeastGain]);
        _silentDistance = static_cast<float>(p[kSilentDistance]);
        // The longest interaural delay is the product of the two scales.
        const double longest = largestOf(*this, kInterauralScale, p[kInterauralScale]) *
                               largestOf(*this, kDistanceScale, p[kDistanceScale]) / 1000;
        // Room for interaural delays up to a second; a longer one grows the line as it comes.
        for (Odelayi& line : _lines)
            line = *makeLine(SR, kLineSeconds, confine(longest, 0.0, 1.0));
        place(p, false);
        return nSamps();
    }

    /// Works out the delays, gains and filter from the coordinates. At a control point a source
    /// at the listener changes only the amplitude.
    void place(const double* p, bool moving)
    {
        const double dx = p[kSourceX] - p[kListenerX], dy = p[kSourceY] - p[kListenerY],
                     dz = p[kSourceZ] - p[kListenerZ];
        const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        _amp = static_cast<float>(p[kAmp]);
        if (moving && distance == 0)
            return;
        const double limit = moving ? 0.9999 : 1;
        const double ratio = distance > 0 ? confine(dy / distance, -limit, limit) : 0;
        const double angle = std::asin(ratio);
        const double seconds = p[kInterauralScale] * p[kDistanceScale] / 1000;
        const double side = 1 - std::abs(angle) / kQuarterTurn;
        const int far = dx > 0 ? 0 : 1;
        _delays[far] = static_cast<float>(seconds * side * SR);
        _delays[1 - far] = 0;
        _gains[far] = static_cast<float>(1 - 0.6 * side);
        if (_headShadow) {
            if (angle < 0) {
                const double m = -angle / kQuarterTurn;
                _lowpass.setfreq(static_cast<float>(std::pow(1 - m, 3) * 21000 + 500));
                _amp *= static_cast<float>(1 - 0.3 * m);
            } else {
                _lowpass.setfreq(moving ? 22050 : 21500);
            }
        }
        if (_distanceMode == kInverse) {
            const double scaled = distance * p[kDistanceScale];
            _amp *= static_cast<float>(std::max<double>(_leastGain, scaled >= 1 ? 1 / scaled : 1));
        } else if (_distanceMode == kLinear) {
            const double near = distance < _silentDistance ? 1 - distance / _silentDistance : -1;
            _amp *= static_cast<float>(std::max<double>(_leastGain, near));
        }
    }

    void doupdate()
    {
        const auto p = readThrough<kDistanceScale>();
        place(p.data(), true);
    }

    float ear(int side, float x)
    {
        // The line has taken x already, so the far ear lags by its delay less two frames.
        if (_delays[side] < 2)
            return x * _amp;
        return _lines[side].getsamp(_delays[side]) * _amp * _gains[side];
    }

    int run() override
    {
        return processSpans([&] { doupdate(); },
                            [&](std::span<float> left) {
                                std::array<float, kMaxSpan> right;
                                for (size_t i = 0; i < left.size(); ++i) {
                                    const float x = left[i];
                                    _lines[0].putsamp(x);
                                    _lines[1].putsamp(x);
                                    left[i] = ear(0, x);
                                    right[i] = ear(1, x);
                                    if (_headShadow) {
                                        left[i] = _lowpass.next(left[i]);
                                        right[i] = _lowpass.next(right[i]);
                                    }
                                }
                                addStereo(left, std::span(right).first(left.size()));
                            });
    }

    std::array<Odelayi, 2> _lines;
    std::array<float, 2> _delays{}, _gains{1, 1};
    Oonepole _lowpass{44100};  // at this rate, whatever the engine's
    DistanceMode _distanceMode = kNone;
    float _amp = 0, _leastGain = 0, _silentDistance = 0;
    bool _headShadow = false;
};

}  // namespace

VORNIC_INSTRUMENT(LOCALIZE)

}  // namespace vornic
