#pragma once

#include "base/functionTables.h"
#include "base/messages.h"
#include "base/numeric.h"
#include "dsp/wide/mix.h"
#include "fields/PField.h"
#include "instruments/common/controls.h"

#include <array>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <utility>

/// Defines the factory of the instrument whose class has its score name.
#define VORNIC_INSTRUMENT(NAME) VORNIC_INSTRUMENT_AS(NAME, NAME)

/// The same for a class of another name, such as one template that serves a family.
#define VORNIC_INSTRUMENT_AS(NAME, ...)                                                            \
    Instrument* make##NAME()                                                                       \
    {                                                                                              \
        return makeNote<__VA_ARGS__>(#NAME);                                                       \
    }

namespace vornic {

/// What all instruments share: the checks of init(), the choice of tables, and a run() that goes
/// from control point to control point. Those that read input derive from Processor.
///
/// A check that fails has given its fatal error and returns false; init() then returns kRefused.
class VORNIC_API Generator : public Instrument {
public:
    /// No span is longer, so a scratch array of this size on the stack holds any.
    static constexpr int kMaxSpan = 256;

protected:
    static constexpr int kRefused = -1;
    static constexpr const char* kTooManyOutputs = "Can't handle more than 2 output channels.";

    // ---- For init() ----

    /// Makes the checks below speak for another instrument, whose variant this one is.
    void reportAs(const char* name) { _reportAs = name; }
    const char* reportingName() const { return _reportAs ? _reportAs : name(); }

    /// Gives a fatal error in the instrument's name, and returns kRefused.
    int refuse(const char* format, ...) const VORNIC_PRINTF(2);
    /// The same unless `condition` holds, which it returns.
    bool require(bool condition, const char* format, ...) const VORNIC_PRINTF(3);

    bool setOutput(double start, double seconds)
    {
        return rtsetoutput(static_cast<float>(start), static_cast<float>(seconds)) == 0;
    }

    bool requireMonoOrStereo(const char* complaint = kTooManyOutputs) const
    {
        return outputChannels() <= 2 || require(false, "%s", complaint);  // no call if it passes
    }

    /// Whether the score gave this p-field.
    bool given(int field) const { return field < pfieldCount(); }
    double fieldOr(const double* p, int field, double otherwise) const
    {
        return given(field) ? p[field] : otherwise;
    }

    /// The p-field's table, else the numbered table in `slot`, else nothing.
    std::span<const double> tableFrom(int field, int slot) const
    {
        const std::span<const double> table = getPFieldTable(field);
        return table.empty() ? functionTable(slot) : table;
    }

    static constexpr const char* kNoWavetable = "No wavetable specified, so using sine wave.";

    /// The same; but in place of nothing, `advice` is given and the table is defaultSine().
    std::span<const double> wavetableOrSine(int field, int slot,
                                            const char* advice = kNoWavetable) const
    {
        const std::span<const double> table = tableFrom(field, slot);
        return table.empty() ? adviseSine(advice) : table;  // no call where there is a table
    }
    /// What wavetableOrSine() gives, through a call, as instruments built against earlier
    /// libraries ask it.
    std::span<const double> wavetableFrom(int field, int slot,
                                          const char* advice = kNoWavetable) const;

    /// One cycle in 1024 values.
    static std::span<const double> defaultSine();

    /// Whether a table is one that an Ooscili can play.
    bool requirePlayableTable(std::span<const double> table) const
    {
        return Ooscili::accepts(table) || refuseOscillatorTable();  // no call if it passes
    }
    /// What requirePlayableTable() answers, through a call, as instruments built against earlier
    /// libraries ask it.
    bool requireOscillatorTable(std::span<const double> table) const;

    /// The table in p-field `field`, if it is one that an Ooscili can play; else nothing, after
    /// the fatal error.
    std::span<const double> requireWavetableField(int field) const;

    /// What a note says when it finds neither the table p-field nor the numbered table it needs:
    /// what the table is, the p-field and the slot.
    static constexpr const char* kFieldOrSlot =
        "Either use the %s pfield (p%d) or make an old-style gen function in slot %d.";

    /// Whether each of these p-fields reads at every control point what it read at the first: it is
    /// a plain number or a constant field.
    bool fieldsStayPut(std::initializer_list<int> fields) const
    {
        for (const int field : fields)
            if (const PField* const moving = getPField(field);
                moving && moving->shape() != PField::Shape::kConstant)
                return false;
        return true;
    }

    /// Chooses how playPanned() plays each run, from what may move between control points: the
    /// p-fields `source` that retune the voice's source, and the pan p-field `pan`. Under fast
    /// update (`amp`) the control points read no p-field at all.
    void planPanned(const Amplitude& amp, std::initializer_list<int> source, int pan)
    {
        if (amp.isFast() || fieldsStayPut(source))
            _plan = amp.isFast() || fieldsStayPut({pan}) ? Plan::kMixedAtOnce : Plan::kFilledAhead;
    }

    /// planPanned() for a voice that plays its runs with playPannedByAmp() where its control
    /// points would move nothing but the amp (reading the source's p-fields and the pan again
    /// would change nothing) and that amp is not under fast update. It finds out once what such a
    /// run asks: whether those control points read the amp alone, and whether it is the usual amp.
    void planPannedByAmp(const Amplitude& amp, std::initializer_list<int> source, int pan)
    {
        planPanned(amp, source, pan);
        if (_plan == Plan::kMixedAtOnce && !amp.isFast())
            _plan = isUsualAmp(amp) ? Plan::kUsualAmpAlone : Plan::kAmpAlone;
    }

    /// Whether planPannedByAmp() found that the control points read the amp alone.
    bool readsAmpAlone() const { return _plan >= Plan::kAmpAlone; }

    /// Where every control point finds what the first one found (`alike`: its p-fields stay put,
    /// and nothing else that it reads moves), one serves the whole note, and renderSpans() goes in
    /// the longest spans; unless a p-field bus may end the note, which only a reading finds out.
    void planOneControlPoint(bool alike)
    {
        if (alike && !endsByPFieldBus())
            _plan = Plan::kOneControlPoint;
    }

    // ---- For control points ----

    /// The present values of these p-fields, each at its own index; the others are not read.
    /// They are read in the order of their indices, each once, as update() reads them.
    template <int... kFields>
    auto read()
    {
        static_assert(((kFields >= 0 && kFields < 32) && ...), "a mask names p-fields 0 to 31");
        constexpr unsigned kMask = ((1u << kFields) | ...);
        constexpr int kSize = std::max({kFields...}) + 1;
        std::array<double, kSize> p{};
        const double percent = fieldPosition();
        [&]<int... kIndex>(std::integer_sequence<int, kIndex...>)
        {
            ((kMask >> kIndex & 1 ? void(p[kIndex] = fieldAt(kIndex, percent)) : void()), ...);
        }
        (std::make_integer_sequence<int, kSize>());
        endReading();
        return p;
    }

    /// What read<kField>() gives at kField, for a p-field found once.
    double read(const PFieldSet::Reader& field)
    {
        const double value = field.at(fieldPosition());
        endReading();
        return value;
    }

    /// The present values of all p-fields from p0 to `kLast`.
    template <int kLast>
    auto readThrough()
    {
        std::array<double, kLast + 1> p;
        update(p.data(), kLast + 1);
        return p;
    }

    /// P-fields that a note reads at its control points, of which only those that may have moved
    /// are read again: the others keep what they read when the note began. Each p-field is read
    /// once, in the order of the indices, as update() reads them.
    template <int kCount>
    class Readings {
    public:
        /// In init(): the p-fields that the control points read, in increasing order.
        void watch(const Generator& note, std::initializer_list<int> fields)
        {
            for (const int field : fields) {
                if (note.fieldsStayPut({field}))
                    _values[field] = note.fieldAt(field, 0);
                else
                    _moving[_count++] = field;
            }
        }

        /// Their present values, each at its own index.
        const std::array<double, kCount>& read(Generator& note)
        {
            const double percent = note.fieldPosition();
            for (int k = 0; k < _count; ++k)
                _values[_moving[k]] = note.fieldAt(_moving[k], percent);
            note.endReading();
            return _values;
        }

    private:
        std::array<double, kCount> _values{};
        std::array<int, kCount> _moving{};
        int _count = 0;
    };

    // ---- For run() ----

    /// Calls `control()` at each control point, the note's first frame among them, and
    /// `render(mono)` for each span of frames in between. `mono` is scratch space as long as the
    /// span, and currentFrame() is the span's first. `render` must write all of output(), as the
    /// functions below do. Returns what run() returns.
    int renderSpans(auto&& control, auto&& render)
    {
        return renderSpans(_plan == Plan::kOneControlPoint ? INT_MAX : skip(), control, render);
    }

    /// The same, for a note that keeps a period of its own; one below 1 is every frame.
    int renderSpans(int period, auto&& control, auto&& render)
    {
        return goSpans<true>(period, control, render);
    }

    /// Where the present span begins in this run.
    int spanStart() const { return _spanStart; }

    /// The present span's frames in the note buffer, interleaved.
    std::span<float> output()
    {
        const size_t channels = outputChannels();
        return outbuf().subspan(_spanStart * channels, _spanFrames * channels);
    }

private:
    /// What wavetableOrSine() gives where it finds no table, after the advice.
    std::span<const double> adviseSine(const char* advice) const;
    /// What requirePlayableTable() says of a table that an Ooscili cannot play; false.
    bool refuseOscillatorTable() const;

    /// The loop of renderSpans(). Without `kTellsSpan`, for a render that writes no output() and a
    /// control() that asks nothing of the span, the span is not written where they may read it:
    /// `render(start, frames)` is told its start and length instead, and is lent no scratch, so
    /// that a span is as long as the control points leave it.
    template <bool kTellsSpan>
    int goSpans(int period, auto& control, auto& render)
    {
        // The loop keeps its counts to itself, and with kTellsSpan writes them where control() and
        // render() may read them: the span's start before both, its length before render().
        std::array<float, kTellsSpan ? kMaxSpan : 0> scratch;
        const int frames = framesToRun(), every = std::max(period, 1);
        // `length` frames from `start` on, with no control point among them.
        const auto spans = [&](int start, int length) {
            // std::min() takes references: bound to kMaxSpan itself, it would give a loadable
            // instrument a unique symbol of it, which keeps its library from ever being unloaded.
            constexpr int kLongest = kTellsSpan ? kMaxSpan : INT_MAX;
            for (int done = 0; done < length;) {
                const int span = std::min(length - done, kLongest);
                if constexpr (kTellsSpan) {
                    _spanStart = start + done;
                    _spanFrames = span;
                    render(std::span(scratch.data(), span));
                } else {
                    render(start + done, span);
                }
                increment(span);
                done += span;
            }
        };
        // What is left of a period that an earlier run began.
        int countdown = _countdown, start = std::clamp(countdown, 0, frames);
        spans(0, start);
        countdown -= start;
        // Then a control point and its frames for each period; all but the last are whole, and as
        // long as each other, which the loop need not work out again.
        const auto controlAndSpans = [&](int length) {
            if constexpr (kTellsSpan)
                _spanStart = start;
            control();
            spans(start, length);
        };
        // A whole period is played only once what was left of one is, which leaves the countdown
        // at 0, as each whole period leaves it.
        for (const int lastWhole = frames - every; start <= lastWhole; start += every)
            controlAndSpans(every);
        if (start < frames) {
            countdown = every - (frames - start);
            controlAndSpans(frames - start);
        }
        _spanStart = frames;
        _countdown = countdown;
        return frames;
    }

protected:
    /// Plays a run of a mono voice. `fill(frames)` writes the voice's source, `shape(frames)`
    /// works on it in place with what the last control point read, and the frames are mixed as
    /// addPanned() mixes them at `amp.value()` and `pan`. As planPanned() found, the run goes span
    /// by span; or where the source cannot move, its frames are filled ahead, one fill a run in
    /// place of one a span, since its phase runs on the same wherever the spans end; and where the
    /// pan cannot move either, a run of no more than kMaxSpan frames is mixed in one pass after its
    /// control points, each frame times its span's amp. The samples are the same every way.
    int playPanned(const Amplitude& amp, const float& pan, auto control, auto fill, auto shape)
    {
        const auto play = [&](std::span<float> frames) {
            shape(frames);
            addPanned(frames, amp.value(), pan);
        };
        if (_plan == Plan::kSpans)
            return renderSpans(control, [&](std::span<float> mono) {
                fill(mono);
                play(mono);
            });
        if (_plan >= Plan::kMixedAtOnce && framesToRun() <= kMaxSpan) {
            std::array<float, kMaxSpan> wave;
            const auto run = std::span(wave).first(framesToRun());
            fill(run);
            RunGains gains;
            // The control points read the amp and the voice's p-fields, never the span.
            auto hold = [&](int start, int frames) {
                shape(run.subspan(start, frames));
                gains.hold(start, frames, amp.value());
            };
            goSpans<false>(skip(), control, hold);
            addPannedRun(run, gains.first(framesToRun()), pan);
            return framesToRun();
        }
        FilledAhead ahead;
        return renderSpans(control, [&](std::span<float> mono) {
            play(ahead.next(fill, spanStart(), static_cast<int>(mono.size()), framesToRun()));
        });
    }

    /// The same for a voice whose source is all it plays.
    int playPanned(const Amplitude& amp, const float& pan, auto&& control, auto&& fill)
    {
        return playPanned(amp, pan, control, fill, [](std::span<float>) {});
    }

    /// The same for a voice whose control points read its amp alone (readsAmpAlone()): each is
    /// updateAmp(). For the usual amp, what each control point would ask again was asked once by
    /// planPannedByAmp(). All of it is taken in here, where the control point finds the note and
    /// its amp where the rest of the run has them.
    [[gnu::flatten]] int playPannedByAmp(Amplitude& amp, const float& pan, auto&& fill)
    {
        if (_plan == Plan::kUsualAmpAlone) {
            const double length = nSamps();  // as each control point would convert it
            // Asked once for the run, where each of its control points would ask it again.
            if (framesToRun() <= nSamps() - currentFrame())
                return playPanned(
                    amp, pan, [&] { updateAmp<true, true>(amp, length); }, fill);
            return playPanned(
                amp, pan, [&] { updateAmp<true>(amp, length); }, fill);
        }
        return playPanned(
            amp, pan, [&] { updateAmp<false>(amp); }, fill);
    }

    /// Whether the amp is the usual one: a number times a table in straight lines, with no
    /// envelope, in a note that no p-field bus may end. Its control point, updateAmp<true>(),
    /// leaves out all that this answers: the choice of how the field is read, the envelope's 1,
    /// which changes no value, and the reading of the p-field bus.
    bool isUsualAmp(const Amplitude& amp) const
    {
        return amp.field().readsLine() && !amp.hasEnvelope() && !endsByPFieldBus();
    }

    /// A control point that reads the amp alone: amp.update() with amp.field() read as read()
    /// reads it. `kUsual` only where isUsualAmp() holds, which it leaves out; and at a frame
    /// within the note, the share of the note that has passed is from 0 to 1 already, and is not
    /// confined there, the note's length in frames being `length`. `kWithin` for a control point
    /// known to be at such a frame, which a run whose frames are all within the note knows. The
    /// values are the same every way.
    template <bool kUsual, bool kWithin = false>
    void updateAmp(Amplitude& amp, double length = 0)
    {
        static_assert(kUsual || !kWithin);
        const PFieldSet::Reader& reader = amp.field();
        double field;
        if constexpr (kUsual) {
            const int frame = currentFrame();
            // As unsigned, a frame below the note's length is not below 0 either.
            if (kWithin || static_cast<unsigned>(frame) < static_cast<unsigned>(nSamps()))
                field = reader.at<true, true>(static_cast<double>(frame) / length);
            else
                field = reader.at<true>(fieldPosition());
        } else {
            field = reader.at(fieldPosition());
            endReading();
        }
        amp.update<!kUsual>(field, currentFrame());
    }

    /// Writes the span as `mono` times `amp`. In stereo, channel 0 gets the share `pan` and channel
    /// 1 the rest; any further channels stay silent. Where it can, it adds them straight to the
    /// note's buses, which is the same sound in one pass.
    void addPanned(std::span<const float> mono, float amp, float pan);

    /// Writes the span as two channels, of which a mono output takes the first.
    void addStereo(std::span<const float> left, std::span<const float> right);

private:
    /// For a run of no more than kMaxSpan frames, played after its control points: adds all of it
    /// as addPanned() would add it span by span, each frame of `mono` times its span's amp in
    /// `gains`. The pan is the same throughout. Taken into the run that calls it.
    void addPannedRun(std::span<const float> mono, std::span<const float> gains, float pan)
    {
        _spanStart = 0;
        _spanFrames = static_cast<int>(mono.size());
        mixPanned(directBus(0) != nullptr, mono, gains, 1, pan);  // none of the run is mixed yet
    }

    /// Each frame's amp of a run whose control points come first and whose frames addPannedRun()
    /// then mixes in one pass. A span's amp is written sixteen at a time, into the next span's
    /// frames, which that span writes again.
    class RunGains {
    public:
        void hold(int spanStart, size_t frames, float amp)
        {
            if (frames > kMaxSpan)  // never: the run is no longer, which lets the loop unroll
                __builtin_unreachable();
            float* const gains = _gains.data() + spanStart;
            for (size_t i = 0; i < frames; i += kBlock)
                for (size_t k = 0; k < kBlock; ++k)
                    gains[i + k] = amp;
        }
        std::span<const float> first(int frames) const { return std::span(_gains).first(frames); }

    private:
        static constexpr size_t kBlock = 16;
        std::array<float, kMaxSpan + kBlock> _gains;
    };

    /// A source's frames for a run, filled ahead of the spans that play them.
    class FilledAhead {
    public:
        /// Frames `start` to `start + frames` of a run of `runFrames`, asked for in order.
        std::span<float> next(auto&& fill, int start, int frames, int runFrames)
        {
            if (start + frames > _first + _count) {
                const int kept = _first + _count - start;  // filled before, and not yet played
                std::copy_n(_wave.begin() + (start - _first), kept, _wave.begin());
                _first = start;
                _count = std::min(kMaxSpan, runFrames - start);
                fill(std::span(_wave).subspan(kept, _count - kept));
            }
            return std::span(_wave).subspan(start - _first, frames);
        }

    private:
        std::array<float, kMaxSpan> _wave;
        int _first = 0, _count = 0;  // the frames of the run that _wave holds
    };

    /// How a run is played, as init() chose: see planPanned(), planPannedByAmp() and
    /// planOneControlPoint(). From kMixedAtOnce on, a run of no more than kMaxSpan frames is mixed
    /// after its control points; from kAmpAlone on, those read the amp alone.
    enum class Plan : uint8_t {
        kSpans,
        kFilledAhead,
        kOneControlPoint,
        kMixedAtOnce,
        kAmpAlone,
        kUsualAmpAlone
    };

    /// Whether this span goes straight into the note's buses: the run may, and has so far.
    bool mixesDirectly() const { return directBus(0) && framesMixed() == _spanStart; }
    /// addPanned(), or with `gains` addPannedRun(), for the present span: straight into the
    /// buses where `direct` (what mixesDirectly() answers), or else into the note buffer by
    /// writePanned(). No gains, `{}`, have no data.
    [[gnu::always_inline]] void mixPanned(bool direct, std::span<const float> mono,
                                          std::span<const float> gains, float amp, float pan)
    {
        if (!direct)
            return writePanned(mono, gains, amp, pan);
        const size_t frames = mono.size();
        float* const second = directBus(1) ? directBus(1) + _spanStart : nullptr;  // none in mono
        wide::addPanned(directBus(0) + _spanStart, second, mono.data(), gains.data(), frames, amp,
                        pan);
        mixedDirectly(static_cast<int>(frames));
    }
    void writePanned(std::span<const float> mono, std::span<const float> gains, float amp,
                     float pan);

    const char* _reportAs = nullptr;
    int _countdown = 0;  // frames to the next control point
    int _spanStart = 0, _spanFrames = 0;
    Plan _plan = Plan::kSpans;
};

}  // namespace vornic
