// The wind instruments among the toolkit's models.
#include "dsp/toolkit/winds.h"
#include "instruments/models/ModelNote.h"

namespace vornic {
namespace {

using namespace toolkit;

/// A wind whose pitch and force come together, once its other settings are made.
template <class Note, class Model>
struct BlownNote : ModelNote<Note, Model> {
    enum BlownField { kFrequency = 3, kNoise, kForce, kStiffness };

    bool start(const double* p)
    {
        if constexpr (std::is_default_constructible_v<Model>)
            this->_model.emplace();
        else
            this->_model.emplace(this->kLowestFrequency);
        this->applySettings(kNoise);
        this->_model->noteOn(p[kFrequency], p[kForce]);
        return true;
    }
};

/// A blown bottle.
struct MBLOWBOTL final : BlownNote<MBLOWBOTL, BlowBotl> {
    enum Field { kPan = kForce + 1, kExcitation };
    static constexpr double kGain = 1;
    static constexpr Setting kSettings[] = {
        {kFrequency, &BlowBotl::setFrequency},
        {kNoise, &BlowBotl::setNoise},
    };
};

/// A clarinet.
struct MCLAR final : BlownNote<MCLAR, Clarinet> {
    enum Field { kPan = kStiffness + 1, kExcitation };
    static constexpr double kGain = 5;
    static constexpr Setting kSettings[] = {
        {kFrequency, &Clarinet::setFrequency},
        {kNoise, &Clarinet::setNoise},
        {kStiffness, &Clarinet::setReedStiffness},
    };
};

/// A clarinet with a tonehole and a register vent.
struct MBLOWHOLE final : BlownNote<MBLOWHOLE, BlowHole> {
    enum Field { kTonehole = kStiffness + 1, kVent, kPan, kExcitation };
    static constexpr double kGain = 2;
    static constexpr Setting kSettings[] = {
        {kFrequency, &BlowHole::setFrequency},
        {kNoise, &BlowHole::setNoise},
        {kStiffness, &BlowHole::setReedStiffness},
        {kTonehole, &BlowHole::setTonehole},
        {kVent, &BlowHole::setVent},
    };
};

/// A saxophone whose reed may sit anywhere along the bore.
struct MSAXOFONY final : BlownNote<MSAXOFONY, Saxofony> {
    enum Field { kAperture = kStiffness + 1, kPosition, kPan, kExcitation };
    static constexpr double kGain = 2;
    static constexpr Setting kSettings[] = {
        {kFrequency, &Saxofony::setFrequency},     {kNoise, &Saxofony::setNoise},
        {kStiffness, &Saxofony::setReedStiffness}, {kAperture, &Saxofony::setReedAperture},
        {kPosition, &Saxofony::setBlowPosition},
    };
};

/// Lips on a tube. Frequency and slide both set its length: the slide holds until the frequency
/// moves, and scores rely on that.
struct MBRASS final : ModelNote<MBRASS, Brass> {
    enum Field { kSlide = kFrequency + 1, kLip, kForce, kPan, kExcitation };
    static constexpr double kGain = 10;
    static constexpr Setting kSettings[] = {
        {kFrequency, &Brass::setFrequency},
        {kSlide, &Brass::setSlide},
        {kLip, &Brass::setLip},
    };

    bool start(const double* p)
    {
        _model.emplace(kLowestFrequency).startBlowing(p[kForce], 0);
        applySettings();
        return true;
    }
};

}  // namespace

VORNIC_INSTRUMENT(MBLOWBOTL)
VORNIC_INSTRUMENT(MBLOWHOLE)
VORNIC_INSTRUMENT(MBRASS)
VORNIC_INSTRUMENT(MCLAR)
VORNIC_INSTRUMENT(MSAXOFONY)

}  // namespace vornic
