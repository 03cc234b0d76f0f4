// What the two instruments that play a linear-prediction analysis share: the data set, the frame
// of the present period, its all-pole filter (plain, or warped in frequency), the resonator, and
// the block output whose last period may run into the next buffer.
#pragma once

#include "dsp/procedural/filters.h"
#include "instruments/common/Processor.h"
#include "instruments/lpc/DataSet.h"

#include <array>
#include <cstdint>

namespace vornic {

/// The all-pole filter of a frame in a chain of first-order allpasses, which moves its formants.
/// The warp lies in (-1, 1); 0 is the plain filter.
class WarpFilter {
public:
    /// Turns `coeffs` into those of the warped filter, in place, and returns its gain.
    float set(float warp, float* coeffs, int order);
    /// Filters `count` samples of `in` into `out`, and leaves the output in `in` too.
    void run(float* in, float warp, const float* coeffs, float* out, int count);

private:
    int _order = 0;
    float _scale = 0, _last = 0;
    std::array<float, 2 * kMaxPoles> _state{};
};

/// Noise for the excitation, uniform in [-amp, amp). Its sequence runs on from note to note and is
/// never reseeded, which scores may rely on. Only the audio thread draws from it.
void lpcNoise(float amp, std::span<float> out);

class LPCINST : public Processor {
protected:
    /// The longest period; LPCPLAY lengthens it when frames are read less than once a period.
    static constexpr int kArraySize = 2000;

    int init(double* p, int n) final;
    int configure() override;

    /// The instrument's own p-fields; false after a fatal error.
    virtual bool localInit(double* p, int n) = 0;
    virtual int arraySize() const { return kArraySize; }

    /// Common checks of the frame range; false after a fatal error.
    bool setFrames(double first, double last);
    /// The duration that a p-field of 0 or less stands for.
    double framesDuration(double duration) const
    {
        return duration > 0 ? duration : _framesInRange / 112.0;
    }

    /// Reads the frame for the present place in the note into _frame; false at the end of the
    /// analysis, having warned once.
    bool readFrame(float position);
    /// The frame's position for the present place in the note.
    float notePosition() const
    {
        return static_cast<float>(_frame1) +
               static_cast<float>(currentFrame()) / nSamps() * _framesInRange;
    }

    float* coefficients() { return _frame.data() + kFrameCoefficients; }

    /// Filters _excitation into _out, `length` samples, then resonates them if the resonator is on.
    void filter(float warp, int length);

    /// Hands over what the last period left beyond the buffer, scaled by `gain`. Returns the
    /// frames written.
    int playLeftover(float gain = 1);
    /// Hands over the first `length` samples of _out as far as the buffer goes, keeping the rest;
    /// `done` grows by the whole period.
    void playPeriod(int length, int& done);
    /// Ends the run early: the rest of the buffer is silent.
    void playSilence(int done);

    Ref<DataSet> _data;
    int _npoles = 0;
    double _amp = 0, _warp = 0, _resonCF = 0, _resonBW = 0;
    bool _resonOn = false;
    LPCSettings _settings;

    int _frame1 = 0;
    float _framesInRange = 0;
    float _framePosition = 0;
    std::array<float, kMaxPoles + kFrameCoefficients> _frame{};
    double _frameAmp = 0;

    AllPoleState _allPole;
    ResonatorState _resonator;
    WarpFilter _warpFilter;
    std::vector<float> _out, _excitation;
    int _leftover = 0, _leftoverOffset = 0;
    Once _endWarning, _sizeWarning;
};

}  // namespace vornic
