// A loadable instrument. The host calls loadinst() with the path of the library built from this.
#include "engine/InstrumentList.h"
#include "instruments/common/Generator.h"

namespace {

using namespace vornic;

/// A square wave, with all its aliasing: SQUARE(start, duration, amplitude, pitch, pan).
class SQUARE final : public Generator {
    enum Field { kStart, kDuration, kAmp, kPitch, kPan };

    int init(double* p, int) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        _amp.init(*this, dur());
        return nSamps();
    }

    void doupdate()
    {
        const auto p = read<kAmp, kPitch, kPan>();
        _amp.update(p[kAmp], currentFrame());
        _step = pitchToHz(p[kPitch]) / SR;
        _pan = p[kPan];
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); },
                           [&](std::span<float> mono) {
                               for (float& sample : mono) {
                                   sample = _phase < 0.5 ? 1 : -1;
                                   _phase = wrapPhase(_phase + _step, 1);
                               }
                               addPanned(mono, _amp.value(), _pan);
                           });
    }

    Amplitude _amp;
    double _phase = 0, _step = 0;
    float _pan = 0;
};

VORNIC_INSTRUMENT(SQUARE)

}  // namespace

extern "C" VORNIC_API void mm_load_rtprofile()
{
    const rt_item row = {makeSQUARE, "SQUARE"};
    addrtInst(&row);
}
