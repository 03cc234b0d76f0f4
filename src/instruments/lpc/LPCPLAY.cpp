/*
 * Resynthesises an analysis as a mix of buzz and noise sent through each frame's filter. localInit
 * builds a table with one pitch per frame of the range, then transposes it as a whole or along a
 * curve. During the run onePeriod reads the frame for the present place in the note, takes the
 * pitch from that table and derives the period's length from it. The base class filters the
 * mixture and carries a period over the end of a buffer. The helpers that scan frames in localInit
 * use _frame as scratch space, which onePeriod overwrites before it plays.
 */
#include "dsp/procedural/oscillators.h"
#include "dsp/procedural/random.h"
#include "dsp/procedural/tables.h"
#include "instruments/lpc/LPCINST.h"
#include "instruments/lpc/stabilize.h"

#include <cmath>

namespace vornic {
namespace {

/// Speaks an analysis again: each frame's filter, driven by a buzz at the frame's pitch and by
/// noise, in the proportion that the frame's error gives. The pitch may be transposed, flattened,
/// bent along a curve of frame numbers and its deviation rescaled.
class LPCPLAY final : public LPCINST {
    enum Field {
        kStart,
        kDuration,
        kAmp,
        kPitch,
        kFrame1,
        kFrame2,
        kWarp,
        kResonCF,
        kResonBW,
        kFirstCurve
    };

    bool localInit(double* p, int n) override;
    int arraySize() const override;
    int configure() override
    {
        _noise.assign(arraySize(), 0);
        return LPCINST::configure();
    }
    int run() override;

    /// The weighted average pitch of frames first to last; 0 if they weigh nothing.
    double weight(int first, int last);
    /// The weighted average deviation from `average` of frames first to last.
    double deviation(int first, int last, double average);
    /// Whether a frame counts in the pitch averages.
    bool counts() const { return _settings.thresh < 0 || _frame[kFrameError] <= _settings.thresh; }

    void makePitchTable(int frame2);
    void adjustDeviation(double average);
    void applyCurve(const double* p, int n, int frame2, double factor);
    void onePeriod(int& done, bool& stop);
    float frameVoicing() const;
    void tuneResonator(float cps);
    float harmonics(float cps) const;

