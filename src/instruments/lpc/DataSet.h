// Linear-prediction analyses: the file of frames, the table of open ones, and the settings that the
// family's score functions change and each note copies when it starts.
#pragma once

#include "base/Descriptor.h"
#include "base/RefCounted.h"

#include <vornic/vornic.h>

#include <array>
#include <span>
#include <string>
#include <vector>

namespace vornic {

/// The most poles that a frame may have.
inline constexpr int kMaxPoles = 64;

/// Where a frame's values lie: four leading values, then the filter coefficients.
enum FrameValue { kFrameAmp, kFrameAmp2, kFrameError, kFramePitch, kFrameCoefficients };

/// An analysis file, read whole into memory when it opens, so that notes read it without I/O. A
/// frame is npoles + 4 floats: amplitude, a second amplitude, error, pitch in Hz and the all-pole
/// coefficients, of which the first weighs the oldest output. The frames never change once read,
/// so any thread may interpolate them without a lock.
class VORNIC_API DataSet : public RefCounted {
public:
    /// The frame count, or -1 after a fatal error. `npoles` 0 asks the header for it.
    long open(const char* path, int npoles, float sr);

    /// Writes npoles + 4 values at a fractional frame position, interpolated towards the next
    /// frame (the last frame stands alone). Returns 0, or -1 past the end, with a warning if
    /// `warn`.
    int getFrame(float frame, float* out, bool warn = true) const;

    int poles() const { return _npoles; }
    long frames() const { return _frames; }
    int valuesPerFrame() const { return _npoles + kFrameCoefficients; }

private:
    int _npoles = 0;
    long _frames = 0;
    Descriptor _file;
    int _headerSize = 0;
    bool _swap = false;
    std::vector<float> _data;  // every frame, in this machine's byte order
};

/// Reads the header if there is one and leaves the file at the first frame. Returns the header
/// size (0 without one), or -1 after a fatal error. `npoles` 0 is replaced by the header's count.
VORNIC_API int checkForHeader(int fd, int* npoles, int* swap, float sr);

/// The current data set, or null; 1 if there is one, else -1.
VORNIC_API int GetDataSet(DataSet** out);

/// The family's settings. The score functions write them on the parsing thread; a note copies
/// them in init().
struct LPCSettings {
    float thresh = 0;
    double lowthresh = 0, highthresh = 1;
    int forceUnvoiced = 0;
    float randamp = 0, unvoiced_rate = 0, risetime = 0, decaytime = 0, cutoff = 0;
    float sourceDuration = 0;
    float maxdev = 0, perperiod = 1, hnfactor = 1;
    bool autoCorrect = false;
};

/// Replaces thresholds of exactly -1 by `thresh` (for good), then copies the settings.
VORNIC_API LPCSettings GetLPCStuff();

/// The sine of 1024 entries and the line from 0 to 1 of 512 that the notes use. They are made
/// once, in numbered tables 25 and 26; these are the originals, whatever a score puts there later.
struct LPCTables {
    std::span<const double> sine, line;
};

/// Makes the tables at the first call.
VORNIC_API const LPCTables& LPCprofile();

// The score functions.
double dataset(float p[], int n, double pp[]);
double lpcstuff(float p[], int n, double pp[]);
double set_thresh(float p[], int n, double pp[]);
double set_hnfactor(float p[], int n, double pp[]);
double freset(float p[], int n, double pp[]);
double setdev(float p[], int n, double pp[]);
double setdevfactor(float p[], int n, double pp[]);
double use_autocorrect(float p[], int n, double pp[]);

}  // namespace vornic
