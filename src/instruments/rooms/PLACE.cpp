/*
 * Plays a source that stays put, so the geometry is worked out once. localInit gets the path
 * distances and angles from roomtrig; finishInit turns them into delays and the ringdown, and
 * configure sets up the filters. While the note runs, get_tap just copies delayed samples out of
 * the ring _tapLine.
 */
#include "instruments/rooms/BASE.h"

namespace vornic {
namespace {

/// A still source in the room: heard from one place for the whole note.
class PLACE final : public BASE {
    enum Field { kDistance = 4, kAngle, kSpacing, kReverbAmp, kChannel };

    int localInit(double* p, int n) override
    {
        // Fields up to index 7 are required; the channel, index 8, may be left out and is then -1.
        if (n < 8)
            return refuse("Wrong number of args.");
        _H = p[kSpacing];
        _rvbAmp = static_cast<float>(p[kReverbAmp]);
        _channel = saturate(fieldOr(p, kChannel, -1));
        // The sign is a switch: -0.6 means a spacing of 0.6 with the distance and angle fields
        // read as x and y.
        if (_H < 0) {
            _cartesian = true;
            _H = -_H;
            vornic_advise(name(), "Using cartesian coordinate system.");
        }
        const double b = _cartesian ? p[kAngle] : p[kAngle] * kPi / 180;
        if (roomtrig(p[kDistance], b, _H, _cartesian) != 0)
            return refuse("roomtrig failed.");
        return 0;
    }

    void finishInit(double rvbtime, double* ringdown) override
    {
        _longest = tap_set(_binaural);
        *ringdown = _longest / SR + rvbtime;
    }

    int configure() override
    {
        if (BASE::configure() != 0)
            return -1;
        airfil_set(true);
        if (_binaural)
            earfil_set(true);
        else
            mike_set();
        return 0;
    }

    int updatePosition(int) override { return _longest; }

    void get_tap(int frame, int channel, int tap, int count) override
    {
        Tap& record = _taps[channel][tap];
        int64_t at = slotOf(frame - record.delay);
        for (int i = 0; i < count; ++i) {
            record.block[i] = _tapLine[at];
            at = at + 1 < m_tapsize ? at + 1 : 0;
        }
    }
};

}  // namespace

VORNIC_INSTRUMENT(PLACE)

}  // namespace vornic