    double _pitch = 0;   // p3
    double _factor = 1;  // the transposition
    double _flatHz = 0;  // the pitch for a flat p3
    bool _voiced = true;
    EnvelopeState _envelope;
    std::vector<double> _pitches;
    TableState _pitchLookup;
    std::vector<float> _noise;
    float _phase = 0;
    LPCTables _tables;
};

bool LPCPLAY::localInit(double* p, int n)
{
    if (n < 6)
        return require(false, "p[0]=starting time, p[1]=duration, p[2]=amp, p[3]=pitch, "
                              "p[4]=frame1, p[5]=frame2, [ p[6]=warp, p[7]=resoncf, "
                              "p[8]=resonbw, [ p9--> pitchcurves ] ]\n");
    if (!setFrames(p[kFrame1], p[kFrame2]))
        return false;
    const int frame2 = saturate(p[kFrame2]);
    _amp = p[kAmp];
    _pitch = p[kPitch];
    _warp = p[kWarp];
    const double duration = framesDuration(p[kDuration]);
    if (!setOutput(p[kStart], duration))
        return false;
    // arraySize gives -1 when the length can't be represented, and configure would size the arrays
    // with it.
    if (!require(arraySize() > 0 && arraySize() <= kMaxAllocation,
                 "The frame reads per period are too few to fit a period."))
        return false;
    _tables = LPCprofile();
    sbrrand(1);

    _pitches.assign(static_cast<size_t>(_framesInRange), 256);
    evset(SR, static_cast<float>(duration), _settings.risetime, _settings.decaytime, 26, _envelope);
    // evset is given table number 26, which a score may have refilled, while evp reads the
    // original line; the length has to be that of the line.
    _envelope.tableLength = static_cast<float>(_tables.line.size());
    makePitchTable(frame2);

    // The last frame stays out of the average. A range of a single frame therefore weighs nothing
    // and falls back to 256 Hz, which also keeps the divisions below from dividing by 0.
    double average = weight(_frame1, frame2 - 1);
    if (average == 0)
        average = 256;
    const bool flat = _pitch <= -1;
    if (_pitch > -1 && _pitch < 1) {
        // 0.12 is an octave and 0.01 a semitone: a p3 of 0.07 gives 2 to the power 0.583, or about
        // 1.498.
        _factor = std::pow(2.0, _pitch / 0.12);
        vornic_advise(name(), "p[3] will transpose output by %.1f semitones", _pitch * 100);
    } else if (_pitch >= 1 && _pitch <= 20) {
        _factor = cpspch(_pitch) / average;
        vornic_advise(name(), "p[3] will transpose output by %.2f octave pt pc", _pitch);
    } else if (_pitch > 20) {
        // A p3 of 300 over an average of 150 Hz doubles every pitch, so the note averages 300 Hz
        // and keeps its inflection.
        _factor = _pitch / average;
        vornic_advise(name(), "p[3] will transpose output by %.2fHz/%.2fHz", _pitch, average);
    } else {
        // From -20 to -1 the value is an octave and pitch class; below that it is Hz, so -200
        // means a flat 200 Hz.
        _flatHz = _pitch >= -20 ? cpspch(-_pitch) : -_pitch;
        vornic_advise(name(), "p[3] will be used as flat pitch of %.2f Hz", _flatHz);
    }

    if (n <= kFirstCurve) {
        vornic_advise(name(), "Overall transp factor: %f, weighted av. pitch = %g Hz", _factor,
                      average);
        // The deviation is adjusted before the transposition, because `average` is in the
        // analysis's own Hz.
        if (_settings.maxdev != 0)
            adjustDeviation(average);
        const double scale = flat ? _flatHz : _factor;
        for (double& entry : _pitches)
            entry *= scale;
    } else
        applyCurve(p, n, frame2, _factor);

    tableset(SR, static_cast<float>(duration), static_cast<int>(_pitches.size()), _pitchLookup);
    _resonCF = p[kResonCF];
    _resonBW = p[kResonBW];
    _resonOn = _resonCF != 0;
    return true;
}

int LPCPLAY::arraySize() const
{
    const float perperiod = _settings.perperiod;
    // Fewer reads per period mean longer periods: 0.5 needs room for 4000 samples instead of 2000.
    if (perperiod >= 1)
        return kArraySize;
    return checkedSize(kArraySize / perperiod + 0.5).value_or(-1);
}

void LPCPLAY::makePitchTable(int frame2)
{
    // Frames past the end of the analysis keep the pitch of the last one that could be read.
    double last = 256;
    for (int f = _frame1; f <= frame2; ++f) {
        // An analysed pitch of 0 would make the period endless, so it becomes 256 Hz.
        if (_data->getFrame(static_cast<float>(f), _frame.data(), false) == 0)
            last = _frame[kFramePitch] == 0 ? 256 : _frame[kFramePitch];
        _pitches[f - _frame1] = last;
    }
}

double LPCPLAY::weight(int first, int last)
{
    double sum = 0, weights = 0;
    for (int f = first; f <= last; ++f) {
        if (_data->getFrame(static_cast<float>(f), _frame.data(), false) != 0)
            break;
        // counts() judges the frame that getFrame has just put in _frame. Pitches of 100 and 200
        // with second amplitudes of 1 and 3 average 700 / 4 = 175.
        if (counts()) {
            sum += _frame[kFramePitch] * _frame[kFrameAmp2];
            weights += _frame[kFrameAmp2];
        }
    }
    return weights > 0 ? sum / weights : 0;
}

double LPCPLAY::deviation(int first, int last, double average)
{
    // The small starting values avoid a division by 0 when no frame counts; the result is then 1
    // Hz.
    double sum = 0.001, weights = 0.001;
    for (int f = first; f <= last; ++f) {
        if (_data->getFrame(static_cast<float>(f), _frame.data(), false) != 0)
            break;
        if (counts()) {
            sum += std::fabs(_frame[kFramePitch] - average) * _frame[kFrameAmp2];
            weights += _frame[kFrameAmp2];
        }
    }
    return sum / weights;
}

void LPCPLAY::adjustDeviation(double average)
{
    const int frame2 = _frame1 + static_cast<int>(_framesInRange) - 1;
    double dev = deviation(_frame1, frame2 - 1, average);
    vornic_advise(name(), "Average pitch deviation = %f Hz", dev);
    if (dev == 0)
        dev = 0.0001;
    const double target = _settings.maxdev > 0 ? _settings.maxdev : -_settings.maxdev * dev;
    vornic_advise(name(), "Adjusting pitch deviation to %f Hz", target);
    for (double& entry : _pitches) {
        // Distances from the average are scaled: with an average of 150, a deviation of 10 and a
        // target of 5, an entry of 170 becomes 160. Results of 50 Hz or less are dropped and the
        // entry stays as it was.
        const double adjusted = (entry - average) * target / dev + average;
        if (adjusted > 50)
            entry = adjusted;
    }
}

void LPCPLAY::applyCurve(const double* p, int n, int frame2, double factor)
{
    vornic_advise(name(), "LPCPLAY: %d frame/transposition pairs", (n - 8) / 2);
    const auto scale = [&](int frame, double by) {
        // Curve points are frame numbers of the analysis and may lie outside the note's range,
        // where the table has no entry.
        if (frame >= _frame1 && frame <= frame2)
            _pitches[frame - _frame1] *= by;
    };
    int start = _frame1;
    double running = factor;
    for (int k = kFirstCurve; k + 1 < n; k += 2) {
        const int frame = saturate(p[k]);
        const double t = p[k + 1];
        double target;
        if (std::fabs(t) < 1)
            target = std::pow(2.0, t / 0.12);
        else {
            // Frames that weigh nothing average 256 Hz, as for the whole range.
            const double average = weight(start, frame);
            target = cpspch(std::fabs(t)) / (average > 0 ? average : 256);
        }
        if (start < frame) {
            const double from = running;
            for (int l = start; l < frame; ++l) {
                scale(l, running);
                // The factor climbs in equal steps and reaches the target at `frame`, where the
                // next pair goes on from it. From 1 to 2 over four frames it is 1, 1.25, 1.5 and
                // 1.75.
                running += (target - from) / (frame - start);
            }
        }
        start = frame;
    }
    if (_pitch > 0 && p[n - 2] < frame2 && start < frame2)
        for (int l = start; l < frame2; ++l)
            scale(l, factor);
}

int LPCPLAY::run()
{
    int done = playLeftover();
    bool stop = false;
    while (done < framesToRun() && !stop)
        onePeriod(done, stop);
    if (stop)
        playSilence(done);
    return framesToRun();
}

void LPCPLAY::onePeriod(int& done, bool& stop)
{
    constexpr float kPiSingle = 3.141592654f;
    const auto p = readThrough<11>();
    _amp = p[kAmp];
    _pitch = p[kPitch];
    _warp = p[kWarp];
    _resonOn = p[kResonCF] > 0;
    _resonCF = p[kResonCF];
    _resonBW = p[kResonBW];

    // With the unvoiced rate on, a period that follows an unvoiced one moves on by one whole frame
    // instead of following the clock.
    if (_settings.unvoiced_rate != 0 && !_voiced)
        _framePosition += 1;
    else
        _framePosition = notePosition();
    if (!readFrame(_framePosition)) {
        _frameAmp = 0;
        stop = true;
        return;
    }
    if (_settings.autoCorrect)
        stabilize(_frame.data(), _npoles);

    const float voicing = frameVoicing();
    _voiced = voicing > _settings.highthresh;
    // Sine and cosine keep the summed power level as the mix shifts: a voicing of 0.5 gives both
    // parts 0.707, and 1 gives buzz alone.
    const float s = std::sin(voicing * kPiSingle / 2), c = std::cos(voicing * kPiSingle / 2);

    // A frame below the cutoff gets no excitation, but the filter still runs, so the sound before
    // it rings out.
    _frameAmp = _settings.cutoff > _frame[kFrameAmp2] ? 0 : _frame[kFrameAmp] * _amp;
    float cps = tablei(currentFrame(), _pitches, _pitchLookup);
    if (_pitch <= -1)
        cps = static_cast<float>(_flatHz);

    if (_resonOn)
        tuneResonator(cps);
    // A warp of 1 or beyond has no stable filter.
    const float warp = _warp > 1 ? 0.0001f : confine(static_cast<float>(_warp), -0.9999f, 0.9999f);
    // The warp has to follow stabilize, which works on the plain coefficients, and come before the
    // excitation is made, since its gain goes into the amplitude.
    if (_warp != 0)
        _frameAmp *= _warpFilter.set(warp, coefficients(), _npoles);

    const float hnfactor = _settings.hnfactor;
    // At 44100 Hz, a pitch of 100 Hz and one read per period this is about 220 samples. The next
    // step keeps the period within the note.
    int length = saturate(SR / (_settings.perperiod * cps) * 0.5);
    length = std::min(length, nSamps() - currentFrame());
    if (length < 1) {
        stop = true;
        return;
    }
    if (length > arraySize()) {
        if (_sizeWarning.first())
            vornic_warn(name(), "Counter exceeded array size -- limiting.  Frame pitch: %f", cps);
        length = arraySize();
    }

    const std::span<float> excitation(_excitation.data(), length), noise(_noise.data(), length);
    const float buzzAmp = static_cast<float>(s * _frameAmp * (hnfactor < 1 ? hnfactor : 1));
    bbuzz(buzzAmp, cps * 512 / SR, harmonics(cps), _tables.sine, _phase, excitation);
    lpcNoise(static_cast<float>(c * _settings.randamp * _frameAmp), noise);
    for (int i = 0; i < length; ++i)
        excitation[i] += noise[i];

    filter(_warp > 1 ? shift(_frame[kFramePitch], cps, SR) : warp, length);
    // One envelope value serves the whole period. It is already in _out when a rest is left for
    // the next buffer, which is why run plays the leftover without a gain.
    const float envelope = evp(currentFrame(), _tables.line, _tables.line, _envelope);
    for (int i = 0; i < length; ++i)
        _out[i] *= envelope;
    playPeriod(length, done);
}

// How voiced the frame is, from 0 to 1, by its residual error between the two thresholds.
float LPCPLAY::frameVoicing() const
{
    // This return also comes before a division that set_thresh with a lower threshold of -1 would
    // turn into one by 0, as GetLPCStuff then makes both thresholds equal.
    if (_settings.forceUnvoiced == 1)
        return 0;
    // With thresholds of 0.1 and 0.3, an error of 0.04 has the root 0.2 and a voicing of 0.5. A
    // root at or below the lower threshold gives 1, at or above the upper one 0.
    return confine(static_cast<float>(1 - (std::sqrt(_frame[kFrameError]) - _settings.lowthresh) /
                                              (_settings.highthresh - _settings.lowthresh)),
                   0, 1);
}

// Centre and bandwidth below 20 are multiples of the pitch and of the centre.
void LPCPLAY::tuneResonator(float cps)
{
    // At a pitch of 200 Hz, a centre of 3 means 600 Hz, and a bandwidth of 0.1 then means 60 Hz.
    const double centre = _resonCF < 20 ? _resonCF * cps : _resonCF;
    const double bandwidth = _resonBW < 20 ? _resonBW * centre : _resonBW;
    rszset(SR, confine(static_cast<float>(centre), 0, SR / 2),
           confine(static_cast<float>(bandwidth), 0, SR / 2), History::kKeep, _resonator);
}

// A factor above 1 is the count itself, a fraction included, as scores have always had it; below,
// a high pitch still has its first harmonic.
float LPCPLAY::harmonics(float cps) const
{
    const float hnfactor = _settings.hnfactor;
    // At 44100 Hz with a factor of 1, a pitch of 100 Hz gets 220 - 2 = 218 harmonics; at 20000 Hz
    // the count would be -1 and is raised to 1.
    return hnfactor > 1
               ? hnfactor
               : static_cast<float>(std::max(saturate(std::trunc(SR / 2 * hnfactor / cps) - 2), 1));
}

}  // namespace

VORNIC_INSTRUMENT(LPCPLAY)

}  // namespace vornic
