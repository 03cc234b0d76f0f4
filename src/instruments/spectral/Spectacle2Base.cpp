/*
 * Runs the framework of a spectral processor. init() checks the sizes, lets the instrument set
 * itself up through its hooks, then builds the windows and the dry delay line. run() works in
 * control(), which moves the input amplitude and calls subupdate(), and render(), which feeds the
 * stream sample by sample and lets modifySpectrum() change its hops. For control tables,
 * setFrequencyRange() stores a range and computeGroups() turns it into a map from bin to table
 * entry. The order in init() matters: subinit() needs the sizes, and the output length needs the
 * ring-down that subinit() may set.
 */
#include "instruments/spectral/Spectacle2Base.h"

#include "dsp/spectral/windows.h"
#include "functions/tables/tableUtilities.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace vornic {
namespace {

constexpr int kMaxFFT = 16384, kMaxWindow = 131072, kMaxOverlap = 64;
// Each hop folds and adds back a whole window, so a window of many hops costs that many steps per
// output frame. The first family's largest sizes give this many; a tick of them takes some tens
// of milliseconds.
constexpr int kMostHopsPerWindow = 32768;

// Clearing the lowest set bit leaves nothing only for a power of two: 8 & 7 is 0, but 12 & 11 is
// 8. Since 1 passes, the FFT length has a check of its own for at least 2.
bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

int Spectacle2Base::init(double* p, int n)
{
    Framing f;
    if (!framing(p, n, f))
        return kRefused;
    _fft = f.fft;
    _window = f.window;
    _overlap = f.overlap;
    _channel = f.channel;
    _inputAmpField = f.inputAmpField;
    _pan = f.pan;
    _wet = f.wet;
    _dry = f.dry;
    const float inputSeconds = static_cast<float>(p[kInputDuration]);
    _amp = static_cast<float>(p[kAmp]);
    _nyquist = SR / 2;

    // The checks stop at the first failure, and the last one relies on that: it divides by _fft /
    // _overlap, which is at least 1 only once the overlap is known to be positive and no more than
    // the FFT length. A window of 131072 with an FFT of 2 and an overlap of 1 spans 65536 hops and
    // is refused.
    if (!require(isPowerOfTwo(_fft) && _fft <= kMaxFFT, "FFT length must be a power of two <= %d",
                 kMaxFFT) ||
        !require(_fft >= 2, "FFT length must be at least 2.") ||
        !require(isPowerOfTwo(_window) && _window >= _fft && _window <= kMaxWindow,
                 "Window length must be a power of two >= FFT length (%d)\nand <= %d.", _fft,
                 kMaxWindow) ||
        !require(isPowerOfTwo(_overlap) && _overlap <= kMaxOverlap,
                 "Overlap must be a power of two between %d and %d.", 1, kMaxOverlap) ||
        !require(_overlap <= _fft, "An overlap of %d is more than the FFT length (%d).", _overlap,
                 _fft) ||
        !require(_window / (_fft / _overlap) <= kMostHopsPerWindow,
                 "A window of %d frames spans %d hops, more than the %d allowed: use a shorter "
                 "window, a longer FFT or a smaller overlap.",
                 _window, _window / (_fft / _overlap), kMostHopsPerWindow))
        return kRefused;
    _hop = _fft / _overlap;
    _latency = _window - _hop;
    _binWidth = SR / _fft;

    // With a table size of 0, computeGroups() returns at once. The stream is made only after
    // subinit(), so subinit() must not call spectrum().
    _groups = makeGroups(0);
    if (!subinit(p, n) || !setInput(p[kInskip]) || !selectChannel(_channel, "input."))
        return kRefused;
    if (!setOutput(p[kStart], _latency / SR + inputSeconds + _ringDown))
        return kRefused;
    _inputFrames = saturate(inputSeconds * SR + 0.5);
    // The window still holds input for a while after the last sample, so hops go on counting as
    // having input for the latency. The sum is made in double so that it cannot overflow an int.
    _inputEnd = saturate(double(_inputFrames) + _latency);

    _stream.emplace(_fft, _window, _hop);
    if (!designWindows(getPFieldTable(f.windowField)))
        return kRefused;
    _dryLine = Odelay(_window);
    _dryLine.setdelay(_latency);
    return nSamps();
}

bool Spectacle2Base::designWindows(std::span<const double> shape)
{
    const std::span<float> analysis = _stream->analysisWindow();
    const std::span<float> synthesis = _stream->synthesisWindow();
    if (shape.empty()) {
        hammingWindow(analysis);
    } else {
        const std::vector<double> values = resample_gen(shape, _window, true);
        std::ranges::transform(values, analysis.begin(),
                               [](double v) { return static_cast<float>(v); });
    }
    std::ranges::copy(analysis, synthesis.begin());
    return require(matchWindows(analysis, synthesis, _fft, _hop),
                   "The window table must not sum to zero.");
}

long Spectacle2Base::hopsFor(double seconds) const
{
    return BinDelays::hopsFor(seconds, SR, _hop, _overlap);
}

bool Spectacle2Base::makeDelays(double seconds)
{
    const long longest = hopsFor(std::clamp(seconds, 0.0, double(kMaxDelaySeconds)));
    if (!require(checkedSize(BinDelays::valuesFor(bins(), double(longest))).has_value(),
                 "Delays of %g seconds need more memory than a note may have.", seconds))
        return false;
    // The size check above refuses what a note may not have; this catches an allocation that fails
    // although it was allowed.
    try {
        _delays = BinDelays(bins(), longest);
    } catch (const std::bad_alloc&) {
        return require(false, "There is not enough memory for delays of %g seconds.", seconds);
    }
    return true;
}

void Spectacle2Base::setFrequencyRange(BinGroups& groups, float min, float max, const char* name)
{
    // A range that is not a number is no range: the whole band.
    min = std::isfinite(min) ? min : 0;
    // NaN never equals itself, so if it were stored, the comparison below would fail at each
    // control point and regroup every time.
    max = std::isnan(max) ? 0 : max;
    if (min == groups.min && max == groups.max)
        return;
    // The range as given is what later ones are compared with, so that a swapped one is put
    // right once and not at every control point.
    groups.min = min;
    groups.max = max;
    // This comes before the swap; otherwise 200 to 0 would turn into 0 to 200 and not into 200 to
    // the Nyquist frequency.
    if (max == 0)
        max = _nyquist;
    if (max < min)
        std::swap(min, max);
    max = std::min(max, _nyquist);
    min = std::clamp(min, 0.0f, max);
    computeGroups(groups, min, max, name);
}

void Spectacle2Base::reportIgnored(int size, int ignored)
{
    // A range that moves would repeat the warning at each control point, so it is given only when
    // the count changes. The last count is shared by all the groups of the note.
    if (ignored == _lastIgnored)
        return;
    _lastIgnored = ignored;
    vornic_warn(name(),
                "Control table of size %d too large for frequency range...ignoring last %d "
                "values",
                size, ignored);
}

void Spectacle2Base::computeGroups(BinGroups& groups, float min, float max, const char* name)
{
    const int size = groups.tableSize, top = bins() - 1;
    if (size == 0)
        return;
    std::vector<int>& map = groups.map;
    // A bin map overrides the range. Counts of 2, 1 and 3 give the bins entries 0 0 1 2 2 2, and
    // the bins left over take the last entry.
    if (!_binMap.empty()) {
        int bin = 0;
        for (size_t entry = 0; entry < _binMap.size() && bin <= top; ++entry)
            for (int count = saturate(_binMap[entry]); count > 0 && bin <= top; --count)
                map[bin++] = static_cast<int>(entry);
        std::fill(map.begin() + bin, map.end(), size - 1);
    } else if (min == 0 && max == _nyquist && size >= top) {
        // One entry per bin, with the Nyquist bin sharing the last one used. An FFT of 1024 has a
        // top bin of 512, so a table of 600 values leaves 88 unused.
        for (int k = 0; k < top; ++k)
            map[k] = k;
        map[top] = top - 1;
        if (size > top)
            reportIgnored(size, size - top);
    } else {
        // `highest` is where the table would end at one entry per bin. With bins of 46.875 Hz, a
        // range of bins 10 to 20 and 16 entries, it lies 6 bins past the maximum, so 10 entries
        // remain: bins 0 to 10 take entry 0, bins 11 to 18 entries 1 to 8, bin 19 entry 8 again,
        // and the rest entry 9.
        const int minBin = saturate(min / _binWidth + 0.5);
        const int maxBin = saturate(max / _binWidth + 0.5);
        const float highest = size * _binWidth + min;
        int entries = size;
        if (highest > max - _binWidth) {
            if (const int excess = saturate((highest - max) / _binWidth); excess > 0) {
                entries -= excess;
                reportIgnored(size, excess);
            }
            int bin = 0;
            for (; bin <= minBin; ++bin)
                map[bin] = 0;
            for (int entry = 1; bin < maxBin; ++bin)
                map[bin] = std::min(entry++, entries - 2);
            std::fill(map.begin() + std::max(bin, 0), map.end(), entries - 1);
        } else if (maxBin - (minBin + size) < 1) {
            // setFrequencyRange() has already stored this range, so the complaint is not repeated
            // until the range changes.
            rterror(name,
                    "The %s table of %d values cannot be spread over this range; keeping "
                    "the bin groups as they were.",
                    name, size);
            return;
        } else {
            fillGroups(map, minBin, maxBin, size);
        }
    }
    // A table of one entry, or an empty range, would point past the table.
    for (int& entry : map)
        entry = std::clamp(entry, 0, size - 1);
    printGroups(map, name);
}

/// For a table with fewer entries than the range has bins: one bin per entry at first, then
/// groups of 1, 2, 3... bins, so that the higher entries cover ever wider bands.
void Spectacle2Base::fillGroups(std::vector<int>& map, int minBin, int maxBin, int size)
{
    // A group of g bins uses up g - 1 extra bins, so k groups use k(k - 1) / 2, and k is the most
    // that fit. With 10 entries over bins 0 to 20, extra is 10 and k is 5: bins 1 to 3 get an
    // entry each, then entries 4 to 8 cover 1, 2, 3, 4 and 6 bins.
    const int extra = maxBin - (minBin + size);
    const int o = static_cast<int>(std::sqrt(2.0 * extra) + 2);
    const int k = (o - 2) * (o - 1) / 2 <= extra ? o - 1 : o - 2;
    int bin = 0, entry = 1;
    for (; bin <= minBin; ++bin)
        map[bin] = 0;
    for (int i = 0; i < size - k - 2 && bin < maxBin; ++i)
        map[bin++] = entry++;
    for (int group = 1, filled = 0; bin < maxBin; ++bin) {
        map[bin] = entry;
        // Stopping at size - 2 keeps the last entry for the bins from maxBin up; the last group
        // takes whatever remains before them.
        if (++filled == group && entry < size - 2) {
            ++entry;
            ++group;
            filled = 0;
        }
    }
    std::fill(map.begin() + bin, map.end(), size - 1);
}

void Spectacle2Base::printGroups(const std::vector<int>& map, const char* name) const
{
    std::printf("\n%s:  %s table bin groups\n", this->name(), name);
    std::printf("------------------------------------------\n");
    const int count = static_cast<int>(map.size());
    for (int first = 0; first < count;) {
        int last = first;
        while (last + 1 < count && map[last + 1] == map[first])
            ++last;
        const bool final = last == count - 1;
        const int low = static_cast<int>(std::lround(first * _binWidth));
        const int high = static_cast<int>(std::lround(final ? _nyquist : last * _binWidth));
        const char* end = final ? "\n\n" : "\n";
        if (first == last)
            std::printf("  [%d]\t%d Hz%s", map[first], low, end);
        else
            std::printf("  [%d]\t%d-%d Hz (%d bins)%s", map[first], low, high, last - first + 1,
                        end);
        first = last + 1;
    }
    std::fflush(stdout);
}

void Spectacle2Base::control()
{
    // Past the end of the input the amplitude keeps its last value, which still scales what
    // render() passes to both the wet and the dry path.
    if (_inputAmpField > 0 && currentFrame() < _inputFrames)
        _inAmp = static_cast<float>(update(_inputAmpField, _inputFrames));
    subupdate();
}

void Spectacle2Base::render(std::span<float> mono, bool useInput)
{
    if (useInput)
        copyInput(_channel, mono);
    else
        std::ranges::fill(mono, 0.0f);
    const int first = currentFrame();
    for (size_t i = 0; i < mono.size(); ++i) {
        const bool haveInput = first + static_cast<int>(i) < _inputEnd;
        const float x = mono[i] * _inAmp;
        const float wet = _stream->tick(x, haveInput, [&] { modifySpectrum(haveInput); });
        mono[i] = _dryLine.next(x) * _dry + wet * _wet;
    }
    addPanned(mono, _amp, _pan);
}

int Spectacle2Base::run()
{
    // Input is read a whole run at a time, for as long as a run begins within it.
    const bool useInput = currentFrame() < _inputFrames;
    if (useInput)
        fetchInput();
    return renderSpans([&] { control(); }, [&](std::span<float> mono) { render(mono, useInput); });
}

}  // namespace vornic
