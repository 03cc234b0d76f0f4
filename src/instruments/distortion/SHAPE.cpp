/*
 * Passes one input channel through a table used as a transfer function, at a drive that follows
 * the distortion index. init() finds the transfer, curve and normalisation tables; doupdate()
 * works out the index and the matching position in the normalisation function; render() applies
 * both to a span. Sample values are brought down to table range on the way in and back to full
 * scale with the final amplitude.
 */
#include "dsp/objlib/DCBlock.h"
#include "dsp/objlib/WavShape.h"
#include "instruments/common/Processor.h"
#include "instruments/common/readers.h"

namespace vornic {
namespace {

/// Waveshapes one input channel, scaled by a distortion index that may move, through a transfer
/// function, then removes DC; an optional function of the index evens out the loudness.
class SHAPE final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kLowest,
        kHighest,
        kNormalisation,
        kChannel,
        kPan,
        kTransfer,
        kCurve
    };
    static constexpr int kTransferSlot = 2, kCurveSlot = 3;

    int init(double* p, int) override
    {
        // If this field is there, so are those before it, which the code below reads without
        // asking.
        if (!given(kNormalisation))
            return refuse("Needs at least 7 arguments.");
        if (!setOutput(p[kStart], p[kDuration]) || !setInput(p[kInskip]) ||
            !selectChannel(fieldOr(p, kChannel, 0)))
            return kRefused;
        if (p[kLowest] > p[kHighest])
            return refuse("Max. distortion index must not be less than min. index.");
        const double seconds = p[kDuration];
        if (!requireOneShotTable(_envelope, name(), kEnvelopeSlot, SR, seconds))
            return kRefused;

        const std::span<const double> transfer = tableFrom(kTransfer, kTransferSlot);
        if (transfer.empty())
            return refuse("Either use the transfer function pfield (p9) or make an old-style gen "
                          "function in slot 2.");
        _shaper.setTransferFunc(transfer);
        // The table in slot 3 is looked for when there is no curve p-field; with neither, the
        // curve is a constant 1.
        if (!given(kCurve)) {
            if (!requireOneShotTable(_curve, name(), kCurveSlot, SR, seconds))
                return kRefused;
            if (!_curve)
                vornic_advise(name(), "Setting distortion index curve to all 1's.");
        }

        // The field may be a table itself or the number of one. A number of 0 or less that is no
        // table turns normalisation off.
        std::span<const double> normalisation = getPFieldTable(kNormalisation);
        if (const int slot = saturate(p[kNormalisation]); normalisation.empty() && slot > 0) {
            // A slot outside the numbered tables is as missing as an empty one.
            normalisation = functionTable(slot);
            if (normalisation.empty())
                return refuse("You specified table %d as the amplitude normalization function, "
                              "but you didn't create the table.",
                              slot);
        }
        _normalising = !normalisation.empty();
        _normaliser.setTransferFunc(normalisation);
        return nSamps();
    }

    void doupdate()
    {
        const auto p = read<kAmp, kLowest, kHighest, kPan, kCurve>();
        const long frame = currentFrame();
        _amp = static_cast<float>(_envelope ? _envelope->tick(frame, p[kAmp]) : p[kAmp]);
        // init() refuses a highest index below the lowest, but both can move later; holding it
        // here keeps the range from turning negative.
        const double lowest = p[kLowest], highest = std::max(p[kLowest], p[kHighest]);
        const double curve = given(kCurve) ? p[kCurve] : _curve ? _curve->tick(frame) : 1;
        // With indices from 2 to 10 and a curve value of 0.5, the index is 8 × 0.5 + 2 = 6.
        _index = static_cast<float>((highest - lowest) * curve + lowest);
        // With a largest index of 0 the index is 0 too, and reads the start of the function.
        if (_normalising)
            _normalisationIndex = highest != 0 ? _index / (highest * 0.5) - 1 : -1;
        _pan = static_cast<float>(fieldOr(p.data(), kPan, 0.5));
    }

    void render(std::span<float> signal)
    {
        // A full-scale sample thus reaches the transfer function as the index itself, so a larger
        // index uses more of the table.
        const double scale = _index / kFullScale;
        // One lookup serves the whole span, as the index changes in doupdate() alone.
        const double normalisation = _normalising ? _normaliser.tick(_normalisationIndex) : 1;
        for (float& x : signal) {
            double y = _shaper.tick(x * scale);
            // Silence leaves the blocker as it was.
            if (y != 0)
                y = _blocker.tick(y) * normalisation;
            x = static_cast<float>(y);
        }
        addPanned(signal, static_cast<float>(_amp * kFullScale), _pan);
    }

    int run() override
    {
        return processSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    std::optional<TableL> _envelope, _curve;
    WavShape _shaper, _normaliser;
    DCBlock _blocker;
    double _normalisationIndex = 0;
    float _amp = 0, _index = 0, _pan = 0.5f;
    bool _normalising = false;
};

}  // namespace

VORNIC_INSTRUMENT(SHAPE)

}  // namespace vornic
