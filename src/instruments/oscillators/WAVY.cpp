/*
 * Combines two table oscillators through a formula chosen once per note. init() loads the tables
 * and lets setExpression() pick either a built-in combiner or a parser. During the note,
 * doupdate() moves pitches, phase offset, amplitude and pan at control points, while render()
 * steps both oscillators and passes each pair of samples to combine(). Amplitude and pan are
 * applied after the formula, so the expression works on the plain oscillator values.
 */
#include "dsp/oclass/Ooscil.h"
#include "instruments/common/Generator.h"

#include <fparser.hh>

#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace vornic {
namespace {

/// Two oscillators, A and B, combined sample by sample by an expression in a and b. B may run at
/// its own pitch (p4; 0 follows A) and ahead of A by a part of a cycle (p5). The commonest
/// expressions are worked out directly; any other goes to a parser, and a sample for which it fails
/// (a division by zero, say) is silent.
class WAVY final : public Generator {
    enum Field {
        kStart,
        kDuration,
        kAmp,
        kPitchA,
        kPitchB,
        kPhaseOffset,
        kWavetableA,
        kWavetableB,
        kExpression,
        kPan
    };

    // Only kParsed uses _parser. For the other values setExpression() leaves that pointer null, so
    // combine() must return before reaching it.
    enum class Combiner { kA, kB, kSum, kDifference, kProduct, kParsed };
    static constexpr size_t kMostExpression = 4096;

    int init(double* p, int n) override
    {
        if (n <= kExpression)
            return refuse("Usage: WAVY(start, dur, amp, freqA, freqB, phase_offset, wavetableA, "
                          "wavetableB, expression[, pan]");
        if (!setOutput(p[kStart], p[kDuration]) ||
            !requireMonoOrStereo("Must have mono or stereo output only."))
            return kRefused;
        const std::span<const double> tableA = getPFieldTable(kWavetableA);
        if (!require(!tableA.empty(), "p6 must be wavetable (use maketable)"))
            return kRefused;
        const std::span<const double> givenB = getPFieldTable(kWavetableB);
        // Without a second table, both oscillators read the first.
        const std::span<const double> tableB = givenB.empty() ? tableA : givenB;
        _a = Ooscil(SR, 440, tableA);
        _b = Ooscil(SR, 440, tableB);
        // The pan field is optional: with exactly 9 p-fields the last is the expression, and
        // doupdate() keeps the pan at 0.5.
        _panFromField = n > kPan;
        return setExpression(getPFieldString(kExpression)) ? nSamps() : kRefused;
    }

    bool setExpression(const char* text)
    {
        if (!require(text != nullptr, "p8 must be an expression (a string)."))
            return false;
        // The stripped copy serves the length check and the match with the built-in forms, so "a +
        // b" is found as "a+b". The match is literal: "b+a" goes to the parser.
        std::string bare(text);
        std::erase_if(bare, [](unsigned char c) { return std::isspace(c); });
        // Every sample evaluates the whole expression, so its length bounds the work of a tick.
        if (!require(bare.size() <= kMostExpression,
                     "The expression must be at most %zu characters long, without its spaces.",
                     kMostExpression))
            return false;
        constexpr std::pair<const char*, Combiner> kBuiltIn[] = {{"a", Combiner::kA},
                                                                 {"b", Combiner::kB},
                                                                 {"a+b", Combiner::kSum},
                                                                 {"a-b", Combiner::kDifference},
                                                                 {"a*b", Combiner::kProduct}};
        for (const auto& [expression, combiner] : kBuiltIn)
            if (bare == expression) {
                _combiner = combiner;
                return true;
            }

        _combiner = Combiner::kParsed;
        _parser = std::make_unique<FunctionParser>();
        // The parser gets the text as written, spaces included, so that a failure position is an
        // index into the string the messages quote. A negative result means success.
        const int failure = _parser->Parse(text, "a,b");
        if (failure < 0) {
            _parser->Optimize();
            return true;
        }
        // At the end of the text there is no character to show.
        if (failure >= static_cast<int>(std::strlen(text)))
            return require(false,
                           "Parser error for expression \"%s\" at character %d (the end): %s.",
                           text, failure, _parser->ErrorMsg());
        return require(false, "Parser error for expression \"%s\" at character %d ('%c'): %s.",
                       text, failure, text[failure], _parser->ErrorMsg());
    }

    void doupdate()
    {
        const auto p = read<kAmp, kPitchA, kPitchB, kPhaseOffset, kWavetableA, kWavetableB, kPan>();
        _amp = static_cast<float>(p[kAmp]);
        // The order matters: A's frequency comes first because B may copy it, and the phase offset
        // last because it needs both frequencies.
        if (_pitchA.changesTo(p[kPitchA])) {
            _hzA = static_cast<float>(pitchToHz(_pitchA));
            _a.setfreq(_hzA);
            // While p4 is 0, each change of A's pitch is copied to B.
            if (p[kPitchB] == 0) {
                _hzB = _hzA;
                _b.setfreq(_hzB);
            }
        }
        if (_pitchB.changesTo(p[kPitchB]) && p[kPitchB] != 0) {
            _hzB = static_cast<float>(pitchToHz(_pitchB));
            _b.setfreq(_hzB);
        }
        if (_phaseOffset.changesTo(p[kPhaseOffset])) {
            // The offset counts cycles of A, so the frequency ratio turns it into cycles of B.
            // With A at 200 Hz, B at 400 Hz and an offset of 0.25, B is set 0.5 cycle beyond A's
            // present phase. This happens only when the offset changes; in between, B runs on at
            // its own frequency.
            const double cycles = _hzB / _hzA * _phaseOffset + _a.getphase() / _a.getlength();
            _b.setphase(cycles * _b.getlength());
        }
        _pan = _panFromField ? static_cast<float>(p[kPan]) : 0.5f;
    }

    float combine(float a, float b)
    {
        switch (_combiner) {
        case Combiner::kA:
            return a;
        case Combiner::kB:
            return b;
        case Combiner::kSum:
            return a + b;
        case Combiner::kDifference:
            return a - b;
        case Combiner::kProduct:
            return a * b;
        case Combiner::kParsed:
            break;
        }
        const double variables[] = {a, b};
        // EvalError() reports on the latest Eval(), so the evaluation has to come first.
        // Finiteness is tested after the narrowing to float, since that is the value which reaches
        // the output.
        const auto value = static_cast<float>(_parser->Eval(variables));
        return _parser->EvalError() == 0 && std::isfinite(value) ? value : 0;
    }

    void render(std::span<float> mono)
    {
        for (float& sample : mono) {
            // Both oscillators advance on every sample, even if the expression names just one,
            // which keeps A's phase current for the offset calculation in doupdate().
            const float a = _a.nexti(), b = _b.nexti();
            sample = combine(a, b);
        }
        addPanned(mono, _amp, _pan);
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    Ooscil _a, _b;
    Combiner _combiner = Combiner::kA;
    std::unique_ptr<FunctionParser> _parser;
    // The values last acted on, so that doupdate() sets frequencies and phase only when a p-field
    // moves. Resetting B's phase at every control point would override its free running.
    Watched<double> _pitchA, _pitchB, _phaseOffset;
    float _hzA = 0, _hzB = 0, _amp = 0, _pan = 0.5f;
    bool _panFromField = false;
};

}  // namespace

VORNIC_INSTRUMENT(WAVY)

}  // namespace vornic
