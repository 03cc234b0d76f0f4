#pragma once

#include "dsp/oclass/Ooscili.h"
#include "dsp/toolkit/Toolkit.h"
#include "instruments/common/Generator.h"

#include <optional>

namespace vornic {

/// A p-field that may move, and the setter that hands it to the model when it does.
template <class Model>
struct ModelSetting {
    int field;
    void (Model::*set)(double);
};

/// A note that plays one toolkit model. `Note`, the class that derives from this, declares:
///
/// - `kGain`, the factor on the amplitude p-field, and `kPan`, the index of the pan p-field;
/// - `bool start(const double* p)`, which builds the model and sets it sounding;
///
/// and hides whichever of the public members below do not suit it.
template <class Note, class Model>
class ModelNote : public Generator {
public:
    static constexpr int kNone = -1;

    /// The p-field that drives the model, and the numbered table that takes its place.
    static constexpr int kExcitation = kNone;
    static constexpr int kExcitationSlot = kEnvelopeSlot;

    /// Whether numbered table 1 shapes the amplitude.
    static constexpr bool kHasEnvelope = false;

    /// In the order in which they are applied.
    static constexpr std::array<ModelSetting<Model>, 0> kSettings{};

    /// Further p-fields to read at each control point, and what to do with them.
    static constexpr std::array<int, 0> kFollowed{};
    void follow(const double* /*p*/) {}

    double tick(double excitation, int /*frame*/) { return _model->tick(excitation); }

protected:
    enum CommonField { kStart, kDuration, kAmp, kFrequency };
    using Setting = ModelSetting<Model>;
    using Fields = std::array<double, 13>;

    /// What the delay lines of the reeds, the brass and the strings are made for, in Hz.
    static constexpr double kLowestFrequency = 50;

    /// Hands the model the first values of its settings, from this p-field on.
    void applySettings(int firstField = 0)
    {
        for (const Setting& setting : Note::kSettings)
            if (setting.field >= firstField)
                (*_model.*setting.set)(_applied[setting.field]);
    }

    std::optional<Model> _model;
    Fields _applied{};  // the first values of the p-fields, and the latest of the settings

private:
    Note& note() { return static_cast<Note&>(*this); }

    static constexpr bool isExcited() { return int(Note::kExcitation) != kNone; }

    static constexpr unsigned controlMask()
    {
        unsigned mask = 1u << kAmp | 1u << Note::kPan;
        if constexpr (isExcited())
            mask |= 1u << Note::kExcitation;
        for (const Setting& setting : Note::kSettings)
            mask |= 1u << setting.field;
        for (int field : Note::kFollowed)
            mask |= 1u << field;
        return mask;
    }

    int init(double* p, int) final
    {
        toolkit::Toolkit::setSampleRate(SR);
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        std::copy_n(p, _applied.size(), _applied.begin());
        if (Note::kHasEnvelope)
            _envelope = oscillatorCurve(kEnvelopeSlot, SR, _applied[kDuration]);
        if (isExcited())
            _excitationCurve = oscillatorCurve(Note::kExcitationSlot, SR, _applied[kDuration]);
        return note().start(p) ? nSamps() : kRefused;
    }

    void doupdate()
    {
        Fields p{};
        update(p.data(), int(p.size()), controlMask());

        _amp = p[kAmp] * Note::kGain;
        if (_envelope)
            _amp *= _envelope->next(currentFrame());
        if constexpr (isExcited())
            _excitation = _excitationCurve ? _excitationCurve->next(currentFrame())
                                           : fieldOr(p.data(), Note::kExcitation, 1);
        _pan = fieldOr(p.data(), Note::kPan, 0.5);

        for (const auto& [field, set] : Note::kSettings)
            if (std::exchange(_applied[field], p[field]) != p[field])
                (*_model.*set)(p[field]);
        note().follow(p.data());
    }

    void render(std::span<float> mono)
    {
        if (!_runaway.ranAway()) {
            const double amp = _amp, excitation = _excitation;
            int frame = currentFrame();
            for (float& sample : mono)
                sample = amp * note().tick(excitation, frame++);
        }
        _runaway.guard(mono, name(), "The model is unstable, so the rest of the note is silent.");
        addPanned(mono, 1, _pan);
    }

    int run() final
    {
        return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    std::optional<Ooscili> _envelope, _excitationCurve;
    double _excitation = 1;
    float _amp = 0, _pan = 0;
    Runaway _runaway;
};

}  // namespace vornic
