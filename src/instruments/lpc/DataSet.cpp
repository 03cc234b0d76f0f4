/*
 * Loads linear-prediction analysis files into memory and keeps the settings with which notes play
 * them. The score function dataset opens a file into a table slot through DataSet::open, which
 * relies on checkForHeader for the pole count, the byte order and the start of the frames. The
 * other score functions change the settings in the one LPCState, which holds the table too. A note
 * takes the current set and a copy of the settings when it starts, so a score has to call these
 * functions before the notes they should affect.
 */
#include "instruments/lpc/DataSet.h"

#include "base/LiveString.h"
#include "base/functionTables.h"
#include "base/messages.h"
#include "base/numeric.h"
#include "engine/Vornic.h"
#include "functions/gens/makegen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace vornic {
namespace {

constexpr const char* kReader = "dataset";
constexpr int kMagic = 999;
// 999 is 0x000003E7; written in the other byte order, its four bytes read here as 0xE7030000.
constexpr uint32_t kSwappedMagic = 0xE7030000;

template <class T>
T reversed(T value)
{
    return std::bit_cast<T>(__builtin_bswap32(std::bit_cast<uint32_t>(value)));
}

/// The header of an analysis file, 32 bytes as it lies on disk.
struct AnalysisHeader {
    int32_t headersize, lpmagic, npoles, nvals;
    float framrate, srate, duration;
    char text[4];
};
// The header is read straight into the struct, so padding or an added field would shift what
// follows.
static_assert(sizeof(AnalysisHeader) == 32);

bool readAll(int fd, void* to, size_t bytes)
{
    // A short count is a failure as much as -1 is. Asking for zero bytes and getting zero
    // succeeds, which lets a file with a header and no frames open.
    return ::read(fd, to, bytes) == static_cast<ssize_t>(bytes);
}

}  // namespace

int checkForHeader(int fd, int* npoles, int* swap, float sr)
{
    // The magic number is the second word, so two words decide whether there is a header. The file
    // is then wound back, as the full header or the first bare frame starts at offset 0.
    int32_t words[2];
    if (!readAll(fd, words, sizeof words))
        return die(kReader, "Can't read analysis file.");
    ::lseek(fd, 0, SEEK_SET);
    int32_t magic = words[1];
    // *swap is set here but never cleared, so the caller has to pass it in as 0.
    if (static_cast<uint32_t>(magic) == kSwappedMagic) {
        *swap = 1;
        magic = reversed(magic);
    }
    if (magic != kMagic) {
        // Without the magic number the file is taken as bare frames in this machine's byte order,
        // and only the caller can supply the pole count.
        if (*npoles != 0)
            return 0;
        return die(kReader, "You must specify the number of poles for this file!");
    }
    AnalysisHeader header;
    if (!readAll(fd, &header, sizeof header))
        return die(kReader, "Can't read analysis file header.");
    if (*swap) {
        header.headersize = reversed(header.headersize);
        header.npoles = reversed(header.npoles);
        header.nvals = reversed(header.nvals);
        header.framrate = reversed(header.framrate);
        header.srate = reversed(header.srate);
        header.duration = reversed(header.duration);
    }
    vornic_advise(kReader, "This is a data file with a header.");
    if (header.headersize < 0 || ::lseek(fd, header.headersize, SEEK_SET) < 0)
        return die(kReader, "Bad lseek past header.");
    if (*npoles != 0 && *npoles != header.npoles)
        return die(kReader, "LPC header indicates %d poles--check your numbers.", header.npoles);
    if (header.npoles > kMaxPoles)
        return die(kReader, "LPC header %d poles > MAXPOLES (%d)!", header.npoles, kMaxPoles);
    if (*npoles == 0) {
        *npoles = header.npoles;
        vornic_advise(kReader, "npoles set to %d", *npoles);
    }
    if (sr != 0 && sr != header.srate)
        vornic_warn(kReader, "Warning: LPC header SR (%.1f) != soundfile SR (%.1f)!", header.srate,
                    sr);
    return header.headersize;
}

