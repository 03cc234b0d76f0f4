// Sounds of recurrences that never settle.
#include "instruments/noise/NoiseNote.h"

namespace vornic {
namespace {

/// Values within -1 to 1 as they are, those beyond folded back by a sine.
inline float folded(float x)
{
    return x >= -1 && x <= 1 ? x : std::sin(x);
}

/// A nonlinear recurrence that crackles the more, the higher its parameter.
class CRACKLE final : public NoiseNote<CRACKLE> {
    friend NoiseNote;
    enum Field { kChaos = kAmp + 1, kPan, kLast = kPan };

    void start(const double*) { _y1 = static_cast<float>(rrand() * 0.1); }

    void control(const double* p)
    {
        _c = given(kChaos) ? static_cast<float>(p[kChaos] * 0.22 + 0.83) : 1.05f;
    }

    void fill(std::span<float> out)
    {
        for (float& x : out) {
            float y = static_cast<float>(std::abs(double(_y3) + (0.03 - _y2) - _c * _y1));
            _y3 = _y2;
            _y2 = _y1;
            _y1 = y;
            // Compared in double, so that the float nearest 0.3 counts as above it. NaN, from a
            // parameter out of all proportion, starts again too.
            if (!(y <= 0.3))
                y = _y1 = 0.2f;
            x = y * _amp * 5;
        }
    }

    float _y1 = 0, _y2 = 0, _y3 = 0, _c = 1.05f;
};

/// The Hénon map, started again from the same point at a rate that becomes its pitch.
class HENON final : public NoiseNote<HENON> {
    friend NoiseNote;
    enum Field { kA = kAmp + 1, kB, kX, kY, kRate, kPan, kLast = kPan };

    void control(const double* p)
    {
        // A rate that is not a positive number restarts the map at every frame.
        _period = std::max(saturate(SR / fieldOr(p, kRate, 1000)), 0);
        _startA = static_cast<float>(fieldOr(p, kA, 1.4));
        _startB = static_cast<float>(fieldOr(p, kB, 0.3));
        _startX = static_cast<float>(fieldOr(p, kX, 1));
        _startY = static_cast<float>(fieldOr(p, kY, 1));
    }

    void restart()
    {
        _a = _startA;
        _b = _startB;
        _x = _startX;
        _y = _startY;
        // An orbit that ran away leaves nothing to go on from. Otherwise scores rely on the
        // previous x surviving the restart.
        if (!std::isfinite(_previousX))
            _previousX = 0;
    }

    void fill(std::span<float> out)
    {
        for (float& sample : out) {
            if (_countdown-- <= 1) {
                restart();
                _countdown = _period;
            }
            const float x = _y + 1 - _a * _x * _x;
            _y = _b * _previousX;
            _x = _previousX = x;
            sample = std::isfinite(x) ? folded(x) * _amp : 0;
        }
    }

    float _a = 1.4f, _b = 0.3f, _x = 1, _y = 1, _previousX = 0;
    float _startA = 1.4f, _startB = 0.3f, _startX = 1, _startY = 1;
    int _period = 44, _countdown = 0;
};

/// The Latoocarfian map: sines of each coordinate feed the other.
class LATOOCARFIAN final : public NoiseNote<LATOOCARFIAN> {
    friend NoiseNote;
    enum Field { kA = kAmp + 1, kB, kC, kD, kX, kY, kPan, kLast = kPan };

    void start(const double* p)
    {
        _x = _previousX = static_cast<float>(fieldOr(p, kX, 0.5));
        _y = static_cast<float>(fieldOr(p, kY, 0.5));
    }

    void control(const double* p)
    {
        _a = static_cast<float>(fieldOr(p, kA, 2.871));
        _b = static_cast<float>(fieldOr(p, kB, 2.75));
        _c = static_cast<float>(fieldOr(p, kC, 1));
        _d = static_cast<float>(given(kC) ? fieldOr(p, kD, 0.75) : 0.75);
    }

    void fill(std::span<float> out)
    {
        for (float& sample : out) {
            const float x = std::sin(_b * _y) + _c * std::sin(_b * _x);
            _y = std::sin(_a * _previousX) + _d * std::sin(_a * _y);
            _x = _previousX = x;
            sample = std::isfinite(x) ? folded(x) * _amp : 0;
        }
    }

    float _a = 2.871f, _b = 2.75f, _c = 1, _d = 0.75f, _x = 0.5f, _y = 0.5f, _previousX = 0.5f;
};

}  // namespace

VORNIC_INSTRUMENT(CRACKLE)
VORNIC_INSTRUMENT(HENON)
VORNIC_INSTRUMENT(LATOOCARFIAN)

}  // namespace vornic
