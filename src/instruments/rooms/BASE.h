#pragma once

#include "instruments/common/Processor.h"
#include "instruments/rooms/roomSettings.h"

#include <cstdint>

namespace vornic {

/// A filter of one pole over a block: y = a x + b y', its last output kept as its state.
struct PathFilter {
    double a = 1, b = 0, state = 0;
};

/// The first 5000 primes, from 2 to 48611.
const std::array<int, 5000>& roomPrimes();

/// The room simulator that MOVE and PLACE share. One source (an input channel, or the mean of all
/// of them) sits in a rectangular room and two receivers at its centre hear it: two microphones,
/// or the ears of a head. Each hears the direct path and twelve wall reflections, delayed at 1080
/// feet per second, dulled by the air, the walls and the distance, and weighed by a microphone's
/// pattern or filtered by the head; the reflections also feed a reverberator of twelve delays that
/// a matrix mixes. Distances are in feet, with the origin between the receivers, y ahead and x to
/// the right; angles run clockwise from straight ahead, in radians. The output is stereo: channel 0
/// is the left receiver.
class BASE : public Processor {
public:
    static constexpr int kTaps = 13;  // the direct path, four first and eight second reflections
    static constexpr int kDelays = 12;
    static constexpr int kMaxChunk = 256;
    static constexpr double kSpeedOfSound = 1080;  // feet per second

    /// One path to one receiver.
    struct Tap {
        double distance = 0;  // from the image of the source
        double angle = 0;     // as the receiver sees it; mirrored for the left one
        std::array<double, kMaxChunk> block{};
        double gain = 1;  // of the microphone
        int64_t delay = 0;
        PathFilter air, wall;
        std::vector<double> history, coefficients;  // of the head filter
        int terms = 0;
    };

    /// The slow random change of a line's length: straight segments between random values.
    struct Wobble {
        double amp = 0, freq = 0, phase = 1, offset = 0, value = 0, slope = 0;
    };

    /// One of the reverberator's twelve lines.
    struct DelayUnit {
        double inputSum = 0;  // the feedback that enters with the next sample
        Wobble wobble;
        std::vector<double> line;
        int write = 0;
        PathFilter lowpass;
        double output = 0;
        // The matrix row: up to four sources and their gains.
        std::array<int, 4> sources{};
        std::array<double, 4> gains{};
        int connections = 0;
    };

    struct Allpass {
        double gain = 0.72;
        int length = 0;
        std::array<double, 500> ring{};
        int write = 0;
    };

protected:
    enum Field { kStart, kInskip, kDuration, kAmp };

    int init(double* p, int n) final;
    int configure() override;
    int run() final;

    // ---- What MOVE and PLACE supply ----

    /// Reads their own p-fields and sets H, the reverb amplitude, the input channel and the way
    /// positions are given. Returns 0, or -1 after its own complaint.
    virtual int localInit(double* p, int n) = 0;
    /// Sets the seconds of ring-down and the first position.
    virtual void finishInit(double rvbtime, double* ringdown) = 0;
    /// Returns the longest tap delay in samples, or -1 if the position is not valid.
    virtual int updatePosition(int frame) = 0;
    /// Fills the tap's block with `count` samples of the tap line, delayed by the tap's delay.
    virtual void get_tap(int frame, int channel, int tap, int count) = 0;

    // ---- Geometry ----

    /// Computes the paths to both receivers for a source at distance a and angle b, or at x = a
    /// and y = b. Returns 0, or 1 after a complaint.
    int roomtrig(double a, double b, double H, bool cartesian);
    /// Returns the longest delay of the 26 taps.
    int tap_set(bool binaural);

    // ---- Path filters ----

    void airfil_set(bool reset);
    void set_walls(float absorption);
    void mike_set();
    void earfil_set(bool reset);

    // ---- Reverberator ----

    /// False if a matrix row has more than four entries.
    bool wire_matrix(const RoomMatrix& matrix);
    void get_lengths(long meanFreePath);
    void set_gains(float reverbTime);
    void set_random();
    void set_allpass();
    void alloc_delays();
    void rvb_reset();
    /// One frame: in and out hold left and right.
    void RVB(const double* in, double* out);
    /// `count` frames; no input is silence.
    void RVB(const double* inL, const double* inR, double* outL, double* outR, int count);
    void matrix_mix();

    void getInput(int frame, int count);
    void filterPaths(int count);
    /// `count` frames of the direct path, the reflections and the reverberator, from `start`.
    void renderPaths(int start, int count, float* out);
    /// `count` frames of the reverberator alone.
    void renderTail(int count, float* out);

    /// The tap line's slot for a note frame.
    int64_t slotOf(int64_t frame) const
    {
        const int64_t slot = frame % m_tapsize;
        return slot < 0 ? slot + m_tapsize : slot;
    }
    /// The seconds of input, as init() worked them out before localInit().
    float inputDuration() const { return _inputDuration; }
    /// Reports a bad position once in a note.
    bool reportOnce() { return _reported.first(); }

    // The room, as the settings gave it.
    RoomSetup _room;
    double _H = 0;
    float _rvbAmp = 0;
    int _channel = -1;
    bool _binaural = false;
    bool _cartesian = false;
    int _chunk = kMaxChunk;

    std::vector<double> _tapLine;
    int m_tapsize = 0;
    int _longest = 0;  // the longest tap delay
    std::array<std::array<Tap, kTaps>, 2> _taps;

private:
    // The input.
    float _inputDuration = 0;
    int _inputLength = 0;
    float _ampField = 0, _amp = 0;
    SpreadCurve _envelope;
    int _countdown = 0;
    std::vector<float> _mono;

    std::array<double, 512> _airCurve{};
    std::array<double, kDelays> _lengths{};
    int _lineLength = 0;
    std::array<DelayUnit, kDelays> _units;
    std::array<Allpass, 2> _allpasses;
    int _rvbBlock = 1;  // frames that the reverberator can take at once

    void rvbBlock(const double* inL, const double* inR, double* outL, double* outR, int n);
    /// The lines' outputs over a block, after the last output of the block before.
    using LineOutputs = std::array<std::array<double, kMaxChunk + 1>, kDelays>;
    void readLines(int n, LineOutputs& outs);
    void writeLines(const double* inL, const double* inR, int n, const LineOutputs& outs);
    void diffuse(int side, const LineOutputs& outs, int n, double* out);
    Once _reported;
};

/// The mean free path of the room in samples, with three advisories that describe it.
long MFP_samps(const std::array<double, 5>& walls, float rate);
/// The first of the first `count` primes that is at least x, else the last of them.
int close_prime(int x, int count, const std::array<int, 5000>& primes);
/// One step of a delay's slow random wobble, in samples.
double randi(BASE::Wobble& wobble);

/// The distances and angles of an image at (x, y), angle theta, for the left and right receivers.
void binaural(double rho, double theta, double x, double y, double H, double* distances,
              double* angles);
/// A lowpass of one pole, 3 dB down at the cutoff; a negative cutoff flips the pole's sign.
void toneset(float rate, double cutoff, bool reset, PathFilter& filter);
/// The head filter of N points for an angle. The history holds the last N inputs.
void setfir(int N, bool reset, double* coefficients, double* history, double angle);
void fir(double* block, long frame, int N, const double* coefficients, double* history, int count);
void air(double* block, int count, PathFilter& filter);
void wall(double* block, int count, PathFilter& filter);
void scale(double* block, int count, double factor);
void copyBuf(double* to, const double* from, int count);
void addBuf(double* to, const double* from, int count);

}  // namespace vornic
