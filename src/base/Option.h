#pragma once

#include <vornic/vornic.h>

#include <atomic>

namespace vornic {

/// The process-wide options. Scores and the host set them; any thread may read the flags and
/// numbers.
class VORNIC_API Option {
public:
    /// Restores every default, except that bail_on_error keeps its value.
    static void init();

    static std::atomic<bool> _audio, _play, _record, _clobber, _reportClipping, _checkPeaks;
    static std::atomic<bool> _exitOnError, _bailOnError, _autoLoad, _fastUpdate, _requireSampleRate;
    static std::atomic<int> _bufferCount, _oscInPort, _print, _printListLimit;
    static std::atomic<double> _bufferFrames, _muteThreshold;
};

/// The control rate: how many times per second notes read their p-fields. At least 1.
extern VORNIC_API std::atomic<int> resetval;

}  // namespace vornic
