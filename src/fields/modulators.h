// Fields that move by themselves. Each read is one control period, whatever its position, so a
// field that two notes share runs twice as fast.
#pragma once

#include "dsp/oclass/Ooscil.h"
#include "fields/PField.h"
#include "fields/Random.h"

#include <limits>

namespace vornic {

/// Cycles through the array of `wave`, at single precision. A negative frequency runs backward.
class VORNIC_API LFOPField final : public SingleValuePField {
public:
    using Reader = float (Ooscil::*)();
    static constexpr Reader Truncate = &Ooscil::next, Interpolate1stOrder = &Ooscil::nexti;

    LFOPField(double controlRate, Ref<PField> wave, Ref<PField> frequency, Reader);

    using SingleValuePField::doubleValue;
    double doubleValue(double percent) override;
    double peek(double percent) const override;

private:
    const Ref<PField> _wave, _frequency;
    const Reader _read;
    Ooscil _oscillator;
    mutable std::mutex _mutex;
};

/// Draws from a generator at a frequency, and holds the value in between: for one call more than
/// the period, which scores rely on. The sign of the frequency is ignored, and 0 holds for good.
class VORNIC_API RandomOscil {
public:
    RandomOscil(Ref<Random> generator, double controlRate, double frequency);

    Random& generator() { return *_generator; }
    void setfreq(double frequency);
    double next();

private:
    const Ref<Random> _generator;
    const double _controlRate;
    double _value = 0;
    int _period = 0;
    int _counter = std::numeric_limits<int>::max();  // the first call draws, at any frequency
};

/// A RandomOscil whose settings are fields. A new range takes effect at the next draw.
class VORNIC_API RandomPField final : public SingleValuePField {
public:
    /// `mid` and `tight` are null unless the generator is a ProbRandom.
    RandomPField(double controlRate, Ref<Random> generator, Ref<PField> frequency, Ref<PField> min,
                 Ref<PField> max, Ref<PField> mid = {}, Ref<PField> tight = {});

    using SingleValuePField::doubleValue;
    double doubleValue(double percent) override;

private:
    const Ref<PField> _frequency, _min, _max, _mid, _tight;
    RandomOscil _oscillator;
    std::mutex _mutex;
};

}  // namespace vornic
