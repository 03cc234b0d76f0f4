#pragma once

#include "dsp/procedural/random.h"
#include "instruments/common/Generator.h"

namespace vornic {

/// What the noise and chaos generators share: no table, a start and a duration, an amplitude in p2
/// and a pan that defaults to the middle, all read again at every control point. `Note`, the class
/// that derives from this, declares:
///
/// - `kPan`, the index of its pan p-field, and `kLast`, the last p-field it reads;
/// - `void fill(std::span<float> out)`, which writes the samples of a span, amplitude included;
///
/// and, where it needs them, `prepare` (checks before the output is set), `start` (the first
/// state), `control` (the other p-fields at a control point) and `kAnyOutputs`.
template <class Note>
class NoiseNote : public Generator {
protected:
    enum CommonField { kStart, kDuration, kAmp };

    /// Whether more than two outputs are let through, the further ones silent.
    static constexpr bool kAnyOutputs = false;

    bool prepare(const double* /*p*/) { return true; }
    void start(const double* /*p*/) {}
    void control(const double* /*p*/) {}

    float _amp = 0, _pan = 0.5f;

private:
    Note& note() { return static_cast<Note&>(*this); }

    int init(double* p, int) final
    {
        if (!note().prepare(p) || !setOutput(p[kStart], p[kDuration]))
            return kRefused;
        if (!Note::kAnyOutputs && !requireMonoOrStereo("Use mono or stereo output only."))
            return kRefused;
        note().start(p);
        return nSamps();
    }

    int run() final
    {
        return renderSpans(
            [&] {
                const auto p = readThrough<Note::kLast>();
                _amp = static_cast<float>(p[kAmp]);
                _pan = static_cast<float>(fieldOr(p.data(), Note::kPan, 0.5));
                note().control(p.data());
            },
            [&](std::span<float> mono) {
                note().fill(mono);
                addPanned(mono, 1, _pan);
            });
    }
};

}  // namespace vornic
