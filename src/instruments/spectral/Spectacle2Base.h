#pragma once

#include "dsp/oclass/Odelay.h"
#include "dsp/spectral/BinDelays.h"
#include "dsp/spectral/SpectralStream.h"
#include "instruments/common/Processor.h"

#include <cfloat>
#include <optional>

namespace vornic {

/// The second-generation FFT processors. As the first generation, they analyse one input channel
/// into N/2 + 1 bins that the instrument changes in modifySpectrum(); but their p-fields may move,
/// and their control tables, of any size, are spread over chosen frequency ranges by groups of
/// bins. The wet signal comes out W frames late, the dry one L = W - D frames late.
///
/// p0 output start, p1 input start, p2 input duration, p3 amplitude; the instrument places the
/// rest and names them in its Framing.
class VORNIC_API Spectacle2Base : public Processor {
public:
    static constexpr float kMaxDelaySeconds = 20;

protected:
    enum Field { kStart, kInskip, kInputDuration, kAmp };

    /// What the instrument hands the framework from its p-fields.
    struct Framing {
        int fft, window, windowField, overlap, channel;
        int inputAmpField = 0;  // 0 for none
        float pan = 0.5f, wet = -FLT_MAX, dry = 0;
    };

    /// Which control-table entry governs each bin, for a frequency range that may move.
    struct BinGroups {
        std::vector<int> map;
        int tableSize = 0;
        float min = -FLT_MAX, max = -FLT_MAX;  // as last given
    };

    /// False after a complaint.
    virtual bool framing(const double* p, int n, Framing& framing) = 0;
    /// The instrument's tables and checks, after the sizes are known; false after a complaint.
    virtual bool subinit(double* p, int n) = 0;
    /// At each control point.
    virtual void subupdate() = 0;
    /// Changes the spectrum of a hop; without input it still holds the last hop's values.
    virtual void modifySpectrum(bool haveInput) = 0;

    int init(double* p, int n) final;
    int run() final;

    /// Recomputes the groups when the range differs from the one last given, and prints them.
    /// A maximum of 0 is the Nyquist frequency, and a swapped range is put right.
    void setFrequencyRange(BinGroups& groups, float min, float max, const char* name);

    /// A table of how many bins each control-table entry covers, in place of the ranges.
    void useBinMap(std::span<const double> table) { _binMap = table; }

    BinGroups makeGroups(int tableSize) const { return {std::vector<int>(bins()), tableSize}; }

    std::span<float> spectrum() { return _stream->spectrum(); }
    int bins() const { return _fft / 2 + 1; }
    long hopsFor(double seconds) const;
    /// Makes the lines of every bin for delays up to `seconds`.
    bool makeDelays(double seconds);

    float _amp = 0, _pan = 0.5f, _wet = -FLT_MAX, _dry = 0;
    float _ringDown = 0;
    BinGroups _groups;  // the framework's own
    BinDelays _delays;

private:
    bool designWindows(std::span<const double> shape);
    void computeGroups(BinGroups& groups, float min, float max, const char* name);
    void fillGroups(std::vector<int>& map, int minBin, int maxBin, int size);
    void printGroups(const std::vector<int>& map, const char* name) const;
    void reportIgnored(int size, int ignored);
    void control();
    void render(std::span<float> mono, bool useInput);

    int _fft = 0, _window = 0, _overlap = 0, _hop = 0, _latency = 0;
    int _channel = 0, _inputAmpField = 0;
    int _inputFrames = 0, _inputEnd = 0;
    float _binWidth = 0, _nyquist = 0, _inAmp = 1;
    int _lastIgnored = -1;
    std::span<const double> _binMap;
    std::optional<SpectralStream> _stream;
    Odelay _dryLine;
};

}  // namespace vornic
