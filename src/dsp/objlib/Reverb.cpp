/*
 * Sets up the delay networks that the reverberators' inline tick() methods run. Each constructor
 * gives a Builder the ratio for its lengths, and the Builder returns sections with prime delays
 * and either fixed gains or gains worked out from the decay time. The base class bodies serve only
 * a type that leaves them without an override.
 */
#include "dsp/objlib/Reverb.h"

#include <cstdio>

namespace vornic {
namespace {

constexpr double kCdRate = 44100;

double warnOfCall(const char* operation)
{
    std::fprintf(stderr, "WARNING! Reverb class %s called!\n", operation);
    return 0;
}

}  // namespace

void Reverb::setEffectMix(double)
{
    warnOfCall("setEffectMix");
}

double Reverb::lastOutput() const
{
    return warnOfCall("lastOutput");
}

double Reverb::lastOutputL() const
{
    return warnOfCall("lastOutputL");
}

double Reverb::lastOutputR() const
{
    return warnOfCall("lastOutputR");
}

double Reverb::tick(double)
{
    return warnOfCall("tick");
}

bool Reverb::isprime(int n)
{
    if (n % 2 == 0)
        return n == 2;
    // Dividing n, rather than squaring the divisor, keeps the bound from overflowing; for 9 it
    // still tries 3, as 3 <= 9 / 3.
    for (int divisor = 3; divisor <= n / divisor; divisor += 2)
        if (n % divisor == 0)
            return false;
    return true;
}

/// Makes sections from prime lengths, which it scales and takes up to the next odd prime.
class StereoReverb::Builder {
public:
    /// The lengths are scaled by `scaledRate` ÷ `referenceRate`.
    Builder(double scaledRate, double referenceRate)
        : _scaledRate(scaledRate), _referenceRate(referenceRate)
    {
    }

    template <size_t N>
    std::array<Section, N> allpasses(const int (&lengths)[N]) const
    {
        return sections(lengths, [](int) { return 0.7; });
    }

    // The decay is in samples, like the lengths. Each gain comes from the final prime length, so
    // rounding does not upset the decay time.
    template <size_t N>
    std::array<Section, N> combs(const int (&lengths)[N], double decaySamples) const
    {
        return sections(lengths, [&](int length) { return decayGain(length, decaySamples); });
    }

    template <size_t N>
    std::array<Section, N> delays(const int (&lengths)[N]) const
    {
        return sections(lengths, [](int) { return 0.0; });
    }

private:
    template <size_t N>
    std::array<Section, N> sections(const int (&lengths)[N], auto gainFor) const
    {
        std::array<Section, N> made;
        for (size_t i = 0; i < N; ++i) {
            const double scaled = lengths[i] * _scaledRate / _referenceRate;
            // Setting the low bit makes the length odd and at least 1, so steps of 2 stay odd. At
            // 22050 Hz, 353 scales to 176.5, becomes 177 (3 × 59), and ends at 179.
            int length = static_cast<int>(confine(scaled, 0, kMaxDelay)) | 1;
            while (!isprime(length))
                length += 2;
            made[i] = {DLineN(length + 2), gainFor(length)};
            made[i].line.setDelay(length);
        }
        return made;
    }

    double _scaledRate, _referenceRate;
};

// Gains stay as they are. Lowpass memories lie outside the sections, so JCRev and NRev reset
// theirs in their own clear().
void StereoReverb::silence(std::initializer_list<std::span<Section>> groups)
{
    for (const std::span<Section> group : groups)
        for (Section& section : group)
            section.line.clear();
    _left = _right = 0;
}

// PRCRev and JCRev scale their lengths down for low rates, but not up for high ones.

PRCRev::PRCRev(double rate, double reverbTime) : StereoReverb(0.5)
{
    // Only the lengths use the capped rate; the decay below counts samples at the true one.
    const Builder build(std::min(rate, kCdRate), kCdRate);
    _allpasses = build.allpasses({353, 1097});
    _combs = build.combs({1777, 2137}, reverbTime * rate);
}

JCRev::JCRev(double rate, double reverbTime) : StereoReverb(0.3)
{
    const Builder build(std::min(rate, kCdRate), kCdRate);
    _allpasses = build.allpasses({389, 127, 43});
    _combs = build.combs({1777, 1847, 1993, 2137}, reverbTime * rate);
    _sides = build.delays({211, 179});
}

NRev::NRev(double rate, double reverbTime) : StereoReverb(0.3)
{
    const Builder build(rate, 25641);
    _allpasses = build.allpasses({347, 113, 37, 59, 53, 43});
    _combs = build.combs({1433, 1601, 1867, 2053, 2251, 2399}, reverbTime * rate);
}

}  // namespace vornic
