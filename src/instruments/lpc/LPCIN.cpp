#include "engine/BusBuffers.h"
#include "instruments/lpc/LPCINST.h"
#include "instruments/lpc/stabilize.h"

#include <cmath>

namespace vornic {
namespace {

/// Filters one channel of its input through the frames of an analysis, one pitch period of the
/// frame at a time: speech formants imposed on any sound.
class LPCIN final : public LPCINST {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kFrame1,
        kFrame2,
        kChannel,
        kWarp,
        kResonCF,
        kResonBW
    };

    bool localInit(double* p, int n) override
    {
        if (n < 6 || n > 10)
            return require(false, "p[0]=outskip, p[1]=inskip, p[2]=duration, p[3]=amp, "
                                  "p[4]=frame1, p[5]=frame2 [, p[6]=in_channel p[7]=warp "
                                  "p[8]=resoncf, p[9]=resonbw]\n");
        _amp = p[kAmp];
        if (!setFrames(p[kFrame1], p[kFrame2]))
            return false;
        // The channel count is known only once the input is attached.
        if (!setInput(p[kInskip]))
            return false;
        _channel = saturate(p[kChannel]);
        if (!require(_channel >= 0 && _channel < inputChannels(),
                     "Requested channel %d of a %d-channel input file", _channel, inputChannels()))
            return false;
        _warp = p[kWarp];
        _resonCF = p[kResonCF];
        _resonBW = p[kResonBW];
        _resonOn = _resonCF != 0;
        return setOutput(p[kStart], framesDuration(p[kDuration]));
    }

    int run() override;
    void onePeriod(int& done, bool& stop);

    int _channel = 0;
};

int LPCIN::run()
{
    fetchInput();  // once: every period of this run reads on through the same frames
    int done = playLeftover(static_cast<float>(_frameAmp));
    bool stop = false;
    while (done < framesToRun() && !stop)
        onePeriod(done, stop);
    if (stop)
        playSilence(done);
    return framesToRun();
}

void LPCIN::onePeriod(int& done, bool& stop)
{
    const auto p = readThrough<kResonBW>();
    _amp = p[kAmp];
    _warp = p[kWarp];
    _resonOn = p[kResonCF] > 0;
    _resonCF = p[kResonCF];
    _resonBW = p[kResonBW];

    _framePosition = notePosition();
    if (!readFrame(_framePosition)) {
        _frameAmp = 0;
        stop = true;
        return;
    }
    if (_settings.autoCorrect)
        stabilize(_frame.data(), _npoles);
    _frameAmp = _settings.cutoff > _frame[kFrameAmp2] ? 0 : _frame[kFrameAmp] * _amp / 10000;

    if (_resonOn) {
        const double bandwidth = _resonBW < 20 ? _resonBW * _resonCF : _resonBW;
        rszset(SR, confine(static_cast<float>(_resonCF), 0, SR / 2),
               confine(static_cast<float>(bandwidth), 0, SR / 2), History::kKeep, _resonator);
    }
    // A warp of 1 or beyond has no stable filter; above 1 it is taken as almost none.
    const float warp = _warp > 1 ? 0.0001f : confine(static_cast<float>(_warp), -0.9999f, 0.9999f);
    if (_warp != 0)
        _frameAmp *= _warpFilter.set(warp, coefficients(), _npoles);

    const float pitch = _frame[kFramePitch] > 0 ? _frame[kFramePitch] : 64;
    const int length = std::min({saturate(SR / pitch * 0.5), framesToRun() - done, kArraySize});
    if (length < 1) {
        stop = true;
        return;
    }
    copyChannel(_excitation.data(), 1,
                &input()[static_cast<size_t>(done) * inputChannels() + _channel], inputChannels(),
                length);
    filter(warp, length);
    const auto gain = static_cast<float>(_frameAmp);
    for (int i = 0; i < length; ++i)
        _out[i] *= gain;
    playPeriod(length, done);
}

}  // namespace

VORNIC_INSTRUMENT(LPCIN)

}  // namespace vornic