long DataSet::open(const char* path, int npoles, float sr)
{
    _file = Descriptor(::open(path, O_RDONLY));
    if (!_file)
        return die(kReader, "Can't open %s", path);
    _npoles = npoles;
    vornic_advise(kReader, "Opened lpc dataset %s.", path);
    int swap = 0;
    _headerSize = checkForHeader(_file.get(), &_npoles, &swap, sr);
    if (_headerSize < 0)
        return die(kReader, "Failed to check header");
    _swap = swap != 0;
    // A count out of range would overrun the frames of a note, or divide by nothing.
    if (_npoles < 1 || _npoles > kMaxPoles)
        return die(kReader, "The number of poles must be from 1 to %d, not %d.", kMaxPoles,
                   _npoles);

    struct stat status;
    if (::fstat(_file.get(), &status) != 0)
        return die(kReader, "Unable to stat dataset file.");
    if (_headerSize > status.st_size)
        return die(kReader, "The header size (%d) is beyond the end of the file.", _headerSize);
    // With 14 poles a frame is 18 floats, or 72 bytes. A file of 1000 bytes with a 32-byte header
    // then holds 968 / 72 = 13 whole frames, and the 32 bytes left over are ignored.
    const long frameBytes = valuesPerFrame() * 4L;
    const long frames = (status.st_size - _headerSize) / frameBytes;
    const auto floats = checkedSize(double(frames) * valuesPerFrame());
    if (!floats)
        return die(kReader, "The file is too large: %ld frames.", frames);

    _data.resize(*floats);
    if (::lseek(_file.get(), _headerSize, SEEK_SET) < 0 ||
        !readAll(_file.get(), _data.data(), *floats * sizeof(float)))
        return die(kReader, "Can't read analysis file.");
    for (float& value : _data) {
        // The swap has to come before the finite test, which would otherwise judge the wrong bits.
        // A NaN or infinity becomes 0, as it would spread through the interpolation into a note's
        // filter.
        if (_swap)
            value = reversed(value);
        if (!std::isfinite(value))
            value = 0;
    }
    // _frames is set last, so a new object whose open failed still has 0 frames and getFrame
    // refuses every position.
    return _frames = frames;
}

int DataSet::getFrame(float frame, float* out, bool warn) const
{
    // The negated test refuses NaN as well as negative positions. On refusal `out` keeps its old
    // contents.
    if (!(frame >= 0) || frame >= static_cast<float>(_frames)) {
        if (warn)
            vornic_warn("LPC",
                        frame < 0 ? "bad lseek on analysis file" : "reached eof on analysis file");
        return -1;
    }
    // Position 2.25 gives i = 2 and f = 0.25, so values of 100 and 140 in frames 2 and 3 yield
    // 110. For the last frame b equals a, and the fraction has no effect.
    const long i = static_cast<long>(frame);
    const float f = frame - static_cast<float>(i);
    const size_t values = valuesPerFrame();
    const float* a = &_data[i * values];
    const float* b = i + 1 < _frames ? a + values : a;
    for (size_t v = 0; v < values; ++v)
        out[v] = a[v] + (b[v] - a[v]) * f;
    return 0;
}

// ---- The table of open data sets, the settings, and the score functions ----

namespace {

constexpr int kMaxDatasets = 64;

/// What the family's score functions keep. The parsing thread owns it; notes copy from it in init.
struct LPCState {
    std::array<Ref<DataSet>, kMaxDatasets> datasets;
    std::array<std::string, kMaxDatasets> names;
    int current = 0;
    LPCSettings settings;
};

LPCState& lpc()
{
    static LPCState state;
    return state;
}

}  // namespace

// The pointer is borrowed from the table; a caller that keeps it takes its own Ref, as
// LPCINST::init does.
int GetDataSet(DataSet** out)
{
    *out = lpc().datasets[lpc().current].get();
    return *out ? 1 : -1;
}

LPCSettings GetLPCStuff()
{
    LPCSettings& s = lpc().settings;
    // The small step keeps the upper threshold apart from a lower one equal to thresh, because
    // LPCPLAY::frameVoicing divides by their difference.
    if (s.highthresh == -1)
        s.highthresh = s.thresh + 0.000001;
    if (s.lowthresh == -1)
        s.lowthresh = s.thresh;
    return s;
}

const LPCTables& LPCprofile()
{
    static const LPCTables tables = [] {
        const float harmonic[] = {1};
        const float line[] = {0, 512, 1};
        makegen(25, 10, 1024, harmonic);
        makegen(26, 7, 512, line);
        return LPCTables{functionTable(25), functionTable(26)};
    }();
    return tables;
}

