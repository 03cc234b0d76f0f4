// Noise of several colours and densities, from the random sequences.
#include "dsp/oclass/Orand.h"
#include "dsp/timeSeed.h"
#include "instruments/noise/NoiseNote.h"

#include <random>

namespace vornic {
namespace {

/// White noise from the shared sequence, with the envelope in table 1.
class NOISE final : public NoiseNote<NOISE> {
    friend NoiseNote;
    enum Field { kPan = kAmp + 1, kLast = kPan };
    static constexpr bool kAnyOutputs = true;

    void start(const double*) { _envelope = {kEnvelopeSlot, SR, dur()}; }
    void control(const double*) { _amp *= _envelope.at(currentFrame(), 1); }

    void fill(std::span<float> out)
    {
        rrand(out);
        for (float& x : out)
            x *= _amp;
    }

    SpreadCurve _envelope;
};

/// A random walk between -8 and 8, scaled to ±amplitude.
class BROWN final : public NoiseNote<BROWN> {
    friend NoiseNote;
    enum Field { kPan = kAmp + 1, kLast = kPan };
    static constexpr float kBound = 8;

    void fill(std::span<float> out)
    {
        for (float& x : out) {
            float step = rrand();
            _walk += step;
            // Half of the steps from the edge lead back inside, so this ends soon.
            while (_walk < -kBound || _walk > kBound) {
                _walk -= step;
                step = rrand();
                _walk += step;
            }
            x = _amp * _walk * 0.125f;
        }
    }

    float _walk = 0;
};

/// White noise through seven one-pole filters, which fall by 3 dB an octave.
class PINK final : public NoiseNote<PINK> {
    friend NoiseNote;
    enum Field { kPan = kAmp + 1, kLast = kPan };

    void fill(std::span<float> out)
    {
        rrand(out);
        for (float& x : out) {
            const double w = x * _amp;
            _b[0] = 0.99886 * _b[0] + 0.0555179 * w;
            _b[1] = 0.99332 * _b[1] + 0.0750759 * w;
            _b[2] = 0.969 * _b[2] + 0.153852 * w;
            _b[3] = 0.8665 * _b[3] + 0.3104856 * w;
            _b[4] = 0.55 * _b[4] + 0.5329522 * w;
            _b[5] = -0.7616 * _b[5] - 0.016898 * w;
            x = static_cast<float>(
                0.15 * (_b[0] + _b[1] + _b[2] + _b[3] + _b[4] + _b[5] + _b[6] + 0.5362 * w));
            _b[6] = 0.115926 * w;
        }
    }

    std::array<double, 7> _b{};
};

/// Impulses at random frames, so many a second on average, of random height.
class DUST final : public NoiseNote<DUST> {
    friend NoiseNote;
    enum Field { kDensity = kAmp + 1, kMinimum, kSeed, kPan, kLast = kPan };

    bool prepare(const double* p)
    {
        _heights.timeseed();
        _minimum = static_cast<float>(fieldOr(p, kMinimum, -1));
        return require(_minimum == -1 || _minimum == 0,
                       "p[4] range minimum must be either -1 or 0.");
    }

    void start(const double* p)
    {
        // The clock's seconds pass through a float as p5 does.
        const auto seed = static_cast<float>(given(kSeed) ? p[kSeed] : double(timeSeedSeconds()));
        _places.seed(static_cast<uint32_t>(saturate<int64_t>(seed)));
    }

    void control(const double* p) { _density = static_cast<float>(fieldOr(p, kDensity, 5)); }

    void fill(std::span<float> out)
    {
        constexpr double k32 = 4294967296.0;
        for (float& x : out) {
            const double low = _places(), high = _places();
            const double u = (low + high * k32) / (k32 * k32) * SR;
            if (_density > u)
                x = (_minimum < 0 ? _heights.rand() : _heights.random()) * _amp;
            else
                x = 0;
        }
    }

    std::mt19937 _places;
    Orand _heights;
    float _minimum = -1, _density = 5;
};

}  // namespace

VORNIC_INSTRUMENT(NOISE)
VORNIC_INSTRUMENT(BROWN)
VORNIC_INSTRUMENT(PINK)
VORNIC_INSTRUMENT(DUST)

}  // namespace vornic
