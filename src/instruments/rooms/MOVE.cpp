/*
 * Moves the source by reading its position from two path tables and recomputing the room's
 * geometry at intervals that the path's threshold sets. BASE asks for a position before each chunk
 * of paths and then reads every tap, so the delays that updatePosition() leaves behind are the
 * targets towards which get_tap() glides.
 */
#include "dsp/procedural/tables.h"
#include "instruments/rooms/BASE.h"

namespace vornic {
namespace {

/// A source that moves through the room along the path that the score gave beforehand.
class MOVE final : public BASE {
    enum Field { kSpacing = 4, kReverbAmp, kChannel };
    // Marks a tap that has not been read yet, so that its first block starts at its true delay
    // without a glide.
    static constexpr double kNoDelay = -999999.999999;

    int localInit(double* p, int n) override
    {
        if (n < 6)
            return refuse("Wrong number of args.");
        _H = p[kSpacing];
        _rvbAmp = static_cast<float>(p[kReverbAmp]);
        _channel = saturate(fieldOr(p, kChannel, -1));
        get_path_params(_path);
        _cartesian = _path.cartesian;
        if (_path.threshold > 0) {
            // At least one frame to a chunk.
            const int u = std::max(saturate(_path.threshold * SR + 0.5), 1);
            if (u <= kMaxChunk) {
                _chunk = _period = u;
            } else {
                // Splits a long period into equal chunks that fit the blocks: 1000 frames become
                // four chunks of 250. The period is trimmed to a whole number of chunks, so 1001
                // also gives 1000, and the countdown lands exactly on 0.
                int e = 2;
                while (u / e > kMaxChunk)
                    ++e;
                _chunk = u / e;
                _period = e * (u / e);
            }
        }
        tableset(SR, inputDuration(), kPathPoints, _pathState);
        return 0;
    }

    void finishInit(double rvbtime, double* ringdown) override
    {
        *ringdown = rvbtime;
        // An invalid first position counts as a delay of 0, so the note still starts and run()
        // asks again.
        _longest = std::max(updatePosition(0), 0);
    }

    int configure() override
    {
        if (BASE::configure() != 0)
            return -1;
        // After a valid first position, run()'s first call returns early and resets nothing, so
        // the head filters are reset here.
        if (_binaural)
            earfil_set(true);
        return 0;
    }

    int updatePosition(int frame) override
    {
        const double a = tablei(frame, _path.rho, _pathState);
        const double b = tablei(frame, _path.theta, _pathState);
        _updateCountdown -= _chunk;
        if (_updateCountdown > 0)
            return _longest;
        // The countdown is not restarted for a source at rest, so its next movement is taken up at
        // the very next chunk. The same holds after an invalid position.
        if (a == _last[0] && b == _last[1])
            return _longest;
        if (roomtrig(a, b, _H, _cartesian) != 0)
            return -1;
        const int longest = tap_set(_binaural);
        airfil_set(frame == 0);
        if (_binaural)
            earfil_set(frame == 0);
        else
            mike_set();
        _last = {a, b};
        _updateCountdown = _period;
        return longest;
    }

    /// Reads with linear interpolation. After a move the delay glides across the block from its
    /// previous value to the new one.
    void get_tap(int frame, int channel, int tap, int count) override
    {
        Tap& record = _taps[channel][tap];
        double& previous = _previous[channel][tap];
        const double target = static_cast<double>(record.delay);
        const bool glide = previous != kNoDelay && previous != target;
        const double from = glide ? previous : target;
        // From a delay of 100 to 110 over 100 frames the step is 0.9: the first sample is 100
        // late, the last 109.9, and the next block carries on at 110.
        const double step = glide ? 1 - (target - previous) / count : 1;
        double position = static_cast<double>(slotOf(frame)) - from;
        const double size = m_tapsize;
        position = wrapPhase(position, size);
        for (int i = 0; i < count; ++i) {
            const int whole = static_cast<int>(position);
            const int next = whole + 1 < m_tapsize ? whole + 1 : 0;
            const double fraction = position - whole;
            record.block[i] = _tapLine[whole] + fraction * (_tapLine[next] - _tapLine[whole]);
            position = wrapPhase(position + step, size);
        }
        previous = target;
    }

    RoomPath _path;
    TableState _pathState;
    // A start far from any likely position, so that the first comparison doesn't take the source
    // for resting.
    std::array<double, 2> _last = {-100000.0, 0};
    int _updateCountdown = 0;
    int _period = kMaxChunk;
    std::array<std::array<double, kTaps>, 2> _previous = [] {
        std::array<std::array<double, kTaps>, 2> none;
        for (auto& row : none)
            row.fill(kNoDelay);
        return none;
    }();
};

}  // namespace

VORNIC_INSTRUMENT(MOVE)

}  // namespace vornic