double dataset(float p[], int n, double pp[])
{
    // The name travels as a pointer inside a number, so it is taken from the doubles in pp; a
    // float in p is too narrow for it.
    const char* name = n > 0 ? numberToString(pp[0]) : nullptr;
    if (!name) {
        rterror("dataset", "NULL file name");
        return rtOptionalThrow(-2);
    }
    LPCState& state = lpc();
    for (int slot = 0; slot < kMaxDatasets; ++slot) {
        // Slots fill from 0 upwards, so an empty one means that no slot has this name yet. The
        // slot and `current` change only after the open succeeds; a failure leaves the earlier
        // data set current.
        if (state.names[slot].empty()) {
            auto data = makeRef<DataSet>();
            const int poles = n > 1 ? saturate(p[1]) : 0;
            const long frames = data->open(name, poles, SR());
            if (frames < 0) {
                if (data->poles() == 0)
                    rterror("dataset",
                            "For this file, you must specify the correct value for npoles in "
                            "p[1].");
                return rtOptionalThrow(-2);
            }
            vornic_advise("dataset", "File has %d poles and %ld frames.", data->poles(), frames);
            state.current = slot;
            state.names[slot] = name;
            state.datasets[slot] = std::move(data);
            return static_cast<double>(frames);
        }
        if (state.names[slot] == name) {
            state.current = slot;
            vornic_advise("dataset", "Using already open dataset at slot %d", slot);
            return static_cast<double>(state.datasets[slot]->frames());
        }
    }
    rterror("dataset", "Maximum number of datasets exceeded");
    return rtOptionalThrow(-6);
}

double lpcstuff(float p[], int n, double[])
{
    LPCSettings& s = lpc().settings;
    // Omitted rise and decay times fall back to these values, and cutoff and sourceDuration to 0,
    // while thresh, randamp and unvoiced_rate keep what an earlier call set.
    s.risetime = 0.01f;
    s.decaytime = 0.1f;
    float* const settings[] = {&s.thresh,    &s.randamp, &s.unvoiced_rate, &s.risetime,
                               &s.decaytime, &s.cutoff,  &s.sourceDuration};
    for (int i = 0; i < n && i < 7; ++i)
        *settings[i] = p[i];
    if (n < 6)
        s.cutoff = 0;
    if (n < 7)
        s.sourceDuration = 0;
    vornic_advise("lpcstuff", "Adjusting settings for %s.", lpc().names[lpc().current].c_str());
    vornic_advise("lpcstuff", "Thresh: %g  Randamp: %g  EnvRise: %g  EnvDecay: %g", s.thresh,
                  s.randamp, s.risetime, s.decaytime);
    if (s.unvoiced_rate == 1) {
        vornic_advise("lpcstuff", "Unvoiced rate option not yet working.");
        s.unvoiced_rate = 0;
    }
    return 0;
}

double set_thresh(float p[], int, double[])
{
    LPCSettings& s = lpc().settings;
    s.forceUnvoiced = p[0] == -1 ? 1 : 0;
    // Equal thresholds are refused too, since the voicing is scaled by their difference.
    if (p[0] >= p[1]) {
        rterror("set_thresh", "upper thresh must be >= lower!");
        return rtOptionalThrow(-2);
    }
    s.lowthresh = p[0];
    s.highthresh = p[1];
    s.thresh = p[1];
    vornic_advise("set_thresh", "lower error threshold: %0.6f  upper error threshold: %0.6f",
                  s.lowthresh, s.highthresh);
    return s.lowthresh;
}

double set_hnfactor(float p[], int, double[])
{
    LPCSettings& s = lpc().settings;
    if (p[0] < 0.01f)
        vornic_warn("set_hnfactor", "hnfactor must be greater than 0.01...ignoring");
    else {
        s.hnfactor = p[0];
        vornic_advise("set_hnfactor", "Harmonic count factor set to %g", s.hnfactor);
    }
    return s.hnfactor;
}

double freset(float p[], int, double[])
{
    // A rate of no reads per period would make the periods endless.
    if (!(p[0] > 0)) {
        rterror("freset", "The frame reads per period must be above 0.");
        return rtOptionalThrow(-2);
    }
    LPCSettings& s = lpc().settings;
    // Below 1 this also lengthens the arrays of LPCPLAY, whose periods grow in the same ratio.
    s.perperiod = p[0];
    vornic_advise("freset", "Frame reinitialization reset to %f times per period.", s.perperiod);
    return s.perperiod;
}

double setdev(float p[], int, double[])
{
    LPCSettings& s = lpc().settings;
    // maxdev is shared with setdevfactor and told apart by its sign: above 0 it is a deviation in
    // Hz, below 0 a factor on the measured one, and 0 leaves the pitches alone.
    s.maxdev = p[0];
    vornic_advise("setdev", "pitch deviation set to %g Hz", s.maxdev);
    return s.maxdev;
}

double setdevfactor(float p[], int, double[])
{
    lpc().settings.maxdev = -p[0];
    vornic_advise("setdevfactor", "pitch deviation factor: %g", p[0]);
    return p[0];
}

double use_autocorrect(float p[], int, double[])
{
    lpc().settings.autoCorrect = p[0] != 0;
    vornic_advise("autocorrect", "auto-frame-correction turned %s", p[0] != 0 ? "on" : "off");
    return p[0];
}

}  // namespace vornic
