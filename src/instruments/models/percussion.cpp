// The percussion instruments among the toolkit's models.
#include "dsp/oclass/Odcblock.h"
#include "dsp/oclass/Orand.h"
#include "dsp/toolkit/BandedWG.h"
#include "dsp/toolkit/Mesh2D.h"
#include "dsp/toolkit/Modal.h"
#include "dsp/toolkit/Shakers.h"
#include "instruments/models/ModelNote.h"

namespace vornic {
namespace {

using namespace toolkit;

/// A bar, glass or bowl, struck or bowed.
struct MBANDEDWG final : ModelNote<MBANDEDWG, BandedWG> {
    enum Field {
        kPosition = kFrequency + 1,
        kPluck,
        kForce,
        kPreset,
        kPressure,
        kResonance,
        kIntegration,
        kPan,
        kExcitation
    };
    static constexpr double kGain = 30;
    static constexpr bool kHasEnvelope = true;
    static constexpr int kExcitationSlot = 2;
    static constexpr Setting kSettings[] = {
        {kFrequency, &BandedWG::setFrequency},
        {kPressure, &BandedWG::setBowPressure},
        {kResonance, &BandedWG::setModeResonance},
        {kIntegration, &BandedWG::setIntegration},
    };

    bool start(const double*)
    {
        if (!given(kExcitation) && functionTable(kExcitationSlot).empty())
            vornic_advise(name(), "Setting velocity curve to all 1's.");
        return true;
    }

    /// Twelve long lines are too much to hold for every note that waits its turn.
    int configure() override
    {
        const Fields& p = _applied;
        _model.emplace().setFrequency(p[kFrequency]);
        _model->setStrikePosition(p[kPosition]);
        _model->setPluck(p[kPluck] >= 1);

        // In this order the pressure overrides the pluck flag, and the preset the resonance's
        // effect on the modes. Scores rely on both.
        applySettings(kPressure);
        _model->setPreset(saturate(p[kPreset]));
        _model->noteOn(p[kFrequency], p[kForce]);
        return 0;
    }
};

/// A plate, struck once.
class MMESH2D final : public ModelNote<MMESH2D, Mesh2D> {
public:
    enum Field { kWidth = kAmp + 1, kLength, kStrikeX, kStrikeY, kDecay, kForce, kPan };
    static constexpr double kGain = 1;
    static constexpr bool kHasEnvelope = true;

    bool start(const double* p)
    {
        _model.emplace(saturate<short>(p[kWidth]), saturate<short>(p[kLength]));
        _model->setInputPosition(p[kStrikeX], p[kStrikeY]);
        _model->setDecay(0.9 + 0.1 * p[kDecay]);
        _model->noteOn(0, p[kForce]);
        return true;
    }

    double tick(double, int) { return _dcBlocker.next(_model->tick()); }

private:
    Odcblock _dcBlocker;
};

/// A bar, struck with a burst of filtered noise that is the same for every note.
class MMODALBAR final : public ModelNote<MMODALBAR, ModalBar> {
public:
    enum Field { kHardness = kFrequency + 1, kPosition, kPreset, kPan, kExcitation };
    static constexpr double kGain = 1;
    static constexpr Setting kSettings[] = {{kFrequency, &ModalBar::setFrequency}};

    bool start(const double* p)
    {
        makeStrike(confine(p[kHardness], 0, 2));  // beyond these ends its filter is unstable
        _model.emplace().setPreset(saturate(p[kPreset]));
        _model->setStickHardness(p[kHardness]);
        _model->setStrikePosition(p[kPosition]);
        _model->noteOn(p[kFrequency], p[kHardness]);
        return true;
    }

    double tick(double gain, int frame)
    {
        return _model->tick(gain, frame < kRise + kFall ? _strike[frame] : 0);
    }

private:
    static constexpr int kRise = 25, kFall = 231;  // frames

    void makeStrike(double hardness)
    {
        Orand random;
        for (int i = 0; i < kRise; ++i)
            _strike[i] = i * double(random.rand()) / kRise;
        for (int i = 0; i < kFall; ++i)
            _strike[kRise + i] = double(random.rand()) * (kFall - i) / kFall;

        BiQuad stick;
        stick.setResonance(100 * hardness, 1 - hardness, true);
        stick.tick(_strike);
    }

    std::array<double, kRise + kFall> _strike{};
};

/// One of the shakers. Every change of the energy p-field is a further shake.
struct MSHAKERS final : ModelNote<MSHAKERS, Shakers> {
    enum Field { kEnergy = kAmp + 1, kDecay, kObjects, kResonance, kType, kPan };
    static constexpr double kGain = 5;
    static constexpr Setting kSettings[] = {
        {kEnergy, &Shakers::setEnergy},
        {kDecay, &Shakers::setDecay},
        {kObjects, &Shakers::setNumObjects},
        {kResonance, &Shakers::setResonance},
    };

    bool start(const double* p)
    {
        _model.emplace().setShakerType(saturate(p[kType]));
        applySettings();
        return true;
    }

    double tick(double, int) { return _model->tick(); }
};

}  // namespace

VORNIC_INSTRUMENT(MBANDEDWG)
VORNIC_INSTRUMENT(MMESH2D)
VORNIC_INSTRUMENT(MMODALBAR)
VORNIC_INSTRUMENT(MSHAKERS)

}  // namespace vornic
